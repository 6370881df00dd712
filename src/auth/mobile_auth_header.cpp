/*
 * Arranges the logo to the left of two stacked lines of text; it adds no margins of its own, so
 * the surrounding layout decides the spacing.
 */
#include "auth/mobile_auth_header.h"

#include "auth/auth_palette.h"
#include "kit/text_label.h"
#include "kit/torvana_logo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

// The logo is created with the header as its parent, which therefore deletes it.
MobileAuthHeader::MobileAuthHeader(QWidget *parent) : QWidget(parent), m_logo(new TorvanaLogo(42, this))
{
    setObjectName(QStringLiteral("mobile-auth-header"));
    auto *name = new TextLabel(QStringLiteral("Torvana"), this);
    name->setObjectName(QStringLiteral("mobile-auth-header-name"));
    name->setTextFont(22, 700);
    name->setLineHeight(1.0);
    name->setTextColor(authColors::ink);
    auto *tagline = new TextLabel(QStringLiteral("Rechnungen einfach erledigen"), this);
    tagline->setTextFont(13, 700);
    tagline->setTextColor(authColors::muted);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(name);
    texts->addWidget(tagline);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    // The nested layout gets its owner here, and the stretch factor gives the texts the width the
    // logo leaves.
    row->addLayout(texts, 1);
}

} // namespace torvana
