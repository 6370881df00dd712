/*
 * Sets up a controller against canned HTTP answers and in-memory stores, and takes it down through
 * the event loop. The routes are registered before the controller is built, so a request it makes
 * finds an answer. The session helpers work on the same secure storage object the controller was
 * given, so both sides see each other's writes.
 */
#include "support/controller_rig.h"

#include "core/session_store.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace torvana::test {

ControllerRig::ControllerRig()
{
    serveCompanies({});
    for (const QString &path :
         {QStringLiteral("/api/invoices"), QStringLiteral("/api/offers"), QStringLiteral("/api/customers")})
        serveDocuments(path, page({}));
    // Carries only a total, without the "content" array that page() adds.
    service.on(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
               StandInService::json(QJsonObject{{QStringLiteral("totalElements"), 0}}));
    service.on(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat"), StandInService::empty());
    service.on(QStringLiteral("GET"), QStringLiteral("/api/auth/me"), StandInService::json(defaultUser()));
    controller = std::make_unique<AppController>(secure, preferences, service.baseUrl());
}

ControllerRig::~ControllerRig()
{
    // Closing the client ends the requests still in flight; their coroutines finish
    // through the event loop, so let it run before the controller goes. A test may have
    // deleted the controller itself.
    if (!controller)
        return;
    controller->dispose();
    // Runs after dispose(), so that coroutines it ended can resume while the controller they
    // belong to still exists.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    controller.reset();
}

QJsonObject ControllerRig::defaultUser()
{
    return QJsonObject{{QStringLiteral("id"), 7},
                       {QStringLiteral("email"), QStringLiteral("anna@example.at")}};
}

void ControllerRig::serveCompanies(const QJsonArray &companies)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/api/companies"),
               StandInService::json(page(companies)));
}

void ControllerRig::serveDocuments(const QString &path, const QJsonValue &answer)
{
    service.on(QStringLiteral("GET"), path, StandInService::json(answer));
}

void ControllerRig::signIn(const QJsonObject &user)
{
    // await() rethrows an exception of the task, so a failed sign-in surfaces in the calling test.
    await(controller->authenticate(
        QJsonObject{{QStringLiteral("token"), QStringLiteral("token-1")}, {QStringLiteral("user"), user}}));
}

void ControllerRig::storeSession(const QJsonObject &record)
{
    secure->values.insert(SessionStore::kSessionKey,
                          QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> ControllerRig::storedSession() const
{
    // Nothing means the key is absent; a stored text that is not a JSON object comes back as an
    // empty object.
    if (!secure->values.contains(SessionStore::kSessionKey))
        return std::nullopt;
    return QJsonDocument::fromJson(secure->values.value(SessionStore::kSessionKey).toUtf8()).object();
}

QJsonObject company(qint64 id, const QString &name)
{
    // Without a name, id 3 becomes "Firma 3".
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Firma %1").arg(id) : name}};
}

QJsonArray documents(int count, qint64 first)
{
    QJsonArray list;
    // documents(3, 10) yields the ids 10, 11 and 12; a count of zero yields an empty array.
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{QStringLiteral("id"), first + i}});
    return list;
}

QJsonObject page(const QJsonArray &items, std::optional<qint64> total)
{
    // A total above the item count mimics a list with further pages: two items with total 50.
    return QJsonObject{{QStringLiteral("content"), items},
                       {QStringLiteral("totalElements"), total.value_or(items.size())}};
}

} // namespace torvana::test
