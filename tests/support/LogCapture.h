// The program's log (the debugger output) as a test reads it: what is written while the
// object lives, taken instead of going to the terminal. One at a time.
#pragma once

#include <string>

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written so far, as it would reach the log file (UTF-8).
    std::string Text() const;
};

}  // namespace testsupport
