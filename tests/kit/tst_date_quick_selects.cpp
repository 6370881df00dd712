/*
 * Tests the date arithmetic behind the quick picks and the two rows of picks built on it. The free
 * functions add days to typed text, measure the distance between two texts and decide whether an
 * input is complete. DateOffsetQuickSelect reads a base field and writes base plus offset into a
 * target field, while RelativeDateQuickSelect writes today or yesterday from the Clock. Both also
 * follow what is typed into the fields, so the tests change the text and then look at caption and
 * chosen state. The clock is fixed for the whole run, so "today" is known.
 */
#include "core/clock.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/relative_date_quick_select.h"
#include "kit/text_label.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

class DateQuickSelectTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        torvana::test::applyTestLook(torvana::test::TestMotion::unchanged);
        // Today is 5 March 2024 for all tests; relativePicks() relies on this date for its
        // expected texts.
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    }

    // Clears the fixed time again, as the clock is shared state outside this class.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // Both fields, and the quick selects the tests create, are children of this window, so
    // cleanup() removes them all together and no test has to delete anything.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(390, 300);
        m_column = new QVBoxLayout(m_window.get());
        m_base = new QLineEdit(m_window.get());
        m_target = new QLineEdit(m_window.get());
        m_column->addWidget(m_base);
        m_column->addWidget(m_target);
    }

    void cleanup() { m_window.reset(); }

    void addDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");
        QTest::addColumn<std::optional<QString>>("expected");
        // 2024 is a leap year: 29 days after 31 January is 29 February, so 30 days reach 1 March.
        QTest::newRow("into March") << "31.01.2024" << 30 << std::optional<QString>("01.03.2024");
        QTest::newRow("two weeks") << "01.02.2024" << 14 << std::optional<QString>("15.02.2024");
        QTest::newRow("over the year") << "20.12.2024" << 14 << std::optional<QString>("03.01.2025");
        // Adding 0 days still rewrites the text, so "1.2.2024" comes back in the two-digit form
        // "01.02.2024".
        QTest::newRow("loose form") << "1.2.2024" << 0 << std::optional<QString>("01.02.2024");
        QTest::newRow("iso form") << "2024-02-01" << 1 << std::optional<QString>("02.02.2024");
        // Empty text, a word and a date that does not exist give no result. 31.02.2025 in
        // particular must not roll over into March.
        QTest::newRow("empty") << "" << 14 << std::optional<QString>();
        QTest::newRow("unreadable") << "morgen" << 14 << std::optional<QString>();
        QTest::newRow("impossible day") << "31.02.2025" << 1 << std::optional<QString>();
    }

    void addDays()
    {
        QFETCH(QString, text);
        QFETCH(int, days);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(addDaysToDateInput(text, days), expected);
    }

    // The distance is signed and counts calendar days: positive when the second date is later,
    // negative when it is earlier.
    void offsetDays_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("new year") << "31.12.2023"
                                  << "01.01.2024" << std::optional<int>(1);
        QTest::newRow("backwards") << "01.01.2024"
                                   << "31.12.2023" << std::optional<int>(-1);
        // In Central Europe the clocks go forward on 31 March 2024, so these two midnights lie
        // only 47 hours apart. Dividing elapsed time by 24 hours and cutting off would give 1
        // instead of 2.
        QTest::newRow("spring clock change") << "30.03.2024"
                                             << "01.04.2024" << std::optional<int>(2);
        // The opposite case: 27 October 2024 has 25 hours there, so the span is 49 hours and must
        // still count as 2 days.
        QTest::newRow("autumn clock change") << "26.10.2024"
                                             << "28.10.2024" << std::optional<int>(2);
        QTest::newRow("mixed forms") << "2024-02-01"
                                     << "15.2.2024" << std::optional<int>(14);
        QTest::newRow("unreadable") << "01.01.2024"
                                    << "bald" << std::optional<int>();
    }

    void offsetDays()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(dateOffsetDays(from, to), expected);
    }

    // Completeness is stricter than being readable. The ISO form is accepted by addDays() but is
    // not complete here, whereas short days and months and surrounding blanks are fine as long as
    // the year has four digits.
    void completeInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("full") << "01.02.2024" << true;
        QTest::newRow("short day and month") << " 1.2.2024 " << true;
        QTest::newRow("two-digit year") << "1.2.24" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("iso") << "2024-02-01" << false;
        QTest::newRow("impossible day") << "31.02.2025" << false;
        QTest::newRow("month 13") << "01.13.2024" << false;
    }

    void completeInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QCOMPARE(isCompleteDateInput(text), complete);
    }

    // The picks are passed unsorted and with 30 twice. Three options remain in ascending order,
    // each with its day count in the object name, and 0 is labelled "Sofort" instead of "0 Tage".
    void picksAreUniqueAndSorted()
    {
        auto *select = new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"), m_base, m_target,
                                                 {30, 14, 0, 30}, {}, m_window.get());
        QStringList labels;
        QStringList keys;
        for (DateOffsetOption *option : select->options()) {
            labels << option->text();
            keys << option->objectName();
        }
        QCOMPARE(labels, QStringList({"Sofort", "14 Tage", "30 Tage"}));
        QCOMPARE(keys, QStringList({"date-offset-0", "date-offset-14", "date-offset-30"}));
        // The label has no singular form; 1 is treated like other numbers of days.
        QCOMPARE(dateOffsetDayLabel(1), QStringLiteral("1 Tage"));
    }

    void captionAndChoiceFollowTheFields()
    {
        DateOffsetQuickSelectOptions options;
        options.key = QStringLiteral("invoice-payment-term-quick-select");
        auto *select = new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"), m_base, m_target,
                                                 {0, 14, 30}, options, m_window.get());
        // The key from the options becomes the object name, which is how the widget is found here.
        QCOMPARE(m_window->findChild<DateOffsetQuickSelect *>("invoice-payment-term-quick-select"), select);
        m_window->show();
        QTest::keyClicks(m_base, QStringLiteral("01.02.2024"));
        QTest::keyClicks(m_target, QStringLiteral("22.02.2024"));
        // From 1 to 22 February is 21 days. No pick offers that distance, so the caption states it
        // and no option is chosen.
        QCOMPARE(select->captionLabel()->text(), QStringLiteral("Zahlungsziel 21 Tage:"));
        for (DateOffsetOption *option : select->options())
            QVERIFY(!option->isChosen());

        m_target->setText(QStringLiteral("15.2.2024"));
        // Now the distance is 14, which the chosen pick already shows, so the caption drops the
        // number. The short form "15.2.2024" is enough for the match.
        QCOMPARE(select->captionLabel()->text(), QStringLiteral("Zahlungsziel:"));
        QVERIFY(select->option(14)->isChosen());

        // A target before the base names no distance.
        m_target->setText(QStringLiteral("20.01.2024"));
        QCOMPARE(select->captionLabel()->text(), QStringLiteral("Zahlungsziel:"));
        for (DateOffsetOption *option : select->options())
            QVERIFY(!option->isChosen());
    }

    void tapWritesTheTargetAndReports()
    {
        QList<int> reported;
        DateOffsetQuickSelectOptions options;
        options.onSelected = [&reported](int days) { reported << days; };
        auto *select = new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"), m_base, m_target,
                                                 {0, 14, 30}, options, m_window.get());
        m_window->show();
        m_base->setText(QStringLiteral("01.02.2024"));
        QTest::mouseClick(select->option(14), Qt::LeftButton);
        QCOMPARE(m_target->text(), QStringLiteral("15.02.2024"));
        // The cursor stands behind the ten characters of the date, so typing would continue at the
        // end.
        QCOMPARE(m_target->cursorPosition(), 10);
        QVERIFY(select->option(14)->isChosen());
        // The same pick again still writes and still reports.
        QTest::mouseClick(select->option(14), Qt::LeftButton);
        QCOMPARE(reported, QList<int>({14, 14}));
        // An offset of 0 copies the base date itself into the target.
        QTest::mouseClick(select->option(0), Qt::LeftButton);
        QCOMPARE(m_target->text(), QStringLiteral("01.02.2024"));
        QVERIFY(select->option(0)->isChosen());
        QCOMPARE(select->option(0)->text(), QStringLiteral("Sofort"));
    }

    void picksRestWithoutABaseOrWhenDisabled()
    {
        int calls = 0;
        DateOffsetQuickSelectOptions options;
        options.onSelected = [&calls](int) { ++calls; };
        auto *select = new DateOffsetQuickSelect(QStringLiteral("Frist"), m_base, m_target, {7, 10, 14},
                                                 options, m_window.get());
        m_window->show();
        m_base->setText(QStringLiteral("kein Datum"));
        // Without a readable base there is nothing to count from, so the pick is disabled and the
        // click leaves the target empty.
        QVERIFY(!select->option(7)->isEnabled());
        QTest::mouseClick(select->option(7), Qt::LeftButton);
        QVERIFY(m_target->text().isEmpty());

        m_base->setText(QStringLiteral("01.02.2024"));
        QVERIFY(select->option(7)->isEnabled());
        // The base is readable now, so only the widget's own flag holds the pick back. A pick
        // needs both conditions.
        select->setEnabledFlag(false);
        QVERIFY(!select->option(7)->isEnabled());
        QTest::mouseClick(select->option(7), Qt::LeftButton);
        QVERIFY(m_target->text().isEmpty());
        // Covers both clicks: a disabled pick neither writes nor reports.
        QCOMPARE(calls, 0);
    }

    void relativePicks()
    {
        QStringList changes;
        auto *select = new RelativeDateQuickSelect(
            m_target, QStringLiteral("Leistungsdatum"), [&changes](const QString &text) { changes << text; },
            QString(), m_window.get());
        m_window->show();
        QCOMPARE(select->accessibleName(), QStringLiteral("Leistungsdatum: Schnellwahl"));
        QCOMPARE(select->todayOption()->objectName(), QStringLiteral("relative-date-heute"));
        QCOMPARE(select->yesterdayOption()->objectName(), QStringLiteral("relative-date-gestern"));
        QCOMPARE(select->todayOption()->text(), QStringLiteral("Heute"));
        QCOMPARE(select->yesterdayOption()->text(), QStringLiteral("Gestern"));

        // Today in any readable form counts.
        QTest::keyClicks(m_target, QStringLiteral("2024-03-05"));
        QVERIFY(select->todayOption()->isChosen());
        QVERIFY(!select->yesterdayOption()->isChosen());

        // Yesterday is 4 March by the fixed clock. The pick replaces the typed ISO text with the
        // two-digit form and moves the choice over.
        QTest::mouseClick(select->yesterdayOption(), Qt::LeftButton);
        QCOMPARE(m_target->text(), QStringLiteral("04.03.2024"));
        QCOMPARE(m_target->cursorPosition(), 10);
        QVERIFY(select->yesterdayOption()->isChosen());
        QTest::mouseClick(select->todayOption(), Qt::LeftButton);
        QCOMPARE(m_target->text(), QStringLiteral("05.03.2024"));
        // Typing the ISO date did not call the callback; only the two clicks did, each with the
        // text it wrote.
        QCOMPARE(changes, QStringList({"04.03.2024", "05.03.2024"}));
    }

    void yesterdayCrossesTheMonth()
    {
        // Five minutes past midnight on 1 March in a leap year: yesterday has to be 29 February,
        // although it ended only minutes ago.
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 1), QTime(0, 5)));
        auto *select = new RelativeDateQuickSelect(m_target, QStringLiteral("Datum"), nullptr, QString(),
                                                   m_window.get());
        m_window->show();
        QTest::mouseClick(select->yesterdayOption(), Qt::LeftButton);
        QCOMPARE(m_target->text(), QStringLiteral("29.02.2024"));
        // The clock is set once in initTestCase() and not before each test, so the common date
        // must be restored here for the tests that follow.
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    }

private:
    // Owns all widgets of a test; the raw pointers below are valid only between init() and
    // cleanup().
    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_column = nullptr;
    QLineEdit *m_base = nullptr;
    QLineEdit *m_target = nullptr;
};

QTEST_MAIN(DateQuickSelectTest)
#include "tst_date_quick_selects.moc"
