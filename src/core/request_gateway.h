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
class SessionState;

// Every service call of the client passes here: it adds the session's token and
// ends the session when the service confirms that it rejects that token.
class RequestGateway : public QObject
{
    Q_OBJECT

public:
    // `endSession` signs out locally (drafts kept); it runs only for the session that was rejected.
    RequestGateway(ApiClient &api, const SessionState &session, std::function<QCoro::Task<void>()> endSession,
                   QObject *parent = nullptr);

    QCoro::Task<QJsonValue> request(QString method, QString path, RequestOptions options);
    QCoro::Task<QByteArray> requestBytes(QString method, QString path, RequestOptions options);
    // Every page of a paged list, 100 at a time; at least one page is read. Up to four
    // pages are asked for at once; the result is that of reading them one after another.
    QCoro::Task<QList<QJsonObject>> requestAllPages(QString path, QueryMap query, int maxPages);
    // Needs a session: without one nothing is sent.
    QCoro::Task<QByteArray> requestMultipartJsonFile(QString path, QString jsonText, TextPairs fields,
                                                     QString fileName);

    // Counts the calls other than GET that succeeded and change data (RequestOptions::changesData):
    // the client's own changes, which pages out of sight meanwhile reload for.
    quint64 dataRevision() const { return m_dataRevision; }
    // A change whose answer was lost may have been made all the same.
    void countDataChange() { ++m_dataRevision; }

private:
    template <typename T> QCoro::Task<T> endSessionOnRejection(QCoro::Task<T> call, bool authenticated);
    template <typename T> QCoro::Task<T> countedAsChange(QCoro::Task<T> call);
    template <typename T>
    QCoro::Task<T> sent(const QString &method, const RequestOptions &options, QCoro::Task<T> call);

    QString tokenFor(const RequestOptions &options) const;
    QCoro::Task<QJsonValue> requestPage(const QString &path, const QueryMap &query, int page);

    ApiClient &m_api;
    const SessionState &m_session;
    std::function<QCoro::Task<void>()> m_endSession;
    quint64 m_dataRevision = 0;
};

} // namespace torvana
