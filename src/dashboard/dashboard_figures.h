#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace torvana {

// The overview's figures, computed on the device from the documents the controller
// holds. Each function is one pass over its lists (plus at most one sort); maps are read
// with the tolerant readers, so a missing or mistyped value never fails. "Today" is the
// client's clock.

// The revenue of one calendar year in the main currency.
struct DashboardRevenue
{
    int year = 0;
    QString currency;
    std::array<double, 12> monthlyGross{}; // index 0 = January, each rounded to cents
    double totalGross = 0;
    double paidGross = 0;
    std::array<double, 12> monthlyPaid{};
    // Whole-percent change against the same stretch of the previous year; none without
    // anything to compare with.
    std::optional<int> changePercent;

    // A value that is not a number counts as revenue.
    bool hasRevenue() const;
};

struct ExpectedPaymentBucket
{
    QString label;
    double amount = 0;
    bool overdue = false;

    bool operator==(const ExpectedPaymentBucket &) const = default;
};

enum class DashboardTaskKind { invoice, offer };

struct DashboardRecentDocument
{
    DashboardTaskKind kind = DashboardTaskKind::invoice;
    QJsonObject document;
};

// The "currency" value trimmed and upper-cased; blank counts as "EUR".
QString dashboardCurrencyKey(const QJsonObject &document);

// Not a draft by its lifecycle status.
bool isIssuedDashboardInvoice(const QJsonObject &invoice);
// Issued, not cancelled and not a credit note.
bool isReceivableDashboardInvoice(const QJsonObject &invoice);

DashboardRevenue computeDashboardRevenue(const QList<QJsonObject> &invoices, int year);
// The currency most invoices are in; the first met wins a tie; "EUR" without invoices.
QString dashboardMainCurrency(const QList<QJsonObject> &invoices);
// What is still owed on an invoice: its "openAmount", else its gross amount minus what was
// paid ("paidAmount"), so a partly paid invoice counts with its rest.
double dashboardOwedAmount(const QJsonObject &invoice);
// What the invoices still owe, one sum per currency in sorted order joined by " · " (as
// formatCurrencySums prints gross amounts).
QString dashboardOwedSums(const QList<QJsonObject> &invoices);
// Receivable and not paid, in input order.
QList<QJsonObject> dashboardOpenInvoices(const QList<QJsonObject> &invoices);
// "Überfällig", "Diese Woche", "Nächste Woche", "Später" for the open invoices in the
// currency; weeks run Monday to Sunday.
QList<ExpectedPaymentBucket> buildExpectedPaymentBuckets(const QList<QJsonObject> &openInvoices,
                                                         const QString &currency);
// The five most recently changed documents, invoices before offers on equal stamps.
QList<DashboardRecentDocument> dashboardRecentDocuments(const QList<QJsonObject> &invoices,
                                                        const QList<QJsonObject> &offers);
// Draft or sent offers valid for 0 to 14 more days, in input order.
QList<QJsonObject> dashboardExpiringOffers(const QList<QJsonObject> &offers);
// How many offers run out soon: the service's total of its expiring query (`expiringTotal`)
// once it answered, never fewer than its page shows. Before that, those of the company's
// offers that dashboardExpiringOffers keeps, or the service's short page of them
// (`expiringPage`) while the controller holds fewer.
qsizetype dashboardExpiringOfferCount(const QList<QJsonObject> &offers,
                                      const QList<QJsonObject> &expiringPage,
                                      std::optional<qint64> expiringTotal);
// Calendar days from today to the date; 9999 when the text is no date.
int dashboardDaysUntil(const QString &dateText);

QString expiringOffersSummary(const QList<QJsonObject> &offers);
QString draftInvoicesSummary(const QList<QJsonObject> &drafts);
QString overdueInvoicesSummary(const QList<QJsonObject> &invoices);
QString bouncedEmailsSummary(const QList<QJsonObject> &documents, const QString &fallbackNoun,
                             const QString &numberKey);
// The last e-mail of the document was refused by the recipient's mail server.
bool hasBouncedEmail(const QJsonObject &document);

} // namespace torvana
