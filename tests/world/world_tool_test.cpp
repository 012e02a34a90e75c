// The localworld tool as a person runs it: ready line, and a clean end on a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "world_client.h"

namespace worldtest {
namespace {

// The tool on free ports, its standard output on a pipe.
struct Tool {
    // Child process id: -1 before Start, after a failed fork and once AwaitExit has reaped the
    // tool, so the destructor only kills a process still owned here.
    pid_t pid = -1;
    int out = -1;
    // Everything read from the tool so far; AwaitOutput searches all of it, so text printed before
    // an earlier wait still matches a later one.
    std::string seen;

    // The tool's path becomes argv[0] ahead of the arguments; the default `--port-base 0` is what
    // the tests use to start on free ports.
    bool Start(std::vector<std::string> args = {"--port-base", "0"}) {
        args.insert(args.begin(), LOCALWORLD_TOOL);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            // In the child, standard output goes to the pipe's write end and both original pipe
            // descriptors are closed; 127 is the exit status when exec fails.
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(LOCALWORLD_TOOL, argv.data());
            _exit(127);
        }
        // The parent must drop its own write end: otherwise read never sees the end of the output
        // and AwaitOutput waits the full 10 s after the tool ends.
        close(fds[1]);
        out = fds[0];
        return pid > 0;
    }
    // Reads until `text` was printed; false after 10 s or at the end of the output.
    bool AwaitOutput(const std::string& text) {
        // One deadline for the whole wait, so several short reads still share a single 10 s
        // budget.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{out, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[512];
            ssize_t n = read(out, buffer, sizeof buffer);
            // Zero bytes is the end of the output, for instance when the tool has exited.
            if (n <= 0) return false;
            seen.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // The exit status, or -1 when it has not ended within 10 s.
    int AwaitExit() {
        // 1000 polls of 10 ms make the 10 s limit.
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // A signal death maps to 128 plus the signal, as shells report it, so SIGKILL (9)
                // gives 137; 0 therefore means only a normal exit with status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    ~Tool() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

// The number after the first "<name> " in the text; atoi stops at the first non-digit, so "logon
// 40123 lobby" gives 40123, and an absent name gives 0.
int PortAfter(const std::string& text, const std::string& name) {
    const size_t at = text.find(name + " ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size() + 1);
}

// The five ports of the "ready" line, as --ports takes them.
std::string PortsPrinted(const std::string& text) {
    std::string ports;
    for (const char* name : {"logon", "lobby", "room", "relay"})
        ports += std::to_string(PortAfter(text, name)) + ",";
    const std::string web = "web http://127.0.0.1:";
    const size_t at = text.find(web);
    return ports +
           (at == std::string::npos ? "0" : std::to_string(std::atoi(&text[at + web.size()])));
}

TEST(LocalWorldTool, EndsWithZeroOnEitherStopSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Tool tool;
        ASSERT_TRUE(tool.Start());
        ASSERT_TRUE(tool.AwaitOutput("localworld: ready")) << tool.seen;
        // The ports are parsed from `seen`, so a line end has to have been read before they are
        // taken from the ready line.
        ASSERT_TRUE(tool.AwaitOutput("\n"));
        EXPECT_NE(tool.seen.find("version 1.0.0.1"), std::string::npos) << tool.seen;
        // It serves: a refused logon is answered and logged.
        const int logon = PortAfter(tool.seen, "logon");
        ASSERT_GT(logon, 0) << tool.seen;
        RawClient client(static_cast<uint16_t>(logon), 103);
        client.Send(LogonRequest(55555, "x"));
        Frame f;
        ASSERT_TRUE(client.Next(f));
        EXPECT_EQ(f.subCmd, 4);
        // The world logs each handled frame as "<server> <main>/<sub>", so this waits until the
        // refused logon has been logged.
        ASSERT_TRUE(tool.AwaitOutput("logon 103/3"));

        kill(tool.pid, sig);
        // A status of 0 rather than 128 plus the signal shows the tool caught the signal and ended
        // by itself.
        EXPECT_EQ(tool.AwaitExit(), 0);
        EXPECT_TRUE(tool.AwaitOutput("localworld: stopped")) << tool.seen;
    }
}

TEST(LocalWorldTool, StartsAgainOnThePortsItPrintedAndTakesTheLogonsOfBefore) {
    // mkdtemp replaces the trailing XXXXXX in `pattern` itself, which then names the created
    // folder.
    char pattern[] = "/tmp/mivora-world-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string state = pattern;
    std::string ports;
    {
        Tool first;
        ASSERT_TRUE(first.Start({"--port-base", "0", "--state", state}));
        ASSERT_TRUE(first.AwaitOutput("localworld: ready"));
        ASSERT_TRUE(first.AwaitOutput("\n"));
        ports = PortsPrinted(first.seen);
        RawClient client(static_cast<uint16_t>(PortAfter(first.seen, "logon")), 103);
        client.Send(LogonRequest(10001, "111111"));
        Frame f;
        // The logon accepted here is what the state folder keeps for user 10001 and its text
        // "111111".
        ASSERT_TRUE(client.Await(103, 5, f));
        kill(first.pid, SIGTERM);
        ASSERT_EQ(first.AwaitExit(), 0);
    }
    Tool again;
    ASSERT_TRUE(again.Start({"--ports", ports, "--state", state}));
    ASSERT_TRUE(again.AwaitOutput("localworld: ready")) << again.seen;
    ASSERT_TRUE(again.AwaitOutput("\n"));
    EXPECT_EQ(PortsPrinted(again.seen), ports);
    RawClient member(static_cast<uint16_t>(PortAfter(again.seen, "room")), 105);
    // The restarted world can accept this join only through the logon kept in the state folder by
    // the first run.
    member.Send(JoinRequest(10001, 1001, "111111", ""));
    Frame f;
    ASSERT_TRUE(member.Next(f));
    EXPECT_EQ(f.subCmd, 27) << "the join of a program logged on before the restart";
    kill(again.pid, SIGTERM);
    EXPECT_EQ(again.AwaitExit(), 0);
    // Reached only when every assertion above passed; an earlier failure leaves the folder behind.
    std::filesystem::remove_all(state);
}

TEST(LocalWorldTool, RefusesPortListsItCannotUse) {
    // Too few or too many ports, one above 65535, a non-number, a zero, an empty field and a
    // trailing comma.
    for (const char* ports : {"1,2,3,4", "1,2,3,4,5,6", "1,2,3,4,65536", "1,2,x,4,5", "1,2,3,4,0",
                              "1,,3,4,5", "1,2,3,4,5,"}) {
        SCOPED_TRACE(ports);
        Tool tool;
        ASSERT_TRUE(tool.Start({"--ports", ports}));
        // A refused port list ends the tool with status 2, without any ready line to wait for.
        EXPECT_EQ(tool.AwaitExit(), 2);
    }
}

}  // namespace
}  // namespace worldtest
