#pragma once

#include <QDate>
#include <QString>

namespace torvana::demo {

enum class DemoDataSet { demo, empty };

// How a demo service starts. The sample data depends only on the seed, the scale and
// the day it is generated for, so two starts on one day serve the same data.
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
    QDate today = QDate::currentDate();
};

} // namespace torvana::demo
