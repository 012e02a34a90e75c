// The emoticon picker: which page it loads, picks from a real click, who receives
// them, and receivers that go away.
#include <memory>
#include <string>
#include <vector>

#include "chat_fixture.h"
#include "dialogs/WndChatEmotion.h"
#include "dialogs/WndSendLaba.h"
#include "http_test_server.h"
#include "kernel/CommKernel.h"
#include "session/CommKernelData.h"
#include "win32gui/qt_bridge.h"

using namespace DuiLib;

namespace {

// Collects every code the picker delivers, in order; a test clears `codes` before each case it
// checks.
struct Receiver : IEmoReceiver {
    std::vector<std::wstring> codes;
    void OnEmoSelected(const wchar_t* code) override { codes.emplace_back(code); }
};

// Builds a page with the title, then twelve links clickemotion:1.gif to clickemotion:12.gif, each
// shown as [n]; the title ("VIP" or "plain") shows which page loaded.
std::string Page(const char* title) {
    std::string page = "<html><body><p>";
    page += title;
    page += "</p><p>";
    for (int i = 1; i <= 12; ++i)
        page += "<a href=\"clickemotion:" + std::to_string(i) + ".gif\">[" + std::to_string(i) +
                "]</a> ";
    return page + "</p></body></html>";
}

// Points the kernel's two emotion addresses at the test server: emotion_url0 at the VIP page,
// emotion_url1 at the plain one.
void SetPages(const testsupport::HttpTestServer& server) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    // Widens each char to one wchar_t, copies at most 255 characters and ends the string at
    // min(size, 255), so a 300-character address is cut to 255 with the terminator at index 255;
    // the field must hold 256 wchar_t.
    auto put = [](wchar_t* field, const std::string& url) {
        std::wstring w(url.begin(), url.end());
        w.copy(field, 255);
        field[std::min<size_t>(w.size(), 255)] = 0;
    };
    put(d->m_GlobalConfig.emotion_url0, server.url("/emo-vip.html"));
    put(d->m_GlobalConfig.emotion_url1, server.url("/emo.html"));
}

// The point of the window where the browser shows the link, or -1,-1.
POINT FindLink(HWND hwnd, CWebBrowserUI* web, const std::wstring& link) {
    // Scans the browser's rectangle every second pixel across and down, row by row, and returns
    // the first point whose link matches, so a link must be at least 2 pixels wide and tall to be
    // found.
    RECT rc = web->GetPos();
    for (int y = rc.top; y < rc.bottom; y += 2)
        for (int x = rc.left; x < rc.right; x += 2)
            if (std::wstring(web->GetLinkAt(POINT{x, y}).GetData()) == link) return POINT{x, y};
    (void)hwnd;
    return POINT{-1, -1};
}

class PickerTest : public ChatTest {
protected:
    // Both pages are registered before SetPages, so whichever address the picker loads is already
    // served.
    void SetUp() override {
        ChatTest::SetUp();
        server.serveBody("/emo-vip.html", Page("VIP"));
        server.serveBody("/emo.html", Page("plain"));
        SetPages(server);
    }
    testsupport::HttpTestServer server;
};

TEST_F(PickerTest, PrivilegeChoosesThePageWhichStaysHiddenUntilLoaded) {
    // Each pass builds a new picker; privilege 37 selects the VIP page, and without it the plain
    // page loads.
    for (bool vip : {true, false}) {
        SCOPED_TRACE(vip ? "privilege 37" : "without it");
        if (vip)
            grants.granted.insert(37);
        else
            grants.granted.clear();
        CWndChatEmotion picker;
        ASSERT_TRUE(picker.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 414, 220));
        CWebBrowserUI* web = picker.GetBrowser();
        ASSERT_NE(web, nullptr);
        EXPECT_FALSE(web->IsVisible());
        const char* path = vip ? "/emo-vip.html" : "/emo.html";
        ASSERT_TRUE(Pump([&] { return web->IsVisible(); }));
        // Exactly one request per picker: the total of 2 below shows neither pass fetched both
        // pages.
        EXPECT_EQ(server.count(path), 1);
        EXPECT_NE(std::wstring(web->GetDocumentText().GetData()).find(vip ? L"VIP" : L"plain"),
                  std::wstring::npos);
        DestroyWindow(picker.GetHWND());
    }
    EXPECT_EQ(server.count("/emo-vip.html") + server.count("/emo.html"), 2);
}

