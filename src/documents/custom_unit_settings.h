#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// The rules of the company's unit catalogue page.
class CustomUnitSettings
{
public:
    CustomUnitSettings() = delete;

    // The units by their names, in the order of compareCustomUnitNames.
    static QList<QJsonObject> sortByName(const QList<QJsonObject> &units);
    // Nothing when the name may be stored, else the German message. `units` are the ones
    // already stored; `ownId` is the unit being renamed (none for a new one).
    static std::optional<QString> validateName(const QString &name, const QList<QJsonObject> &units,
                                               std::optional<qint64> ownId);
};

} // namespace torvana
