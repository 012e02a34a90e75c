/*
 * Gives the logon and lobby tests a shared base. A temporary home is set up once when this file's
 * statics are initialised. The suite set-up initialises the kernel, its data and the application
 * object only when they are missing. Each test's set-up records message boxes and outside
 * addresses and clears the server tables. The free helpers drive a modal window through a one-shot
 * timer script, wait for layout, take screenshots and send key presses the way the message loop
 * does.
 */
#include "lobby_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/ClientApp.h"
#include "app/TrustedGates.h"
#include "kernel/CommKernel.h"
#include "lobby/LobbyPrompts.h"
#include "session/CommKernelData.h"
#include "win32gui/qt_bridge.h"

namespace {

// Before anything reads them: the folders of this process live in a temporary home.
const std::string g_home = [] {
    // The process id in the folder name keeps test processes that run side by side from sharing a
    // home.
    std::string home = QDir::tempPath().toStdString() + "/mivora-lobby-" + std::to_string(getpid());
    QDir().mkpath(QString::fromStdString(home + "/Documents"));
    QDir().mkpath(QString::fromStdString(home + "/.config"));
    // An overwrite flag of 1 replaces any inherited value, so folder lookups made after this point
    // land under the temporary home.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    return home;
}();

UINT_PTR g_scriptTimer = 0;
HWND g_scriptWnd = nullptr;
std::function<void()> g_script;

void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD) {
    // While the window is not valid, the timer stays armed and the script waits for a later 10 ms
    // tick.
    if (!g_scriptWnd || !IsWindow(g_scriptWnd)) return;
    KillTimer(nullptr, id);
    g_scriptTimer = 0;
    // The timer is killed and the global script cleared before the script runs. A nested tick
    // during a pumping script therefore finds nothing to run, and the script may start another
    // RunModalScript.
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script) script();
}

}  // namespace

std::string LobbyTest::Home() {
    return g_home;
}

void LobbyTest::SetUpTestSuite() {
    CCommKernel* kernel = CCommKernel::GetInstance();
    // The kernel singleton is initialised only when its data or room manager is missing, so later
    // suites reuse it.
    if (!kernel->m_pData || !kernel->m_pData->m_pRoomManager) {
        kernel->init(nullptr);
        kernel->m_pData->init();
    }
    if (!theApp.m_pKernel) theApp.Init();
}

void LobbyTest::SetUp() {
    UiTest::SetUp();
    k = CCommKernel::GetInstance();
    d = k->m_pData;
    messages.clear();
    browsed.clear();
    SetLobbyMessageHook([this](HWND, const std::wstring& text) { messages.push_back(text); });
    SetOutsideBrowserHook([this](const std::wstring& url) { browsed.push_back(url); });
    // An empty host with port 0 zeroes every logon entry.
    for (int i = 0; i < kServerTableSize; ++i) SetLogonServer(i, "", 0);
    // The configured lobby server is the stand-ins' host, as a session's table holds it.
    std::memset(d->m_pLobbySvrTable, 0, sizeof(tag_ServerAddr) * kServerTableSize);
    std::strcpy(d->m_pLobbySvrTable[0].szHost, "127.0.0.1");
    ForgetLearntGates();
}

void LobbyTest::TearDown() {
    // Disconnects server types 1 to 3 and drops their notify windows before the test's windows go
    // away.
    for (int t = 1; t <= 3; ++t) {
        k->DisconnectServer(static_cast<_eServerType>(t));
        k->SetNotifyWnd(static_cast<_eServerType>(t), nullptr);
    }
    SetLobbyMessageHook(nullptr);
    SetOutsideBrowserHook(nullptr);
    UiTest::TearDown();
}

void LobbyTest::SetLogonServer(int index, const std::string& host, int port) {
    tag_ServerAddr& e = d->m_pLogonSvrTable[index];
    std::memset(&e, 0, sizeof(e));
    // The memset and the size-1 limit keep szHost terminated; a longer host is truncated.
    std::strncpy(e.szHost, host.c_str(), sizeof(e.szHost) - 1);
    e.wPort = static_cast<uint16_t>(port);
}

UINT RunModalScript(DuiLib::CWindowWnd& wnd, std::function<void()> script) {
    g_scriptWnd = wnd.GetHWND();
    g_script = std::move(script);
    // A thread timer with no window fires inside ShowModal's own loop, which is how the script
    // runs while the window is modal.
    g_scriptTimer = SetTimer(nullptr, 0, 10, RunScript);
    UINT r = wnd.ShowModal();
    // Covers a window that closed before any tick ran the script, and resets the shared state for
    // the next call.
    if (g_scriptTimer) KillTimer(nullptr, g_scriptTimer);
    g_scriptTimer = 0;
    g_scriptWnd = nullptr;
    g_script = nullptr;
    return r;
}

void LayOut(HWND hwnd, DuiLib::CPaintManagerUI& pm) {
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump([&] { return pm.GetRoot() && !IsRectEmpty(&pm.GetRoot()->GetPos()); });
}

std::string SaveShot(HWND hwnd, const char* name) {
    QWidget* w = winplat::WidgetOf(hwnd);
    if (!w) return std::string();
    QDir().mkpath(MIVORA_ARTIFACT_DIR);
    std::string path = std::string(MIVORA_ARTIFACT_DIR) + name + ".png";
    w->grab().toImage().save(QString::fromStdString(path));
    return path;
}

double InkMatch(const QImage& shot, const QImage& ref) {
    // The reference's top-left pixel is taken as its background colour.
    return InkMatch(shot, ref, ref.pixel(0, 0));
}

QImage ShotOf(HWND hwnd, DuiLib::CControlUI* control) {
    QWidget* w = winplat::WidgetOf(hwnd);
    if (!w || !control) return QImage();
    RECT rc = control->GetPos();
    // The control's RECT edges become a width and height; for example, left 10 and right 110 give
    // a width of 100.
    return w->grab(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top)).toImage();
}

void PressKey(HWND hwnd, WPARAM vk) {
    MSG msg = {};
    msg.hwnd = hwnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    // DuiLib's pre-message filters see the key first; only when none handles it is it translated
    // and dispatched to the window.
    if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
