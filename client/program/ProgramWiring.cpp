/*
 * Installs the concrete objects behind the interfaces the lower floors declare: the lobby link,
 * the entry windows, the later-window hooks and the room window factory. It also registers the
 * room's two video container controls with the dialog builder under the names the skins use. The
 * later-window hooks forward each call unchanged to the Impl function in the file of that window,
 * so this class holds no state of its own.
 */
#include "program/ProgramWiring.h"

#include <new>

#include "app/EntryWindows.h"
#include "app/LaterWindows.h"
#include "app/LobbyLink.h"
#include "controls/DialogBuilderCallbackEx.h"
#include "dialogs/WndFinder.h"
#include "dialogs/WndGame.h"
#include "dialogs/WndUserRegister.h"
#include "dialogs/WndUserSetting.h"
#include "lobby/LobbyEntryWindows.h"
#include "lobby/LobbyWindowLink.h"
#include "lobby/RoomWindowSeam.h"
#include "lobby/SkinChooserOpen.h"
#include "room/PopPubVideoContainerUI.h"
#include "room/PubVideoContainerUI.h"
#include "room/WndRoom.h"

namespace {

// The windows behind app/LaterWindows.h: each built by the file of its floor.
class CProgramLaterWindows final : public LaterWindowHooksT {
public:
    bool RunRegister(HWND parent, std::wstring& account, std::wstring& password) override {
        return RunUserRegisterWindowImpl(parent, account, password);
    }
    void OpenUserSetting() override { OpenUserSettingWindowImpl(); }
    void OpenSkinChooser() override { OpenSkinChooserWindowImpl(); }
    void RunFinder(HWND lobby) override { RunFinderWindowImpl(lobby); }
    void OpenGame(HWND lobby, const std::wstring& url, const std::wstring& title) override {
        OpenGameWindowImpl(lobby, url, title);
    }
};

}  // namespace

void InstallProgramWiring() {
    // A function-local static, so the hooks object is built once and lives for the whole program,
    // even if the wiring is installed a second time.
    static CProgramLaterWindows laterWindows;
    SetLobbyLink(&LobbyWindowLink());
    SetEntryWindows(&LobbyEntryWindows());
    SetLaterWindowHooks(&laterWindows);
    SetRoomWindowFactory(CreateRoomWindowObject);
    // The skins' two video containers: the control factory sits below the room's floor
    // and cannot name them.
    CDialogBuilderCallbackEx::SetCreator(L"PubVideo", []() -> DuiLib::CControlUI* {
        return new (std::nothrow) CPubVideoContainerUI;
    });
    CDialogBuilderCallbackEx::SetCreator(L"PopPubVideo", []() -> DuiLib::CControlUI* {
        return new (std::nothrow) CPopPubVideoContainerUI;
    });
}
