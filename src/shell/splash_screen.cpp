/*
 * Draws the loading screen: a logo on a white disc with an orbit around it, a title and subtitle,
 * and a bar with a travelling segment. One endless animation supplies a progress from 0 to 1,
 * which SplashScreen::setProgress passes to the logo and the bar; each repaints itself only when
 * its values change. With reduced motion the animation stops and both show a still picture. The
 * layout reserves a slot for the logo, while the logo itself floats above it and is moved whenever
 * the slot or its column moves.
 */
#include "shell/splash_screen.h"

#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "kit/torvana_logo.h"

#include <QConicalGradient>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace torvana {

namespace {

const QColor kInk(0x08, 0x13, 0x31);
const QColor kMuted(0x5D, 0x69, 0x85);
const QColor kTrack(0xD7, 0xDF, 0xEA);
const QColor kBackground(0xF7, 0xF9, 0xFC);
const QColor kGradientEnd(0xF4, 0xF8, 0xFF);
constexpr double kTau = 2 * std::numbers::pi;

// A soft shadow of a disc: the disc blurred like a Gaussian of the blur's sigma,
// written out as a radial gradient so that no image has to be blurred per frame.
void paintDiscShadow(QPainter &painter, const QPointF &centre, double radius, const QColor &color,
                     double blur)
{
    const double sigma = blur * 0.57735 + 0.5;
    // At three sigmas beyond the rim the shadow has practically faded out, so the circle's edge
    // does not show. A blur of 26 gives a sigma of about 15.5 and a reach of about 46.5 past the
    // radius.
    const double outer = radius + 3 * sigma;
    QRadialGradient gradient(centre, outer);
    constexpr int kStops = 32;
    for (int k = 0; k <= kStops; ++k) {
        const double r = outer * k / kStops;
        // The blurred edge as a function of the distance from the rim: close to 1 well inside the
        // disc, exactly 0.5 at the radius, and about 0.001 at the outer end.
        const double coverage = 0.5 * std::erfc((r - radius) / (sigma * std::numbers::sqrt2));
        QColor stop = color;
        stop.setAlphaF(float(color.alphaF() * coverage));
        gradient.setColorAt(double(k) / kStops, stop);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

} // namespace

void paintSplashOrbit(QPainter &painter, const QSizeF &canvas, double progress)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    // The inset of 6 keeps the arc, which reaches 2.25 past the ring, and the dots, which reach up
    // to 3.2, inside the canvas.
    const double radius = std::min(canvas.width(), canvas.height()) / 2 - 6;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brandAlpha(kTrack, 0.9), 2));
    painter.drawEllipse(ring);

    // Qt turns counter-clockwise where the orbit turns clockwise: the gradient's
    // stops are mirrored and its start angle negated.
    QConicalGradient sweep(centre, -360.0 * progress);
    sweep.setColorAt(0.0, brandAlpha(brandMark::blue, 0));
    sweep.setColorAt(0.28, brandMark::green);
    sweep.setColorAt(0.64, brandMark::blue);
    sweep.setColorAt(1.0, brandAlpha(brandMark::blue, 0));
    QPen arcPen(QBrush(sweep), 4.5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arcPen);
    QPainterPath arc;
    // Qt counts arc degrees counter-clockwise from three o'clock, so 90 is the top and the
    // negative sweep runs clockwise. At progress 0.25 the arc starts at 0 degrees, a quarter turn
    // on. The gradient turns by the same angle, which keeps the colours fixed to the arc.
    const double start = 90.0 - 360.0 * progress;
    arc.arcMoveTo(ring, start);
    arc.arcTo(ring, start, -243.0);
    painter.drawPath(arc);

    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Here y points down, so growing angles already run clockwise, and the quarter turn taken
        // off puts the first dot at the top for progress 0. It thus rides on the start of the arc,
        // with the others a third of a turn apart.
        const double angle = (progress + i / 3.0) * kTau - kTau / 4;
        const QPointF dot(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        // The dots get smaller and fainter in turn: radii 3.2, 2.85 and 2.5, with alphas of about
        // 0.46, 0.39 and 0.33.
        const double dotRadius = 3.2 - 0.35 * i;
        painter.setBrush(brandAlpha(brandMark::blue, 0.26 + 0.2 * (1 - i / 3.0)));
        painter.drawEllipse(dot, dotRadius, dotRadius);
    }
    painter.restore();
}

SplashLogo::SplashLogo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash-logo"));
    // The logo lies above the column, so the pointer has to reach what is underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Torvana"));
    setLogoSize(m_size);
}

