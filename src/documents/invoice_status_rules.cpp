/*
 * Turns an invoice's JSON into German labels, tones, due-date hints and yes/no answers about
 * dunning and delivery. The status comes from the first of several keys that is present, and due
 * dates are measured in whole calendar days from Clock::today(). Labels are found by testing
 * states in a fixed order, and the list tone is derived from the finished label, so the two have
 * to be changed together. The list functions rely on isOverdueInvoice and isOpenInvoice, while the
 * detail page has its own overdue rule here, so a change to one does not reach the other.
 */
#include "documents/invoice_status_rules.h"

#include "core/clock.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

bool isCreditNote(const QJsonObject &invoice)
{
    return text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
}

// The document contract's two statuses, read without building the whole contract:
// list screens ask for them once per row and per repaint.
QString firstPresentText(const QJsonObject &invoice, const char *first, const char *second)
{
    // The order is the precedence: with "lifecycleStatus" SENT and "status" DRAFT the answer is
    // SENT. When no key is present the result is a null string, which matches none of the status
    // names compared here.
    for (const char *key : {first, second, "status"}) {
        const QJsonValue value = invoice.value(QLatin1String(key));
        if (!isAbsent(value))
            return asString(value);
    }
    return QString();
}

QString lifecycleStatus(const QJsonObject &invoice)
{
    return firstPresentText(invoice, "lifecycleStatus", "effectiveStatus");
}

qint64 overdueDays(const QJsonObject &invoice)
{
    return asInt(invoice.value(QLatin1String("overdueDays")));
}

QString dueDate(const QJsonObject &invoice)
{
    return text(invoice, "dueDate").trimmed();
}

// Words a day distance and grades it: -3 is an error, 0 reads "heute fällig" as a warning, 7 is
// still a warning and 8 is neutral. Past days are negated first, so the count text gets a positive
// number. invoiceMobileListDetail compares the zero-day text literally, so both strings must stay
// identical.
InvoiceDueHint dueHintForDays(int days)
{
    if (days < 0)
        return {QStringLiteral("seit ") + customerDayCountText(-days) + QStringLiteral(" überfällig"),
                InvoiceDueHintTone::error};
    if (days == 0)
        return {QStringLiteral("heute fällig"), InvoiceDueHintTone::warning};
    return {QStringLiteral("in ") + customerDayCountText(days),
            days <= 7 ? InvoiceDueHintTone::warning : InvoiceDueHintTone::neutral};
}

} // namespace

std::optional<int> documentCalendarDaysUntil(const QString &isoDate)
{
    const std::optional<QDate> date = parseIsoCalendarDate(isoDate);
    // Nothing rather than 0, because 0 would read as due today.
    if (!date)
        return std::nullopt;
    // Whole calendar dates, so a daylight-saving change in between cannot cost a day.
    return int(Clock::today().daysTo(*date));
}

QString invoiceStatusLabel(const QJsonObject &invoice)
{
    // Tested before any status, so a draft or cancelled credit note still reads "Gutschrift".
    if (isCreditNote(invoice))
        return QStringLiteral("Gutschrift");
    const QString status = lifecycleStatus(invoice);
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Storniert");
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Entwurf");
    // Either field may state the payment. It is tested before overdue, so a paid invoice past its
    // due date is not called overdue.
    if (text(invoice, "paymentStatus") == QLatin1String("PAID") || status == QLatin1String("PAID"))
        return QStringLiteral("Bezahlt");
    if (isOverdueInvoice(invoice))
        return QStringLiteral("Überfällig");
    if (status == QLatin1String("SENT"))
        return QStringLiteral("Versendet");
    if (status == QLatin1String("FINALIZED"))
        return QStringLiteral("Finalisiert");
    // Only a stated "OVERDUE" of an invoice that is no longer open arrives here.
    if (status == QLatin1String("OVERDUE"))
        return QStringLiteral("Fällig");
    // An unknown status is shown as it was sent, and the tone function then falls through to info.
    return status;
}

