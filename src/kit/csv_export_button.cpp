/*
 * Guards the start of an export and passes an accepted click on, first to the callback and then to
 * the signal. Two conditions are held apart: whether exporting is enabled is stored here, while
 * the busy state lives in the ButtonBusyState helper, which is told of both.
 */
#include "kit/csv_export_button.h"

#include "kit/button_busy_state.h"
#include "kit/icons.h"

#include <QEvent>

namespace torvana {

CsvExportButton::CsvExportButton(QWidget *parent) : CsvExportButton(false, true, {}, parent) {}

CsvExportButton::CsvExportButton(bool busy, bool enabled, std::function<void()> onPressed, QWidget *parent)
    : QPushButton(QStringLiteral("Exportieren"), parent), m_exportEnabled(enabled),
      m_onPressed(std::move(onPressed)), m_busy(new ButtonBusyState(this))
{
    setToolTip(QStringLiteral("Als CSV exportieren"));
    setProperty("variant", QStringLiteral("outlined"));
    setIconSize(QSize(18, 18));
    connect(this, &QPushButton::clicked, this, &CsvExportButton::handleClick);
    updateIdleIcon();
    m_busy->setAvailable(enabled);
    m_busy->setBusy(busy);
}

bool CsvExportButton::isBusy() const
{
    return m_busy->isBusy();
}

void CsvExportButton::setBusy(bool busy)
{
    m_busy->setBusy(busy);
}

void CsvExportButton::setExportEnabled(bool enabled)
{
    // The stored flag and the helper change together, so an unchanged value needs no second call.
    if (enabled == m_exportEnabled)
        return;
    m_exportEnabled = enabled;
    m_busy->setAvailable(enabled);
}

void CsvExportButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
}

void CsvExportButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The icon is drawn in a palette colour and does not follow a theme change by itself, so it is
    // made anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateIdleIcon();
}

void CsvExportButton::handleClick()
{
    // A click queued before the export started must not start a second one.
    if (isBusy() || !m_exportEnabled)
        return;
    // The callback may be empty; the signal is emitted either way, so listeners don't depend on
    // it.
    if (m_onPressed)
        m_onPressed();
    emit exportRequested();
}

// Reads the Active colour group explicitly, so an icon rebuilt while the button is disabled or its
// window inactive still gets the normal text colour.
void CsvExportButton::updateIdleIcon()
{
    // Not set up yet while the base class polishes the button.
    if (m_busy)
        m_busy->setIdleIcon(
            kitIcon(IconKind::download, palette().color(QPalette::Active, QPalette::ButtonText)));
}

} // namespace torvana
