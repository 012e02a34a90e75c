/*
 * Starts programs with posix_spawnp, with this process's environment overlaid by the caller's, and
 * sends their output either to a log file (Child) or into a pipe that is read to its end
 * (Capture). Child keeps the pid and the last exit status. Running reaps the child with a
 * non-blocking waitpid, and Signal, Wait and the destructor all go through it, so a reaped pid is
 * never signalled. WaitFor polls every 50 ms and is the only waiting used here.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX declares the process environment here; MergedEnvironment walks it.
extern char** environ;

namespace twoprograms {
namespace {

// This process's environment with `env` laid over it, as "KEY=VALUE" texts.
std::vector<std::string> MergedEnvironment(const Environment& env) {
    std::vector<std::string> out;
    // Any entry whose key is in env is dropped and env's value is appended instead, so env's PATH
    // replaces this process's. Entries without '=' are kept as they are.
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq && env.count(std::string(*e, static_cast<size_t>(eq - *e)))) continue;
        out.emplace_back(*e);
    }
    for (const auto& kv : env) out.push_back(kv.first + "=" + kv.second);
    return out;
}

// The pointers point into texts, which must outlive them and not be resized; the trailing null
// ends the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(&t[0]);
    out.push_back(nullptr);
    return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const Environment& env,
            posix_spawn_file_actions_t* actions) {
    // Copies are taken because Pointers needs non-const characters.
    std::vector<std::string> args = argv;
    std::vector<std::string> vars = MergedEnvironment(env);
    std::vector<char*> a = Pointers(args);
    std::vector<char*> v = Pointers(vars);
    pid_t pid = -1;
    // posix_spawnp looks a[0] up in PATH; any failure gives -1.
    if (posix_spawnp(&pid, a[0], actions, nullptr, a.data(), v.data()) != 0) return -1;
    return pid;
}

}  // namespace

Child::~Child() {
    if (!Running()) return;
    Signal(SIGTERM);
    // TERM first; KILL only when the child is still there after 10 s.
    if (Wait(std::chrono::seconds(10)) < 0) {
        Signal(SIGKILL);
        Wait(std::chrono::seconds(10));
    }
}

bool Child::Start(const std::vector<std::string>& argv, const Environment& env,
                  const std::string& log, bool append) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the log first, so the dup2 that follows sends standard error to the
    // same file; append picks O_APPEND over O_TRUNC.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    m_pid = Spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // This clears any status from an earlier run of the same Child.
    m_status = -1;
    return m_pid > 0;
}

bool Child::Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    // A result of 0 means the child is still running. Reaping it records the exit code, or 128
    // plus the signal (SIGTERM gives 143). Any other result drops the pid and leaves the status at
    // -1.
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    if (r == m_pid) m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_pid = -1;
    return false;
}

void Child::Signal(int signal) {
    if (Running()) kill(m_pid, signal);
}

int Child::Wait(std::chrono::milliseconds bound) {
    // On timeout this returns -1; otherwise it returns the status recorded by Running.
    if (!WaitFor([this] { return !Running(); }, bound)) return -1;
    return m_status;
}

std::string Capture(const std::vector<std::string>& argv, const Environment& env, int* exitStatus) {
    if (exitStatus) *exitStatus = -1;
    int fds[2];
    // With O_CLOEXEC the child keeps only the dup2 copy of the write end.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const pid_t pid = Spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read never sees the end of file.
    close(fds[1]);
    std::string out;
    if (pid > 0) {
        char buffer[4096];
        ssize_t n;
        // The loop reads until every holder of the pipe's write end has closed it. A child ended
        // by a signal reports -1, not 128 plus the signal.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // done is tried before the deadline, so a zero bound still checks it once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace twoprograms
