// What the application shell, the dialogs and the room window ask of the lobby window
// (kernel window table entry 1), one call each, so they include no lobby header and
// work whatever lobby stands behind them. The lobby implements LobbyLinkT
// (lobby/LobbyWindowLink.h) and the program's wiring installs it at start-up
// (program/ProgramWiring.cpp); with nothing installed each call does nothing and
// answers as without a lobby window.
#pragma once

#include "win32/win32.h"

struct tag_CMDSetUserProfileReq;
struct tag_CMDSetUserPwdReq;

// True when a lobby window is registered.
bool HasLobbyWindow();
// The lobby window's handle, or null.
HWND LobbyWindowHandle();
// The lobby window applies the current skin (and tells the room window).
void LobbyApplySkin();
// The lobby opens its game window with that address and title.
void LobbyOpenGameWindow(const wchar_t* url, const wchar_t* title);
// The lobby leaves the current room and shows itself.
void LobbyLeaveRoomAndShow();
// The lobby sends the join request again for the current room (a rejoin).
void LobbyRejoinRoom();
void LobbyShowSkinChooser();
void LobbyShowPersonalSettings();
// The personal settings' two requests, on the lobby's short lobby-server session.
void LobbySendSetUserProfileReq(tag_CMDSetUserProfileReq* record);
void LobbySendSetUserPwdReq(tag_CMDSetUserPwdReq* record);

// What stands behind the calls above, one method each.
class LobbyLinkT {
public:
    virtual bool HasWindow() = 0;
    virtual HWND WindowHandle() = 0;
    virtual void ApplySkin() = 0;
    virtual void OpenGameWindow(const wchar_t* url, const wchar_t* title) = 0;
    virtual void LeaveRoomAndShow() = 0;
    virtual void RejoinRoom() = 0;
    virtual void ShowSkinChooser() = 0;
    virtual void ShowPersonalSettings() = 0;
    virtual void SendSetUserProfileReq(tag_CMDSetUserProfileReq* record) = 0;
    virtual void SendSetUserPwdReq(tag_CMDSetUserPwdReq* record) = 0;

protected:
    // Installed by address, never deleted through the seam.
    ~LobbyLinkT() = default;
};
// Puts link behind the calls (null removes it); it must outlive its installation.
// Returns the link installed before.
LobbyLinkT* SetLobbyLink(LobbyLinkT* link);
