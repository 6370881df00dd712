#pragma once

#include "core/page_result.h"
#include "support/stand_in_service.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace torvana {
class AppController;
class DocumentListPage;
} // namespace torvana

namespace torvana::test {

struct ShellWindowRig;

// `count` records (ids from 1) dated back over 420 days from 1 March 2026, with number, customer,
// e-mail, date and amount under the given keys; `own` adds the fields of the kind of document.
QList<QJsonObject>
documentBenchRecords(int count, const QString &numberKey, const QString &numberPrefix, const QString &dateKey,
                     const std::function<void(int index, QDate date, QJsonObject &record)> &own);

// One document list under thousands of records: what the responsiveness run needs of it.
struct DocumentListBenchCase
{
    // "invoices", for the report line.
    QString noun;
    QString path;
    QString searchKey;
    QString defaultSort;
    QList<QJsonObject> records;
    // The service's answer to a list request: the matching records, in order.
    std::function<QList<QJsonObject>(const StandInService::Request &request)> find;
    std::function<DocumentListPage *(AppController &controller)> makePage;
    // Further routes, and the background loads to wait for before the frames are measured.
    std::function<void(ShellWindowRig &rig)> prepare;
    std::function<void(ShellWindowRig &rig)> settle;
    // The device filter over the given records: page 3 in one go, and every match across turns.
    std::function<PageResult(const QList<QJsonObject> &records, int page)> fallbackPage;
    std::function<QCoro::Task<std::optional<QList<QJsonObject>>>(const QList<QJsonObject> &records)> sliced;
};

// Loads the list, filters on the device, repaints and searches, and checks every frame against
// the budget; reports the figures with qInfo.
void runDocumentListBench(const DocumentListBenchCase &bench);

} // namespace torvana::test
