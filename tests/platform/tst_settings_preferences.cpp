/*
 * Checks that a preferences store kept in a file gives back its texts and lists after it was
 * closed and opened again, and that a failed write raises an exception.
 */
#include "core/storage_error.h"
#include "platform/settings_preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace torvana;

class TestSettingsPreferences : public QObject
{
    Q_OBJECT

private slots:
    void valuesSurviveAReopen_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("no entries") << QStringList();
        QTest::newRow("one entry") << QStringList{QStringLiteral("3:overdue:1")};
        // A comma inside an entry must not split it: these two entries have to come back as two
        // and not as three.
        QTest::newRow("entries with commas") << QStringList{QStringLiteral("a,b"), QStringLiteral("konto:x")};
    }

    void valuesSurviveAReopen()
    {
        QFETCH(QStringList, list);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPreferences preferences(file);
            preferences.setText(QStringLiteral("torvana.draft.v2.abc.5.invoice"),
                                QStringLiteral("{\"form\":{}}"));
            preferences.setTextList(QStringLiteral("torvana.readDashboardNotifications"), list);
            preferences.setText(QStringLiteral("moravel.offer.new.draft"), QStringLiteral("{}"));
            // Set and removed within one session, so the key must be absent after the reopening.
            preferences.remove(QStringLiteral("moravel.offer.new.draft"));
        }
        SettingsPreferences reopened(file);

        QCOMPARE(reopened.text(QStringLiteral("torvana.draft.v2.abc.5.invoice")),
                 std::optional<QString>(QStringLiteral("{\"form\":{}}")));
        // A missing list is read as an empty one here, so the row without entries passes whether
        // or not the store keeps an empty list.
        QCOMPARE(
            reopened.textList(QStringLiteral("torvana.readDashboardNotifications")).value_or(QStringList()),
            list);
        QVERIFY(!reopened.text(QStringLiteral("moravel.offer.new.draft")));
        QVERIFY(!reopened.textList(QStringLiteral("missing")));
        QVERIFY(reopened.keys().contains(QStringLiteral("torvana.draft.v2.abc.5.invoice")));
    }

    void unwritableStoreRaises()
    {
        QTemporaryDir dir;
        // A directory cannot be created where a file already is.
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The folder in this path is a plain file, so it cannot be created. Construction has to
        // succeed all the same, since the exception is expected only from the write.
        SettingsPreferences preferences(blocker + QStringLiteral("/prefs.ini"));

        QVERIFY_THROWS_EXCEPTION(StorageError, preferences.setText(QStringLiteral("k"), QStringLiteral("v")));
    }
};

QTEST_MAIN(TestSettingsPreferences)
#include "tst_settings_preferences.moc"
