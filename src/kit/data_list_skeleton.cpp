/*
 * Draws a stack of fake list cards whose grey parts brighten and darken together. The skeleton
 * holds a single pulse value; an endless animation moves it through setPulse, which asks each card
 * to repaint, and the cards fetch the resulting colour while painting. Cards therefore keep no
 * animation state and stay in step. updateMotion starts or stops the animation according to the
 * display settings.
 */
#include "kit/data_list_skeleton.h"

#include "kit/card.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

// The length of one direction only; a full cycle there and back takes 2100.
constexpr int kPulseMilliseconds = 1050;

// One placeholder card: a square, three bars and a box in a row, then a row of pills.
// Every grey part takes the skeleton's current colour.
class SkeletonListCard : public Card
{
public:
    SkeletonListCard(const DataListSkeleton *skeleton, bool alternate, QWidget *parent)
        : Card(parent), m_skeleton(skeleton), m_alternate(alternate)
    {
        setObjectName(QStringLiteral("data-list-skeleton-card"));
        setProperty("alternate", alternate);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The viewport class changes the card's height as well as its drawing, so the layout has
        // to ask for the size again and the card has to repaint.
        m_viewport = new ViewportTracker(this, [this] {
            updateGeometry();
            update();
        });
    }

    bool isAlternate() const { return m_alternate; }

    // The vertical policy is Fixed, so this height is the one used. On desktop it is 14 + 53 + 10
    // + 34 + 14 = 125, otherwise 10 + 51 + 8 + 32 + 10 = 111, plus the card's margins. paintEvent
    // repeats these numbers, so change both together.
    QSize sizeHint() const override
    {
        const bool desktop = m_viewport->isDesktop();
        const QMargins outer = contentsMargins();
        const int padding = desktop ? 14 : 10;
        const int height =
            padding + firstRowHeight(desktop) + (desktop ? 10 : 8) + pillHeight(desktop) + padding;
        return {320, height + outer.top() + outer.bottom()};
    }

    // The share of the available width that the first bar takes.
    double firstBarFactor() const { return m_alternate ? 0.56 : 0.68; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSurface(painter);
        const bool desktop = m_viewport->isDesktop();
        const QColor grey = m_skeleton->boxColor();
        // The bottom is not inset, because everything below is placed from the top edge.
        const QRect area =
            surfaceRect().adjusted(desktop ? 16 : 10, desktop ? 14 : 10, desktop ? -16 : -10, 0);
        painter.setPen(Qt::NoPen);

        const int square = desktop ? 46 : 38;
        const int boxWidth = desktop ? 66 : 52;
        const int boxHeight = desktop ? 28 : 24;
        const int gap = desktop ? 12 : 10;
        painter.setBrush(grey);
        painter.drawRoundedRect(QRectF(area.left(), area.top(), square, square), 8, 8);

        const double barsLeft = area.left() + square + gap;
        // What remains beside the square and the box. A desktop area 300 wide leaves 300 - 46 - 12
        // - 8 - 66 = 168, of which a plain card's first bar takes 0.68, about 114. The lower limit
        // keeps a very narrow card from getting bars of negative width.
        const double barsWidth = std::max(0.0, area.width() - square - gap - 8.0 - boxWidth);
        const double first = desktop ? 17 : 15;
        double y = area.top();
        painter.drawRoundedRect(QRectF(barsLeft, y, barsWidth * firstBarFactor(), first), 7, 7);
        y += first + 7;
        painter.drawRoundedRect(QRectF(barsLeft, y, barsWidth * (m_alternate ? 0.38 : 0.48), 12), 7, 7);
        y += 12 + 7;
        painter.drawRoundedRect(QRectF(barsLeft, y, barsWidth * (desktop ? 0.72 : 0.58), 10), 7, 7);
        // QRect::right() is left + width - 1, so the 1 is added back to let the box end exactly at
        // the area's edge.
        painter.drawRoundedRect(QRectF(area.right() + 1 - boxWidth, area.top(), boxWidth, boxHeight), 7, 7);

        // The pills share the width equally, 8 apart.
        const int pills = desktop ? 3 : 2;
        const double pillTop = area.top() + firstRowHeight(desktop) + (desktop ? 10 : 8);
        // With three pills in a width of 300, two gaps take 16 and each pill gets 284 / 3, about
        // 94.7.
        const double pillWidth = (area.width() - 8.0 * (pills - 1)) / pills;
        const int pillH = pillHeight(desktop);
        const int padX = desktop ? 9 : 8;
        const int padY = desktop ? 7 : 6;
        for (int i = 0; i < pills; ++i) {
            const QRectF pill(area.left() + i * (pillWidth + 8), pillTop, pillWidth, pillH);
            painter.setPen(QPen(colors::line, 1));
            painter.setBrush(colors::tile);
            painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter.setPen(Qt::NoPen);
            painter.setBrush(grey);
            painter.drawRoundedRect(
                QRectF(pill.left() + padX, pill.top() + padY, (pillWidth - 2 * padX) * 0.64, 11), 7, 7);
        }
    }

private:
    // The sum of the three bars and the two gaps of 7 between them, as paintEvent draws them. The
    // square is lower than this in both layouts (46 against 53, 38 against 51), so the bars decide
    // the row's height.
    static int firstRowHeight(bool desktop) { return (desktop ? 17 : 15) + 7 + 12 + 7 + 10; }
    static int pillHeight(bool desktop) { return desktop ? 34 : 32; }

