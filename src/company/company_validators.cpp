#include "company/company_validators.h"

#include "core/json_readers.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace torvana {

namespace {

using Re = QRegularExpression;

// White space as web forms see it: ASCII blanks and breaks, the no-break spaces, the
// Unicode space separators and the byte-order mark.
#define COMPANY_WS                                                                                           \
    "\\t\\n\\x{0B}\\f\\r "                                                                                   \
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"

const Re &companyWsRun()
{
    static const Re re(QStringLiteral("[" COMPANY_WS "]+"));
    return re;
}

const Re &companyEdgeWs()
{
    static const Re re(QStringLiteral("^[" COMPANY_WS "]+|[" COMPANY_WS "]+$"));
    return re;
}

bool companyHasWs(const QString &text)
{
    return companyWsRun().match(text).hasMatch();
}

const QHash<QString, int> &companyIbanLengths()
{
    static const QHash<QString, int> lengths = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
        {"BH", 22}, {"BR", 29}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18},
        {"DO", 28}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22},
        {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23},
        {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21},
        {"LT", 20}, {"LU", 20}, {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27},
        {"MT", 31}, {"MU", 30}, {"NL", 18}, {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25},
        {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
        {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}};
    return lengths;
}

// "{sequence}" or "{number}", optionally with ":" and zeros giving the width.
const Re &companySequencePlaceholder()
{
    static const Re re(QStringLiteral("\\{(?:sequence|number)(?::(0+))?\\}"));
    return re;
}

std::optional<QString> companyMessageUnless(bool ok, const char *message)
{
    if (ok)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace

QString trimCompanyText(const QString &text)
{
    return QString(text).remove(companyEdgeWs());
}

std::optional<QString> companyNameValidator(const QString &text)
{
    return companyMessageUnless(!trimCompanyText(text).isEmpty(), "Bitte gib einen Unternehmensnamen ein.");
}

std::optional<QString> customLegalFormValidator(const QString &text)
{
    return companyMessageUnless(!trimCompanyText(text).isEmpty(), "Bitte gib die Rechtsform ein.");
}

std::optional<QString> companyOptionalEmailValidator(const QString &text)
{
    static const Re email(QStringLiteral("^[^" COMPANY_WS "]+@[^" COMPANY_WS "]+\\.[^" COMPANY_WS "]+$"));
    const QString trimmed = trimCompanyText(text);
    return companyMessageUnless(trimmed.isEmpty() || email.match(trimmed).hasMatch(),
                                "Bitte gib eine gültige E-Mail-Adresse ein.");
}

std::optional<QString> companyWebsiteValidator(const QString &text)
{
    const QString website = normalizeCompanyWebsite(text);
    if (website.isEmpty())
        return std::nullopt;
    const auto refused = QStringLiteral("Bitte gib eine gültige Website ein.");
    if (website.size() > 255 || companyHasWs(website))
        return refused;
    const QUrl url(website, QUrl::StrictMode);
    if (!url.isValid())
        return refused;
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return refused;
    return std::nullopt;
}

std::optional<QString> companyHexColorValidator(const QString &text)
{
    static const Re colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString trimmed = trimCompanyText(text);
    return companyMessageUnless(trimmed.isEmpty() || colour.match(trimmed).hasMatch(),
                                "Bitte im Format #1463FF eingeben.");
}

std::optional<QString> companyNumberFormatValidator(const QString &text)
{
    const QString trimmed = trimCompanyText(text);
    return companyMessageUnless(trimmed.isEmpty() || companySequencePlaceholder().match(trimmed).hasMatch(),
                                "Muss {sequence} oder {number} enthalten.");
}

std::optional<QString> companyDueDaysValidator(const QString &text)
{
    static const Re whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = trimCompanyText(text);
    bool ok = false;
    const qlonglong days = whole.match(trimmed).hasMatch() ? trimmed.toLongLong(&ok) : 0;
    return companyMessageUnless(ok && days >= 0 && days <= 3650, "Bitte gib 0 bis 3650 Tage ein.");
}

std::optional<QString> companyBicValidator(const QString &text)
{
    static const Re bic(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    const QString normalized = normalizeCompanyIban(text);
    return companyMessageUnless(normalized.isEmpty() || bic.match(normalized).hasMatch(),
                                "Bitte gib einen gültigen BIC ein.");
}

std::optional<QString> companyIbanValidator(const QString &text)
{
    const QString normalized = normalizeCompanyIban(text);
    return companyMessageUnless(normalized.isEmpty() || isValidCompanyIban(normalized),
                                "Bitte gib eine gültige IBAN ein.");
}

std::optional<QString> companyInterestRateValidator(const QString &text)
{
    const QString trimmed = trimCompanyText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The same reading the save uses, so whatever passes is sent as typed.
    const double rate = asDouble(QJsonValue(trimmed), std::nan(""));
    return companyMessageUnless(std::isfinite(rate), "Bitte gib eine gültige Zahl ein.");
}

bool isValidCompanyIban(const QString &normalized)
{
    static const Re shape(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]+$"));
    if (!shape.match(normalized).hasMatch())
        return false;
    const auto listed = companyIbanLengths().constFind(normalized.left(2));
    if (listed != companyIbanLengths().constEnd()) {
        if (normalized.size() != *listed)
            return false;
    } else if (normalized.size() < 15 || normalized.size() > 34) {
        return false;
    }
    const QString rotated = normalized.mid(4) + normalized.left(4);
    int remainder = 0;
    for (const QChar c : rotated) {
        const ushort code = c.unicode();
        if (code >= '0' && code <= '9')
            remainder = (10 * remainder + (code - '0')) % 97;
        else if (code >= 'A' && code <= 'Z')
            remainder = (100 * remainder + code - 55) % 97;
        else
            return false;
    }
    return remainder == 1;
}

QString normalizeCompanyIban(const QString &text)
{
    return QString(text).remove(companyWsRun()).toUpper();
}

QString formatCompanyIban(const QString &text)
{
    const QString normalized = normalizeCompanyIban(text);
    QStringList groups;
    for (qsizetype at = 0; at < normalized.size(); at += 4)
        groups.append(normalized.mid(at, 4));
    return groups.join(QLatin1Char(' '));
}

QString normalizeCompanyWebsite(const QString &text)
{
    static const Re scheme(QStringLiteral("^https?://"), Re::CaseInsensitiveOption);
    const QString trimmed = trimCompanyText(text);
    if (trimmed.isEmpty() || scheme.match(trimmed).hasMatch())
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

QString numberFormatExample(const QString &format, const QString &fallback)
{
    QString example = trimCompanyText(format);
    if (example.isEmpty())
        example = fallback;
    example.replace(QStringLiteral("{yyyy}"), QStringLiteral("2026"));
    example.replace(QStringLiteral("{year}"), QStringLiteral("2026"));
    example.replace(QStringLiteral("{yy}"), QStringLiteral("26"));
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = companySequencePlaceholder().globalMatch(example);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += example.mid(from, match.capturedStart() - from);
        result += QStringLiteral("1").rightJustified(match.capturedLength(1), QLatin1Char('0'));
        from = match.capturedEnd();
    }
    result += example.mid(from);
    return result;
}

} // namespace torvana
