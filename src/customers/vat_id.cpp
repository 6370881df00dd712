/*
 * Reads typed VAT numbers, has them checked through the service and turns the VIES answer into
 * data for the customer form. parseVatId splits the text into country and number, and
 * isCheckableVatId says whether a request is worthwhile. requestVatIdCheck then sends it and maps
 * answers and failures to one result type. For a valid number the company's name and address are
 * parsed, and viesCompanyPatch picks the form fields that should change.
 */
#include "customers/vat_id.h"

#include "core/api_error.h"
#include "core/json_readers.h"
#include "customers/customer_api.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace torvana {

namespace {

// Uses the codes of VIES, which differ from ISO for Greece (EL, not GR) and include XI for
// Northern Ireland. The array size must match the entries: too few would leave null pointers at
// the end. The names are decoded as UTF-8 in viesCountryName.
const std::array<std::pair<const char *, const char *>, 28> kViesCountries = {{
    {"AT", "Österreich"},   {"BE", "Belgien"},     {"BG", "Bulgarien"}, {"CY", "Zypern"},
    {"CZ", "Tschechien"},   {"DE", "Deutschland"}, {"DK", "Dänemark"},  {"EE", "Estland"},
    {"EL", "Griechenland"}, {"ES", "Spanien"},     {"FI", "Finnland"},  {"FR", "Frankreich"},
    {"HR", "Kroatien"},     {"HU", "Ungarn"},      {"IE", "Irland"},    {"IT", "Italien"},
    {"LT", "Litauen"},      {"LU", "Luxemburg"},   {"LV", "Lettland"},  {"MT", "Malta"},
    {"NL", "Niederlande"},  {"PL", "Polen"},       {"PT", "Portugal"},  {"RO", "Rumänien"},
    {"SE", "Schweden"},     {"SI", "Slowenien"},   {"SK", "Slowakei"},  {"XI", "Nordirland"},
}};

QString collapseWhitespace(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString result = text;
    result.replace(space, QStringLiteral(" "));
    return result.trimmed();
}

// VIES sends "---" for details a member state does not disclose; it is treated like an empty text.
std::optional<QString> viesText(const QJsonValue &value)
{
    const QString text = collapseWhitespace(asString(value));
    if (text.isEmpty() || text == QLatin1String("---"))
        return std::nullopt;
    return text;
}

QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    return text.split(lineBreak);
}

// Two or more parts whose last one holds postal code and town.
std::optional<ParsedViesAddress> fromParts(const QStringList &parts)
{
    // Accepts an optional country prefix with a dash, then a postal code as 00-950, 110 00 or four
    // to five digits, then the town. From the parts "Hauptstr. 1" and "A-1010 Wien" come the
    // street "Hauptstr. 1", the code 1010 and the town Wien.
    static const QRegularExpression postalCityLine(
        QStringLiteral("^(?:[A-Z]{1,3} ?- ?)?(\\d{2}-\\d{3}|\\d{3} \\d{2}|\\d{4,5})\\s+(\\S.*)$"));
    if (parts.size() < 2)
        return std::nullopt;
    const QRegularExpressionMatch match = postalCityLine.match(parts.last());
    if (!match.hasMatch())
        return std::nullopt;
    const QString street = parts.mid(0, parts.size() - 1).join(QStringLiteral(", "));
    if (street.isEmpty())
        return std::nullopt;
    return ParsedViesAddress{street, match.captured(1), match.captured(2).trimmed()};
}

