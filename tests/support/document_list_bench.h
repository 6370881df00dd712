#pragma once

#include "core/page_result.h"
#include "documents/document_list_page.h"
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
} // namespace torvana

namespace torvana::test {

struct ShellWindowRig;

// `count` records (ids from 1) dated back over 420 days from 1 March 2026, with number, customer,
// e-mail, date and amount under the given keys; `own` adds the fields of the kind of document.
QList<QJsonObject>
documentBenchRecords(int count, const QString &numberKey, const QString &numberPrefix, const QString &dateKey,
                     const std::function<void(int index, QDate date, QJsonObject &record)> &own);

// A filter of a list request: its value, or "ALL" when the request leaves it out.
QString documentBenchFilter(const StandInService::Request &request, const QString &key);

// One document list under thousands of records: what the responsiveness run needs of it.
struct DocumentListBenchCase
{
    // "invoices" for the report line, "invoice" of the page's keys, the list's path and date key.
    DocumentListBenchCase(const QString &noun, const QString &keyPrefix, const QString &path);

    QString noun;
    QString path;
    QString searchKey;
    QString defaultSort;
    QList<QJsonObject> records;
    // How the service finds the records of a list request (the sort is the request's, or the
    // default): the matching records, in order.
    std::function<DocumentListLocalRules(const StandInService::Request &request, const QString &sort)> find;
    std::function<DocumentListPage *(AppController &controller)> makePage;
    // Further routes, and the background loads to wait for before the frames are measured.
    std::function<void(ShellWindowRig &rig)> prepare;
    std::function<void(ShellWindowRig &rig)> settle;
    // The device filter measured over every record: page 3 in one go, and every match across turns.
    DocumentListLocalRules deviceRules;
};

// Loads the list, filters on the device, repaints and searches, and checks every frame against
// the budget; reports the figures with qInfo.
void runDocumentListBench(const DocumentListBenchCase &bench);

} // namespace torvana::test
