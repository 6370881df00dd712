/*
 * Decides what the invoice history makes of raw timeline entries: which ones are shown, which
 * event and tone they get, how day and time are cut from the shown date, and how the company's
 * name is taken out of the texts. These are free functions that read the JSON afresh on each call
 * and keep nothing but constant tables and patterns. The tone is derived from the event, and day
 * key and time from the same formatted string, so they can't drift apart.
 */
#include "invoices/invoice_history_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"

#include <QRegularExpression>

namespace torvana {

namespace {

QString eventType(const QJsonObject &entry)
{
    return asString(entry.value(QLatin1String("eventType")));
}

} // namespace

bool isVisibleInvoiceHistoryEntry(const QJsonObject &entry)
{
    // Only this one code hides an entry; one with an unknown type or none is still shown.
    return eventType(entry) != QLatin1String("PDF_STORED");
}

QList<QJsonObject> visibleInvoiceHistoryEntries(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> visible;
    for (const QJsonObject &entry : entries) {
        if (isVisibleInvoiceHistoryEntry(entry))
            visible.append(entry);
    }
    return visible;
}

bool isPaidInvoiceHistoryEntry(const QJsonObject &entry)
{
    if (eventType(entry) != QLatin1String("PAYMENT_STATUS_CHANGED"))
        return false;
    // The line break keeps a phrase from forming across the two texts: a title ending in "auf"
    // before a description starting with "bezahlt" doesn't match. Lower case lets "Auf Bezahlt"
    // match.
    const QString said = (asString(entry.value(QLatin1String("title"))) + QLatin1Char('\n') +
                          asString(entry.value(QLatin1String("description"))))
                             .toLower();
    return said.contains(QLatin1String("auf bezahlt")) || said.contains(QLatin1String("auf paid"));
}

bool isDunningInvoiceHistoryEntry(const QJsonObject &entry)
{
    return eventType(entry) == QLatin1String("DUNNING_SENT");
}

InvoiceHistoryEvent invoiceHistoryEvent(const QJsonObject &entry)
{
    // Asked before the table, which would turn the same PAYMENT_STATUS_CHANGED entry into
    // paymentStatusChanged.
    if (isPaidInvoiceHistoryEntry(entry))
        return InvoiceHistoryEvent::paid;
    static const QList<std::pair<QString, InvoiceHistoryEvent>> types{
        {QStringLiteral("CREATED"), InvoiceHistoryEvent::created},
        {QStringLiteral("UPDATED"), InvoiceHistoryEvent::updated},
        {QStringLiteral("STATUS_CHANGED"), InvoiceHistoryEvent::statusChanged},
        {QStringLiteral("LOCKED"), InvoiceHistoryEvent::locked},
        {QStringLiteral("UNLOCKED"), InvoiceHistoryEvent::unlocked},
        {QStringLiteral("EMAIL_SENT"), InvoiceHistoryEvent::emailSent},
        {QStringLiteral("EMAIL_DELIVERY_UPDATED"), InvoiceHistoryEvent::emailDeliveryUpdated},
        {QStringLiteral("PAYMENT_STATUS_CHANGED"), InvoiceHistoryEvent::paymentStatusChanged},
        {QStringLiteral("DUNNING_SENT"), InvoiceHistoryEvent::dunningSent},
        {QStringLiteral("CREDIT_NOTE_CREATED"), InvoiceHistoryEvent::creditNoteCreated},
    };
    const QString type = eventType(entry);
    for (const auto &[name, event] : types) {
        if (type == name)
            return event;
    }
    // Codes are matched exactly, case included; one the table doesn't hold ends here and gets the
    // info tone.
    return InvoiceHistoryEvent::other;
}

StatusTone invoiceHistoryEventTone(const QJsonObject &entry)
{
    switch (invoiceHistoryEvent(entry)) {
    case InvoiceHistoryEvent::paid:
    case InvoiceHistoryEvent::unlocked:
    case InvoiceHistoryEvent::emailSent:
    case InvoiceHistoryEvent::paymentStatusChanged:
    case InvoiceHistoryEvent::creditNoteCreated:
        return StatusTone::success;
    case InvoiceHistoryEvent::statusChanged:
    case InvoiceHistoryEvent::locked:
    case InvoiceHistoryEvent::dunningSent:
        return StatusTone::warning;
    case InvoiceHistoryEvent::updated:
    case InvoiceHistoryEvent::emailDeliveryUpdated:
        return StatusTone::muted;
    case InvoiceHistoryEvent::created:
    case InvoiceHistoryEvent::other:
        break;
    }
    return StatusTone::info;
}

QString invoiceHistoryDateTime(const QJsonObject &entry)
{
    return formatServiceDateTime(asString(entry.value(QLatin1String("createdAt"))));
}

QString invoiceHistoryDayKey(const QJsonObject &entry)
{
    const QString shown = invoiceHistoryDateTime(entry);
    // "05.03.2025 14:30" has its blank at 10, so left(10) gives the day; "-" has none and is its
    // own key, shared by the entries without a time.
    const qsizetype blank = shown.indexOf(QLatin1Char(' '));
    return blank <= 0 ? shown : shown.left(blank);
}

QString invoiceHistoryTime(const QJsonObject &entry)
{
    const QString shown = invoiceHistoryDateTime(entry);
    const qsizetype blank = shown.indexOf(QLatin1Char(' '));
    return blank >= 1 ? shown.mid(blank + 1).trimmed() : QString();
}

QList<InvoiceHistoryDayGroup> groupInvoiceHistoryByDay(const QList<QJsonObject> &entries)
{
    return groupTimelineByDay<QJsonObject>(entries, &invoiceHistoryDayKey);
}

QString cleanInvoiceHistoryCompanyReferences(const QString &text, const QString &companyName)
{
    const QString company = companyName.trimmed();
    // Without a name nothing is cut, and the "Unternehmen:" lines stay as well.
    if (company.isEmpty())
        return text.trimmed();
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression trailingSeparator(QStringLiteral("\\s+·\\s+$"));
    QStringList kept;
    for (QString line : text.split(lineBreak)) {
        // Tested before the name is cut, and true whatever company the line states.
        if (line.trimmed().toLower().startsWith(QLatin1String("unternehmen:")))
            continue;
        // The name goes first, since only then does the separator stand at the end: "Gesendet ·
        // Muster" becomes "Gesendet · " and then "Gesendet".
        line.remove(company, Qt::CaseInsensitive);
        line.remove(trailingSeparator);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        // A line left empty is kept as an empty line; only at the start or end of the whole text
        // does the trim remove it.
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

} // namespace torvana
