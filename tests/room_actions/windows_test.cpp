// The group-gift chooser and its confirmation, the gift tip, the treasure-box game and
// the seal picker, with the room they belong to.
#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>

#include "actions_fixture.h"
#include "app/SkinTable.h"
#include "controls/CtrlListQunshuaUser.h"
#include "controls/GiftListUI.h"
#include "dialogs/WndBaoxiangOpen.h"
#include "dialogs/WndGiftInfo.h"
#include "dialogs/WndQunshua.h"
#include "dialogs/WndUserSeal.h"
#include "kernel/Notifications.h"
#include "lobby_fixture.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"
#include "ui_fixture.h"
#include "win32/clock.h"
#include "win32/text.h"

namespace roomtest {
namespace {

using DuiLib::CControlUI;

// Runs a step on a later turn of the message loop, a modal loop's included.
std::function<void()> g_later;
// Thread timers have no window, so the id arrives here and is killed first to make the step run
// once. The step is moved out and the global cleared before it runs, so a step that calls Later
// again sets a fresh step instead of losing it.
void CALLBACK RunLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    auto step = std::move(g_later);
    g_later = nullptr;
    if (step) step();
}
// Only one step is pending at a time: a second call before the first timer fires replaces the
// step. The extra timer then fires with nothing stored and does nothing. The 30 ms timer is
// dispatched by whatever message loop is running, so a step can act inside a modal confirmation
// that blocks the caller.
void Later(std::function<void()> step) {
    g_later = std::move(step);
    ::SetTimer(nullptr, 0, 30, RunLater);
}

// Returns null when no top-level window of that class exists, or when the object stored in
// GWLP_USERDATA is not a CSkinWnd.
CSkinWnd* WindowOfClass(const wchar_t* className) {
    HWND hwnd = ::FindWindowW(className, nullptr);
    auto* base =
        hwnd ? reinterpret_cast<DuiLib::CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))
             : nullptr;
    return dynamic_cast<CSkinWnd*>(base);
}

// A failed ASSERT here leaves only Click and not the calling test. The click notification goes
// straight to the paint manager's notifiers, with no mouse input involved.
void Click(CSkinWnd* wnd, const wchar_t* name) {
    ASSERT_NE(wnd, nullptr);
    CControlUI* control = wnd->GetPaintManager().FindControl(name);
    ASSERT_NE(control, nullptr) << winplat::WideToUtf8(name);
    wnd->GetPaintManager().SendNotify(control, DUI_MSGTYPE_CLICK);
}

std::wstring TextOf(CSkinWnd* wnd, const wchar_t* name) {
    CControlUI* control = wnd ? wnd->GetPaintManager().FindControl(name) : nullptr;
    return control ? control->GetText().GetData() : L"<none>";
}

// Twenty-five extra members, ids 600 to 624. That is enough to need three ten-entry steps (10, 10,
// 5) and to make the chooser list long.
constexpr int kFirstExtra = 600;
constexpr int kExtras = 25;

class GroupGiftTest : public ActionsTest {
protected:
    // Carol gets level 1, the level the tests treat as a guest, so the chooser leaves her out.
    // Sent() and NewHints() drain what entering produced. Gift 1 costs 10 and gift 2 costs
    // 1000000000. With 2000000000 coins, three recipients of gift 2 cost 3000000000, more than the
    // balance and past 32 bits.
    void SetUp() override {
        ActionsTest::SetUp();
        std::vector<answers::UserEntry> members{Member(kAlice, "alice"), Member(kBob, "bob")};
        answers::UserEntry carol = Member(kCarol, "carol");
        carol.levels[0] = 1;
        members.push_back(carol);
        for (int i = 0; i < kExtras; ++i)
            members.push_back(Member(kFirstExtra + i, "u" + std::to_string(i)));
        EnterRoom(ROOM_KIND_STANDARD, members);
        ASSERT_NE(room, nullptr);
        Sent();
        NewHints();
        AddGift(1, 10);
        AddGift(2, 1000000000);
        d->m_LocalUser.money = 2000000000;
    }
    // Opens the chooser or reuses the open one. EXPECT rather than ASSERT is used because the
    // helper returns a value; callers get null when no window exists.
    CCtrlListQunshuaUser* Chooser() {
        room->ShowGroupGiftWnd();
        EXPECT_NE(room->m_pWndQunshua, nullptr);
        return room->m_pWndQunshua
                   ? dynamic_cast<CCtrlListQunshuaUser*>(
                         room->m_pWndQunshua->GetPaintManager().FindControl(L"mvuserlist"))
                   : nullptr;
    }
    // Ticks the rows of these users (a row's tag is its user).
    void Tick(CCtrlListQunshuaUser* list, std::initializer_list<int> ids) {
        // A row whose tag is null, or whose user is not listed, is left as it is.
        for (int i = 0; i < list->GetCount(); ++i) {
            CControlUI* row = list->GetItemAt(i);
            auto* user = reinterpret_cast<CUserObj*>(row->GetTag());
            if (!user || std::find(ids.begin(), ids.end(), user->userId) == ids.end()) continue;
            // Each row has its own "chkselall" box. The search is limited to the row so it does
            // not hit the window's select-all box of the same name.
            auto* box = static_cast<DuiLib::CCheckBoxUI*>(
                room->m_pWndQunshua->GetPaintManager().FindSubControlByName(row, L"chkselall"));
            ASSERT_NE(box, nullptr);
            box->SetCheck(true);
        }
    }
};

