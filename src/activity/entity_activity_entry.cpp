/*
 * Reads the service's JSON for activity timelines into typed entries and pages.
 * EntityActivityPage::fromResponse lets PageResult take the answer apart and hands each item to
 * EntityActivityEntry::fromMap, which reads field by field through the small helpers and the enum
 * readers. Text that names no known value ends in a fallback, so an event type the client does not
 * know still yields an entry that can be shown.
 */
#include "activity/entity_activity_entry.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/page_result.h"

#include <array>
#include <utility>

namespace torvana {

namespace {

// Makes the enum readers indifferent to case and outer spaces: " invoice " is compared as
// "INVOICE".
QString normalized(const QJsonValue &value)
{
    return asString(value).trimmed().toUpper();
}

// Blank text counts as absent. The views rely on this when they put a substitute in place of a
// missing actor name or value; an empty string would be shown as it is.
std::optional<QString> optionalText(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Zero and negative numbers count as no id, just like a missing or null field, so an id that is
// present is at least 1.
std::optional<qint64> optionalId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const qint64 id = asInt(value);
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// ISO 8601 date-times with or without zone; a text without one is local time.
std::optional<QDateTime> readInstant(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return parseIsoDate(text);
}

// The size must equal the number of rows. More rows than that do not compile, but a larger size
// would add rows with a null name and the first enumerator, and an empty text would then match
// them as customerCreated.
const std::array<std::pair<const char *, EntityActivityEventType>, 18> kEventTypes{{
    {"CUSTOMER_CREATED", EntityActivityEventType::customerCreated},
    {"CUSTOMER_UPDATED", EntityActivityEventType::customerUpdated},
    {"INVOICE_CREATED", EntityActivityEventType::invoiceCreated},
    {"INVOICE_UPDATED", EntityActivityEventType::invoiceUpdated},
    {"INVOICE_STATUS_CHANGED", EntityActivityEventType::invoiceStatusChanged},
    {"INVOICE_SENT", EntityActivityEventType::invoiceSent},
    {"INVOICE_FINALIZED", EntityActivityEventType::invoiceFinalized},
    {"INVOICE_REOPENED", EntityActivityEventType::invoiceReopened},
    {"INVOICE_PAYMENT_STATUS_CHANGED", EntityActivityEventType::invoicePaymentStatusChanged},
    {"INVOICE_DUNNING_SENT", EntityActivityEventType::invoiceDunningSent},
    {"CREDIT_NOTE_CREATED", EntityActivityEventType::creditNoteCreated},
    {"OFFER_CREATED", EntityActivityEventType::offerCreated},
    {"OFFER_UPDATED", EntityActivityEventType::offerUpdated},
    {"OFFER_STATUS_CHANGED", EntityActivityEventType::offerStatusChanged},
    {"OFFER_SENT", EntityActivityEventType::offerSent},
    {"OFFER_PUBLIC_ACCEPTED", EntityActivityEventType::offerPublicAccepted},
    {"OFFER_PUBLIC_DECLINED", EntityActivityEventType::offerPublicDeclined},
    {"OFFER_CONVERTED_TO_INVOICE", EntityActivityEventType::offerConvertedToInvoice},
}};

} // namespace

std::optional<EntityActivityKind> entityActivityKindFromApi(const QJsonValue &value)
{
    const QString text = normalized(value);
    if (text == QLatin1String("INVOICE"))
        return EntityActivityKind::invoice;
    if (text == QLatin1String("OFFER"))
        return EntityActivityKind::offer;
    if (text == QLatin1String("CUSTOMER"))
        return EntityActivityKind::customer;
    return std::nullopt;
}

EntityActivityEventType entityActivityEventTypeFromApi(const QJsonValue &value)
{
    const QString text = normalized(value);
    // A linear search over 18 rows; unmatched text, the empty one included, falls through to
    // `unknown`.
    for (const auto &[name, type] : kEventTypes) {
        if (text == QLatin1String(name))
            return type;
    }
    return EntityActivityEventType::unknown;
}

EntityActivityActorType entityActivityActorTypeFromApi(const QJsonValue &value)
{
    const QString text = normalized(value);
    if (text == QLatin1String("USER"))
        return EntityActivityActorType::user;
    if (text == QLatin1String("RECIPIENT"))
        return EntityActivityActorType::recipient;
    if (text == QLatin1String("SYSTEM"))
        return EntityActivityActorType::system;
    return EntityActivityActorType::unknown;
}

// "NEUTRAL" needs no branch of its own, since it ends in the same fallback as unrecognised text.
EntityActivityTone entityActivityToneFromApi(const QJsonValue &value)
{
    const QString text = normalized(value);
    if (text == QLatin1String("INFO"))
        return EntityActivityTone::info;
    if (text == QLatin1String("SUCCESS"))
        return EntityActivityTone::success;
    if (text == QLatin1String("WARNING"))
        return EntityActivityTone::warning;
    if (text == QLatin1String("CRITICAL"))
        return EntityActivityTone::critical;
    return EntityActivityTone::neutral;
}

QString entityActivityPathSegment(EntityActivityKind kind)
{
    switch (kind) {
    case EntityActivityKind::invoice:
        return QStringLiteral("invoices");
    case EntityActivityKind::offer:
        return QStringLiteral("offers");
    case EntityActivityKind::customer:
        return QStringLiteral("customers");
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return QString();
}

// A key the object lacks reads as an undefined value, so the helpers treat it as a missing field.
// The title and description are plain strings and may be empty, whereas the optional fields tell
// "absent" apart from a real value.
EntityActivityEntry EntityActivityEntry::fromMap(const QJsonObject &map)
{
    EntityActivityEntry entry;
    entry.id = asInt(map.value(QLatin1String("id")));
    entry.eventType = entityActivityEventTypeFromApi(map.value(QLatin1String("eventType")));
    entry.tone = entityActivityToneFromApi(map.value(QLatin1String("tone")));
    entry.actorType = entityActivityActorTypeFromApi(map.value(QLatin1String("actorType")));
    entry.actorName = optionalText(map.value(QLatin1String("actorName")));
    entry.title = asString(map.value(QLatin1String("title"))).trimmed();
    entry.description = asString(map.value(QLatin1String("description"))).trimmed();
    entry.previousValue = optionalText(map.value(QLatin1String("previousValue")));
    entry.newValue = optionalText(map.value(QLatin1String("newValue")));
    entry.createdAt = readInstant(map.value(QLatin1String("createdAt")));
    entry.relatedKind = entityActivityKindFromApi(map.value(QLatin1String("relatedEntityType")));
    entry.relatedId = optionalId(map.value(QLatin1String("relatedEntityId")));
    return entry;
}

// Keeps the items in the order of the answer. totalPages refers to the size that was asked for, so
// a caller that fetches with a different size must work out its own count, as
// EntityActivitySection::poll does.
EntityActivityPage EntityActivityPage::fromResponse(const QJsonValue &answer, int page, int size)
{
    const PageResult result = PageResult::fromResponse(answer, page, size);
    EntityActivityPage read;
    for (const QJsonObject &item : result.items)
        read.entries.append(EntityActivityEntry::fromMap(item));
    read.page = result.page;
    read.totalItems = result.totalItems;
    read.totalPages = result.totalPages;
    return read;
}

} // namespace torvana
