/*
 * Offers fixed working times as pills that report their hours through a callback and are marked
 * from outside through setQuantity(). place() computes one rectangle per pill, either four equal
 * columns or a wrapping flow; heightForWidth() measures those rectangles and resizeEvent() applies
 * them. Pills and presets are matched by index, so their order has to stay the same.
 */
#include "documents/document_hour_preset_pills.h"

#include "documents/document_choice_pill.h"
#include "platform/display_settings.h"

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

constexpr int kHourPresetGap = 8;
constexpr int kSingleRowWidth = 320;

struct HourPreset
{
    const char *label;
    double hours;
};

// The equal-width row in place() divides by 4 and subtracts 3 gaps, and sizeHint() also counts 3
// gaps; a different number of presets needs those changed too.
constexpr HourPreset kPresets[] = {{"15 Min.", 0.25}, {"30 Min.", 0.5}, {"45 Min.", 0.75}, {"1 Std.", 1}};

} // namespace

DocumentHourPresetPills::DocumentHourPresetPills(std::function<void(double)> onPick, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-hour-presets"));
    setAccessibleName(QStringLiteral("Zeit"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const HourPreset &preset : kPresets) {
        const double hours = preset.hours;
        auto *pill = new DocumentChoicePill(
            QString::fromUtf8(preset.label), false,
            [onPick, hours] {
                // Reports the hours and leaves the checked state alone. An empty callback is
                // allowed.
                if (onPick)
                    onPick(hours);
            },
            false, this);
        m_pills.append(pill);
    }
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        updateGeometry();
        resizeEvent(nullptr);
    });
}

void DocumentHourPresetPills::setQuantity(double quantity)
{
    // The tolerance absorbs rounding in computed quantities: 0.50001 still marks "30 Min.", while
    // 0.6 marks no pill.
    for (int i = 0; i < m_pills.size(); ++i)
        m_pills.at(i)->setChecked(std::abs(quantity - kPresets[i].hours) < 0.0001);
}

bool DocumentHourPresetPills::isSingleRowAt(int width) const
{
    return DisplaySettings::instance().scaledWidth(width) >= kSingleRowWidth;
}

QList<QRect> DocumentHourPresetPills::place(int width) const
{
    QList<QRect> rects;
    const int w = std::max(1, width);
    if (isSingleRowAt(w)) {
        // At width 320 each pill gets (320 - 24) / 4 = 74, at x = 0, 82, 164 and 246. A remainder
        // of up to 3 pixels stays free on the right.
        const int pillWidth = std::max(1, (w - 3 * kHourPresetGap) / 4);
        int x = 0;
        for (DocumentChoicePill *pill : m_pills) {
            rects.append(QRect(x, 0, pillWidth, pill->sizeHint().height()));
            x += pillWidth + kHourPresetGap;
        }
        return rects;
    }
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (DocumentChoicePill *pill : m_pills) {
        const QSize hint = pill->sizeHint();
        // With w = 200 and pills of 80 by 36, the second ends at 168, while the third would end at
        // 256 and moves to y = 44. The x > 0 test keeps a pill wider than the line from leaving an
        // empty line above it; its width is cut to w instead.
        if (x > 0 && x + hint.width() > w) {
            x = 0;
            y += lineHeight + kHourPresetGap;
            lineHeight = 0;
        }
        rects.append(QRect(x, y, std::min(hint.width(), w), hint.height()));
        x += hint.width() + kHourPresetGap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return rects;
}

QSize DocumentHourPresetPills::sizeHint() const
{
    int width = 3 * kHourPresetGap;
    for (DocumentChoicePill *pill : m_pills)
        width += pill->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DocumentHourPresetPills::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

int DocumentHourPresetPills::heightForWidth(int width) const
{
    int bottom = 0;
    for (const QRect &rect : place(width))
        bottom = std::max(bottom, rect.bottom() + 1);
    return bottom;
}

// Ignores the event, as the settings handler passes nullptr when the text scale changes without a
// resize.
void DocumentHourPresetPills::resizeEvent(QResizeEvent *)
{
    const QList<QRect> rects = place(width());
    for (int i = 0; i < m_pills.size(); ++i)
        m_pills.at(i)->setGeometry(rects.at(i));
}

} // namespace torvana
