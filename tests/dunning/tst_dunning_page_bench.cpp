#include "core/clock.h"
#include "dunning/dunning_page.h"
#include "platform/navigator.h"
#include "support/frame_probe.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Ids run from 1 to count, and everything else is derived from the id by modulo, so each run gets
// identical data. For i = 2000 the amount is 74000 % 5000 + 0.5 = 4000.5 and the overdue days are
// 1 + 80 = 81.
QJsonArray manyDunningCandidates(int count)
{
    static const QStringList names{"Tischlerei Holz", "Bäckerei Mayr", "Gasthof Post",
                                   "Elektro Wagner",  "Anna Huber",    "Weingut Berger"};
    static const QStringList levels{"", "PAYMENT_REMINDER", "FIRST_DUNNING"};
    QJsonArray candidates;
    for (int i = 1; i <= count; ++i) {
        const QString last = levels.at(i % levels.size());
        QJsonObject candidate{{"invoiceId", i},
                              {"invoiceVersion", 1},
                              {"invoiceNumber", QStringLiteral("RE-2026-%1").arg(i, 5, 10, QChar('0'))},
                              {"customerName", names.at(i % names.size())},
                              {"customerEmail", QStringLiteral("kunde%1@example.at").arg(i)},
                              {"grossAmount", (i * 37 % 5000) + 0.5},
                              {"currency", "EUR"},
                              {"overdueDays", 1 + i % 120}};
        // A candidate with an empty level gets neither key, so the list mixes invoices with and
        // without an earlier notice.
        if (!last.isEmpty()) {
            candidate.insert("lastLevel", last);
            candidate.insert("lastNoticeDate", "2026-02-20");
        }
        candidates.append(candidate);
    }
    return candidates;
}

// Several widgets may share a key, so hidden ones are skipped; the result is null when no match is
// visible.
QAbstractButton *shownButton(QWidget *window, const QString &key)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>(key))
        if (button->isVisible())
            return button;
    return nullptr;
}

// Counts built cards, not just those in the viewport: isVisible() stays true for a widget that is
// merely scrolled out of sight. The final digit keeps out parts of a card whose names continue
// after the id. The prefix test must come first, as back() needs a non-empty name.
int shownCards(QWidget *window)
{
    int shown = 0;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (widget->objectName().startsWith(QLatin1String("dunning-candidate-")) &&
            widget->objectName().back().isDigit() && widget->isVisible())
            ++shown;
    return shown;
}

} // namespace

class DunningPageBenchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // A fixed date keeps results independent of the day of the run; the notice date in the
        // data lies 18 days before it.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void staysResponsiveWithTwoThousandCandidates()
    {
        ShellWindowRig s;
        s.rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        s.rig.service.on("GET", "/api/dunning/candidates", StandInService::json(manyDunningCandidates(2000)));
        s.rig.signIn();

        // The page opens in a window that is already up, as in the app: a new window's first
        // paint is no work of the page.
        s.showPage(new QWidget, QSize(1100, 800));
        QElapsedTimer open;
        open.start();
        qint64 loadFrameMs = 0;
        DunningPage *page = nullptr;
        {
            FrameProbe probe;
            page = new DunningPage(*s.rig.controller, true);
            s.navigator->resetTo(page);
            QTRY_COMPARE(page->candidates().size(), 2000);
            QTRY_VERIFY(shownCards(s.window.get()) > 0);
            // Keeps the event loop turning so that late layout and paint work still counts towards
            // the longest frame.
            QTest::qWait(50);
            loadFrameMs = probe.longest;
        }
        // Includes the 50 ms wait above, and is only reported, not checked against a limit.
        const qint64 openMs = open.elapsed();
        // Only what fills the window and a little more is built.
        QVERIFY(shownCards(s.window.get()) < 100);

        qint64 selectFrameMs = 0;
        {
            FrameProbe probe;
            QTest::mouseClick(shownButton(s.window.get(), "dunning-select-toggle"), Qt::LeftButton);
            QTRY_VERIFY(page->isSelecting());
            for (int id = 1; id <= 6; ++id) {
                const QString key = QStringLiteral("dunning-check-%1").arg(id);
                // The checkbox may appear only after the event loop has run, so wait for it before
                // clicking.
                QTRY_VERIFY(shownButton(s.window.get(), key));
                QTest::mouseClick(shownButton(s.window.get(), key), Qt::LeftButton);
            }
            QTRY_COMPARE(page->selected().size(), 6);
            QTest::qWait(50);
            selectFrameMs = probe.longest;
        }

        // Scrolling towards the end builds the next cards; the selection reaches them.
        qint64 scrollFrameMs = 0;
        {
            auto *scroll = page->findChild<QScrollArea *>("dunning-list");
            QVERIFY(scroll);
            FrameProbe probe;
            const int before = shownCards(s.window.get());
            for (int step = 0; step < 8; ++step) {
                // The maximum is read afresh in each step because newly built cards can lengthen
                // the range.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QTest::qWait(30);
            }
            QTRY_VERIFY(shownCards(s.window.get()) > before);
            scrollFrameMs = probe.longest;
        }
        // Selects by id on the page itself, so no visible card for the last candidate is needed.
        page->toggleSelected(2000);
        QVERIFY(page->selected().contains(2000));

        // Logged before the checks, since a failing QVERIFY2 returns at once and the figures would
        // be lost.
        qInfo("2000 dunning candidates: open %lld ms, longest frame while loading %lld ms, entering "
              "selection and selecting %lld ms, scrolling %lld ms (budget %lld ms)",
              openMs, loadFrameMs, selectFrameMs, scrollFrameMs, kFrameBudgetMs);
        const qint64 limit = frameLimitMs();
        QVERIFY2(loadFrameMs <= limit, qPrintable(QString::number(loadFrameMs)));
        QVERIFY2(selectFrameMs <= limit, qPrintable(QString::number(selectFrameMs)));
        QVERIFY2(scrollFrameMs <= limit, qPrintable(QString::number(scrollFrameMs)));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below.
QTEST_MAIN(DunningPageBenchTest)
#include "tst_dunning_page_bench.moc"
