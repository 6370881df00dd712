#include "core/invoice_overdue.h"

#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// The status the invoice has now: the first of these that the service sent (null counts as not sent).
QString effectiveStatus(const QJsonObject &invoice)
{
    for (const char *key : {"effectiveStatus", "lifecycleStatus", "status"}) {
        const QJsonValue value = invoice.value(QLatin1String(key));
        if (!isAbsent(value))
            return asString(value);
    }
    return QString();
}

} // namespace

bool isOpenInvoice(const QJsonObject &invoice)
{
    const QString status = effectiveStatus(invoice);
    return status != QLatin1String("DRAFT") && status != QLatin1String("CANCELLED") &&
           text(invoice, "paymentStatus") != QLatin1String("PAID");
}

bool isOverdueInvoice(const QJsonObject &invoice)
{
    if (!isOpenInvoice(invoice))
        return false;
    // daysUntil gives a large positive count for a missing or unreadable date.
    return effectiveStatus(invoice) == QLatin1String("OVERDUE") ||
           text(invoice, "paymentStatus") == QLatin1String("OVERDUE") ||
           asInt(invoice.value(QLatin1String("overdueDays"))) >= 1 || daysUntil(text(invoice, "dueDate")) < 0;
}

} // namespace torvana
