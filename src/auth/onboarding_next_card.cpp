/*
 * Lays out the card for an open onboarding task: an icon tile, the title with an "Offen" pill
 * above the description, and a chevron. The whole card acts as one button, so its children let
 * mouse events through and the tap handler sits on the card itself.
 */
#include "auth/onboarding_next_card.h"

#include "kit/icon_tile.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

OnboardingNextCard::OnboardingNextCard(const OnboardingTask &task, std::function<void()> onOpen,
                                       QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("onboarding-next"));
    setMinimumHeight(72);
    const PrimaryTones tones = themePrimaryTones(parent);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 12, 14);
    row->setSpacing(12);
    auto *tile = new IconTile(task.icon, 44, 22, colors::white, this);
    tile->setRadius(12);
    tile->setFill(tones.primary);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *title = new TextLabel(task.title, this);
    title->setObjectName(QStringLiteral("onboarding-next-title"));
    title->setTextFont(16, 700);
    title->setTextColor(colors::ink);
    heading->addWidget(title, 0, Qt::AlignVCenter);
    heading->addWidget(new StatusPill(QStringLiteral("Offen"), accentPillTone(colors::amber), this), 0,
                       Qt::AlignVCenter);
    // Takes up the spare width, so the pill stays next to the title.
    heading->addStretch(1);
    texts->addLayout(heading);
    auto *description = new TextLabel(task.description, this);
    description->setTextFont(14, 400);
    description->setTextColor(colors::muted);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    row->addWidget(new IconTile(IconKind::chevronRight, 24, 20, colors::muted, this), 0, Qt::AlignVCenter);

    // Gives assistive technology the title and the pill's word as one name.
    setAccessibleName(task.title + QStringLiteral(", Offen"));
    setAccessibleDescription(task.description);
    // Has to come after the last child is created, since findChildren returns only widgets that
    // exist by now. It searches nested children too. A child that kept its mouse events could
    // swallow a tap.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setOnTap(std::move(onOpen));
}

} // namespace torvana
