#pragma once

#include <QObject>

namespace torvana::test {

// A test class whose every case runs on one fixed day, 15 June 2025 at 10:00, so that due
// dates, validity and countdowns read the same on any day. Derive from it instead of QObject.
class FixedDayTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
};

} // namespace torvana::test
