/*
 * Follows one support conversation through the running client: an unread welcome message raises a
 * badge, opening the chat clears it, and a typed question brings back an answer. A JourneyRig
 * signs in the demo user, and the journey then compares what its widgets show with what its
 * preferences keep. The last-seen mark can only be planted after sign-in, because its key carries
 * the user's scope.
 */
#include "core/app_draft_store.h"
#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "platform/display_settings.h"
#include "support/accessibility_events.h"
#include "tools/live_chat_page.h"
#include "tools/live_chat_unread.h"
#include "tools/live_chat_unread_badge.h"
#include "tools/live_chat_views.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

class TestLiveChatJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Qt Test runs this after the test function has returned, when its local rig is already gone,
    // so the check is a static one.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void supportAnswersLiveAndTheBadgeClears()
    {
        // The count comes from a global accessor and not from the rig, so it is reset before a new
        // client uses it.
        liveChatUnreadCount().reset();
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        // The welcome message came before the user last looked.
        const QString seenKey =
            kLiveChatLastSeenKey + QLatin1Char('.') + *AppDraftStore::userScope(*rig.controller().user());
        // With the mark at 0 the welcome message counts as unread, which gives the badge its 1.
        rig.preferences->values.insert(seenKey, QStringLiteral("0"));

        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-tab-Mehr")), 10000);
        rig.click(QStringLiteral("shell-tab-Mehr"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<LiveChatUnreadBadge>(QStringLiteral("live-chat-unread")), 10000);
        QCOMPARE(rig.shown<LiveChatUnreadBadge>(QStringLiteral("live-chat-unread"))->text(),
                 QStringLiteral("1"));
        rig.shot(QStringLiteral("e2e-live-chat-badge"));

        rig.click(QStringLiteral("more-live-chat"));
        QTRY_VERIFY(rig.shown(QStringLiteral("live-chat-page")));
        auto *page = rig.shown<LiveChatPage>(QStringLiteral("live-chat-page"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->loading() && page->connected(), 10000);
        QCOMPARE(liveChatUnreadCount().value(rig.controller()), 0);

        AccessibilityEventLog events;
        auto *input = rig.shown<QPlainTextEdit>(QStringLiteral("live-chat-input"));
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("Wo finde ich meine Mahnungen?"));
        rig.click(QStringLiteral("live-chat-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->hasPending(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(liveChatMessages(page->conversation()).size() == 3, 10000);
        QVERIFY(!page->supportTyping());
        // Support's typing was shown (and read out) before its answer; on a busy machine both
        // may arrive in one turn, so the read-out order tells, not a look in between.
        const QStringList alerts = events.allAlerts();
        const qsizetype typing = alerts.indexOf(QStringLiteral("Support schreibt gerade …"));
        QVERIFY2(typing >= 0, qPrintable(alerts.join(QStringLiteral(" | "))));
        bool answeredAfter = false;
        // The search starts behind the typing alert: with typing at index 1, an answer counts from
        // index 2 on.
        for (qsizetype i = typing + 1; i < alerts.size(); ++i)
            answeredAfter = answeredAfter || alerts.at(i).startsWith(QStringLiteral("Lena vom Support: "));
        QVERIFY2(answeredAfter, qPrintable(alerts.join(QStringLiteral(" | "))));
        QCOMPARE(liveChatMessages(page->conversation()).last().value("sender").toString(),
                 QStringLiteral("ADMIN"));
        rig.shot(QStringLiteral("e2e-live-chat"));

        rig.app->navigator()->requestPop();
        QTRY_VERIFY(!rig.shown(QStringLiteral("live-chat-page")));
        QTRY_VERIFY(!rig.shown<LiveChatUnreadBadge>(QStringLiteral("live-chat-unread")));
        // The mark planted as 0 must have reached at least 3 once three messages were on the page,
        // so reading the chat is also kept in the preferences.
        QVERIFY(rig.preferences->values.value(seenKey).toString().toLongLong() >= 3);
    }
};

QTEST_MAIN(TestLiveChatJourneys)
#include "tst_live_chat_journeys.moc"
