// Windows the logon, lobby and room windows open and the dialogs build: registration,
// personal settings, the skin chooser, the room finder and the game page. Each is one
// call here, so the opener includes no dialog. The file that builds a window defines its
// ...WindowImpl and the program's wiring installs a LaterWindowHooksT over them at
// start-up (program/ProgramWiring.cpp); tests install a recording double. With nothing
// installed a call opens nothing (registration answers false).
#pragma once

#include <string>

#include "win32/win32.h"

// Runs the registration window modally over parent. True when it produced an
// account; account and password are then what the user registered.
bool RunUserRegisterWindow(HWND parent, std::wstring& account, std::wstring& password);
// Shows the personal settings window, creating it when none is open.
void OpenUserSettingWindow();
// Shows the skin chooser, creating it when none is open.
void OpenSkinChooserWindow();
// Runs the room finder modally over the lobby.
void RunFinderWindow(HWND lobby);
// Shows the game page window with that address and title, creating it when none is open.
void OpenGameWindow(HWND lobby, const std::wstring& url, const std::wstring& title);

// The window each call opens, one method each.
class LaterWindowHooksT {
public:
    virtual bool RunRegister(HWND parent, std::wstring& account, std::wstring& password) = 0;
    virtual void OpenUserSetting() = 0;
    virtual void OpenSkinChooser() = 0;
    virtual void RunFinder(HWND lobby) = 0;
    virtual void OpenGame(HWND lobby, const std::wstring& url, const std::wstring& title) = 0;

protected:
    // Installed by address, never deleted through the seam.
    ~LaterWindowHooksT() = default;
};
// Puts hooks behind the calls (null removes them); they must outlive their
// installation. Returns the hooks installed before.
LaterWindowHooksT* SetLaterWindowHooks(LaterWindowHooksT* hooks);
