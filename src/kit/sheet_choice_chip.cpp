/*
 * Sizes and paints a caption button whose checked flag is the sole record of the choice. A click
 * leaves that flag alone, because the header overrides nextCheckState() with an empty body; it
 * runs the tap callback, and whoever owns the choice answers with setChosen(). The size hint and
 * the painting measure the same font, paddings and check mark, so they must change together, or a
 * pill at its hinted width would cut its caption.
 */
#include "kit/sheet_choice_chip.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

constexpr int kMinimumWidth = 48;
constexpr int kHeight = 44;
constexpr int kPadX = 14;
constexpr int kCheck = 18;
constexpr int kCheckGap = 4;
const QColor kSheetChipOtherCaption(0x46, 0x53, 0x6F);

QFont captionFont()
{
    return kitFont(14, 700);
}

} // namespace

SheetChoiceChip::SheetChoiceChip(const QString &label, bool chosen, std::function<void()> onTap,
                                 const QString &semanticLabel, bool pill, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_pill(pill), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("sheet-choice-chip"));
    setCheckable(true);
    setAutoExclusive(false);
    setAccessibleName(semanticLabel.isEmpty() ? label : semanticLabel);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(kHeight);
    // A pill keeps the width of its hint, while the other form takes whatever width the layout has
    // to give.
    setSizePolicy(pill ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            // The callback may destroy the chip, and m_onTap with it, so a local copy keeps the
            // callable alive until it returns.
            const auto callback = m_onTap;
            callback();
        }
    });
    setChosen(chosen);
}

void SheetChoiceChip::setChosen(bool chosen)
{
    setChecked(chosen);
    // The check mark and its gap add 22 pixels to the hint, so the layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

QSize SheetChoiceChip::sizeHint() const
{
    double width = QFontMetricsF(captionFont()).horizontalAdvance(m_label) + 2 * kPadX;
    if (isChecked())
        width += kCheck + kCheckGap;
    // Rounded up so that a fraction of a pixel does not elide the caption: a caption 50.3 wide
    // gives 78.3 with its padding, so 79, or 101 when chosen.
    return {std::max(kMinimumWidth, int(std::ceil(width))), kHeight};
}

QSize SheetChoiceChip::minimumSizeHint() const
{
    // The filling form may shrink to 48 pixels; its caption is then elided while painting.
    return m_pill ? sizeHint() : QSize(kMinimumWidth, kHeight);
}

void SheetChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    const bool chosen = isChecked();
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_pill ? frame.height() / 2 : 12;
    painter.setPen(QPen(chosen ? tones.primary : colors::fieldBorder, 1));
    painter.setBrush(chosen ? tones.light : colors::white);
    painter.drawRoundedRect(frame, radius, radius);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, isDown() ? 16 : 6));
        painter.drawRoundedRect(frame, radius, radius);
    }
    // The ring shows once the window has seen focus move by keyboard, so a mouse click alone does
    // not bring it up.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    // Check mark and caption, centred together.
    const QFontMetricsF metrics(captionFont());
    const double captionWidth = metrics.horizontalAdvance(m_label);
    // A chosen chip 100 wide leaves 100 - 28 - 22 = 50 for the caption. Narrower chips can go
    // below zero, hence the clamp in the next step.
    const double available = width() - 2 * kPadX - (chosen ? kCheck + kCheckGap : 0);
    const QString shown = metrics.elidedText(m_label, Qt::ElideRight, std::max(0.0, available));
    const double shownWidth = std::min(captionWidth, metrics.horizontalAdvance(shown));
    const double block = shownWidth + (chosen ? kCheck + kCheckGap : 0);
    double x = (width() - block) / 2;
    if (chosen) {
        paintIcon(painter, IconKind::check, QRectF(x, (height() - kCheck) / 2.0, kCheck, kCheck), tones.dark);
        x += kCheck + kCheckGap;
    }
    painter.setFont(captionFont());
    painter.setPen(chosen ? tones.dark : kSheetChipOtherCaption);
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), shown);
}

} // namespace torvana
