#pragma once

#include "activity/activity_day_groups.h"
#include "core/status_tone.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// What the invoice history makes of the entries of an invoice's timeline.

// Every entry but the stored-PDF bookkeeping.
bool isVisibleInvoiceHistoryEntry(const QJsonObject &entry);
QList<QJsonObject> visibleInvoiceHistoryEntries(const QList<QJsonObject> &entries);
// A payment status change to paid ("auf bezahlt" or "auf paid" in title or description).
bool isPaidInvoiceHistoryEntry(const QJsonObject &entry);
bool isDunningInvoiceHistoryEntry(const QJsonObject &entry);

// The kinds of events the history draws differently.
enum class InvoiceHistoryEvent {
    paid,
    created,
    updated,
    statusChanged,
    locked,
    unlocked,
    emailSent,
    emailDeliveryUpdated,
    paymentStatusChanged,
    dunningSent,
    creditNoteCreated,
    other,
};
InvoiceHistoryEvent invoiceHistoryEvent(const QJsonObject &entry);
// Green for payments, deliveries and credit notes, amber for status, lock and dunning,
// grey for edits and delivery updates, blue for the rest.
StatusTone invoiceHistoryEventTone(const QJsonObject &entry);

// The entry's time shown in the local zone: "dd.MM.yyyy HH:mm", or "-" without a time.
QString invoiceHistoryDateTime(const QJsonObject &entry);
// The day part of that ("-" without a time) and the time part (empty without one).
QString invoiceHistoryDayKey(const QJsonObject &entry);
QString invoiceHistoryTime(const QJsonObject &entry);
using InvoiceHistoryDayGroup = TimelineDayGroup<QJsonObject>;
QList<InvoiceHistoryDayGroup> groupInvoiceHistoryByDay(const QList<QJsonObject> &entries);

// Drops the company's own name from a history text: lines that only state the company
// ("Unternehmen: …") go, and the name with a separator before it is cut from the others.
QString cleanInvoiceHistoryCompanyReferences(const QString &text, const QString &companyName);

} // namespace torvana
