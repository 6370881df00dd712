/*
 * Shows a row of filter chips inside a scroll area without visible scroll bars. m_chips and
 * m_buttons run in parallel, so an index in one names the same chip in the other. A click just
 * reports the chip's value through m_onSelected; the checked look changes through
 * setSelectedValue(), so the owner decides whether a click takes effect. updateChips() refreshes
 * labels and counts in place and returns false when the set of values differs, in which case the
 * bar is left as it was.
 */
#include "kit/list_filter_chip_bar.h"

#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace torvana {

namespace {

constexpr int kChipHeight = 40;
constexpr int kChipBarPadX = 14;
constexpr int kCountGap = 6;
const QColor kFilterChipOtherCaption(0x46, 0x53, 0x6F);

// A stadium-shaped filter chip without a check mark.
class FilterChip : public QAbstractButton
{
public:
    FilterChip(const ListFilterChipData &data, QWidget *parent) : QAbstractButton(parent), m_data(data)
    {
        setCheckable(true);
        setObjectName(QStringLiteral("list-filter-") + data.value);
        nameForAccessibility();
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the chip as the pointer enters or leaves; paintEvent() reads
        // underMouse() for the hover tint.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kChipHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString countText() const { return m_data.count ? QString::number(*m_data.count) : QString(); }

    void setData(const ListFilterChipData &data)
    {
        // The value is not compared because updateChips() has already matched it. Unchanged chips
        // skip the new layout and repaint.
        if (data.label == m_data.label && data.count == m_data.count)
            return;
        m_data = data;
        nameForAccessibility();
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // A caption of 52.3 and a count of 15.2 give 52.3 + 6 + 15.2 = 73.5, rounded up to 74,
        // plus 2 * 14 of padding: 102. paintEvent() places its text with the same fonts and gaps,
        // so change both together.
        double width = QFontMetricsF(captionFont()).horizontalAdvance(m_data.label);
        if (m_data.count)
            width += kCountGap + QFontMetricsF(countFont()).horizontalAdvance(countText());
        return {int(std::ceil(width)) + 2 * kChipBarPadX, kChipHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A checkable button would otherwise toggle itself on a click. Left empty, the checked state
    // changes just by setChecked().
    void nextCheckState() override {}

    static QFont captionFont() { return kitFont(14, 700); }
    static QFont countFont() { return kitFont(14, 600); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        const bool chosen = isChecked();
        // The half-pixel inset centres the 1-wide outline on a pixel row. At height 40 the frame
        // is 39 high and its corner radius 19.5, which makes the ends half circles.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(chosen ? tones.primary : colors::fieldBorder, 1));
        painter.setBrush(chosen ? tones.light : colors::white);
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        // A chosen chip gets no tint; on the others a press gives the stronger one, 16 instead of
        // 7.
        if (!chosen && (underMouse() || isDown())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colors::ink, isDown() ? 16 : 7));
            painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        }
        // Qt sets this window attribute when the keyboard moves focus, so a click alone brings up
        // no ring.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(tones.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), frame.height() / 2 - 1,
                                    frame.height() / 2 - 1);
        }
        // Caption, then the count in the chip's tone.
        const QFontMetricsF caption(captionFont());
        const double lineHeight = 20;
        const double top = (height() - lineHeight) / 2;
        double x = kChipBarPadX;
        painter.setFont(captionFont());
        painter.setPen(chosen ? tones.dark : kFilterChipOtherCaption);
        // Centres the caption in a line of 20: at height 40, with a font height of 17 and an
        // ascent of 13, the baseline is 10 + 1.5 + 13 = 24.5. The count reuses it, so both texts
        // stand level.
        const double baseline = top + (lineHeight - caption.height()) / 2 + caption.ascent();
        painter.drawText(QPointF(x, baseline), m_data.label);
        x += caption.horizontalAdvance(m_data.label);
        if (m_data.count) {
            x += kCountGap;
            painter.setFont(countFont());
            painter.setPen(chosen ? tones.dark : colors::muted);
            painter.drawText(QPointF(x, baseline), countText());
        }
    }

private:
    void nameForAccessibility()
    {
        // The test is for a count being present, so 0 is still read out, as in "Open, 0".
        setAccessibleName(m_data.count ? m_data.label + QStringLiteral(", ") + QString::number(*m_data.count)
                                       : m_data.label);
    }