// Codes that say the check could not be made. They must be kept apart from a negative answer, or
// an outage would mark a good number as invalid.
const QStringList kUnavailableCodes = {QStringLiteral("MS_UNAVAILABLE"),
                                       QStringLiteral("TIMEOUT"),
                                       QStringLiteral("SERVER_BUSY"),
                                       QStringLiteral("IP_BLOCKED"),
                                       QStringLiteral("MS_MAX_CONCURRENT_REQ"),
                                       QStringLiteral("MS_MAX_CONCURRENT_REQ_TIME"),
                                       QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ"),
                                       QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ_TIME")};

VatIdCheckResult errorResult(const QString &key, const QString &message)
{
    return VatIdCheckResult{key, VatIdCheckStatus::error, std::nullopt, message};
}

// Only a JSON true counts as valid. A SERVICE_UNAVAILABLE answer may bring its own message, the
// listed codes get the standard text, and whatever remains, including an answer without an error
// code, means invalid.
VatIdCheckResult resultFromAnswer(const QJsonObject &answer, const VatId &id)
{
    const QString key = id.key();
    if (answer.value(QStringLiteral("valid")) == QJsonValue(true))
        return VatIdCheckResult{key, VatIdCheckStatus::valid, viesCompanyDataFromResponse(answer, id),
                                std::nullopt};
    const QString userError = asString(answer.value(QStringLiteral("userError"))).toUpper();
    if (userError == QLatin1String("SERVICE_UNAVAILABLE")) {
        const QString message = asString(answer.value(QStringLiteral("message")));
        return errorResult(key, message.trimmed().isEmpty() ? vatIdCheckUnavailableText() : message);
    }
    if (kUnavailableCodes.contains(userError))
        return errorResult(key, vatIdCheckUnavailableText());
    return VatIdCheckResult{key, VatIdCheckStatus::invalid, std::nullopt, std::nullopt};
}

QString apiErrorText(const ApiError &error)
{
    // A status below 400 is no HTTP error answer, so its message is not shown. The general failure
    // text further down is replaced too, since it tells the user nothing about VIES.
    if (error.statusCode < 400)
        return vatIdCheckUnavailableText();
    const QString message = error.message.trimmed();
    if (message.isEmpty() || message == QLatin1String("Anfrage fehlgeschlagen."))
        return vatIdCheckUnavailableText();
    return error.message;
}

} // namespace

// Drops everything but letters and digits, then splits off the country: "DE 123.456.789" gives DE
// and 123456789. Austrian numbers keep their U, so "ATU12345678" and "U12345678" both give AT and
// U12345678. The number part may be empty; isCheckableVatId judges its length.
std::optional<VatId> parseVatId(const QString &text)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Z0-9]"));
    QString cleaned = text.toUpper();
    cleaned.remove(notAlphanumeric);
    if (cleaned.size() >= 2 && cleaned.at(0) == QLatin1Char('U') && cleaned.at(1).isDigit())
        return VatId{QStringLiteral("AT"), cleaned};
    if (cleaned.size() < 2 || !cleaned.at(0).isLetter() || !cleaned.at(1).isLetter())
        return std::nullopt;
    QString country = cleaned.left(2);
    // VIES knows Greece as EL, so without this step a number typed with GR would not count as a
    // VIES country.
    if (country == QLatin1String("GR"))
        country = QStringLiteral("EL");
    return VatId{country, cleaned.mid(2)};
}

// Removes spaces, dashes and one leading country code: for DE, "de 123-456" becomes 123456. A
// blank country code leaves the prefix in place.
QString vatNumberForCountry(const QString &countryCode, const QString &text)
{
    QString number;
    for (const QChar c : text.toUpper()) {
        if (!c.isSpace() && c != QLatin1Char('-'))
            number.append(c);
    }
    const QString country = countryCode.trimmed().toUpper();
    if (!country.isEmpty() && number.startsWith(country))
        number.remove(0, country.size());
    return number;
}

std::optional<QString> viesCountryName(const QString &code)
{
    for (const auto &[countryCode, name] : kViesCountries) {
        if (code == QLatin1String(countryCode))
            return QString::fromUtf8(name);
    }
    return std::nullopt;
}

bool isViesCountry(const QString &code)
{
    return viesCountryName(code).has_value();
}

bool isCheckableVatId(const std::optional<VatId> &id)
{
    if (!id || !isViesCountry(id->countryCode))
        return false;
    // Minimum lengths without the country code, not a full format check. Austria needs 9 because
    // its U counts along with the eight digits; Romanian numbers can be as short as 2.
    int least = 8;
    if (id->countryCode == QLatin1String("AT"))
        least = 9;
    else if (id->countryCode == QLatin1String("RO"))
        least = 2;
    return id->vatNumber.size() >= least;
}

