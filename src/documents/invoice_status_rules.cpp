#include "documents/invoice_status_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"

namespace torvana {

namespace {

const QColor kGreen(0x0E, 0x7C, 0x43);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
const QColor kGrey(0x5D, 0x69, 0x85);
const QColor kRed(0xD1, 0x1F, 0x35);
const QColor kAmber(0xB4, 0x53, 0x09);
const QColor kBlue(0x14, 0x63, 0xFF);

QString text(const QJsonObject &invoice, const char *key)
{
    return asString(invoice.value(QLatin1String(key)));
}

bool isCreditNote(const QJsonObject &invoice)
{
    return text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
}

QString lifecycleStatus(const QJsonObject &invoice)
{
    return documentContract(invoice).lifecycleStatus;
}

qint64 overdueDays(const QJsonObject &invoice)
{
    return asInt(invoice.value(QLatin1String("overdueDays")));
}

QString dueDate(const QJsonObject &invoice)
{
    return text(invoice, "dueDate").trimmed();
}

// "1 Tag", "3 Tagen": the dative after "seit" and "in".
QString dayCountText(int days)
{
    return QString::number(days) + (days == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tagen"));
}

InvoiceDueHint dueHintForDays(int days)
{
    if (days < 0)
        return {QStringLiteral("seit ") + dayCountText(-days) + QStringLiteral(" überfällig"),
                InvoiceDueHintTone::error};
    if (days == 0)
        return {QStringLiteral("heute fällig"), InvoiceDueHintTone::warning};
    return {QStringLiteral("in ") + dayCountText(days),
            days <= 7 ? InvoiceDueHintTone::warning : InvoiceDueHintTone::neutral};
}

} // namespace

std::optional<int> invoiceCalendarDaysUntil(const QString &isoDate)
{
    const std::optional<QDateTime> parsed = parseIsoDate(isoDate);
    if (!parsed)
        return std::nullopt;
    // Whole calendar dates, so a daylight-saving change in between cannot cost a day.
    return int(Clock::today().daysTo(parsed->date()));
}

QString invoiceStatusLabel(const QJsonObject &invoice)
{
    if (isCreditNote(invoice))
        return QStringLiteral("Gutschrift");
    const QString status = lifecycleStatus(invoice);
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Storniert");
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Entwurf");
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
    return status;
}

QColor invoiceStatusColor(const QJsonObject &invoice)
{
    const QString label = invoiceStatusLabel(invoice);
    if (label == QLatin1String("Gutschrift") || label == QLatin1String("Bezahlt"))
        return kGreen;
    if (label == QLatin1String("Storniert") || label == QLatin1String("Entwurf"))
        return kBlueGrey;
    if (label == QStringLiteral("Überfällig"))
        return kRed;
    if (label == QLatin1String("Finalisiert"))
        return kAmber;
    return kBlue;
}

std::optional<InvoiceDueHint> invoiceListDueHint(const QJsonObject &invoice)
{
    if (isCreditNote(invoice) || lifecycleStatus(invoice) == QLatin1String("DRAFT") ||
        !isOpenInvoice(invoice))
        return std::nullopt;
    const std::optional<int> days = invoiceCalendarDaysUntil(dueDate(invoice));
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
    if (hint && hint->tone == InvoiceDueHintTone::error)
        return hint->text;
    if (hint && hint->tone == InvoiceDueHintTone::warning)
        return hint->text == QStringLiteral("heute fällig") ? hint->text
                                                            : QStringLiteral("fällig ") + hint->text;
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
        const int days = invoiceCalendarDaysUntil(due).value_or(0) -
                         invoiceCalendarDaysUntil(text(invoice, "invoiceDate").trimmed()).value_or(0);
        if (days < 1)
            return InvoiceDueHint{QStringLiteral("Sofort fällig"), InvoiceDueHintTone::neutral};
        return InvoiceDueHint{QStringLiteral("Zahlungsziel %1 %2")
                                  .arg(days)
                                  .arg(days == 1 ? QStringLiteral("Tag") : QStringLiteral("Tage")),
                              InvoiceDueHintTone::neutral};
    }
    if (text(invoice, "paymentStatus") == QLatin1String("PAID") || status == QLatin1String("CANCELLED"))
        return std::nullopt;
    const std::optional<int> days = invoiceCalendarDaysUntil(due);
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
                kGreen};
    }
    if (status == QLatin1String("DRAFT"))
        return {QStringLiteral("Entwurf"), kGrey};
    if (status == QLatin1String("CANCELLED"))
        return {QStringLiteral("Storniert"), kGrey};
    const QString payment = text(invoice, "paymentStatus");
    if (payment == QLatin1String("PAID"))
        return {QStringLiteral("Bezahlt"), kGreen};
    if (payment == QLatin1String("PARTIALLY_PAID"))
        return {QStringLiteral("Teilweise bezahlt"), kBlue};
    if (isInvoiceDetailOverdue(invoice))
        return {QStringLiteral("Überfällig"), kRed};
    return {QStringLiteral("Offen"), kAmber};
}

bool isInvoiceDetailOverdue(const QJsonObject &invoice)
{
    const QString status = lifecycleStatus(invoice);
    if (text(invoice, "paymentStatus") == QLatin1String("PAID") || status == QLatin1String("DRAFT") ||
        status == QLatin1String("CANCELLED"))
        return false;
    if (overdueDays(invoice) > 0)
        return true;
    const std::optional<int> days = invoiceCalendarDaysUntil(dueDate(invoice));
    return days && *days < 0;
}

bool invoiceCanBeDunned(const QJsonObject &invoice)
{
    if (isCreditNote(invoice))
        return false;
    const QString status = lifecycleStatus(invoice);
    const bool locked = invoice.value(QLatin1String("locked")).toBool(false);
    return (locked || status == QLatin1String("FINALIZED") || status == QLatin1String("SENT")) &&
           isOverdueInvoice(invoice);
}

bool invoiceHasBeenSent(const QJsonObject &invoice)
{
    if (!asMap(invoice.value(QLatin1String("latestEmailDelivery"))).isEmpty())
        return true;
    const QJsonValue status = invoice.value(QLatin1String("deliveryStatus"));
    return !isAbsent(status) && asString(status) != QLatin1String("NOT_SENT");
}

bool isCustomInvoiceNumber(const QString &enteredNumber, const QString &automaticNumber)
{
    const QString entered = enteredNumber.trimmed();
    return !entered.isEmpty() && entered != automaticNumber.trimmed();
}

} // namespace torvana
