/*
 * Builds a QTextDocument from parsed notes markup, one block per line, and paints it as the
 * widget's content. The constructor and setMarkup both go through rebuild, which replaces the
 * whole document. The size functions are const but still change the text width of that one
 * document, so paintEvent sets the real width again before drawing.
 */
#include "documents/rich_notes_text.h"

#include "documents/rich_notes_markup.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace torvana {

namespace {

constexpr double kBulletIndent = 4;

void insertRuns(QTextCursor &cursor, const QString &text, const RichNotesMarks &marks, qsizetype offset,
                qsizetype from)
{
    // Skips the first characters of the line up to from, while marks are still looked up by their
    // place in the whole text. Nothing is inserted when the line ends there.
    qsizetype runStart = from;
    for (qsizetype i = from + 1; i <= text.size(); ++i) {
        const RichNotesMarkSet runMarks = marks.value(offset + runStart);
        if (i == text.size() || marks.value(offset + i) != runMarks) {
            cursor.insertText(text.mid(runStart, i - runStart), richNotesMarkStyle(runMarks));
            runStart = i;
        }
    }
}

} // namespace

RichNotesText::RichNotesText(const QString &markup, const QFont &font, QWidget *parent)
    : QWidget(parent), m_markup(markup), m_font(font), m_document(new QTextDocument(this))
{
    setObjectName(QStringLiteral("rich-notes-text"));
    // A default font counts as none given, and the widget's own font is used.
    if (font == QFont())
        m_font = this->font();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    rebuild();
}

void RichNotesText::setMarkup(const QString &markup)
{
    if (markup == m_markup)
        return;
    m_markup = markup;
    rebuild();
}

QString RichNotesText::shownText() const
{
    return m_document->toPlainText();
}

void RichNotesText::rebuild()
{
    const RichNotesContent content = parseRichNotesMarks(m_markup);
    m_document->clear();
    m_document->setDefaultFont(m_font);
    const QFontMetricsF metrics(m_font);
    // pixelSize is -1 for a font sized in points, so 14 stands in. An empty line is then 0.8 * 14
    // = 11.2 pixels high.
    const double fontSize = m_font.pixelSize() > 0 ? m_font.pixelSize() : 14;
    const QString bullet = QStringLiteral("\u2022  ");
    const double bulletWidth = metrics.horizontalAdvance(bullet);

    QTextCursor cursor(m_document);
    const QStringList lines = content.text.split(QLatin1Char('\n'));
    qsizetype offset = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        QTextBlockFormat block;
        if (line.isEmpty()) {
            block.setLineHeight(0.8 * fontSize, QTextBlockFormat::FixedHeight);
        } else if (line.startsWith(QChar(0x2022))) {
            // The bullet hangs in front; wrapped lines line up with the text after it.
            block.setLeftMargin(kBulletIndent + bulletWidth);
            block.setTextIndent(-bulletWidth);
        }
        // A cleared document still has one block. The first line uses it, else an empty block
        // would stand on top.
        if (index == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        if (line.startsWith(QChar(0x2022))) {
            cursor.insertText(bullet, QTextCharFormat());
            // The stored bullet, with one blank after it if there is one, is replaced by the wider
            // bullet inserted above: "• Milk" skips 2 characters, "•Milk" skips 1.
            const qsizetype skip = line.startsWith(QStringLiteral("\u2022 ")) ? 2 : 1;
            insertRuns(cursor, line, content.marks, offset, skip);
        } else {
            insertRuns(cursor, line, content.marks, offset, 0);
        }
        offset += line.size() + 1;
    }
    setAccessibleName(richNotesToPlainText(m_markup));
    updateGeometry();
    update();
}

int RichNotesText::heightForWidth(int width) const
{
    // At least 1, because a negative width would turn wrapping off.
    m_document->setTextWidth(std::max(1, width));
    return int(std::ceil(m_document->size().height()));
}

QSize RichNotesText::sizeHint() const
{
    // A width of -1 lays the text out unwrapped to find its natural width. That is capped at 600,
    // and the height is then measured for the capped width.
    m_document->setTextWidth(-1);
    const QSizeF natural = m_document->size();
    const int width = std::min(int(std::ceil(natural.width())), 600);
    return {width, heightForWidth(width)};
}

QSize RichNotesText::minimumSizeHint() const
{
    return {0, 0};
}

void RichNotesText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The layout draws with the Text role, while the widget's colour is in WindowText, so it is
    // copied over.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    m_document->documentLayout()->draw(&painter, context);
}

void RichNotesText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

} // namespace torvana
