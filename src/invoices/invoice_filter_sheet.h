#pragma once

#include "kit/list_filter_sheet.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace torvana {

class AppBottomSheet;

// The year, status and sort of the invoice list as the filter sheet hands them back.
struct InvoiceFilterChoice
{
    QString sort;
    QString status;
    QString year;

    QVariantMap toVariant() const;
    static InvoiceFilterChoice fromVariant(const QVariantMap &map);
};

// The handset invoice list's sheet to pick year, status and sort.
class InvoiceFilterSheet : public ListFilterSheet
{
    Q_OBJECT

public:
    InvoiceFilterSheet(AppBottomSheet *sheet, InvoiceFilterChoice initial, QList<int> years,
                       QWidget *parent = nullptr);

    InvoiceFilterChoice choice() const;
};

} // namespace torvana
