/*
 * Wraps one bold label in a column whose margins are the outer inset, or zero when none is given.
 * The heading role goes to the inner label, which holds the text, not to this wrapper.
 */
#include "kit/billing_section_title.h"

#include "kit/accessible_button.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

BillingSectionTitle::BillingSectionTitle(const QString &text, std::optional<QMargins> outerInset,
                                         QWidget *parent)
    : QWidget(parent), m_text(new TextLabel(text, this))
{
    setObjectName(QStringLiteral("billing-section-title"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(outerInset.value_or(QMargins()));
    column->setSpacing(0);
    m_text->setTextFont(16, 700);
    m_text->setTextColor(colors::ink);
    setHeadingRole(m_text);
    column->addWidget(m_text);
}

} // namespace torvana
