#pragma once

#include "kit/feedback.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace torvana {

// The two roles of a company account's members; any other role value counts as a member.
enum class CompanyAccessRole { owner, member };

// "OWNER" in any letter case and with blanks around gives the owner; anything else a member.
CompanyAccessRole companyAccessRoleFrom(const QJsonValue &value);
inline CompanyAccessRole companyAccessRoleFrom(const QString &value)
{
    return companyAccessRoleFrom(QJsonValue(value));
}
// "OWNER" or "MEMBER", as the service spells it.
QString companyAccessRoleValue(CompanyAccessRole role);
// "Owner" or "Mitglied".
QString companyAccessRoleLabel(CompanyAccessRole role);

// One user's access to a company.
struct CompanyAccessEntry
{
    qint64 userId = 0;
    QString email;
    QString displayName;
    CompanyAccessRole role = CompanyAccessRole::member;

    static CompanyAccessEntry fromMap(const QJsonObject &map);
    // The display name, or the e-mail address without one.
    QString label() const;
    bool operator==(const CompanyAccessEntry &) const = default;
};

// Owners first; within a role by lower-cased label.
QList<CompanyAccessEntry> sortCompanyAccesses(QList<CompanyAccessEntry> entries);

// Replaces the entry of the saved user or appends it, and sorts again.
QList<CompanyAccessEntry> mergeCompanyAccess(QList<CompanyAccessEntry> entries,
                                             const CompanyAccessEntry &saved);

int companyOwnerCount(const QList<CompanyAccessEntry> &entries);

// What the signed-in user may do on the team page.
struct CompanyTeamViewer
{
    std::optional<qint64> userId;
    std::optional<CompanyAccessEntry> access;

    static CompanyTeamViewer of(const std::optional<QJsonObject> &user,
                                const QList<CompanyAccessEntry> &entries);
    bool isOwner() const { return access && access->role == CompanyAccessRole::owner; }
    bool isSelf(const CompanyAccessEntry &entry) const { return userId && entry.userId == *userId; }
};

// An owner who is the only one left cannot be changed or removed.
bool isLastCompanyOwner(const CompanyAccessEntry &entry, const QList<CompanyAccessEntry> &entries);

// Null when the address may be added, else the message under the input. The input is
// trimmed; an address that already has access (in any letter case) is refused.
std::optional<QString> validateNewMemberEmail(const QString &input, const QList<CompanyAccessEntry> &entries);

// Which change failed: only adding reads a 404 as an address without an account.
enum class CompanyAccessChange { add, roleChange, removal };

// The snack of a failed access change.
AppNotice companyAccessErrorNotice(const std::exception_ptr &error, CompanyAccessChange change);

} // namespace torvana
