#pragma once

#include "core/request_options.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace torvana {

class ApiClient;
class DataChanges;
class SessionState;

// Every service call of the client passes here: it adds the session's token, ends the session
// when the service confirms that it rejects that token, and lets every change of data begin and
// end through the controller's notifier (`DataChanges`).
class RequestGateway : public QObject
{
    Q_OBJECT

public:
    // `endSession` signs out locally (drafts kept); it runs only for the session that was rejected.
    RequestGateway(ApiClient &api, const SessionState &session, std::function<QCoro::Task<void>()> endSession,
                   QObject *parent = nullptr);
    // The controller's notifier of changes, through which every change begins and ends.
    void setChanges(std::function<DataChanges &()> changes) { m_changes = std::move(changes); }

    QCoro::Task<QJsonValue> request(QString method, QString path, RequestOptions options);
    QCoro::Task<QByteArray> requestBytes(QString method, QString path, RequestOptions options);
    // Every page of a paged list, 100 at a time; at least one page is read. Up to four
    // pages are asked for at once; the result is that of reading them one after another.
    QCoro::Task<QList<QJsonObject>> requestAllPages(QString path, QueryMap query, int maxPages);
    // Needs a session: without one nothing is sent.
    QCoro::Task<QByteArray> requestMultipartJsonFile(QString path, QString jsonText, TextPairs fields,
                                                     QString fileName);

private:
    template <typename T> QCoro::Task<T> endSessionOnRejection(QCoro::Task<T> call, bool authenticated);
    template <typename T> QCoro::Task<T> countedAsChange(QCoro::Task<T> call, QString subject);
    template <typename T>
    QCoro::Task<T> sent(const QString &method, const QString &path, const RequestOptions &options,
                        QCoro::Task<T> call);

    QString tokenFor(const RequestOptions &options) const;
    QCoro::Task<QJsonValue> requestPage(const QString &path, const QueryMap &query, int page);

    ApiClient &m_api;
    const SessionState &m_session;
    std::function<QCoro::Task<void>()> m_endSession;
    std::function<DataChanges &()> m_changes;
};

} // namespace torvana
