#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace torvana::demo {

enum class DemoDataSet { demo, empty };

// How a demo service starts. The sample data depends only on the seed, the scale and
// the day it is generated for, so two starts on one day serve the same data; its times lie
// at or before the instant the service starts at.
struct DemoOptions
{
    // 0: a free port the system chooses.
    quint16 port = 0;
    DemoDataSet dataSet = DemoDataSet::demo;
    // Every answer waits this long, to show the client's busy states.
    int answerDelayMs = 0;
    // 1: 60 customers, 200 invoices and 80 offers. Above 1 the lists grow for benchmarks:
    // 80, 200 and 200 per step, so scale 25 gives 2,000 customers and 5,000 invoices and offers.
    int scale = 1;
    quint32 seed = 20250101;
    // The instant the service's clock starts at; from there it runs on with the machine's
    // clock. Invalid: the machine's clock.
    QDateTime now;
    // The day the service starts on when no `now` is given: its clock then starts at noon of
    // that day (local time). Invalid: the day of the clock's start.
    QDate today;

    // The instant the service starts at: `now`, noon of `today`, or the machine's clock.
    QDateTime startInstant() const
    {
        if (now.isValid())
            return now.toUTC();
        if (today.isValid())
            return QDateTime(today, QTime(12, 0)).toUTC();
        return QDateTime::currentDateTimeUtc();
    }
};

} // namespace torvana::demo
