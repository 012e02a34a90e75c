// The room's chat rules and the lines it sends, against the fake room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ChatRecord.h"
#include "fake_room.h"
#include "room/RoomChatSender.h"
#include "util/ErrorMessage.h"
#include "win32/text.h"

namespace roomtest {
namespace {

// Checks RoomChatSender against a FakeRoom with one member. The tests cover the room flags, the
// user's chat ban and the PrivateChat and LongChatLine privileges that decide whether a line may
// go out. They then check the records and echoes that SendLine and SendThankLine produce. The
// tests count room.chatRecords and room.echoes after refused sends to show that a refusal writes
// neither.
constexpr int kAlice = 501;

class ChatSenderTest : public ::testing::Test {
protected:
    void SetUp() override { room.AddMember(kAlice, "alice"); }

    FakeRoom room;
    RoomChatSender chat{room};
    // A default-constructed font is passed to every SendLine, and no test checks what it carries.
    ChatLines::ChatFont font;
};

TEST_F(ChatSenderTest, TheRoomsRulesComeBeforeTheLine) {
    struct Case {
        const char* what;
        uint32_t roomFlags;
        bool silenced;
        bool priv;
        bool mayPrivate;
        bool open;
        const wchar_t* hint;
    };
    // Closing private chat blocks only private lines, while closing public chat blocks even a
    // private line. Silence blocks a public line. A private line without PrivateChat gets the
    // first m_szErrText entry.
    const Case cases[] = {
        {"public line", 0, false, false, false, true, nullptr},
        {"private chat closed", ROOM_FLAG_PRIVATE_CHAT_CLOSED, false, true, true, false,
         L"当前房间关闭了私聊！"},
        {"private chat closed, public line", ROOM_FLAG_PRIVATE_CHAT_CLOSED, false, false, true,
         true, nullptr},
        {"public chat closed", ROOM_FLAG_PUBLIC_CHAT_CLOSED, false, true, true, false,
         L"当前房间关闭了公聊！"},
        {"silenced", 0, true, false, true, false, L"您己被禁止发言，请与管理员联系！"},
        {"private without the privilege", 0, false, true, false, false,
         CErrorMessage::m_szErrText[0]},
        {"private with it", 0, false, true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.room.roomFlags = c.roomFlags;
        room.me.chatBanned = c.silenced;
        room.allowAll = false;
        room.granted.clear();
        // PrivateChat is the only privilege ever granted here, so MaySendTyped is refused if it
        // asks for anything else.
        if (c.mayPrivate) room.granted.insert(RoomAction::PrivateChat);
        EXPECT_EQ(chat.MaySendTyped(c.priv), c.open);
        const std::wstring told = room.NewHints();
        EXPECT_EQ(told, c.hint ? c.hint : L"") << winplat::WideToUtf8(told);
    }
}

TEST_F(ChatSenderTest, AUserWhoMayNotSendLongLinesIsHeldToTwentyCharacters) {
    room.allowAll = false;
    // The limit is inclusive: 20 characters pass and 21 fail with the second m_szErrText entry
    // until LongChatLine is granted.
    EXPECT_TRUE(chat.LengthAllowed(std::wstring(20, L'x')));
    EXPECT_TRUE(room.NewHints().empty());
    EXPECT_FALSE(chat.LengthAllowed(std::wstring(21, L'x')));
    EXPECT_EQ(room.NewHints(), CErrorMessage::m_szErrText[1]);
    room.granted = {RoomAction::LongChatLine};
    EXPECT_TRUE(chat.LengthAllowed(std::wstring(21, L'x')));
    EXPECT_TRUE(room.NewHints().empty());
}

TEST_F(ChatSenderTest, ALineGoesOutWithItsEchoAndNamesBothSides) {
    // The record's alias and room name are fixed-size fields, so they are read through
    // ChatFieldText with their sizeof.
    ASSERT_TRUE(chat.SendLine(15, kAlice, L"hi <b>", font));
    ASSERT_EQ(room.chatRecords.size(), 1u);
    const tag_CMDRoomChatMsg& r = room.chatRecords[0];
    EXPECT_EQ(r.roomId, FakeRoom::kRoomId);
    EXPECT_EQ(r.senderId, FakeRoom::kMeId);
    EXPECT_EQ(r.kind, 15);
    EXPECT_EQ(ChatFieldText(r.targetAlias, sizeof r.targetAlias), "alice");
    EXPECT_EQ(ChatFieldText(r.roomName, sizeof r.roomName), "room");
    // Typed markup is text.
    EXPECT_EQ(ChatRecordText(r).find("<b>"), std::string::npos);
    EXPECT_EQ(room.echoes, 1);

    // Hints are read once after the empty and the 2000-character lines, so the empty line must add
    // no hint of its own.
    EXPECT_FALSE(chat.SendLine(0, FakeRoom::kMeId, L"me", font));
    EXPECT_EQ(room.NewHints(), L"不能对自己聊天!");
    EXPECT_FALSE(chat.SendLine(0, 0, L"", font));
    EXPECT_FALSE(chat.SendLine(0, 0, std::wstring(2000, L'x'), font));
    EXPECT_EQ(room.NewHints(), kChatTooLongHint);
    // With allowAll off the same kind-15 send to alice that passed before is refused with the
    // first m_szErrText entry.
    room.allowAll = false;
    EXPECT_FALSE(chat.SendLine(15, kAlice, L"private", font));
    EXPECT_EQ(room.NewHints(), CErrorMessage::m_szErrText[0]);
    // The refused sends leave only the first call's record and echo.
    EXPECT_EQ(room.chatRecords.size(), 1u);
    EXPECT_EQ(room.echoes, 1);
}

TEST_F(ChatSenderTest, TheThankLineIsTextToEverybodyWithoutEcho) {
    // The thank line goes out as kind 1 with target 0 and no echo. Its markup is escaped as
    // entities rather than dropped, and empty text sends no record.
    chat.SendThankLine(L"谢谢<i>");
    ASSERT_EQ(room.chatRecords.size(), 1u);
    EXPECT_EQ(room.chatRecords[0].kind, 1);
    EXPECT_EQ(room.chatRecords[0].targetId, 0);
    // The record text is ANSI, so it is widened before it is compared with the wide literal.
    EXPECT_EQ(winplat::AnsiToWide(ChatRecordText(room.chatRecords[0])), L"谢谢&lt;i&gt;");
    EXPECT_EQ(room.echoes, 0);
    chat.SendThankLine(L"");
    EXPECT_EQ(room.chatRecords.size(), 1u);
}

TEST_F(ChatSenderTest, TheSendersDoorsAskTheirPrivileges) {
    room.allowAll = false;
    EXPECT_FALSE(chat.MayOpenLoudspeaker());
    EXPECT_FALSE(chat.MayOpenAnnouncement());
    // Each door asks once, so the two refused calls leave exactly these entries in this order.
    EXPECT_EQ(room.asked,
              (std::vector<RoomAction>{RoomAction::Loudspeaker, RoomAction::Announcement}));
    room.granted = {RoomAction::Loudspeaker, RoomAction::Announcement};
    EXPECT_TRUE(chat.MayOpenLoudspeaker());
    EXPECT_TRUE(chat.MayOpenAnnouncement());
}

}  // namespace
}  // namespace roomtest
