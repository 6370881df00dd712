/*
 * Requests one page of an entity's activities through the controller, sorted by creation time with
 * the newest first, and hands back its JSON answer.
 */
#include "activity/activity_api.h"

#include "activity/entity_activity_entry.h"
#include "core/app_controller.h"
#include "core/request_options.h"

namespace torvana {

// The coroutine keeps only a reference to the controller, which must outlive the task.
QCoro::Task<QJsonValue> fetchEntityActivities(AppController &controller, EntityActivityKind kind,
                                              qint64 entityId, int page, int size)
{
    QueryMap query;
    query.insert(QStringLiteral("page"), QString::number(page));
    query.insert(QStringLiteral("size"), QString::number(size));
    query.insert(QStringLiteral("sort"), QStringLiteral("createdAt,desc"));
    const QString path =
        QStringLiteral("/api/%1/%2/activities").arg(entityActivityPathSegment(kind)).arg(entityId);
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), path, options);
}

} // namespace torvana
