// The microphone requests' checks, records and field bounds, against the fake room.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_room.h"
#include "room/RoomMics.h"
#include "util/ErrorMessage.h"
#include "win32/text.h"

namespace roomtest {
namespace {

// Member ids added in SetUp; 501 is what appears in sent lines such as "mic state 501" and "wait
// mic 501 3 -2".
constexpr int kAlice = 501;
constexpr int kBob = 502;

class MicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        room.AddMember(kAlice, "alice");
        room.AddMember(kBob, "bob");
    }

    FakeRoom room;
    // Members are initialized in declaration order, so room must stay declared above mics, which
    // is built from it.
    RoomMics mics{room};
};

TEST_F(MicsTest, TakingAMicrophoneChecksTheRoomThenThePrivilege) {
    // kind goes to MayTake, roomFlags and allowed are set on the room, may is the expected answer,
    // and hint is the expected new hint (null for none).
    struct Case {
        const char* what;
        int kind;
        uint32_t roomFlags;
        bool allowed;
        bool may;
        const wchar_t* hint;
    };
    // Kinds 2 and 4 are both refused by the private-closed flag; kind 4 without the privilege gets
    // the first error text; kind 3 is refused without any hint.
    const Case cases[] = {
        {"public", 1, 0, true, true, nullptr},
        {"public closed", 1, ROOM_FLAG_PUBLIC_MICS_CLOSED, true, false,
         L"房间关闭了公麦,请求上公麦失败！"},
        {"private closed", 2, ROOM_FLAG_PRIVATE_MICS_CLOSED, true, false,
         L"房间关闭了私麦,请求上私麦失败！"},
        {"secret closed", 4, ROOM_FLAG_PRIVATE_MICS_CLOSED, true, false,
         L"房间关闭了密麦,请求上密麦失败！"},
        {"secret without the privilege", 4, 0, false, false, CErrorMessage::m_szErrText[0]},
        {"unknown kind", 3, 0, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites both settings, so no case inherits the previous one's room state.
        room.room.roomFlags = c.roomFlags;
        room.allowAll = c.allowed;
        EXPECT_EQ(mics.MayTake(c.kind), c.may);
        // The hints are taken in every round, so the next case compares only what it adds.
        const std::wstring told = room.NewHints();
        // The wide text is turned into UTF-8 only for the failure message.
        EXPECT_EQ(told, c.hint ? c.hint : L"") << winplat::WideToUtf8(told);
    }
    // With nothing allowed, each kind asks its own privilege, in call order: 1 asks TakePublicMic,
    // 2 asks TakeVipMic, 4 asks TakeSecretMic.
    room.allowAll = false;
    room.asked.clear();
    mics.MayTake(1);
    mics.MayTake(2);
    mics.MayTake(4);
    EXPECT_EQ(room.asked,
              (std::vector<RoomAction>{RoomAction::TakePublicMic, RoomAction::TakeVipMic,
                                       RoomAction::TakeSecretMic}));
}

TEST_F(MicsTest, OwnTurnAndInvitationsLookAtWhoHoldsAMicrophone) {
    CUserObj& alice = *room.room.FindUser(kAlice);
    // No microphone is held yet, so this request sends the first record.
    mics.RequestMine(1, 2);
    room.me.flags = USER_FLAG_PUBLIC_MIC;
    mics.RequestMine(1, 0);
    EXPECT_EQ(room.NewHints(), L"已经在麦上,操作直接返回！");
    // Still flagged on a microphone, so leaving sends the second record; with the flags cleared,
    // the next leave only hints.
    mics.LeaveMine();
    room.me.flags = 0;
    mics.LeaveMine();
    EXPECT_EQ(room.NewHints(), L"你当前不在任何麦上,操作直接返回！");

    // Alice holds no microphone, so the first invite down is refused; the invite up that follows
    // sends a record.
    mics.InviteDown(kAlice);
    EXPECT_EQ(room.NewHints(), L"对方不在麦上,无法邀请下麦！");
    mics.InviteUp(kAlice, 1);
    // Holding a VIP microphone blocks an invitation to kind 1, but it makes the next InviteDown
    // valid.
    alice.flags = USER_FLAG_VIP_MIC;
    mics.InviteUp(kAlice, 1);
    EXPECT_EQ(room.NewHints(), L"对方已经上了公麦或私麦，不能接受邀请上公麦！");
    mics.InviteDown(kAlice);
    // The member's own setting refuses the invitation, even for kind 2.
    alice.forbidCarryToMic = true;
    mics.InviteUp(kAlice, 2);
    EXPECT_EQ(room.NewHints(), L"对方启用禁止被报上麦功能！");
    mics.InviteDown(999);  // not in the room: nothing at all

    // Two records for the own requests, then two for Alice; the refused calls and the unknown
    // member send none.
    EXPECT_EQ(room.NewSent(), (std::vector<std::string>{"mic state 10000", "mic state 10000",
                                                        "mic state 501", "mic state 501"}));
    ASSERT_EQ(room.micStateRecords.size(), 4u);
    // The records are packed: their fields are read by value, never bound by reference.
    const tag_CMDUserMicState& own = room.micStateRecords[0];
    // The fields are cast to int to compare by value, which keeps the packed fields from being
    // bound by reference.
    EXPECT_EQ(static_cast<int>(own.roomId), FakeRoom::kRoomId);
    EXPECT_EQ(static_cast<int>(own.actorId), FakeRoom::kMeId);
    EXPECT_EQ(static_cast<int>(own.kind), 1);
    // RequestMine(1, 2) gives kind 1 and index 2; the invite-down record carries kind 0 and index
    // 255 instead.
    EXPECT_EQ(static_cast<int>(own.micIndex), 2);
    const tag_CMDUserMicState& down = room.micStateRecords[3];
    EXPECT_EQ(static_cast<int>(down.kind), 0);
    EXPECT_EQ(static_cast<int>(down.micIndex), 255);
}

// Each narrow field of the microphone records is checked: a value that does not fit
// sends nothing rather than another value.
TEST_F(MicsTest, ValuesTheirFieldsCannotHoldSendNothing) {
    // Pane 1 holds Bob with type 10: this makes "member already there" refuse and lets pane 1 be
    // extended while pane 0 cannot.
    room.room.pubMics[1].userId = kBob;
    room.room.pubMics[1].micType = 10;
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* sent;  // null: nothing
    };
    // The bounds traced here are a microphone index up to 255, kinds and queue operations from -2
    // up to 32767, member ids up to 32767, and panes below 256 and inside the table.
    const Case cases[] = {
        {"own turn on microphone 255", [&] { mics.RequestMine(1, 255); }, "mic state 10000"},
        {"own turn on microphone 256", [&] { mics.RequestMine(1, 256); }, nullptr},
        {"own turn of kind 32768", [&] { mics.RequestMine(32768, 0); }, nullptr},
        {"queue operation -2", [&] { mics.OperateQueue(kAlice, 3, -2); }, "wait mic 501 3 -2"},
        {"queue operation 32768", [&] { mics.OperateQueue(kAlice, 3, 32768); }, nullptr},
        {"pane kind -2", [&] { mics.SetPaneKind(0, -2); }, "public mic 0 1 -2"},
        {"pane kind 32768", [&] { mics.SetPaneKind(0, 32768); }, nullptr},
        {"pane 256", [&] { mics.SetPaneKind(256, 10); }, nullptr},
        {"member 32767 on a pane", [&] { mics.PutOnPane(0, 32767); }, "public mic 0 2 32767"},
        {"member 32768 on a pane", [&] { mics.PutOnPane(0, 32768); }, nullptr},
        {"member already there", [&] { mics.PutOnPane(1, kBob); }, nullptr},
        {"pane past the table", [&] { mics.PutOnPane(ROOM_PUBLIC_MIC_COUNT, kAlice); }, nullptr},
        {"extending a timed pane", [&] { mics.ExtendPaneTime(1, 10); }, "public mic 1 1 10"},
        {"extending an untimed pane", [&] { mics.ExtendPaneTime(0, 10); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        const std::vector<std::string> sent = room.NewSent();
        if (c.sent)
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
        else
            EXPECT_TRUE(sent.empty());
    }
}

TEST_F(MicsTest, QueueAndPanesAskTheirOwnPrivilege) {
    // Only privileges in granted pass now, and the open queue flag lets JoinQueue reach its
    // privilege check.
    room.allowAll = false;
    room.room.roomFlags = ROOM_FLAG_WAIT_MIC_OPEN;
    struct Case {
        const char* what;
        std::function<void()> act;
        RoomAction privilege;
    };
    const Case cases[] = {
        {"join the queue", [&] { mics.JoinQueue(); }, RoomAction::JoinWaitQueue},
        {"operate the queue", [&] { mics.OperateQueue(kAlice, 1, 1); }, RoomAction::OrderWaitQueue},
        {"a pane's kind", [&] { mics.SetPaneKind(0, 10); }, RoomAction::PublicMicType},
        {"a member on a pane", [&] { mics.PutOnPane(0, kAlice); }, RoomAction::SeatOnPublicMic},
        {"invite up", [&] { mics.InviteUp(kAlice, 1); }, RoomAction::CarryOntoMic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.asked.clear();
        // The first call is refused: exactly one privilege is asked, the first error text is
        // hinted, and nothing is sent. After the grant, the same call sends one line.
        c.act();
        EXPECT_EQ(room.asked, std::vector<RoomAction>{c.privilege});
        EXPECT_EQ(room.NewHints(), CErrorMessage::m_szErrText[0]);
        EXPECT_TRUE(room.NewSent().empty());
        room.granted = {c.privilege};
        c.act();
        EXPECT_EQ(room.NewSent().size(), 1u);
        // Clearing the grant makes the next case start refused again.
        room.granted.clear();
    }
    // With queue mode closed, JoinQueue is refused with a hint even when every privilege is
    // allowed.
    room.room.roomFlags = 0;
    room.allowAll = true;
    mics.JoinQueue();
    EXPECT_EQ(room.NewHints(), L"房间关闭了排麦模式,请求排麦失败！");
}

}  // namespace
}  // namespace roomtest
