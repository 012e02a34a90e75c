// The logon answer: the version check that may start the updater, and the user's
// set-up (folder, skin, environment, saved account, automatic start).
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>

#include "app/ClientApp.h"
#include "app/SkinTable.h"
#include "config/UserLogonManager.h"
#include "controls/KernelData.h"
#include "lobby/AnsiText.h"
#include "lobby/WndLogon.h"
#include "model/FixedText.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"
#include "util/SysInfo.h"

using namespace DuiLib;

namespace {

// The value name of the program's automatic start entry.
const wchar_t kAutoStartName[] = L"Mivora";

// The first line of a small text file, at most `limit` characters; empty when the
// file cannot be read.
std::wstring FirstLine(const std::wstring& path, size_t limit) {
    // Reads at most 63 bytes into a zero-filled buffer, so only the start of a larger file is
    // seen. A file that cannot be opened gives the empty string, which callers treat as absent.
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return std::wstring();
    char buffer[64] = {};
    size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
    std::fclose(f);
    // Cuts at the first CR or LF; when there is none, find_first_of gives npos and substr keeps
    // the whole read. Example: "3\r\n" becomes "3".
    std::string line(buffer, n);
    line = line.substr(0, line.find_first_of("\r\n"));
    // The limit counts bytes of the ANSI text, before the conversion with the kernel's code page.
    if (line.size() > limit) line.resize(limit);
    return WideFromAnsi(line, KernelCodePage());
}

}  // namespace

// An argument stays bare only when it is non-empty and has no blank or tab. Otherwise it is
// wrapped in double quotes, so an empty argument still counts as one ("") and a folder with a
// blank stays one argument. Quotes inside the argument are left as they are.
std::wstring QuoteArgument(const std::wstring& arg) {
    if (arg.find_first_of(L" \t") == std::wstring::npos && !arg.empty()) return arg;
    return L"\"" + arg + L"\"";
}

// When the versions differ, the updater is started and the window closes with 2 without the user's
// set-up; otherwise the set-up runs.
void CWndLogon::OnLogonOk(char*) {
    LogPrintUtf8("tag_logon: step2: 正在获取房间组信息!\n");
    if (VersionDiffers()) {
        StartUpdater();
        Close(2);
        return;
    }
    SetUpUser();
}

