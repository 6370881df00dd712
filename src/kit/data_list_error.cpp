/*
 * Stacks an icon, a fixed heading, the caller's message and a retry button in a centred column on
 * a card. Clicking the button runs the callback given at construction; the card neither hides
 * itself nor reloads anything. A viewport tracker switches the column's margins between two sets.
 */
#include "kit/data_list_error.h"

#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

DataListError::DataListError(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : Card(parent), m_heading(new TextLabel(QStringLiteral("Daten konnten nicht geladen werden"), this)),
      m_message(new TextLabel(message, this))
{
    setObjectName(QStringLiteral("data-list-error"));
    auto *icon = new IconTile(IconKind::cloudOff, 34, 34, colors::red, this);
    m_heading->setObjectName(QStringLiteral("data-list-error-heading"));
    m_heading->setTextFont(17, 700);
    m_heading->setTextColor(colors::ink);
    m_heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setObjectName(QStringLiteral("data-list-error-message"));
    m_message->setTextFont(14, 600);
    m_message->setTextColor(colors::muted);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_retry =
        createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::filled, IconKind::refresh, this);
    m_retry->setObjectName(QStringLiteral("data-list-error-retry"));
    // The lambda owns the callback for as long as the connection lasts. The check matters because
    // calling an empty std::function throws; without a callback the button is still shown but does
    // nothing.
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });

    m_column = new QVBoxLayout(this);
    // Automatic spacing is off because the gaps differ: 10 below the icon, 4 below the heading and
    // 14 above the button.
    m_column->setSpacing(0);
    m_column->addWidget(icon, 0, Qt::AlignHCenter);
    m_column->addSpacing(10);
    m_column->addWidget(m_heading);
    m_column->addSpacing(4);
    m_column->addWidget(m_message);
    m_column->addSpacing(14);
    m_column->addWidget(m_retry, 0, Qt::AlignHCenter);

    // applyViewport uses both m_column and m_viewport, so the column is built first and the
    // tracker assigned before the direct call that sets the initial margins.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void DataListError::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_column->setContentsMargins(desktop ? QMargins(22, 24, 22, 24) : QMargins(18, 20, 18, 20));
}

} // namespace torvana
