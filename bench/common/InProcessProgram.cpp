/*
 * Runs the program's own entry inside the benchmark's process and drives it with scripted steps.
 * SetUpProgram copies the laid-out folder except the executable and shared libraries, writes the
 * given configuration, points HOME and the module path at the copies and sends network checks to
 * `worldUrl`. RunEntry then calls WinMain with a 1 ms thread timer whose Tick runs the current
 * step until it returns true, then moves to the next. Steps such as ClickLogon fill in the logon
 * window and post a click.
 */
#include "InProcessProgram.h"

#include <stdlib.h>

#include <filesystem>

#include "app/WinMain.h"
#include "globalconf/GlobalConfCodec.h"
#include "kernel/CommKernel.h"
#include "lobby/LobbyPrompts.h"
#include "lobby/WndLogon.h"
#include "services/HttpGet.h"
#include "session/CommKernelData.h"
#include "win32/files.h"
#include "win32/memmap.h"
#include "win32gui/user.h"

namespace fs = std::filesystem;
using namespace DuiLib;

namespace inprocess {
namespace {

// Shared by RunEntry and Tick; null outside a RunEntry call, which makes Tick stop its timer.
std::vector<std::function<bool()>>* g_steps = nullptr;
size_t g_next = 0;

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (!g_steps || g_next >= g_steps->size()) {
        KillTimer(nullptr, id);
        return;
    }
    // A step that returns false is retried on the next tick, so a step can wait for a window or
    // control to appear.
    if ((*g_steps)[g_next]()) ++g_next;
}

}  // namespace

void** WindowTable() {
    return CCommKernel::GetInstance()->m_pWndTable;
}

void Click(HWND hwnd, CControlUI* control) {
    const RECT rc = control->GetPos();
    // Client coordinates of the control's centre: a rect of 10,20,110,60 gives 60,40.
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

std::string MakeTempDir(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

bool SetUpProgram(const std::string& to, const std::string& home, const std::string& configuration,
                  const std::string& worldUrl) {
    if (to.empty() || home.empty()) return false;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(MIVORA_PROGRAM_DIR, error)) {
        const std::string name = e.path().filename().string();
        if (name == "mivora" || e.path().extension() == ".so") continue;
        fs::copy(e.path(), fs::path(to) / name, fs::copy_options::recursive, error);
        if (error) return false;
    }
    // Also fails when the program folder itself could not be listed.
    if (error ||
        !globalconf::WriteFile(winplat::ToWindowsPath(to) + L"\\globalconf.ini", configuration))
        return false;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    winplat::SetModulePath(winplat::ToWindowsPath(to) + L"\\mivora");
    CCommKernel::GetInstance()->m_pData->init();
    SetNetworkTestUrl((worldUrl + "nettest.html").c_str());
    SetUpdateBaseUrl(worldUrl.c_str());
    SetLobbyMessageHook([](HWND, const std::wstring&) {});
    return true;
}

int RunEntry(std::vector<std::function<bool()>>& steps) {
    g_steps = &steps;
    g_next = 0;
    SetTimer(nullptr, 0, 1, Tick);
    const int code =
        WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    g_steps = nullptr;
    MSG msg;
    // Messages still queued after WinMain returns are dropped so a later run does not receive
    // them.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    return code;
}

bool ClickLogon(const wchar_t* account, const wchar_t* password) {
    auto* logon = static_cast<CWndLogon*>(WindowTable()[0]);
    if (!logon) return false;
    CPaintManagerUI& pm = logon->GetPaintManager();
    CControlUI* login = pm.FindControl(L"login");
    // Until the button has been laid out, force a repaint and let the step retry.
    if (!login || !login->IsEnabled() || IsRectEmpty(&login->GetPos())) {
        InvalidateRect(logon->GetHWND(), nullptr, FALSE);
        return false;
    }
    pm.FindControl(L"accountedit")->SetText(account);
    pm.FindControl(L"pwdedit")->SetText(password);
    Click(logon->GetHWND(), login);
    return true;
}

}  // namespace inprocess
