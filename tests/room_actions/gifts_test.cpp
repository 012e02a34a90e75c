// Gifts from the gift panel, the panes and the word-gift window; the gift record's
// bytes; seals; colour strips.
#include <algorithm>
#include <cstring>
#include <map>

#include "actions_fixture.h"
#include "app/SkinInk.h"
#include "app/SkinTable.h"
#include "catalogs/GiftManager.h"
#include "dialogs/WndSendWordGift.h"
#include "fenlo/UIExtra.h"
#include "lobby_fixture.h"
#include "kernel/CommKernel.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserManager.h"
#include "room/RoomMessages.h"
#include "room/VideoMessages.h"
#include "session/CommKernelData.h"
#include "ui_fixture.h"
#include "win32/clock.h"
#include "win32/text.h"

namespace roomtest {
namespace {

// The prices in these comments are the ones SetUp passes to AddGift, and the price arithmetic in
// the case tables below depends on them.
constexpr int kRose = 1;  // price 1
constexpr int kCar = 2;   // price 1000
constexpr int kBigFireworks = 209;

// Every gift test starts in the standard room with three catalog gifts and a balance of one
// billion coins. Each test changes level, money or target only where its cases need it.
class GiftsTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        EnterStandardRoom();
        AddGift(kRose, 1);
        AddGift(kCar, 1000);
        AddGift(kBigFireworks, 1000, 6);
        // The balance is set after entering the room, so it holds whatever the room entry left
        // there.
        d->m_LocalUser.money = 1000000000;
    }
    // Selecting goes through the room's own target picker, as a click would. A failed ASSERT here
    // leaves only this helper, and the calling test carries on.
    void Target(int id) {
        CUserObj* user = d->m_pUserManager->FindUser(id);
        ASSERT_NE(user, nullptr);
        room->SelectGiftTarget(user);
    }
    // Alice's gift to Bob as the room announces it.
    void ShowRoll(int gift, int count) {
        // The room reads the announcement from the shared session record, so the record is reset
        // to zero first. That way no field of an earlier roll leaks into this one.
        tag_GiftRollInfo& roll = d->m_GiftRollInfo;
        roll = tag_GiftRollInfo{};
        roll.nGiverId = kAlice;
        roll.nReceiverId = kBob;
        roll.nGiftId = gift;
        roll.nCount = count;
        std::strcpy(roll.szGiverAlias, "alice");
        std::strcpy(roll.szReceiverAlias, "bob");
        room->OnGiftRollNotify();
    }
};

// One row of the gift-panel table: the local user's level and balance, the gift and typed count,
// the chosen target, and the sub-command expected on the wire and the hint expected on screen.
struct PanelCase {
    const char* what;
    int myLevel;
    int64_t money;
    int giftId;
    const wchar_t* count;
    int target;   // 0: none chosen
    int sentSub;  // 0: nothing sent
    const wchar_t* hint;
};

