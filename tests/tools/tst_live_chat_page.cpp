#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/clock.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/accessibility_events.h"
#include "support/checked_wait.h"
#include "support/client_idle.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/live_chat_page.h"
#include "tools/live_chat_unread.h"
#include "tools/live_chat_views.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebSocket>

using namespace torvana;
using namespace torvana::test;
using namespace std::chrono_literals;

namespace {

// Used both to register service handlers and to count requests, so a count of 0 or an unchanged
// count refers to the very path the page is served on.
const QString kChatPageConversationPath = QStringLiteral("/api/live-chat/conversation");
const QString kChatPageMessagesPath = QStringLiteral("/api/live-chat/messages");

// The senderName key is present even when no name is given; it then holds an empty string. The
// times carry no zone.
QJsonObject chatPageMessage(qint64 id, const QString &sender, const QString &text, const QString &createdAt,
                            const QString &name = QString())
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sender"), sender},
                       {QStringLiteral("senderName"), name},
                       {QStringLiteral("message"), text},
                       {QStringLiteral("createdAt"), createdAt}};
}

// Wraps a payload the way service frames for status, conversation and support typing are built. A
// default QJsonValue gives a null payload, as CONVERSATION_DELETED uses. ERROR frames are written
// out by hand in the tests because their message sits beside the type and not inside a payload.
QJsonObject chatPageFrame(const QString &type, const QJsonValue &payload)
{
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
}

QString chatPageText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The page's own timer of this setting (its interval, one-shot or repeating).
QTimer *chatPageTimer(LiveChatPage *page, std::chrono::milliseconds interval, bool singleShot)
{
    // Only direct children of the page are searched, so timers inside its nested widgets cannot
    // match by accident. The first match wins, so a test that looks up a timer needs an interval
    // no other one-shot or repeating timer of the page shares.
    for (QTimer *timer : page->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->intervalAsDuration() == interval && timer->isSingleShot() == singleShot)
            return timer;
    }
    // Callers check the pointer with QVERIFY before they use it, so a changed interval fails the
    // test instead of crashing it.
    return nullptr;
}

// Short times for what the tests wait to see, long ones for what must not interrupt them. QTRY
// macros give up after 5 seconds by default, so a 10 s time cannot run out inside a single such
// wait.
LiveChatTimings chatPageTimings()
{
    LiveChatTimings timings;
    timings.poll = 150ms;
    timings.reconnect = 120ms;
    // Long enough that a busy machine never ends a wait the test is still in; the tests that
    // watch one of these run out set it short themselves.
    timings.typingStop = 10s;
    // Short enough for showsWhileSupportTypes to see the typing hint vanish by itself within one
    // QTRY wait. looksFinished raises it to keep the hint on screen.
    timings.supportTyping = 1000ms;
    timings.pending = 10s;
    timings.connectTimeout = 2000ms;
    timings.scroll = 0ms;
    return timings;
}

// A signed-in controller, a stand-in service with one conversation that the test changes,
// and the chat page in a window.
struct ChatPageRig : ShellWindowRig
{
    // Passing false leaves the controller without a session, which withoutASessionItOnlyPolls
    // needs.
    ChatPageRig(bool signIn = true)
    {
        applyTestLook();
        // Freezes the time at noon on 2 March 2026, so that the fixed message dates in the tests
        // keep the same distance from now on whatever day they run.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
        // The unread count is reached through a free function and not through the rig, so it is
        // reset here to keep one test's count out of the next.
        liveChatUnreadCount().reset();
        rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
        // The answer is built on each request, so a change to status, messages or conversationId
        // shows in the next load without registering the handler again. The lambda holds this, so
        // the rig has to stay where it was built.
        rig.service.on(QStringLiteral("GET"), kChatPageConversationPath,
                       [this](const StandInService::Request &) { return StandInService::json(answer()); });
        if (signIn)
            rig.signIn();
    }

    // Gives the clock back, since the frozen time is static state that would outlast the rig.
    ~ChatPageRig() { Clock::setNowForTesting(std::nullopt); }

    // The service's whole state as both the GET handler and sendConversation() report it. The
    // conversation is left out only when there are no messages and the id is 0. With the default
    // id 5 and no messages it is an empty conversation, which is not the same as none.
    QJsonObject answer() const
    {
        QJsonObject conversationAnswer{{QStringLiteral("status"), status}};
        if (!messages.isEmpty() || conversationId)
            conversationAnswer.insert(
                QStringLiteral("conversation"),
                QJsonObject{{QStringLiteral("id"), conversationId}, {QStringLiteral("messages"), messages}});
        return conversationAnswer;
    }

    // Builds the page with the timings as they are now, so later changes to them do not reach it.
    // Pass false for waitForSocket when the service refuses sockets or nobody is signed in, as the
    // wait would otherwise fail after 15 seconds. Calling it again replaces the page pointer, so
    // the old page has to be deleted first.
    LiveChatPage *open(QSize size = QSize(1000, 760), bool waitForSocket = true)
    {
        page = new LiveChatPage(*rig.controller, timings);
        showPage(page, size);
        waitForOrFail([&] { return !page->loading(); }, "the live chat loads");
        // A frame sent before the socket is up is lost, so a busy machine gets time to connect.
        if (waitForSocket)
            waitForOrFail([&] { return page->connected() && !rig.service.webSockets().isEmpty(); },
                          "the live chat's socket connects", 15000);
        return page;
    }

