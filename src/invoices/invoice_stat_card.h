#pragma once

#include "kit/card.h"
#include "kit/icons.h"

namespace torvana {

class TextLabel;

// A count card above the desktop invoice list ("Offen: 4"); a tap filters by its status.
class InvoiceStatCard : public Card
{
    Q_OBJECT

public:
    InvoiceStatCard(const QColor &color, const QString &caption, const QString &filter, Icon icon,
                    const QString &label, bool iconWhenNarrow, const QString &value, bool wide, bool active,
                    std::function<void()> onTap, QWidget *parent = nullptr);

    TextLabel *valueLabel() const { return m_value; }

private:
    TextLabel *m_value;
};

// An amount tile ("Offen", "Überfällig", "Bezahlt"): the sum, the count line, a tap filters.
class InvoiceSummaryTile : public Card
{
    Q_OBJECT

public:
    InvoiceSummaryTile(const QString &key, const QString &label, const QString &amount, int count,
                       bool desktop, bool active, std::function<void()> onTap, QWidget *parent = nullptr);

    TextLabel *amountLabel() const { return m_amount; }
    TextLabel *countLabel() const { return m_count; }

private:
    TextLabel *m_amount;
    TextLabel *m_count;
};

} // namespace torvana
