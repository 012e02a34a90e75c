// Floods a hostile room server can send the room window: per kind, N frames in one
// burst from the room stand-in through the kernel and the lobby, and a line typed as
// the flood arrives (queued behind it). Per flood it reports how long the window's
// thread took until the typed line went out, what the window holds afterwards (text,
// windows, banners, hint lines) and how much the process's resident memory grew.
// Each flood runs in a room of its own: a fresh lobby joins a fresh room stand-in.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Answers.h"
#include "BenchSizes.h"
#include "LobbyStandIn.h"
#include "ServerSet.h"
#include "app/EntryWindows.h"
#include "fenlo/UIlib.h"
#include "kernel/CommKernel.h"
#include "lobby/WndLobby.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserManager.h"
#include "program/ProgramWiring.h"
#include "room/RoomMessages.h"
#include "room/UserVideoWndMgr.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "win32/loop.h"
#include "win32/text.h"
#include "win32gui/qt_bridge.h"

namespace {

namespace answers = testsupport::answers;
using testsupport::Bytes;

constexpr int kMe = 1001;
constexpr int kRoom = 88;
constexpr int kOtherRoom = 77;
constexpr int kFirstMember = 100000;
constexpr int kChatRequest = 43;

CCommKernelData* Data() {
    return CCommKernel::GetInstance()->m_pData;
}

// What the process holds: memory freed since goes back to the system first, so a
// burst's passing buffers do not count as kept.
double ResidentMb() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

answers::UserEntry Member(int id) {
    answers::UserEntry u;
    u.userId = id;
    u.roomId = kRoom;
    u.levels[0] = 5;
    u.alias = "member" + std::to_string(id);
    return u;
}

size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A lobby and a room stand-in; the lobby enters the room with `members` listed.
struct World {
    testsupport::ServerSet servers;
    CWndLobby* lobby = nullptr;
    CWndRoom* room = nullptr;
    size_t sentSeen = 0;
    int marker = 0;

    World() {
        CCommKernelData* d = lobbystandin::LogOn(kMe);
        // The source tree stands for the program folder: its skin has the banners' pictures
        // and no effect player.
        std::wstring folder = MIVORA_SOURCE_DIR;
        for (wchar_t& c : folder)
            if (c == L'/') c = L'\\';
        std::wmemset(d->m_szAppPath, 0, kModulePathChars);
        folder.copy(d->m_szAppPath, kModulePathChars - 1);
        d->m_PropsTaskMgr.SetAppPath(d->m_szAppPath);
        lobby = lobbystandin::Open();
    }
    ~World() { lobbystandin::Close(lobby, 200); }

    bool Enter(const std::vector<answers::UserEntry>& members) {
        const std::wstring gate =
            winplat::Utf8ToWide(servers.Address(testsupport::ServerSet::kRoom));
        const int before = servers.room().Connections();
        lobby->JoinRoom(kRoom, 1, gate.c_str());
        if (!winplat::PumpMessagesUntil(
                [&] {
                    return servers.room().Connections() > before &&
                           servers.room().ReceivedCount() >= 14 + 115;
                },
                60000))
            return false;
        answers::JoinRoom join;
        join.userId = kMe;
        join.roomId = kRoom;
        join.roomName = "flooded";
        std::vector<answers::UserEntry> all{Member(kMe)};
        all[0].alias = "me";
        all.insert(all.end(), members.begin(), members.end());
        std::vector<Bytes> frames{answers::JoinRoomAnswer(join)};
        // Entries of 84 bytes, at most 90 to a frame of 8192 bytes.
        for (size_t i = 0; i < all.size(); i += 90)
            frames.push_back(answers::UserListAnswer(std::vector<answers::UserEntry>(
                all.begin() + static_cast<long>(i),
                all.begin() + static_cast<long>(std::min(all.size(), i + 90)))));
        frames.push_back(answers::UserListEndAnswer());
        servers.room().SendBurst(frames);
        if (!winplat::PumpMessagesUntil(
                [&] {
                    room = GetRegisteredRoomWindow();
                    return room && room->IsLoggedIn();
                },
                60000))
            return false;
        room->ShowWindow(true, false);
        benchmark::DoNotOptimize(winplat::GrabWindowImage(room->GetHWND()));
        winplat::PumpMessagesUntil([] { return false; }, 300);
        sentSeen = servers.room().ReceivedCount();
        return true;
    }

