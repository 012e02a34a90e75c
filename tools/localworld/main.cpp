// localworld: the local test world on loopback until SIGINT or SIGTERM.
//
//   localworld [--port-base N | --ports L,B,R,M,W] [--version TEXT] [--skin DIR]
//              [--state DIR]
//
// Ports: logon N+1, lobby N+2, room N+3, media relay (UDP) N+4, web N+80, with N
// 27100 unless given; N 0 takes free ports (printed on the "ready" line). --ports
// names the five in the order the "ready" line prints them, so a world can be
// started again where an earlier one was. The pages show the emoticons and icons of
// DIR (the source tree's skin unless given). With --state the logons handed out are
// kept in that folder, and a world started again on it takes the joins of programs
// logged on before.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "LocalWorld.h"

namespace {

std::mutex g_out;

void Print(const std::string& line) {
    std::lock_guard<std::mutex> g(g_out);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: localworld [--port-base N | --ports L,B,R,M,W] [--version TEXT] "
                 "[--skin DIR] [--state DIR]\n");
    return 2;
}

// "L,B,R,M,W": five port numbers, each 1 to 65535.
bool ParsePorts(const char* text, testsupport::LocalWorld::Ports& ports) {
    uint16_t* fields[] = {&ports.logon, &ports.lobby, &ports.room, &ports.relay, &ports.http};
    const char* at = text;
    for (size_t i = 0; i < std::size(fields); ++i) {
        char* end = nullptr;
        errno = 0;
        const long port = std::strtol(at, &end, 10);
        if (end == at || errno || port < 1 || port > 65535) return false;
        *fields[i] = static_cast<uint16_t>(port);
        const char expected = i + 1 < std::size(fields) ? ',' : '\0';
        if (*end != expected) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::LocalWorld::Options options;
    options.ports = testsupport::LocalWorld::FixedPorts();
    options.version = MIVORA_WORLD_VERSION;
    options.skinDir = MIVORA_WORLD_SKIN;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port-base" && i + 1 < argc) {
            char* end = nullptr;
            const long base = std::strtol(argv[++i], &end, 10);
            if (*end || base < 0 || base > 65535 - 80) return Usage();
            auto port = [base](int offset) {
                return static_cast<uint16_t>(base == 0 ? 0 : base + offset);
            };
            options.ports = {port(1), port(2), port(3), port(4), port(80)};
        } else if (arg == "--ports" && i + 1 < argc) {
            if (!ParsePorts(argv[++i], options.ports)) return Usage();
        } else if (arg == "--state" && i + 1 < argc) {
            options.stateDir = argv[++i];
        } else if (arg == "--version" && i + 1 < argc) {
            options.version = argv[++i];
        } else if (arg == "--skin" && i + 1 < argc) {
            options.skinDir = argv[++i];
        } else {
            return Usage();
        }
    }
    options.log = Print;

    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    testsupport::LocalWorld world(options);
    if (!world.Start()) {
        Print("localworld: could not start (is another world running?)");
        return 1;
    }
    const auto& p = world.ports();
    Print("localworld: ready: logon " + std::to_string(p.logon) + ", lobby " +
          std::to_string(p.lobby) + ", room " + std::to_string(p.room) + ", relay " +
          std::to_string(p.relay) + " (UDP), web " + world.BaseUrl() + ", version " +
          options.version);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    world.Stop();
    Print(std::string("localworld: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    return 0;
}
