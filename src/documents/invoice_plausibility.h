#pragma once

#include "documents/document_review_issue.h"
#include "documents/invoice_line_amounts.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// One invoice line as the plausibility check sees it.
struct InvoicePlausibilityLine
{
    QString description;
    double quantity = 0;
    QString unitType;
    double unitPrice = 0;
    double taxRate = 0;
    std::optional<QDate> serviceDate;

    InvoiceLineAmounts amounts(bool smallBusiness) const;
};

// Advice on an invoice's content before it is created, saved or sent: warnings and
// informations only, never a refusal. Reads nothing but its arguments and the clock.
// For a saved invoice the caller passes the entered number as the automatic one.
QList<DocumentReviewIssue>
buildInvoicePlausibilityIssues(const QString &automaticNumber, const std::optional<QJsonObject> &company,
                               const QString &formUidNumber, const std::optional<QDate> &invoiceDate,
                               const QString &enteredNumber, const QList<InvoicePlausibilityLine> &lines,
                               const std::optional<QJsonObject> &customer, std::optional<qint64> companyId,
                               bool smallBusiness);

} // namespace torvana
