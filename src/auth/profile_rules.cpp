/*
 * Holds the stateless rules of the user's profile and sign-in data: it checks input, builds the
 * request body and turns stored records into the words shown. Profile texts are trimmed both when
 * compared with the stored user and when sent, so blanks at the ends neither count as a change nor
 * reach the body. The two checks return the first problem as a message, or nothing when the input
 * passes. The label functions fall back to a fixed word where a value is missing or unknown.
 */
#include "auth/profile_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"

#include <QRegularExpression>

namespace torvana {

namespace {

QString userText(const QJsonObject &user, const char *key)
{
    return asString(user.value(QLatin1String(key))).trimmed();
}

// Text that is empty after trimming becomes a JSON null, not an empty string.
QJsonValue trimmedOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

QString profileAccountSubtitle(const QString &email, const QString &provider)
{
    // Case and outer blanks do not matter here, so " google " still matches. An unknown provider
    // adds no part, and the separator appears only when both parts are there.
    const QString normalized = provider.trimmed().toUpper();
    QString label;
    if (normalized == QLatin1String("GOOGLE"))
        label = QStringLiteral("Google");
    else if (normalized == QLatin1String("APPLE"))
        label = QStringLiteral("Apple");
    QStringList parts;
    if (!email.trimmed().isEmpty())
        parts << email.trimmed();
    if (!label.isEmpty())
        parts << QStringLiteral("Anmeldung über ") + label;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> profileFieldLengthError(const QString &titleBefore, const QString &firstName,
                                               const QString &lastName, const QString &titleAfter)
{
    // The array holds pointers, so the four strings are not copied. Its order decides which field
    // is reported first, though the message gives just the limit.
    const std::pair<const QString *, int> limits[] = {{&titleBefore, kTitleMaxLength},
                                                      {&firstName, kFirstNameMaxLength},
                                                      {&lastName, kLastNameMaxLength},
                                                      {&titleAfter, kTitleMaxLength}};
    for (const auto &[text, limit] : limits) {
        // A text of exactly the limit passes. The size counts UTF-16 units after trimming, so a
        // character outside the basic plane, such as many emoji, counts as two.
        if (text->trimmed().size() > limit)
            return QStringLiteral("Maximal %1 Zeichen.").arg(limit);
    }
    return std::nullopt;
}

// Empty parts are skipped, so "Dr.", "", "Muster" and "MSc" give "Dr. Muster MSc" without a double
// blank. The display name, the e-mail and the fixed word are tried in turn only when all four
// parts are empty.
QString profilePreviewName(const ProfileNames &names, const QString &displayName, const QString &email)
{
    QStringList parts;
    for (const QString &part : {names.titleBefore, names.firstName, names.lastName, names.titleAfter}) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    if (!displayName.trimmed().isEmpty())
        return displayName.trimmed();
    if (!email.trimmed().isEmpty())
        return email.trimmed();
    return QStringLiteral("Benutzer");
}

bool profileDiffers(const QString &salutation, const ProfileNames &names, const QJsonObject &user)
{
    if (salutation.trimmed() != userText(user, "salutation"))
        return true;
    return names.titleBefore.trimmed() != userText(user, "titleBefore") ||
           names.firstName.trimmed() != userText(user, "firstName") ||
           names.lastName.trimmed() != userText(user, "lastName") ||
           names.titleAfter.trimmed() != userText(user, "titleAfter");
}

// All five keys are inserted each time, so a field the user has cleared is sent as null and not
// left out.
QJsonObject profileRequestBody(const QString &salutation, const ProfileNames &names)
{
    QJsonObject body;
    body.insert(QStringLiteral("salutation"), trimmedOrNull(salutation));
    body.insert(QStringLiteral("titleBefore"), trimmedOrNull(names.titleBefore));
    body.insert(QStringLiteral("firstName"), trimmedOrNull(names.firstName));
    body.insert(QStringLiteral("lastName"), trimmedOrNull(names.lastName));
    body.insert(QStringLiteral("titleAfter"), trimmedOrNull(names.titleAfter));
    return body;
}

// The order of the checks decides which message appears. Without a password set, the current one
// is neither required nor compared. Passwords are not trimmed, so blanks count towards the 8
// characters and in both comparisons.
std::optional<QString> passwordChangeProblem(bool passwordSet, const QString &currentPassword,
                                             const QString &newPassword, const QString &repeatedPassword)
{
    if (passwordSet && currentPassword.isEmpty())
        return QStringLiteral("Bitte das aktuelle Passwort eingeben.");
    if (newPassword.size() < 8)
        return QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein.");
    if (passwordSet && newPassword == currentPassword)
        return QStringLiteral("Das neue Passwort muss sich vom aktuellen unterscheiden.");
    if (repeatedPassword != newPassword)
        return QStringLiteral("Die Passwörter stimmen nicht überein.");
    return std::nullopt;
}

QString compactCode(const QString &typed)
{
    // Static, so the pattern is built once. It matches blanks anywhere, not only at the ends: "123
    // 456" becomes "123456".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString code = typed;
    return code.remove(blanks);
}

// passkeyDate and loginHistoryDate both go through here and compare the result with "-", so
// another placeholder from the formatter would reach the user unchanged.
QString localDateTimeText(const QString &timestamp)
{
    return formatServiceDateTime(timestamp);
}

// An empty value gives the caller's own text for a passkey not used yet, while a value the
// formatter answers with "-" reads "Unbekannt".
QString passkeyDate(const QString &value, const QString &unused)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return unused;
    const QString shown = localDateTimeText(text);
    return shown == QLatin1String("-") ? QStringLiteral("Unbekannt") : shown;
}

QString passkeyName(const QJsonObject &passkey)
{
    const QString name = asString(passkey.value(QStringLiteral("name"))).trimmed();
    return name.isEmpty() ? QStringLiteral("Passkey") : name;
}

QString passkeyCountLabel(qsizetype count)
{
    return count == 0 ? QStringLiteral("Keine") : QStringLiteral("%1 aktiv").arg(count);
}

// Every type other than REGISTER reads as a sign-in, an empty one included.
QString loginEventLabel(const QString &eventType)
{
    return eventType == QLatin1String("REGISTER") ? QStringLiteral("Registrierung")
                                                  : QStringLiteral("Anmeldung");
}

// The match is exact, without the trimming and upper-casing of profileAccountSubtitle; every other
// value reads "E-Mail".
QString loginProviderLabel(const QString &provider)
{
    if (provider == QLatin1String("GOOGLE"))
        return QStringLiteral("Google");
    if (provider == QLatin1String("APPLE"))
        return QStringLiteral("Apple");
    return QStringLiteral("E-Mail");
}

// The country's name is preferred, then its ISO code, so a record with the code alone still shows
// a place.
QString loginLocationLabel(const QJsonObject &record)
{
    const QString country = asString(record.value(QStringLiteral("countryName")));
    if (!country.isEmpty())
        return country;
    const QString iso = asString(record.value(QStringLiteral("countryIsoCode")));
    if (!iso.isEmpty())
        return iso;
    return QStringLiteral("Ort unbekannt");
}

QString loginHistoryDate(const QJsonObject &record)
{
    // There is no check for an empty time as in passkeyDate; the value goes straight to the
    // formatter.
    const QString shown = localDateTimeText(asString(record.value(QStringLiteral("loggedInAt"))));
    return shown == QLatin1String("-") ? QStringLiteral("Unbekannt") : shown;
}

QString loginIpAddress(const QJsonObject &record)
{
    const QJsonValue ip = record.value(QStringLiteral("ipAddress"));
    // Only an absent value is replaced; a present one is shown without trimming.
    return isAbsent(ip) ? QStringLiteral("unbekannt") : asString(ip);
}

} // namespace torvana
