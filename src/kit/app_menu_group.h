#pragma once

#include "kit/card.h"

#include <QList>

class QVBoxLayout;

namespace torvana {

class AppGroupLabel;
class AppMenuRow;

// A group of menu rows: an optional caption above a card that holds the rows one under
// the other, with thin dividers between them.
class AppMenuGroup : public QWidget
{
    Q_OBJECT

public:
    AppMenuGroup(const QString &label, const QList<AppMenuRow *> &rows, QWidget *parent = nullptr);
    explicit AppMenuGroup(const QString &label, QWidget *parent = nullptr);

    // Appends a row to the card, below a divider. Rows of other kinds (a search hit
    // among menu rows) round their own corners.
    void addRow(QWidget *row);

    // Absent without a label.
    AppGroupLabel *label() const { return m_label; }
    Card *card() const { return m_card; }
    QList<AppMenuRow *> rows() const { return m_rows; }

private:
    AppGroupLabel *m_label = nullptr;
    Card *m_card;
    QVBoxLayout *m_cardColumn;
    QList<AppMenuRow *> m_rows;
    QWidget *m_lastRow = nullptr;
};

} // namespace torvana
