#pragma once

#include "kit/list_filter_chip_bar.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace torvana {

// The wrapping filter chips of the desktop customer list. The chip of the selected value
// is filled in the accent blue with a white caption and a white check mark; the others
// are pale with a grey border. A tap on any chip reports its value; the caller passes
// the new selection back with setSelectedValue.
class CustomerFilterChips : public QWidget
{
    Q_OBJECT

public:
    CustomerFilterChips(const QList<ListFilterChipData> &chips, const QString &selectedValue,
                        std::function<void(const QString &)> onSelected, const QString &semanticLabel,
                        QWidget *parent = nullptr);

    void setSelectedValue(const QString &value);
    QString selectedValue() const { return m_selected; }
    // Keyed "list-filter-" and the value, as the chips of the handset bar.
    QAbstractButton *chip(const QString &value) const;

private:
    QList<ListFilterChipData> m_chips;
    QList<QAbstractButton *> m_buttons;
    QString m_selected;
    std::function<void(const QString &)> m_onSelected;
};

} // namespace torvana
