#include "fuzz_input.h"
#include "tools/live_chat_model.h"

using namespace torvana;
using namespace torvana::fuzz;

// Whatever the chat's socket or service sends: the frame and answer readers never fail,
// an unreadable frame is refused as a whole, the counts stay within the messages held,
// every message lands in exactly one group and every time label is "HH:mm" or empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200000)
        return 0;
    FuzzInput input(data, size);
    const QString frameText = input.takeText();
    const QJsonValue answerValue = jsonOf(input.rest());

    const std::optional<LiveChatFrame> frame = readLiveChatFrame(frameText);
    if (frame) {
        check(frame->kind != LiveChatFrameKind::error || frame->message == frame->message.trimmed(),
              "an error frame's message is trimmed");
        readLiveChatTyping(frame->payload, input.takeInt(0, 3));
        readLiveChatAnswer(frame->payload);
    }

    const LiveChatAnswer answer = readLiveChatAnswer(answerValue);
    check(liveChatMaxMessageLength(answer.status) > 0, "the length limit is positive");
    const QList<QJsonObject> messages = liveChatMessages(answer.conversation);
    check(liveChatUserMessageCount(answer.conversation) <= messages.size(), "no user message is made up");
    check(unreadAdminMessageCount(answer.conversation, -1) <= messages.size(), "no reply is made up");
    check(unreadAdminMessageCount(answer.conversation, latestAdminMessageId(answer.conversation)) == 0,
          "nothing is unread after the newest reply");
    if (const std::optional<qint64> id = liveChatConversationId(answer.conversation))
        check(*id >= 1, "a conversation id is positive");

    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
    qsizetype grouped = 0;
    for (const LiveChatMessageGroup &group : groupLiveChatMessages(messages, now)) {
        check(!group.messages.isEmpty(), "no empty group");
        grouped += group.messages.size();
        const QString time = liveChatTime(group.lastTime());
        check(time.isEmpty() || (time.size() == 5 && time.at(2) == QLatin1Char(':')), "times read HH:mm");
        check(!group.dayLabel || !group.dayLabel->isEmpty(), "a day label is never blank");
    }
    check(grouped == messages.size(), "every message is in one group");
    return 0;
}
