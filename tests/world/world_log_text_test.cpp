// How a member's text shows in the world's log: the scenes read their words there, and
// a text is hostile, so it must not write lines of its own.
#include <gtest/gtest.h>

#include <string>

#include "WorldRequest.h"

namespace testsupport {
namespace {

TEST(WorldLogText, ShowsTheWordsOnOneBoundedLine) {
    struct Case {
        const char* name;
        std::wstring text;
        std::string logged;
    };
    const Case cases[] = {
        {"plain words", L"hello", "\"hello\""},
        {"Chinese, from the code page", L"生日快乐", "\"生日快乐\""},
        {"a chat line's font markup left out", L"<SPAN style=\"COLOR: #000000\">hello</SPAN>",
         "\"hello\""},
        {"a line break cannot start a forged line", L"a\nuser 1 logged on\r",
         "\"a?user 1 logged on?\""},
        {"a long text is cut", std::wstring(200, L'x'), "\"" + std::string(60, 'x') + "\""},
    };
    for (const Case& c : cases) EXPECT_EQ(LogText(WireText(c.text)), c.logged) << c.name;
}

}  // namespace
}  // namespace testsupport
