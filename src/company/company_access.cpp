/*
 * Holds the rules for a company's team list, with no requests and no widgets of its own. Entries
 * are parsed from JSON with trimmed texts, and sorting, merging, the viewer lookup and the checks
 * then work on lists of them. List functions take their input by value and return a new list, so
 * the caller's list stays as it was until the result is assigned. Failed changes are turned into a
 * notice for the user here too.
 */
#include "company/company_access.h"

#include "core/api_error.h"
#include "core/json_readers.h"
#include "kit/error_messages.h"

#include <QRegularExpression>

#include <algorithm>

namespace torvana {

CompanyAccessRole companyAccessRoleFrom(const QJsonValue &value)
{
    // Falling back to member means that a missing or unknown role never grants owner rights.
    return asString(value).trimmed().toUpper() == QLatin1String("OWNER") ? CompanyAccessRole::owner
                                                                         : CompanyAccessRole::member;
}

QString companyAccessRoleValue(CompanyAccessRole role)
{
    return role == CompanyAccessRole::owner ? QStringLiteral("OWNER") : QStringLiteral("MEMBER");
}

QString companyAccessRoleLabel(CompanyAccessRole role)
{
    return role == CompanyAccessRole::owner ? QStringLiteral("Owner") : QStringLiteral("Mitglied");
}

// Trimming here matters later: a display name of blanks becomes empty, so label() falls back to
// the e-mail, and the duplicate check compares addresses without stray blanks.
CompanyAccessEntry CompanyAccessEntry::fromMap(const QJsonObject &map)
{
    CompanyAccessEntry entry;
    entry.userId = asInt(map.value(QStringLiteral("userId")));
    entry.email = asString(map.value(QStringLiteral("email"))).trimmed();
    entry.displayName = asString(map.value(QStringLiteral("displayName"))).trimmed();
    entry.role = companyAccessRoleFrom(map.value(QStringLiteral("role")));
    return entry;
}

QString CompanyAccessEntry::label() const
{
    return displayName.isEmpty() ? email : displayName;
}

QList<CompanyAccessEntry> sortCompanyAccesses(QList<CompanyAccessEntry> entries)
{
    // Member "anna", owner "Zoe" and member "Ben" come out as Zoe, anna, Ben. The sort is stable,
    // so entries with equal role and label keep their order. Labels compare by character code and
    // not by language rules, which puts "ärzte" after "zoe".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CompanyAccessEntry &a, const CompanyAccessEntry &b) {
                         if (a.role != b.role)
                             return a.role == CompanyAccessRole::owner;
                         return a.label().toLower() < b.label().toLower();
                     });
    return entries;
}

QList<CompanyAccessEntry> mergeCompanyAccess(QList<CompanyAccessEntry> entries,
                                             const CompanyAccessEntry &saved)
{
    // Entries are matched by user id, so a changed name or address still replaces the old entry.
    // Sorting again is needed because a new role or label can move it.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const CompanyAccessEntry &entry) {
        return entry.userId == saved.userId;
    });
    if (found != entries.end())
        *found = saved;
    else
        entries.append(saved);
    return sortCompanyAccesses(std::move(entries));
}

int companyOwnerCount(const QList<CompanyAccessEntry> &entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const CompanyAccessEntry &entry) {
        return entry.role == CompanyAccessRole::owner;
    }));
}

// Without a user or an id the viewer stays empty, and isOwner() and isSelf() are both false. A
// user who is not in the list has an id but no access, so only isOwner() is sure to be false.
CompanyTeamViewer CompanyTeamViewer::of(const std::optional<QJsonObject> &user,
                                        const QList<CompanyAccessEntry> &entries)
{
    CompanyTeamViewer viewer;
    if (!user)
        return viewer;
    const QJsonValue id = user->value(QStringLiteral("id"));
    // Checked before the conversion so that a missing id leaves userId empty instead of becoming a
    // number that might match an entry.
    if (id.isUndefined() || id.isNull())
        return viewer;
    viewer.userId = asInt(id);
    for (const CompanyAccessEntry &entry : entries) {
        if (entry.userId == *viewer.userId) {
            viewer.access = entry;
            break;
        }
    }
    return viewer;
}

bool isLastCompanyOwner(const CompanyAccessEntry &entry, const QList<CompanyAccessEntry> &entries)
{
    // With two owners the count is 2 and either may be changed; with one the answer is true for
    // that owner. Members never count as last owner.
    return entry.role == CompanyAccessRole::owner && companyOwnerCount(entries) <= 1;
}

std::optional<QString> validateNewMemberEmail(const QString &input, const QList<CompanyAccessEntry> &entries)
{
    const QString email = input.trimmed();
    if (email.isEmpty())
        return QStringLiteral("Bitte gib eine E-Mail-Adresse ein.");
    // No blank anywhere, one at sign after at least one character, and a dot inside the domain.
    static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    // "a@b" fails here because the domain has no dot.
    if (!address.match(email).hasMatch())
        return QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    // Both sides are lower-cased, so an address typed in capitals still finds its existing entry.
    const QString wanted = email.toLower();
    for (const CompanyAccessEntry &entry : entries) {
        if (entry.email.toLower() == wanted)
            return QStringLiteral(
                "Dieser Benutzer ist bereits im Team. Ändere die Rolle direkt in der Liste.");
    }
    return std::nullopt;
}

// Rethrows the error to learn its type, so it must not be null. The order of the checks counts:
// the error code comes before the status, so a missing last owner is named whatever status arrives
// with it.
AppNotice companyAccessErrorNotice(const std::exception_ptr &error, CompanyAccessChange change)
{
    const QString fallback = change == CompanyAccessChange::removal
                                 ? QStringLiteral("Der Zugriff konnte nicht entfernt werden.")
                                 : QStringLiteral("Die Rolle konnte nicht gespeichert werden.");
    const QString lastOwner = QStringLiteral(
        "Dieses Unternehmen braucht mindestens einen Owner. Ernenne zuerst einen weiteren Owner.");
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &apiError) {
        if (apiError.code == QLatin1String("LAST_COMPANY_OWNER_REQUIRED"))
            return {lastOwner, FeedbackSeverity::warning};
        if (apiError.statusCode == 403)
            return {QStringLiteral("Nur ein Owner darf Rollen ändern oder Zugriffe entfernen."),
                    FeedbackSeverity::error};
        if (apiError.statusCode == 404 && change == CompanyAccessChange::add)
            return {QStringLiteral("Für diese E-Mail-Adresse wurde kein Torvana-Konto gefunden."),
                    FeedbackSeverity::warning};
        // A conflict without the specific code is also read as the last owner case.
        if (apiError.statusCode == 409)
            return {lastOwner, FeedbackSeverity::warning};
    } catch (...) {
    }
    // Reached by errors of other types and by API errors that matched no case above, such as a 404
    // on a removal.
    return {userFacingErrorMessage(error, fallback), FeedbackSeverity::error};
}

} // namespace torvana