void SplashLogo::setLogoSize(int size)
{
    m_size = size;
    const int side = boxSize() + 2 * kShadowRoom;
    // The widget belongs to no layout and sets its own size, with room for the shadows on all
    // sides.
    resize(side, side);
    update();
}

void SplashLogo::setProgress(double progress, bool still)
{
    // Only a change of the picture repaints.
    if (progress == m_progress && still == m_still)
        return;
    m_progress = progress;
    m_still = still;
    update();
}

void SplashLogo::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double box = boxSize();
    painter.translate(kShadowRoom, kShadowRoom);
    if (!m_still) {
        // A gentle float and pulse once per cycle.
        const double wave = std::sin(kTau * m_progress);
        // The wave is 0 at both ends of the cycle, so the loop closes without a jump. At progress
        // 0.25 it is 1, which gives a scale of 1.018 and an offset of -0.5; at 0.75 the scale is
        // 0.982 and the offset -2.5.
        const double scale = 1 + 0.018 * wave;
        painter.translate(0, wave - 1.5);
        // Moves the origin to the middle and back again, so that the scaling leaves the centre in
        // place.
        painter.translate(box / 2, box / 2);
        painter.scale(scale, scale);
        painter.translate(-box / 2, -box / 2);
    }
    paintSplashOrbit(painter, QSizeF(box, box), m_still ? SplashScreen::kStillProgress : m_progress);

    const QPointF centre(box / 2, box / 2);
    const double discRadius = (m_size + 22) / 2.0;
    paintDiscShadow(painter, centre + QPointF(0, 12), discRadius, brandAlpha(brandMark::blue, 0.14), 26);
    if (!m_still)
        paintDiscShadow(painter, centre + QPointF(0, 5), discRadius, brandAlpha(kInk, 0.05), 14);
    painter.setPen(Qt::NoPen);
    // The shadows are densest under the disc; painting it after them leaves just their soft rim
    // visible.
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, discRadius, discRadius);
    TorvanaLogo::paint(painter, QRectF(centre.x() - m_size / 2.0, centre.y() - m_size / 2.0, m_size, m_size));
}

SplashProgressBar::SplashProgressBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash-progress"));
    setFixedSize(kWidth, kHeight);
    setAccessibleName(QStringLiteral("Lädt deine Daten"));
}

void SplashProgressBar::setProgress(double progress, bool still)
{
    if (progress == m_progress && still == m_still)
        return;
    m_progress = progress;
    m_still = still;
    update();
}

double SplashProgressBar::segmentLeft() const
{
    // The path is longer than the bar by one segment. At 0 the segment ends exactly at the left
    // edge, at 0.5 it is centred, and at 1 it starts at the right edge, so the restart of the loop
    // happens out of sight.
    return m_progress * (width() + kSegment) - kSegment;
}

void SplashProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    const double radius = height() / 2.0;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    // The clip gives the fills below the bar's round ends and cuts the segment off as it enters
    // and leaves.
    painter.setClipPath(track);
    if (m_still) {
        painter.fillRect(rect(), brandMark::blue);
        return;
    }
    painter.fillRect(rect(), brandAlpha(kTrack, 0.95));
    const QRectF segment(segmentLeft(), 0, kSegment, height());
    QLinearGradient shade(segment.topLeft(), segment.topRight());
    shade.setColorAt(0.0, brandAlpha(brandMark::blue, 0));
    shade.setColorAt(1.0 / 3, brandMark::blue);
    shade.setColorAt(2.0 / 3, brandMark::green);
    shade.setColorAt(1.0, brandAlpha(brandMark::blue, 0));
    QPainterPath rounded;
    rounded.addRoundedRect(segment, radius, radius);
    painter.fillPath(rounded, shade);
}

SplashScreen::SplashScreen(QWidget *parent) : SplashScreen(Texts::shown, parent) {}

