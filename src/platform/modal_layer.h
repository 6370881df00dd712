#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace torvana {

// A dimmed layer over the whole window that holds one modal content widget (a dialog
// card or a bottom sheet). It swallows the mouse, keeps the keyboard focus inside
// the content, lets Return and Enter press the content's focused button, and asks to be
// dismissed on a click beside the content or on Escape.
// It goes away by itself once its content is hidden or deleted.
class ModalLayer : public QWidget
{
    Q_OBJECT

public:
    enum class Placement { Center, Bottom, Custom };
    // Where the content goes inside the layer's rectangle, for contents with a place of their own.
    using ContentPlacer = std::function<QRect(const QRect &area, QWidget *content)>;

    // Opens a layer over the window of the context widget; it closes when the context is
    // destroyed, and its content goes with it.
    static ModalLayer *open(QWidget *context, QWidget *content, Placement placement);
    static ModalLayer *open(QWidget *context, QWidget *content, ContentPlacer placer);
    ~ModalLayer() override;

    QWidget *content() const { return m_content; }
    // Where the content sits in the window, or an empty rectangle while the layer closes.
    QRect contentRect() const;
    Placement placement() const { return m_placement; }

    // A click on the dimmed area or Escape asks for dismissal only when set (the default).
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }

    // The widest the content may become, in logical pixels.
    void setMaximumContentWidth(int width);

    // The topmost layer of the widget's window, if any.
    static ModalLayer *topmostOf(QWidget *widget);

signals:
    void dismissRequested();

protected:
    bool event(QEvent *event) override;
    // Tab and Shift+Tab go round the content only, never to the page underneath.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalLayer(QWidget *content, Placement placement);
    static ModalLayer *openLayer(QWidget *context, ModalLayer *layer);
    void placeContent();
    void close();
    void keepFocusInside(QWidget *now);

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    Placement m_placement;
    ContentPlacer m_placer;
    bool m_dismissible = true;
    bool m_closing = false;
    int m_maximumContentWidth;
    QMetaObject::Connection m_contentGone;
    QMetaObject::Connection m_focusWatch;
};

} // namespace torvana
