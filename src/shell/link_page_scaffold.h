#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QPainter;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppBarTitle;
class InfoBox;
class LinkPageTopBar;
class PageScrollArea;

// Where a page opened from a link goes once its flow is over ("/" for the start).
using LinkNavigateAction = std::function<void(const QString &path)>;

// The frame of the pages that a link opens on their own: a white top bar with the
// title over a scrolling body that keeps its content centred and at most 560 pixels
// wide, inside the page margins of the width class.
class LinkPageScaffold : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaximumContentWidth = 560;

    explicit LinkPageScaffold(const QString &title, QWidget *parent = nullptr);

    // Shows the widget in the centre of the body; the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    LinkPageTopBar *topBar() const { return m_topBar; }
    AppBarTitle *titleWidget() const;
    PageScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateBackControl();

    LinkPageTopBar *m_topBar;
    QPointer<QWidget> m_back;
    PageScrollArea *m_scroll;
    QVBoxLayout *m_slot;
    QPointer<QWidget> m_content;
};

// The link pages' own icons in the kit's catalogue.
enum class LinkGlyph { qrCode, lockReset };

void drawIcon(QPainter &painter, LinkGlyph glyph);

// An InfoBox whose tile shows one of the glyphs above.
InfoBox *createGlyphInfoBox(LinkGlyph glyph, const QString &title, const QString &message,
                            QWidget *parent = nullptr);

// The filled "Zur Torvana-Startseite" button with a house icon.
QPushButton *createStartPageButton(QWidget *parent = nullptr);

// The link pages' words for a failure: userFacingFailureText with their fallback.
QString failureText(const std::exception_ptr &failure);

// Default for going to "/" when nobody told the page how: back to the first page of
// the navigator that shows it.
void popToFirstPage(QWidget *page);

} // namespace torvana
