/*
 * Shows a message in a box whose colours and icon are looked up once from its severity. Only an
 * error gets an announcer, which speaks when the box is shown and again when its text changes
 * while visible. The visible text and the accessible name are updated together.
 */
#include "kit/document_email_alert.h"

#include "kit/icon_view.h"
#include "kit/live_announcer.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace torvana {

// The translucent borders are written as alpha, red, green, blue: 0x3818A957 is the colour 18A957
// at alpha 0x38, which is 56 of 255.
DocumentEmailAlertLook documentEmailAlertLook(FeedbackSeverity severity)
{
    switch (severity) {
    case FeedbackSeverity::success:
        return {IconKind::checkCircle, colors::successInk, colors::successTint, QColor::fromRgba(0x3818A957),
                colors::ink};
    case FeedbackSeverity::warning:
        return {IconKind::warning, colors::warningIcon, colors::warningGround, QColor::fromRgba(0x47C29A45),
                colors::warningInk};
    case FeedbackSeverity::error:
        return {IconKind::errorOutline, colors::destructiveRed, colors::destructiveTint,
                QColor::fromRgba(0x42B43E3A), colors::ink};
    // Info leaves the switch and takes the final return, which also serves a value outside the
    // listed cases.
    case FeedbackSeverity::info:
        break;
    }
    return {IconKind::info, colors::primary, colors::tile, colors::tintBorder, colors::ink};
}

// The look is declared before the icon and so is initialised first; the icon's initialiser reads
// it, so keep that member order.
DocumentEmailAlert::DocumentEmailAlert(FeedbackSeverity severity, const QString &message, QWidget *parent)
    : QWidget(parent), m_severity(severity), m_look(documentEmailAlertLook(severity)),
      m_icon(new IconView(m_look.icon, 20, m_look.iconColor, this)), m_message(new TextLabel(message, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_message->setTextFont(14, 400);
    m_message->setLineHeight(1.45);
    m_message->setWrapping(true);
    m_message->setTextColor(m_look.text);
    row->addWidget(m_message, 1);
    setAccessibleName(message);
    if (severity == FeedbackSeverity::error)
        m_announcer = new LiveAnnouncer(this);
}

QString DocumentEmailAlert::message() const
{
    return m_message->text();
}

void DocumentEmailAlert::setMessage(const QString &message)
{
    m_message->setText(message);
    setAccessibleName(message);
    // A hidden box stays silent here, because showEvent() announces the text current at that time.
    if (m_announcer && isVisible())
        m_announcer->announce(message);
}

void DocumentEmailAlert::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_announcer)
        m_announcer->announce(m_message->text());
}

void DocumentEmailAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, m_look.fill);
    painter.setPen(QPen(m_look.border, 1));
    painter.drawPath(path);
}

} // namespace torvana
