#pragma once

#include <QWidget>

class QTextDocument;

namespace torvana {

// Stored notes shown read-only: lines one under the other, bullet lines with a hanging
// bullet, empty lines as a small gap, marked runs bold, italic or underlined. The text is
// laid out from the markup's own reader, never as HTML.
class RichNotesText : public QWidget
{
    Q_OBJECT

public:
    // The font is the surrounding text style; the widget's palette gives the colour.
    explicit RichNotesText(const QString &markup, const QFont &font = QFont(), QWidget *parent = nullptr);

    void setMarkup(const QString &markup);
    QString markup() const { return m_markup; }
    // What is shown, as plain text (bullets as shown).
    QString shownText() const;
    const QTextDocument *document() const { return m_document; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    QString m_markup;
    QFont m_font;
    QTextDocument *m_document;
};

} // namespace torvana
