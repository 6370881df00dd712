/*
 * Turns the JSON of an offer into the German texts, tones, amounts and logo that a view of it
 * shows. The functions keep no state between calls. publicOfferStatus normalises the status, and
 * the label, tone, notice and validity functions expect that form. publicOfferLines extracts the
 * usable lines, whose rates publicOfferLineRates collects for offerTaxIncludedLabel, while the
 * line functions format one line at a time.
 */
#include "offers/public_offer_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>

#include <cmath>

namespace torvana {

namespace {

// A logo larger than this is no company mark; reading it would only cost memory.
constexpr int kPublicOfferLogoMaxSide = 4096;

// Used by both the tax label and the line detail, so a rate reads the same in both.
QString publicOfferRateText(double rate)
{
    DecimalFormat format;
    format.grouping = false;
    format.maxFractionDigits = 2;
    return formatDecimal(rate, format);
}

} // namespace

QString publicOfferStatus(const QJsonObject &offer)
{
    const QJsonValue effective = offer.value(QStringLiteral("effectiveStatus"));
    // A present effective status wins: with effectiveStatus "EXPIRED" and status "SENT" the offer
    // counts as expired.
    const QJsonValue chosen = isAbsent(effective) ? offer.value(QStringLiteral("status")) : effective;
    // The functions below compare exactly, so " sent " has to become "SENT" here.
    return asString(chosen).trimmed().toUpper();
}

bool publicOfferDecisionAllowed(const QJsonObject &offer)
{
    const QJsonValue value = offer.value(QStringLiteral("decisionAllowed"));
    // Only a JSON true allows the decision; a missing value, null, 1 or the string "true" gives
    // false.
    return value.isBool() && value.toBool();
}

QString publicOfferToneLabel(const QString &status)
{
    if (status == QLatin1String("ACCEPTED"))
        return QStringLiteral("Angenommen");
    if (status == QLatin1String("DECLINED"))
        return QStringLiteral("Abgelehnt");
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Storniert");
    if (status == QLatin1String("EXPIRED"))
        return QStringLiteral("Abgelaufen");
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Entwurf");
    // "SENT", an empty status and unknown ones all end here. A new status needs its own branch
    // here, in publicOfferTone and in publicOfferStatusNotice, or it reads as open for review.
    return QStringLiteral("Zur Prüfung");
}

StatusTone publicOfferTone(const QString &status)
{
    if (status == QLatin1String("ACCEPTED"))
        return StatusTone::success;
    if (status == QLatin1String("DECLINED") || status == QLatin1String("CANCELLED"))
        return StatusTone::danger;
    if (status == QLatin1String("EXPIRED"))
        return StatusTone::warning;
    if (status == QLatin1String("DRAFT"))
        return StatusTone::neutral;
    return StatusTone::info;
}

QString publicOfferStatusNotice(const QString &status)
{
    if (status == QLatin1String("ACCEPTED"))
        return QStringLiteral("Dieses Angebot wurde als angenommen markiert.");
    if (status == QLatin1String("DECLINED"))
        return QStringLiteral("Dieses Angebot wurde als abgelehnt markiert.");
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Dieses Angebot wurde storniert.");
    if (status == QLatin1String("EXPIRED"))
        return QStringLiteral("Dieses Angebot ist abgelaufen.");
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Dieses Angebot ist noch als Entwurf gespeichert.");
    return QStringLiteral("Dieses Angebot liegt zur Prüfung vor.");
}

QString offerTaxIncludedLabel(const QList<double> &rates, double taxAmount)
{
    // Amounts below half a cent count as no tax, so 0.004 gives an empty text. The absolute value
    // keeps the label for negative tax, and the negated comparison also catches NaN, which a plain
    // "< 0.005" would let through.
    if (!(std::abs(taxAmount) >= 0.005))
        return QString();
    QList<double> distinct;
    for (double rate : rates) {
        // Zero rates do not count as a second rate: 20, 0, 20 leaves just 20, which the label can
        // name, while 20 and 10 lead to the general text.
        if (rate > 0 && !distinct.contains(rate))
            distinct.append(rate);
    }
    if (distinct.size() == 1)
        return QStringLiteral("inkl. ") + publicOfferRateText(distinct.first()) + QStringLiteral(" % USt.");
    // Also the answer when there is tax but no line has a positive rate.
    return QStringLiteral("inkl. USt.");
}

bool publicOfferHasNoTax(const QJsonObject &offer)
{
    // The same threshold as in offerTaxIncludedLabel; change both together, or a line could show a
    // rate while the total shows no tax label.
    return !(std::abs(asDouble(offer.value(QStringLiteral("taxAmount")))) >= 0.005);
}

QList<QJsonObject> publicOfferLines(const QJsonObject &offer)
{
    QList<QJsonObject> lines;
    const QJsonValue value = offer.value(QStringLiteral("lines"));
    if (!value.isArray())
        return lines;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject line = asMap(item);
        // Entries that asMap turns into an empty object are dropped, so an index in the result may
        // differ from the one in the JSON array.
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QList<double> publicOfferLineRates(const QList<QJsonObject> &lines)
{
    QList<double> rates;
    // One rate per line in the same order, duplicates included; offerTaxIncludedLabel removes
    // those.
    for (const QJsonObject &line : lines)
        rates.append(asDouble(line.value(QStringLiteral("taxRatePercent"))));
    return rates;
}

QString publicOfferLineQuantity(const QJsonObject &line)
{
    DecimalFormat format;
    // Hours are limited to two decimals, other units to three.
    format.maxFractionDigits =
        asString(line.value(QStringLiteral("unitType"))) == QLatin1String("HOUR") ? 2 : 3;
    return formatDecimal(asDouble(line.value(QStringLiteral("quantity"))), format);
}

double publicOfferLineAmount(const QJsonObject &line)
{
    const QJsonValue net = line.value(QStringLiteral("netAmount"));
    // A given net amount takes precedence over the product, which is not rounded here: 2.5 at 40
    // gives 100.
    if (!isAbsent(net))
        return asDouble(net);
    return asDouble(line.value(QStringLiteral("quantity"))) *
           asDouble(line.value(QStringLiteral("unitPrice")));
}

QString publicOfferLineDetail(const QJsonObject &line, const QString &currency, bool noTax)
{
    QStringList parts{publicOfferLineQuantity(line)};
    const QString unit = asString(line.value(QStringLiteral("unitLabel"))).trimmed();
    // A blank unit is left out entirely, so the join does not produce a double space.
    if (!unit.isEmpty())
        parts << unit;
    parts << QStringLiteral("× ") + formatMoney(line.value(QStringLiteral("unitPrice")), currency);
    QString detail = parts.join(QLatin1Char(' '));
    // The caller decides about noTax; publicOfferHasNoTax derives such a flag from the offer's
    // total tax.
    if (!noTax)
        detail += QStringLiteral(" · USt. ") +
                  publicOfferRateText(asDouble(line.value(QStringLiteral("taxRatePercent")))) +
                  QStringLiteral(" %");
    return detail;
}

QString publicOfferLineSecondLine(const QJsonObject &line)
{
    QStringList parts;
    const QString serviceDate = asString(line.value(QStringLiteral("serviceDate"))).trimmed();
    if (!serviceDate.isEmpty())
        parts << formatDate(serviceDate);
    const QString details = asString(line.value(QStringLiteral("serviceDetails"))).trimmed();
    if (!details.isEmpty())
        parts << details;
    // The separator appears only when both date and details exist; with neither, the text is
    // empty.
    return parts.join(QStringLiteral(" · "));
}

QString publicOfferUpdatedDate(const QString &updatedAt)
{
    return formatServiceDate(updatedAt);
}

QString publicOfferLineNumber(const QJsonObject &line, int place)
{
    const QJsonValue position = line.value(QStringLiteral("position"));
    bool readable = position.isDouble();
    // Only the success of the parse matters here, as asInt reads the value again below. " 4 "
    // counts as readable, while "4a" and an empty string fall back to place.
    if (!readable && position.isString())
        position.toString().trimmed().toLongLong(&readable);
    return readable ? QString::number(asInt(position)) : QString::number(place);
}

std::optional<PublicOfferValidityHint> publicOfferValidityHint(const QString &status,
                                                               std::optional<int> daysLeft)
{
    // A hint needs exactly "SENT" and a day count that is known and not negative.
    if (status != QLatin1String("SENT") || !daysLeft || *daysLeft < 0)
        return std::nullopt;
    PublicOfferValidityHint hint;
    // Seven days left is still near, eight is not.
    hint.near = *daysLeft <= 7;
    if (*daysLeft == 0)
        hint.text = QStringLiteral("läuft heute ab");
    else if (*daysLeft == 1)
        hint.text = QStringLiteral("noch 1 Tag");
    else
        hint.text = QStringLiteral("noch ") + QString::number(*daysLeft) + QStringLiteral(" Tage");
    return hint;
}

QString publicOfferCurrency(const QJsonObject &offer)
{
    return asString(offer.value(QStringLiteral("currency")), QStringLiteral("EUR"));
}

QString publicOfferCompanyName(const QJsonObject &offer)
{
    return asString(offer.value(QStringLiteral("companyName")), QStringLiteral("Unternehmen"));
}

QString publicOfferHeading(const QJsonObject &offer)
{
    const QJsonValue number = offer.value(QStringLiteral("offerNumber"));
    // Without a number the heading becomes "Angebot ohne Nummer".
    return QStringLiteral("Angebot ") + (isAbsent(number) ? QStringLiteral("ohne Nummer") : asString(number));
}

QString publicOfferPdfName(const QJsonObject &offer)
{
    const QJsonValue number = offer.value(QStringLiteral("offerNumber"));
    return (isAbsent(number) ? QStringLiteral("angebot") : asString(number)) + QStringLiteral(".pdf");
}

std::optional<QByteArray> publicOfferLogoBytes(const QString &dataUrl)
{
    if (!dataUrl.startsWith(QLatin1String("data:image/")))
        return std::nullopt;
    // The payload is everything after the first comma; without a comma there is nothing to decode.
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // With this option an invalid character fails the whole decoding instead of being skipped, so
    // damaged text gives nullopt and not altered bytes.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        dataUrl.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QImage publicOfferLogoImage(const QString &dataUrl)
{
    const std::optional<QByteArray> bytes = publicOfferLogoBytes(dataUrl);
    // A data URL with nothing after its comma decodes successfully to zero bytes, hence the second
    // check.
    if (!bytes || bytes->isEmpty())
        return QImage();
    QBuffer buffer;
    // The data has to be set before opening, because QBuffer ignores setData() while it is open.
    // The buffer is declared before the reader that points to it and so outlives it.
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the dimensions before the pixels are decoded, so an image reported as 4097 wide is
    // turned away without that cost; 4096 still passes.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kPublicOfferLogoMaxSide || size.height() > kPublicOfferLogoMaxSide))
        return QImage();
    // A failed read gives a null image, like the early returns, so callers need just one isNull()
    // check.
    return reader.read();
}

} // namespace torvana
