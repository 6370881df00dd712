/*
 * Supplies the invoice list's choices to the shared filter sheet and reads the user's pick back
 * out. The keys status, year and sort tie the parts together: section, defaults, initial values
 * and result must use the same spelling, since a key that does not match reads as empty text. The
 * variant form carries the same three values as a map.
 */
#include "invoices/invoice_filter_sheet.h"

#include "documents/document_list_page.h"
#include "invoices/invoice_list_rules.h"

namespace torvana {

namespace {

ListFilterSheetContents invoiceFilterSheetContents(QList<int> years)
{
    ListFilterSheetContents contents;
    contents.keyPrefix = QStringLiteral("invoice");
    contents.years = std::move(years);
    contents.sections = {{QStringLiteral("status"),
                          QStringLiteral("Status"),
                          {{QStringLiteral("ALL"), QStringLiteral("Alle")},
                           {QStringLiteral("DRAFT"), QStringLiteral("Entwürfe")},
                           {QStringLiteral("OPEN"), QStringLiteral("Offen")},
                           {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig")},
                           {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
                           {QStringLiteral("FINALIZED"), QStringLiteral("Finalisiert")},
                           {QStringLiteral("SENT"), QStringLiteral("Versendet")},
                           {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")}}}};
    // The due date is offered in one direction here, nearest first, and goes in as an extra group
    // beside the date and number fields.
    const ListFilterSortGroup deadline{
        QStringLiteral("Fälligkeit"),
        {{QStringLiteral("dueDate,asc"), QStringLiteral("Nächste zuerst"), {}}}};
    contents.sortGroups = documentListSortGroups(QStringLiteral("invoiceDate"), QStringLiteral("invoiceNumber"),
                                                 deadline, invoiceSortOptions());
    // The year is asked for whenever the contents are built instead of being a constant like the
    // other two defaults.
    contents.defaults = {{QStringLiteral("status"), QStringLiteral("ALL")},
                         {QStringLiteral("year"), currentInvoiceYearFilter()},
                         {QStringLiteral("sort"), QStringLiteral("invoiceDate,desc")}};
    return contents;
}

QMap<QString, QString> invoiceFilterValues(const InvoiceFilterChoice &choice)
{
    return {{QStringLiteral("sort"), choice.sort},
            {QStringLiteral("status"), choice.status},
            {QStringLiteral("year"), choice.year}};
}

} // namespace

QVariantMap InvoiceFilterChoice::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("sort"), sort}, {QStringLiteral("status"), status}, {QStringLiteral("year"), year}};
}

// A missing key gives empty text rather than a default, so an incomplete map yields a choice with
// empty fields.
InvoiceFilterChoice InvoiceFilterChoice::fromVariant(const QVariantMap &map)
{
    return InvoiceFilterChoice{map.value(QStringLiteral("sort")).toString(),
                               map.value(QStringLiteral("status")).toString(),
                               map.value(QStringLiteral("year")).toString()};
}

InvoiceFilterSheet::InvoiceFilterSheet(AppBottomSheet *sheet, InvoiceFilterChoice initial, QList<int> years,
                                       QWidget *parent)
    : ListFilterSheet(sheet, invoiceFilterSheetContents(std::move(years)), invoiceFilterValues(initial),
                      parent)
{
}

// The base class hands out the picks by key; the order in the braces must follow the struct's
// members: sort, status, year.
InvoiceFilterChoice InvoiceFilterSheet::choice() const
{
    const QMap<QString, QString> values = choiceValues();
    return InvoiceFilterChoice{values.value(QStringLiteral("sort")), values.value(QStringLiteral("status")),
                               values.value(QStringLiteral("year"))};
}

} // namespace torvana
