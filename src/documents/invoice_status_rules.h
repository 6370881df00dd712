#pragma once

#include "core/invoice_overdue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/status_tone.h"

namespace torvana {

// How an invoice's state is worded, toned and judged in every screen. All
// status comparisons are exact: the service sends upper-case names.

enum class InvoiceDueHintTone { neutral, warning, error };

// The line shown under an invoice's due date.
struct InvoiceDueHint
{
    QString text;
    InvoiceDueHintTone tone = InvoiceDueHintTone::neutral;

    bool operator==(const InvoiceDueHint &) const = default;
};

// Label and tone of the invoice detail page's header.
struct InvoiceHeaderStatus
{
    QString label;
    StatusTone tone = StatusTone::muted;
};

// Calendar days from today to the ISO date (negative when past); nothing when the text is no date.
std::optional<int> documentCalendarDaysUntil(const QString &isoDate);

QString invoiceStatusLabel(const QJsonObject &invoice);
StatusTone invoiceStatusTone(const QJsonObject &invoice);

std::optional<InvoiceDueHint> invoiceListDueHint(const QJsonObject &invoice);
// The handset list's second line; `hint` is the invoice's invoiceListDueHint.
QString invoiceMobileListDetail(const QJsonObject &invoice, const std::optional<InvoiceDueHint> &hint);
std::optional<InvoiceDueHint> invoiceDetailDueHint(const QJsonObject &invoice);

InvoiceHeaderStatus invoiceDetailHeaderStatus(const QJsonObject &invoice);
// The status of a search hit: the list's, except that a partly paid invoice that is not
// overdue says so.
InvoiceHeaderStatus invoiceSearchHitStatus(const QJsonObject &invoice);
bool isInvoiceDetailOverdue(const QJsonObject &invoice);

bool invoiceCanBeDunned(const QJsonObject &invoice);
bool invoiceHasBeenSent(const QJsonObject &invoice);
// What is still owed on an invoice: its "openAmount", else its gross amount minus what was
// paid ("paidAmount"), so a partly paid invoice counts with its rest.
double invoiceOwedAmount(const QJsonObject &invoice);

// True when the user replaced the proposed number with one of their own.
bool isCustomInvoiceNumber(const QString &enteredNumber, const QString &automaticNumber);

} // namespace torvana
