/*
 * Accepts feedback and bug reports from signed-in users and appends them to the store's feedback
 * list. storeFeedback checks the fields, then company access, and only then writes, so a refused
 * request leaves no entry.
 */
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

DemoAnswer storeFeedback(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Problems are collected by field, so one answer can name several of them.
    QMap<QString, QString> problems;
    const QString type = body->value(QStringLiteral("type")).toString();
    if (type != QLatin1String("FEEDBACK") && type != QLatin1String("BUG"))
        problems.insert(QStringLiteral("type"), QStringLiteral("Erlaubt sind FEEDBACK und BUG."));
    const qsizetype length = body->value(QStringLiteral("message")).toString().trimmed().size();
    if (length < 10 || length > 2500)
        problems.insert(QStringLiteral("message"),
                        QStringLiteral("Die Nachricht braucht 10 bis 2500 Zeichen."));
    const QJsonValue rating = body->value(QStringLiteral("rating"));
    // Only FEEDBACK needs a rating, and it must be a whole number: 4 passes, 4.5 and "4" don't. A
    // rating sent with BUG is not checked.
    if (type == QLatin1String("FEEDBACK") && (!rating.isDouble() || rating.toInt() < 1 ||
                                              rating.toInt() > 5 || rating.toDouble() != rating.toInt()))
        problems.insert(QStringLiteral("rating"), QStringLiteral("Bitte gib eine Bewertung von 1 bis 5 an."));
    if (!problems.isEmpty())
        return DemoAnswer::validation(problems);
    const QJsonValue companyId = body->value(QStringLiteral("companyId"));
    // The company is optional: a missing or null value skips the access check.
    if (!companyId.isNull() && !companyId.isUndefined() &&
        !store.hasCompanyAccess(request.userId, companyId.toInteger()))
        return DemoAnswer::forbidden();

    // Starts from the whole body, then sets the server's own fields. This order matters: an id,
    // userId or createdAt sent by the client is overwritten.
    QJsonObject entry = *body;
    entry.insert(QStringLiteral("id"), qint64(store.feedbackEntries.size() + 1));
    entry.insert(QStringLiteral("userId"), request.userId);
    entry.insert(QStringLiteral("createdAt"), DemoStore::timestamp(store.now()));
    store.feedbackEntries.append(entry);
    return DemoAnswer::json(QJsonObject{{QStringLiteral("id"), entry.value(QStringLiteral("id"))}}, 201);
}

} // namespace

void registerFeedbackRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("POST"), QStringLiteral("/api/feedback"), Access::signedIn,
                  [&store](const DemoRequest &request) { return storeFeedback(store, request); });
}

} // namespace torvana::demo
