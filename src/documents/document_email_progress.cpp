/*
 * Shows a sending as a badge, a heading, the recipient and a list of steps that advance by time,
 * not by reports from the delivery. The first show starts one timer for each step after the first;
 * when it fires, it sets m_activeStep and calls refresh, which derives the heading and the marks
 * from m_sent and m_activeStep. The last step to become active stays so until setSent(true) stops
 * the timers, marks every step done and turns the badge to its sent look. The heading goes to the
 * announcer on the first show and whenever the sent state changes.
 */
#include "documents/document_email_progress.h"

#include "kit/busy_indicator.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/live_announcer.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

const QColor pendingGrey = QColor::fromRgb(0xB0, 0xB8, 0xC4);

// The round badge: a send icon on light blue while sending, a check on green after success.
class ProgressBadge : public QWidget
{
public:
    // The 24 px beyond the circle are room for its shadow. The circle sits at (12, 8), and the
    // widest ring, 6 px out and 4 px down, ends at 86 of the 92 px height.
    explicit ProgressBadge(QWidget *parent) : QWidget(parent) { setFixedSize(68 + 24, 68 + 24); }

    void setShare(double share)
    {
        m_share = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(12, 8, 68, 68);
        const QColor shadow = blend(withAlpha(colors::primary, 46), withAlpha(colors::green, 70), m_share);
        // A soft shadow under the circle, drawn as a few widening rings fading out.
        for (int ring = 6; ring >= 1; --ring) {
            QColor c = shadow;
            // The rings are filled discs lying on top of each other, so their sixths of the
            // opacity add up towards the circle, while the outermost rim has just one layer.
            c.setAlphaF(shadow.alphaF() / 6.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawEllipse(circle.translated(0, 4).adjusted(-ring, -ring, ring, ring));
        }
        painter.setBrush(blend(colors::lightTint, colors::green, m_share));
        painter.drawEllipse(circle);
        const QRectF iconRect = circle.adjusted(20, 20, -20, -20);
        // The colours blend but the icon switches at the halfway value. With the OutCubic curve
        // over 240 ms, a forward run gets there after about 50 ms.
        if (m_share < 0.5)
            paintIcon(painter, IconKind::send, iconRect, colors::darkTone);
        else
            paintIcon(painter, IconKind::check, iconRect, colors::white);
    }

private:
    double m_share = 0;
};

// The mark before a step: a check when done, a small ring while active, a dot while pending.
class StepMark : public QWidget
{
public:
    explicit StepMark(QWidget *parent)
        : QWidget(parent), m_busy(new BusyIndicator(14, colors::primary, 2, this))
    {
        setFixedSize(20, 20);
        // An offset of 3 centres the 14 px indicator in the 20 px mark.
        m_busy->move(3, 3);
        m_busy->hide();
    }

    void setState(const QString &state)
    {
        m_state = state;
        m_busy->setVisible(state == QStringLiteral("active"));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // "active" has no branch because the child indicator draws that state. The words must
        // match those of stepState exactly.
        if (m_state == QStringLiteral("done"))
            paintIcon(painter, IconKind::checkCircle, QRectF(0, 0, 20, 20), colors::green);
        else if (m_state == QStringLiteral("pending")) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(pendingGrey);
            painter.drawEllipse(QPointF(10, 10), 4, 4);
        }
    }

private:
    BusyIndicator *m_busy;
    QString m_state = QStringLiteral("pending");
};

} // namespace