    // Looked up on each call instead of being stored, because a test may delete the page and open
    // another in the same rig.
    QPlainTextEdit *input() const { return key<QPlainTextEdit>(QStringLiteral("live-chat-input")); }
    QToolButton *sendButton() const { return key<QToolButton>(QStringLiteral("live-chat-send")); }
    // Gives an empty string both when the label does not exist and when it is hidden, so isEmpty()
    // means that the user sees no error.
    QString sendError() const
    {
        auto *label = key<TextLabel>(QStringLiteral("live-chat-send-error"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Reads the preferences directly, under the scope of the default user. After a sign-in as
    // someone else it still reports the default user's draft.
    QString storedDraft() const
    {
        const QString draftKey =
            kLiveChatDraftKey + QLatin1Char('.') + *AppDraftStore::userScope(ControllerRig::defaultUser());
        return rig.preferences->values.value(draftKey).toString();
    }
    // Frames the service received from the page, in order of arrival. Text that is not a JSON
    // object parses to an empty object, whose type is an empty string, and so drops out of a
    // search for a named type.
    QList<QJsonObject> frames(const QString &type) const
    {
        QList<QJsonObject> found;
        for (const QString &text : rig.service.webSocketFrames()) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value(QStringLiteral("type")).toString() == type)
                found.append(frame);
        }
        return found;
    }
    // The service's answer after it took the user's message.
    void serviceTakes(const QString &text)
    {
        // The id is derived from the list length: with one message already there the new one gets
        // 101. That keeps it clear of the small ids the tests write by hand. The time lies one
        // minute before the frozen clock.
        messages.append(chatPageMessage(100 + messages.size(), QStringLiteral("USER"), text,
                                        QStringLiteral("2026-03-02T11:59:00")));
    }
    // Pushes the full current state, not just the newest message, so the page has to work out by
    // itself what is new.
    void sendConversation()
    {
        rig.service.sendWebSocketFrame(chatPageText(chatPageFrame("USER_CONVERSATION", answer())));
    }
    void type(const QString &text) { QTest::keyClicks(input(), text); }

    // Support is online and the chat is open unless a test replaces this object. Replacing it
    // drops both keys, so a test has to name each one it still needs.
    QJsonObject status{{QStringLiteral("enabled"), true}, {QStringLiteral("adminOnline"), true}};
    QJsonArray messages;
    // Frames about support's typing have to name this id to count for the open conversation. Set
    // to 0 with no messages, it makes answer() report no conversation.
    qint64 conversationId = 5;
    // Change these before open(), which hands them to the page's constructor.
    LiveChatTimings timings = chatPageTimings();
    // Set by open(). After a test deletes the page this pointer dangles until the next open().
    LiveChatPage *page = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the test of the same name, which then runs once for each row.
class TestLiveChatPage : public QObject
{
    Q_OBJECT

private slots:
    void connectsWithTheTokenAndTakesLiveAnswers()
    {
        ChatPageRig chat;
        chat.messages.append(chatPageMessage(1, QStringLiteral("ADMIN"), QStringLiteral("Willkommen!"),
                                             QStringLiteral("2026-03-02T09:00:00"), QStringLiteral("Lena")));
        LiveChatPage *page = chat.open();
        const QUrl url = chat.rig.service.webSocketUrls().last();
        QCOMPARE(url.path(), QStringLiteral("/ws/live-chat"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("token")), QStringLiteral("token-1"));
        QCOMPARE(chat.key<LiveChatStatusHeader>("live-chat-header")->statusText(),
                 QStringLiteral("Jetzt online"));

        // While connected nothing is polled: the poll timer goes on firing and finds the socket
        // up (a poll started while connecting may still arrive, so the count starts a tick later).
        QTimer *poll = chatPageTimer(page, chat.timings.poll, false);
        QVERIFY(poll && poll->isActive());
        // Counting the timer's own ticks proves that there was a chance to poll. A plain wait
        // could pass merely because the timer had not fired yet.
        QSignalSpy ticks(poll, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 1);
        QVERIFY(waitUntilClientIdle(chat.rig.controller->api()));
        // Taken only after the client is idle, so that a request begun while the socket was
        // connecting is already in the count. Three more ticks, about 450 ms at the 150 ms
        // interval, must then leave it unchanged.
        const int loads = chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath);
        ticks.clear();
        QTRY_VERIFY(ticks.count() >= 3);
        QVERIFY(waitUntilClientIdle(chat.rig.controller->api()));
        QCOMPARE(chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath), loads);

        chat.messages.append(chatPageMessage(2, QStringLiteral("ADMIN"), QStringLiteral("Wie geht's?"),
                                             QStringLiteral("2026-03-02T09:02:00"), QStringLiteral("Lena")));
        chat.sendConversation();
        // The frame repeats message 1 along with message 2. Two messages, and below two bubbles in
        // order, show that the repeated one is not doubled.
        QTRY_COMPARE(liveChatMessages(page->conversation()).size(), 2);
        QStringList bubbles;
        for (LiveChatBubble *bubble : chat.window->findChildren<LiveChatBubble *>())
            bubbles << bubble->text();
        QCOMPARE(bubbles, (QStringList{"Willkommen!", "Wie geht's?"}));
        // The last seen id is stored for each user, like the draft. It moves to 2, the newest id
        // on screen, and the check at the end shows that deleting the conversation does not take
        // it back.
        const QString seenKey =
            kLiveChatLastSeenKey + QLatin1Char('.') + *AppDraftStore::userScope(ControllerRig::defaultUser());
        QCOMPARE(chat.rig.preferences->values.value(seenKey).toString(), QStringLiteral("2"));

        chat.rig.service.sendWebSocketFrame(chatPageText(
            chatPageFrame("LIVE_CHAT_STATUS", QJsonObject{{"enabled", true}, {"adminOnline", false}})));
        QTRY_COMPARE(chat.key<LiveChatStatusHeader>("live-chat-header")->statusText(),
                     QStringLiteral("Antwort folgt so bald wie möglich"));
        chat.rig.service.sendWebSocketFrame(
            chatPageText(chatPageFrame("CONVERSATION_DELETED", QJsonValue())));
        QTRY_VERIFY(!page->conversation());
        QVERIFY(chat.key<QWidget>("live-chat-empty"));
        QCOMPARE(chat.rig.preferences->values.value(seenKey).toString(), QStringLiteral("2"));
    }

