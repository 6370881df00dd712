/*
 * Builds a tinted note whose tone picks both the symbol and the three colours. The constructor
 * creates the children and hands the text over for announcement; paintEvent() looks the colours up
 * again from the stored tone and paints ground and border beneath the children. The class has no
 * setter for tone or busy state, so showing another one takes a new note.
 */
#include "kit/tools_status_note.h"

#include "kit/busy_indicator.h"
#include "kit/icon_view.h"
#include "kit/live_region.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {

Icon toolsNoteSymbol(ToolsNoteTone tone)
{
    switch (tone) {
    case ToolsNoteTone::info:
        return Icon(IconKind::info);
    case ToolsNoteTone::success:
        return Icon(IconKind::checkCircle);
    case ToolsNoteTone::warning:
        return Icon(ToolsIcon::lock);
    case ToolsNoteTone::error:
        return Icon(IconKind::errorOutline);
    }
    // Reached only by a value outside the enumerators.
    return Icon(IconKind::info);
}

} // namespace

// A fourth colour component is alpha. The info border is opaque, while the others let the ground
// show through: 0x38 is 56 of 255, about 22 percent.
ToolsNoteLook toolsNoteLook(ToolsNoteTone tone)
{
    switch (tone) {
    case ToolsNoteTone::info:
        return {QColor(0xF5, 0xF8, 0xFF), QColor(0xCB, 0xDD, 0xFF), QColor(0x14, 0x63, 0xFF)};
    case ToolsNoteTone::success:
        return {QColor(0xE8, 0xF8, 0xEE), QColor(0x18, 0xA9, 0x57, 0x38), QColor(0x0D, 0x7A, 0x3D)};
    case ToolsNoteTone::warning:
        return {QColor(0xFF, 0xF5, 0xDF), QColor(0xF5, 0x9E, 0x0B, 0x47), QColor(0xB9, 0x6B, 0x04)};
    case ToolsNoteTone::error:
        return {QColor(0xFF, 0xE8, 0xEA), QColor(0xF2, 0x26, 0x3C, 0x38), QColor(0xB8, 0x12, 0x24)};
    }
    return {};
}

ToolsStatusNote::ToolsStatusNote(ToolsNoteTone tone, const QString &title, const QString &message, bool busy,
                                 QWidget *parent)
    : QWidget(parent), m_tone(tone), m_busy(busy)
{
    const ToolsNoteLook look = toolsNoteLook(tone);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // The casts give both branches one type, which the conditional operator needs for two
    // unrelated widget pointers.
    QWidget *symbol =
        busy ? static_cast<QWidget *>(new BusyIndicator(18, look.foreground, 2, this))
             : static_cast<QWidget *>(new IconView(toolsNoteSymbol(tone), 20, look.foreground, this));
    symbol->setObjectName(busy ? QStringLiteral("tools-note-busy") : QStringLiteral("tools-note-symbol"));
    // Spinner and icon take the same box, so the text starts at 12 + 20 + 10 = 42 from the left in
    // either state.
    symbol->setFixedSize(20, 20);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    if (!title.isEmpty()) {
        m_title = new TextLabel(title, this);
        m_title->setObjectName(QStringLiteral("tools-note-title"));
        m_title->setTextFont(14, 700);
        m_title->setTextColor(look.foreground);
        m_title->setWrapping(true);
        column->addWidget(m_title);
    }
    m_message = new TextLabel(message, this);
    m_message->setObjectName(QStringLiteral("tools-note-message"));
    m_message->setTextFont(14, 400);
    m_message->setTextColor(colors::ink);
    m_message->setWrapping(true);
    column->addWidget(m_message);
    row->addLayout(column, 1);
    // The title and message are joined as "title, message"; without a title the message stands
    // alone, with no leading comma.
    announceLiveRegionWhenShown(this, title.isEmpty() ? message : title + QStringLiteral(", ") + message);
}

void ToolsStatusNote::paintEvent(QPaintEvent *)
{
    const ToolsNoteLook look = toolsNoteLook(m_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen of width 1 is centred on its path, so the half-pixel inset makes the border cover the
    // outermost pixel row instead of being cut in half at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, look.background);
    painter.setPen(QPen(look.border, 1));
    painter.drawPath(path);
}

} // namespace torvana