    const DataListSkeleton *m_skeleton;
    bool m_alternate;
    ViewportTracker *m_viewport;
};

} // namespace

DataListSkeleton::DataListSkeleton(int count, const QString &label, QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("data-list-skeleton"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // A count of zero or less still gives one card, so the placeholder is not left empty.
    const int cards = std::max(1, count);
    for (int i = 0; i < cards; ++i) {
        auto *card = new SkeletonListCard(this, i % 2 == 1, this);
        column->addWidget(card);
        m_cards.append(card);
    }

    // One run goes forward and back; the eased pulse follows the triangle.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(2 * kPulseMilliseconds);
    // A loop count of -1 repeats until stop() is called.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Built on the first tick and then shared by all skeletons, since the curve doesn't
        // change.
        static const QEasingCurve easeInOut = [] {
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
            return curve;
        }();
        const double progress = value.toDouble();
        // Progress 0.25 and 0.75 both give 0.5, and progress 1 gives 0 again. Each loop thus ends
        // where the next one begins, without a jump in colour.
        const double triangle = progress < 0.5 ? progress * 2 : 2 - progress * 2;
        setPulse(easeInOut.valueForProgress(triangle));
    });
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &DataListSkeleton::updateMotion);
    // Connecting only reports later changes, so the current setting is applied once by hand; this
    // also starts the animation.
    updateMotion();
}

bool DataListSkeleton::isPulsing() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QColor DataListSkeleton::colorAt(double pulse)
{
    // The function is public and takes any number, so the pulse is limited to the range between
    // the two greys.
    return blend(QColor(0xE4, 0xEB, 0xF5), QColor(0xF5, 0xF8, 0xFC), std::clamp(pulse, 0.0, 1.0));
}

void DataListSkeleton::updateMotion()
{
    const bool reduced = DisplaySettings::instance().reduceMotion();
    // m_reducedMotion is empty at first and equals neither bool, so the first call gets through.
    // Later calls for an unrelated setting return here, which keeps a running pulse from being
    // restarted.
    if (m_reducedMotion == reduced && (isPulsing() || reduced))
        return;
    m_reducedMotion = reduced;
    if (reduced) {
        // Stopped first, so that no further tick overwrites the resting value.
        m_animation->stop();
        setPulse(0.5);
    } else {
        m_animation->start();
    }
}

void DataListSkeleton::setPulse(double pulse)
{
    m_pulse = pulse;
    for (QWidget *card : std::as_const(m_cards))
        card->update();
}

} // namespace torvana
