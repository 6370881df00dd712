/*
 * Checks the live chat's rules in two ways. Data rows feed JSON text, edits and times to free
 * functions that read answers and frames, limit an edit, group messages and label days. The
 * remaining tests run the unread count and its badge against a ControllerRig, where the order
 * matters: the service gets its answer first, then a user signs in, then a refresh is awaited. The
 * count itself lives outside the rigs and would carry over from test to test, so it is reset
 * before each one. What a user has seen is kept in the rig's preferences under a key of their own,
 * which the tests read and write directly.
 */
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "tools/live_chat_model.h"
#include "tools/live_chat_unread.h"
#include "tools/live_chat_unread_badge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kChatRulesConversationPath = QStringLiteral("/api/live-chat/conversation");

// The text comes from the id, so id 9 reads "Nachricht 9". The senderName key is written even when
// no name is given.
QJsonObject chatRulesMessage(qint64 id, const QString &sender, const QString &createdAt,
                             const QString &name = QString())
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sender"), sender},
                       {QStringLiteral("senderName"), name},
                       {QStringLiteral("message"), QStringLiteral("Nachricht %1").arg(id)},
                       {QStringLiteral("createdAt"), createdAt}};
}

// Builds an answer with the replies in the order given and one user message after them. That
// message has id 99, above any reply id used here, so code that took the user's own messages for
// replies would store 99 as the mark or count one too many. An empty list leaves just the user
// message.
QJsonObject chatRulesAnswer(const QList<qint64> &adminIds)
{
    QJsonArray messages;
    for (qint64 id : adminIds)
        messages.append(chatRulesMessage(id, QStringLiteral("ADMIN"), QStringLiteral("2026-03-02T10:00:00")));
    messages.append(chatRulesMessage(99, QStringLiteral("USER"), QStringLiteral("2026-03-02T10:01:00")));
    return QJsonObject{{QStringLiteral("status"), QJsonObject{{QStringLiteral("enabled"), true}}},
                       {QStringLiteral("conversation"),
                        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("messages"), messages}}}};
}

// Rebuilds the preference key of one user's mark: the common key, a dot and the user's scope. The
// scope is dereferenced without a check, so the user passed in must have one.
QString chatRulesLastSeenKey(const QJsonObject &user)
{
    return kLiveChatLastSeenKey + QLatin1Char('.') + *AppDraftStore::userScope(user);
}

} // namespace

