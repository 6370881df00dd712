/*
 * Exercises the draft store against fake preferences, from the user object to the key and on to
 * the stored text. A user yields a scope; scope, company and kind together yield the key under
 * which a draft is written, read and cleared. Older drafts lie under one legacy key per kind, and
 * the tests follow when these are moved, dropped or deleted. Each test that stores something
 * builds its own FakePreferences, so no entry carries over between rows.
 */
#include "core/app_draft_store.h"
#include "core/storage_error.h"
#include "support/await.h"
#include "support/fake_stores.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using torvana::test::await;
using torvana::test::awaitError;
using torvana::test::FakePreferences;

namespace {

// Holds both an id and an e-mail, so the first scope row also shows that the id is preferred.
const QJsonObject kAnna{{QStringLiteral("id"), 7},
                        {QStringLiteral("email"), QStringLiteral("anna@example.at")}};
const QJsonObject kBert{{QStringLiteral("id"), 8}};
// SHA-256 of "id:7", first 24 hex digits.
const QString kAnnaScope = QStringLiteral("cbf7819ddb9b767284c9a6a2");

// Spells the key out by hand instead of asking keyFor, so a changed format fails here; stored
// drafts would no longer be found under it. For company 5 and offer it ends in ".5.offer".
QString annaKey(qint64 companyId, const QString &kind)
{
    return QStringLiteral("torvana.draft.v2.%1.%2.%3").arg(kAnnaScope).arg(companyId).arg(kind);
}

} // namespace

