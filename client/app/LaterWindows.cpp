/*
 * Holds the installed LaterWindowHooksT in a file-local pointer and forwards each window call to
 * it; with none installed the calls do nothing and registration returns false.
 */
#include "app/LaterWindows.h"

#include <utility>

namespace {

LaterWindowHooksT* g_hooks = nullptr;

}  // namespace

LaterWindowHooksT* SetLaterWindowHooks(LaterWindowHooksT* hooks) {
    // Swaps in the new hooks and hands back the old ones, so a test can restore them.
    return std::exchange(g_hooks, hooks);
}

bool RunUserRegisterWindow(HWND parent, std::wstring& account, std::wstring& password) {
    return g_hooks && g_hooks->RunRegister(parent, account, password);
}

void OpenUserSettingWindow() {
    if (g_hooks) g_hooks->OpenUserSetting();
}

void OpenSkinChooserWindow() {
    if (g_hooks) g_hooks->OpenSkinChooser();
}

void RunFinderWindow(HWND lobby) {
    if (g_hooks) g_hooks->RunFinder(lobby);
}

void OpenGameWindow(HWND lobby, const std::wstring& url, const std::wstring& title) {
    if (g_hooks) g_hooks->OpenGame(lobby, url, title);
}