// The rows are checked in table order, so each refusal case passes every check before the one it
// hits. For example, "unknown gift" passes the guest check at level 5 and then fails on gift 77,
// which is missing from the catalog.
TEST_F(GiftsTest, GiftPanelRefusesInOrderAndSendsWhatPasses) {
    const PanelCase cases[] = {
        {"guest", 1, 1000000000, kRose, L"1", kAlice, 0, L"您目前的身份是游客，请注册后重新登录。"},
        {"gift id 0", 5, 1000000000, 0, L"1", kAlice, 0, nullptr},
        {"unknown gift", 5, 1000000000, 77, L"1", kAlice, 0, L"礼物选择错误，请联系运维人员解决！"},
        {"empty count", 5, 1000000000, kRose, L"", kAlice, 0, L"请选择赠送数量！"},
        {"zero count", 5, 1000000000, kRose, L"0", kAlice, 0, L"请选择赠送数量！"},
        {"negative count", 5, 1000000000, kRose, L"-3", kAlice, 0, L"请选择赠送数量！"},
        {"letters", 5, 1000000000, kRose, L"abc", kAlice, 0, L"请选择赠送数量！"},
        {"count past 32 bits", 5, 1000000000, kRose, L"99999999999", kAlice, 0,
         L"你送出的礼物总金额超过系统限制，赠送失败！"},
        {"total 64-bit past the limit", 5, 1000000000, kCar, L"3000000", kAlice, 0,
         L"你送出的礼物总金额超过系统限制，赠送失败！"},
        {"total exactly the limit", 5, 1000000000, kRose, L"1000000000", kAlice, 46, nullptr},
        {"one coin over the limit", 5, 1000000000, kRose, L"1000000001", kAlice, 0,
         L"你送出的礼物总金额超过系统限制，赠送失败！"},
        {"balance equal to the total", 5, 5000, kCar, L"5", kAlice, 46, nullptr},
        {"balance one coin short", 5, 4999, kCar, L"5", kAlice, 0, L"您的余额不足，请去充值！"},
        {"fireworks", 5, 1000000000, kBigFireworks, L"2", 0, 54, nullptr},
        {"fireworks, the most the count field holds", 5, 1000000000, kBigFireworks, L"65535", 0, 54,
         nullptr},
        {"fireworks past the count field", 5, 1000000000, kBigFireworks, L"65536", 0, 0,
         L"一次燃放的烟花数量不能超过65535！"},
        {"no target", 5, 1000000000, kRose, L"1", 0, 0, L"请选择赠送用户！"},
        {"self", 5, 1000000000, kRose, L"1", kMe, 0, L"请选择赠送用户，不能自己赠送给自己！"},
        {"guest target", 5, 1000000000, kRose, L"1", kCarol, 0, L"不能向游客赠送礼物！"},
    };
    // The rows share one room: level, money, target and count are set again on each pass, so no
    // row inherits a state it did not write.
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        d->m_LocalUser.levels[0] = c.myLevel;
        d->m_LocalUser.money = c.money;
        // A zero target clears the picker with index -1. This is done only if the room has a
        // picker, so the "no target" row never keeps the previous row's target.
        if (c.target)
            Target(c.target);
        else if (room->m_pGiftUserCombo)
            room->m_pGiftUserCombo->SelectItem(-1);
        SetCount(c.count);
        room->OnGiftItemClick(c.giftId);
        const std::vector<int> subs = SentSubs();
        // A sending row expects exactly one frame. The rose at one billion gives a total of
        // 1,000,000,000 coins, which is allowed. The car at 3,000,000 gives 3,000,000,000, which
        // does not fit in 32 bits and is refused as over the limit.
        if (c.sentSub)
            EXPECT_EQ(subs, std::vector<int>{c.sentSub});
        else
            EXPECT_TRUE(subs.empty());
        // NewHints returns only the hints shown since the last call, so each row sees its own
        // refusal text and nothing from earlier rows.
        const std::wstring hints = NewHints();
        if (c.hint)
            EXPECT_NE(hints.find(c.hint), std::wstring::npos) << winplat::WideToUtf8(hints);
        else
            EXPECT_TRUE(hints.empty()) << winplat::WideToUtf8(hints);
    }
}

// The target is chosen while Bob is still in the room. He is then erased from the room's member
// map, so the send must look the target up again rather than trust the picker.
TEST_F(GiftsTest, TargetWhoLeftIsRefused) {
    Target(kBob);
    d->m_pRoomManager->FindRoom(kRoom)->users.erase(kBob);
    SetCount(L"1");
    room->OnGiftItemClick(kRose);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(NewHints().find(L"对方已经离开房间！"), std::wstring::npos);
}

