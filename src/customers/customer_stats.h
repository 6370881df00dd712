#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// How a customer's invoices and offers read as figures on the customer page. Pure
// computation on the service's maps; "today" comes from the client's clock.

// An invoice's payment status and lifecycle, trimmed and upper-cased.
QString customerPaymentStatus(const QJsonObject &invoice);
QString customerInvoiceLifecycle(const QJsonObject &invoice);
bool isCustomerCreditNote(const QJsonObject &invoice);
bool isDraftCustomerInvoice(const QJsonObject &invoice);
bool isIssuedCustomerInvoice(const QJsonObject &invoice);
// Issued, not cancelled and not a credit note: money the customer owes or paid.
bool isReceivableCustomerInvoice(const QJsonObject &invoice);
bool isOverdueCustomerInvoice(const QJsonObject &invoice);

struct CustomerInvoiceDisplayStatus
{
    QColor color;
    QString label;
};
CustomerInvoiceDisplayStatus customerInvoiceDisplayStatus(const QJsonObject &invoice);

// Cents, halves away from zero after a tiny nudge (a negative half goes towards zero).
double roundCustomerMoney(double amount);
// The rounded sum of the documents' gross amounts, whatever they are.
double sumCustomerDocuments(const QList<QJsonObject> &documents);
// The rounded sum of what the invoices still owe: each one's open amount, else its gross less
// what was paid, so that a partly paid invoice counts with its rest.
double sumCustomerOwed(const QList<QJsonObject> &invoices);

struct CustomerInvoiceStats
{
    QList<QJsonObject> issued;
    QList<QJsonObject> receivable;
    QList<QJsonObject> open;
    QList<QJsonObject> paid;
    QString currency;

    static CustomerInvoiceStats from(const QList<QJsonObject> &invoices);

    double revenue() const { return sumCustomerDocuments(issued); }
    double openOwed() const { return sumCustomerOwed(open); }
    double paidGross() const { return sumCustomerDocuments(paid); }
    QList<QJsonObject> overdue() const;
    double overdueOwed() const { return sumCustomerOwed(overdue()); }
    // Counts of invoices, not amounts.
    int openPercent() const;
    int paidPercent() const;
};

struct CustomerMetric
{
    QString label;
    QString value;
    QString detail;
    std::optional<QColor> color;
};

struct RevenueBucket
{
    QString label;
    double amount = 0;
};

struct CustomerRevenueBar
{
    QString label;
    double paid = 0;
    double open = 0;
    double total() const { return (paid > 0 ? paid : 0) + (open > 0 ? open : 0); }
};

enum class CustomerDocumentHintTone { none, warning, error };

struct CustomerDocumentDateHint
{
    QString text;
    QString detail;
    CustomerDocumentHintTone tone = CustomerDocumentHintTone::none;
    QString label() const { return detail.isEmpty() ? text : text + QStringLiteral(" · ") + detail; }
};

// "ALL" or a year in digits.
inline const QString allYearsFilter = QStringLiteral("ALL");

// The year of the date in the field, or "" when it holds no date.
QString customerDocumentYear(const QJsonObject &document, const QString &key);
// The next open invoice by due date (compared as text); a past due date counts too.
std::optional<QJsonObject> nextDueCustomerInvoice(const QList<QJsonObject> &invoices);

// The four figures of the invoice section and the three of the offer section.
QList<CustomerMetric> customerInvoiceMetrics(const QList<QJsonObject> &invoices, const QString &yearFilter);
QList<CustomerMetric> customerOfferMetrics(const QList<QJsonObject> &offers);
// The first non-empty currency of the offers that are not cancelled, else "EUR".
QString customerOfferCurrency(const QList<QJsonObject> &offers);

// One bucket per year (ascending) under "ALL", else one per month of the year.
QList<RevenueBucket> customerRevenueBuckets(const CustomerInvoiceStats &stats, const QString &yearFilter);
QList<CustomerRevenueBar> customerRevenueBars(const CustomerInvoiceStats &stats, const QString &yearFilter);
// "Jän" … "Dez" and "Jänner" … "Dezember".
const QStringList &customerMonthShortNames();
const QStringList &customerMonthNames();

// Whole calendar days from today to the date; nothing when the text is no date.
std::optional<qint64> customerDocumentDaysUntil(const QString &dateText);
CustomerDocumentDateHint customerInvoiceDueHint(const QJsonObject &invoice);
CustomerDocumentDateHint customerOfferValidityHint(const QJsonObject &offer);
// The reason of a bounced last e-mail, else nothing.
std::optional<QString> customerDocumentBounceWarning(const QJsonObject &document);

QString customerInvoiceCountText(qint64 n);
QString customerOfferCountText(qint64 n);
// "Entwurf", "Versendet" … for an offer's effective status; other values as they are.
QString customerOfferStatusLabel(const QString &effectiveStatus);

} // namespace torvana
