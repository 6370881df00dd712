#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace torvana {

class AppController;

// The company's own unit names that the service keeps, in its order; entries without a
// name are left out. A company id below 1 asks nothing. Failures reach the caller.
QCoro::Task<QList<QJsonObject>> fetchCompanyCustomUnits(AppController &controller, qint64 companyId);

// The selected company's unit names, trimmed and sorted. Names are fetched at most once
// per 120 seconds per controller; a failed fetch answers the last names known (or none)
// and never fails.
QCoro::Task<QStringList> loadCompanyCustomUnitNames(AppController &controller);

// Forgets the company's names, or every company's without an id, so that the next load
// asks the service again (after the catalogue changed).
void invalidateCompanyCustomUnits(AppController &controller, std::optional<qint64> companyId);
// Calls back, as long as the receiver lives, after the controller's names were dropped,
// so that an open editor offers the changed catalogue at once.
void onCompanyCustomUnitsInvalidated(AppController &controller, QObject *receiver,
                                     std::function<void()> callback);

// Orders names case-insensitively with umlauts read as their base letters ("ß" as "ss").
int compareCustomUnitNames(const QString &a, const QString &b);
// A stable sort by compareCustomUnitNames.
QStringList sortCustomUnitNames(const QStringList &names);
// Trimmed, inner blanks collapsed to one space, lower case.
QString normalizeInvoiceUnitName(const QString &name);
// Whether the name is one of the standard unit labels (also "stueck"), whatever its case.
bool isStandardInvoiceUnitName(const QString &name);

} // namespace torvana
