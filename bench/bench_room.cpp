// The room window with thousands of members: entering a room of 2,000 or 8,000 (the
// join answer, the member list from the room stand-in through the kernel and the
// lobby, the four lists filled, the window painted), then one member entering and one
// leaving that room, timed per event.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSizes.h"
#include "LobbyStandIn.h"
#include "Answers.h"
#include "ServerSet.h"
#include "app/EntryWindows.h"
#include "program/ProgramWiring.h"
#include "controls/CtrlListFriend.h"
#include "fenlo/UIlib.h"
#include "kernel/CommKernel.h"
#include "lobby/WndLobby.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserManager.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "win32/loop.h"
#include "win32gui/qt_bridge.h"

namespace {

namespace answers = testsupport::answers;
using testsupport::Bytes;

constexpr int kMe = 1001;
constexpr int kRoom = 88;
constexpr int kFirstMember = 100000;
// Entries of 84 bytes that fit one frame of at most 8192 bytes.
constexpr size_t kEntriesPerFrame = 90;

CCommKernelData* Data() {
    return CCommKernel::GetInstance()->m_pData;
}

answers::UserEntry Member(int id) {
    answers::UserEntry u;
    u.userId = id;
    u.roomId = kRoom;
    u.levels[0] = static_cast<uint8_t>(2 + id % 20);
    u.faceId = id % 30;
    u.entryValue23 = id % 97;
    u.alias = "member" + std::to_string(id);
    return u;
}

bool PumpUntil(const std::function<bool()>& done) {
    return winplat::PumpMessagesUntil(done, 60000);
}

// A lobby and a room stand-in; the lobby enters the room of `members` members.
struct World {
    testsupport::ServerSet servers;
    CWndLobby* lobby = nullptr;
    CWndRoom* room = nullptr;
    int members = 0;

    explicit World(int memberCount) : members(memberCount) {
        lobbystandin::LogOn(kMe);
        lobby = lobbystandin::Open();
    }
    ~World() { lobbystandin::Close(lobby, 50); }

    // Join answer and member list through the kernel and the lobby, up to the room
    // window with its four lists filled and painted.
    bool Enter() {
        const std::wstring gate =
            winplat::Utf8ToWide(servers.Address(testsupport::ServerSet::kRoom));
        const int before = servers.room().Connections();
        lobby->JoinRoom(kRoom, 1, gate.c_str());
        if (!PumpUntil([&] {
                return servers.room().Connections() > before &&
                       servers.room().ReceivedCount() >= 14 + 115;
            }))
            return false;
        answers::JoinRoom join;
        join.userId = kMe;
        join.roomId = kRoom;
        join.baseInfoD = 1;
        join.roomName = "big room";
        Bytes all = answers::JoinRoomAnswer(join);
        std::vector<answers::UserEntry> batch{Member(kMe)};
        batch[0].alias = "me";
        for (int i = 0; i < members; ++i) {
            batch.push_back(Member(kFirstMember + i));
            if (batch.size() == kEntriesPerFrame || i == members - 1) {
                const Bytes f = answers::UserListAnswer(batch);
                all.insert(all.end(), f.begin(), f.end());
                batch.clear();
            }
        }
        const Bytes end = answers::UserListEndAnswer();
        all.insert(all.end(), end.begin(), end.end());
        std::vector<int32_t> queue;
        for (int i = 0; i < 200; ++i) queue.push_back(kFirstMember + (i * 7) % members);
        const Bytes wait = answers::WaitMicListAnswer(queue);
        all.insert(all.end(), wait.begin(), wait.end());
        servers.room().Send(all);
        if (!PumpUntil([&] {
                room = GetRegisteredRoomWindow();
                return room && room->GetWaitMicList() && room->GetWaitMicList()->GetCount() == 200;
            }))
            return false;

        // What the member handlers do with the list: every member in the all-users list,
        // the managers and those on a private microphone in theirs.
        room->FillAllUserList();
        CUserManager* users = Data()->m_pUserManager;
        for (int i = 0; i < 20; ++i)
            room->GetManagerList()->AddUser(users->FindUser(kFirstMember + i * 100));
        for (int i = 0; i < 10; ++i)
            room->GetOnMicList()->AddUser(users->FindUser(kFirstMember + i * 150));
        room->UpdateUserListCounts();
        Paint();
        return room->GetUserList()->GetCount() == members + 1;
    }

    void Paint() {
        room->ShowWindow(true, false);
        benchmark::DoNotOptimize(winplat::GrabWindowImage(room->GetHWND()));
    }
};

// Counts the paints of one window: an event's figure ends at the paint it caused.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(HWND hwnd) : m_widget(winplat::WidgetOf(hwnd)) {
        if (m_widget) m_widget->installEventFilter(this);
    }
    ~PaintCounter() override {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* m_widget;
};

