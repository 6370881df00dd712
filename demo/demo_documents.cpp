/*
 * Derives the state of invoices and offers from their JSON records and a caller-supplied day, so
 * nothing here reads the clock or a store. The predicates for open, overdue and expired are the
 * base: the view functions copy a record and add its effective status and permitted actions, and
 * the filter functions match on the same predicates, so both agree on one day. Only
 * applyPaymentStatus and settleOpenAmount change the record they are given. Effective states are
 * computed on each call and are not written back to the source record.
 */
#include "demo/demo_documents.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>

namespace torvana::demo::DemoDocuments {

namespace {

// A missing key or a non-string value reads as an empty string, so the status comparisons below
// simply fail for it.
QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// An absent, empty or malformed date gives an invalid QDate; callers test isValid() before
// comparing.
QDate date(const QJsonObject &record, const char *key)
{
    return QDate::fromString(text(record, key), Qt::ISODate);
}

QJsonArray actions(std::initializer_list<const char *> names)
{
    QJsonArray result;
    for (const char *name : names)
        result.append(QLatin1String(name));
    return result;
}

} // namespace

// Both status fields count: the document must be finalised or sent, and the payment anything but
// PAID. Partly paid invoices and those marked OVERDUE therefore stay open, while drafts and
// cancelled ones never are.
bool isOpenInvoice(const QJsonObject &invoice)
{
    const QString status = text(invoice, "status");
    return text(invoice, "documentType") != QLatin1String("CREDIT_NOTE") &&
           (status == QLatin1String("FINALIZED") || status == QLatin1String("SENT")) &&
           text(invoice, "paymentStatus") != QLatin1String("PAID");
}

bool isOverdueInvoice(const QJsonObject &invoice, const QDate &today)
{
    // Most invoices are settled: the date is read only for open ones.
    if (!isOpenInvoice(invoice))
        return false;
    // The owner may mark an open invoice overdue before its date has passed.
    if (text(invoice, "paymentStatus") == QLatin1String("OVERDUE"))
        return true;
    const QDate due = date(invoice, "dueDate");
    // The due day itself still counts as in time; an invoice without a readable due date becomes
    // overdue only by the mark above.
    return due.isValid() && due < today;
}

// Expects paidAmount to be up to date. Rounding to whole cents removes the binary remainder of the
// subtraction: 119.00 less 59.50 is stored as 59.50. An amount paid above the gross gives a
// negative result.
void settleOpenAmount(QJsonObject &invoice)
{
    const double gross = invoice.value(QStringLiteral("grossAmount")).toDouble();
    const double paid = invoice.value(QStringLiteral("paidAmount")).toDouble();
    invoice.insert(QStringLiteral("openAmount"), std::round((gross - paid) * 100) / 100);
}

void applyPaymentStatus(QJsonObject &invoice, const QString &paymentStatus, const QDate &today)
{
    const double gross = invoice.value(QStringLiteral("grossAmount")).toDouble();
    const double paidBefore = invoice.value(QStringLiteral("paidAmount")).toDouble();
    // Both bounds are strict, so zero and the full amount are not part payments, and a gross of
    // zero or below has none.
    const auto partOfGross = [gross](double amount) { return amount > 0 && amount < gross; };
    // The last part payment is a record of its own, apart from the paid flag: marking the invoice
    // paid (or open) and then partly paid again brings it back.
    double part = invoice.value(QStringLiteral("partPaymentAmount")).toDouble();
    // Must run before paymentStatus and paidAmount are overwritten below, since it saves the
    // amount of the state being left. That amount takes precedence over an older
    // partPaymentAmount.
    if (text(invoice, "paymentStatus") == QLatin1String("PARTIALLY_PAID") && partOfGross(paidBefore))
        part = paidBefore;
    if (paymentStatus == QLatin1String("PARTIALLY_PAID") && !partOfGross(part))
        // Partly paid without a payment on record: the demo takes no amounts, so it records half
        // of the gross amount, which the invoice then shows as paid and still open.
        part = std::round(gross * 50) / 100;
    // The check is repeated because half of a zero gross is still no part payment; nothing is
    // recorded then and paidAmount stays 0.
    if (partOfGross(part))
        invoice.insert(QStringLiteral("partPaymentAmount"), part);
    // Any status other than PAID or PARTIALLY_PAID resets the paid amount to 0; the part payment
    // survives in partPaymentAmount.
    double paid = 0;
    if (paymentStatus == QLatin1String("PAID"))
        paid = gross;
    else if (paymentStatus == QLatin1String("PARTIALLY_PAID") && partOfGross(part))
        paid = part;
    invoice.insert(QStringLiteral("paymentStatus"), paymentStatus);
    invoice.insert(QStringLiteral("paidAmount"), paid);
    // Needs the paidAmount just inserted; called earlier, it would compute the open amount from
    // the old payment.
    settleOpenAmount(invoice);
    if (paymentStatus == QLatin1String("PAID")) {
        invoice.insert(QStringLiteral("status"), QStringLiteral("PAID"));
        invoice.insert(QStringLiteral("paidAt"), today.toString(Qt::ISODate));
        return;
    }
    invoice.insert(QStringLiteral("paidAt"), QJsonValue::Null);
    // No longer paid: the invoice is back to what it was before the payment, sent or finalised.
    if (text(invoice, "status") == QLatin1String("PAID")) {
        // Either trace is enough to count as sent: a non-empty delivery object, or a delivery
        // status that is set and differs from NOT_SENT.
        const bool sent = !invoice.value(QStringLiteral("latestEmailDelivery")).toObject().isEmpty() ||
                          (!text(invoice, "deliveryStatus").isEmpty() &&
                           text(invoice, "deliveryStatus") != QLatin1String("NOT_SENT"));
        invoice.insert(QStringLiteral("status"), sent ? QStringLiteral("SENT") : QStringLiteral("FINALIZED"));
    }
}

// Negates quantity and amounts together so that they stay consistent: a line with quantity 2 and
// net 100 becomes -2 and -100. Other fields, such as a price, are copied with their sign
// unchanged.
QJsonArray creditNoteLines(const QJsonArray &invoiceLines)
{
    QJsonArray lines;
    for (const QJsonValue &line : invoiceLines) {
        QJsonObject copy = line.toObject();
        copy.remove(QStringLiteral("id"));
        // A line without a numeric quantity counts as one piece and becomes -1.
        copy.insert(QStringLiteral("quantity"), -copy.value(QStringLiteral("quantity")).toDouble(1));
        for (const char *key : {"netAmount", "taxAmount", "grossAmount"})
            if (copy.contains(QLatin1String(key)))
                copy.insert(QLatin1String(key), -copy.value(QLatin1String(key)).toDouble());
        lines.append(copy);
    }
    return lines;
}

QJsonObject invoiceView(const QJsonObject &invoice, const QDate &today)
{
    QJsonObject view = invoice;
    const QString status = text(invoice, "status");
    const bool overdue = isOverdueInvoice(invoice, today);
    view.insert(QStringLiteral("lifecycleStatus"), status);
    view.insert(QStringLiteral("effectiveStatus"), overdue ? QStringLiteral("OVERDUE") : status);
    // An invoice marked overdue before its due date would give a negative count, hence the floor
    // of 0. Due on 1 March and seen on 11 March, it gives 10.
    view.insert(QStringLiteral("overdueDays"),
                overdue ? std::max(0, int(date(invoice, "dueDate").daysTo(today))) : 0);
    // The order of the branches matters: a credit note gets its fixed set whatever its status, and
    // drafts and cancelled invoices are settled before the lock is looked at. Only an explicit
    // false in "locked" counts as unlocked; a missing key falls through to the locked sets.
    QJsonArray allowed;
    if (text(invoice, "documentType") == QLatin1String("CREDIT_NOTE"))
        allowed = actions({"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
    else if (status == QLatin1String("DRAFT"))
        allowed = actions({"EDIT", "FINALIZE", "EMAIL_PREPARE", "DELETE"});
    else if (status == QLatin1String("CANCELLED"))
        allowed = actions({"VIEW_PDF"});
    else if (invoice.value(QStringLiteral("locked")) == QJsonValue(false))
        // Unlocked after finalising: it may be changed and must be finalised again.
        allowed = actions({"EDIT", "FINALIZE", "VIEW_PDF", "EMAIL_PREPARE"});
    else if (status == QLatin1String("PAID"))
        allowed =
            actions({"VIEW_PDF", "SEND", "EMAIL_PREPARE", "UPDATE_PAYMENT_STATUS", "CREATE_CREDIT_NOTE"});
    else
        allowed = actions(
            {"VIEW_PDF", "SEND", "EMAIL_PREPARE", "UPDATE_PAYMENT_STATUS", "UNLOCK", "CREATE_CREDIT_NOTE"});
    view.insert(QStringLiteral("allowedActions"), allowed);
    return view;
}

const QStringList &invoiceStatusFilters()
{
    static const QStringList filters = {
        QStringLiteral("ALL"),        QStringLiteral("OPEN"),      QStringLiteral("PAID"),
        QStringLiteral("DRAFT"),      QStringLiteral("FINALIZED"), QStringLiteral("SENT"),
        QStringLiteral("OVERDUE"),    QStringLiteral("CANCELLED"), QStringLiteral("PARTIALLY_PAID"),
        QStringLiteral("CREDIT_NOTE")};
    return filters;
}

// Filters overlap, as they read different fields: a sent invoice past its due date matches SENT,
// OPEN and OVERDUE.
bool invoiceMatchesStatus(const QJsonObject &invoice, const QString &status, const QDate &today)
{
    if (status == QLatin1String("ALL"))
        return true;
    if (status == QLatin1String("OPEN"))
        return isOpenInvoice(invoice);
    if (status == QLatin1String("OVERDUE"))
        return isOverdueInvoice(invoice, today);
    if (status == QLatin1String("PAID"))
        return text(invoice, "paymentStatus") == QLatin1String("PAID") &&
               text(invoice, "documentType") != QLatin1String("CREDIT_NOTE");
    if (status == QLatin1String("PARTIALLY_PAID"))
        return text(invoice, "paymentStatus") == QLatin1String("PARTIALLY_PAID");
    if (status == QLatin1String("CREDIT_NOTE"))
        return text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
    // The remaining filters compare the stored status, not the effective one, so an overdue
    // invoice is still found under FINALIZED or SENT.
    return text(invoice, "status") == status;
}

// Only drafts and sent offers can expire; an accepted or declined one keeps its status after the
// date. The last day of validity still counts as valid, and an offer without a readable date does
// not expire.
QString offerEffectiveStatus(const QJsonObject &offer, const QDate &today)
{
    const QString status = text(offer, "status");
    if (status != QLatin1String("SENT") && status != QLatin1String("DRAFT"))
        return status;
    const QDate validUntil = date(offer, "validUntil");
    return validUntil.isValid() && validUntil < today ? QStringLiteral("EXPIRED") : status;
}

QJsonObject offerView(const QJsonObject &offer, const QDate &today)
{
    QJsonObject view = offer;
    const QString status = text(offer, "status");
    const QString effective = offerEffectiveStatus(offer, today);
    view.insert(QStringLiteral("lifecycleStatus"), status);
    view.insert(QStringLiteral("effectiveStatus"), effective);
    // Choosing by effective status means an expired draft or sent offer can only be viewed. For an
    // accepted offer, the mere presence of convertedInvoiceId, even as null, withdraws
    // CREATE_INVOICE.
    QJsonArray allowed;
    if (effective == QLatin1String("DRAFT"))
        allowed = actions({"EDIT", "SEND", "EMAIL_PREPARE", "VIEW_PDF", "DELETE"});
    else if (effective == QLatin1String("SENT"))
        allowed =
            actions({"EDIT", "SEND", "EMAIL_PREPARE", "VIEW_PDF", "ACCEPT", "DECLINE", "CREATE_INVOICE"});
    else if (effective == QLatin1String("ACCEPTED") && !offer.contains(QStringLiteral("convertedInvoiceId")))
        allowed = actions({"VIEW_PDF", "SEND", "EMAIL_PREPARE", "CREATE_INVOICE"});
    else
        allowed = actions({"VIEW_PDF"});
    // A finalised offer is a locked snapshot: it is sent as it is and unlocked before it changes
    // again; an open one may be finalised.
    const bool open = effective == QLatin1String("DRAFT") || effective == QLatin1String("SENT");
    // Unlike for invoices, a missing "locked" reads as false here, so such an offer counts as not
    // finalised.
    if (offer.value(QStringLiteral("locked")).toBool()) {
        // Walks backwards because removeAt shifts the later entries down, which would make a
        // forward loop skip one.
        for (const char *fixed : {"EDIT", "DELETE"})
            for (qsizetype i = allowed.size() - 1; i >= 0; --i)
                if (allowed.at(i).toString() == QLatin1String(fixed))
                    allowed.removeAt(i);
        if (open)
            allowed.append(QStringLiteral("UNLOCK"));
    } else if (open) {
        allowed.append(QStringLiteral("FINALIZE"));
    }
    view.insert(QStringLiteral("allowedActions"), allowed);
    return view;
}

const QStringList &offerStatusFilters()
{
    static const QStringList filters = {QStringLiteral("ALL"),      QStringLiteral("DRAFT"),
                                        QStringLiteral("SENT"),     QStringLiteral("ACCEPTED"),
                                        QStringLiteral("DECLINED"), QStringLiteral("CANCELLED"),
                                        QStringLiteral("EXPIRED")};
    return filters;
}

const QStringList &offerValidityFilters()
{
    static const QStringList filters = {QStringLiteral("ALL"), QStringLiteral("ACTIVE"),
                                        QStringLiteral("EXPIRING"), QStringLiteral("EXPIRED"),
                                        QStringLiteral("ACCEPTED")};
    return filters;
}

bool offerMatchesValidity(const QJsonObject &offer, const QString &validity, const QDate &today)
{
    if (validity == QLatin1String("ALL"))
        return true;
    const QString effective = offerEffectiveStatus(offer, today);
    const QDate validUntil = date(offer, "validUntil");
    const bool active = effective == QLatin1String("DRAFT") || effective == QLatin1String("SENT");
    if (validity == QLatin1String("ACTIVE"))
        return active;
    // The window includes both ends: on 1 March it takes offers valid until 1 March through 15
    // March, but not 16 March.
    if (validity == QLatin1String("EXPIRING"))
        return active && validUntil.isValid() && today.daysTo(validUntil) >= 0 &&
               today.daysTo(validUntil) <= 14;
    if (validity == QLatin1String("EXPIRED"))
        return effective == QLatin1String("EXPIRED");
    // ACCEPTED is the filter left over, so any value not handled above is answered as ACCEPTED.
    return effective == QLatin1String("ACCEPTED");
}

} // namespace torvana::demo::DemoDocuments