DocumentEmailSendProgress::DocumentEmailSendProgress(const QString &title, const QString &recipient,
                                                     QStringList steps, int minHeight, QWidget *parent)
    : QWidget(parent), m_title(title), m_steps(std::move(steps)), m_badge(new ProgressBadge(this)),
      m_heading(new TextLabel(title, this)), m_stepColumn(new QVBoxLayout),
      m_badgeAnimation(new QVariantAnimation(this)), m_announcer(new LiveAnnouncer(this))
{
    setObjectName(QStringLiteral("document-email-progress"));
    setMinHeight(minHeight);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(this);
    panel->setMaximumWidth(340);
    outer->addWidget(panel, 1, Qt::AlignCenter);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_heading->setTextFont(20, 700);
    m_heading->setTextColor(colors::ink);
    m_heading->setAlignment(Qt::AlignHCenter);
    m_heading->setWrapping(true);
    column->addWidget(m_heading);
    column->addSpacing(4);
    auto *to = new TextLabel(QStringLiteral("an ") + recipient, panel);
    to->setObjectName(QStringLiteral("document-email-progress-recipient"));
    to->setTextFont(14, 400);
    to->setTextColor(colors::muted);
    to->setAlignment(Qt::AlignHCenter);
    to->setWrapping(true);
    column->addWidget(to);
    column->addSpacing(22);
    m_stepColumn->setSpacing(12);
    column->addLayout(m_stepColumn);

    for (const QString &step : std::as_const(m_steps)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *mark = new StepMark(panel);
        auto *label = new TextLabel(step, panel);
        label->setWrapping(true);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(label, 1);
        m_stepColumn->addLayout(row);
        // Marks and labels are appended in pairs, so one index finds both in refresh and equals
        // the step's number.
        m_stepMarks.append(mark);
        m_stepLabels.append(label);
    }

    m_badgeAnimation->setDuration(240);
    m_badgeAnimation->setStartValue(0.0);
    m_badgeAnimation->setEndValue(1.0);
    m_badgeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_badgeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The cast relies on the constructor having put a ProgressBadge into m_badge.
        static_cast<ProgressBadge *>(m_badge)->setShare(value.toDouble());
    });
    // Comes last because it writes to the heading and to the marks and labels built above.
    refresh();
}

void DocumentEmailSendProgress::setMinHeight(int height)
{
    // Smaller requests are raised to 300: 200 gives 300, while 450 stays 450.
    setMinimumHeight(std::max(height, 300));
}

void DocumentEmailSendProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A panel that is hidden and shown again gets another show event; the flag keeps its steps
    // from starting over.
    if (m_started)
        return;
    m_started = true;
    // One timer per step after the first; they die with the panel.
    for (int i = 1; i < m_steps.size(); ++i) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // The timers all start together, so the multiples space the steps evenly: the second step
        // begins after one stepMs, the third after two. A single step gets no timer and stays
        // active until the sending succeeds.
        timer->setInterval(i * stepMs);
        connect(timer, &QTimer::timeout, this, [this, i] {
            m_activeStep = i;
            refresh();
        });
        timer->start();
        m_timers.append(timer);
    }
    m_announcer->announce(heading());
}

void DocumentEmailSendProgress::setSent(bool sent)
{
    // Repeating the same state neither restarts the animation nor announces the heading again.
    if (sent == m_sent)
        return;
    m_sent = sent;
    if (sent)
        for (QTimer *timer : std::as_const(m_timers))
            timer->stop();
    // A run still under way would overwrite the share set directly below.
    m_badgeAnimation->stop();
    if (DisplaySettings::instance().reduceMotion() || !isVisible()) {
        static_cast<ProgressBadge *>(m_badge)->setShare(sent ? 1.0 : 0.0);
    } else {
        // One animation from 0 to 1 serves both ways; started backward, it runs from 1 down to 0.
        m_badgeAnimation->setDirection(sent ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_badgeAnimation->start();
    }
    refresh();
    m_announcer->announce(heading());
}

QString DocumentEmailSendProgress::heading() const
{
    return m_sent ? QStringLiteral("Gesendet") : m_title;
}

QString DocumentEmailSendProgress::stepState(int index) const
{
    // m_sent is tested first, so success completes even the steps whose time had not come. Before
    // that, with m_activeStep at 1 of three steps, the states are done, active and pending.
    if (m_sent || index < m_activeStep)
        return QStringLiteral("done");
    if (index == m_activeStep)
        return QStringLiteral("active");
    return QStringLiteral("pending");
}

void DocumentEmailSendProgress::refresh()
{
    // Everything is derived afresh from the stored state, so a call at any time after construction
    // is harmless, even when nothing has changed.
    m_heading->setText(heading());
    setAccessibleName(heading());
    for (int i = 0; i < m_stepLabels.size(); ++i) {
        const QString state = stepState(i);
        static_cast<StepMark *>(m_stepMarks[i])->setState(state);
        TextLabel *label = m_stepLabels[i];
        label->setTextFont(14, state == QStringLiteral("active") ? 700 : 400);
        label->setTextColor(state == QStringLiteral("pending") ? colors::muted : colors::ink);
    }
}

} // namespace torvana