// The record as the server reads it, built here field by field.
Bytes GiftRecord(int32_t sender, int32_t target, int32_t gift, int32_t count, uint8_t anonymous,
                 const std::string& senderAlias, const std::string& targetAlias,
                 const std::string& words) {
    // The record is 107 bytes: five 32-bit fields in the host's byte order at 0 to 19, four single
    // bytes at 20 to 23, and zeros up to 32. After that come a 17-byte sender alias at 33, a
    // 17-byte target alias at 50 and a 40-byte words field at 67 that runs to 107.
    Bytes b(107, 0);
    auto put = [&b](size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    put(0, kRoom);
    put(4, sender);
    put(8, target);
    put(12, gift);
    put(16, count);
    b[20] = 2;
    b[21] = 0;
    b[22] = anonymous;
    b[23] = 1;
    // The copies are unbounded, so callers pass aliases of at most 17 bytes and words of at most
    // 39. Any shorter text keeps the buffer's zero padding after it.
    std::memcpy(&b[33], senderAlias.data(), senderAlias.size());
    std::memcpy(&b[50], targetAlias.data(), targetAlias.size());
    std::memcpy(&b[67], words.data(), words.size());
    return b;
}

TEST_F(GiftsTest, GiftRecordIsZeroPaddedWithBoundedAliases) {
    // A 17-byte alias fills its field without a NUL; a longer one is cut before a
    // double-byte character that would not fit.
    d->m_pUserManager->FindUser(kAlice)->alias = "abcdefghijklmnopq";
    // Sixteen single bytes plus one two-byte character make 18 bytes. Cutting at 17 would split
    // the character, so the expected sender alias stops at the 16 ASCII bytes.
    d->m_LocalUser.alias = std::string("0123456789abcdef") + "\xCE\xD2";
    // With anonymity on, the expected record carries 1 in byte 22.
    d->m_UserEnv.m_bAnonymity = true;
    Target(kAlice);
    SetCount(L"3");
    room->OnGiftItemClick(kCar);
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subCmd, 46);
    // Alice's 17-byte alias fills the target field from 50 through 66, and the words field begins
    // right after it at 67 with no NUL between.
    EXPECT_EQ(sent[0].payload,
              GiftRecord(kMe, kAlice, kCar, 3, 1, "0123456789abcdef", "abcdefghijklmnopq", ""));
    // The panel starts the next gift at one.
    EXPECT_STREQ(room->m_pGiftNumEdit->GetText().GetData(), L"1");
}

// A count picked from the panel's list is used once; afterwards list and edit both
// stand at one, so picking the same count again fills the edit again.
TEST_F(GiftsTest, SentGiftPutsTheCountListBackToOne) {
    // Two rounds are needed: the second proves the reset to index 0 lets picking index 2 again
    // change the edit. Without the reset, re-selecting the same item would change nothing.
    Target(kAlice);
    ASSERT_NE(room->m_pGiftNumCombo, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        room->m_pGiftNumCombo->SelectItem(2);
        ASSERT_STREQ(room->m_pGiftNumEdit->GetText().GetData(), L"30");
        room->OnGiftItemClick(kRose);
        const std::vector<SentFrame> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // Offset 16 is the count field of the gift record, so the 30 picked from the list is what
        // went out.
        EXPECT_EQ(I32(sent.back().payload, 16), 30);
        EXPECT_EQ(room->m_pGiftNumCombo->GetCurSel(), 0);
        EXPECT_STREQ(room->m_pGiftNumEdit->GetText().GetData(), L"1");
    }
}

TEST_F(GiftsTest, GiftsWithWordsCheckTheSenderAndCutTheWords) {
    // Words longer than the record keep 39 bytes and a NUL.
    const std::string longWords(60, 'w');
    // 60 bytes of words are cut to 39 plus the zero that ends the 40-byte field. The level and
    // balance are those left by SetUp, which pass every check.
    room->SendGiftWithWords(kAlice, kCar, 2, longWords.c_str());
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload,
              GiftRecord(kMe, kAlice, kCar, 2, 0, "me", "alice", std::string(39, 'w')));

    // Each row of this table must send nothing. A row with a null hint is refused without any
    // message, which covers unknown members, unknown gifts and the -1 for no gift chosen.
    struct Case {
        const char* what;
        int level;
        int target;
        int gift;
        int count;
        const wchar_t* hint;
    } cases[] = {
        {"registered user", 2, kAlice, kCar, 1,
         L"注册用户不能发送赠言礼物，请去办理VIP或高级会员！"},
        {"guest", 1, kAlice, kCar, 1, L"您目前的身份是游客，请注册后重新登录。"},
        {"self", 5, kMe, kCar, 1, L"请正确选择赠送用户，不能自己赠送给自己！"},
        {"not a member", 5, 4242, kCar, 1, nullptr},
        {"unknown gift", 5, kAlice, 77, 1, nullptr},
        {"no gift chosen", 5, kAlice, -1, 1, nullptr},
        {"balance short", 5, kAlice, kCar, 1000001, L"您的余额不足，请去充值！"},
    };
    // Only the level changes per row. The balance stays at SetUp's billion, so "balance short"
    // fails because 1,000,001 cars at 1000 coins cost 1,000,001,000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d->m_LocalUser.levels[0] = c.level;
        room->SendGiftWithWords(c.target, c.gift, c.count, "");
        EXPECT_TRUE(Sent().empty());
        const std::wstring hints = NewHints();
        if (c.hint)
            EXPECT_NE(hints.find(c.hint), std::wstring::npos);
        else
            EXPECT_TRUE(hints.empty());
    }
}

