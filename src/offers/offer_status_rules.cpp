/*
 * Derives the status shown for an offer in lists from its stored status and its validity date,
 * then maps it to a German label and a colour tone. Both public functions go through statusOf, so
 * label and tone cannot disagree about the same offer.
 */
#include "offers/offer_status_rules.h"

#include "core/clock.h"
#include "core/json_readers.h"

#include <QDate>

namespace torvana {

namespace {

enum class OfferListStatus { draft, sent, accepted, declined, cancelled, expired };

bool validityPassed(const QJsonObject &offer)
{
    const QString text = asString(offer.value(QStringLiteral("validUntil"))).trimmed();
    // Only the date part counts; a missing or unreadable date never expires an offer.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // The comparison is strict: an offer valid until today has not yet passed and does so
    // tomorrow.
    return date.isValid() && date < Clock::today();
}

// The order of the tests decides. Acceptance comes first, so an accepted offer never expires; the
// date comes before "SENT", so a sent offer valid until yesterday is expired.
OfferListStatus statusOf(const QJsonObject &offer)
{
    const QString status = asString(offer.value(QStringLiteral("status"))).trimmed().toUpper();
    if (status == QLatin1String("ACCEPTED"))
        return OfferListStatus::accepted;
    if (status == QLatin1String("EXPIRED") || validityPassed(offer))
        return OfferListStatus::expired;
    if (status == QLatin1String("SENT"))
        return OfferListStatus::sent;
    if (status == QLatin1String("DECLINED"))
        return OfferListStatus::declined;
    if (status == QLatin1String("CANCELLED"))
        return OfferListStatus::cancelled;
    // A missing or unknown status also ends up as a draft.
    return OfferListStatus::draft;
}

} // namespace

QString offerListStatusLabel(const QJsonObject &offer)
{
    switch (statusOf(offer)) {
    case OfferListStatus::accepted:
        return QStringLiteral("Angenommen");
    case OfferListStatus::expired:
        return QStringLiteral("Abgelaufen");
    case OfferListStatus::sent:
        return QStringLiteral("Versendet");
    case OfferListStatus::declined:
        return QStringLiteral("Abgelehnt");
    case OfferListStatus::cancelled:
        return QStringLiteral("Storniert");
    case OfferListStatus::draft:
        break;
    }
    return QStringLiteral("Entwurf");
}

StatusTone offerListStatusTone(const QJsonObject &offer)
{
    // There is no default branch, so a compiler can warn when a new status is not handled here.
    switch (statusOf(offer)) {
    case OfferListStatus::accepted:
        return StatusTone::success;
    case OfferListStatus::expired:
        return StatusTone::warning;
    case OfferListStatus::sent:
        return StatusTone::info;
    case OfferListStatus::declined:
    case OfferListStatus::cancelled:
        return StatusTone::danger;
    case OfferListStatus::draft:
        break;
    }
    return StatusTone::neutral;
}

} // namespace torvana
