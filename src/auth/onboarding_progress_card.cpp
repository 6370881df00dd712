/*
 * Lays out the progress summary in one column: a heading with a tinted circle, the bar with its
 * count, and below them either a button or a closing note. Everything is decided once in the
 * constructor, so a change in progress needs a new card. Completion sets the circle, its colour
 * and the title, while the presence of a next task alone chooses between button and note.
 */
#include "auth/onboarding_progress_card.h"

#include "auth/onboarding_progress_bar.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/info_box.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

OnboardingProgressCard::OnboardingProgressCard(const OnboardingProgress &progress,
                                               const std::optional<OnboardingTask> &next,
                                               std::function<void()> onContinue, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("onboarding-progress-card"));
    setFixedWidth(kWidth);
    const bool complete = progress.complete();
    // The same colour goes to the circle and the bar, so both turn green together.
    const QColor color = complete ? colors::green : colors::primary;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *circle = new IconTile(complete ? Icon(IconKind::check) : Icon(AreaIcon::flag), 44, 22, color, this);
    circle->setRadius(-1);
    circle->setFill(withAlpha(color, 31));
    heading->addWidget(circle, 0, Qt::AlignVCenter);
    auto *title =
        new TextLabel(complete ? QStringLiteral("Startklar") : QStringLiteral("Einrichtung läuft"), this);
    title->setObjectName(QStringLiteral("onboarding-progress-title"));
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    heading->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(heading);

    column->addWidget(new OnboardingProgressBar(progress.fraction, color, this));
    auto *count = new TextLabel(progress.doneText(), this);
    count->setObjectName(QStringLiteral("onboarding-progress-text"));
    count->setTextFont(14, 400);
    count->setTextColor(colors::muted);
    column->addWidget(count);

    // Without a next task m_continue keeps its null default, so callers of continueButton must
    // check it.
    if (!next) {
        auto *note = new InfoBox(
            IconKind::checkCircle, QStringLiteral("Alles Wesentliche erledigt"),
            QStringLiteral("Du kannst jetzt mit den freigeschalteten Abläufen produktiv arbeiten."), nullptr,
            this);
        note->setObjectName(QStringLiteral("onboarding-all-done"));
        column->addWidget(note);
    } else {
        m_continue = createButton(next->title + QStringLiteral(" fortsetzen"), ButtonVariant::filled,
                                  IconKind::arrowForward, this);
        m_continue->setObjectName(QStringLiteral("onboarding-continue"));
        m_continue->setMinimumHeight(44);
        // The button still names a next task that is not enabled, but cannot be pressed.
        m_continue->setEnabled(next->enabled);
        // The callback may be empty, and calling an empty std::function throws, hence the check.
        connect(m_continue, &QPushButton::clicked, this, [onContinue] {
            if (onContinue)
                onContinue();
        });
        column->addWidget(m_continue);
    }
    column->addStretch(1);
}

} // namespace torvana
