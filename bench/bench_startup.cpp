// Process start of the program to its logon window on the screen, as a person sees it:
// the laid-out program spawned on the X display in $DISPLAY, timed until the X server
// shows a window with the logon window's title; the program is then ended. bench_logon
// times the same entry in-process, where Qt is already up.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSizes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kLogonTitle[] = "Mivora登录窗口";

struct XcbClose {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbClose>;

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, w, property, type, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply) return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(length));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Whether a viewable top-level window has the logon window's title. Without a window
// manager the program's windows are children of the root.
bool LogonWindowShown(xcb_connection_t* c, xcb_window_t root, xcb_atom_t netName, xcb_atom_t utf8) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (Property(c, children[i], netName, utf8) == kLogonTitle) return true;
    }
    return false;
}

// A copy of the laid-out folder and a home of its own: what the program writes beside
// itself or in the home stays out of the build.
struct Scratch {
    fs::path root;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "mivora-bench-start-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        std::error_code error;
        fs::copy(MIVORA_PROGRAM_DIR, fs::path(pattern) / "program", fs::copy_options::recursive,
                 error);
        fs::create_directories(fs::path(pattern) / "home" / ".config", error);
        if (!error) root = pattern;
    }
    ~Scratch() {
        std::error_code error;
        if (!root.empty()) fs::remove_all(root, error);
    }
};

void BM_StartToLogonWindow(benchmark::State& state) {
    // One connection for every repetition: an X server without clients resets, and
    // refuses connections meanwhile.
    static const Connection x(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(x.get())) {
        state.SkipWithError("no X display (DISPLAY): run it on one, e.g. scripts/on-xvfb.sh");
        return;
    }
    Scratch scratch;
    if (scratch.root.empty()) {
        state.SkipWithError("the program folder could not be copied (build program_folder)");
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
    const xcb_atom_t netName = Atom(x.get(), "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(x.get(), "UTF8_STRING");

    const std::string program = (scratch.root / "program" / "mivora").string();
    const std::string home = (scratch.root / "home").string();
    // No world runs: the update check goes to a port nobody listens on, never to a
    // world someone else started on the fixed ports.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "MIVORA_UPDATE_URL=http://127.0.0.1:9/",
                                    "MIVORA_NETWORK_TEST_URL=http://127.0.0.1:9/nettest.html"};
    const size_t own = env.size();
    auto replaced = [&](const std::string& entry) {
        for (size_t i = 0; i < own; ++i) {
            const size_t name = env[i].find('=') + 1;  // the name with its '='
            if (entry.compare(0, name, env[i], 0, name) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char> arg0(program.begin(), program.end());
    arg0.push_back('\0');
    char* argv[] = {arg0.data(), nullptr};

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        bool shown = false, ended = false;
        // A loaded sanitizer build takes seconds to show it.
        while (Clock::now() - start < std::chrono::seconds(60)) {
            if (LogonWindowShown(x.get(), root, netName, utf8)) {
                shown = true;
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const Clock::time_point end = Clock::now();
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // The next run must not find this run's window, which the X server drops once
        // it has seen the connection close.
        for (int i = 0; i < 5000 && LogonWindowShown(x.get(), root, netName, utf8); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!shown) {
            state.SkipWithError(ended ? "the program ended before its logon window showed"
                                      : "the logon window did not show within 60 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StartToLogonWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchsizes::Sized(7, 1))
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
