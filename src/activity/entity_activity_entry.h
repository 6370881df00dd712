#pragma once

#include "activity/entity_activity_kind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// What happened, who caused it and how much it weighs, as the service names them.
enum class EntityActivityEventType {
    customerCreated,
    customerUpdated,
    invoiceCreated,
    invoiceUpdated,
    invoiceStatusChanged,
    invoiceSent,
    invoiceFinalized,
    invoiceReopened,
    invoicePaymentStatusChanged,
    invoiceDunningSent,
    creditNoteCreated,
    offerCreated,
    offerUpdated,
    offerStatusChanged,
    offerSent,
    offerPublicAccepted,
    offerPublicDeclined,
    offerConvertedToInvoice,
    unknown,
};
enum class EntityActivityActorType { user, recipient, system, unknown };
enum class EntityActivityTone { neutral, info, success, warning, critical };

// The service's values are read trimmed and upper-cased; anything else gives no kind,
// `unknown` or `neutral`.
std::optional<EntityActivityKind> entityActivityKindFromApi(const QJsonValue &value);
EntityActivityEventType entityActivityEventTypeFromApi(const QJsonValue &value);
EntityActivityActorType entityActivityActorTypeFromApi(const QJsonValue &value);
EntityActivityTone entityActivityToneFromApi(const QJsonValue &value);
// "invoices", "offers" or "customers": the kind's collection on the service.
QString entityActivityPathSegment(EntityActivityKind kind);

// One entry of a timeline. Malformed fields fall back instead of failing the answer.
struct EntityActivityEntry
{
    qint64 id = 0;
    EntityActivityEventType eventType = EntityActivityEventType::unknown;
    EntityActivityTone tone = EntityActivityTone::neutral;
    EntityActivityActorType actorType = EntityActivityActorType::unknown;
    std::optional<QString> actorName;
    QString title;
    QString description;
    std::optional<QString> previousValue;
    std::optional<QString> newValue;
    // A text without zone denotes the device's local time.
    std::optional<QDateTime> createdAt;
    std::optional<EntityActivityKind> relatedKind;
    std::optional<qint64> relatedId;

    static EntityActivityEntry fromMap(const QJsonObject &map);
};

// One answer of an activity list.
struct EntityActivityPage
{
    QList<EntityActivityEntry> entries;
    int page = 0;
    int totalItems = 0;
    int totalPages = 0;

    // Missing paging fields take the requested page and size.
    static EntityActivityPage fromResponse(const QJsonValue &answer, int page, int size);
};

} // namespace torvana
