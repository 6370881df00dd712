#pragma once

#include "kit/card.h"
#include "kit/icons.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace torvana {

class TextLabel;

// One way to reach a customer from the handset header (call, e-mail).
struct CustomerContactAction
{
    Icon icon = IconKind::mail;
    QString label;
    // Announced instead of the label when set.
    std::optional<QString> semanticLabel;
    std::function<void()> onTap;
    QString key;
};

// The handset header of a customer: initials, name, subtitle and a row of contact tiles.
class CustomerHeroCard : public Card
{
    Q_OBJECT

public:
    CustomerHeroCard(const QString &name, const QString &subtitle,
                     const QList<CustomerContactAction> &actions, QWidget *parent = nullptr);

    TextLabel *nameLabel() const { return m_name; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    // Absent without actions.
    QWidget *contactRow() const { return m_contacts; }

private:
    TextLabel *m_name;
    TextLabel *m_subtitle = nullptr;
    QWidget *m_contacts = nullptr;
};

} // namespace torvana
