/*
 * Checks how the session record moves between two fake stores, the secure storage and the older
 * preferences. Each test plants text directly in the fakes, runs save, load or clear on the store
 * and then looks at what the fakes hold. The rules under test: the secure storage is read first, a
 * record found in the preferences is moved over, no copy stays behind in the preferences, and a
 * failing store never reaches the caller as an error.
 */
#include "core/session_store.h"
#include "support/await.h"
#include "support/fake_stores.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using torvana::test::await;
using torvana::test::FakePreferences;
using torvana::test::FakeSecureStorage;

namespace {

// The tests reach into the fakes under this key, so it has to be the one SessionStore itself uses.
const QString kKey = QStringLiteral("torvana.session");

// Compact text with the keys in QJsonObject's sorted order, so equal records give equal strings.
// The checks on stored text therefore also require the store to write compact JSON.
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

const QJsonObject kRecord{{QStringLiteral("token"), QStringLiteral("secret-token")},
                          {QStringLiteral("selectedCompanyId"), 5}};

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test and each data row, so every one starts with empty fakes.
    // The test keeps its own pointers to them to plant values and look inside.
    void init()
    {
        m_secure = std::make_shared<FakeSecureStorage>();
        m_preferences = std::make_shared<FakePreferences>();
        m_store = std::make_unique<SessionStore>(m_secure, m_preferences);
    }

    void saveWritesSecureStorageOnlyAndClearRemovesBoth()
    {
        // An old copy is planted first; without it the check that save removes it would pass by
        // itself.
        m_preferences->setText(kKey, jsonText(kRecord));
        await(m_store->save(kRecord));
        QCOMPARE(m_secure->values.value(kKey), jsonText(kRecord));
        QVERIFY(!m_preferences->values.contains(kKey));
        QCOMPARE(await(m_store->load()), std::optional<QJsonObject>(kRecord));

        // After save only the secure storage holds the record. Planting the copy again gives clear
        // something to remove in both.
        m_preferences->setText(kKey, jsonText(kRecord));
        await(m_store->clear());
        QVERIFY(m_secure->values.isEmpty());
        QVERIFY(m_preferences->values.isEmpty());
        QCOMPARE(await(m_store->load()), std::nullopt);
    }

    void load_data()
    {
        // QVariant tells two cases apart that a string could not: an invalid one means nothing is
        // stored, while QVariant(QString()) is valid and means a blank text is stored.
        QTest::addColumn<QVariant>("secureText");
        QTest::addColumn<QVariant>("preferenceText");
        QTest::addColumn<bool>("secureFails");
        QTest::addColumn<bool>("expectRecord");

        const QVariant none;
        const QString record = jsonText(kRecord);
        QTest::newRow("secure record") << QVariant(record) << none << false << true;
        // Valid JSON that is not an object counts as no record, just like text that cannot be
        // parsed.
        QTest::newRow("secure list") << QVariant(QStringLiteral("[1,2]")) << none << false << false;
        QTest::newRow("secure garbage") << QVariant(QStringLiteral("{not json")) << none << false << false;
        QTest::newRow("secure blank, legacy record")
            << QVariant(QString()) << QVariant(record) << false << true;
        QTest::newRow("legacy record") << none << QVariant(record) << false << true;
        // The record cannot be moved, yet it is still handed to the caller, and the copy in the
        // preferences goes all the same.
        QTest::newRow("legacy record, secure fails") << none << QVariant(record) << true << true;
        QTest::newRow("legacy list") << none << QVariant(QStringLiteral("[]")) << false << false;
        QTest::newRow("legacy blank") << none << QVariant(QStringLiteral("  ")) << false << false;
        QTest::newRow("nothing") << none << none << false << false;
    }

    // Whatever the preferences held, no copy of the record stays there.
    void load()
    {
        QFETCH(QVariant, secureText);
        QFETCH(QVariant, preferenceText);
        QFETCH(bool, secureFails);
        QFETCH(bool, expectRecord);
        if (secureText.isValid())
            m_secure->values.insert(kKey, secureText.toString());
        if (preferenceText.isValid())
            m_preferences->setText(kKey, preferenceText.toString());
        // Set after planting, so the failure concerns load alone.
        m_secure->failing = secureFails;

        const std::optional<QJsonObject> loaded = await(m_store->load());

        QCOMPARE(loaded, expectRecord ? std::optional<QJsonObject>(kRecord) : std::nullopt);
        QVERIFY(!m_preferences->values.contains(kKey));
        // Covers both ways to a record: one from the preferences must have arrived here, one that
        // was here must be unchanged. With a failing storage there is nothing to compare.
        if (expectRecord && !secureFails)
            QCOMPARE(m_secure->values.value(kKey), jsonText(kRecord));
    }

    void legacyRecordIsMovedOnceThenServedFromSecureStorage()
    {
        m_preferences->setText(kKey, jsonText(kRecord));
        QCOMPARE(await(m_store->load()), std::optional<QJsonObject>(kRecord));
        // The first load writes once to move the record. The count staying at 1 after the second
        // load shows that reading from the secure storage writes nothing back.
        QCOMPARE(m_secure->writes, 1);
        QCOMPARE(await(m_store->load()), std::optional<QJsonObject>(kRecord));
        QCOMPARE(m_secure->writes, 1);
    }

    void failingStoresAreSwallowed()
    {
        m_preferences->setText(kKey, jsonText(kRecord));
        // First only the secure storage fails: save still has to end normally and remove the old
        // copy, though the record was stored nowhere.
        m_secure->failing = true;
        await(m_store->save(kRecord));
        QVERIFY(!m_preferences->values.contains(kKey));

        // Now both fail. An exception leaving save or clear would fail the test, and load has to
        // report no record.
        m_preferences->failing = true;
        await(m_store->save(kRecord));
        await(m_store->clear());
        QCOMPARE(await(m_store->load()), std::nullopt);
    }

private:
    // Declared before the store, so that the store is destroyed first and the fakes outlast it.
    std::shared_ptr<FakeSecureStorage> m_secure;
    std::shared_ptr<FakePreferences> m_preferences;
    std::unique_ptr<SessionStore> m_store;
};

QTEST_MAIN(TestSessionStore)
#include "tst_session_store.moc"
