/*
 * Places equal segments side by side on a track and passes taps on to the caller. A tap looks up
 * the option's value and calls the change callback, but neither the segment nor m_current changes
 * until setCurrent is called. The segments are created once, in option order, so one index serves
 * both m_options and m_segments. There is no Qt layout: place sets the geometry on every resize,
 * and heightForWidth does the matching arithmetic to find the height needed.
 */
#include "kit/app_segmented.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kTrackPadding = 3;
constexpr int kMinimumSegmentHeight = 40;
const QColor kTrack(0xEE, 0xF2, 0xF8);
const QColor kOtherText(0x46, 0x53, 0x6F);

// One segment: announced as a choice that is on or off; the choice itself stays with
// the control's caller.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_label(new TextLabel(label, this))
    {
        setCheckable(true);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        m_label->setTextFont(14, 700);
        m_label->setLineHeight(1.2);
        m_label->setMaxLines(2);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setContentsMargins(8, 0, 8, 0);
    }

    void setCurrent(bool current)
    {
        setChecked(current);
        m_label->setTextColor(current ? colors::ink : kOtherText);
        update();
    }

    int heightForWidth(int width) const override
    {
        // The 12 leaves 6 pixels above and below the text. Text 34 high needs 46; text 17 high
        // comes to 29 and is raised to 40.
        return std::max(kMinimumSegmentHeight, m_label->heightForWidth(width) + 12);
    }
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override
    {
        const QSize text = m_label->sizeHint();
        return {text.width(), std::max(kMinimumSegmentHeight, text.height() + 12)};
    }

protected:
    // A tap reports the segment; it does not turn itself on.
    void nextCheckState() override {}

    // Centres the label by hand, as the segment has no layout. In a segment 46 high, text 34 high
    // starts at 6.
    void resizeEvent(QResizeEvent *) override
    {
        const int textHeight = m_label->heightForWidth(width());
        m_label->setGeometry(0, (height() - textHeight) / 2, width(), textHeight);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            // The bottom is pulled in by 1.5 and not 0.5, which leaves room for the shadow: the
            // same box moved down by 1 still ends inside the widget. The shadow is drawn first so
            // that the white box covers all but its lower edge.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colors::ink, 16));
            painter.drawRoundedRect(box.translated(0, 1), 10, 10);
            painter.setBrush(colors::white);
            painter.drawRoundedRect(box, 10, 10);
        } else if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colors::white, 110));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5), 10, 10);
        }
        // Outside the branches above, so the focus ring appears on current and other segments
        // alike, once the keyboard has moved the focus.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        }
    }

private:
    TextLabel *m_label;
};

} // namespace

AppSegmented::AppSegmented(Options options, QVariant current, std::function<void(const QVariant &)> onChanged,
                           const QString &semanticLabel, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("app-segmented"));
    setAccessibleName(semanticLabel);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < m_options.size(); ++i) {
        auto *segment = new Segment(m_options[i].second, this);
        segment->setObjectName(QStringLiteral("app-segment-") + m_options[i].first.toString());
        segment->setAttribute(Qt::WA_Hover);
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            // Value and callback are both copied before the call, so they stay valid if the
            // callback deletes this control. A tap on the segment that is already current is not
            // reported.
            const QVariant value = m_options[i].first;
            if (value == m_current || !m_onChanged)
                return;
            const auto callback = m_onChanged;
            callback(value);
        });
        m_segments.append(segment);
    }
    // Comes last because it walks the segments made above.
    setCurrent(current);
}

// Never reports a change, so it can be called from within the change callback. A value that
// matches no option leaves all segments off, while options sharing the value are all shown as
// current.
void AppSegmented::setCurrent(const QVariant &current)
{
    m_current = current;
    // The cast holds because the constructor is the only place that fills the list, and it adds
    // nothing but Segment objects.
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<Segment *>(m_segments[i])->setCurrent(m_options[i].first == current);
}

QAbstractButton *AppSegmented::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments[index] : nullptr;
}

QSize AppSegmented::sizeHint() const
{
    int widest = 0;
    for (const QAbstractButton *segment : m_segments)
        widest = std::max(widest, segment->sizeHint().width());
    // Every segment gets the width of the widest, as all are equal on the track: three segments of
    // at most 80 give 3 * 80 + 6 = 246.
    const int width = widest * int(m_segments.size()) + 2 * kTrackPadding;
    return {width, heightForWidth(width)};
}

QSize AppSegmented::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the control below its natural width.
    return {0, heightForWidth(sizeHint().width())};
}

int AppSegmented::heightForWidth(int width) const
{
    // Also keeps the division below from dividing by zero.
    if (m_segments.isEmpty())
        return kMinimumSegmentHeight + 2 * kTrackPadding;
    // Rounds down, so the text is measured at the narrowest width that place hands out. The lower
    // bound of 1 covers widths that the padding uses up.
    const int each = std::max(1, (width - 2 * kTrackPadding) / int(m_segments.size()));
    int tallest = kMinimumSegmentHeight;
    for (const QAbstractButton *segment : m_segments)
        tallest = std::max(tallest, segment->heightForWidth(each));
    return tallest + 2 * kTrackPadding;
}

void AppSegmented::resizeEvent(QResizeEvent *)
{
    place();
}

void AppSegmented::place()
{
    if (m_segments.isEmpty())
        return;
    const int inner = width() - 2 * kTrackPadding;
    const int n = int(m_segments.size());
    const int segmentHeight = height() - 2 * kTrackPadding;
    for (int i = 0; i < n; ++i) {
        // Both edges are computed from the full inner width, so rounding leaves no gap and does
        // not add up. At width 206 with three segments, inner is 200 and the edges fall at 3, 69,
        // 136 and 203, giving widths of 66, 67 and 67.
        const int left = kTrackPadding + inner * i / n;
        const int right = kTrackPadding + inner * (i + 1) / n;
        m_segments[i]->setGeometry(left, kTrackPadding, right - left, segmentHeight);
    }
}

void AppSegmented::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTrack);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace torvana
