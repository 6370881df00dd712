#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// The export page's rules: the scope ("all", "selected" or "company:<id>"), the year, the
// counts and the names of the two files. No widgets, no service calls.

// The archive's year: the trimmed text as a whole number from 2000 to 2100.
std::optional<int> exportArchiveYear(const QString &text);

// The company a scope names: the selected company for "selected", the id for
// "company:<digits>", none for "all" and anything else.
std::optional<qint64> exportScopeCompanyId(const QString &scope,
                                           const std::optional<qint64> &selectedCompanyId);

// The invoices the year's archive holds: not drafts, dated in the year. None without a year.
int exportableInvoiceCount(const QList<QJsonObject> &invoices, const std::optional<int> &year);

// The year chips: the current year, the two before and the next, and every invoice's year
// (drafts too), each from 2000 to 2100 and once, newest first.
QList<int> exportYearOptions(const QList<QJsonObject> &invoices, int currentYear);

// "rechnungen-2024.zip" or "rechnungen-2024-unternehmen-7.zip".
QString invoiceArchiveFileName(int year, const std::optional<qint64> &companyId);
// "kunden.vcf" or "kunden-unternehmen-7.vcf".
QString customerVcardFileName(const std::optional<qint64> &companyId);

// "1 Rechnung", "3 Rechnungen"; "1 Kunde", "3 Kunden".
QString exportInvoiceCountText(int count);
QString exportCustomerCountText(int count);

// One choice of the scope picker.
struct ExportScopeOption
{
    QString value;
    QString title;
    QString subtitle;
};

// "Alle Unternehmen", the selected company (when there is one) and every other company of
// the list once, in the list's order.
QList<ExportScopeOption> exportScopeOptions(const std::optional<qint64> &selectedCompanyId,
                                            const std::optional<QJsonObject> &selectedCompany,
                                            const QList<QJsonObject> &companies);

// The scope's name: "Alle Unternehmen" without a company, else the company's name from the
// list (or the selected company when the list lacks it), "Ausgewähltes Unternehmen" without one.
QString exportScopeLabel(const std::optional<qint64> &scopeCompanyId, const QList<QJsonObject> &companies,
                         const std::optional<QJsonObject> &selectedCompany);

} // namespace torvana