bool CWndLogon::VersionDiffers() {
    CCommKernelData* data = KernelData();
    // Without kernel data the word is 0, which gives 0.0.0.0.
    uint32_t word = data ? static_cast<uint32_t>(data->m_nVersionWord) : 0;
    unsigned char b[4];
    // The four bytes are printed in memory order, so on a little-endian machine the word
    // 0x04030201 gives 1.2.3.4.
    std::memcpy(b, &word, sizeof(b));
    char quad[32];
    std::snprintf(quad, sizeof(quad), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    std::wstring version = WideFromAnsi(quad, KernelCodePage());

    std::wstring ini = std::wstring(theApp.GetAppPath()) + L"\\update.ini";
    // Fills the application's buffer, which StartUpdater then passes as its first argument; a
    // missing file or key leaves it empty.
    GetPrivateProfileStringW(L"version", L"updatesubver", L"", theApp.m_szUpdateSubVer,
                             kUpdateSubVerChars, ini.c_str());
    bool present = GetFileAttributesW(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A missing update.ini counts as a difference, so the updater runs even if the strings would
    // match.
    return !present || version != theApp.m_szUpdateSubVer;
}

void CWndLogon::StartUpdater() {
    CCommKernelData* data = KernelData();
    std::wstring updater = std::wstring(theApp.GetAppPath()) + L"\\OnlineUpdate.exe";
    // The seconds since 1970 go into both addresses as the time parameter, so the addresses differ
    // from run to run.
    long now = static_cast<long>(std::time(nullptr));
    const CGLobalConfigFile& conf = data->m_GlobalConfig;
    std::wstring url1 = std::wstring(conf.ver_url1) + L"ver.php?time=" + std::to_wstring(now);
    std::wstring url2 = std::wstring(conf.ver_url2) + L"ver.php?time=" + std::to_wstring(now);
    std::wstring softname =
        WideFromAnsi(FixedFieldText(conf.softname, sizeof(conf.softname)), KernelCodePage());
    // A program folder or an address with a blank would otherwise split into
    // several arguments.
    std::wstring params = QuoteArgument(theApp.m_szUpdateSubVer) + L" " + QuoteArgument(url1) +
                          L" " + QuoteArgument(url2) + L" " + QuoteArgument(data->m_szAppName) +
                          L" " + QuoteArgument(softname);
    std::wstring command = QuoteArgument(updater) + L" " + params;

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy of the
    // command.
    std::wstring line = command;
    // On success both handles are closed at once, because the updater is not waited on.
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return;
    }
    // When CreateProcessW fails, the same program and arguments go to ShellExecuteW, which reports
    // success with a value above 32.
    HINSTANCE r =
        ShellExecuteW(nullptr, L"open", updater.c_str(), params.c_str(), nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(r) > 32) return;
    // Only when both ways of starting fail does the user see a box with the error number and the
    // web page from the global config.
    DWORD error = GetLastError();
    const std::wstring text = winplat::FormatText(
        L"启动更新失败, 文件资源被破坏, 请重新从官网上下载最新版本客户端 error = "
        L"%d\n官网地址:%ls",
        static_cast<int>(error), conf.www_page);
    MessageBoxW(nullptr, text.c_str(), L"错误", MB_OK);
}

void CWndLogon::SetUpUser() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // The user data folder is set from the user id before anything is read from it.
    theApp.SetUserDataPath(data->GetLocalUser()->userId);
    std::wstring userDir = theApp.GetUserDataPath();

    std::wstring skin = FirstLine(userDir + L"\\skin.txt", 31);
    if (!skin.empty()) {
        // Text that is not a number gives 0 and is ignored, as is any id outside 1 to kSkinCount.
        long id = std::wcstol(skin.c_str(), nullptr, 10);
        if (id >= 1 && id <= kSkinCount) SelectSkin(static_cast<int>(id));
    }

    std::wstring env = userDir + L"\\userenv.conf";
    CUserEnvSetting& ue = data->m_UserEnv;
    // The environment is loaded from the user's folder first, then copied field by field into the
    // kernel data's chat font, colour, style and gift-effect shielding.
    ue.LoadUserEnviron(&env[0]);
    SetFixedFieldText(data->m_szFontName, kChatFontNameChars, ue.m_szFontName);
    data->m_crTextColor = static_cast<COLORREF>(ue.m_nTextColor);
    data->m_nFontSize = ue.m_nSize;
    data->m_bBold = ue.m_bBold;
    data->m_bUnderline = ue.m_bUnderline;
    data->m_bItalic = ue.m_bItalic;
    data->m_PropsTaskMgr.SetShiledPlayFlash(ue.m_bShiledGiftEffect);
    data->m_PropsTaskMgr.SetShiledPlayFlashSound(ue.m_bShiledGiftEffectSound);

    CUserLogonManager* mgr = data->m_pUserLogonMgr;
    tag_LogonUserData* rec = data->GetCurLogonUserData();
    // The account record is saved only when a logon manager exists and the record has a user id.
    // It is stored with the states of the two check boxes and then written to its file.
    if (mgr && rec->nUserId != 0) {
        mgr->addLogonData(*rec);
        mgr->setSavePwd(IsChecked(m_pSavePwdCheck));
        mgr->setAutoStart(IsChecked(m_pAutoRunCheck));
        mgr->saveFileData();
    }
    // The automatic start entry follows the check box even when no record was saved.
    SetAutoStart(kAutoStartName, IsChecked(m_pAutoRunCheck) ? 1 : 0);
}
