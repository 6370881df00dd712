#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>

namespace torvana::demo {

class DemoStore;

// What the recurring series' scheduler does, for the sample data to seed series whose
// invoices follow their schedule.
namespace DemoRecurring {

// The invoice the series writes on the run date; `send` finalises and numbers it.
QJsonObject invoiceForRun(DemoStore &store, const QJsonObject &series, const QDate &runDate, bool send);
// The series' run dates from its start up to and including `until`.
QList<QDate> runDatesUntil(const QJsonObject &series, const QDate &until);
// The first run date on or after `from`; invalid after the series' end.
QDate firstRunFrom(const QJsonObject &series, const QDate &from);

} // namespace DemoRecurring

} // namespace torvana::demo