TEST_F(GiftsTest, PaneQuickGiftsSendAGiftOrAStripAndNothingWithoutStrips) {
    // The first field picks what the pane sends. Kind 1 is checked to send the gift record's
    // sub-command 46, and kind 2 is checked with item 208 below.
    tagPaneQuickGift gift{1, kAlice, kCar, 1};
    room->SendMessageW(UM_PANE_QUICK_GIFT, 0, reinterpret_cast<LPARAM>(&gift));
    EXPECT_EQ(SentSubs(), std::vector<int>{46});
    // No strip catalog: nothing to pick from, and nothing goes out.
    tagPaneQuickGift strip{2, kAlice, 208, 1};
    room->SendMessageW(UM_PANE_QUICK_GIFT, 0, reinterpret_cast<LPARAM>(&strip));
    EXPECT_TRUE(Sent().empty());
    room->SendCaitiaoToChatTarget();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GiftsTest, WordGiftWindowSendsEighteenCharactersConverted) {
    // 4242 is not in the catalog SetUp built, so the dialog's list is expected to show only the
    // rose and the car.
    d->m_pGiftManager->sendGiftIds = {kRose, 4242, kCar};
    auto* dialog = new CWndSendWordGift;
    CWndSendWordGift* slot = dialog;
    // The dialog writes null through this slot when its window is destroyed, as the last check of
    // the test proves.
    dialog->SetOwnerSlot(&slot);
    ASSERT_TRUE(dialog->Create(room->GetHWND(), L"", WS_POPUP, 0, 0, 0, 0, 0));
    dialog->SetTargetUserId(kAlice);
    dialog->SetTargetName(L"alice");
    // As the room hands it over when it opens the dialog.
    dialog->SetSender([this](int targetId, int giftId, int count, const char* words) {
        room->SendGiftWithWords(targetId, giftId, count, words);
    });
    auto& pm = dialog->GetPaintManager();
    ASSERT_NE(pm.FindControl(L"usertext"), nullptr);
    EXPECT_STREQ(pm.FindControl(L"usertext")->GetText().GetData(), L"你选择的赠送对象：alice(501)");
    // Only catalog gifts of the word-gift list are offered.
    auto* list = static_cast<DuiLib::CContainerUI*>(pm.FindControl(L"giftlist"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);

    // Nothing chosen yet: the room refuses silently.
    dialog->Send();
    EXPECT_TRUE(Sent().empty());

    dialog->ShowGiftInfo(kCar);
    EXPECT_STREQ(pm.FindControl(L"gifttext")->GetText().GetData(), L"名称：礼物 价格: 1000 币");
    // The edit holds 19 characters, and only the first 18 are expected to go out. They are
    // converted to the ANSI code page before they land in the words field at offset 67.
    const std::wstring typed = L"一二三四五六七八九十abcdefghi";  // 19 characters
    pm.FindControl(L"inputtext")->SetText(typed.c_str());
    dialog->Send();
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::string words = winplat::WideToAnsi(typed.substr(0, 18));
    EXPECT_EQ(sent[0].payload, GiftRecord(kMe, kAlice, kCar, 1, 0, "me", "alice", words));

    // Dropping to level 2 after a successful send shows the dialog does not cache a permission:
    // the same send is refused with the registered-user hint.
    d->m_LocalUser.levels[0] = 2;
    dialog->Send();
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(NewHints().find(L"注册用户不能发送赠言礼物"), std::wstring::npos);
    ::DestroyWindow(dialog->GetHWND());
    EXPECT_EQ(slot, nullptr);
}

// One row of the seal table. "sent" means one sub-command 93 frame carrying the target at offset 8
// and the seal id as 16 bits at offset 12.
struct SealCase {
    const char* what;
    int level;
    int64_t money;
    int target;
    int seal;
    bool sent;
    const wchar_t* hint;
};

TEST_F(GiftsTest, SealsAreCheckedAndSentWithTheirId) {
    // Seal 3 is registered with 500 as its second argument. The balance rows 500 and 499 sit on
    // either side of that amount.
    AddSeal(3, 500);
    // The rows show that clearing (seal 0) and an uncatalogued id go out even with no money. An id
    // of 70000 cannot fit the 16-bit field, so it is refused before any balance check, without a
    // hint.
    const SealCase cases[] = {
        {"guest", 1, 1000, kAlice, 3, false, L"您目前的身份是游客，请注册后重新登录。"},
        {"self clear", 5, 1000, kMe, 0, false, L"不能给自己清除盖章,请重新选择用户!"},
        {"self seal", 5, 1000, kMe, 3, false, L"不能给自己盖章,请重新选择用户!"},
        {"self negative", 5, 1000, kMe, -1, false, nullptr},
        {"clear without money", 5, 0, kAlice, 0, true, nullptr},
        {"unknown seal at once", 5, 0, kAlice, 9, true, nullptr},
        {"id past 16 bits", 5, 1000, kAlice, 70000, false, nullptr},
        {"price equal to balance", 5, 500, kAlice, 3, true, nullptr},
        {"balance short", 5, 499, kAlice, 3, false, L"您的余额不够不能盖章，请去充值"},
    };
    for (const SealCase& c : cases) {
        SCOPED_TRACE(c.what);
        d->m_LocalUser.levels[0] = c.level;
        d->m_LocalUser.money = c.money;
        room->OnSealChosen(c.target, c.seal);
        std::vector<SentFrame> sent = Sent();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].subCmd, 93);
            EXPECT_EQ(I32(sent[0].payload, 8), c.target);
            // The id is compared as unsigned 16 bits, so any id that passes must survive that
            // narrowing unchanged.
            EXPECT_EQ(static_cast<uint16_t>(I16(sent[0].payload, 12)), c.seal);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        const std::wstring hints = NewHints();
        if (c.hint)
            EXPECT_NE(hints.find(c.hint), std::wstring::npos);
        else
            EXPECT_TRUE(hints.empty());
    }
}