// A pick needs the clickemotion: prefix at the very start and a name with an extension; the code
// is the name without its extension, e.g. clickemotion:ok_1.png gives ok_1.
TEST_F(PickerTest, OnlyAValidLinkAtTheStartIsAPick) {
    CWndChatEmotion picker;
    Receiver r;
    picker.SetReceiver(&r);
    struct Case {
        const wchar_t* url;
        bool cancel;
        const wchar_t* code;  // null: nothing delivered
    } cases[] = {
        {L"clickemotion:12.gif", true, L"12"},
        {L"clickemotion:ok_1.png", true, L"ok_1"},
        {L"clickemotion:12", true, nullptr},
        {L"clickemotion:.gif", true, nullptr},
        {L"clickemotion:a\"onerror=x.gif", true, nullptr},
        {L"clickemotion:../../x.gif", true, nullptr},
        {L"http://h/?clickemotion:12.gif", false, nullptr},
        {L"about:blank", false, nullptr},
    };
    for (const Case& c : cases) {
        r.codes.clear();
        bool cancel = false;
        // Called straight on a picker with no window, so the link check alone is tested.
        picker.BeforeNavigate2(nullptr, c.url, 0, nullptr, nullptr, nullptr, cancel);
        EXPECT_EQ(cancel, c.cancel) << std::wstring(c.url);
        // A null code means the navigation may still be cancelled (for a clickemotion: link) but
        // nothing reaches the receiver.
        if (c.code) {
            ASSERT_EQ(r.codes.size(), 1u) << std::wstring(c.url);
            EXPECT_EQ(r.codes[0], c.code);
        } else {
            EXPECT_TRUE(r.codes.empty()) << std::wstring(c.url);
        }
    }
}

// The program-wide picker: created on the first opening, shared by every opener.
TEST_F(PickerTest, PicksReachTheLastOpenerOnlyAndNobodyAfterItGoes) {
    // No privileges, so the plain page loads; the text check after the click relies on this.
    grants.granted.clear();
    CWndSendLaba* laba = nullptr;
    ASSERT_NE(OpenChatSender(laba, nullptr, roomContext), nullptr);
    auto room = std::make_unique<Receiver>();

    CWndChatEmotion* picker = ShowChatEmotion(laba->GetHWND(), nullptr, laba);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(CWndChatEmotion::Instance(), picker);
    EXPECT_EQ(picker->GetReceiver(), laba);
    // Placed 222 pixels above the opener's button, 414 by 220.
    RECT rc;
    GetWindowRect(picker->GetHWND(), &rc);
    EXPECT_EQ(rc.top, -222);
    EXPECT_EQ(rc.right - rc.left, 414);
    EXPECT_EQ(rc.bottom - rc.top, 220);

    // The second opener, with no window, takes over as receiver, so the click below reaches `room`
    // and the composer's input stays empty.
    EXPECT_EQ(ShowChatEmotion(nullptr, nullptr, room.get()), picker) << "one picker";
    CWebBrowserUI* web = picker->GetBrowser();
    ASSERT_TRUE(Pump([&] { return web->IsVisible(); }));
    // Pending messages run before the grab and the link scan so both see the loaded page.
    PumpPending();
    SaveShot(winplat::GrabWindowImage(picker->GetHWND()), "picker.png");
    POINT at = FindLink(picker->GetHWND(), web, L"clickemotion:12.gif");
    ASSERT_GE(at.x, 0) << "the page shows the emoticon link";
    QtClickAt(picker->GetHWND(), at);
    ASSERT_TRUE(Pump([&] { return !room->codes.empty(); }));
    EXPECT_EQ(room->codes, std::vector<std::wstring>{L"12"});
    EXPECT_EQ(std::wstring(laba->GetInput()->GetEditContent().GetData()), L"");
    // The page stays: the click was no navigation.
    EXPECT_NE(std::wstring(web->GetDocumentText().GetData()).find(L"plain"), std::wstring::npos);

    // Alt+F4 does nothing; deactivation hides it and forgets the receiver.
    SendMessageW(picker->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpPending();
    EXPECT_TRUE(IsWindow(picker->GetHWND()));
    EXPECT_TRUE(IsWindowVisible(picker->GetHWND()));
    SendMessageW(picker->GetHWND(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(IsWindowVisible(picker->GetHWND()));
    EXPECT_EQ(picker->GetReceiver(), nullptr);

    // Picks from the loudspeaker composer reach its input.
    ShowChatEmotion(laba->GetHWND(), nullptr, laba);
    // Navigating to a pick link goes through the same check as a click; the composer turns code 3
    // into [$3$] in its input.
    web->Navigate2(L"clickemotion:3.gif");
    EXPECT_EQ(std::wstring(laba->GetInput()->GetEditContent().GetData()), L"[$3$]");

    // A receiver that goes away detaches itself: a later pick reaches nobody.
    ShowChatEmotion(nullptr, nullptr, room.get());
    room.reset();
    EXPECT_EQ(picker->GetReceiver(), nullptr);
    // `room` is already destroyed, so this pick must reach no receiver.
    web->Navigate2(L"clickemotion:4.gif");
    ShowChatEmotion(laba->GetHWND(), nullptr, laba);
    DestroyWindow(laba->GetHWND());
    PumpPending();
    // OpenChatSender took `laba` by reference, and destroying the composer sets it to null.
    EXPECT_EQ(laba, nullptr) << "the owner slot is cleared";
    EXPECT_EQ(picker->GetReceiver(), nullptr);
    web->Navigate2(L"clickemotion:5.gif");
    // Leaves the shared picker hidden with no receiver.
    SendMessageW(picker->GetHWND(), WM_ACTIVATE, WA_INACTIVE, 0);
}

}  // namespace
