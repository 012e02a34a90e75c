#include "LogCapture.h"

#include <mutex>

#include "win32/debug.h"

namespace testsupport {

namespace {

// The output hook is a plain function: what it takes lives here.
std::mutex g_lock;
std::string g_text;

void Take(const char* text) {
    std::lock_guard<std::mutex> g(g_lock);
    g_text += text;
}

}  // namespace

LogCapture::LogCapture() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_text.clear();
    }
    winplat::SetDebugOutputHook(Take);
}

LogCapture::~LogCapture() {
    winplat::SetDebugOutputHook(nullptr);
}

std::string LogCapture::Text() const {
    std::lock_guard<std::mutex> g(g_lock);
    return g_text;
}

}  // namespace testsupport
