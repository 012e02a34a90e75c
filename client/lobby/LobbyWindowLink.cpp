/*
 * Forwards the lobby link's calls to the lobby window registered as CWndLobby::Current, looking it
 * up again on each call instead of keeping a pointer, so a closed or replaced window is never
 * reached. With no window registered every call does nothing and WindowHandle gives null.
 * LobbyWindowLink hands out one static instance that lives for the whole program.
 */
#include "lobby/LobbyWindowLink.h"

#include "app/LaterWindows.h"
#include "lobby/WndLobby.h"

namespace {

class CLobbyWindowLink final : public LobbyLinkT {
public:
    bool HasWindow() override { return CWndLobby::Current() != nullptr; }
    HWND WindowHandle() override {
        CWndLobby* lobby = CWndLobby::Current();
        return lobby ? lobby->GetHWND() : nullptr;
    }
    void ApplySkin() override {
        if (CWndLobby* lobby = CWndLobby::Current()) lobby->ApplySkin();
    }
    void OpenGameWindow(const wchar_t* url, const wchar_t* title) override {
        if (CWndLobby* lobby = CWndLobby::Current()) lobby->OpenGameWindow(url, title);
    }
    void LeaveRoomAndShow() override;
    void RejoinRoom() override {
        if (CWndLobby* lobby = CWndLobby::Current()) lobby->RejoinRoom();
    }
    void ShowSkinChooser() override {
        if (CWndLobby::Current()) OpenSkinChooserWindow();
    }
    void ShowPersonalSettings() override {
        if (CWndLobby::Current()) OpenUserSettingWindow();
    }
    void SendSetUserProfileReq(tag_CMDSetUserProfileReq* record) override {
        if (CWndLobby* lobby = CWndLobby::Current()) lobby->SendSetUserProfileReq(record);
    }
    void SendSetUserPwdReq(tag_CMDSetUserPwdReq* record) override {
        if (CWndLobby* lobby = CWndLobby::Current()) lobby->SendSetUserPwdReq(record);
    }
};

void CLobbyWindowLink::LeaveRoomAndShow() {
    CWndLobby* lobby = CWndLobby::Current();
    if (!lobby) return;
    lobby->LeaveCurrentRoom();
    HWND wnd = lobby->GetHWND();
    // A minimized lobby is restored rather than just shown, and it is brought to the front only
    // after the room has been left.
    if (::IsIconic(wnd))
        ::ShowWindow(wnd, SW_RESTORE);
    else
        ::ShowWindow(wnd, SW_SHOW);
    ::SetForegroundWindow(wnd);
}

}  // namespace

LobbyLinkT& LobbyWindowLink() {
    static CLobbyWindowLink link;
    return link;
}
