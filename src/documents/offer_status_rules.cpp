/*
 * Turns an offer's JSON into German labels, tones, deadline texts and yes-or-no answers for the
 * screens. Nothing is kept between calls. Status checks go through one exact comparison with the
 * effective status, and day counts start from offerDeadline, which withholds a draft's date, so
 * drafts neither expire nor count down. A passed deadline never turns an accepted, declined or
 * cancelled offer into an expired one, because isOfferExpired rules out final offers before it
 * looks at the date.
 */
#include "documents/offer_status_rules.h"

#include "core/clock.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"

namespace torvana {

namespace {

QString offerRulesText(const QJsonObject &offer, const char *key)
{
    return asString(offer.value(QLatin1String(key)));
}

// The comparison is case-sensitive, so the status must be given exactly as the service spells it.
bool offerStatusIs(const QJsonObject &offer, const char *status)
{
    return documentEffectiveStatus(offer) == QLatin1String(status);
}

// Empty when there is no deadline and also when its text is not a readable date, so callers test
// the result before they use it.
std::optional<int> offerDeadlineDays(const QJsonObject &offer)
{
    const std::optional<QString> deadline = offerDeadline(offer);
    return deadline ? offerDaysUntil(*deadline) : std::nullopt;
}

// Empty without an offer date, which leaves the list line with no detail at all.
QString offerDatePart(const QJsonObject &offer)
{
    const QString date = offerRulesText(offer, "offerDate").trimmed();
    return date.isEmpty() ? QString() : QStringLiteral("vom ") + formatDate(date);
}

// "heute", "morgen" or "in n Tagen" for 0 to 7 days; the caller has checked the range.
QString offerRunsOutText(int days, bool capital)
{
    const QString start = capital ? QStringLiteral("Läuft") : QStringLiteral("läuft");
    if (days == 0)
        return start + QStringLiteral(" heute ab");
    if (days == 1)
        return start + QStringLiteral(" morgen ab");
    return start + QStringLiteral(" in ") + QString::number(days) + QStringLiteral(" Tagen ab");
}

} // namespace

bool isFinalOffer(const QJsonObject &offer)
{
    return offerStatusIs(offer, "ACCEPTED") || offerStatusIs(offer, "DECLINED") ||
           offerStatusIs(offer, "CANCELLED");
}

std::optional<QString> offerDeadline(const QJsonObject &offer)
{
    const QString deadline = offerRulesText(offer, "validUntil").trimmed();
    // The draft check sits here so that the day counts and expiry checks built on this function
    // share it.
    if (deadline.isEmpty() || offerStatusIs(offer, "DRAFT"))
        return std::nullopt;
    return deadline;
}

std::optional<int> offerDaysUntil(const QString &isoDate, std::optional<QDate> today)
{
    // Without a given day the shared calendar helper settles what today is. A given day is counted
    // here: from 3 March, 10 March gives 7 and 1 March gives -2.
    if (!today)
        return documentCalendarDaysUntil(isoDate);
    const std::optional<QDate> date = parseIsoCalendarDate(isoDate);
    if (!date)
        return std::nullopt;
    return int(today->daysTo(*date));
}

// The status EXPIRED counts whatever the date says. Otherwise the deadline must lie before today:
// on the last day the count is 0 and the offer still stands. A missing or unreadable date does not
// expire it.
bool isOfferExpired(const QJsonObject &offer, std::optional<QDate> today)
{
    if (isFinalOffer(offer))
        return false;
    if (offerStatusIs(offer, "EXPIRED"))
        return true;
    const std::optional<QString> deadline = offerDeadline(offer);
    const std::optional<int> days = deadline ? offerDaysUntil(*deadline, today) : std::nullopt;
    return days && *days < 0;
}

bool isOfferActive(const QJsonObject &offer, std::optional<QDate> today)
{
    return !isFinalOffer(offer) && !isOfferExpired(offer, today);
}

// Both ends count: 0 and 14 days are expiring, 15 is not. The isOfferActive check is needed as
// well, since an accepted offer can still have its date ahead.
bool isOfferExpiring(const QJsonObject &offer)
{
    const std::optional<int> days = offerDeadlineDays(offer);
    return days && isOfferActive(offer) && *days >= 0 && *days <= 14;
}

// The test of isOfferExpiring with a narrower window. A true result implies that a day count
// exists, which offerDeadlineCountdown relies on.
bool offerDeadlineIsNear(const QJsonObject &offer)
{
    const std::optional<int> days = offerDeadlineDays(offer);
    return days && isOfferActive(offer) && *days >= 0 && *days <= 7;
}

// The order decides the label: expiry comes before SENT, so a sent offer that ran out yesterday
// reads "Abgelaufen". A declined or cancelled one gets past that test because isOfferExpired is
// false for final offers. An unknown status ends as "Entwurf".
QString offerListStatusLabel(const QJsonObject &offer)
{
    if (offerStatusIs(offer, "ACCEPTED"))
        return QStringLiteral("Angenommen");
    if (offerStatusIs(offer, "EXPIRED") || isOfferExpired(offer))
        return QStringLiteral("Abgelaufen");
    if (offerStatusIs(offer, "SENT"))
        return QStringLiteral("Versendet");
    if (offerStatusIs(offer, "DECLINED"))
        return QStringLiteral("Abgelehnt");
    if (offerStatusIs(offer, "CANCELLED"))
        return QStringLiteral("Storniert");
    return QStringLiteral("Entwurf");
}

// Tests in the same order as offerListStatusLabel, so that word and colour agree; a change to one
// needs the same change in the other.
StatusTone offerListStatusTone(const QJsonObject &offer)
{
    if (offerStatusIs(offer, "ACCEPTED"))
        return StatusTone::success;
    if (offerStatusIs(offer, "EXPIRED") || isOfferExpired(offer))
        return StatusTone::warning;
    if (offerStatusIs(offer, "SENT"))
        return StatusTone::info;
    if (offerStatusIs(offer, "DECLINED") || offerStatusIs(offer, "CANCELLED"))
        return StatusTone::danger;
    return StatusTone::neutral;
}

// No date is looked at: a SENT offer past its deadline stays info here, while offerListStatusTone
// gives warning. An unknown status is info here but neutral in the list.
StatusTone offerStatusTone(const QJsonObject &offer)
{
    if (offerStatusIs(offer, "ACCEPTED"))
        return StatusTone::success;
    if (offerStatusIs(offer, "DECLINED") || offerStatusIs(offer, "CANCELLED"))
        return StatusTone::danger;
    if (offerStatusIs(offer, "EXPIRED"))
        return StatusTone::warning;
    if (offerStatusIs(offer, "DRAFT"))
        return StatusTone::neutral;
    return StatusTone::info;
}

QString offerListDateDetail(const QJsonObject &offer)
{
    const std::optional<QString> deadline = offerDeadline(offer);
    if (isFinalOffer(offer) || !deadline)
        return offerDatePart(offer);
    // The last valid day still reads "gilt bis"; the wording changes on the day after, or as soon
    // as the status is EXPIRED.
    const QString lead = isOfferExpired(offer) ? QStringLiteral("galt bis ") : QStringLiteral("gilt bis ");
    return lead + formatDate(*deadline);
}

QString offerMobileListDetail(const QJsonObject &offer)
{
    const std::optional<QString> deadline = offerDeadline(offer);
    if (isFinalOffer(offer) || !deadline)
        return offerDatePart(offer);
    const std::optional<int> days = offerDaysUntil(*deadline);
    // offerRunsOutText has no wording for past days, so the range is checked first: 7 days ahead
    // gives "läuft in 7 Tagen ab", 8 gives the date.
    if (days && *days >= 0 && *days <= 7)
        return offerRunsOutText(*days, false);
    return QStringLiteral("gültig bis ") + formatDate(*deadline);
}

QString offerDeadlineCountdown(const QJsonObject &offer)
{
    if (!offerDeadlineIsNear(offer))
        return QString();
    return offerRunsOutText(*offerDeadlineDays(offer), true);
}

// Unlike the countdown, this has no upper limit and covers the past too: 1 gives "Läuft morgen
// ab", 20 gives "Noch 20 Tage", and -3 is handed on as 3 for the "Seit" text.
QString offerDeadlineHint(const QJsonObject &offer)
{
    if (isFinalOffer(offer))
        return QString();
    const std::optional<int> days = offerDeadlineDays(offer);
    if (!days)
        return QString();
    if (*days >= 0 && *days <= 1)
        return offerRunsOutText(*days, true);
    if (*days >= 2)
        return QStringLiteral("Noch ") + QString::number(*days) + QStringLiteral(" Tage");
    // Widened before the sign is changed, so that even the smallest int can be negated.
    return QStringLiteral("Seit ") + customerDayCountText(-qint64(*days)) + QStringLiteral(" abgelaufen");
}

// Reads the field itself and not offerDeadline, so a draft's date is shown as well.
QString offerDeadlineDisplay(const QJsonObject &offer)
{
    const QString validUntil = offerRulesText(offer, "validUntil").trimmed();
    return validUntil.isEmpty() ? QStringLiteral("Nicht festgelegt") : formatDate(validUntil);
}

// Any value other than "BINDING", in whatever case, reads as non-binding.
QString offerBindingTypeLabel(const QJsonValue &bindingType)
{
    return asString(bindingType).trimmed().toUpper() == QLatin1String("BINDING")
               ? QStringLiteral("Verbindlich")
               : QStringLiteral("Unverbindlich");
}

std::optional<QString> offerBouncedEmailWarning(const QJsonObject &offer)
{
    const QJsonObject delivery = asMap(offer.value(QStringLiteral("latestEmailDelivery")));
    if (asString(delivery.value(QStringLiteral("status"))).trimmed().toUpper() != QLatin1String("BOUNCED"))
        return std::nullopt;
    // The service's own description wins; the fixed text stands in when it is blank.
    const QString description = asString(delivery.value(QStringLiteral("statusDescription"))).trimmed();
    return description.isEmpty() ? QStringLiteral("E-Mail abgewiesen") : description;
}

// A non-empty latest delivery counts whatever its status, a bounced one included; deliveryStatus
// is read only without one.
bool offerEmailSent(const QJsonObject &offer)
{
    if (!asMap(offer.value(QStringLiteral("latestEmailDelivery"))).isEmpty())
        return true;
    const QString status = offerRulesText(offer, "deliveryStatus").trimmed().toUpper();
    return !status.isEmpty() && status != QLatin1String("NOT_SENT");
}

bool canDecideOffer(const QJsonObject &offer)
{
    // The local rule, a sent offer with a valid-until text, is only the fallback handed to
    // documentAllows. One allowed action of the two is enough.
    const QJsonValue validUntil = offer.value(QStringLiteral("validUntil"));
    const bool fallback =
        offerStatusIs(offer, "SENT") && validUntil.isString() && !validUntil.toString().isEmpty();
    return documentAllows(offer, QStringLiteral("ACCEPT"), fallback) ||
           documentAllows(offer, QStringLiteral("DECLINE"), fallback);
}

ConfirmDialogSummaryData offerConfirmSummary(const QJsonObject &offer)
{
    ConfirmDialogSummaryData summary;
    summary.title = asString(offer.value(QStringLiteral("offerNumber")), QStringLiteral("Angebot"));
    summary.subtitle = offerRulesText(offer, "customerName");
    const QString currency = asString(offer.value(QStringLiteral("currency")), QStringLiteral("EUR"));
    summary.value = formatMoney(offer.value(QStringLiteral("grossAmount")), currency);
    return summary;
}

} // namespace torvana