TEST_F(GiftsTest, ColourStripsOncePerSecondWithTheRecordLaidOut) {
    AddStrips(3);
    // The room name is 20 bytes, but its field at 50 holds 16 bytes and a zero, so the expected
    // field is the first sixteen letters.
    d->m_pRoomManager->FindRoom(kRoom)->roomName = "abcdefghijklmnopqrst";  // 20 bytes
    // The manual clock makes the one-per-second rule depend only on the AdvanceManualClock steps
    // below.
    winplat::InstallManualClock(1700000000);
    winplat::AdvanceManualClock(5000);
    // Two strips in the same instant: the first goes out and the second is refused with the
    // too-fast hint. That is why exactly one frame is expected.
    room->SendCaitiao(kAlice, 2);
    room->SendCaitiao(kAlice, 1);
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& p = sent[0].payload;
    EXPECT_EQ(sent[0].subCmd, 43);
    EXPECT_EQ(I32(p, 0), kRoom);
    EXPECT_EQ(I32(p, 4), kMe);
    EXPECT_EQ(I32(p, 8), kAlice);
    EXPECT_EQ(p[12], 5);   // the sender's level
    EXPECT_EQ(p[13], 13);  // a colour strip
    // The strip count shows up twice: as a 16-bit value at 14, and as text with a terminating zero
    // in the 2-byte field at 67.
    EXPECT_EQ(I16(p, 14), 2);
    EXPECT_EQ(Field(p, 16, 17), std::string("me") + std::string(15, '\0'));
    EXPECT_EQ(Field(p, 33, 17), std::string("alice") + std::string(12, '\0'));
    EXPECT_EQ(Field(p, 50, 17), std::string("abcdefghijklmnop") + '\0');
    EXPECT_EQ(Field(p, 67, 2), std::string("2") + '\0');
    EXPECT_NE(NewHints().find(L"您刷的太快了,请稍等再刷！"), std::wstring::npos);

    // Each step is 1001 ms, just over a second after the previous send, so that send passes the
    // rate check. A later refusal must then come from another rule, which here is the self-target
    // check.
    winplat::AdvanceManualClock(1001);
    room->SendCaitiao(kAlice, 1);
    EXPECT_EQ(SentSubs(), std::vector<int>{43});
    winplat::AdvanceManualClock(1001);
    room->SendCaitiao(kMe, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(NewHints().find(L"不能对自己聊天!"), std::wstring::npos);
    winplat::RemoveManualClock();
}

}  // namespace
}  // namespace roomtest

