/*
 * Shows one rule with an icon and a text whose look and accessible name follow whether the rule is
 * met.
 */
#include "auth/auth_rule_hint.h"

#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"

#include <QHBoxLayout>

namespace torvana {

AuthRuleHint::AuthRuleHint(const QString &label, bool met, QWidget *parent)
    : QWidget(parent), m_met(met), m_icon(new IconView(AuthIcon::emptyCircle, 16, authColors::muted, this)),
      m_label(new TextLabel(label, this))
{
    m_label->setTextFont(13, 600);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    // Called directly because setMet would return early here, m_met already having its starting
    // value.
    apply();
}

void AuthRuleHint::setMet(bool met)
{
    // AuthRegisterStep calls this on each password edit, so an unchanged state ends here.
    if (m_met == met)
        return;
    m_met = met;
    apply();
}

void AuthRuleHint::apply()
{
    const QColor color = m_met ? authColors::success : authColors::muted;
    // The two icons come from different enums; wrapping both in Icon gives the conditional a
    // single type.
    m_icon->setIcon(m_met ? Icon(IconKind::checkCircleFilled) : Icon(AuthIcon::emptyCircle));
    m_icon->setColor(color);
    m_label->setTextColor(color);
    // Icon and colour say nothing to a screen reader, so the state is put into words before the
    // label.
    setAccessibleName((m_met ? QStringLiteral("Erfüllt: ") : QStringLiteral("Noch nicht erfüllt: ")) +
                      m_label->text());
}

} // namespace torvana
