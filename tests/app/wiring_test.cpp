// The seams a floor calls upward, with nothing installed: each answers as without a
// lobby window instead of calling an empty target, and the program's wiring puts the
// real windows back, the room's video containers in the control factory with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/EntryWindows.h"
#include "app/LaterWindows.h"
#include "app/LobbyLink.h"
#include "controls/DialogBuilderCallbackEx.h"
#include "program/ProgramWiring.h"

namespace {

// Whether a seam has something installed, read through its one setter.
template <class Seam>
bool Installed(Seam* (*set)(Seam*)) {
    Seam* current = set(nullptr);
    set(current);
    return current != nullptr;
}

TEST(UnwiredSeamsTest, AnswerAsWithoutALobbyAndTheWiringFillsThemAgain) {
    struct RoomElement {
        const wchar_t* element;
        const wchar_t* made;
    };
    const RoomElement roomElements[] = {{L"PubVideo", L"PubVideoContainerUI"},
                                        {L"PopPubVideo", L"PopPubVideoContainerUI"}};
    CDialogBuilderCallbackEx factory;
    SetLobbyLink(nullptr);
    SetEntryWindows(nullptr);
    SetLaterWindowHooks(nullptr);
    for (const RoomElement& e : roomElements)
        ASSERT_TRUE(CDialogBuilderCallbackEx::SetCreator(e.element, nullptr));

    EXPECT_FALSE(HasLobbyWindow());
    EXPECT_EQ(LobbyWindowHandle(), nullptr);
    LobbyApplySkin();
    LobbyOpenGameWindow(L"http://127.0.0.1/", L"game");
    LobbyLeaveRoomAndShow();
    LobbyRejoinRoom();
    LobbyShowSkinChooser();
    LobbyShowPersonalSettings();
    LobbySendSetUserProfileReq(nullptr);
    LobbySendSetUserPwdReq(nullptr);
    EXPECT_EQ(RunLogonWindow(L"logon"), -1);
    EXPECT_FALSE(CreateLobbyWindow(L"lobby"));
    std::wstring account = L"a", password = L"p";
    EXPECT_FALSE(RunUserRegisterWindow(nullptr, account, password));
    EXPECT_EQ(account, L"a");
    OpenUserSettingWindow();
    OpenSkinChooserWindow();
    RunFinderWindow(nullptr);
    OpenGameWindow(nullptr, L"http://127.0.0.1/", L"game");
    for (const RoomElement& e : roomElements) EXPECT_EQ(factory.CreateControl(e.element), nullptr);

    InstallProgramWiring();
    EXPECT_TRUE(Installed(SetLobbyLink));
    EXPECT_TRUE(Installed(SetEntryWindows));
    EXPECT_TRUE(Installed(SetLaterWindowHooks));
    for (const RoomElement& e : roomElements) {
        std::unique_ptr<DuiLib::CControlUI> made(factory.CreateControl(e.element));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetClass(), e.made);
    }
    // No lobby window in this program: the lobby's answers, now through its link.
    EXPECT_FALSE(HasLobbyWindow());
    EXPECT_EQ(LobbyWindowHandle(), nullptr);
}

}  // namespace
