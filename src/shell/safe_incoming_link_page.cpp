/*
 * Fills the link scaffold with one card: an error note and, below it, a button that goes to "/".
 * Everything is built in the constructor and has no setter here, so title and text must be final
 * when the page is created.
 */
#include "shell/safe_incoming_link_page.h"

#include "kit/info_box.h"
#include "kit/section_card.h"
#include "shell/app_router.h"

#include <QPushButton>

namespace torvana {

SafeIncomingLinkPage::SafeIncomingLinkPage(const QString &title, const QString &text, QWidget *parent)
    : LinkPageScaffold(QStringLiteral("Torvana"), parent), m_title(title), m_text(text)
{
    setObjectName(QStringLiteral("safe-incoming-link-page"));
    setAccessibleName(title);

    // The broken link is an error of the link, so the note takes the error glyph.
    m_info = new InfoBox(IconKind::errorOutline, kHeading, text);
    m_info->setObjectName(QStringLiteral("safe-link-info"));
    m_home = createStartPageButton();
    m_home->setObjectName(QStringLiteral("safe-link-home"));
    // With the page as context the connection ends with it, so the lambda cannot run on a
    // destroyed page.
    connect(m_home, &QPushButton::clicked, this, [this] { goToLocation(this, QStringLiteral("/")); });

    m_card = new SectionCard(title);
    m_card->setObjectName(QStringLiteral("safe-link-card"));
    m_card->addWidget(m_info);
    m_card->contentLayout()->addSpacing(12);
    m_card->addWidget(m_home);
    setContent(m_card);
}

} // namespace torvana
