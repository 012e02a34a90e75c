/*
 * Forwards the two entry-window calls to whichever EntryWindowsT is installed, answering -1 or
 * false when none is.
 */
#include "app/EntryWindows.h"

#include <utility>

namespace {

EntryWindowsT* g_windows = nullptr;

}  // namespace

EntryWindowsT* SetEntryWindows(EntryWindowsT* windows) {
    return std::exchange(g_windows, windows);
}

int RunLogonWindow(const wchar_t* title) {
    return g_windows ? g_windows->RunLogon(title) : -1;
}

bool CreateLobbyWindow(const wchar_t* title) {
    return g_windows && g_windows->CreateLobby(title);
}
