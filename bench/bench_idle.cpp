// An idle program: the entry in-process, logged on and in room 1001 of a local world
// that runs in a child process, then left alone. Over the idle window it reports the
// program's wake-ups a second (voluntary context switches of all its threads: each is
// a thread that slept and was woken) and its CPU time in per cent of one core, the
// median and the highest of three windows of 10 s. An idle room should wake for little
// more than the room's own keep-alive, every 5 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSizes.h"
#include "InProcessProgram.h"
#include "LocalWorld.h"
#include "controls/CtrlListFriend.h"
#include "controls/RoomGroupTreeUI.h"
#include "fenlo/UIlib.h"
#include "kernel/CommKernel.h"
#include "lobby/LobbyPrompts.h"
#include "lobby/WndLobby.h"
#include "program/ProgramWiring.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "win32/memmap.h"
#include "win32/text.h"
#include "win32gui/user.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoom = 1001;

// What the world's child process tells the program: its configuration text, its web
// address and its room server's port.
struct WorldLink {
    std::string configuration, url;
    uint16_t roomPort = 0;
    pid_t child = -1;
    int keepAlive = -1;  // the child stops its world when this closes
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteText(int fd, const std::string& text) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), text.size());
}

bool ReadText(int fd, std::string& text) {
    uint32_t size = 0;
    if (!ReadAll(fd, &size, sizeof size) || size > (1u << 20)) return false;
    text.resize(size);
    return ReadAll(fd, text.data(), size);
}

// Forked before any thread exists: the world's threads then wake in a process of their
// own and are not counted as the program's.
bool StartWorldProcess(WorldLink& link) {
    int up[2], down[2];
    if (::pipe(up) != 0) return false;
    if (::pipe(down) != 0) {
        ::close(up[0]);
        ::close(up[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        testsupport::LocalWorld::Options options;
        options.log = [](const std::string&) {};
        testsupport::LocalWorld world(options);
        std::ifstream in(std::string(MIVORA_SOURCE_DIR) + "/tools/localworld/globalconf.txt");
        std::stringstream text;
        text << in.rdbuf();
        const bool started = world.Start();
        const uint16_t port = started ? world.ports().room : 0;
        if (started && WriteText(up[1], world.WithOwnPorts(text.str())) &&
            WriteText(up[1], world.BaseUrl()) && WriteAll(up[1], &port, sizeof port)) {
            char byte;
            while (::read(down[0], &byte, 1) > 0) {
            }
        }
        world.Stop();
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    link.child = pid;
    link.keepAlive = down[1];
    const bool ok = ReadText(up[0], link.configuration) && ReadText(up[0], link.url) &&
                    ReadAll(up[0], &link.roomPort, sizeof link.roomPort);
    ::close(up[0]);
    return ok && link.roomPort != 0;
}

void StopWorldProcess(WorldLink& link) {
    if (link.keepAlive >= 0) ::close(link.keepAlive);
    if (link.child > 0) ::waitpid(link.child, nullptr, 0);
    link = WorldLink();
}

WorldLink g_world;
bool g_ready = false;

struct Usage {
    double cpuSeconds = 0;
    long wakeups = 0;
};

Usage Now() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    Usage out;
    out.cpuSeconds = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                     static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    out.wakeups = u.ru_nvcsw;
    return out;
}

CWndLobby* Lobby() {
    return static_cast<CWndLobby*>(inprocess::WindowTable()[1]);
}

// One logon and one join, then `windows` idle windows one after the other: the
// median and the highest of them.
void BM_IdleInRoom(benchmark::State& state) {
    if (!g_ready) {
        state.SkipWithError("the world or the program folder could not be set up");
        return;
    }
    const auto settle = std::chrono::milliseconds(benchsizes::Sized(2000, 300));
    const auto window = std::chrono::milliseconds(benchsizes::Sized(10000, 1000));
    const int windows = benchsizes::Sized(3, 1);
    for (auto _ : state) {
        std::atomic<bool> joined{false};
        std::vector<double> wakeups, cpu;
        const std::wstring gate = L"127.0.0.1:" + std::to_wstring(g_world.roomPort);
        // Measured from a thread of its own while the entry's loop runs undisturbed;
        // the thread's own wake-up at each window's end is left out of the count.
        std::thread watcher;
        std::vector<std::function<bool()>> steps = {
            [] { return inprocess::ClickLogon(L"10001", L"111111"); },
            [&] {
                // The lobby logged on: shown with its room-group tree.
                CWndLobby* lobby = Lobby();
                if (!lobby || !IsWindowVisible(lobby->GetHWND()) || !lobby->GetTree() ||
                    lobby->GetTree()->GetCount() == 0)
                    return false;
                lobby->JoinRoom(kRoom, 1, gate.c_str());
                return true;
            },
            [&] {
                CWndRoom* room = GetRegisteredRoomWindow();
                if (!room || !IsWindowVisible(room->GetHWND()) || !room->GetUserList() ||
                    room->GetUserList()->GetCount() == 0)
                    return false;
                joined = true;
                const HWND lobby = Lobby()->GetHWND();
                watcher = std::thread([&, lobby] {
                    std::this_thread::sleep_for(settle);
                    for (int i = 0; i < windows; ++i) {
                        const Usage before = Now();
                        const Clock::time_point t0 = Clock::now();
                        std::this_thread::sleep_for(window);
                        const Usage after = Now();
                        const double seconds =
                            std::chrono::duration<double>(Clock::now() - t0).count();
                        wakeups.push_back(static_cast<double>(after.wakeups - before.wakeups - 1) /
                                          seconds);
                        cpu.push_back(100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds);
                    }
                    PostMessageW(lobby, WM_COMMAND, kTrayQuit, 0);
                });
                return true;
            },
        };
        inprocess::RunEntry(steps);
        if (watcher.joinable()) watcher.join();
        if (!joined || wakeups.empty()) {
            state.SkipWithError("the program did not reach the room");
            break;
        }
        std::sort(wakeups.begin(), wakeups.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["wakeups_per_s"] = wakeups[wakeups.size() / 2];
        state.counters["wakeups_per_s_max"] = wakeups.back();
        state.counters["cpu_percent_of_one_core"] = cpu[cpu.size() / 2];
        state.counters["cpu_percent_max"] = cpu.back();
        state.SetIterationTime(std::chrono::duration<double>(window).count() * windows);
    }
}
BENCHMARK(BM_IdleInRoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    const bool world = StartWorldProcess(g_world);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    winplat::InstallGui();
    DuiLib::CPaintManagerUI::SetResourcePath(MIVORA_SKIN_DIR);
    winplat::SetSectionNamespace(("bench" + std::to_string(::getpid())).c_str());
    InstallProgramWiring();
    CCommKernel* kernel = CCommKernel::GetInstance();
    if (!kernel->m_pData) kernel->init(nullptr);
    const std::string home = inprocess::MakeTempDir("mivora-bench-home");
    const std::string program = inprocess::MakeTempDir("mivora-bench-program");
    g_ready = world && inprocess::SetUpProgram(program, home, g_world.configuration, g_world.url);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetLobbyMessageHook(nullptr);
    StopWorldProcess(g_world);
    std::error_code ec;
    if (!home.empty()) std::filesystem::remove_all(home, ec);
    if (!program.empty()) std::filesystem::remove_all(program, ec);
    return 0;
}
