/*
 * Formats a printf-style message, puts the local time and two blanks in front, and writes the line
 * to the debugger output. Both entry points share WriteLine and differ only in whether the text
 * goes out as code-page bytes or is first converted from UTF-8 to wide.
 */
#include "util/LogPrint.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "win32/text.h"
#include "win32/win32.h"

namespace {

// One line: the stamp, two blanks and the formatted text.
void WriteLine(const char* format, va_list args, bool utf8) {
    if (!format) return;
    va_list copy;
    va_copy(copy, args);
    // This measuring pass uses a copy because args can be walked only once. A negative result (a
    // format error) leaves the text empty.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // Passing size()+1 lets vsnprintf put its terminating null into the string's own terminator
    // slot.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);

    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    // Other threads trace too: the four writes of a line go out together.
    static std::mutex* lineLock = new std::mutex;
    std::lock_guard<std::mutex> g(*lineLock);
    OutputDebugStringA(stamp);
    OutputDebugStringA("  ");
    if (utf8)
        OutputDebugStringW(winplat::Utf8ToWide(text).c_str());
    else
        OutputDebugStringA(text.c_str());
    OutputDebugStringA("\n");
}

}  // namespace

void __log_print__(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(format, args, false);
    va_end(args);
}

void LogPrintUtf8(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(format, args, true);
    va_end(args);
}