    // Whether the client sent a chat line since the last look.
    bool ChatSent() {
        const Bytes all = servers.room().Received();
        size_t at = sentSeen;
        bool found = false;
        while (at + 10 <= all.size()) {
            uint32_t length = 0;
            std::memcpy(&length, &all[at], 4);
            if (length < 10 || at + length > all.size()) break;
            const uint16_t sub = static_cast<uint16_t>(all[at + 8] | (all[at + 9] << 8));
            if (sub == kChatRequest) found = true;
            at += length;
        }
        sentSeen = at;
        return found;
    }

    // Sends the flood in one burst and types a line as it arrives: the line's Enter is
    // posted once the kernel has read the whole burst, behind every notification of it.
    // Milliseconds from the burst to the line going out; negative when it never did.
    double Flood(const std::vector<Bytes>& frames) {
        ++marker;
        std::vector<Bytes> burst = frames;
        burst.push_back(answers::UserAliasAnswer(kRoom, kMe, 1000 + marker, "me"));
        room->GetChatInput().ReplaceAll(L"typed during the flood");
        ChatSent();
        const auto t0 = std::chrono::steady_clock::now();
        servers.room().SendBurst(burst);
        bool typed = false, sent = false;
        CCommKernelData* d = Data();
        winplat::PumpMessagesUntil(
            [&] {
                if (!typed) {
                    CRoomObj* r = d->m_pRoomManager->FindRoom(kRoom);
                    CUserObj* me = r ? r->FindUser(kMe) : nullptr;
                    if (me && me->faceId == 1000 + marker) {
                        ::PostMessageW(room->GetHWND(), UM_CHAT_INPUT_ENTER, 0, 0);
                        typed = true;
                    }
                    return false;
                }
                sent = ChatSent();
                return sent;
            },
            600000);
        return sent ? MsSince(t0) : -1.0;
    }

