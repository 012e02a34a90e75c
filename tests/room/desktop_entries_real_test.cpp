// Every window the lobby and the room open, on a real X display under a window manager
// (xvfb-run, QT_QPA_PLATFORM=xcb, MIVORA_REAL_DISPLAY=1), read back from the X server:
// one with an owner, or a tool window, is its owner's dialog and keeps out of the task
// bar; one without has a task-bar entry of its own; each shows the program's icon.
// Skipped otherwise.
#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/ClientApp.h"
#include "app/LaterWindows.h"
#include "dialogs/WndUserSetting.h"
#include "lobby/WndLobby.h"
#include "model/UserManager.h"
#include "model/UserObj.h"
#include "real_display.h"
#include "room_fixture.h"
#include "session/CommKernelData.h"
#include "ui_fixture.h"
#include "win32/files.h"
#include "win32gui/qt_bridge.h"

namespace rd = realdisplay;

namespace roomtest {
namespace {

constexpr int kLevel5 = 5 << 16;

struct Opener {
    const char* what;
    // The window's class; null for the layer's own Qt dialog (the font chooser), found
    // as the modal window and owned by the room.
    const wchar_t* className;
    bool listed;  // a task-bar entry of its own
    std::function<void()> open;
};

// One window looked for while an opener runs (inside its modal loop, if it has one):
// once the window manager manages it, it is checked and destroyed.
struct Watch {
    const Opener* opener = nullptr;
    std::function<void(QWidget*, HWND)> check;
    bool done = false;
};
Watch* g_watch = nullptr;

QWidget* Find(const Opener& o, HWND* hwnd) {
    *hwnd = o.className ? FindWindowW(o.className, nullptr) : nullptr;
    return o.className ? winplat::WidgetOf(*hwnd) : QApplication::activeModalWidget();
}

bool Managed(QWidget* w) {
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
        return false;
    const auto x = static_cast<unsigned>(w->windowHandle()->winId());
    const std::vector<unsigned> clients = rd::WindowList(rd::RootWindow(), "_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), x) != clients.end();
}

void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_watch || g_watch->done) return;
    HWND hwnd = nullptr;
    QWidget* w = Find(*g_watch->opener, &hwnd);
    if (!Managed(w)) return;
    g_watch->done = true;
    g_watch->check(w, hwnd);
    if (hwnd)
        DestroyWindow(hwnd);
    else
        w->close();
}

class RealDesktopEntries : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        if (!rd::Wanted()) GTEST_SKIP() << "set MIVORA_REAL_DISPLAY=1 under an X server";
        // The program's icon lies beside the executable.
        wchar_t module[MAX_PATH] = {0};
        GetModuleFileNameW(nullptr, module, MAX_PATH);
        savedModule_ = module;
        winplat::SetModulePath(winplat::ToWindowsPath(MIVORA_ICON_DIR) + L"\\mivora");
        QImageReader reader(QStringLiteral(MIVORA_ICON_DIR "/MVchat.ico"));
        for (int i = 0; i < reader.imageCount(); ++i) {
            if (i > 0 && !reader.jumpToImage(i)) break;
            // Through a pixmap, as the window's icon goes: the same rounding of alpha.
            icons_.push_back(
                QPixmap::fromImage(reader.read()).toImage().convertToFormat(QImage::Format_ARGB32));
        }
        ASSERT_FALSE(icons_.empty());
    }
    void TearDown() override {
        if (!savedModule_.empty()) winplat::SetModulePath(savedModule_);
        RoomTest::TearDown();
    }

    // The program's icon at that size (null when the file has none of it).
    QImage ProgramIcon(QSize size) const {
        for (const QImage& i : icons_)
            if (i.size() == size) return i;
        return QImage();
    }

    void ExpectEntry(const Opener& o, QWidget* w, HWND hwnd) {
        const auto x = static_cast<unsigned>(w->windowHandle()->winId());
        const std::vector<std::string> states = rd::AtomNames(x, "_NET_WM_STATE");
        const bool skipped =
            std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR") != states.end();
        EXPECT_EQ(!skipped, o.listed) << "its task-bar entry";
        const HWND owner = hwnd ? GetWindow(hwnd, GW_OWNER) : room->GetHWND();
        const std::vector<unsigned> transientFor = rd::WindowList(x, "WM_TRANSIENT_FOR");
        if (owner) {
            EXPECT_EQ(transientFor, std::vector<unsigned>{rd::XWindowOf(owner)})
                << "not a dialog of its owner";
        }
        const QImage icon = rd::WindowIcon(x);
        ASSERT_FALSE(icon.isNull()) << "no icon";
        EXPECT_EQ(icon, ProgramIcon(icon.size())) << "not the program's icon";
    }

    // Opens a window, checks it once it is managed and destroys it.
    void Visit(const Opener& o) {
        SCOPED_TRACE(o.what);
        Watch watch;
        watch.opener = &o;
        watch.check = [&](QWidget* w, HWND hwnd) { ExpectEntry(o, w, hwnd); };
        g_watch = &watch;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, Look);
        o.open();
        const bool seen = Pump([&] { return watch.done; }, 20000);
        KillTimer(nullptr, timer);
        g_watch = nullptr;
        EXPECT_TRUE(seen) << "the window never reached the window manager";
        Pump([&] {
            HWND hwnd = nullptr;
            return !Find(o, &hwnd) || (!hwnd && !QApplication::activeModalWidget());
        });
    }

    std::wstring savedModule_;
    std::vector<QImage> icons_;
};

