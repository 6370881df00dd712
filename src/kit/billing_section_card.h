#pragma once

#include "kit/card.h"

#include <QList>
#include <QMargins>

class QVBoxLayout;

namespace torvana {

class BillingSectionTitle;

// A card of the billing screens: an optional heading, then the children in one column,
// with the same gap between every two neighbours and none before the first or after the last.
class BillingSectionCard : public Card
{
    Q_OBJECT

public:
    BillingSectionCard(const QString &title, const QList<QWidget *> &children, int spacing = 16,
                       const QMargins &inset = QMargins(16, 16, 16, 16), QWidget *parent = nullptr);

    // Null without a title.
    BillingSectionTitle *titleWidget() const { return m_title; }
    QVBoxLayout *column() const { return m_column; }

private:
    BillingSectionTitle *m_title = nullptr;
    QVBoxLayout *m_column;
};

} // namespace torvana
