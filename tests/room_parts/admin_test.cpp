// Managers, addresses, kicks, black lists and the settings' door, against the fake room.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_room.h"
#include "room/RoomAdmin.h"
#include "util/ErrorMessage.h"
#include "win32/text.h"

namespace roomtest {
namespace {

// Drives RoomAdmin against a FakeRoom that holds a plain member, a guest, a manager and a
// temporary manager. For each action it checks which protocol line reaches the fake room and which
// hint the user is shown. The loops read NewSent and NewHints after every case and expect only
// that case's output, so they rely on both reporting only what arrived since the last read. The
// privilege test turns allowAll off, so RoomAdmin must ask for a privilege and is refused until
// that one action is put in granted.
constexpr int kAlice = 501;
constexpr int kGuest = 503;
constexpr int kManager = 504;
constexpr int kTempManager = 505;

class AdminTest : public ::testing::Test {
protected:
    // The guest gets a third argument of 1, which the Appoint cases expect to make it refused as a
    // guest. The manager's role comes from roomMgrLevel and the temporary manager's from a flag,
    // and Appoint and Dismiss treat both as managers.
    void SetUp() override {
        room.AddMember(kAlice, "alice");
        room.AddMember(kGuest, "guest", 1);
        room.AddMember(kManager, "manager").roomMgrLevel = ROOM_MGR_MANAGER;
        room.AddMember(kTempManager, "temp").flags = USER_FLAG_TEMP_MANAGER;
    }

    FakeRoom room;
    RoomAdmin admin{room};
};

TEST_F(AdminTest, AppointingAndDismissingManagers) {
    // A null sent or hint means the case must produce no line or no hint at all.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* sent;  // null: nothing
        const wchar_t* hint;
    };
    // Appoint's second argument is the kind and ends up as the last number of the priority line: 1
    // for manager, 2 for temporary manager. Kind 3 and an id not in the room are dropped with no
    // line and no hint. A temporary manager may be raised to manager but not appointed temporary
    // again. Dismiss sends 2 before the kind, 1 for a manager and 2 for a temporary manager.
    const Case cases[] = {
        {"a member as manager", [&] { admin.Appoint(kAlice, 1); }, "priority 501 1 1",
         L"任命管理员请求已发出，等待服务器响应"},
        {"a member as temporary manager", [&] { admin.Appoint(kAlice, 2); }, "priority 501 1 2",
         L"任命管理员请求已发出，等待服务器响应"},
        {"a guest", [&] { admin.Appoint(kGuest, 1); }, nullptr,
         L"游客和注册用户不能任命为管理员或临时管理员！"},
        {"a manager again", [&] { admin.Appoint(kManager, 1); }, nullptr,
         L"对方已经是房间管理员,不能再次被任命！"},
        {"a temporary manager made manager", [&] { admin.Appoint(kTempManager, 1); },
         "priority 505 1 1", L"任命管理员请求已发出，等待服务器响应"},
        {"a temporary manager again", [&] { admin.Appoint(kTempManager, 2); }, nullptr,
         L"对方已经是房间管理员,不能再次被任命！"},
        {"an unknown kind", [&] { admin.Appoint(kAlice, 3); }, nullptr, nullptr},
        {"someone not in the room", [&] { admin.Appoint(999, 1); }, nullptr, nullptr},
        {"dismissing a manager", [&] { admin.Dismiss(kManager); }, "priority 504 2 1", nullptr},
        {"dismissing a temporary manager", [&] { admin.Dismiss(kTempManager); }, "priority 505 2 2",
         nullptr},
        {"dismissing a member", [&] { admin.Dismiss(kAlice); }, nullptr,
         L"对方不是正管或临管,不能卸除管理员权限！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        const std::vector<std::string> sent = room.NewSent();
        if (c.sent)
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
        else
            EXPECT_TRUE(sent.empty());
        const std::wstring told = room.NewHints();
        // A null hint is compared as an empty string, and the UTF-8 text only makes a failing wide
        // string readable in the log.
        EXPECT_EQ(told, c.hint ? c.hint : L"") << winplat::WideToUtf8(told);
    }
}

// Each action asks its own privilege once, and a refusal sends nothing.
TEST_F(AdminTest, EachActionAsksItsOwnPrivilege) {
    CUserObj* alice = room.room.FindUser(kAlice);
    struct Case {
        const char* what;
        std::function<void()> act;
        RoomAction privilege;
        const char* sent;
    };
    const Case cases[] = {
        {"appoint", [&] { admin.Appoint(kAlice, 1); }, RoomAction::AppointManager,
         "priority 501 1 1"},
        {"appoint temporary", [&] { admin.Appoint(kAlice, 2); }, RoomAction::AppointTempManager,
         "priority 501 1 2"},
        {"address", [&] { admin.SeeAddress(alice); }, RoomAction::SeeUserIp, "see ip 501"},
        {"kick", [&] { admin.KickOut(alice); }, RoomAction::KickOut, "kick 501"},
        {"site black list", [&] { admin.BlackList(kAlice, true); }, RoomAction::SiteBlackList,
         "black list 501 2"},
    };
    // With allowAll off only actions in granted pass, so each case's first act must be refused and
    // its second, after granting just its own privilege, must send.
    room.allowAll = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.asked.clear();
        c.act();
        // Exactly one ask, and of this case's privilege; asking twice or asking another action
        // fails here.
        EXPECT_EQ(room.asked, std::vector<RoomAction>{c.privilege});
        EXPECT_TRUE(room.NewSent().empty());
        // The refusal hint needs only to contain the first m_szErrText entry, so text around it is
        // allowed.
        EXPECT_NE(room.NewHints().find(CErrorMessage::m_szErrText[0]), std::wstring::npos);
        room.granted = {c.privilege};
        c.act();
        EXPECT_EQ(room.NewSent(), std::vector<std::string>{c.sent});
        // The granted call's hint is read and ignored so it is not counted against the next case.
        room.NewHints();
        room.granted.clear();
    }
    // The room's own list is the server's to refuse.
    room.asked.clear();
    // false means the room's own list: no privilege is asked and the line ends in 1, while the
    // site list (true) asks SiteBlackList and ends in 2.
    admin.BlackList(kAlice, false);
    EXPECT_TRUE(room.asked.empty());
    EXPECT_EQ(room.NewSent(), std::vector<std::string>{"black list 501 1"});
    // Nobody selected: refused without asking.
    admin.KickOut(nullptr);
    admin.SeeAddress(nullptr);
    // A null user must be turned away before any privilege is asked.
    EXPECT_TRUE(room.asked.empty());
    EXPECT_TRUE(room.NewSent().empty());
}

TEST_F(AdminTest, TheSettingsOpenOnlyForThoseWhoMayOpenThem) {
    room.allowAll = false;
    EXPECT_FALSE(admin.MayOpenSettings());
    // Here the refusal hint must equal the first m_szErrText entry exactly.
    EXPECT_EQ(room.NewHints(), CErrorMessage::m_szErrText[0]);
    room.granted = {RoomAction::RoomSettings};
    EXPECT_TRUE(admin.MayOpenSettings());
    EXPECT_TRUE(room.NewHints().empty());
    // asked is never cleared in this test, so the two calls leave one RoomSettings entry each.
    EXPECT_EQ(room.asked,
              (std::vector<RoomAction>{RoomAction::RoomSettings, RoomAction::RoomSettings}));
}

}  // namespace
}  // namespace roomtest