    void sendsOverTheSocketAndKeepsTheDraftUntilConfirmed()
    {
        ChatPageRig chat;
        // Gives the pending time an interval of its own. By default it equals typingStop at 10 s,
        // and the lookup by interval further down could then return the wrong timer.
        chat.timings.pending = 3s;
        LiveChatPage *page = chat.open();
        chat.type(QStringLiteral("  Hallo Support  "));
        QTest::mouseClick(chat.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(chat.frames("USER_MESSAGE").size(), 1);
        const QJsonObject frame = chat.frames("USER_MESSAGE").first();
        // The spaces around the text are trimmed before sending, and the stored draft below holds
        // the trimmed text too.
        QCOMPARE(frame.value("message").toString(), QStringLiteral("Hallo Support"));
        QCOMPARE(frame.value("companyId").toInt(), 1);
        QCOMPARE(frame.value("pageUrl").toString(), QStringLiteral("torvana-mobile"));
        QVERIFY(page->hasPending());
        QVERIFY(chat.key<QWidget>("live-chat-pending")->isVisible());
        // The field is emptied at once, but the stored draft stays until the service confirms, so
        // closing the page in between does not lose the text.
        QVERIFY(chat.input()->toPlainText().isEmpty());
        QCOMPARE(chat.storedDraft(), QStringLiteral("Hallo Support"));
        QVERIFY(!chat.sendButton()->isEnabled());

        // An answer without the new message leaves it pending (support's note in it shows that
        // the page has taken it).
        chat.messages.append(chatPageMessage(3, QStringLiteral("ADMIN"), QStringLiteral("Einen Moment."),
                                             QStringLiteral("2026-03-02T11:58:00"), QStringLiteral("Lena")));
        chat.sendConversation();
        // One message, because only support's note is in the answer. The user's text is not yet in
        // it and stays outside the conversation as pending.
        QTRY_COMPARE(liveChatMessages(page->conversation()).size(), 1);
        QVERIFY(page->hasPending());
        chat.serviceTakes(QStringLiteral("Hallo Support"));
        chat.sendConversation();
        QTRY_VERIFY(!page->hasPending());
        QVERIFY(chat.storedDraft().isEmpty());
        // The pending time's timer has stopped: nothing fails any more.
        QTimer *pendingTime = chatPageTimer(page, chat.timings.pending, true);
        QVERIFY(pendingTime);
        QVERIFY(!pendingTime->isActive());
        QVERIFY(chat.sendError().isEmpty());
        QVERIFY(waitUntilClientIdle(chat.rig.controller->api()));
        // The message went over the socket alone; a second copy by POST would reach support twice.
        QCOMPARE(chat.rig.count(QStringLiteral("POST"), kChatPageMessagesPath), 0);
    }

    void aMessageFailsWithItsTextBack_data()
    {
        QTest::addColumn<QString>("errorFrame"); // empty: no answer until the pending time ends
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pendingMs");
        QTest::newRow("no confirmation in time") << QString() << LiveChatPage::kSendFailed << 1500;
        // The error rows use a pending time of 10 s, longer than the 5 s a QTRY wait lasts, so
        // only the frame can end the pending state in time. The first row uses 1500 ms because
        // there the timer itself has to end it. The padded text also shows that the message is
        // trimmed before it is shown.
        QTest::newRow("error frame") << R"({"type":"ERROR","message":"  Nachricht zu lang. "})"
                                     << "Nachricht zu lang." << 10000;
        QTest::newRow("blank error frame")
            << R"({"type":"ERROR","message":" "})" << LiveChatPage::kSendFailed << 10000;
    }

    void aMessageFailsWithItsTextBack()
    {
        QFETCH(QString, errorFrame);
        QFETCH(int, pendingMs);
        ChatPageRig chat;
        chat.timings.pending = std::chrono::milliseconds(pendingMs);
        LiveChatPage *page = chat.open();
        chat.type(QStringLiteral("Erste Frage"));
        QTest::keyClick(chat.input(), Qt::Key_Return);
        QTRY_VERIFY(page->hasPending());
        // Typed while the first message is still pending, so the failure has to merge two texts
        // instead of filling an empty field.
        chat.type(QStringLiteral("noch was"));
        if (!errorFrame.isEmpty())
            chat.rig.service.sendWebSocketFrame(errorFrame);
        QTRY_VERIFY(!page->hasPending());
        QFETCH(QString, shown);
        QCOMPARE(chat.sendError(), shown);
        // The failed text comes back in front of what was typed since, joined by a line break, and
        // neither is lost. The stored draft follows the field.
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("Erste Frage\nnoch was"));
        QCOMPARE(chat.storedDraft(), QStringLiteral("Erste Frage\nnoch was"));
        // Typing again clears the error.
        chat.type(QStringLiteral("!"));
        QVERIFY(chat.sendError().isEmpty());
    }

