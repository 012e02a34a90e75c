// The gift paths' checks and what they send, against the fake room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_room.h"
#include "room/RoomGifts.h"
#include "win32/clock.h"
#include "win32/text.h"

namespace roomtest {
namespace {

// Exercises RoomGifts against a FakeRoom with a member, a guest and three gifts. It covers the
// single-gift panel, gifts with words, group gifts, seals and strips. The sender's level is in
// room.me.levels[0] and the balance in room.me.money; each case sets both and then reads the lines
// and hints that arrived. Group gifts are queued first and then drained by Step, and the test
// counts the lines per Step. The strip test installs a manual clock so the send gap can be stepped
// past without waiting.
constexpr int kAlice = 501;
constexpr int kGuest = 503;
constexpr int kRose = 1;  // price 1
constexpr int kCar = 2;   // price 1000
constexpr int kFireworks = 209;

class GiftsTest : public ::testing::Test {
protected:
    void SetUp() override {
        room.AddMember(kAlice, "alice");
        room.AddMember(kGuest, "guest", 1);
        room.AddGift(kRose, 1);
        room.AddGift(kCar, 1000);
        // Fireworks cost 1000 like the car and take an extra argument of 6. The panel cases expect
        // them to go out as a fireworks line with no target.
        room.AddGift(kFireworks, 1000, 6);
    }
    // The panel's three steps as the window runs them without a group chooser.
    void Panel(int giftId, int64_t typed, int target) {
        // The steps run in order and stop early: a null gift from PanelGift or a false WithinTotal
        // skips the send. Only then does SendPanelGift get the count narrowed to int.
        const tag_GiftItemInfo* gift = gifts.PanelGift(giftId, typed);
        if (gift && gifts.WithinTotal(*gift, typed))
            gifts.SendPanelGift(*gift, static_cast<int>(typed), target);
    }
    // A null hint means the room must have shown nothing.
    void ExpectHint(const wchar_t* hint) {
        const std::wstring told = room.NewHints();
        if (hint)
            EXPECT_EQ(told, hint) << winplat::WideToUtf8(told);
        else
            EXPECT_TRUE(told.empty()) << winplat::WideToUtf8(told);
    }