namespace roomtest {
namespace {

TEST_F(GiftsTest, GiftRaceShowsTheLastGiftAndSkipsEmptyOnes) {
    // The cases below all use the same strip. Each one clears it first, so the track count
    // reflects only that roll.
    auto* race = dynamic_cast<DuiLib::CFlyGiftLabelUI*>(room->m_pFlyGiftRace);
    ASSERT_NE(race, nullptr);
    struct Case {
        const char* what;
        int giver;
        int count;
        uint8_t anonymous;
        int gift;
        int tracks;
        const wchar_t* part;
    } cases[] = {
        {"named giver", kAlice, 15, 0, kCar, 1, L"alice(501)赠送给:bob(502)15个礼物 "},
        {"anonymous giver", kAlice, 1, 1, kCar, 1, L"神秘人"},
        {"anonymous to me", kAlice, 1, 1, kCar, 1, L"alice(501)"},
        {"unknown gift", kAlice, 1, 0, 99, 1, L"未知礼物(99)"},
        {"negative count", kAlice, -4, 0, kCar, 0, nullptr},
        {"no gift", kAlice, 3, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        race->Clear();
        tag_GiftRollInfo& roll = d->m_GiftRollInfo;
        roll = tag_GiftRollInfo{};
        roll.nGiverId = c.giver;
        // The receiver is picked by the case's name. Only the "anonymous to me" row makes the
        // local user the receiver, and in that row the giver's real alias is expected instead of
        // the anonymous placeholder.
        roll.nReceiverId = std::string(c.what) == "anonymous to me" ? kMe : kBob;
        roll.nGiftId = c.gift;
        roll.nCount = c.count;
        roll.bAnonymous = c.anonymous;
        std::strcpy(roll.szGiverAlias, "alice");
        std::strcpy(roll.szReceiverAlias, "bob");
        room->OnGiftRollNotify();
        // A negative count or gift id 0 must add no track, so those rows skip the text check.
        ASSERT_EQ(race->GetTrackCount(), c.tracks);
        if (c.part) {
            const std::wstring text = race->GetTrackText(0).GetData();
            EXPECT_NE(text.find(c.part), std::wstring::npos) << winplat::WideToUtf8(text);
        }
    }
}

// A gift's notice runs across the strip once for each gift given, ten times at most,
// and then the strip is empty and its timer stops: one rose does not scroll forever.
TEST_F(GiftsTest, GiftStripRunsAsOftenAsTheCountThenStops) {
    // The strip moves only on timer ticks, so ticks can be counted exactly under the manual clock.
    winplat::InstallManualClock(1700000000);
    auto* race = dynamic_cast<DuiLib::CFlyGiftLabelUI*>(room->m_pFlyGiftRace);
    ASSERT_NE(race, nullptr);
    DuiLib::CPaintManagerUI& pm = room->GetPaintManager();
    // The strip needs a laid-out width, and the single-pass length is checked against it below.
    LayOut(room->GetHWND(), pm);
    const int width = race->GetWidth();
    ASSERT_GT(width, 0);
    struct Case {
        int count;
        int passes;
    } cases[] = {{1, 1}, {3, 3}, {10, 10}, {520, 10}};
    // This value is set by the first row, the only one with one pass, and the later rows are
    // measured against it.
    int onePass = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ShowRoll(kRose, c.count);
        ASSERT_EQ(race->GetTrackCount(), 1);
        // Twenty minutes at most: the rose of the report was still running after twelve.
        int ticks = 0;
        // The loop is capped at twenty minutes of ticks, so a strip that never empties fails the
        // ASSERT below instead of hanging the test.
        while (race->GetTrackCount() > 0 && ticks < 20 * 60 * 1000 / int{kGiftStripStepMs}) {
            winplat::AdvanceManualClock(kGiftStripStepMs);
            PumpPending();
            ++ticks;
        }
        ASSERT_EQ(race->GetTrackCount(), 0) << "still running after " << ticks << " ticks";
        // KillTimer returns whether a timer was running, so false here shows the strip stopped its
        // own timer once it was empty.
        EXPECT_FALSE(pm.KillTimer(race, kControlScrollTimer)) << "the empty strip's timer runs on";
        if (c.passes == 1) {
            onePass = ticks;
            // One pass takes the notice in at the right and all the way out at the left.
            EXPECT_GT(ticks * 3, width);
        } else {
            // The count's digits make a notice a little longer.
            EXPECT_NEAR(ticks, onePass * c.passes, onePass * c.passes / 20);
        }
    }
    winplat::RemoveManualClock();
}

// The strip runs over the title bar, which has each skin's dark colour: its text
// stands out from it on every skin (the layout's red vanished on the red skins).
TEST_F(GiftsTest, GiftStripTextReadsOnEverySkin) {
    winplat::InstallManualClock(1700000000);
    auto* race = dynamic_cast<DuiLib::CFlyGiftLabelUI*>(room->m_pFlyGiftRace);
    ASSERT_NE(race, nullptr);
    DuiLib::CControlUI* title = room->GetPaintManager().FindControl(L"roomtitle");
    ASSERT_NE(title, nullptr);
    LayOut(room->GetHWND(), room->GetPaintManager());
    // Every skin is checked in turn. The strip is emptied and repainted first, so the "before"
    // shot shows only the title bar behind it.
    for (const tagSkinInfo& skin : g_SkinTable) {
        SCOPED_TRACE(skin.id);
        room->ApplySkinColors(&skin);
        race->Clear();
        InvalidateRect(room->GetHWND(), nullptr, FALSE);
        PumpPending();
        const QImage before = ShotOf(room->GetHWND(), race);
        // An unknown gift has no picture: what the strip draws is its text.
        ShowRoll(99, 1);
        // After width/2/3 ticks, the notice has moved part of the way into the strip before the
        // second shot.
        for (int i = 0; i < race->GetWidth() / 2 / 3; ++i) {
            winplat::AdvanceManualClock(kGiftStripStepMs);
            PumpPending();
        }
        InvalidateRect(room->GetHWND(), nullptr, FALSE);
        PumpPending();
        const QImage after = ShotOf(room->GetHWND(), race);
        if (skin.id == 1) SaveShot(room->GetHWND(), "gift_strip_red_skin");
        ASSERT_FALSE(before.isNull());
        ASSERT_EQ(after.size(), before.size());
        // The title bar's colour: the most common one of the strip's rows over it.
        const int rows =
            std::min(before.height(), int{title->GetPos().bottom - race->GetPos().top});
        std::map<QRgb, int> seen;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < before.width(); ++x) ++seen[before.pixel(x, y)];
        ASSERT_FALSE(seen.empty());
        // The ground is the most frequent pixel value in those rows of the empty strip.
        const QRgb ground =
            std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        // The text's strongest ink where it lies on that colour (not on the title's
        // own labels beneath the strip).
        double best = 1.0;
        // Only pixels that were ground before and differ after are counted, so the title's own
        // labels under the strip cannot raise the score.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) == ground && after.pixel(x, y) != ground)
                    best = std::max(best, ContrastRatio(after.pixel(x, y), ground));
        // A ratio of exactly 1.0 means no pixel changed. The 4.5 bound is the WCAG contrast
        // minimum for normal text.
        EXPECT_GT(best, 1.0) << "no text drawn";
        EXPECT_GE(best, 4.5) << std::hex << "ground " << ground;
    }
    // After the loop, the skin is applied with null and the strip is emptied, so later tests in
    // the fixture do not start with the last skin or a running notice.
    room->ApplySkinColors(nullptr);
    race->Clear();
    winplat::RemoveManualClock();
}

// The strip scrolls by its timer, which runs only while it shows a gift: none in an
// idle room, one once a gift is shown, and none again after the strip is emptied.
TEST_F(GiftsTest, GiftStripTimerRunsOnlyWhileAGiftIsShown) {
    auto* race = dynamic_cast<DuiLib::CFlyGiftLabelUI*>(room->m_pFlyGiftRace);
    ASSERT_NE(race, nullptr);
    DuiLib::CPaintManagerUI& pm = room->GetPaintManager();
    // The check itself kills any running timer. That is why the timer is set again by hand before
    // the tick is delivered below.
    EXPECT_FALSE(pm.KillTimer(race, kControlScrollTimer)) << "an empty strip has no timer";
    tag_GiftRollInfo& roll = d->m_GiftRollInfo;
    roll = tag_GiftRollInfo{};
    roll.nGiverId = kAlice;
    roll.nReceiverId = kBob;
    roll.nGiftId = kCar;
    roll.nCount = 2;
    std::strcpy(roll.szGiverAlias, "alice");
    std::strcpy(roll.szReceiverAlias, "bob");
    room->OnGiftRollNotify();
    ASSERT_EQ(race->GetTrackCount(), 1);
    EXPECT_TRUE(pm.KillTimer(race, kControlScrollTimer)) << "a shown gift scrolls";
    // Emptied: its next tick stops the timer.
    ASSERT_TRUE(pm.SetTimer(race, kControlScrollTimer, 10));
    race->Clear();
    DuiLib::TEventUI tick{};
    tick.Type = DuiLib::UIEVENT_TIMER;
    tick.pSender = race;
    tick.wParam = kControlScrollTimer;
    // A timer event is delivered straight to the control, so the stop is done by the strip's own
    // tick handling and not by the window's timer queue.
    race->DoEvent(tick);
    EXPECT_FALSE(pm.KillTimer(race, kControlScrollTimer));
}

}  // namespace
}  // namespace roomtest

