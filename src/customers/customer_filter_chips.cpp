/*
 * Shows a wrapping row of filter chips of which the one matching the selected value is marked. A
 * click doesn't change any chip by itself: it only reports the chip's value through the callback,
 * and the mark moves when the owner calls setSelectedValue(). The chip data and the buttons are
 * two lists filled in the same order, and both lookups rely on equal positions in them.
 */
#include "customers/customer_filter_chips.h"

#include "kit/flow_layout.h"
#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

constexpr int kFilterChipHeight = 40;
constexpr int kFilterChipPadX = 14;
constexpr int kFilterChipCheck = 18;
constexpr int kFilterChipCheckGap = 4;

QFont filterChipFont()
{
    return kitFont(14, 700);
}

class CustomerFilterChip : public QAbstractButton
{
public:
    CustomerFilterChip(const ListFilterChipData &data, QWidget *parent)
        : QAbstractButton(parent), m_label(data.label)
    {
        setCheckable(true);
        setObjectName(QStringLiteral("list-filter-") + data.value);
        setAccessibleName(data.label);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Room for the check mark always, so that choosing a chip moves none of the others.
        const double width = QFontMetricsF(filterChipFont()).horizontalAdvance(m_label) +
                             2 * kFilterChipPadX + kFilterChipCheck + kFilterChipCheckGap;
        // Rounding up keeps a fractional text width from clipping the last letter: a caption of
        // 50.3 pixels needs 100.3 with padding and check mark, so the chip becomes 101 wide.
        return {int(std::ceil(width)), kFilterChipHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The page decides what is chosen.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = frame.height() / 2;
        painter.setPen(QPen(chosen ? colors::primary : colors::fieldBorder, 1));
        painter.setBrush(chosen ? colors::primary : colors::tile);
        painter.drawRoundedRect(frame, radius, radius);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(chosen ? withAlpha(colors::white, isDown() ? 40 : 20)
                                    : withAlpha(colors::ink, isDown() ? 16 : 7));
            painter.drawRoundedRect(frame, radius, radius);
        }
        // The focus ring appears only once the window has seen keyboard navigation, so a mouse
        // click leaves no ring behind.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(chosen ? colors::darkTone : colors::primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        // Check mark and caption, centred together.
        const QFontMetricsF metrics(filterChipFont());
        const double captionWidth = metrics.horizontalAdvance(m_label);
        const double block = captionWidth + (chosen ? kFilterChipCheck + kFilterChipCheckGap : 0);
        // In a chip 101 wide with a caption of 50, the text starts at 25.5 while not chosen. When
        // chosen, the block is 72 wide, so the check mark starts at 14.5 and the caption at 36.5.
        double x = (width() - block) / 2;
        if (chosen) {
            paintIcon(painter, IconKind::check,
                      QRectF(x, (height() - kFilterChipCheck) / 2.0, kFilterChipCheck, kFilterChipCheck),
                      colors::white);
            x += kFilterChipCheck + kFilterChipCheckGap;
        }
        painter.setFont(filterChipFont());
        painter.setPen(chosen ? colors::white : colors::ink);
        // drawText() with a point expects the baseline, so the ascent is added to the top of the
        // vertically centred line.
        painter.drawText(QPointF(x, (height() - metrics.height()) / 2 + metrics.ascent()), m_label);
    }

private:
    QString m_label;
};

} // namespace

CustomerFilterChips::CustomerFilterChips(const QList<ListFilterChipData> &chips, const QString &selectedValue,
                                         std::function<void(const QString &)> onSelected,
                                         const QString &semanticLabel, QWidget *parent)
    : QWidget(parent), m_chips(chips), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("customer-filter-chips"));
    setAccessibleName(semanticLabel);
    auto *flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ListFilterChipData &data : m_chips) {
        auto *chip = new CustomerFilterChip(data, this);
        const QString value = data.value;
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            if (m_onSelected) {
                // Calls a copy, because the callback may rebuild the page and destroy this widget
                // together with m_onSelected while it is still running. Clicking the chip that is
                // already chosen reports its value too.
                const auto callback = m_onSelected;
                callback(value);
            }
        });
        flow->addWidget(chip);
        m_buttons.append(chip);
    }
    setSelectedValue(selectedValue);
}

// Doesn't call the callback, since setChecked() emits no clicked signal, so the owner can call
// this from within its own handler without a loop. A value that matches no chip leaves them all
// unmarked.
void CustomerFilterChips::setSelectedValue(const QString &value)
{
    m_selected = value;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(m_chips[i].value == value);
}

// Returns the first chip with this value, or null if there is none, so callers must check the
// result.
QAbstractButton *CustomerFilterChips::chip(const QString &value) const
{
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_chips[i].value == value)
            return m_buttons[i];
    }
    return nullptr;
}

} // namespace torvana
