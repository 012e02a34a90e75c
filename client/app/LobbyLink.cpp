/*
 * Keeps the installed LobbyLinkT in a file-local pointer and forwards each lobby call to it. With
 * no link installed, HasLobbyWindow answers false, LobbyWindowHandle answers null, and the calls
 * without a result do nothing.
 */
#include "app/LobbyLink.h"

#include <utility>

namespace {

LobbyLinkT* g_link = nullptr;

}  // namespace

LobbyLinkT* SetLobbyLink(LobbyLinkT* link) {
    // Returns the previous link, so the caller can put it back when done.
    return std::exchange(g_link, link);
}

bool HasLobbyWindow() {
    return g_link && g_link->HasWindow();
}

HWND LobbyWindowHandle() {
    return g_link ? g_link->WindowHandle() : nullptr;
}

void LobbyApplySkin() {
    if (g_link) g_link->ApplySkin();
}

void LobbyOpenGameWindow(const wchar_t* url, const wchar_t* title) {
    if (g_link) g_link->OpenGameWindow(url, title);
}

void LobbyLeaveRoomAndShow() {
    if (g_link) g_link->LeaveRoomAndShow();
}

void LobbyRejoinRoom() {
    if (g_link) g_link->RejoinRoom();
}

void LobbyShowSkinChooser() {
    if (g_link) g_link->ShowSkinChooser();
}

void LobbyShowPersonalSettings() {
    if (g_link) g_link->ShowPersonalSettings();
}

void LobbySendSetUserProfileReq(tag_CMDSetUserProfileReq* record) {
    if (g_link) g_link->SendSetUserProfileReq(record);
}

void LobbySendSetUserPwdReq(tag_CMDSetUserPwdReq* record) {
    if (g_link) g_link->SendSetUserPwdReq(record);
}
