/*
 * Turns the description of a fault, either a comma-separated text or a JSON object, into a
 * DemoFault, and a DemoFault back into JSON. Both readers look up the kind first, fill in the
 * remaining fields and end in the same check, so the caller gets either a fault that meets all its
 * rules or nothing.
 */
#include "demo/demo_fault.h"

#include <QStringList>

namespace torvana::demo {

namespace {

// Matches the exact spelling: "Drop" gives nothing, although the method may come in either case.
std::optional<DemoFault::Kind> faultKind(const QString &name)
{
    if (name == QLatin1String("html500"))
        return DemoFault::Kind::html500;
    if (name == QLatin1String("empty502"))
        return DemoFault::Kind::empty502;
    if (name == QLatin1String("delay"))
        return DemoFault::Kind::delay;
    if (name == QLatin1String("stall"))
        return DemoFault::Kind::stall;
    if (name == QLatin1String("drop"))
        return DemoFault::Kind::drop;
    return std::nullopt;
}

QString faultKindName(DemoFault::Kind kind)
{
    switch (kind) {
    case DemoFault::Kind::html500:
        return QStringLiteral("html500");
    case DemoFault::Kind::empty502:
        return QStringLiteral("empty502");
    case DemoFault::Kind::delay:
        return QStringLiteral("delay");
    case DemoFault::Kind::stall:
        return QStringLiteral("stall");
    case DemoFault::Kind::drop:
        return QStringLiteral("drop");
    }
    return {};
}

// The kinds that wait `delayMs`.
bool faultKindWaits(DemoFault::Kind kind)
{
    return kind == DemoFault::Kind::delay || kind == DemoFault::Kind::stall;
}

bool validFault(const DemoFault &fault)
{
    // A waiting kind needs a delay above 0, while 0 is fine for the others. `times` may be 0,
    // since that stands for no limit.
    return fault.path.startsWith(QLatin1Char('/')) && !fault.method.isEmpty() && fault.times >= 0 &&
           fault.delayMs >= 0 && (!faultKindWaits(fault.kind) || fault.delayMs > 0);
}

} // namespace

std::optional<DemoFault> DemoFault::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3 || parts.size() > 4)
        return std::nullopt;
    DemoFault fault;
    const QString kind = parts.at(0).trimmed();
    // "delay=1500" gives the name "delay" here and the wait 1500 below; without "=" the whole word
    // is the name.
    const QString kindName = kind.section(QLatin1Char('='), 0, 0);
    const std::optional<Kind> read = faultKind(kindName);
    if (!read)
        return std::nullopt;
    fault.kind = *read;
    if (kind.contains(QLatin1Char('='))) {
        bool ok = false;
        fault.delayMs = kind.section(QLatin1Char('='), 1).toInt(&ok);
        // A wait on a kind that does not wait is refused, as in "drop=5". A bare "delay" skips
        // this block, keeps `delayMs` at 0 and fails in validFault().
        if (!ok || !faultKindWaits(fault.kind))
            return std::nullopt;
    }
    fault.method = parts.at(1).trimmed().toUpper();
    fault.path = parts.at(2).trimmed();
    if (parts.size() == 4) {
        bool ok = false;
        fault.times = parts.at(3).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return validFault(fault) ? std::optional<DemoFault>(fault) : std::nullopt;
}

std::optional<DemoFault> DemoFault::fromJson(const QJsonObject &object)
{
    const std::optional<Kind> kind = faultKind(object.value(QStringLiteral("kind")).toString());
    if (!kind)
        return std::nullopt;
    DemoFault fault;
    fault.kind = *kind;
    // A missing method stands for every method, but an empty one is refused. A missing path turns
    // out empty and fails the check for the leading slash.
    fault.method = object.value(QStringLiteral("method")).toString(QStringLiteral("*")).trimmed().toUpper();
    fault.path = object.value(QStringLiteral("path")).toString().trimmed();
    fault.delayMs = object.value(QStringLiteral("delayMs")).toInt(0);
    fault.times = object.value(QStringLiteral("times")).toInt(0);
    return validFault(fault) ? std::optional<DemoFault>(fault) : std::nullopt;
}

QJsonObject DemoFault::toJson() const
{
    return QJsonObject{{QStringLiteral("kind"), faultKindName(kind)},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("delayMs"), delayMs},
                       {QStringLiteral("times"), times}};
}

} // namespace torvana::demo
