/*
 * Composes the handset header of a customer in the constructor: avatar and texts on top, then one
 * tappable tile per contact action. contactTile makes the tiles, turning the action's texts, icon
 * and callback into a Card. The subtitle and the contact row are created just for data that
 * exists, so their accessors can return null.
 */
#include "customers/customer_hero_card.h"

#include "kit/accessible_button.h"
#include "kit/icon_view.h"
#include "kit/initials_avatar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

namespace {

// A contact tile: the icon above the label in the dark primary tone on its light tint.
Card *contactTile(const CustomerContactAction &action, QWidget *parent)
{
    // The tones are read when the tile is built and passed on as plain colours.
    const PrimaryTones tones = themePrimaryTones(parent);
    auto *tile = new Card(parent);
    tile->setObjectName(action.key);
    tile->setElevated(false);
    tile->setFill(tones.light);
    tile->setRadius(10);
    tile->setMinimumHeight(64);
    tile->setOnTap(action.onTap);
    // An unset semantic label falls back to the label; a set but empty one is used as it is.
    tile->setAccessibleName(action.semanticLabel.value_or(action.label));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(4);
    column->addWidget(new IconView(action.icon, 22, tones.dark, tile), 0, Qt::AlignHCenter);
    auto *label = new TextLabel(action.label, tile);
    label->setTextFont(14, 700);
    label->setTextColor(tones.dark);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWrapping(true);
    label->setMaxLines(2);
    column->addWidget(label);
    return tile;
}

} // namespace

CustomerHeroCard::CustomerHeroCard(const QString &name, const QString &subtitle,
                                   const QList<CustomerContactAction> &actions, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("customer-hero-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *top = new QHBoxLayout();
    top->setSpacing(14);
    auto *avatar = new InitialsAvatar(name, 56, this);
    // The label beside it already says the name, so the avatar is left unnamed.
    avatar->setAccessibleName(QString());
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_name = new TextLabel(name, this);
    m_name->setObjectName(QStringLiteral("customer-hero-name"));
    m_name->setTextFont(19, 700);
    m_name->setTextColor(colors::ink);
    m_name->setWrapping(true);
    setHeadingRole(m_name);
    texts->addWidget(m_name);
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("customer-hero-subtitle"));
        m_subtitle->setTextFont(14, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setWrapping(true);
        texts->addWidget(m_subtitle);
    }
    // Takes up the spare height, so that a short name stays at the top beside the 56 pixel avatar.
    texts->addStretch(1);
    top->addLayout(texts, 1);
    column->addLayout(top);
    // Returning here also skips the 16 pixel gap, and m_contacts stays null.
    if (actions.isEmpty())
        return;
    column->addSpacing(16);
    m_contacts = new QWidget(this);
    m_contacts->setObjectName(QStringLiteral("customer-contact-row"));
    m_contacts->setAccessibleName(QStringLiteral("Kontakt aufnehmen"));
    auto *row = new QHBoxLayout(m_contacts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Equal stretch shares the width: two tiles in a row of 300 get (300 - 8) / 2 = 146 each, if
    // their contents allow it.
    for (const CustomerContactAction &action : actions)
        row->addWidget(contactTile(action, m_contacts), 1);
    column->addWidget(m_contacts);
}

} // namespace torvana