    ListFilterChipData m_data;
};

} // namespace

ListFilterChipBar::ListFilterChipBar(QList<ListFilterChipData> chips, const QString &selectedValue,
                                     std::function<void(const QString &)> onSelected,
                                     const QString &semanticLabel, QMargins outerInset, QWidget *parent)
    : QScrollArea(parent), m_chips(std::move(chips)), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("list-filter-chip-bar"));
    setAccessibleName(semanticLabel);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(outerInset);
    layout->setSpacing(8);
    for (const ListFilterChipData &data : m_chips) {
        auto *chip = new FilterChip(data, row);
        const QString value = data.value;
        // clicked() is not emitted by setChecked(), so setSelectedValue() cannot call back into
        // the owner.
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            if (m_onSelected) {
                // A local copy runs, so the call does not depend on m_onSelected outliving it if
                // the callback replaces or deletes the bar.
                const auto callback = m_onSelected;
                callback(value);
            }
        });
        layout->addWidget(chip);
        m_buttons.append(chip);
    }
    // The stretch takes up spare width, keeping the chips at the left of a wide bar.
    layout->addStretch(1);
    // The scroll area takes ownership of the row, which was created without a parent.
    setWidget(row);
    viewport()->setAutoFillBackground(false);
    setFixedHeight(kChipHeight + outerInset.top() + outerInset.bottom());
    // Comes last because it walks m_buttons, which the loop above fills.
    setSelectedValue(selectedValue);
}

void ListFilterChipBar::setSelectedValue(const QString &value)
{
    // A value that matches no chip leaves the whole row unchecked.
    m_selected = value;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(m_chips[i].value == value);
}

bool ListFilterChipBar::updateChips(const QList<ListFilterChipData> &chips)
{
    // Values and their order are checked before anything is written, so a refusal leaves no
    // half-updated row. The chips' click handlers hold their values from construction, so those
    // must not change here.
    if (chips.size() != m_chips.size())
        return false;
    for (int i = 0; i < chips.size(); ++i)
        if (chips.at(i).value != m_chips.at(i).value)
            return false;
    m_chips = chips;
    // The cast holds because the constructor puts nothing but FilterChip objects into m_buttons.
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<FilterChip *>(m_buttons[i])->setData(m_chips.at(i));
    return true;
}

QAbstractButton *ListFilterChipBar::chip(const QString &value) const
{
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_chips[i].value == value)
            return m_buttons[i];
    }
    return nullptr;
}

QSize ListFilterChipBar::sizeHint() const
{
    // Asks for the full width of the row, while minimumSizeHint() allows 0, so a narrow parent can
    // shrink the bar and let it scroll. The height was fixed in the constructor.
    return {widget() ? widget()->sizeHint().width() : 0, height()};
}

void ListFilterChipBar::wheelEvent(QWheelEvent *event)
{
    // The bar has no scroll bar to drag: a plain mouse wheel moves it sideways.
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement counts, and the vertical one on a tie.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    // A delta of 120 moves the row by 60: from 100 to 40. setValue() clamps to the bar's range, so
    // at either end the value stays put and the event is ignored, which lets a surrounding scroll
    // area take it.
    bar->setValue(before - steps / 2);
    if (bar->value() != before)
        event->accept();
    else
        event->ignore();
}

QSize ListFilterChipBar::minimumSizeHint() const
{
    return {0, height()};
}

} // namespace torvana
