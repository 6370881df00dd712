/*
 * Paints a clickable row with a title, an optional subtitle and a chevron for its state. A click
 * does not toggle the row: m_expanded is set only in the constructor, so showing the other state
 * takes a new row.
 */
#include "documents/document_editor_expand_row.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

DocumentEditorExpandRow::DocumentEditorExpandRow(const QString &title, const QString &subtitle, bool expanded,
                                                 std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent), m_subtitle(subtitle), m_expanded(expanded)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(expanded ? QStringLiteral("ausgeklappt") : QStringLiteral("eingeklappt"));
    setMinimumHeight(60);
    setCursor(Qt::PointingHandCursor);
    // A collapsed row reports true on each click, an expanded one false.
    if (onChanged)
        connect(this, &QAbstractButton::clicked, this,
                [this, onChanged = std::move(onChanged)] { onChanged(!m_expanded); });
}

void DocumentEditorExpandRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Bold);
    QFont subFont = font();
    subFont.setPixelSize(13);
    // Leaves 32 pixels for the 24-pixel chevron and a gap of 8: at width 300 the text ends at 268
    // and the icon starts at 276.
    const QRectF textBox(0, 0, width() - 32, height());
    painter.setPen(colors::ink);
    painter.setFont(titleFont);
    if (m_subtitle.isEmpty()) {
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    } else {
        // The two text boxes meet just below the middle: at height 60 the title sits on y = 32 and
        // the subtitle starts there.
        painter.drawText(textBox.adjusted(0, 0, 0, -height() / 2.0 + 2), Qt::AlignBottom | Qt::AlignLeft,
                         text());
        painter.setFont(subFont);
        painter.setPen(colors::muted);
        painter.drawText(textBox.adjusted(0, height() / 2.0 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                         QFontMetrics(subFont).elidedText(m_subtitle, Qt::ElideRight, int(textBox.width())));
    }
    paintIcon(painter, m_expanded ? IconKind::chevronUp : IconKind::chevronDown,
              QRectF(width() - 24, (height() - 24) / 2.0, 24, 24), colors::muted);
}

} // namespace torvana