    FakeRoom room;
    RoomGifts gifts{room};
};

TEST_F(GiftsTest, PanelRefusesInOrderAndSendsWhatPasses) {
    struct Case {
        const char* what;
        int level;
        int64_t money;
        int gift;
        int64_t typed;
        int target;
        const char* sent;  // null: nothing
        const wchar_t* hint;
    };
    // Five cars at 1000 cost 5000, so a balance of 4999 fails and 5000 sends "gift 501 2 5". A
    // count of -1 or 1000001 cars gets the total-limit hint. Fireworks accept 65535 and refuse
    // 65536 with their own hint. The target cases run at level 5 with ample money, so only the
    // target check can refuse them.
    const Case cases[] = {
        {"guest", 1, 1000000, kRose, 1, kAlice, nullptr, L"您目前的身份是游客，请注册后重新登录。"},
        {"no gift", 5, 1000000, 0, 1, kAlice, nullptr, nullptr},
        {"unknown gift", 5, 1000000, 77, 1, kAlice, nullptr, L"礼物选择错误，请联系运维人员解决！"},
        {"no count", 5, 1000000, kRose, 0, kAlice, nullptr, L"请选择赠送数量！"},
        {"count past 32 bits", 5, 1000000, kRose, -1, kAlice, nullptr,
         L"你送出的礼物总金额超过系统限制，赠送失败！"},
        {"total past the limit", 5, 1000000, kCar, 1000001, kAlice, nullptr,
         L"你送出的礼物总金额超过系统限制，赠送失败！"},
        {"one coin short", 5, 4999, kCar, 5, kAlice, nullptr, L"您的余额不足，请去充值！"},
        {"balance equal to the total", 5, 5000, kCar, 5, kAlice, "gift 501 2 5", nullptr},
        {"fireworks need no target", 5, 1000000000, kFireworks, 2, 0, "fireworks 209 2", nullptr},
        {"the most fireworks the count field holds", 5, 1000000000, kFireworks, 65535, 0,
         "fireworks 209 65535", nullptr},
        {"fireworks past the count field", 5, 1000000000, kFireworks, 65536, 0, nullptr,
         L"一次燃放的烟花数量不能超过65535！"},
        {"no target", 5, 1000000, kRose, 1, 0, nullptr, L"请选择赠送用户！"},
        {"target left", 5, 1000000, kRose, 1, 999, nullptr, L"对方已经离开房间！"},
        {"self", 5, 1000000, kRose, 1, FakeRoom::kMeId, nullptr,
         L"请选择赠送用户，不能自己赠送给自己！"},
        {"guest target", 5, 1000000, kRose, 1, kGuest, nullptr, L"不能向游客赠送礼物！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.me.levels[0] = c.level;
        room.me.money = c.money;
        Panel(c.gift, c.typed, c.target);
        const std::vector<std::string> sent = room.NewSent();
        if (c.sent)
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
        else
            EXPECT_TRUE(sent.empty());
        ExpectHint(c.hint);
    }
}

TEST_F(GiftsTest, TheGiftRecordNamesBothSidesAndTheAnonymity) {
    // With anonymous set the record's anonymous field is 1, and the aliases and the words are
    // stored as C strings.
    room.anonymous = true;
    gifts.SendWithWords(kAlice, kCar, 3, "thanks");
    ASSERT_EQ(room.giftRecords.size(), 1u);
    const tag_CMDTradeGiftRecord& r = room.giftRecords[0];
    EXPECT_EQ(r.roomId, FakeRoom::kRoomId);
    EXPECT_EQ(r.senderId, FakeRoom::kMeId);
    EXPECT_EQ(r.targetId, kAlice);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.anonymous, 1);
    EXPECT_STREQ(r.senderAlias, "me");
    EXPECT_STREQ(r.targetAlias, "alice");
    EXPECT_STREQ(r.words, "thanks");
}

TEST_F(GiftsTest, WordGiftsAreForMembersAboveRegistered) {
    struct Case {
        const char* what;
        int level;
        int target;
        int64_t money;
        bool sent;
        const wchar_t* hint;
    };
    // Three cars cost 3000, so 2999 is refused and 3000 sends one line. Level 2 is refused as
    // registered, and a target not in the room is refused without a hint.
    const Case cases[] = {
        {"guest", 1, kAlice, 1000000, false, L"您目前的身份是游客，请注册后重新登录。"},
        {"registered", 2, kAlice, 1000000, false,
         L"注册用户不能发送赠言礼物，请去办理VIP或高级会员！"},
        {"self", 5, FakeRoom::kMeId, 1000000, false, L"请正确选择赠送用户，不能自己赠送给自己！"},
        {"not a member", 5, 999, 1000000, false, nullptr},
        {"short", 5, kAlice, 2999, false, L"您的余额不足，请去充值！"},
        {"member", 5, kAlice, 3000, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.me.levels[0] = c.level;
        room.me.money = c.money;
        gifts.SendWithWords(c.target, kCar, 3, "");
        EXPECT_EQ(room.NewSent().size(), c.sent ? 1u : 0u);
        ExpectHint(c.hint);
    }
}

TEST_F(GiftsTest, GroupGiftChargesTheMembersLeftAndGoesOutTenAStep) {
    // At level 2 GroupGift returns null with a hint; at level 5 it returns the rose for queuing.
    room.me.levels[0] = 2;
    EXPECT_EQ(gifts.GroupGift(kRose, 1), nullptr);
    ExpectHint(L"注册用户不能使用群刷功能，请去办理VIP或高级会员！");
    room.me.levels[0] = 5;
    const tag_GiftItemInfo* rose = gifts.GroupGift(kRose, 2);
    ASSERT_NE(rose, nullptr);

    std::vector<int> ids;
    for (int i = 0; i < 24; ++i) ids.push_back(room.AddMember(600 + i, "m").userId);
    ids.push_back(999);  // left before the confirmation: not charged
    room.me.money = 47;  // 24 members x 2 roses
    EXPECT_FALSE(gifts.QueueGroupGift(*rose, 2, ids, true));
    ExpectHint(L"您的余额不足，请去充值！");
    // 48 covers exactly the 24 present members. The last argument is the confirmation, so false
    // refuses even with enough money.
    room.me.money = 48;
    EXPECT_FALSE(gifts.QueueGroupGift(*rose, 2, ids, false));  // not confirmed
    ASSERT_TRUE(gifts.QueueGroupGift(*rose, 2, ids, true));

    std::vector<size_t> batches;
    while (gifts.Step()) batches.push_back(room.NewSent().size());
    EXPECT_EQ(batches, (std::vector<size_t>{10, 10, 4}));
    EXPECT_FALSE(gifts.HasWork());

    // A user who became a guest sends nothing more.
    ASSERT_TRUE(gifts.QueueGroupGift(*rose, 1, ids, true));
    // Dropping to level 1 after queuing makes the next Step send nothing and empty the queue.
    room.me.levels[0] = 1;
    EXPECT_FALSE(gifts.Step());
    EXPECT_TRUE(gifts.Queue().empty());
    EXPECT_TRUE(room.NewSent().empty());
}

TEST_F(GiftsTest, SealsKeepToTheirFieldAndTheBalance) {
    // Seal 7 costs 100, so 100 stamps and 99 is refused, while seal 0 clears the seal even with no
    // money.
    room.AddSeal(7, 100);
    struct Case {
        const char* what;
        int target;
        int seal;
        int64_t money;
        const char* sent;
        const wchar_t* hint;
    };
    // 0x10007 has 7, an existing seal, in its low 16 bits, yet it and -1 are dropped with no line
    // and no hint.
    const Case cases[] = {
        {"stamp", kAlice, 7, 100, "seal 501 7", nullptr},
        {"clear", kAlice, 0, 0, "seal 501 0", nullptr},
        {"short", kAlice, 7, 99, nullptr, L"您的余额不够不能盖章，请去充值"},
        {"self", FakeRoom::kMeId, 7, 100, nullptr, L"不能给自己盖章,请重新选择用户!"},
        {"clear self", FakeRoom::kMeId, 0, 100, nullptr, L"不能给自己清除盖章,请重新选择用户!"},
        {"id past 16 bits", kAlice, 0x10007, 100, nullptr, nullptr},
        {"negative id", kAlice, -1, 100, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.me.money = c.money;
        gifts.SendSeal(c.target, c.seal);
        const std::vector<std::string> sent = room.NewSent();
        if (c.sent)
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
        else
            EXPECT_TRUE(sent.empty());
        ExpectHint(c.hint);
    }
}

TEST_F(GiftsTest, StripsGoOutOnceASecondWithTheirEcho) {
    // The clock starts at 1000000. The second strip at the same instant is refused, and each
    // advance of 1001 moves just past the one-second gap that lets the next send through.
    winplat::InstallManualClock(1000000);
    room.AddMember(kAlice, "alice");
    gifts.SendStrip(kAlice, 2);
    gifts.SendStrip(kAlice, 1);
    ExpectHint(L"您刷的太快了,请稍等再刷！");
    winplat::AdvanceManualClock(1001);
    gifts.SendStrip(FakeRoom::kMeId, 1);
    ExpectHint(L"不能对自己聊天!");
    winplat::AdvanceManualClock(1001);
    gifts.SendStrip(0, -1);  // no strips loaded: nothing to pick
    room.strips = 3;
    // With three strips loaded, -1 now picks one and sends it to target 0.
    gifts.SendStrip(0, -1);
    // Only the first and last strips went out; every refused call sent nothing, and both sent
    // strips echoed.
    EXPECT_EQ(room.NewSent(), (std::vector<std::string>{"chat 13 501", "chat 13 0"}));
    EXPECT_EQ(room.echoes, 2);
    ASSERT_EQ(room.chatRecords.size(), 2u);
    EXPECT_STREQ(room.chatRecords[0].targetAlias, "alice");
    // Removing the manual clock keeps it from reaching later tests.
    winplat::RemoveManualClock();
}

}  // namespace
}  // namespace roomtest
