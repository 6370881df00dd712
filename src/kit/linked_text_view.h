#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace torvana {

// A piece of text: plain, or a link numbered from 0 in the order of the pieces.
struct LinkedTextRun
{
    QString text;
    bool link = false;
};

// Wrapped plain text in which some pieces are links. Texts from data are never read as
// markup: the links are ranges of the plain text. A link opens by a click, or by Tab to
// it and Enter or Space.
class LinkedTextView : public QWidget
{
    Q_OBJECT

public:
    explicit LinkedTextView(QWidget *parent = nullptr);
    ~LinkedTextView() override;

    void setRuns(const QList<LinkedTextRun> &runs);
    QString text() const { return m_text; }
    void setTextFont(const QFont &font);
    void setTextColor(const QColor &color);
    void setLinkColor(const QColor &color);

    int linkCount() const { return int(m_links.size()); }
    QString linkText(int index) const;
    // Where the link's first piece is drawn, in the view's coordinates.
    QRect linkRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void linkActivated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Link
    {
        int start = 0;
        int length = 0;
    };
    void relayout(int width) const;
    const QTextLayout &layoutAt(int width) const;
    int linkAt(const QPoint &point) const;

    QString m_text;
    QList<Link> m_links;
    QFont m_font;
    QColor m_color;
    QColor m_linkColor;
    int m_focusedLink = -1;
    int m_hoveredLink = -1;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    mutable int m_layoutHeight = 0;
};

} // namespace torvana
