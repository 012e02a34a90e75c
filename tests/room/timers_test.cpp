// The room window's timers on the manual clock: the keep-alive, seal expiry and the
// microphone countdown, and that an idle room keeps none running but the keep-alive.
#include <ctime>
#include <string>

#include "controls/CtrlListFriend.h"
#include "kernel/CommKernel.h"
#include "kernel/Notifications.h"
#include "kernel/dispatch/Dispatch.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserManager.h"
#include "room/PubVideoContainerUI.h"
#include "room/RoomMessages.h"
#include "room_fixture.h"
#include "session/CommKernelData.h"
#include "ui_fixture.h"
#include "win32/clock.h"
#include "win32/loop.h"

using namespace DuiLib;

namespace roomtest {
namespace {

constexpr int64_t kStart = 1700000000;

class TimersTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        winplat::InstallManualClock(kStart);
    }
    void TearDown() override {
        RoomTest::TearDown();
        winplat::RemoveManualClock();
    }
    void Advance(uint64_t ms) {
        winplat::AdvanceManualClock(ms);
        PumpPending();
    }
    int Pings() {
        int n = 0;
        for (const SentFrame& f : TakeSent(true))
            if (f.mainCmd == 105 && f.subCmd == 2) ++n;
        return n;
    }
};

TEST_F(TimersTest, PingsTheRoomEveryFiveSeconds) {
    EnterRoom(1, {});
    Advance(4999);
    Pump([] { return false; }, 50);
    EXPECT_EQ(Pings(), 0);
    Advance(1);
    ASSERT_TRUE(Pump([&] { return servers.room().ReceivedCount() > sentSeen; }));
    EXPECT_EQ(Pings(), 1);
    Advance(5000);
    ASSERT_TRUE(Pump([&] { return servers.room().ReceivedCount() > sentSeen; }));
    EXPECT_EQ(Pings(), 1);
}

TEST_F(TimersTest, AnExpiredSealGoesWithinOneTick) {
    auto alice = Member(kAlice, "alice");
    alice.sealId = 3;
    alice.sealExpiry = static_cast<int32_t>(kStart + 1);
    EnterRoom(1, {alice});
    room->FillAllUserList();
    CCtrlListFriend* list = room->GetUserList();
    ASSERT_EQ(list->GetCount(), 2);
    auto sealOfAlice = [&]() -> std::wstring {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetRowUserId(list->GetItemAt(i)) == kAlice)
                return room->GetPaintManager()
                    .FindSubControlByName(list->GetItemAt(i), L"seal")
                    ->GetBkImage();
        return L"?";
    };
    EXPECT_EQ(sealOfAlice(), L"../Seal/3_a.png");
    Advance(2000);  // one tick of the seal timer, past the seal's end
    EXPECT_EQ(sealOfAlice(), L"");
    EXPECT_FALSE(winplat::IsTimerSet(room->GetHWND(), kTimerSeals)) << "no seal is left to end";
    // A member entering with a seal starts it again (the lobby relays his entry).
    CUserObj* marked = d->m_pUserManager->FindUser(kAlice);
    ASSERT_NE(marked, nullptr);
    marked->sealId = 4;
    marked->sealExpiry = static_cast<int32_t>(kStart + 600);
    room->OnUserEnterRoom(marked);
    EXPECT_TRUE(winplat::IsTimerSet(room->GetHWND(), kTimerSeals));
}

// Each wake-up of an idle program costs a core's time: an idle room wakes only for its
// keep-alive.
TEST_F(TimersTest, AnIdleRoomKeepsOnlyItsKeepAliveTimer) {
    EnterRoom(1, {Member(kAlice, "alice")});
    CRoomObj* r = d->m_pRoomManager->FindRoom(kRoom);
    r->pubMics[0] = {0, 0, 5, 0};  // a free microphone of five-minute turns
    room->OnPubMicInfoChanged(0);  // as the lobby relays the table
    const HWND w = room->GetHWND();
    EXPECT_TRUE(winplat::IsTimerSet(w, kTimerRoomPing));
    EXPECT_FALSE(winplat::IsTimerSet(w, kTimerMicCountdown)) << "a free microphone has no turn";
    EXPECT_FALSE(winplat::IsTimerSet(w, kTimerSeals)) << "nobody has a seal";
}

TEST_F(TimersTest, TheCountdownTicksWhileATimedTurnRunsAndStopsAfterIt) {
    EnterRoom(1, {Member(kAlice, "alice")});
    room->m_bLoggedIn = 1;
    const HWND w = room->GetHWND();
    auto title = [&] {
        CControlUI* label = room->PublicPane(0)->FindSubControl(L"micstate");
        return std::wstring(label->GetText().GetData());
    };
    CRoomObj* r = d->m_pRoomManager->FindRoom(kRoom);
    const int32_t now = comm::dispatch::Now();
    r->pubMics[0] = {kAlice, 300, 5, now};  // her five minutes start
    room->OnPubMicInfoChanged(0);
    EXPECT_TRUE(winplat::IsTimerSet(w, kTimerMicCountdown));
    Advance(1000);
    EXPECT_EQ(title(), L"04:59");
    // Her turn ends: the free microphone's time shows, then nothing is left to count.
    r->pubMics[0] = {0, 0, 5, now + 1};
    room->OnPubMicInfoChanged(0);
    Advance(500);
    EXPECT_EQ(title(), L"05:00");
    EXPECT_FALSE(winplat::IsTimerSet(w, kTimerMicCountdown));
}

}  // namespace
}  // namespace roomtest