    std::wstring Text(DuiLib::CWebBrowserUI* view) const {
        return view ? std::wstring(view->GetDocumentText().GetData()) : std::wstring();
    }
};

struct FloodCase {
    const char* name;
    std::vector<answers::UserEntry> members;
    std::function<std::vector<Bytes>()> frames;
    // What the window holds afterwards, as a figure.
    std::function<double(World&)> held;
    const char* heldName;
    // Time the effect players' thread is given to report what it could not start.
    int settleMs = 0;
};

void RunFlood(benchmark::State& state, const FloodCase& c) {
    for (auto _ : state) {
        World world;
        if (!world.Enter(c.members)) {
            state.SkipWithError("the room was not entered");
            return;
        }
        const std::vector<Bytes> frames = c.frames();
        size_t bytes = 0;
        for (const Bytes& f : frames) bytes += f.size();
        const double before = ResidentMb();
        const double typedMs = world.Flood(frames);
        if (typedMs < 0) {
            state.SkipWithError("the typed line never went out");
            return;
        }
        if (c.settleMs > 0) winplat::PumpMessagesUntil([] { return false; }, c.settleMs);
        const double grown = ResidentMb() - before;
        const double held = c.held(world);
        // What the chat panes hold: the memory their emptying gives back.
        const double full = ResidentMb();
        for (DuiLib::CWebBrowserUI* pane : {world.room->m_pPubTextOut, world.room->m_pPrivTextOut,
                                            world.room->m_pLabaZone, world.room->m_pSiegeTextOut})
            if (pane) pane->Clear();
        const double panes = full - ResidentMb();
        state.SetIterationTime(typedMs / 1000.0);
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["typed_line_ms"] = typedMs;
        state.counters["rss_growth_mb"] = grown;
        state.counters[c.heldName] = held;
        state.counters["panes_mb"] = panes;
        std::printf(
            "%-28s %6zu frames (%8zu bytes): typed line out after %9.1f ms, %s %.0f, "
            "resident memory %+.1f MB, of it in the chat panes %.1f MB\n",
            c.name, frames.size(), bytes, typedMs, c.heldName, held, grown, panes);
        std::fflush(stdout);
    }
}

// 8000 characters: two-byte characters and words, as a long broadcast would be.
std::string LongText(size_t bytes) {
    const std::string word = winplat::WideToAnsi(L"大家好 hello ");
    std::string text;
    while (text.size() + word.size() <= bytes) text += word;
    return text;
}

void BM_LoudspeakerFlood(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    RunFlood(state,
             {"loudspeaker 105/61, 8000 B",
              {},
              [n] { return std::vector<Bytes>(n, answers::LoudspeakerAnswer(2, LongText(8000))); },
              [](World& w) { return static_cast<double>(w.room->m_pLabaZone->GetBlockCount()); },
              "labazone_blocks"});
}
BENCHMARK(BM_LoudspeakerFlood)
    ->Arg(benchsizes::Sized(200, 20))
    ->Arg(benchsizes::Sized(1000, 40))
    ->Arg(benchsizes::Sized(3000, 60))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Acceptances nobody asked for, each naming another member on a VIP microphone.
void BM_UnaskedVideoAcceptances(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<answers::UserEntry> vip;
    for (int i = 0; i < n; ++i) {
        vip.push_back(Member(kFirstMember + i));
        vip.back().flags = 0x2;
    }
    RunFlood(state,
             {"video accepted 105/70", vip,
              [n] {
                  std::vector<Bytes> frames;
                  for (int i = 0; i < n; ++i)
                      frames.push_back(answers::ConnMediaRespAnswer(kRoom, kMe, kFirstMember + i));
                  return frames;
              },
              [](World& w) {
                  return static_cast<double>(
                      w.room->m_pUserVideoWndMgr ? w.room->m_pUserVideoWndMgr->GetCount() : 0);
              },
              "private_windows"});
}
BENCHMARK(BM_UnaskedVideoAcceptances)
    ->Arg(benchsizes::Sized(200, 20))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Fresh members entering, each with every entrance effect bit set.
void BM_EntranceBannerFlood(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunFlood(state,
             {"entries with every effect",
              {},
              [n] {
                  std::vector<Bytes> frames;
                  for (int i = 0; i < n; ++i) {
                      answers::UserEntry u = Member(kFirstMember + i);
                      u.entranceEffects = -1;
                      frames.push_back(answers::UserEnterAnswer(u));
                  }
                  return frames;
              },
              [](World& w) {
                  return static_cast<double>(Count(w.Text(w.room->m_pPubTextOut), L"华丽登场"));
              },
              "banners"});
}
BENCHMARK(BM_EntranceBannerFlood)
    ->Arg(benchsizes::Sized(200, 20))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Effects whose player is missing (the program folder has none): of another room, and
// of the room itself.
void EffectFlood(benchmark::State& state, int roomId, const char* name) {
    const int n = static_cast<int>(state.range(0));
    RunFlood(state, {name,
                     {},
                     [n, roomId] {
                         return std::vector<Bytes>(
                             static_cast<size_t>(n),
                             answers::Words(answers::kRoomMain, 59, {roomId, kFirstMember, 209}));
                     },
                     [](World& w) {
                         return static_cast<double>(
                             Count(w.Text(w.room->m_pPrivTextOut), L"特效播放程序不存在"));
                     },
                     "hint_lines",
                     3000});
}
void BM_EffectsOfAnotherRoom(benchmark::State& state) {
    EffectFlood(state, kOtherRoom, "effects 105/59, other room");
}
void BM_EffectsOfTheRoom(benchmark::State& state) {
    EffectFlood(state, kRoom, "effects 105/59, this room");
}
BENCHMARK(BM_EffectsOfAnotherRoom)
    ->Arg(benchsizes::Sized(5000, 100))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectsOfTheRoom)
    ->Arg(benchsizes::Sized(5000, 100))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