TEST_F(RealDesktopEntries, EveryWindowOfTheLobbyAndTheRoomIsADialogOfItsOwnerWithTheIcon) {
    rd::WindowManager wm;
    std::string why;
    ASSERT_TRUE(wm.Start(&why)) << why;
    // Privileges for the loudspeaker, the announcement and the room settings.
    GrantFromLogon({{5, 1, kLevel5, 0}, {17, 1, kLevel5, 0}, {23, 1, kLevel5, 0}});
    OpenLobby();
    lobby->ShowWindow(true, true);
    EnterRoom(1, {Member(kAlice, "alice")});
    room->ShowWindow(true, true);
    ASSERT_TRUE(
        Pump([&] { return rd::OnScreen(lobby->GetHWND()) && rd::OnScreen(room->GetHWND()); }));
    CUserObj* alice = d->m_pUserManager->FindUser(kAlice);
    ASSERT_NE(alice, nullptr);

    const auto click = [this](const wchar_t* name) {
        DuiLib::TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_CLICK;
        msg.pSender = lobby->GetPaintManager().FindControl(name);
        ASSERT_NE(msg.pSender, nullptr)
            << "no control " << QString::fromWCharArray(name).toStdString();
        lobby->Notify(msg);
    };
    // Opens the personal settings and runs one of its own dialogs.
    const auto inSettings = [](void (CWndUserSetting::*run)()) {
        OpenUserSettingWindow();
        CWndUserSetting* settings = theApp.m_pWndUserSetting;
        ASSERT_NE(settings, nullptr);
        (settings->*run)();
        DestroyWindow(settings->GetHWND());
    };
    const Opener openers[] = {
        // The lobby's.
        {"finder", L"UIFindFrame", false, [&] { click(L"findroom"); }},
        {"network choice", L"UINETWORKCHOOSE", false, [&] { click(L"top10"); }},
        {"about", L"UIWndAboutUS", false,
         [&] { SendMessageW(lobby->GetHWND(), WM_COMMAND, kTrayAbout, 0); }},
        {"game page", L"UIFindFrame", false,
         [&] { lobby->OpenGameWindow(L"about:blank", L"game"); }},
        {"skin chooser", L"UISelSkinFrame", true, [&] { click(L"selskin"); }},
        {"personal settings", L"UIUserSetting", true, [&] { click(L"mysettingbtn"); }},
        {"camera chooser", L"UIUserSettingVideoFrame", false,
         [&] { inSettings(&CWndUserSetting::RunCameraDialog); }},
        {"face chooser", L"UIUserFace", false, [&] { inSettings(&CWndUserSetting::ChooseFace); }},
        // The room's.
        {"audio settings", L"UIRoomAudioSetting", false, [&] { room->ShowAudioSettingWnd(); }},
        {"room network choice", L"UINETWORKCHOOSE", false, [&] { room->ShowNetworkChoose(); }},
        {"seal picker", L"UIWndUserSeal", false, [&] { room->ShowSealWnd(kAlice); }},
        {"treasure box", L"UIWndBaoxiangOpen", false, [&] { room->ShowBaoxiangOpenWnd(); }},
        {"icon help", L"UIIconHelp", false, [&] { room->ShowIconHelpWnd(); }},
        {"top-up", L"UIGetPaid", false, [&] { room->ShowGetPaidWnd(); }},
        {"auto-chat", L"UIRoomAutoChat", false, [&] { room->ShowAutoChatWnd(); }},
        {"account", L"UIMyAccount", false, [&] { room->ShowAccountWnd(); }},
        {"spectators", L"UIQunshua", false,
         [&] {
             d->GetLocalUser()->flags |= USER_FLAG_VIP_MIC;
             room->ShowLookMeWnd();
         }},
        {"loudspeaker", L"UISendLaba", false, [&] { room->ShowLabaWnd(); }},
        {"announcement", L"UISendGonggao", false, [&] { room->ShowGonggaoWnd(); }},
        {"group gift", L"UIQunshua", false, [&] { room->ShowGroupGiftWnd(); }},
        {"room settings", L"UIRoomSetting", false, [&] { room->ShowRoomSettingWnd(); }},
        {"user information", L"UIUserInfo", false, [&] { room->ShowUserInfoWnd(kAlice); }},
        {"violation", L"UIRoomSetting", false, [&] { room->ShowViolationWnd(kAlice); }},
        {"exchange", L"UIRoomSetting", false, [&] { room->ShowExchangeWnd(); }},
        {"word gift", L"UIWndWordGift", false, [&] { room->OnShowWordGiftWnd(kAlice); }},
        {"emoticon picker", L"UIEmotionFrame", false, [&] { room->ShowChatEmotion(); }},
        {"private video", L"UIPopupVideo", false, [&] { room->OpenUserVideoWnd(alice, false); }},
        {"font chooser", nullptr, false, [&] { room->ChooseChatFont(); }},
    };
    for (const Opener& o : openers) Visit(o);
}

}  // namespace
}  // namespace roomtest
