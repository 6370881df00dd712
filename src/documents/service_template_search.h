#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// Orders templates by lower-cased code, then lower-cased name, in code-unit order.
int compareServiceTemplates(const QJsonObject &a, const QJsonObject &b);
QList<QJsonObject> sortServiceTemplates(const QList<QJsonObject> &templates);

// Trimmed, lower case, umlauts written out ("ä" as "ae") and "ß" as "ss".
QString normalizeServiceTemplateSearch(const QString &text);

// The unit a template is priced in: the own name of a "CUSTOM" unit ("Einheit" only
// when it has none at all), the German label of a standard unit, else "Einheit".
QString serviceTemplateUnitLabel(const QJsonObject &serviceTemplate);

// Whether the template's code, name, description, unit or shown price holds the query.
bool serviceTemplateMatches(const QJsonObject &serviceTemplate, const QString &query);

} // namespace torvana
