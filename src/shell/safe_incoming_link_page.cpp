#include "shell/safe_incoming_link_page.h"

#include "kit/button_style.h"
#include "kit/info_box.h"
#include "kit/page_scroll_area.h"
#include "kit/section_card.h"
#include "kit/theme_tokens.h"
#include "shell/app_router.h"
#include "shell/home_icon.h"
#include "shell/link_page_top_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

SafeIncomingLinkPage::SafeIncomingLinkPage(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent), m_title(title), m_text(text),
      m_topBar(new LinkPageTopBar(QStringLiteral("Torvana"), nullptr, this)),
      m_scroll(new PageScrollArea(this))
{
    setObjectName(QStringLiteral("safe-incoming-link-page"));
    setAccessibleName(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addWidget(m_scroll, 1);

    // The broken link is an error of the link, so the note takes the error glyph.
    m_info = new InfoBox(IconKind::errorOutline, kHeading, text);
    m_info->setObjectName(QStringLiteral("safe-link-info"));
    m_home = createButton(kHomeLabel, ButtonVariant::filled);
    m_home->setObjectName(QStringLiteral("safe-link-home"));
    m_home->setIcon(homeIcon(colors::white));
    m_home->setIconSize(QSize(18, 18));
    connect(m_home, &QPushButton::clicked, this, [this] { goToLocation(this, QStringLiteral("/")); });

    m_card = new SectionCard(title);
    m_card->setObjectName(QStringLiteral("safe-link-card"));
    m_card->addWidget(m_info);
    m_card->contentLayout()->addSpacing(12);
    m_card->addWidget(m_home);
    m_card->setMaximumWidth(kMaxContentWidth);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Centred both ways while it fits; the scroll area takes over when it does not.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_card, 100);
    row->addStretch(1);
    QVBoxLayout *content = m_scroll->contentLayout();
    content->addStretch(1);
    content->addLayout(row);
    content->addStretch(1);
}

void SafeIncomingLinkPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

} // namespace torvana