// Median and spread of timed events, in milliseconds.
struct Spread {
    double median = 0, p10 = 0, p90 = 0, mean = 0;
    explicit Spread(std::vector<double> v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        auto at = [&](double q) {
            return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
        };
        median = at(0.5);
        p10 = at(0.1);
        p90 = at(0.9);
        for (double x : v) mean += x;
        mean /= static_cast<double>(v.size());
    }
};

// Arguments: members already in the room.
void BM_EnterRoom(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(members);
        state.ResumeTiming();
        if (!world->Enter()) {
            state.SkipWithError("the room was not entered");
            break;
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnterRoom)
    ->ArgsProduct(benchsizes::Sized<std::vector<std::vector<int64_t>>>({{2000, 8000}}, {{2000}}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsizes::Sized(3, 1));

// One member entering and one leaving a room of thousands, end to end: the room
// stand-in's answer, the kernel, the lobby's relay and the room window's handlers, up
// to the member list showing the change and the window painted.
void BM_MemberEnterAndLeave(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    if (!world.Enter()) {
        state.SkipWithError("the room was not entered");
        return;
    }
    CCtrlListFriend* list = world.room->GetUserList();
    PaintCounter painter(world.room->GetHWND());
    // Timed one by one: on a shared machine the median says more than the mean.
    std::vector<double> enters, leaves, enterListed, leaveListed;
    int latePaints = 0;
    auto event = [&](const Bytes& answer, const std::function<bool()>& shown,
                     std::vector<double>& times, std::vector<double>& listed) {
        const int paintsBefore = painter.paints;
        const auto t0 = std::chrono::steady_clock::now();
        world.servers.room().Send(answer);
        if (!PumpUntil(shown)) return false;
        listed.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        // The paint the change asked for, now (Qt would post it to a later turn). The
        // figure ends at a paint: one that has not come yet is waited for, not left out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (painter.paints == paintsBefore) {
            ++latePaints;
            if (!PumpUntil([&] { return painter.paints > paintsBefore; })) return false;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        return true;
    };
    int next = kFirstMember + world.members;
    for (auto _ : state) {
        const int id = next++;
        if (!event(
                answers::UserEnterAnswer(Member(id)), [&] { return list->HasUser(id); }, enters,
                enterListed) ||
            !event(
                answers::UserExitAnswer(kRoom, id), [&] { return !list->HasUser(id); }, leaves,
                leaveListed)) {
            state.SkipWithError("the member did not enter or leave, or no paint showed it");
            break;
        }
        state.SetIterationTime((enters.back() + leaves.back()) / 1000.0);
    }
    const Spread enter(enters), leave(leaves);
    state.counters["enter_median_ms"] = enter.median;
    state.counters["leave_median_ms"] = leave.median;
    state.counters["enter_in_list_median_ms"] = Spread(enterListed).median;
    state.counters["leave_in_list_median_ms"] = Spread(leaveListed).median;
    // Events whose paint came only after more turns of the loop.
    state.counters["late_paints"] = latePaints;
    std::printf(
        "Member event in a room of %d, answer sent to the lists painted (%zu each): enter "
        "median %.3f ms (p10 %.3f, p90 %.3f, mean %.3f), leave median %.3f ms (p10 %.3f, "
        "p90 %.3f, mean %.3f); answer to the list changed (before the paint): enter median "
        "%.3f ms, leave median %.3f ms\n",
        world.members, enters.size(), enter.median, enter.p10, enter.p90, enter.mean, leave.median,
        leave.p10, leave.p90, leave.mean, Spread(enterListed).median, Spread(leaveListed).median);
}
BENCHMARK(BM_MemberEnterAndLeave)
    ->ArgsProduct(benchsizes::Sized<std::vector<std::vector<int64_t>>>({{2000, 8000}}, {{2000}}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsizes::Sized(200, 10))
    ->UseManualTime();

// The window's part alone of the same two events.
void BM_RoomWindowEnterLeaveEvent(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    if (!world.Enter()) {
        state.SkipWithError("the room was not entered");
        return;
    }
    CUserManager* users = Data()->m_pUserManager;
    int i = 0;
    for (auto _ : state) {
        const int id = kFirstMember + (i++ % world.members);
        world.room->RemoveUserEverywhere(id);
        world.room->GetUserList()->AddUser(users->FindUser(id));
        world.room->UpdateUserListCounts();
    }
}
BENCHMARK(BM_RoomWindowEnterLeaveEvent)
    ->ArgsProduct(benchsizes::Sized<std::vector<std::vector<int64_t>>>({{2000, 8000}}, {{2000}}))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(benchsizes::Sized(500, 20));

}  // namespace
