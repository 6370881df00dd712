#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana::demo {

// A fault of the way between client and service that the demo plays on chosen routes, so
// that the client's handling of it can be tried: what a proxy or a broken connection brings.
struct DemoFault
{
    enum class Kind {
        // A proxy's HTML error page with status 500; the request is not served.
        html500,
        // Status 502 with an empty body; the request is not served.
        empty502,
        // The request is served, and its answer written after `delayMs`.
        delay,
        // The request waits `delayMs` before it is served, then is answered at once: a service
        // slow to act, so that what the client reads meanwhile is the state before it.
        stall,
        // The request is served and committed, then the connection closes without an answer.
        drop,
    };

    Kind kind = Kind::html500;
    // "*" for every method.
    QString method = QStringLiteral("*");
    // A path whose segments may be ":name" (any one segment).
    QString path;
    int delayMs = 0;
    // How many requests it meets before it goes; 0: every request while it is set.
    int times = 0;

    // "KIND,METHOD,PATH[,TIMES]" with KIND one of html500, empty502, delay=MS, stall=MS, drop; for example
    // "drop,POST,/api/invoices,1". Nothing when the text does not read.
    static std::optional<DemoFault> fromText(const QString &text);
    // {"kind", "method", "path", "delayMs", "times"}; "kind" as in the text form without the delay.
    static std::optional<DemoFault> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace torvana::demo