SplashScreen::SplashScreen(Texts texts, QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this)), m_logoSlot(new QWidget),
      m_logo(new SplashLogo(this)), m_bar(new SplashProgressBar)
{
    setObjectName(QStringLiteral("splash"));

    // Fixed line boxes, so the room left without texts is exactly what they take.
    QWidget *title = nullptr;
    QWidget *subtitle = nullptr;
    if (texts == Texts::shown) {
        m_title = new TextLabel(QStringLiteral("Torvana"));
        m_title->setObjectName(QStringLiteral("splash-title"));
        m_title->setTextFont(kTitleHeight, 700);
        m_title->setLineHeight(1.0);
        m_title->setTextColor(kInk);
        m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_subtitle = new TextLabel(QStringLiteral("Lädt deine Daten"));
        m_subtitle->setObjectName(QStringLiteral("splash-subtitle"));
        m_subtitle->setTextFont(15, 700);
        // The line height is a factor of the font size, so dividing by 15 yields a line box of the
        // subtitle's fixed height.
        m_subtitle->setLineHeight(double(kSubtitleHeight) / 15);
        m_subtitle->setTextColor(kMuted);
        m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        title = m_title;
        subtitle = m_subtitle;
    } else {
        title = new QWidget;
        subtitle = new QWidget;
    }
    title->setFixedHeight(kTitleHeight);
    subtitle->setFixedHeight(kSubtitleHeight);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("splash-column"));
    column->setMaximumWidth(340);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(28, 0, 28, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(m_logoSlot, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(24);
    columnLayout->addWidget(title);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(subtitle);
    columnLayout->addSpacing(22);
    columnLayout->addWidget(m_bar, 0, Qt::AlignHCenter);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addStretch(1);
    root->addWidget(column, 0, Qt::AlignHCenter);
    root->addStretch(1);

    // The logo paints beyond its slot (shadows), so it floats above the column.
    m_logoSlot->installEventFilter(this);
    // Both are watched, because a move of the column shifts the slot within the window without a
    // move event for the slot itself.
    column->installEventFilter(this);
    // The logo was created before the column and would otherwise lie beneath it.
    m_logo->raise();

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kCycleMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &SplashScreen::applyReducedMotion);

    // A first size taken from the widget's initial geometry; resizeEvent corrects it once the real
    // size is known.
    m_logoSize = logoSizeFor(size());
    m_logoSlot->setFixedSize(m_logoSize + 42, m_logoSize + 42);
    m_logo->setLogoSize(m_logoSize);
    applyReducedMotion();
}

SplashScreen::~SplashScreen()
{
    m_animation->stop();
}

int SplashScreen::logoSizeFor(const QSize &screen)
{
    const double shorter = std::min(screen.width(), screen.height());
    const double upper = screen.width() >= 900 ? 114 : 94;
    // For example, 390 × 844 gives 85.8 and so 86, while 320 × 568 would give 70.4 and is raised
    // to 78. At 1280 × 800 the result of 176 is cut to 114, the upper limit from a width of 900
    // on.
    return int(std::lround(std::clamp(0.22 * shorter, 78.0, upper)));
}

bool SplashScreen::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void SplashScreen::applyReducedMotion()
{
    const bool reduced = DisplaySettings::instance().reduceMotion();
    // An unchanged setting is enough to return only if the screen is already in the matching
    // state. With motion allowed but nothing running, as when the constructor calls this, the
    // animation still has to start.
    if (reduced == m_reducedMotion && (isAnimating() || reduced))
        return;
    // Must be stored before setProgress, which hands this flag to the logo and the bar as their
    // still state.
    m_reducedMotion = reduced;
    if (reduced) {
        m_animation->stop();
        setProgress(kStillProgress);
    } else {
        m_animation->start();
    }
}

void SplashScreen::setProgress(double progress)
{
    m_progress = progress;
    m_logo->setProgress(progress, m_reducedMotion);
    m_bar->setProgress(progress, m_reducedMotion);
}

void SplashScreen::placeLogo()
{
    const QPoint slot = m_logoSlot->mapTo(this, QPoint(0, 0));
    // The logo's widget is larger than its drawing by the shadow room, so it is moved up and left
    // by that much to bring the drawing onto the slot's corner.
    m_logo->move(slot - QPoint(SplashLogo::kShadowRoom, SplashLogo::kShadowRoom));
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int size = logoSizeFor(this->size());
    if (size != m_logoSize) {
        m_logoSize = size;
        // The slot grows with the logo so that the column keeps enough room. The layout may shift
        // the slot afterwards, in which case the event filter places the logo again.
        m_logoSlot->setFixedSize(size + 42, size + 42);
        m_logo->setLogoSize(size);
    }
    placeLogo();
}

bool SplashScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeLogo();
    // The events are only observed here; the base class's result lets the watched widgets handle
    // them as usual.
    return QWidget::eventFilter(watched, event);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // The gradient ends at the current height, so the whole run of colour fits any window size.
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, Qt::white);
    wash.setColorAt(1, kGradientEnd);
    painter.fillRect(rect(), wash);
}

} // namespace torvana
