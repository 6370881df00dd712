/*
 * Shows one task as a card whose button stands beside the texts or below them, depending on the
 * width. The constructor derives colour, badge and button from the task, wires card and button to
 * the same callback and then places the button. Later resizes only move that button between two
 * layouts.
 */
#include "auth/onboarding_task_card.h"

#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

OnboardingTaskCard::OnboardingTaskCard(const OnboardingTask &task, std::function<void()> onOpen,
                                       QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("onboarding-task-%1").arg(task.number));
    // Done wins over enabled, so a finished task stays green even when it is locked.
    const QColor color = task.done ? colors::green : task.enabled ? colors::primary : colors::blueGrey;

    auto *circle = new IconTile(task.done ? Icon(IconKind::check) : task.icon, 40, 20, color, this);
    circle->setRadius(-1);
    circle->setFill(withAlpha(color, 31));

    auto *title = new TextLabel(QStringLiteral("%1. %2").arg(task.number).arg(task.title), this);
    title->setObjectName(QStringLiteral("onboarding-task-title"));
    title->setTextFont(16, 700);
    title->setTextColor(colors::ink);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));

    QString badgeText;
    QColor badgeColor = colors::primary;
    // The first match wins: an optional task that is locked reads "Optional", not "Gesperrt",
    // although its circle is grey.
    if (task.done) {
        badgeText = QStringLiteral("Erledigt");
        badgeColor = colors::green;
    } else if (task.optional) {
        badgeText = QStringLiteral("Optional");
    } else if (task.enabled) {
        badgeText = QStringLiteral("Offen");
    } else {
        badgeText = QStringLiteral("Gesperrt");
        badgeColor = colors::blueGrey;
    }
    auto *badge = new StatusBadge(badgeText, badgeColor, this);
    badge->setObjectName(QStringLiteral("onboarding-task-badge"));

    auto *description = new TextLabel(task.description, this);
    description->setTextFont(14, 400);
    description->setTextColor(colors::muted);
    auto *status = new TextLabel(task.status, this);
    status->setObjectName(QStringLiteral("onboarding-task-status"));
    status->setTextFont(14, 700);
    status->setTextColor(colors::ink);

    m_button = createButton(task.actionLabel, ButtonVariant::outlined,
                            task.done ? IconKind::edit : IconKind::arrowForward, this);
    m_button->setObjectName(QStringLiteral("onboarding-task-action"));
    m_button->setEnabled(task.enabled);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(title, 0, Qt::AlignVCenter);
    heading->addWidget(badge, 0, Qt::AlignVCenter);
    heading->addStretch(1);

    m_texts = new QVBoxLayout;
    m_texts->setSpacing(4);
    m_texts->addLayout(heading);
    m_texts->addWidget(description);
    m_texts->addWidget(status);
    // Stays in the layout even while empty, so the button can move in and out without rebuilding
    // the column.
    m_below = new QVBoxLayout;
    m_below->setContentsMargins(0, 6, 0, 0);
    m_texts->addLayout(m_below);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 14, 16, 14);
    m_row->setSpacing(14);
    m_row->addWidget(circle, 0, Qt::AlignTop);
    m_row->addLayout(m_texts, 1);

    if (task.enabled && onOpen) {
        setOnTap(onOpen);
        connect(m_button, &QPushButton::clicked, this, [onOpen] { onOpen(); });
    } else {
        // Disabling the card disables its children too, including the button. This also covers an
        // enabled task that came without a callback.
        setEnabled(false);
    }
    // Title and badge text are filled in by one arg call, so a "%3" inside a title is not mistaken
    // for a placeholder.
    setAccessibleName(QStringLiteral("%1. %2, %3").arg(task.number).arg(task.title, badgeText));
    placeButton();
}

void OnboardingTaskCard::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    placeButton();
}

// Compares the width inside the margins with the limit: with 16 on each side, a card 552 wide
// leaves 520 and puts the button beside, one of 551 puts it below. m_placed forces the first
// placement, since m_beside already starts as false and a narrow card would otherwise return
// early.
void OnboardingTaskCard::placeButton()
{
    const QMargins margins = m_row->contentsMargins();
    const int inner = width() - margins.left() - margins.right();
    const bool beside = inner >= kButtonBesideWidth;
    if (m_placed && beside == m_beside)
        return;
    m_placed = true;
    m_beside = beside;
    // Removing a widget from a layout that does not hold it does nothing, so both can be cleared
    // without asking where the button was.
    m_row->removeWidget(m_button);
    m_below->removeWidget(m_button);
    if (beside) {
        // One width for every card's button keeps the column of buttons even.
        m_button->setMinimumWidth(150);
        m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_row->addWidget(m_button, 0, Qt::AlignVCenter);
    } else {
        m_button->setMinimumWidth(0);
        m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_below->addWidget(m_button);
    }
}

} // namespace torvana
