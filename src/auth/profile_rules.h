#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// The rules of the account page that need no widgets: names, limits, request bodies,
// the local password checks and the texts of passkeys and sign-ins.

// The profile's editable names as typed.
struct ProfileNames
{
    QString titleBefore;
    QString firstName;
    QString lastName;
    QString titleAfter;
};

inline constexpr int kTitleMaxLength = 40;
inline constexpr int kFirstNameMaxLength = 80;
inline constexpr int kLastNameMaxLength = 100;

// The e-mail and, for Google or Apple accounts, how the user signs in, joined by " · ".
QString profileAccountSubtitle(const QString &email, const QString &provider);
// The message for the first name over its limit (trimmed), none when all fit.
std::optional<QString> profileFieldLengthError(const QString &titleBefore, const QString &firstName,
                                               const QString &lastName, const QString &titleAfter);
// The joined names; else the display name, the e-mail or "Benutzer".
QString profilePreviewName(const ProfileNames &names, const QString &displayName, const QString &email);
// Whether the salutation or a name differs from the stored user, compared trimmed.
bool profileDiffers(const QString &salutation, const ProfileNames &names, const QJsonObject &user);
// The body of a profile save: trimmed names, null for empty ones and for no salutation.
QJsonObject profileRequestBody(const QString &salutation, const ProfileNames &names);

// The first local objection to a password change, none when it may be sent.
std::optional<QString> passwordChangeProblem(bool passwordSet, const QString &currentPassword,
                                             const QString &newPassword, const QString &repeatedPassword);

// A typed one-time code with every blank removed.
QString compactCode(const QString &typed);

// A service timestamp in local time, "dd.MM.yyyy HH:mm"; "-" when it does not read.
QString localDateTimeText(const QString &timestamp);
// A passkey's date; `unused` when it has none, "Unbekannt" when it does not read.
QString passkeyDate(const QString &value, const QString &unused = QStringLiteral("Unbekannt"));
QString passkeyName(const QJsonObject &passkey);
QString passkeyCountLabel(qsizetype count);

QString loginEventLabel(const QString &eventType);
QString loginProviderLabel(const QString &provider);
QString loginLocationLabel(const QJsonObject &record);
QString loginHistoryDate(const QJsonObject &record);
QString loginIpAddress(const QJsonObject &record);

} // namespace torvana