StatusTone invoiceStatusTone(const QJsonObject &invoice)
{
    // The tone hangs on the German wording: a label reworded in invoiceStatusLabel but not here
    // would drop to info.
    const QString label = invoiceStatusLabel(invoice);
    if (label == QLatin1String("Gutschrift") || label == QLatin1String("Bezahlt"))
        return StatusTone::success;
    if (label == QLatin1String("Storniert") || label == QLatin1String("Entwurf"))
        return StatusTone::neutral;
    // Compared as a QString because QLatin1String would read the umlaut's UTF-8 bytes as separate
    // Latin-1 characters.
    if (label == QStringLiteral("Überfällig"))
        return StatusTone::danger;
    if (label == QLatin1String("Finalisiert"))
        return StatusTone::warning;
    return StatusTone::info;
}

std::optional<InvoiceDueHint> invoiceListDueHint(const QJsonObject &invoice)
{
    if (isCreditNote(invoice) || lifecycleStatus(invoice) == QLatin1String("DRAFT") ||
        !isOpenInvoice(invoice))
        return std::nullopt;
    // A missing or unreadable due date ends in no hint, not in a false "heute fällig".
    const std::optional<int> days = documentCalendarDaysUntil(dueDate(invoice));
    if (!days)
        return std::nullopt;
    return dueHintForDays(*days);
}

QString invoiceMobileListDetail(const QJsonObject &invoice, const std::optional<InvoiceDueHint> &hint)
{
    const QString invoiceDate = text(invoice, "invoiceDate").trimmed();
    const QString base = invoiceDate.isEmpty() ? QString() : formatDate(invoiceDate);
    const QString due = dueDate(invoice);
    if (isCreditNote(invoice) || !isOpenInvoice(invoice) || due.isEmpty())
        return base;
    // An error hint already says "überfällig" and stands alone. A warning such as "in ..." needs
    // "fällig " in front, except "heute fällig", which already has the word.
    if (hint && hint->tone == InvoiceDueHintTone::error)
        return hint->text;
    if (hint && hint->tone == InvoiceDueHintTone::warning)
        return hint->text == QStringLiteral("heute fällig") ? hint->text
                                                            : QStringLiteral("fällig ") + hint->text;
    // Reached with a neutral hint, meaning more than 7 days left, or with no hint at all; the date
    // then says more than a count.
    return QStringLiteral("fällig am ") + formatDate(due);
}

std::optional<InvoiceDueHint> invoiceDetailDueHint(const QJsonObject &invoice)
{
    const QString due = dueDate(invoice);
    if (due.isEmpty() || isCreditNote(invoice))
        return std::nullopt;
    const QString status = lifecycleStatus(invoice);
    if (status == QLatin1String("DRAFT")) {
        // The payment term: days from the invoice date to the due date.
        const int days = documentCalendarDaysUntil(due).value_or(0) -
                         documentCalendarDaysUntil(text(invoice, "invoiceDate").trimmed()).value_or(0);
        // Today cancels out in the subtraction: an invoice dated 5 days ago and due in 9 gives 9 -
        // (-5) = 14, so "Zahlungsziel 14 Tage". A missing invoice date counts as 0, that is as
        // today.
        if (days < 1)
            return InvoiceDueHint{QStringLiteral("Sofort fällig"), InvoiceDueHintTone::neutral};
        return InvoiceDueHint{QStringLiteral("Zahlungsziel %1 %2")
                                  .arg(days)
                                  .arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage")),
                              InvoiceDueHintTone::neutral};
    }
    if (text(invoice, "paymentStatus") == QLatin1String("PAID") || status == QLatin1String("CANCELLED"))
        return std::nullopt;
    const std::optional<int> days = documentCalendarDaysUntil(due);
    if (!days)
        return std::nullopt;
    return dueHintForDays(*days);
}