// Qt Test feeds a slot from the slot of the same name ending in _data, one run per row.
class TestAppDraftStore : public QObject
{
    Q_OBJECT

private slots:
    void userScope_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("scope");
        // A null string stands for no scope. An empty literal would not do, since the check asks
        // isNull().
        const QString none;
        QTest::newRow("id") << kAnna << kAnnaScope;
        QTest::newRow("userId without id") << QJsonObject{{QStringLiteral("userId"), 7}} << kAnnaScope;
        // Text is trimmed and hashed like the number, so " 7 " and 7 both become "id:7".
        QTest::newRow("id as text with blanks")
            << QJsonObject{{QStringLiteral("id"), QStringLiteral(" 7 ")}} << kAnnaScope;
        QTest::newRow("null id falls back to userId")
            << QJsonObject{{QStringLiteral("id"), QJsonValue::Null}, {QStringLiteral("userId"), 7}}
            << kAnnaScope;
        // SHA-256 of "email:anna@example.at".
        QTest::newRow("e-mail") << QJsonObject{{QStringLiteral("email"), QStringLiteral("anna@example.at")}}
                                << QStringLiteral("ab8b3d3ae519ce0425232231");
        // Trimmed and lower-cased before hashing, so a different spelling does not split one
        // user's drafts.
        QTest::newRow("e-mail in capitals")
            << QJsonObject{{QStringLiteral("email"), QStringLiteral(" Anna@Example.AT ")}}
            << QStringLiteral("ab8b3d3ae519ce0425232231");
        QTest::newRow("nothing") << QJsonObject{{QStringLiteral("name"), QStringLiteral("Anna")}} << none;
        // A blank address must not be hashed, or all such users would share one scope.
        QTest::newRow("blank e-mail") << QJsonObject{{QStringLiteral("email"), QStringLiteral("  ")}} << none;
    }

    void userScope()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, scope);
        QCOMPARE(AppDraftStore::userScope(user),
                 scope.isNull() ? std::nullopt : std::optional<QString>(scope));
    }

    void keyNeedsScopeAndCompany_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<std::optional<qint64>>("companyId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user and company")
            << kAnna << std::optional<qint64>(5) << annaKey(5, QStringLiteral("offer"));
        QTest::newRow("no company") << kAnna << std::optional<qint64>() << QString();
        // Company 0 counts as no company, just like an empty optional.
        QTest::newRow("company 0") << kAnna << std::optional<qint64>(0) << QString();
        QTest::newRow("no scope") << QJsonObject() << std::optional<qint64>(5) << QString();
    }

    // Without a key nothing is stored; only the legacy draft goes.
    void keyNeedsScopeAndCompany()
    {
        QFETCH(QJsonObject, user);
        QFETCH(std::optional<qint64>, companyId);
        QFETCH(QString, expected);
        FakePreferences preferences;
        const QString legacy = AppDraftStore::legacyKey(AppDraftKind::offer);

        QCOMPARE(AppDraftStore::keyFor(user, companyId, AppDraftKind::offer),
                 expected.isNull() ? std::nullopt : std::optional<QString>(expected));

        // Gives write a legacy draft to remove; it must go in the rows without a key too.
        preferences.setText(legacy, QStringLiteral("{}"));
        await(AppDraftStore::write(preferences, user, companyId, AppDraftKind::offer,
                                   QStringLiteral("{\"form\":{}}")));
        QCOMPARE(preferences.keys(), expected.isNull() ? QStringList() : QStringList{expected});
        QCOMPARE(await(AppDraftStore::read(preferences, user, companyId, AppDraftKind::offer)),
                 expected.isNull() ? std::nullopt : std::optional<QString>(QStringLiteral("{\"form\":{}}")));

        // Seeded again because write has already removed it; clear must delete this entry and the
        // draft itself.
        preferences.setText(legacy, QStringLiteral("{}"));
        await(AppDraftStore::clear(preferences, user, companyId, AppDraftKind::offer));
        QVERIFY(preferences.keys().isEmpty());
    }

    // The names are part of stored keys, so renaming a kind would orphan existing drafts. The
    // offer segment is checked where annaKey is used.
    void kindsHaveTheirOwnKeys()
    {
        QCOMPARE(key(AppDraftKind::invoice), QStringLiteral("invoice"));
        QCOMPARE(key(AppDraftKind::customer), QStringLiteral("customer"));
        QCOMPARE(AppDraftStore::legacyKey(AppDraftKind::invoice),
                 QStringLiteral("moravel.invoice.new.draft"));
        QCOMPARE(AppDraftStore::legacyKey(AppDraftKind::offer), QStringLiteral("moravel.offer.new.draft"));
        QCOMPARE(AppDraftStore::legacyKey(AppDraftKind::customer),
                 QStringLiteral("moravel.customer.new.draft"));
    }

    // legacyText is placed under the legacy key, current under the new one if set; expected is
    // what read returns for the selected company.
    void legacyDraftMigration_data()
    {
        QTest::addColumn<QString>("legacyText");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<std::optional<QString>>("expected");

        const QString forFive = QStringLiteral("{\"selectedCompanyId\":5,\"form\":{}}");
        const QString formFive = QStringLiteral("{\"form\":{\"companyId\":5}}");
        const QString current = QStringLiteral("{\"selectedCompanyId\":5,\"form\":{\"x\":1}}");
        const std::optional<QString> none;
        QTest::newRow("same company moves") << forFive << none << qint64(5) << std::optional(forFive);
        // The draft names company 5 but 6 is selected: nothing is returned and the legacy entry is
        // deleted all the same.
        QTest::newRow("other company is dropped") << forFive << none << qint64(6) << none;
        QTest::newRow("company inside the form") << formFive << none << qint64(5) << std::optional(formFive);
        QTest::newRow("no company is dropped")
            << QStringLiteral("{\"form\":{}}") << none << qint64(5) << none;
        QTest::newRow("unreadable is dropped") << QStringLiteral("{oops") << none << qint64(5) << none;
        QTest::newRow("current draft wins")
            << forFive << std::optional(current) << qint64(5) << std::optional(current);
        // A draft of blanks counts as none: the legacy text is returned and replaces the blank
        // under the new key.
        QTest::newRow("blank current falls back")
            << forFive << std::optional(QStringLiteral(" ")) << qint64(5) << std::optional(forFive);
    }

    void legacyDraftMigration()
    {
        QFETCH(QString, legacyText);
        QFETCH(std::optional<QString>, current);
        QFETCH(qint64, selected);
        QFETCH(std::optional<QString>, expected);
        FakePreferences preferences;
        const QString legacy = AppDraftStore::legacyKey(AppDraftKind::offer);
        preferences.setText(legacy, legacyText);
        if (current)
            preferences.setText(annaKey(selected, QStringLiteral("offer")), *current);

        QCOMPARE(await(AppDraftStore::read(preferences, kAnna, selected, AppDraftKind::offer)), expected);
        // Holds in every row, even where the current draft wins or nothing is returned.
        QVERIFY(!preferences.values.contains(legacy));
        // A moved draft stays under the new key for the next read.
        if (expected)
            QCOMPARE(preferences.text(annaKey(selected, QStringLiteral("offer"))), expected);
    }

    void clearForUserLeavesOtherUsers()
    {
        FakePreferences preferences;
        await(AppDraftStore::write(preferences, kAnna, 5, AppDraftKind::invoice, QStringLiteral("a")));
        await(AppDraftStore::write(preferences, kAnna, 6, AppDraftKind::customer, QStringLiteral("b")));
        await(AppDraftStore::write(preferences, kBert, 5, AppDraftKind::invoice, QStringLiteral("c")));
        // The legacy key carries no user, so clearing Anna's drafts takes it along.
        preferences.setText(AppDraftStore::legacyKey(AppDraftKind::customer), QStringLiteral("{}"));
        preferences.setText(QStringLiteral("torvana.readDashboardNotifications"), QStringLiteral("x"));

        await(AppDraftStore::clearForUser(preferences, kAnna));

        // The hash is Bert's scope. The list is compared in order, and the outer parentheses keep
        // its commas from splitting the macro's arguments.
        QCOMPARE(preferences.keys(),
                 (QStringList{QStringLiteral("torvana.draft.v2.2e77782a20a1031728276685.5.invoice"),
                              QStringLiteral("torvana.readDashboardNotifications")}));
    }

    void preferenceFailuresReachTheCaller()
    {
        FakePreferences preferences;
        // Both calls must end in StorageError; a read that returned no draft instead would hide
        // the failure.
        preferences.failing = true;
        QVERIFY(awaitError<StorageError>(AppDraftStore::read(preferences, kAnna, 5, AppDraftKind::invoice)));
        QVERIFY(awaitError<StorageError>(
            AppDraftStore::write(preferences, kAnna, 5, AppDraftKind::invoice, "x")));
    }
};

QTEST_MAIN(TestAppDraftStore)
#include "tst_app_draft_store.moc"