    void reconnectsAndPostsWhileDisconnected()
    {
        ChatPageRig chat;
        LiveChatPage *page = chat.open();
        QCOMPARE(chat.rig.service.webSocketUrls().size(), 1);

        chat.rig.service.dropWebSockets();
        QTRY_VERIFY(!page->connected());
        QTRY_VERIFY(page->connected());
        // The list holds one URL for each accepted connection, so 2 means exactly one reconnect
        // after the drop.
        QCOMPARE(chat.rig.service.webSocketUrls().size(), 2);

        // Refused sockets: the page polls and sends by POST.
        chat.rig.service.acceptWebSockets(false);
        chat.rig.service.dropWebSockets();
        QTRY_VERIFY(!page->connected());
        const int loads = chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath);
        // Two further loads show polling that repeats, not a single reload on losing the socket.
        QTRY_VERIFY(chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath) >= loads + 2);
        chat.rig.service.on(QStringLiteral("POST"), kChatPageMessagesPath,
                            [&chat](const StandInService::Request &request) {
                                // Adds the posted text to the conversation before answering, so
                                // the answer itself contains the message and confirms it. No
                                // socket frame is needed for that.
                                chat.serviceTakes(request.json().toObject().value("message").toString());
                                return StandInService::json(chat.answer());
                            });
        chat.type(QStringLiteral("Per POST"));
        // Ctrl+Enter sends at any of the tested widths, unlike plain Enter, which needs a wide
        // window.
        QTest::keyClick(chat.input(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(chat.rig.count(QStringLiteral("POST"), kChatPageMessagesPath), 1);
        const QJsonObject body = chat.rig.service.requests(QStringLiteral("POST"), kChatPageMessagesPath)
                                     .first()
                                     .json()
                                     .toObject();
        // The same three fields as in the USER_MESSAGE frame, but without a type. Comparing the
        // whole object also catches an extra field.
        QCOMPARE(body,
                 (QJsonObject{{"message", "Per POST"}, {"companyId", 1}, {"pageUrl", "torvana-mobile"}}));
        QTRY_VERIFY(!page->hasPending());
        QVERIFY(chat.sendError().isEmpty());
        QVERIFY(chat.storedDraft().isEmpty());

        chat.rig.service.acceptWebSockets(true);
        QTRY_VERIFY(page->connected());
    }

    void aRefusedPostShowsWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The service's own words are shown only for a 400 that has some. A blank 400, a 500 with
        // a message and a dropped connection all fall back to the general text. Status 0 stands
        // for the dropped connection in this table.
        QTest::newRow("400 with a message") << 400 << "Nachricht zu lang."
                                            << "Nachricht zu lang.";
        QTest::newRow("400 blank") << 400 << " " << LiveChatPage::kSendFailed;
        QTest::newRow("500") << 500 << "Interner Fehler" << LiveChatPage::kSendFailed;
        QTest::newRow("dropped") << 0 << "" << LiveChatPage::kSendFailed;
    }

    void aRefusedPostShowsWhy()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        ChatPageRig chat;
        // Has to come before open(), since the page tries its socket as soon as it runs. With no
        // socket the message takes the POST way.
        chat.rig.service.acceptWebSockets(false);
        LiveChatPage *page = chat.open(QSize(1000, 760), false);
        chat.rig.service.on(QStringLiteral("POST"), kChatPageMessagesPath,
                            status == 0 ? StandInService::dropped()
                                        : StandInService::error(status, QJsonObject{{"message", message}}));
        chat.type(QStringLiteral("Hilfe"));
        QTest::mouseClick(chat.sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->hasPending());
        QFETCH(QString, shown);
        QCOMPARE(chat.sendError(), shown);
        // The text returns to the field unchanged, with no line break added, because nothing was
        // typed in the meantime.
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("Hilfe"));
        QCOMPARE(chat.storedDraft(), QStringLiteral("Hilfe"));
        QCOMPARE(chat.rig.service.webSocketUrls().size(), 0);
    }

    void withoutASessionItOnlyPolls()
    {
        ChatPageRig chat(false);
        chat.open(QSize(1000, 760), false);
        // The service would accept a socket here, so the empty list below means the page did not
        // open one without a session. Three loads are the first one and at least two polls.
        QTRY_VERIFY(chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath) >= 3);
        QVERIFY(chat.rig.service.webSocketUrls().isEmpty());
    }

    void typingGoesOutOncePerBurst()
    {
        ChatPageRig chat;
        // A short pause lets the test see the false frame that ends a burst. With the default of
        // 10 s the wait would give up first.
        chat.timings.typingStop = 150ms;
        chat.open();
        chat.type(QStringLiteral("Ich tippe"));
        // Nine characters give two frames, not nine: only the first key of a burst is reported.
        QTRY_COMPARE(chat.frames("USER_TYPING").size(), 2); // true, then false after the pause
        const QList<QJsonObject> frames = chat.frames("USER_TYPING");
        QCOMPARE(frames.at(0),
                 (QJsonObject{{"type", "USER_TYPING"}, {"conversationId", 5}, {"typing", true}}));
        QCOMPARE(frames.at(1).value("typing"), QJsonValue(false));

        // Clearing the field stops at once; no conversation, no typing frames.
        chat.rig.service.clearWebSocketFrames();
        chat.type(QStringLiteral("x"));
        // The single character is typed and removed again, giving one true and one false frame
        // after the list was cleared.
        chat.input()->selectAll();
        QTest::keyClick(chat.input(), Qt::Key_Backspace);
        QTRY_COMPARE(chat.frames("USER_TYPING").size(), 2);
        chat.rig.service.sendWebSocketFrame(
            chatPageText(chatPageFrame("CONVERSATION_DELETED", QJsonValue())));
        QTRY_VERIFY(!chat.page->conversation());
        chat.type(QStringLiteral("y"));
        // Longer than the 150 ms pause, so both the starting frame and its end would have arrived
        // by now. The count stays at the 2 from before the deletion.
        QTest::qWait(250);
        QCOMPARE(chat.frames("USER_TYPING").size(), 2);
    }

    void showsWhileSupportTypes()
    {
        ChatPageRig chat;
        LiveChatPage *page = chat.open();
        const auto typing = [&](const QJsonValue &conversation, const QJsonValue &flag) {
            chat.rig.service.sendWebSocketFrame(chatPageText(chatPageFrame(
                "ADMIN_TYPING", QJsonObject{{"conversationId", conversation}, {"typing", flag}})));
        };
        // The rig's conversation has id 5, so a frame for 9 belongs to another one and is ignored.
        // The id 0 further down is accepted although it does not match.
        typing(9, true);
        QTest::qWait(60);
        QVERIFY(!page->supportTyping());
        typing(0, true);
        QTRY_VERIFY(page->supportTyping());
        QVERIFY(chat.key<QWidget>("live-chat-typing"));
        // No frame ends the typing here, so only the 1000 ms of supportTyping can clear it.
        QTRY_VERIFY(!page->supportTyping()); // after the typing time
        typing(5, true);
        QTRY_VERIFY(page->supportTyping());
        typing(5, false);
        QTRY_VERIFY(!page->supportTyping());
        typing(5, true);
        QTRY_VERIFY(page->supportTyping());
        // A new state of the conversation arrives while support is shown as typing, and the hint
        // has to be gone afterwards.
        chat.sendConversation();
        QTRY_VERIFY(!page->supportTyping());

        // A frame that cannot be read leaves the socket open.
        chat.rig.service.sendWebSocketFrame(QStringLiteral("kaputt"));
        QTest::qWait(50);
        QVERIFY(page->connected());
    }

    // Support's new messages and the start of its typing are read out once; the history
    // that was there on opening and the user's own messages are not.
    void announcesNewRepliesAndTyping()
    {
        ChatPageRig chat;
        chat.messages.append(chatPageMessage(1, QStringLiteral("ADMIN"), QStringLiteral("Willkommen!"),
                                             QStringLiteral("2026-03-02T09:00:00"), QStringLiteral("Lena")));
        // Created before the page opens, so that an alert for the message already in the history
        // would be recorded and fail the first check.
        AccessibilityEventLog events;
        LiveChatPage *page = chat.open();
        QCOMPARE(events.allAlerts(), QStringList());

        chat.rig.service.sendWebSocketFrame(chatPageText(
            chatPageFrame("ADMIN_TYPING", QJsonObject{{"conversationId", 5}, {"typing", true}})));
        QTRY_VERIFY(page->supportTyping());
        // A status frame arrives while support is still typing. It must not have the typing read
        // out a second time, hence a single alert after the wait.
        chat.rig.service.sendWebSocketFrame(chatPageText(
            chatPageFrame("LIVE_CHAT_STATUS", QJsonObject{{"enabled", true}, {"adminOnline", true}})));
        QTest::qWait(50);
        QCOMPARE(events.allAlerts(), QStringList{QStringLiteral("Support schreibt gerade …")});

        // The user's message and support's reply come in one frame, and only the reply is read
        // out. It has no sender name, and the alert says Support.
        chat.serviceTakes(QStringLiteral("Meine Frage"));
        chat.messages.append(chatPageMessage(2, QStringLiteral("ADMIN"), QStringLiteral("Gern!"),
                                             QStringLiteral("2026-03-02T11:59:30")));
        chat.sendConversation();
        QTRY_COMPARE(liveChatMessages(page->conversation()).size(), 3);
        QCOMPARE(events.allAlerts(), (QStringList{QStringLiteral("Support schreibt gerade …"),
                                                  QStringLiteral("Support: Gern!")}));
        // The same state once more: messages that were already read out must not be announced
        // again.
        chat.sendConversation();
        QTest::qWait(50);
        QCOMPARE(events.allAlerts().size(), 2);
    }

    void closingLeavesNoSocketOrTimer()
    {
        ChatPageRig chat;
        LiveChatPage *page = chat.open();
        chat.type(QStringLiteral("Bis gleich"));
        // Waits for the starting frame, so there is a typing state to end when the page closes.
        // typingStop is left at 10 s, so the false frame checked below comes from closing and not
        // from the pause.
        QTRY_COMPARE(chat.frames("USER_TYPING").size(), 1);
        // A QPointer becomes null when its object is destroyed, which shows that the socket went
        // together with the page.
        QPointer<QWebSocket> socket = page->findChild<QWebSocket *>();
        QVERIFY(socket);
        QVERIFY(chat.navigator->requestPop() || true);
        delete page;
        QVERIFY(!socket);
        QTRY_VERIFY(chat.rig.service.webSockets().isEmpty());
        QCOMPARE(chat.frames("USER_TYPING").last().value("typing"), QJsonValue(false));
        // The stored draft stays for the next visit.
        QCOMPARE(chat.storedDraft(), QStringLiteral("Bis gleich"));
        const int loads = chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath);
        // Covers more than two polls at 150 ms and three reconnects at 120 ms. A timer that
        // outlived the page would show up as another load or a second socket.
        QTest::qWait(400);
        QCOMPARE(chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath), loads);
        QCOMPARE(chat.rig.service.webSocketUrls().size(), 1);
    }

    void closingWhileConnectingAbortsTheAttempt()
    {
        ChatPageRig chat;
        // Built by hand because open() would wait for the load and the socket, and the page has to
        // be deleted before it gets that far.
        auto *page = new LiveChatPage(*chat.rig.controller, chatPageTimings());
        chat.showPage(page, QSize(800, 600));
        delete page;
        // Leaves time for a connection that was already under way to reach the service, so an
        // attempt that was not aborted could still be seen.
        QTest::qWait(300);
        QTRY_VERIFY(chat.rig.service.webSockets().isEmpty());
    }

    void restoresTheDraftOfTheSameUserOnly()
    {
        ChatPageRig chat;
        const QString draftKey =
            kLiveChatDraftKey + QLatin1Char('.') + *AppDraftStore::userScope(ControllerRig::defaultUser());
        // Stored before open(), because the page is expected to fill its field from the
        // preferences when it starts.
        chat.rig.preferences->values.insert(draftKey, QStringLiteral("Halb geschrieben"));
        chat.open();
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("Halb geschrieben"));
        delete chat.page;

        // Another user id gives another draft scope. The new page starts empty, and the first
        // user's draft must neither be shown nor overwritten by the empty field.
        chat.rig.signIn(QJsonObject{{"id", 8}, {"email", "ben@example.at"}});
        chat.open();
        QVERIFY(chat.input()->toPlainText().isEmpty());
        QCOMPARE(chat.rig.preferences->values.value(draftKey).toString(), QStringLiteral("Halb geschrieben"));
    }

    void enterSendsOnlyOnWideWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("tooltip");
        // The rows sit on both sides of the 600 pixel limit: at 599 plain Enter makes a new line,
        // at 600 it sends. Ctrl+Enter sends below the limit as well, and Shift prevents sending
        // even together with Ctrl. The tooltip mentions Enter only where plain Enter sends.
        QTest::newRow("599 Enter") << 599 << int(Qt::NoModifier) << false << "Senden";
        QTest::newRow("599 Ctrl+Enter") << 599 << int(Qt::ControlModifier) << true << "Senden";
        QTest::newRow("600 Enter") << 600 << int(Qt::NoModifier) << true << "Senden (Enter)";
        QTest::newRow("600 Shift+Enter") << 600 << int(Qt::ShiftModifier) << false << "Senden (Enter)";
        QTest::newRow("600 Meta+Enter") << 600 << int(Qt::MetaModifier) << true << "Senden (Enter)";
        QTest::newRow("600 Ctrl+Shift+Enter")
            << 600 << int(Qt::ControlModifier | Qt::ShiftModifier) << false << "Senden (Enter)";
    }

    void enterSendsOnlyOnWideWindows()
    {
        QFETCH(int, width);
        QFETCH(int, modifiers);
        QFETCH(bool, sends);
        ChatPageRig chat;
        LiveChatPage *page = chat.open(QSize(width, 700));
        QFETCH(QString, tooltip);
        QCOMPARE(chat.sendButton()->toolTip(), tooltip);
        chat.type(QStringLiteral("Zeile"));
        QTest::keyClick(chat.input(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        if (sends) {
            QTRY_COMPARE(chat.frames("USER_MESSAGE").size(), 1);
            QVERIFY(page->hasPending());
        } else {
            QTest::qWait(50);
            QVERIFY(chat.frames("USER_MESSAGE").isEmpty());
            QVERIFY(!page->hasPending());
            // A plain or shifted Enter that does not send starts a new line.
            if (!(modifiers & Qt::ControlModifier))
                QCOMPARE(chat.input()->toPlainText(), QStringLiteral("Zeile\n"));
        }
    }

    // A poll that was on its way while the socket came up answers with the state before the
    // frames the socket brought since: the newer frame stays.
    void aPollOlderThanAFrameIsDropped()
    {
        ChatPageRig chat;
        chat.status = QJsonObject{{"enabled", false}};
        chat.rig.service.acceptWebSockets(false);
        chat.open(QSize(1000, 760), false);
        QVERIFY(!chat.input()->isEnabled());
        // A fixed copy of the closed state. The handler below gives this same old answer however
        // late it is let through.
        const QJsonObject disabled = chat.answer();
        chat.rig.service.on(QStringLiteral("GET"), kChatPageConversationPath,
                            [disabled](const StandInService::Request &) {
                                return StandInService::json(disabled).held();
                            });
        // One poll has to be under way before sockets are accepted; otherwise there would be no
        // answer older than the frame.
        QTRY_VERIFY(chat.rig.service.heldCount() >= 1);
        chat.rig.service.acceptWebSockets(true);
        QTRY_VERIFY_WITH_TIMEOUT(chat.page->connected() && !chat.rig.service.webSockets().isEmpty(), 15000);
        chat.rig.service.sendWebSocketFrame(
            chatPageText(chatPageFrame("LIVE_CHAT_STATUS", QJsonObject{{"enabled", true}})));
        QTRY_VERIFY(chat.input()->isEnabled());

        // The new handler answers at once, so no further request is held. The rig's status is
        // still disabled, so a fresh poll would close the field as well. That is why the request
        // count is checked at the end: it shows that only held answers came in.
        const int asked = chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath);
        chat.rig.service.on(QStringLiteral("GET"), kChatPageConversationPath,
                            [&chat](const StandInService::Request &) { return StandInService::json(chat.answer()); });
        chat.rig.service.release();
        QTRY_COMPARE(chat.rig.service.heldCount(), 0);
        // Long enough for the held answers to be read; a later poll would ask again.
        QTest::qWait(300);
        QVERIFY(chat.input()->isEnabled());
        QCOMPARE(chat.rig.count(QStringLiteral("GET"), kChatPageConversationPath), asked);
    }

    void aDisabledChatRefusesInput()
    {
        ChatPageRig chat;
        chat.status = QJsonObject{{"enabled", false}, {"maxMessageLength", 5}};
        LiveChatPage *page = chat.open();
        QVERIFY(!chat.input()->isEnabled());
        QCOMPARE(chat.input()->placeholderText(), QStringLiteral("Chat derzeit nicht verfügbar"));
        QVERIFY(!chat.sendButton()->isEnabled());
        auto *header = chat.key<LiveChatStatusHeader>("live-chat-header");
        QCOMPARE(header->statusText(), QStringLiteral("Derzeit nicht verfügbar"));
        QCOMPARE(header->accessibleName(), QStringLiteral("Support, Derzeit nicht verfügbar"));

        // Enabled again, the field takes at most the service's limit. The service says so on
        // both ways, since a poll sent while the socket connected can still answer after the frame.
        chat.status = QJsonObject{{"enabled", true}, {"maxMessageLength", 5}};
        // The frame names no enabled key, and the field is still expected to open on it.
        chat.rig.service.sendWebSocketFrame(
            chatPageText(chatPageFrame("LIVE_CHAT_STATUS", QJsonObject{{"maxMessageLength", 5}})));
        QTRY_VERIFY(chat.input()->isEnabled());
        QCOMPARE(chat.input()->placeholderText(), QStringLiteral("Nachricht schreiben …"));
        chat.type(QStringLiteral("abcdefgh"));
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("abcde"));
        QVERIFY(chat.sendButton()->isEnabled());
        // A paste longer than the room left keeps the part that fits.
        QTest::keyClick(chat.input(), Qt::Key_A, Qt::ControlModifier);
        // The field is emptied first so that the limit is reached by the paste alone.
        QTest::keyClick(chat.input(), Qt::Key_Backspace);
        chat.type(QStringLiteral("ab"));
        QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
        chat.input()->paste();
        // With a limit of 5 and 2 characters in the field there is room for 3, so 123456 is cut to
        // 123. The cursor ends behind the last character kept, at 5.
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("ab123"));
        QCOMPARE(chat.input()->textCursor().position(), 5);
        // The draft holds the text as it was cut, not what was pasted.
        QTRY_COMPARE(chat.storedDraft(), QStringLiteral("ab123"));
        Q_UNUSED(page);
    }

    // A frame that is JSON but no object is no frame any case knows: ignored without a word;
    // text that is no JSON at all is reported.
    void framesThatAreNoObjectsAreIgnored()
    {
        ChatPageRig chat;
        LiveChatPage *page = chat.open();
        QStringList snacks;
        // Collects each notice shown in the window, so the test can tell silence from a report and
        // can see that the unreadable text is reported just once.
        QObject::connect(SnackMessenger::of(chat.window.get()), &SnackMessenger::noticeShown,
                         chat.window.get(), [&snacks](const AppNotice &notice) { snacks << notice.message; });
        chat.rig.service.sendWebSocketFrame(QStringLiteral("[1,2]"));
        chat.rig.service.sendWebSocketFrame(QStringLiteral("5"));
        QTest::qWait(100);
        QCOMPARE(snacks, QStringList());
        chat.rig.service.sendWebSocketFrame(QStringLiteral("kaputt"));
        QTRY_COMPARE(snacks,
                     QStringList{QStringLiteral("Livechat-Aktualisierung konnte nicht verarbeitet werden.")});
        QVERIFY(page->connected());
    }

    void looksFinished_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 800);
    }

    void looksFinished()
    {
        QFETCH(QSize, size);
        ChatPageRig chat;
        chat.messages = QJsonArray{
            chatPageMessage(1, "USER", "Hallo, ich finde die Mahnungen nicht.", "2026-03-01T16:20:00"),
            chatPageMessage(2, "ADMIN", "Hallo! Die Mahnungen findest du unter „Mehr“ → „Mahnungen“.",
                            "2026-03-01T16:24:00", "Lena vom Support"),
            chatPageMessage(3, "ADMIN", "Sag Bescheid, wenn noch etwas fehlt.", "2026-03-01T16:25:00",
                            "Lena vom Support"),
            chatPageMessage(4, "USER", "Danke, gefunden! Kann ich die Frist auch ändern?",
                            "2026-03-02T11:40:00"),
            chatPageMessage(5, "USER", "Also für alle Mahnungen auf einmal.", "2026-03-02T11:41:00")};
        // The pending message and the typing hint both have to last until the screenshot is taken.
        chat.timings.pending = 10s;
        chat.timings.supportTyping = 10s;
        LiveChatPage *page = chat.open(size);
        chat.type(QStringLiteral("Und wie lege ich Zinsen fest?"));
        // Ctrl is needed for the handset row: at 390 pixels plain Enter would only add a line.
        QTest::keyClick(chat.input(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(page->hasPending());
        chat.rig.service.sendWebSocketFrame(chatPageText(
            chatPageFrame("ADMIN_TYPING", QJsonObject{{"conversationId", 5}, {"typing", true}})));
        QTRY_VERIFY(page->supportTyping());
        chat.type(QStringLiteral("Noch eine Frage"));
        QTest::qWait(50);
        // The messages fall on 1 and 2 March, which gives two separators. Neighbouring messages of
        // one sender share a group: message 1, then 2 and 3, then 4 and 5. The pending message
        // adds no group view of its own.
        QCOMPARE(chat.window->findChildren<LiveChatDaySeparator *>().size(), 2);
        QCOMPARE(chat.window->findChildren<LiveChatGroupView *>().size(), 3);
        // No bubble may be wider than the limit for this window or lower than its size hint, as
        // lower would cut off wrapped text. The message prints both sizes when a bubble fails.
        for (LiveChatBubble *bubble : chat.window->findChildren<LiveChatBubble *>())
            QVERIFY2(bubble->width() <= liveChatBubbleWidth(size.width()) &&
                         bubble->height() >= bubble->sizeHint().height(),
                     qPrintable(QStringLiteral("%1x%2 hint %3x%4")
                                    .arg(bubble->width())
                                    .arg(bubble->height())
                                    .arg(bubble->sizeHint().width())
                                    .arg(bubble->sizeHint().height())));
        saveScreenshot(chat.window.get(), QStringLiteral("live_chat_%1").arg(QTest::currentDataTag()));

        ChatPageRig empty;
        // With no messages and id 0 the service reports no conversation at all, which brings up
        // the empty view.
        empty.conversationId = 0;
        empty.open(size);
        QVERIFY(empty.key<QWidget>("live-chat-empty"));
        saveScreenshot(empty.window.get(), QStringLiteral("live_chat_empty_%1").arg(QTest::currentDataTag()));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLiveChatPage)
#include "tst_live_chat_page.moc"