InvoiceHeaderStatus invoiceDetailHeaderStatus(const QJsonObject &invoice)
{
    const QString status = lifecycleStatus(invoice);
    if (isCreditNote(invoice)) {
        return {status == QLatin1String("DRAFT") ? QStringLiteral("Gutschrift · Entwurf")
                                                 : QStringLiteral("Gutschrift"),
                StatusTone::success};
    }
    if (status == QLatin1String("DRAFT"))
        return {QStringLiteral("Entwurf"), StatusTone::muted};
    if (status == QLatin1String("CANCELLED"))
        return {QStringLiteral("Storniert"), StatusTone::muted};
    const QString payment = text(invoice, "paymentStatus");
    if (payment == QLatin1String("PAID"))
        return {QStringLiteral("Bezahlt"), StatusTone::success};
    // Partly paid comes before overdue, so such an invoice keeps this label past its due date;
    // invoiceSearchHitStatus lets overdue win instead.
    if (payment == QLatin1String("PARTIALLY_PAID"))
        return {QStringLiteral("Teilweise bezahlt"), StatusTone::info};
    if (isInvoiceDetailOverdue(invoice))
        return {QStringLiteral("Überfällig"), StatusTone::danger};
    return {QStringLiteral("Offen"), StatusTone::warning};
}

InvoiceHeaderStatus invoiceSearchHitStatus(const QJsonObject &invoice)
{
    if (!isOverdueInvoice(invoice) && text(invoice, "paymentStatus") == QLatin1String("PARTIALLY_PAID"))
        return {QStringLiteral("Teilweise bezahlt"), StatusTone::info};
    return {invoiceStatusLabel(invoice), invoiceStatusTone(invoice)};
}

bool isInvoiceDetailOverdue(const QJsonObject &invoice)
{
    const QString status = lifecycleStatus(invoice);
    if (text(invoice, "paymentStatus") == QLatin1String("PAID") || status == QLatin1String("DRAFT") ||
        status == QLatin1String("CANCELLED"))
        return false;
    // A positive "overdueDays" settles the matter without looking at the date. Otherwise the due
    // date must lie before today: due today is 0 days and not overdue, and neither is an
    // unreadable date.
    if (overdueDays(invoice) > 0)
        return true;
    const std::optional<int> days = documentCalendarDaysUntil(dueDate(invoice));
    return days && *days < 0;
}

bool invoiceCanBeDunned(const QJsonObject &invoice)
{
    if (isCreditNote(invoice))
        return false;
    const QString status = lifecycleStatus(invoice);
    // toBool accepts only a real JSON boolean; a missing field or a string such as "true" counts
    // as not locked.
    const bool locked = invoice.value(QLatin1String("locked")).toBool(false);
    return (locked || status == QLatin1String("FINALIZED") || status == QLatin1String("SENT")) &&
           isOverdueInvoice(invoice);
}

bool invoiceHasBeenSent(const QJsonObject &invoice)
{
    // A non-empty delivery record is enough, whatever "deliveryStatus" says.
    if (!asMap(invoice.value(QLatin1String("latestEmailDelivery"))).isEmpty())
        return true;
    const QJsonValue status = invoice.value(QLatin1String("deliveryStatus"));
    return !isAbsent(status) && asString(status) != QLatin1String("NOT_SENT");
}

double invoiceOwedAmount(const QJsonObject &invoice)
{
    const QJsonValue open = invoice.value(QLatin1String("openAmount"));
    // A stated open amount takes precedence over the calculation. Without it, gross 119 and paid
    // 19 give 100; the difference is not clamped, so paying more than the gross amount gives a
    // negative result.
    if (!isAbsent(open))
        return asDouble(open);
    return asDouble(invoice.value(QLatin1String("grossAmount"))) -
           asDouble(invoice.value(QLatin1String("paidAmount")));
}

bool isCustomInvoiceNumber(const QString &enteredNumber, const QString &automaticNumber)
{
    const QString entered = enteredNumber.trimmed();
    // An emptied field is not a custom number, and outer spaces do not count: " 17 " equals "17".
    return !entered.isEmpty() && entered != automaticNumber.trimmed();
}

} // namespace torvana
