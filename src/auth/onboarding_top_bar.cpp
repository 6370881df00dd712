/*
 * Lays out a bar of fixed height with a title between a back button and two buttons at the end,
 * and passes clicks on as signals; the navigation, reload and sign-out are left to whoever
 * connects. The title is not there until the first setTitle, and each further call replaces the
 * whole title widget. That call relies on the constructor having put the back button first in the
 * row.
 */
#include "auth/onboarding_top_bar.h"

#include "kit/app_bar_title.h"
#include "kit/area_glyphs.h"
#include "kit/button_busy_state.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace torvana {

namespace {

// The button shows an icon without text, so the tooltip also serves as its accessible name.
QToolButton *barButton(const QString &key, const Icon &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(kitIcon(icon, colors::ink));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

OnboardingTopBar::OnboardingTopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding-top-bar"));
    setFixedHeight(60);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 6, 8, 7);
    m_row->setSpacing(4);
    m_back =
        barButton(QStringLiteral("page-back"), Icon(IconKind::arrowBack), QStringLiteral("Zurück"), this);
    // A hidden widget takes no room but keeps its index in the layout, so the title's place stays
    // the same either way.
    m_back->hide();
    m_row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_refresh = barButton(QStringLiteral("onboarding-refresh"), Icon(IconKind::refresh),
                          QStringLiteral("Aktualisieren (F5)"), this);
    m_refreshBusy = new ButtonBusyState(m_refresh);
    m_refreshBusy->setIdleIcon(kitIcon(Icon(IconKind::refresh), colors::ink));
    m_signOut = barButton(QStringLiteral("onboarding-logout"), Icon(AreaIcon::signOut),
                          QStringLiteral("Abmelden"), this);
    m_row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_row->addWidget(m_signOut, 0, Qt::AlignVCenter);
    connect(m_back, &QToolButton::clicked, this, &OnboardingTopBar::backRequested);
    connect(m_refresh, &QToolButton::clicked, this, &OnboardingTopBar::refreshRequested);
    connect(m_signOut, &QToolButton::clicked, this, &OnboardingTopBar::signOutRequested);
}

void OnboardingTopBar::setTitle(const QString &title, const QString &subtitle, bool handset)
{
    // The old title leaves the row at once, so the new one does not stand beside it, while
    // deleteLater puts off the deletion until control is back in the event loop.
    if (m_title) {
        m_row->removeWidget(m_title);
        m_title->deleteLater();
    }
    AppBarTitle *label = handset ? startAppBarTitle(title, subtitle, this) : new AppBarTitle(title, {}, this);
    label->setObjectName(QStringLiteral("onboarding-title"));
    label->titleLabel()->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_title = label;
    // Index 1 is right after the back button. The stretch of 1 gives the title the free width and
    // so pushes refresh and sign-out to the end.
    m_row->insertWidget(1, label, 1, Qt::AlignVCenter);
}

void OnboardingTopBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
    // The back button's icon already sits (44 - 22) / 2 = 11 inside its target, so the left margin
    // shrinks from 16 to 8 while it shows.
    m_row->setContentsMargins(visible ? 8 : 16, 6, 8, 7);
}

void OnboardingTopBar::setRefreshing(bool refreshing)
{
    m_refreshBusy->setBusy(refreshing);
}

void OnboardingTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    // Painted after the white fill, which would otherwise cover it; at a height of 60 it is row
    // 59.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

} // namespace torvana
