#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// "1 Einheit", else the number grouped with "." and " Einheiten".
QString customUnitCountText(qint64 count);

// The unit list offers its search from this many units on.
constexpr int kCustomUnitSearchThreshold = 7;
bool customUnitSearchShown(qsizetype unitCount);

// The units whose name contains the query, both trimmed, blanks collapsed and lower-cased;
// umlauts are not folded. A blank query keeps every unit.
QList<QJsonObject> visibleCustomUnits(const QList<QJsonObject> &units, const QString &query);

// The rules of the company's service template catalogue and of its editor.
class ServiceTemplateCatalogue
{
public:
    ServiceTemplateCatalogue() = delete;

    // The unit word: a "CUSTOM" template's own name ("Eigene Einheit" without one), the
    // German word of a standard type, else the type as it stands.
    static QString unitLabel(const QJsonObject &serviceTemplate);
    // "pauschal" for a flat price, else "je " and the unit word.
    static QString unitPhrase(const QJsonObject &serviceTemplate);
    // "EUR " and the price with two decimals and a decimal comma, without grouping.
    static QString priceLabel(double price);

    // By code, then by name, as plain text with letter case, except that runs of digits
    // compare by their value ("A2" before "A10"); a missing text comes first.
    static int compare(const QJsonObject &a, const QJsonObject &b);
    static QList<QJsonObject> sorted(const QList<QJsonObject> &templates);

    // Code, name, description, unit word, price label and money text, lower-cased.
    static QString searchText(const QJsonObject &serviceTemplate);
    // The templates whose search text holds the trimmed, lower-cased query.
    static QList<QJsonObject> visible(const QList<QJsonObject> &templates, const QString &query);

    // "0" for nothing, else two decimals with a decimal comma, without grouping.
    static QString priceInput(double price);
    // Blanks removed, a comma read as the decimal point; nothing for text that is no
    // plain decimal number (a thousands point beside a decimal comma is refused).
    static std::optional<double> parsePrice(const QString &text);

    static std::optional<QString> validateName(const QString &text);
    static std::optional<QString> validateCode(const QString &text);
    static std::optional<QString> validateDescription(const QString &text);
    static std::optional<QString> validateCustomUnit(const QString &text);
    static std::optional<QString> validatePrice(const QString &text);

    struct Input
    {
        QString name;
        QString code;
        QString description;
        QString unitType;
        QString customUnitName;
        QString price;
    };
    // The body of a save. An existing template keeps its own company; a new one goes to
    // the selected company. The price is sent in cents precision.
    static QJsonObject requestBody(const Input &input, qint64 selectedCompanyId,
                                   const std::optional<QJsonObject> &existing);
};

} // namespace torvana