// Tries three readings, from the most to the least structured: separate lines, then pieces between
// commas, then one running line. "Hauptstr. 1, 1010 Wien" fails as lines, as there is only one,
// and succeeds as comma pieces. Returns nothing when no postal code with a town is found.
std::optional<ParsedViesAddress> parseViesAddress(const QString &text)
{
    // The town may not start with a digit, which keeps a long house number from passing as the
    // postal code: in "Weg 1234 1010 Wien", 1234 is followed by a digit, so the match moves on to
    // 1010.
    static const QRegularExpression inlineAddress(
        QStringLiteral("^(.+?),?\\s+(?:[A-Z]{1,3}-)?(\\d{2}-\\d{3}|\\d{3} \\d{2}|\\d{4,5})\\s+(\\D.*)$"));
    QStringList lines;
    for (const QString &raw : splitLines(text)) {
        QString line = collapseWhitespace(raw);
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    if (const auto parsed = fromParts(lines))
        return parsed;
    QStringList pieces;
    for (const QString &piece : lines.join(QStringLiteral(", ")).split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    if (const auto parsed = fromParts(pieces))
        return parsed;
    const QRegularExpressionMatch match = inlineAddress.match(lines.join(QLatin1Char(' ')));
    if (!match.hasMatch())
        return std::nullopt;
    return ParsedViesAddress{match.captured(1).trimmed(), match.captured(2), match.captured(3).trimmed()};
}

ViesCompanyData viesCompanyDataFromResponse(const QJsonObject &answer, const VatId &id)
{
    QString address = asString(answer.value(QStringLiteral("address")));
    if (address.trimmed() == QLatin1String("---"))
        address.clear();
    QString country = asString(answer.value(QStringLiteral("countryCode")));
    if (country.isEmpty())
        country = id.countryCode;
    ViesCompanyData data;
    data.countryName = viesCountryName(country.toUpper());
    if (!address.trimmed().isEmpty()) {
        QStringList lines;
        for (const QString &line : splitLines(address)) {
            const QString collapsed = collapseWhitespace(line);
            if (!collapsed.isEmpty())
                lines.append(collapsed);
        }
        data.address = lines.join(QStringLiteral(", "));
        // The parser gets the address with its line breaks, because they separate the street from
        // the town; the joined form above is for display and as a fallback.
        data.parsedAddress = parseViesAddress(address);
    }
    data.name = viesText(answer.value(QStringLiteral("name")));
    return data;
}

// Returns only fields whose value would change, so an empty patch means nothing to do. Without
// overwrite, a filled business name stays as it is.
QJsonObject viesCompanyPatch(const CustomerFormValues &current, const ViesCompanyData &data, bool overwrite)
{
    auto now = [&current](const char *key) { return asString(current.value(QLatin1String(key))).trimmed(); };
    QJsonObject patch;
    auto put = [&patch, &now](const char *key, const QString &text) {
        if (text != now(key))
            patch.insert(QLatin1String(key), text);
    };
    if (data.name && (overwrite || now("businessName").isEmpty()))
        put("businessName", *data.name);
    // Street, postal code and town are treated as one block. If only the town is filled, none of
    // them is touched, so parts of two addresses never mix.
    const bool addressBlank =
        now("addressLine").isEmpty() && now("postalCode").isEmpty() && now("city").isEmpty();
    if (data.parsedAddress && (overwrite || addressBlank)) {
        put("addressLine", data.parsedAddress->street);
        put("postalCode", data.parsedAddress->postalCode);
        put("city", data.parsedAddress->city);
        // The country follows the address: it is replaced even when already filled, but only
        // together with a parsed address.
        if (data.countryName)
            put("country", *data.countryName);
    } else if (!data.parsedAddress && data.address && now("addressLine").isEmpty()) {
        // An address that could not be split goes into the street line as a whole, and only when
        // that line is empty, even with overwrite set.
        put("addressLine", *data.address);
    }
    return patch;
}

QString vatIdCheckUnavailableText()
{
    return QStringLiteral("VIES derzeit nicht erreichbar. Bitte später erneut versuchen.");
}

// A coroutine that reports failures of the request as results instead of throwing them. The id is
// taken by value, so it survives the wait; the controller is a reference and must outlive the
// task.
QCoro::Task<VatIdCheckResult> requestVatIdCheck(AppController &controller, VatId id)
{
    // Taken before the try block because the handlers need it: each result carries the key of the
    // number that was asked about.
    const QString key = id.key();
    try {
        const QJsonValue answer = co_await checkVatIdAtService(controller, id.countryCode, id.vatNumber);
        co_return resultFromAnswer(asMap(answer), id);
    } catch (const ApiError &error) {
        co_return errorResult(key, apiErrorText(error));
    } catch (...) {
        co_return errorResult(key, vatIdCheckUnavailableText());
    }
}

} // namespace torvana
