/*
 * Checks the rules for who has access to a company: reading entries from the service, ordering and
 * merging the team, recognising the viewer and the last owner, validating a new address and
 * wording errors. All of it is plain function calls on values, with no window or service involved.
 * Most tests share a team of one owner and one member built anew for each call, so changing it in
 * one test does not reach another. Roles, user ids and addresses are kept apart in the checks,
 * because each rule relies on a different one of them.
 */
#include "company/company_access.h"
#include "core/api_error.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;

// Both enums serve as column types in errorNotice_data, which needs them known to Qt's meta type
// system.
Q_DECLARE_METATYPE(torvana::FeedbackSeverity)
Q_DECLARE_METATYPE(torvana::CompanyAccessChange)

namespace {

CompanyAccessEntry accessEntry(qint64 userId, const QString &email, const QString &displayName,
                               CompanyAccessRole role)
{
    return CompanyAccessEntry{userId, email, displayName, role};
}

// Exactly one owner, which the last-owner test relies on. The second entry has no display name and
// an address in mixed case, so that address checks have to ignore case.
QList<CompanyAccessEntry> accessTeam()
{
    return {accessEntry(7, "anna@example.at", "Anna Huber", CompanyAccessRole::owner),
            accessEntry(8, "Max.Berger@Example.at", "", CompanyAccessRole::member)};
}

} // namespace

