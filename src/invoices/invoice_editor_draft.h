#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// What a new invoice starts with; a draft counts as content only where it differs.
struct InvoiceDraftDefaults
{
    QDate today;
    int defaultDueDays = 14;
    // 0 for a small business, else the standard rate.
    double defaultTaxRate = 20;
};

// Whether one line of a draft form carries anything the user typed.
bool invoiceDraftLineHasContent(const QJsonObject &line, double defaultTaxRate);

// Whether a draft form is worth keeping: a linked customer, a custom number, any recipient
// text, dates, currency, notes or lines that differ from a fresh invoice.
bool invoiceDraftHasContent(const QJsonObject &form, std::optional<qint64> linkedCustomerId,
                            const InvoiceDraftDefaults &defaults);

// The draft form of a new invoice copied from a saved invoice or a recurring series' template:
// today's dates, no number, no line ids and no service dates; the recipient from the customer
// when one is given, else from the source's own texts.
QJsonObject invoiceDuplicateDraftForm(const QJsonObject &source, const std::optional<QJsonObject> &customer,
                                      int defaultDueDays, bool smallBusiness, double defaultTaxRate,
                                      const QDate &today);

// Why a recurring series cannot start a new invoice of the selected company; nothing when it can.
std::optional<QString> recurringTemplateProblem(const QJsonObject &series, qint64 selectedCompanyId);

} // namespace torvana
