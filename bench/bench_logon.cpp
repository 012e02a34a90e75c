// The program entry in-process: its start up to the logon window, and the whole logon
// against the local world from the click on the logon button to the lobby shown with
// its room-group tree painted. Each run is one call of the entry on a laid-out program
// folder; the median of several is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSizes.h"
#include "InProcessProgram.h"
#include "LocalWorld.h"
#include "fenlo/UIlib.h"
#include "kernel/CommKernel.h"
#include "lobby/LobbyPrompts.h"
#include "controls/RoomGroupTreeUI.h"
#include "lobby/WndLobby.h"
#include "lobby/WndLogon.h"
#include "program/ProgramWiring.h"
#include "session/CommKernelData.h"
#include "win32/memmap.h"
#include "win32gui/user.h"

using namespace DuiLib;
using Clock = std::chrono::steady_clock;

namespace {

testsupport::LocalWorld* g_world = nullptr;

void BM_LogonClickToLobbyTree(benchmark::State& state) {
    if (!g_world) {
        state.SkipWithError("the world or the program folder could not be set up");
        return;
    }
    for (auto _ : state) {
        Clock::time_point clicked, painted;
        bool done = false;
        std::vector<std::function<bool()>> steps = {
            [&] {
                if (!inprocess::ClickLogon(L"10001", L"111111")) return false;
                clicked = Clock::now();
                return true;
            },
            // The lobby with its tree laid out: its rows have a place on the window,
            // which they get from a paint.
            [&] {
                auto* lobby = static_cast<CWndLobby*>(inprocess::WindowTable()[1]);
                if (!lobby || !lobby->GetTree() || lobby->GetTree()->GetCount() == 0) return false;
                CControlUI* first = lobby->GetTree()->GetItemAt(0);
                if (!IsWindowVisible(lobby->GetHWND()) || IsRectEmpty(&first->GetPos()))
                    return false;
                painted = Clock::now();
                done = true;
                SendMessageW(lobby->GetHWND(), WM_COMMAND, kTrayQuit, 0);
                return true;
            },
        };
        const int code = inprocess::RunEntry(steps);
        if (code != 0 || !done) {
            state.SkipWithError("the logon did not reach the lobby");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(painted - clicked).count());
    }
}
// The program entry up to its logon window shown and ready (the component check done,
// the logon button enabled and placed); the window's close button then ends the run.
void BM_EntryToLogonWindow(benchmark::State& state) {
    if (!g_world) {
        state.SkipWithError("the world or the program folder could not be set up");
        return;
    }
    for (auto _ : state) {
        Clock::time_point shown;
        bool done = false;
        std::vector<std::function<bool()>> steps = {
            [&] {
                auto* logon = static_cast<CWndLogon*>(inprocess::WindowTable()[0]);
                if (!logon) return false;
                CControlUI* login = logon->GetPaintManager().FindControl(L"login");
                if (!login || !login->IsEnabled() || IsRectEmpty(&login->GetPos())) {
                    InvalidateRect(logon->GetHWND(), nullptr, FALSE);
                    return false;
                }
                shown = Clock::now();
                done = true;
                inprocess::Click(logon->GetHWND(),
                                 logon->GetPaintManager().FindControl(L"closebtn"));
                return true;
            },
        };
        const Clock::time_point start = Clock::now();
        inprocess::RunEntry(steps);
        if (!done) {
            state.SkipWithError("the logon window was not shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_EntryToLogonWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsizes::Sized(7, 1))
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_LogonClickToLobbyTree)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsizes::Sized(7, 1))
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    winplat::InstallGui();
    CPaintManagerUI::SetResourcePath(MIVORA_SKIN_DIR);
    // Beside a running program or test: sections of its own.
    winplat::SetSectionNamespace(("bench" + std::to_string(::getpid())).c_str());
    // As main does: without the wiring the entry has no logon window to open.
    InstallProgramWiring();
    CCommKernel* kernel = CCommKernel::GetInstance();
    if (!kernel->m_pData) kernel->init(nullptr);
    testsupport::LocalWorld::Options options;
    options.log = [](const std::string&) {};
    testsupport::LocalWorld world(options);
    const std::string home = inprocess::MakeTempDir("mivora-bench-home");
    const std::string program = inprocess::MakeTempDir("mivora-bench-program");
    // One world and one program folder for every run: the entry's update check and
    // the logon go to the world.
    std::ifstream in(std::string(MIVORA_SOURCE_DIR) + "/tools/localworld/globalconf.txt");
    std::stringstream configuration;
    configuration << in.rdbuf();
    if (world.Start() &&
        inprocess::SetUpProgram(program, home, world.WithOwnPorts(configuration.str()),
                                world.BaseUrl()))
        g_world = &world;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetLobbyMessageHook(nullptr);
    g_world = nullptr;
    world.Stop();
    std::error_code ec;
    if (!home.empty()) std::filesystem::remove_all(home, ec);
    if (!program.empty()) std::filesystem::remove_all(program, ec);
    return 0;
}
