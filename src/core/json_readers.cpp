/*
 * Turns loosely typed JSON values into Qt types without throwing, giving a fallback or an empty
 * result where a value doesn't fit. Text conversion is the shared base: the integer and double
 * readers take JSON numbers directly and send other present values through asString before
 * parsing, so "42" and 42 read alike. The functions keep no state and can be called in any order.
 */
#include "core/json_readers.h"

#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

namespace torvana {

namespace {

// Qt's JSON model stores every integral number that fits 64 bits as an integer, 1.0
// included, so ids read as "42". Only numbers with a fraction or beyond that range
// reach the double forms below; integral ones among them keep a ".0".
QString numberText(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return QString::number(variant.toLongLong());
    const double d = value.toDouble();
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Below 1e21 a whole number is written out in full, so 1e20 gives "100000000000000000000.0";
    // 1e21 goes on to the shortest form, "1e+21".
    if (d == std::trunc(d) && std::fabs(d) < 1e21)
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QJsonObject asMap(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The fallback stands in only for null and undefined: an empty string is returned as it is, and
// arrays and objects become compact JSON text.
QString asString(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return fallback;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return fallback;
}

qint64 asInt(const QJsonValue &value, qint64 fallback)
{
    if (isAbsent(value))
        return fallback;
    if (value.isDouble()) {
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return variant.toLongLong();
        const double d = value.toDouble();
        // Casting a double outside the qint64 range is undefined behaviour, so the limit sits just
        // below 2^63 (about 9.22e18).
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return fallback;
        // Fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12.
        return static_cast<qint64>(std::trunc(d));
    }
    bool ok = false;
    // Text must be a whole decimal number: " 42 " gives 42, while "12.5" and "true" give the
    // fallback.
    const qint64 parsed = asString(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

double asDouble(const QJsonValue &value, double fallback)
{
    if (isAbsent(value))
        return fallback;
    if (value.isDouble())
        return value.toDouble();
    QString text = asString(value).trimmed();
    // A decimal comma is accepted, so "12,5" reads as 12.5. Grouped text such as "1.234,5" becomes
    // "1.234.5" and ends in the fallback.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text, &ok);
    return ok ? parsed : fallback;
}

QList<QJsonObject> pageContent(const QJsonValue &answer)
{
    QJsonArray list;
    if (answer.isObject()) {
        const QJsonObject object = answer.toObject();
        // An empty "items" array still wins over "content"; an "items" of another type does not.
        if (object.value(QLatin1String("items")).isArray())
            list = object.value(QLatin1String("items")).toArray();
        else if (object.value(QLatin1String("content")).isArray())
            list = object.value(QLatin1String("content")).toArray();
    } else if (answer.isArray()) {
        list = answer.toArray();
    }
    QList<QJsonObject> result;
    result.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (element.isObject())
            result.append(element.toObject());
    }
    return result;
}

} // namespace torvana