TEST_F(GroupGiftTest, QueueGoesOutTenAtATickAndAGuestsQueueIsDropped) {
    // The queue is filled directly, one entry per extra member, bypassing the chooser.
    for (int i = 0; i < kExtras; ++i) room->Gifts().Queue().push_back({1, 1, kFirstExtra + i});
    std::vector<size_t> batches;
    for (int tick = 0; tick < 3; ++tick) {
        room->GroupGiftStep();
        // Sent() drains the frames since its previous call, so each entry records what one step
        // sent.
        batches.push_back(Sent().size());
    }
    EXPECT_EQ(batches, (std::vector<size_t>{10, 10, 5}));
    EXPECT_TRUE(room->Gifts().Queue().empty());

    for (int i = 0; i < 4; ++i) room->Gifts().Queue().push_back({1, 1, kFirstExtra + i});
    // The local user drops to level 1, the guest level. The next step empties the queue without
    // sending anything.
    d->m_LocalUser.levels[0] = 1;
    room->GroupGiftStep();
    EXPECT_TRUE(room->Gifts().Queue().empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GroupGiftTest, ChooserListsAndTicks) {
    CCtrlListQunshuaUser* list = Chooser();
    ASSERT_NE(list, nullptr);
    // Members without guests and without the sender.
    EXPECT_EQ(list->GetCount(), 2 + kExtras);
    // A second request shows the same chooser.
    CWndQunshua* first = room->m_pWndQunshua;
    room->ShowGroupGiftWnd();
    EXPECT_EQ(room->m_pWndQunshua, first);

    // Through FindControl the name reaches the window's select-all box, which ticks all 27 rows.
    Click(first, L"chkselall");
    EXPECT_EQ(first->GetCheckedCount(), 2 + kExtras);
    // Alice is queued twice on the waiting list. Selecting combo item 1 lists waiting members
    // only, once each, so Alice and Bob make 2 rows. Switching also clears every tick.
    d->m_pRoomManager->FindRoom(kRoom)->GetWaitMicUserIds()->assign({kAlice, kBob, kAlice});
    auto* type = static_cast<DuiLib::CComboUI*>(first->GetPaintManager().FindControl(L"combotype"));
    ASSERT_NE(type, nullptr);
    type->SelectItem(1);
    first->GetPaintManager().SendNotify(type, DUI_MSGTYPE_ITEMSELECT);
    EXPECT_EQ(list->GetCount(), 2);  // Alice once
    EXPECT_EQ(first->GetCheckedCount(), 0);
}

// An open chooser follows a skin change made while it is open.
TEST_F(GroupGiftTest, OpenChooserTakesTheNewSkin) {
    const tagSkinInfo* before = g_pCurSkin;
    ASSERT_NE(Chooser(), nullptr);
    CWndQunshua* chooser = room->m_pWndQunshua;
    DuiLib::CControlUI* winBG = chooser->GetPaintManager().FindControl(L"winBG");
    ASSERT_NE(winBG, nullptr);
    LayOut(chooser->GetHWND(), chooser->GetPaintManager());
    const QImage old = ShotOf(chooser->GetHWND(), winBG);
    // Takes whichever of the two ids is not current, so the selection is a real change.
    const int other = before->id == 19 ? 20 : 19;
    SelectSkin(other);
    // The room passes the new skin on to the chooser already open.
    room->ApplySkinColors(g_pCurSkin);
    EXPECT_STREQ(winBG->GetBkImage(), FindSkin(other)->szBkImage);
    LayOut(chooser->GetHWND(), chooser->GetPaintManager());
    EXPECT_NE(ShotOf(chooser->GetHWND(), winBG), old) << "the frame on screen changes";
    // Restores the starting skin so later tests see the same one.
    SelectSkin(before->id);
}

TEST_F(GroupGiftTest, ConfirmationQueuesTheTickedMembers) {
    CCtrlListQunshuaUser* list = Chooser();
    ASSERT_NE(list, nullptr);
    // An empty count is refused with the quantity hint before the ticks are checked.
    SetCount(L"");
    room->OnGiftItemClick(1);
    EXPECT_NE(NewHints().find(L"请选择赠送数量！"), std::wstring::npos);

    SetCount(L"1");
    room->OnGiftItemClick(1);  // nothing ticked
    EXPECT_NE(NewHints().find(L"请选择群送赠送用户！"), std::wstring::npos);

    Tick(list, {kAlice, kBob, kFirstExtra});
    ASSERT_EQ(room->m_pWndQunshua->GetCheckedCount(), 3);
    std::wstring total, count;
    // This must be set before OnGiftItemClick, which shows the modal confirmation and returns only
    // once it closes. The step runs inside that modal loop: it reads both labels, then presses OK.
    Later([&] {
        CSkinWnd* box = WindowOfClass(L"UIQunshuaOK");
        total = TextOf(box, L"totalcost");
        count = TextOf(box, L"giftnum");
        Click(box, L"btnok");
    });
    SetCount(L"2");
    room->OnGiftItemClick(1);
    // Two gifts for each of three people at 10 coins each: 2 × 3 × 10 = 60.
    EXPECT_EQ(count, L"数量：2个*3人");
    EXPECT_EQ(total, L"总额：60币");
    // One queue entry per ticked member, each carrying the chosen count.
    ASSERT_EQ(room->Gifts().Queue().size(), 3u);
    EXPECT_EQ(room->Gifts().Queue()[0].nCount, 2);
    // Timer 305 sends them.
    std::vector<SentFrame> sent;
    // TakeSent drains as it goes, so the frames are gathered until the room's timer has sent all
    // three entries.
    kerneltest::Pump([&] {
        for (SentFrame& f : TakeSent()) sent.push_back(f);
        return sent.size() >= 3;
    });
    EXPECT_EQ(sent.size(), 3u);

    // The close command of the confirmation queues nothing.
    Later([&] {
        ::SendMessageW(::FindWindowW(L"UIQunshuaOK", nullptr), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // Closing the confirmation by the system close command acts as a refusal.
    room->OnGiftItemClick(1);
    EXPECT_TRUE(room->Gifts().Queue().empty());

    // Level 2 is refused, with the hint that points registered users to a membership.
    d->m_LocalUser.levels[0] = 2;
    room->OnGiftItemClick(1);
    EXPECT_NE(NewHints().find(L"注册用户不能使用群刷功能，请去办理VIP或高级会员！"),
              std::wstring::npos);
}

// 3 recipients × 1 × 1000000000 = 3000000000, above the 32-bit signed range. The label shows it
// whole, and since the balance of 2000000000 is short, nothing is queued.
TEST_F(GroupGiftTest, TotalsPast32BitsAreShownWholeAndRefused) {
    CCtrlListQunshuaUser* list = Chooser();
    ASSERT_NE(list, nullptr);
    Tick(list, {kAlice, kBob, kFirstExtra});
    std::wstring total;
    Later([&] {
        CSkinWnd* box = WindowOfClass(L"UIQunshuaOK");
        total = TextOf(box, L"totalcost");
        Click(box, L"btnok");
    });
    SetCount(L"1");
    room->OnGiftItemClick(2);
    EXPECT_EQ(total, L"总额：3000000000币");
    EXPECT_TRUE(room->Gifts().Queue().empty());
    EXPECT_NE(NewHints().find(L"您的余额不足，请去充值！"), std::wstring::npos);
}

TEST_F(GroupGiftTest, RecipientsWhoLeaveDropOutOfTheChooser) {
    CCtrlListQunshuaUser* list = Chooser();
    ASSERT_NE(list, nullptr);
    Tick(list, {kAlice, kBob});
    // The exit answer only posts a message. The loop below relays its first four bytes, the user
    // id, to the room as the lobby would.
    PlayRoom({answers::UserExitAnswer(kRoom, kBob)});
    for (kerneltest::Posted& p : notify.posted())
        if (p.msg == UM_USER_EXIT_ROOM && p.lParam) {
            int32_t userId = 0;
            // memcpy reads the id whatever the buffer's alignment.
            std::memcpy(&userId, reinterpret_cast<const char*>(p.lParam), sizeof userId);
            room->OnUserExitRoom(userId);
        }
    FreeCopies();
    std::vector<int> ids;
    room->m_pWndQunshua->GetCheckedUserIds(ids);
    // Bob's tick leaves with his row; 2 + 25 rows become 1 + 25.
    EXPECT_EQ(ids, std::vector<int>{kAlice});
    EXPECT_EQ(list->GetCount(), 1 + kExtras);
}

TEST_F(GroupGiftTest, ChooserClosedUnderTheConfirmation) {
    CCtrlListQunshuaUser* list = Chooser();
    ASSERT_NE(list, nullptr);
    Tick(list, {kAlice});
    // The chooser is destroyed while the confirmation is up, and OK is pressed afterwards. The
    // entry for Alice is still queued, and the room's pointer to the chooser is cleared.
    Later([&] {
        ::DestroyWindow(room->m_pWndQunshua->GetHWND());
        Click(WindowOfClass(L"UIQunshuaOK"), L"btnok");
    });
    SetCount(L"1");
    room->OnGiftItemClick(1);
    EXPECT_EQ(room->m_pWndQunshua, nullptr);
    EXPECT_EQ(room->Gifts().Queue().size(), 1u);
}

class TipTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        EnterStandardRoom();
        // Prices 500 and 800 are used below to test the balance warning at the exact price.
        AddGift(1, 500, 1, L"玫瑰");
        AddGift(2, 800, 1, L"跑车");
    }
    CSkinWnd* Tip() { return reinterpret_cast<CSkinWnd*>(room->m_pWndGiftInfo); }
};

TEST_F(TipTest, HoverShowsRefreshesAndHidesTheTip) {
    // The pointer comes onto a tile of the gift panel: the tip of that tile's gift
    // appears left of the pointer.
    room->ShowGiftTip(false, 1, 0, 0);  // no tip yet: nothing
    // Hiding a tip that was never made creates none.
    EXPECT_EQ(room->m_pWndGiftInfo, nullptr);
    auto* list = dynamic_cast<CGiftListUI*>(room->GetPaintManager().FindControl(L"giftlist_1"));
    ASSERT_NE(list, nullptr);
    list->AddGiftItem(1, L"1.png", L"玫瑰");
    CControlUI* tile = list->GetItemAt(list->GetCount() - 1);
    CControlUI* hover = room->GetPaintManager().FindSubControlByName(tile, L"giftbk");
    ASSERT_NE(hover, nullptr);
    // The window settles (it maximises itself once shown) before the pointer comes.
    RECT at{};
    // Pumped until layout places the hover control so that its own centre hits it; before that the
    // window is still settling.
    ASSERT_TRUE(kerneltest::Pump([&] {
        LayOut(room->GetHWND(), room->GetPaintManager());
        at = hover->GetPos();
        const POINT mid{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
        return !::IsRectEmpty(&at) && room->GetPaintManager().FindControl(mid) == hover;
    }));
    const LPARAM centre = MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    ::SendMessageW(room->GetHWND(), WM_MOUSEMOVE, 0, centre);
    ASSERT_NE(room->m_pWndGiftInfo, nullptr);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT rc{};
    ::GetWindowRect(Tip()->GetHWND(), &rc);
    // The tip sits 218 pixels left of the pointer, with its top at the pointer's height.
    EXPECT_EQ(rc.left, cursor.x - 218);
    EXPECT_EQ(rc.top, cursor.y);
    EXPECT_TRUE(::IsWindowVisible(Tip()->GetHWND()));
    EXPECT_EQ(TextOf(Tip(), L"name"), L"礼物：玫瑰");
    EXPECT_EQ(TextOf(Tip(), L"price"), L"价格：500 Z币");
    EXPECT_EQ(TextOf(Tip(), L"info"), L"玫瑰的说明");

    // The balance the room accepts shows no warning; one coin less does.
    d->m_LocalUser.money = 800;
    room->ShowGiftTip(true, 2, 600, 300);
    CWndGiftInfo* same = room->m_pWndGiftInfo;
    EXPECT_EQ(TextOf(Tip(), L"name"), L"礼物：跑车");
    EXPECT_EQ(TextOf(Tip(), L"price2"), L"");
    d->m_LocalUser.money = 799;
    room->ShowGiftTip(true, 2, 600, 300);
    EXPECT_EQ(room->m_pWndGiftInfo, same);
    EXPECT_EQ(TextOf(Tip(), L"price2"), L"买不起");
    ::GetWindowRect(Tip()->GetHWND(), &rc);
    // A position given explicitly is used as the pointer: 600 − 218 = 382.
    EXPECT_EQ(rc.left, 600 - 218);

    LayOut(Tip()->GetHWND(), Tip()->GetPaintManager());
    PumpPending();
    EXPECT_FALSE(SaveShot(Tip()->GetHWND(), "gift_tip").empty());
    // Each label's pixels on screen are compared with that text rendered on the same background
    // colour; more than 90% of the ink must match.
    for (const wchar_t* name : {L"name", L"price", L"price2"}) {
        auto* label = static_cast<DuiLib::CLabelUI*>(
            Tip()->GetPaintManager().FindControl(name)->GetInterface(L"Label"));
        ASSERT_NE(label, nullptr);
        const QImage shot = ShotOf(Tip()->GetHWND(), label);
        const QColor bg = shot.pixelColor(0, 0);
        EXPECT_GT(InkMatch(shot, RenderLabel(Tip()->GetPaintManager(), label,
                                             label->GetText().GetData(), false, bg)),
                  0.9)
            << winplat::WideToUtf8(name);
    }

    // The pointer leaves the tile: the tip goes.
    ::SendMessageW(room->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(at.left - 30, at.top - 30));
    // The pointer is moved 30 pixels up and left of the tile, off it, which hides the tip.
    EXPECT_FALSE(::IsWindowVisible(Tip()->GetHWND()));
}

class BoxTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // The manual clock is installed before the room opens, so the box's timers follow Advance.
        // It is removed only after teardown.
        winplat::InstallManualClock(1700000000);
        EnterStandardRoom();
        room->ShowBaoxiangOpenWnd();
        box = room->m_pWndBaoxiangOpen;
        ASSERT_NE(box, nullptr);
        LayOut(box->GetHWND(), box->GetPaintManager());
        PumpPending();
    }
    void TearDown() override {
        ActionsTest::TearDown();
        winplat::RemoveManualClock();
    }
    CControlUI* Control(const std::wstring& name) {
        return box->GetPaintManager().FindControl(name.c_str());
    }
    // Moves the clock, then pumps so the timers due by then fire.
    void Advance(int ms) {
        winplat::AdvanceManualClock(static_cast<uint64_t>(ms));
        PumpPending();
    }
    // The answer only posts UM_OPEN_CHEST_RESP; its payload is handed to the room here.
    void Answer(bool failed, int8_t free, int8_t index, int16_t prize) {
        PlayRoom({answers::OpenChestAnswer(failed, free, index, prize)});
        for (kerneltest::Posted& p : notify.posted())
            if (p.msg == UM_OPEN_CHEST_RESP && p.lParam)
                room->OnOpenChestResp(reinterpret_cast<const char*>(p.lParam));
        FreeCopies();
    }
    CWndBaoxiangOpen* box = nullptr;
};

TEST_F(BoxTest, ClickSendsOnceAndTheResultShowsThePrize) {
    EXPECT_EQ(TextOf(box, L"jieguo2"), L"试试手气，选择一个宝箱点击开始吧，每个都有奖励哦！");
    // A second request shows the same window.
    room->ShowBaoxiangOpenWnd();
    EXPECT_EQ(room->m_pWndBaoxiangOpen, box);

    // The second click, made while waiting, sends nothing. The only frame is bx_5's, and its last
    // byte is 4.
    Click(box, L"bx_5");
    Click(box, L"bx_6");
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subCmd, 143);
    EXPECT_EQ(sent[0].payload.back(), 4);
    EXPECT_EQ(TextOf(box, L"jieguo2"), L"你已经点击宝箱，请等待服务器响应...");

    // Picture cells are 62 pixels square, five to a row from x 129. Prize 4 is row 0, column 4, at
    // 129 + 4 × 62 = 377. Prize 17 is row 3, column 2, at 253,186.
    struct Case {
        int prize;
        const wchar_t* picture;
        const wchar_t* text;
    } cases[] = {
        {0, L"file='bk_baoxiangres.png' source='129,0,191,62'",
         L">>你获得 100金币 奖励，继续努力哦。"},
        {4, L"file='bk_baoxiangres.png' source='377,0,439,62'",
         L">>你获得 500金币 奖励，继续努力哦。"},
        {5, L"file='bk_baoxiangres.png' source='129,62,191,124'",
         L">>你获得 6000金币 奖励，继续努力哦。"},
        {17, L"file='bk_baoxiangres.png' source='253,186,315,248'",
         L">>你获得 200000金币 奖励，继续努力哦。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize);
        // Three free openings left, box index 4, which is why jj_5 shows the prize.
        Answer(false, 3, 4, static_cast<int16_t>(c.prize));
        EXPECT_TRUE(box->IsReady());
        EXPECT_EQ(TextOf(box, L"jieguo2"), c.text);
        EXPECT_EQ(TextOf(box, L"userbxnum"), L"你今日还可以免费开3次(每天赠送5次机会)");
        EXPECT_STREQ(Control(L"jj_5")->GetBkImage(), c.picture);
        EXPECT_TRUE(Control(L"jj_5")->IsVisible());
        EXPECT_FALSE(Control(L"jj_1")->IsVisible());
        EXPECT_FALSE(Control(L"bx_5")->IsVisible());
        // All boxes stay disabled while the result is on show.
        EXPECT_FALSE(Control(L"bx_1")->IsEnabled());
    }
    // Each timer step waits just over 2000 ms.
    SaveShot(box->GetHWND(), "treasure_box_result");
    Advance(2001);  // 601: every prize shown
    EXPECT_TRUE(Control(L"jj_1")->IsVisible());
    Advance(2001);  // 602: back to the start
    EXPECT_TRUE(Control(L"bx_5")->IsVisible());
    EXPECT_TRUE(Control(L"bx_1")->IsEnabled());
    EXPECT_FALSE(Control(L"jj_1")->IsVisible());
    EXPECT_EQ(TextOf(box, L"jieguo2"), L"试试手气，选择一个宝箱点击开始吧，每个都有奖励哦！");
}

// A server failure, a box index of 9 or −1, and a prize of 18, −2 or 20000 are all refused with
// the error tip. A prize of −1 is accepted (see the next test). With no free openings left, the
// paid price is shown.
TEST_F(BoxTest, FailuresAndAnswersOutOfRangeShowTheTipForASecond) {
    struct Case {
        const char* what;
        bool failed;
        int8_t index;
        int16_t prize;
    } cases[] = {
        {"server failure", true, 0, 0}, {"box 9", false, 9, 3},
        {"box -1", false, -1, 3},       {"prize 18", false, 2, 18},
        {"prize -2", false, 2, -2},     {"prize as coins", false, 2, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(box, L"bx_1");
        // Drains the click's frame so each case starts empty.
        Sent();
        EXPECT_FALSE(box->IsReady());
        Answer(c.failed, 0, c.index, c.prize);
        EXPECT_TRUE(box->IsReady());
        EXPECT_TRUE(Control(L"errtip")->IsVisible());
        EXPECT_EQ(TextOf(box, L"userbxnum"), L"开宝箱需要花费1万金币/次(每天赠送5次机会)");
        EXPECT_TRUE(Control(L"bx_1")->IsEnabled());
        // The error tip goes after just over a second.
        Advance(1001);
        EXPECT_FALSE(Control(L"errtip")->IsVisible());
    }
}

TEST_F(BoxTest, ClosingDuringThePauseLeavesNoTimer) {
    Click(box, L"bx_2");
    Sent();
    // A prize of −1 leaves the choice to the box, which reports a value from 100 to 300.
    Answer(false, 1, 1, -1);  // the server's pick: one of the first three prizes
    EXPECT_GE(box->GetLastPrizeValue(), 100);
    EXPECT_LE(box->GetLastPrizeValue(), 300);
    const HWND hwnd = box->GetHWND();
    Click(box, L"btnclose");
    PumpPending();
    EXPECT_EQ(room->m_pWndBaoxiangOpen, nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
    // None of the box's timers 601 to 604 may still be set on the closed window.
    for (UINT_PTR id : {601, 602, 603, 604}) EXPECT_FALSE(::KillTimer(hwnd, id)) << id;
}

// A 0 result covers a missing number, an empty one, non-digits, trailing letters, values above
// 65535, a value too long for 32 bits, and null. "xbtn_seal_list_7" gives 7, so the prefix need
// not start the name.
TEST(SealNames, IdIsTheNumberAfterThePrefix) {
    struct Case {
        const wchar_t* name;
        int id;
    } cases[] = {
        {L"btn_seal_list_12", 12},   {L"btn_seal_list_65535", 65535},
        {L"btn_seal_list", 0},       {L"btn_seal_list_", 0},
        {L"btn_seal_list_x", 0},     {L"btn_seal_list_1a", 0},
        {L"btn_seal_list_70000", 0}, {L"btn_seal_list_99999999999", 0},
        {L"xbtn_seal_list_7", 7},    {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWndUserSeal::SealIdOfName(c.name), c.id)
            << (c.name ? winplat::WideToUtf8(c.name) : "null");
}

class SealPickerTest : public ActionsTest {};

TEST_F(SealPickerTest, ClickSendsTheSealAndHoverShowsIt) {
    EnterStandardRoom();
    AddSeal(4, 500, L"大笨蛋", 60);
    auto* picker =
        new CWndUserSeal([this](int userId, int sealId) { room->OnSealChosen(userId, sealId); });
    // The slot lets the picker clear the room's pointer when it closes, as checked at the end.
    picker->SetOwnerSlot(&room->m_pWndUserSeal);
    room->m_pWndUserSeal = picker;
    ASSERT_TRUE(picker->Create(room->GetHWND(), L"", WS_POPUP, 0, 0, 0, 0, 0));
    picker->SetTargetUserId(kAlice);
    picker->ShowWindow(true, false);
    LayOut(picker->GetHWND(), picker->GetPaintManager());
    PumpPending();

    CControlUI* seal = picker->GetPaintManager().FindControl(L"btn_seal_list_4");
    ASSERT_NE(seal, nullptr);
    // The pointer entering a seal button (the library's button reports it).
    const RECT pos = seal->GetPos();
    ASSERT_FALSE(::IsRectEmpty(&pos));
    ::PostMessageW(picker->GetHWND(), WM_MOUSEMOVE, 0,
                   MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2));
    PumpPending();
    EXPECT_EQ(TextOf(picker, L"Seal_name"), L"大笨蛋");
    EXPECT_EQ(TextOf(picker, L"Seal_Price"), L"500");
    EXPECT_EQ(TextOf(picker, L"Seal_Time"), L"60");
    SaveShot(picker->GetHWND(), "seal_picker");

    // Seal 4 is picked, then stamp_3 sends it. Subcommand 93 carries the target at byte 8 and the
    // seal id as 16 bits at byte 12; the tab moves to index 2.
    Click(picker, L"btn_seal_list_4");
    Click(picker, L"stamp_3");
    std::vector<SentFrame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subCmd, 93);
    EXPECT_EQ(I32(sent[0].payload, 8), kAlice);
    EXPECT_EQ(I16(sent[0].payload, 12), 4);
    auto* tabs =
        static_cast<DuiLib::CTabLayoutUI*>(picker->GetPaintManager().FindControl(L"stamp_switch"));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    Click(picker, L"closebtn");
    PumpPending();
    EXPECT_EQ(room->m_pWndUserSeal, nullptr);
}

}  // namespace
}  // namespace roomtest
