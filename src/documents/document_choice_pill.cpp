/*
 * Draws a pill-shaped button by hand while Qt's button base supplies clicks, focus and the checked
 * state that stands for the selection. A click leaves that state alone, because the class
 * overrides nextCheckState to do nothing; it only runs the callback, and the owner has to set the
 * new selection. Size hint and painting measure the text and check mark in the same way and must
 * stay in step.
 */
#include "documents/document_choice_pill.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QFontMetrics>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kCheck = 16;

} // namespace

DocumentChoicePill::DocumentChoicePill(const QString &label, bool selected, std::function<void()> onTap,
                                       bool showCheck, QWidget *parent)
    : QAbstractButton(parent), m_showCheck(showCheck)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(selected);
    // The callback has to be tested here, before it is moved into the click handler below and left
    // unspecified.
    setEnabled(bool(onTap));
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize DocumentChoicePill::sizeHint() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // The check mark takes 16 + 6 = 22 only while selected. A text 60 wide thus gives 92, or 114
    // with the mark; one 10 wide would give 42 and is raised to 44.
    const int check = m_showCheck && isChecked() ? kCheck + 6 : 0;
    return {std::max(44, textWidth + check + 32), 44};
}

void DocumentChoicePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool selected = isChecked();
    const QColor ink = selected ? colors::darkTone : colors::caption;
    // Insetting by half a pixel centres a one-pixel outline on the pixels, which keeps it sharp
    // and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(selected ? colors::primary : colors::fieldBorder, hasFocus() ? 2 : 1));
    painter.setBrush(selected ? colors::lightTint : colors::white);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int check = m_showCheck && selected ? kCheck + 6 : 0;
    // Mark and text are centred as one group: in a width of 120 with text 60 and mark 22, the mark
    // starts at 19 and the text at 41.
    double x = (width() - textWidth - check) / 2.0;
    if (check) {
        paintIcon(painter, IconKind::check, QRectF(x, (height() - kCheck) / 2.0, kCheck, kCheck), ink);
        x += check;
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace torvana