namespace roomtest {
namespace {

// No gifts are added in SetUp here. The catalog is loaded from the skin's real gift configuration
// before the room is entered.
class GiftPaneTest : public ActionsTest {};

TEST_F(GiftPaneTest, GiftListsFromTheCatalogAndTheFiveApplicationTiles) {
    std::wstring conf = std::wstring(MIVORA_SKIN_DIR) + L"gift/gift.conf";
    // A result of 0 is expected from loading, and the room is entered only afterwards so it builds
    // its panes from this catalog.
    ASSERT_EQ(d->m_pGiftManager->LoadGiftConfigW(&conf[0]), 0);
    EnterStandardRoom();
    LayOut(room->GetHWND(), room->GetPaintManager());
    PumpPending();
    // The room shows four gift groups. The tab names are 1-based, so group g is named
    // giftgroup_{g+1}.
    for (int g = 0; g < 4; ++g) {
        auto* list = dynamic_cast<DuiLib::CContainerUI*>(room->m_pGiftList[g]);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(),
                  static_cast<int>(d->m_pGiftManager->FindGiftGroupItem(g)->items.size()))
            << g;
        // Each tab is named for the group it shows.
        DuiLib::CControlUI* tab =
            room->GetPaintManager().FindControl((L"giftgroup_" + std::to_wstring(g + 1)).c_str());
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(std::wstring(tab->GetText().GetData()),
                  d->m_pGiftManager->FindGiftGroupItem(g)->groupName)
            << g;
    }
    SaveShot(room->GetHWND(), "room_gift_pane");
    auto* apps = dynamic_cast<DuiLib::CContainerUI*>(room->m_pAppList);
    ASSERT_NE(apps, nullptr);
    std::vector<int> tags;
    // Only items with a "giftbk" sub-control count as tiles, and their tags are read in list
    // order.
    for (int i = 0; i < apps->GetCount(); ++i) {
        DuiLib::CControlUI* button =
            room->GetPaintManager().FindSubControlByName(apps->GetItemAt(i), L"giftbk");
        if (button)
            tags.push_back(static_cast<int>(static_cast<INT_PTR>(apps->GetItemAt(i)->GetTag())));
    }
    // The five tags must appear in exactly this order: -1, -3, -4, -5, -6.
    EXPECT_EQ(tags, (std::vector<int>{-1, -3, -4, -5, -6}));
    // The switch is flipped to its second page only if it exists, and the window is laid out again
    // before the tiles are shot.
    if (room->m_pGiftPaneSwitch) room->m_pGiftPaneSwitch->SelectItem(1);
    LayOut(room->GetHWND(), room->GetPaintManager());
    PumpPending();
    SaveShot(room->GetHWND(), "room_app_tiles");
}

}  // namespace
}  // namespace roomtest
