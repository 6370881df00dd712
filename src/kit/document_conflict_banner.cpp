#include "kit/document_conflict_banner.h"

#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace torvana {

namespace {

const QColor kFill(0xFF, 0xF5, 0xDF);
const QColor kBorder(0xC2, 0x9A, 0x45);
const QColor kIcon(0xB9, 0x6B, 0x04);
const QColor kText(0x5F, 0x4A, 0x18);
constexpr int kRingSteps = 12;
constexpr int kRingIntervalMs = 80;

// Two chasing arrows around a circle with an exclamation mark inside: the state on the
// device no longer matches the one on the service.
void drawSyncProblem(QPainter &p)
{
    QPainterPath upper;
    upper.arcMoveTo(QRectF(4, 4, 16, 16), 200);
    upper.arcTo(QRectF(4, 4, 16, 16), 200, -160);
    p.drawPath(upper);
    p.drawPath(glyph::polyline({{15.5, 4.5}, {19.1, 6.6}, {18.6, 2.6}}));
    QPainterPath lower;
    lower.arcMoveTo(QRectF(4, 4, 16, 16), 20);
    lower.arcTo(QRectF(4, 4, 16, 16), 20, -160);
    p.drawPath(lower);
    p.drawPath(glyph::polyline({{8.5, 19.5}, {4.9, 17.4}, {5.4, 21.4}}));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 12.5));
    glyph::dot(p, 12, 15.6, 1.2);
}

// An open ring, a quarter short of full, turned by the step.
QIcon ringIcon(const QColor &color, int step)
{
    QPixmap pixmap(QSize(32, 32));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const int start = 90 * 16 - step * (360 * 16 / kRingSteps);
    painter.drawArc(QRectF(1, 1, 14, 14), start, 270 * 16);
    painter.end();
    QIcon icon;
    // The ring keeps its colour although the button is disabled while reloading.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

DocumentConflictBanner::DocumentConflictBanner(const QString &subject, std::function<void()> onReload,
                                               bool reloading, QWidget *parent)
    : QWidget(parent), m_subject(subject), m_onReload(std::move(onReload)), m_reloading(reloading),
      m_message(new TextLabel(messageFor(subject))),
      m_reload(createButton(reloading ? QStringLiteral("Wird geladen …") : QStringLiteral("Neu laden"),
                            ButtonVariant::text))
{
    setObjectName(QStringLiteral("document-conflict-banner"));
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(QStringLiteral("Hinweis: ") + m_message->text());

    auto *icon = new QLabel;
    icon->setFixedSize(20, 20);
    icon->setPixmap(renderGlyph(20, devicePixelRatioF(), kIcon, drawSyncProblem));

    m_message->setTextFont(14, 600);
    m_message->setTextColor(kText);
    m_message->setLineHeight(1.45);
    m_message->setWrapping(true);

    m_reload->setObjectName(QStringLiteral("document-conflict-reload"));
    m_reload->setMinimumSize(48, 48);
    m_reload->setIconSize(reloading ? QSize(16, 16) : QSize(18, 18));
    m_reload->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors::darkTone.name()));
    if (reloading) {
        m_reload->setEnabled(false);
        if (!DisplaySettings::instance().reduceMotion()) {
            m_ringTimer = new QTimer(this);
            m_ringTimer->setInterval(kRingIntervalMs);
            connect(m_ringTimer, &QTimer::timeout, this, [this] {
                m_ringStep = (m_ringStep + 1) % kRingSteps;
                updateRingIcon();
            });
            m_ringTimer->start();
        }
        updateRingIcon();
    } else {
        m_reload->setIcon(kitIcon(IconKind::refresh, colors::darkTone));
        connect(m_reload, &QPushButton::clicked, this, [this] {
            // The button is disabled while reloading; the check guards against a click
            // that was queued before the page rebuilt the banner.
            if (!m_reloading && m_onReload)
                m_onReload();
        });
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 8, 4);
    row->setSpacing(10);
    // Aligned rather than pushed up by a stretch, so the banner never grows taller than its text.
    auto *iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 1, 0, 0);
    iconColumn->addWidget(icon);
    row->addLayout(iconColumn);
    row->setAlignment(iconColumn, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_message);
    column->addWidget(m_reload, 0, Qt::AlignRight);
    row->addLayout(column, 1);

    // Announce the banner when it appears.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !QAccessible::isActive())
            return;
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    });
}

QString DocumentConflictBanner::messageFor(const QString &subject)
{
    return subject + QStringLiteral(" wurde inzwischen geändert. Lade den aktuellen Stand, bevor du erneut "
                                    "speicherst.");
}

QString DocumentConflictBanner::message() const
{
    return messageFor(m_subject);
}

void DocumentConflictBanner::updateRingIcon()
{
    m_reload->setIcon(ringIcon(colors::darkTone, m_ringStep));
}

void DocumentConflictBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(kBorder, 71), 1));
    painter.setBrush(kFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QCoro::Task<bool> showDocumentConflictDialog(QWidget *context, QString noun)
{
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiterbearbeiten");
    options.tone = ConfirmDialogTone::neutral;
    const QString title = noun + QStringLiteral(" wurde zwischenzeitlich geändert");
    const std::optional<bool> answer = co_await confirmDialog(
        context, QStringLiteral("Neu laden"),
        QStringLiteral("Der Server enthält bereits einen neueren Stand. Lade das Dokument neu, bevor du die "
                       "Änderung erneut versuchst."),
        title, std::move(options));
    co_return answer.value_or(false);
}

} // namespace torvana