class TestCompanyAccess : public QObject
{
    Q_OBJECT

private slots:
    void roleFromService_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // A yes or no is enough, since any value that is not understood as owner ends up without
        // owner rights.
        QTest::addColumn<bool>("owner");
        QTest::newRow("OWNER") << QJsonValue("OWNER") << true;
        // The text is trimmed and compared without regard to case before it is judged.
        QTest::newRow("lower case with blanks") << QJsonValue("  owner ") << true;
        QTest::newRow("mixed case") << QJsonValue("Owner") << true;
        QTest::newRow("MEMBER") << QJsonValue("MEMBER") << false;
        QTest::newRow("other role") << QJsonValue("ADMIN") << false;
        QTest::newRow("empty") << QJsonValue("") << false;
        // A missing or non-text value is not an error; it simply does not give the owner role.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("number") << QJsonValue(1) << false;
    }
    void roleFromService()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, owner);
        QCOMPARE(companyAccessRoleFrom(value) == CompanyAccessRole::owner, owner);
    }

    void entryFromMapTrimsAndLabels()
    {
        // The role is missing here and becomes member, the blank display name is trimmed to
        // nothing, and the extra companyId has no effect.
        const CompanyAccessEntry entry = CompanyAccessEntry::fromMap(QJsonObject{
            {"userId", 12}, {"email", " lena@firma.at "}, {"displayName", "  "}, {"companyId", 3}});
        QCOMPARE(entry, accessEntry(12, "lena@firma.at", "", CompanyAccessRole::member));
        // Without a display name the label falls back to the e-mail address.
        QCOMPARE(entry.label(), QStringLiteral("lena@firma.at"));
        // An empty object still gives an entry, with 0 standing for the absent user id.
        QCOMPARE(CompanyAccessEntry::fromMap(QJsonObject{}).userId, 0);
    }

    void sortPutsOwnersFirstAndIgnoresCase()
    {
        const QList<CompanyAccessEntry> sorted = sortCompanyAccesses(
            {accessEntry(1, "zora@x.at", "zora", CompanyAccessRole::member),
             accessEntry(2, "b@x.at", "Bernd", CompanyAccessRole::member),
             accessEntry(3, "yvonne@x.at", "yvonne", CompanyAccessRole::owner),
             accessEntry(4, "Carla@x.at", "", CompanyAccessRole::member), // sorts by e-mail
             accessEntry(5, "a@x.at", "Xaver", CompanyAccessRole::owner)});
        QList<qint64> ids;
        for (const CompanyAccessEntry &entry : sorted)
            ids << entry.userId;
        // Owners come first, Xaver before yvonne. The members follow by label: Bernd, then Carla
        // under her address because she has no name, then zora.
        QCOMPARE(ids, (QList<qint64>{5, 3, 2, 4, 1}));
    }

    void mergeReplacesOrAppends()
    {
        QList<CompanyAccessEntry> team = accessTeam();
        // User 8 is in the team already, so the entry is replaced and the size stays at two,
        // although the new one differs in name, role and spelling of the address.
        team = mergeCompanyAccess(team,
                                  accessEntry(8, "max.berger@example.at", "Max", CompanyAccessRole::owner));
        QCOMPARE(team.size(), 2);
        QCOMPARE(team.at(1).displayName, QStringLiteral("Max")); // Anna before Max among owners
        QCOMPARE(team.at(1).role, CompanyAccessRole::owner);
        // Adam would lead by name, but as a member he goes behind both owners. The merged list is
        // therefore sorted again and not merely extended.
        team = mergeCompanyAccess(team, accessEntry(9, "a@b.at", "Adam", CompanyAccessRole::member));
        QCOMPARE(team.size(), 3);
        QCOMPARE(team.last().userId, 9);
    }

    void viewer_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << QJsonObject{{"id", 7}} << true << true;
        QTest::newRow("member") << QJsonObject{{"id", 8}} << true << false;
        QTest::newRow("not in the list") << QJsonObject{{"id", 99}} << true << false;
        // The address is that of the owner, yet it does not count: the viewer is recognised by
        // user id alone.
        QTest::newRow("user without id") << QJsonObject{{"email", "anna@example.at"}} << true << false;
        QTest::newRow("no user") << QJsonObject{} << false << false;
    }
    void viewer()
    {
        QFETCH(QJsonObject, user);
        QFETCH(bool, hasUser);
        QFETCH(bool, owner);
        // No signed-in user is passed as an absent value, which is a different case from a user
        // object without an id.
        const std::optional<QJsonObject> signedIn = hasUser ? std::optional(user) : std::nullopt;
        QCOMPARE(CompanyTeamViewer::of(signedIn, accessTeam()).isOwner(), owner);
    }

    void lastOwner()
    {
        QList<CompanyAccessEntry> team = accessTeam();
        // Anna is the only owner, so she is the last one. Max is not, as the rule applies to
        // owners and he is a member.
        QVERIFY(isLastCompanyOwner(team.at(0), team));
        QVERIFY(!isLastCompanyOwner(team.at(1), team));
        // With a second owner neither is the last, so either could leave the role.
        team[1].role = CompanyAccessRole::owner;
        QVERIFY(!isLastCompanyOwner(team.at(0), team));
        QVERIFY(!isLastCompanyOwner(team.at(1), team));
    }

    void newMemberEmail_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // The rules apply in this order: something must be entered, it must look like an address,
        // and it must not be in the team yet.
        const QString empty = "Bitte gib eine E-Mail-Adresse ein.";
        const QString invalid = "Bitte gib eine gültige E-Mail-Adresse ein.";
        const QString duplicate =
            "Dieser Benutzer ist bereits im Team. Ändere die Rolle direkt in der Liste.";
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("blanks") << "   " << empty;
        QTest::newRow("no at") << "lena.firma.at" << invalid;
        QTest::newRow("nothing before at") << "@firma.at" << invalid;
        // The part after the @ needs a dot with text on both sides; the next two rows leave out
        // one side each.
        QTest::newRow("no dot after at") << "lena@firma" << invalid;
        QTest::newRow("dot at the end") << "lena@firma." << invalid;
        QTest::newRow("dot right after at") << "lena@.at" << invalid;
        QTest::newRow("two at signs") << "lena@x@firma.at" << invalid;
        QTest::newRow("blank inside") << "lena maier@firma.at" << invalid;
        QTest::newRow("listed, other case") << " max.berger@EXAMPLE.at " << duplicate;
        QTest::newRow("listed owner") << "ANNA@example.at" << duplicate;
        // Blanks around the address and capitals in it are accepted; neither is a reason to
        // refuse.
        QTest::newRow("fine") << "  Lena.Maier@Firma.at "
                              << "";
    }
    void newMemberEmail()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        QCOMPARE(validateNewMemberEmail(input, accessTeam()).value_or(QString()), message);
    }

    void errorNotice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<CompanyAccessChange>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<FeedbackSeverity>("severity");
        const QString lastOwner =
            "Dieses Unternehmen braucht mindestens einen Owner. Ernenne zuerst einen weiteren Owner.";
        const QString noAccount = "Für diese E-Mail-Adresse wurde kein Torvana-Konto gefunden.";
        const QString onlyOwner = "Nur ein Owner darf Rollen ändern oder Zugriffe entfernen.";
        using C = CompanyAccessChange;
        QTest::newRow("last-owner code, 422")
            << 422 << "LAST_COMPANY_OWNER_REQUIRED" << C::removal << lastOwner << FeedbackSeverity::warning;
        // The code outranks the status: with it a 403 reports the missing owner, while the plain
        // 403 below reports missing rights.
        QTest::newRow("last-owner code, 403") << 403 << "LAST_COMPANY_OWNER_REQUIRED" << C::roleChange
                                              << lastOwner << FeedbackSeverity::warning;
        // A 409 gives the last-owner text even without the code.
        QTest::newRow("409") << 409 << "" << C::roleChange << lastOwner << FeedbackSeverity::warning;
        QTest::newRow("403") << 403 << "" << C::add << onlyOwner << FeedbackSeverity::error;
        // The same status means different things: on adding, 404 says there is no account for the
        // address, while on the other changes it leads to the general failure text.
        QTest::newRow("404 on adding") << 404 << "" << C::add << noAccount << FeedbackSeverity::warning;
        QTest::newRow("404 on a role change")
            << 404 << "" << C::roleChange << "Die Rolle konnte nicht gespeichert werden."
            << FeedbackSeverity::error;
        QTest::newRow("404 on removal")
            << 404 << "" << C::removal << "Der Zugriff konnte nicht entfernt werden."
            << FeedbackSeverity::error;
        // Adding has no failure text of its own and shares the one for saving a role.
        QTest::newRow("other on adding")
            << 500 << "" << C::add << "Die Rolle konnte nicht gespeichert werden." << FeedbackSeverity::error;
        // A code that is not about the last owner gets its own wording here and not the general
        // text for removals.
        QTest::newRow("other code on removal")
            << 422 << "VALIDATION_FAILED" << C::removal << "Bitte prüfe die markierten Eingaben."
            << FeedbackSeverity::error;
    }
    void errorNotice()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(CompanyAccessChange, change);
        QFETCH(QString, text);
        QFETCH(FeedbackSeverity, severity);
        // The message of the error itself is not expected in any row, so it must not reach the
        // notice. An empty code column stands for an error without a code.
        const ApiError error(QStringLiteral("Nicht gefunden."), status,
                             code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        // The function takes an exception pointer, the form in which a caught error can be passed
        // on, so the error is wrapped without being thrown here.
        const AppNotice notice = companyAccessErrorNotice(std::make_exception_ptr(error), change);
        QCOMPARE(notice.message, text);
        QCOMPARE(notice.severity, severity);
    }
};

QTEST_MAIN(TestCompanyAccess)
#include "tst_company_access.moc"
