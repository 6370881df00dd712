#pragma once

#include <QWidget>

namespace torvana {

class BillingSplitLayout;

// The content of a billing bottom bar: the leading part in the remaining width and the
// trailing action at its natural width, centred; below 300 pixels of scaled width the
// leading part goes above and the action becomes a full-width button.
class BillingBarRow : public QWidget
{
    Q_OBJECT

public:
    BillingBarRow(QWidget *leading, QWidget *trailing, QWidget *parent = nullptr);

    bool isStacked() const;

private:
    BillingSplitLayout *m_layout;
};

} // namespace torvana