class TestLiveChatRules : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any data row is built. The rows below count on Vienna's offset and on its
    // change to summer time, so the result must not depend on the machine's own zone; tzset()
    // makes the C library read the new value.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Vienna");
        tzset();
    }

    // Qt Test calls this before each test function and also before each data row, so a count of
    // 100 left by one badge row cannot reach the next.
    void init() { liveChatUnreadCount().reset(); }

    // The rows fix the fallbacks: enabled is true, online is false and the limit is 600. A value
    // of the wrong type counts as missing, so the text "false" leaves the chat enabled and the
    // text "true" does not put support online. A limit of 0 or below is also replaced by 600.
    void readsTheStatusTolerantly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("no keys") << "{}" << true << false << 600;
        QTest::newRow("disabled") << R"({"enabled":false})" << false << false << 600;
        QTest::newRow("enabled as text")
            << R"({"enabled":"false","adminOnline":"true"})" << true << false << 600;
        QTest::newRow("online, limit 0")
            << R"({"adminOnline":true,"maxMessageLength":0})" << true << true << 600;
        QTest::newRow("limit 200") << R"({"maxMessageLength":200})" << true << false << 200;
        QTest::newRow("negative limit") << R"({"maxMessageLength":-3})" << true << false << 600;
    }

    void readsTheStatusTolerantly()
    {
        QFETCH(QString, status);
        const QJsonObject map = QJsonDocument::fromJson(status.toUtf8()).object();
        QFETCH(bool, enabled);
        QCOMPARE(liveChatEnabled(map), enabled);
        QFETCH(bool, online);
        QCOMPARE(liveChatAdminOnline(map), online);
        QFETCH(int, maxLength);
        QCOMPARE(liveChatMaxMessageLength(map), maxLength);
        // No status at all is treated like a status without keys: the chat is enabled.
        QVERIFY(liveChatEnabled(std::nullopt));
    }

    void readsAnswersAndFrames()
    {
        // A conversation of null reads as no conversation, and a missing status as an empty
        // object.
        const LiveChatAnswer none =
            readLiveChatAnswer(QJsonDocument::fromJson(R"({"conversation":null})").object());
        QVERIFY(!none.conversation);
        QVERIFY(none.status.isEmpty());
        // Wrong types are skipped and do not spoil the rest. A status of 3 is no object, an id of
        // 0 counts as no id, and of the four entries in messages the number and the text are
        // dropped. Two messages remain, one from the user and one reply with id 4.
        const LiveChatAnswer odd = readLiveChatAnswer(
            QJsonDocument::fromJson(
                R"({"status":3,"conversation":{"id":0,"messages":[1,{"sender":"USER"},"x",{"sender":"ADMIN","id":4}]}})")
                .object());
        QVERIFY(odd.conversation);
        QVERIFY(!liveChatConversationId(odd.conversation));
        QCOMPARE(liveChatMessages(odd.conversation).size(), 2);
        QCOMPARE(liveChatUserMessageCount(odd.conversation), 1);
        QCOMPARE(latestAdminMessageId(odd.conversation), 4);

        // Only text that is no JSON fails; any other value is a frame no case knows.
        QVERIFY(!readLiveChatFrame(QStringLiteral("nicht json")));
        QVERIFY(!readLiveChatFrame(QStringLiteral("1,2")));
        QVERIFY(!readLiveChatFrame(QString()));
        for (const char *other : {"[1,2]", "5", "\"ERROR\"", "null"})
            QCOMPARE(readLiveChatFrame(QString::fromLatin1(other))->kind, LiveChatFrameKind::other);
        // The text of an error frame is trimmed at both ends before it is shown.
        const std::optional<LiveChatFrame> error =
            readLiveChatFrame(QStringLiteral(R"({"type":"ERROR","message":"  Zu lang.  "})"));
        QCOMPARE(error->kind, LiveChatFrameKind::error);
        QCOMPARE(error->message, QStringLiteral("Zu lang."));
        QCOMPARE(readLiveChatFrame(QStringLiteral(R"({"type":"PING"})"))->kind, LiveChatFrameKind::other);

        // Typing of support: another conversation is ignored; 0 or none is taken.
        QVERIFY(readLiveChatTyping(QJsonObject{{"conversationId", 9}, {"typing", true}}, 5).ignored);
        QVERIFY(readLiveChatTyping(QJsonObject{{"conversationId", 0}, {"typing", true}}, 5).typing);
        QVERIFY(readLiveChatTyping(QJsonObject{{"typing", true}}, 5).typing);
        // Typing needs a real JSON boolean; the text "true" counts as not typing, even for the
        // right conversation.
        QVERIFY(!readLiveChatTyping(QJsonObject{{"conversationId", 5}, {"typing", "true"}}, 5).typing);
        // Without a conversation of one's own there is nothing to compare id 9 with, so the frame
        // is not ignored.
        QVERIFY(
            !readLiveChatTyping(QJsonObject{{"conversationId", 9}, {"typing", true}}, std::nullopt).ignored);

        // The frames carry their keys in the documented order.
        QCOMPARE(liveChatUserMessageFrame(QStringLiteral("Grüß \"dich\""), qint64(7)),
                 QStringLiteral("{\"type\":\"USER_MESSAGE\",\"message\":\"Grüß \\\"dich\\\"\",\"companyId\":7,"
                                "\"pageUrl\":\"torvana-mobile\"}"));
        // Both frames are compared as whole text. Parsed into a QJsonObject, the keys would come
        // out sorted and a wrong order would go unnoticed.
        QCOMPARE(liveChatUserTypingFrame(5, false),
                 QStringLiteral(R"({"type":"USER_TYPING","conversationId":5,"typing":false})"));
        const QJsonObject frame =
            QJsonDocument::fromJson(liveChatUserMessageFrame(QStringLiteral("Hallo"), std::nullopt).toUtf8())
                .object();
        QCOMPARE(frame.value("type").toString(), QStringLiteral("USER_MESSAGE"));
        // The key has to be there with the value null. For a missing key value() gives undefined,
        // and isNull() is false for that.
        QVERIFY(frame.value("companyId").isNull());
        QCOMPARE(frame.value("pageUrl").toString(), QStringLiteral("torvana-mobile"));
    }

    // The part of the edit that was inserted is cut, never the text around it, and the cursor ends
    // behind what was kept of it.
    void limitsAnEditToTheRoomLeft_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // Five characters are already there, so the X finds no room. The cursor stays at 4, where
        // the X would have gone, and does not jump to the end.
        QTest::newRow("a key at the limit changes nothing") << "abcde"
                                                            << "abcdXe" << 5 << "abcde" << 4;
        QTest::newRow("a paste keeps what fits") << "ab"
                                                 << "ab123456" << 5 << "ab123" << 5;
        // The kept ends "ab" and "cd" take 4 of the 6 places, so "12" of the pasted "1234" fits
        // and the cursor stands at 2 + 2 = 4. Cutting the end of the whole text instead would lose
        // "cd".
        QTest::newRow("a paste in the middle") << "abcd"
                                               << "ab1234cd" << 6 << "ab12cd" << 4;
        // Here "ll" was replaced by "xyz". Around it "he" and "o" stay and use 3 of 5 places,
        // which leaves 2 for "xy"; the cursor is at 2 + 2 = 4.
        QTest::newRow("a selection replaced") << "hello"
                                              << "hexyzo" << 5 << "hexyo" << 4;
        // The emoji is two UTF-16 units and just one place is free. Half of it would be a lone
        // surrogate, so it is dropped whole and the text stays one below the limit.
        QTest::newRow("never half a character")
            << "abcd" << QStringLiteral("abcd\U0001F600") << 5 << "abcd" << 4;
    }
    void limitsAnEditToTheRoomLeft()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, limit);
        const LiveChatLimitedEdit edit = limitLiveChatEdit(before, after, limit);
        QTEST(edit.text, "text");
        QTEST(edit.cursor, "cursor");
    }

    // A pause of 4 minutes keeps a group together and one of 6 minutes splits it. The time shown
    // is that of the group's last message. A group on the same day as the one before has no day
    // label, which shows as two colons in a row.
    void groupsMessages_data()
    {
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("groups"); // side:count:day label:time per group
        const QString now = QStringLiteral("2026-03-02T12:00:00");
        QTest::newRow("4 minutes apart: one group")
            << R"([{"sender":"USER","createdAt":"2026-03-02T10:00:00"},
                   {"sender":"USER","createdAt":"2026-03-02T10:04:00"}])"
            << QStringList{"user:2:Heute:10:04"};
        QTest::newRow("6 minutes apart: two groups, one day")
            << R"([{"sender":"USER","createdAt":"2026-03-02T10:00:00"},
                   {"sender":"USER","createdAt":"2026-03-02T10:06:00"}])"
            << QStringList{"user:1:Heute:10:00", "user:1::10:06"};
        // A change of name starts a new group within five minutes too. The sender OTHER counts as
        // support, so the third message joins Tom's group although its sender differs from ADMIN.
        QTest::newRow("names differ")
            << R"([{"sender":"ADMIN","senderName":"Lena","createdAt":"2026-03-02T10:00:00"},
                   {"sender":"ADMIN","senderName":"Tom","createdAt":"2026-03-02T10:01:00"},
                   {"sender":"OTHER","senderName":"Tom","createdAt":"2026-03-02T10:02:00"}])"
            << QStringList{"support:1:Heute:10:00", "support:2::10:02"};
        // A time that cannot be read does not split the group. As it belongs to the last message,
        // the group then shows no time at all.
        QTest::newRow("unreadable time joins, gives no time")
            << R"([{"sender":"ADMIN","createdAt":"2026-03-02T10:00:00"},
                   {"sender":"ADMIN","createdAt":"gestern"}])"
            << QStringList{"support:2:Heute:"};
        // Vienna is one hour ahead of UTC here, so 22:30Z is 23:30 on 1 March and 23:30Z is 00:30
        // on 2 March. The first is 12.5 hours before noon and still yesterday: the date decides,
        // not the hours passed.
        QTest::newRow("zone converted, yesterday under 24 h")
            << R"([{"sender":"USER","createdAt":"2026-03-01T22:30:00Z"},
                   {"sender":"USER","createdAt":"2026-03-01T23:30:00Z"}])"
            << QStringList{"user:1:Gestern:23:30", "user:1:Heute:00:30"};
        QTest::newRow("day before yesterday") << R"([{"sender":"USER","createdAt":"2026-02-28T09:00:00"}])"
                                              << QStringList{"user:1:28.02.2026:09:00"};
        Q_UNUSED(now);
    }

    void groupsMessages()
    {
        QFETCH(QString, messages);
        QList<QJsonObject> list;
        for (const QJsonValue &value : QJsonDocument::fromJson(messages.toUtf8()).array())
            list.append(value.toObject());
        // A fixed local noon, so the labels Heute and Gestern do not depend on the day the test
        // runs.
        const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        QStringList shown;
        for (const LiveChatMessageGroup &group : groupLiveChatMessages(list, now))
            shown << QStringLiteral("%1:%2:%3:%4")
                         .arg(group.isUser ? "user" : "support")
                         .arg(group.messages.size())
                         .arg(group.dayLabel.value_or(QString()), liveChatTime(group.lastTime()));
        QFETCH(QStringList, groups);
        QCOMPARE(shown, groups);
    }

    void labelsDaysByCalendarDate_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        const QDateTime now(QDate(2026, 3, 30), QTime(0, 30));
        QTest::newRow("today") << QDateTime(QDate(2026, 3, 30), QTime(0, 1)) << now << "Heute";
        // One hour apart, but midnight lies between them.
        QTest::newRow("yesterday, one hour ago")
            << QDateTime(QDate(2026, 3, 29), QTime(23, 30)) << now << "Gestern";
        // The clocks went forward on 29 March: 23 hours between the two midnights.
        QTest::newRow("yesterday across the change")
            << QDateTime(QDate(2026, 3, 29), QTime(0, 10)) << QDateTime(QDate(2026, 3, 30), QTime(23, 50))
            << "Gestern";
        // With the clock change just 23 hours and 31 minutes have passed, yet two midnights lie
        // between, so the date is shown and not Gestern.
        QTest::newRow("two days") << QDateTime(QDate(2026, 3, 28), QTime(23, 59)) << now << "28.03.2026";
        // A day still to come gets its date as well, never a word.
        QTest::newRow("a later day") << QDateTime(QDate(2026, 4, 2), QTime(9, 0)) << now << "02.04.2026";
    }

    void labelsDaysByCalendarDate()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        QCOMPARE(liveChatDayLabel(time, now), label);
    }

    // The visible text stops at "99+" while the accessible name keeps the exact number. One
    // message has its own singular form, and 0 leaves both empty.
    void badgeShowsTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << ""
                              << "";
        QTest::newRow("one") << 1 << "1"
                             << "1 neue Nachricht";
        QTest::newRow("99") << 99 << "99"
                            << "99 neue Nachrichten";
        QTest::newRow("100") << 100 << "99+"
                             << "100 neue Nachrichten";
    }

    void badgeShowsTheCount()
    {
        QFETCH(int, count);
        ControllerRig rig;
        rig.service.on(QStringLiteral("GET"), kChatRulesConversationPath,
                       StandInService::json(chatRulesAnswer({})));
        rig.signIn();
        QWidget host;
        auto *badge = new LiveChatUnreadBadge(*rig.controller, &host);
        host.show();
        // Waits for the one conversation request before a count is set by hand, so that set()
        // comes after the request and not ahead of it.
        QTRY_COMPARE(rig.count(QStringLiteral("GET"), kChatRulesConversationPath), 1);
        liveChatUnreadCount().set(*rig.controller, count);
        QFETCH(QString, text);
        QCOMPARE(badge->text(), text);
        QFETCH(QString, label);
        QCOMPARE(badge->accessibleName(), label);
        QCOMPARE(badge->isVisible(), count > 0);
        // At 0 the badge is hidden and its size hint is empty too, so it asks for no room.
        QCOMPARE(badge->sizeHint().isEmpty(), count == 0);
    }

    void refreshCountsRepliesAfterTheLastSeen()
    {
        ControllerRig rig;
        rig.service.on(QStringLiteral("GET"), kChatRulesConversationPath,
                       StandInService::json(chatRulesAnswer({9, 11, 12})));
        rig.signIn();
        const QString key = chatRulesLastSeenKey(ControllerRig::defaultUser());

        // The first refresh on a device stores the newest reply and counts nothing.
        await(refreshLiveChatUnreadCount(*rig.controller));
        QCOMPARE(rig.preferences->values.value(key).toString(), QStringLiteral("12"));
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 0);

        // Moves the mark back to 10, as if replies had come since. Of 9, 11 and 12 the last two
        // lie above it, which gives 2.
        rig.preferences->values.insert(key, QStringLiteral("10"));
        await(refreshLiveChatUnreadCount(*rig.controller));
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 2);

        // A failed refresh leaves the count.
        rig.service.on(QStringLiteral("GET"), kChatRulesConversationPath, StandInService::error(503));
        await(refreshLiveChatUnreadCount(*rig.controller));
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 2);

        // Opening the chat reads everything.
        markLiveChatRead(*rig.controller, readLiveChatAnswer(chatRulesAnswer({9, 11, 12})).conversation);
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 0);
        // The mark ends on 12, the newest reply, and not on the user's own message 99.
        QCOMPARE(rig.preferences->values.value(key).toString(), QStringLiteral("12"));
    }

    void anotherUserStartsAfresh()
    {
        ControllerRig rig;
        rig.service.on(QStringLiteral("GET"), kChatRulesConversationPath,
                       StandInService::json(chatRulesAnswer({3, 4})));
        rig.signIn();
        // With the mark at 1 both replies, 3 and 4, are unread.
        rig.preferences->values.insert(chatRulesLastSeenKey(ControllerRig::defaultUser()),
                                       QStringLiteral("1"));
        await(refreshLiveChatUnreadCount(*rig.controller));
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 2);

        // The next user on the device neither sees that count nor reads the first one's mark.
        const QJsonObject other{{QStringLiteral("id"), 8},
                                {QStringLiteral("email"), QStringLiteral("ben@example.at")}};
        // Signs in over the first user with no reset in between. The count has to read 0 at once,
        // before any refresh for the new user.
        rig.signIn(other);
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 0);
        await(refreshLiveChatUnreadCount(*rig.controller));
        QCOMPARE(liveChatUnreadCount().value(*rig.controller), 0);
        // The second user has no mark yet, so the first refresh sets it to 4 and counts nothing.
        // The first user's mark stays at 1, because each has their own key.
        QCOMPARE(rig.preferences->values.value(chatRulesLastSeenKey(other)).toString(), QStringLiteral("4"));
        QCOMPARE(rig.preferences->values.value(chatRulesLastSeenKey(ControllerRig::defaultUser())).toString(),
                 QStringLiteral("1"));
    }
};

// The badge test shows widgets, so it needs the QApplication this macro sets up when Qt Widgets is
// in use. The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLiveChatRules)
#include "tst_live_chat_rules.moc"
