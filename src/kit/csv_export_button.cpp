#include "kit/csv_export_button.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

namespace torvana {

namespace {

constexpr int kIconSize = 18;
constexpr int kSpinnerSteps = 24;
constexpr int kSpinnerIntervalMs = 40;

QPixmap blankPixmap(qreal ratio)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An open ring, a quarter short of full, turned by the step.
QPixmap spinnerPixmap(const QColor &color, int step, qreal ratio)
{
    QPixmap pixmap = blankPixmap(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring(1, 1, kIconSize - 2, kIconSize - 2);
    const int start = 90 * 16 - step * (360 * 16 / kSpinnerSteps);
    painter.drawArc(ring, start, 270 * 16);
    return pixmap;
}

// An arrow down onto a tray.
QPixmap downloadPixmap(const QColor &color, qreal ratio)
{
    QPixmap pixmap = blankPixmap(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(9, 2.5), QPointF(9, 11.5));
    QPainterPath head;
    head.moveTo(5, 8);
    head.lineTo(9, 12);
    head.lineTo(13, 8);
    painter.drawPath(head);
    QPainterPath tray;
    tray.moveTo(3, 12.5);
    tray.lineTo(3, 15.5);
    tray.lineTo(15, 15.5);
    tray.lineTo(15, 12.5);
    painter.drawPath(tray);
    return pixmap;
}

} // namespace

CsvExportButton::CsvExportButton(QWidget *parent) : CsvExportButton(false, true, {}, parent) {}

CsvExportButton::CsvExportButton(bool busy, bool enabled, std::function<void()> onPressed, QWidget *parent)
    : QPushButton(QStringLiteral("Exportieren"), parent), m_busy(busy), m_exportEnabled(enabled),
      m_onPressed(std::move(onPressed)), m_spinnerTimer(new QTimer(this))
{
    setToolTip(QStringLiteral("Als CSV exportieren"));
    setProperty("variant", QStringLiteral("outlined"));
    setIconSize(QSize(kIconSize, kIconSize));
    m_spinnerTimer->setInterval(kSpinnerIntervalMs);
    connect(m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % kSpinnerSteps;
        updateIcon();
    });
    connect(this, &QPushButton::clicked, this, &CsvExportButton::handleClick);
    refresh();
}

void CsvExportButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refresh();
}

void CsvExportButton::setExportEnabled(bool enabled)
{
    if (enabled == m_exportEnabled)
        return;
    m_exportEnabled = enabled;
    refresh();
}

void CsvExportButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
}

void CsvExportButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateIcon();
}

void CsvExportButton::handleClick()
{
    // A click queued before the export started must not start a second one.
    if (m_busy || !m_exportEnabled)
        return;
    if (m_onPressed)
        m_onPressed();
    emit exportRequested();
}

void CsvExportButton::refresh()
{
    setEnabled(m_exportEnabled && !m_busy);
    if (m_busy) {
        m_spinnerStep = 0;
        m_spinnerTimer->start();
    } else {
        m_spinnerTimer->stop();
    }
    updateIcon();
}

void CsvExportButton::updateIcon()
{
    const qreal ratio = devicePixelRatioF();
    QIcon icon;
    if (m_busy) {
        // The spinner keeps its colour although the button is disabled while busy.
        const QPixmap spinner =
            spinnerPixmap(palette().color(QPalette::Active, QPalette::Highlight), m_spinnerStep, ratio);
        icon.addPixmap(spinner, QIcon::Normal);
        icon.addPixmap(spinner, QIcon::Disabled);
    } else {
        icon.addPixmap(downloadPixmap(palette().color(QPalette::Active, QPalette::ButtonText), ratio),
                       QIcon::Normal);
        icon.addPixmap(downloadPixmap(palette().color(QPalette::Disabled, QPalette::ButtonText), ratio),
                       QIcon::Disabled);
    }
    setIcon(icon);
}

} // namespace torvana
