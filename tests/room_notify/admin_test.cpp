// Answers to the local user's administration requests, and the members' answers to
// his private video requests, through the lobby.
#include <cstring>
#include <string>

#include "notify_fixture.h"
#include "room/UserVideoWndMgr.h"
#include "ui_fixture.h"
#include "win32/text.h"

namespace roomtest {
namespace {

class AdminTest : public NotifyTest {};

TEST_F(AdminTest, EachAnswerWritesItsHint) {
    Join(1, {Member(kAlice, "alice")});
    struct Case {
        Bytes frame;
        const wchar_t* hint;
    } cases[] = {
        {answers::ResultAnswer(113, kRoom, 0), L"修改房间信息成功!"},
        {answers::ResultAnswer(113, kRoom, 4), L"修改房间信息失败!"},
        {answers::ResultAnswer(115, kRoom, 0), L"修改房间运行状态成功!"},
        {answers::ResultAnswer(115, kRoom, -1), L"修改房间运行状态失败!"},
        {answers::ResultAnswer(117, kRoom, 0), L"修改房间公告成功!"},
        {answers::ResultAnswer(117, kRoom, 1), L"修改房间公告失败!"},
        {answers::ResultAnswer(107, kRoom, 0), L"操作成功！"},
        {answers::ResultAnswer(107, kRoom, 2), L"操作失败！"},
        {answers::UpWaitMicAnswer(105, kRoom, kMe), L"超出排麦限制次数,排麦失败！"},
        {answers::UpWaitMicAnswer(104, kRoom, kMe), L"排麦成功！"},
        {answers::WaitMicLimitsAnswer(kRoom, kAlice, 3, 5), L"房间排麦人数限制更新！"},
        {answers::WaitMicLimitsAnswer(kRoom, kMe, 3, 5), L"修改成功！"},
        {answers::ForbidInviteAnswer(kRoom, kMe, 1), L"开启防抱麦功能成功!"},
        {answers::ForbidInviteAnswer(kRoom, kMe, 0), L"取消防抱麦功能成功!"},
        {answers::SeeUserIpAnswer(kRoom, kMe, kAlice, "10.1.2.3"),
         L"用户 501 的IP地址为: 10.1.2.3"},
        {answers::PasswordAnswer(kMe, 0, 1, "newpass"), L"密码修改成功!"},
        {answers::PasswordAnswer(kMe, 3, 1, "newpass"), L"密码修改失败!"},
    };
    for (const Case& c : cases) {
        ClearViews();
        Play({c.frame});
        EXPECT_EQ(Text(L"privtextout"), std::wstring(c.hint));
    }
}

TEST_F(AdminTest, VideoConnectionAnswersByMicrophone) {
    answers::UserEntry onPublic = Member(kAlice, "alice"), onVip = Member(kBob, "bob"),
                       onSecret = Member(kCarol, "carol"), onNone = Member(504, "dan"),
                       otherVip = Member(505, "eve");
    onPublic.flags = 0x1;
    onPublic.micIndex = 0;
    onVip.flags = 0x2;
    onSecret.flags = 0x4;
    otherVip.flags = 0x2;
    Join(1, {onPublic, onVip, onSecret, onNone, otherVip});
    // What the local user did before the answers came.
    enum class Asked { kNo, kYes, kThenClosed };
    struct Case {
        const char* what;
        int userId;  // the answering user
        Asked asked;
        std::vector<Bytes> frames;
        const wchar_t* hint;  // the whole private chat afterwards
        bool window;          // his private window open afterwards
        bool subscribed;      // his streams in the engine afterwards (a pane or a window)
        std::vector<std::pair<int, int>> requests;  // media connection (user, operation)
        size_t dropped;                             // trace lines of answers not taken
    } cases[] = {
        // Her pane asked for her picture as the list came.
        {"on a public pane already",
         kAlice,
         Asked::kNo,
         {answers::ConnMediaRespAnswer(kRoom, kMe, kAlice)},
         L"",
         false,
         true,
         {},
         0},
        {"on a VIP microphone",
         kBob,
         Asked::kYes,
         {answers::ConnMediaRespAnswer(kRoom, kMe, kBob)},
         L"bob 同意了你的连接!",
         true,
         true,
         {{kBob, 1}},
         0},
        // Nobody would see the secret microphone's picture: the connection is closed again.
        {"on a secret microphone",
         kCarol,
         Asked::kYes,
         {answers::ConnMediaRespAnswer(kRoom, kMe, kCarol)},
         L"",
         false,
         false,
         {{kCarol, 3}},
         0},
        {"on no microphone, answered twice for one request",
         504,
         Asked::kYes,
         {answers::ConnMediaRespAnswer(kRoom, kMe, 504),
          answers::ConnMediaRespAnswer(kRoom, kMe, 504)},
         L"dan 不在麦上,不能连接视频!",
         false,
         false,
         {},
         1},
        // The empty alias; the page drops the lead blank.
        {"not in the room",
         777,
         Asked::kYes,
         {answers::ConnMediaRespAnswer(kRoom, kMe, 777)},
         L"不在线,不能连接视频!",
         false,
         false,
         {},
         0},
        {"on a VIP microphone, never asked",
         505,
         Asked::kNo,
         {answers::ConnMediaRespAnswer(kRoom, kMe, 505),
          answers::ConnMediaRespAnswer(kRoom, kMe, 505)},
         L"",
         false,
         false,
         {},
         2},
        {"on a VIP microphone, closed before he answered",
         505,
         Asked::kThenClosed,
         {answers::ConnMediaRespAnswer(kRoom, kMe, 505)},
         L"",
         false,
         false,
         {},
         1},
        {"for another requester",
         kCarol,
         Asked::kNo,
         {answers::ConnMediaRespAnswer(kRoom, kAlice, kCarol)},
         L"",
         false,
         false,
         {},
         0},
        {"a refusal from a user whose window is not open",
         kCarol,
         Asked::kNo,
         {answers::ConnMediaErrAnswer(kRoom, kMe, kCarol)},
         L"",
         false,
         false,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asked != Asked::kNo) room->SendConnMediaOpen(c.userId);
        if (c.asked == Asked::kThenClosed) room->CloseUserMedia(c.userId);
        ConnRequests();
        ClearViews();
        TakeTrace();
        Play(c.frames);
        EXPECT_EQ(Text(L"privtextout"), std::wstring(c.hint));
        EXPECT_EQ(HasWindow(c.userId), c.window);
        EXPECT_EQ(Subscribed(c.userId), c.subscribed);
        EXPECT_EQ(ConnRequests(), c.requests);
        size_t dropped = 0;
        for (const std::string& line : TakeTrace())
            if (line.find("not asked") != std::string::npos) ++dropped;
        EXPECT_EQ(dropped, c.dropped);
    }
    EXPECT_EQ(room->m_pUserVideoWndMgr->GetCount(), 1) << "bob's only";
}

TEST_F(AdminTest, AnswersForAPrivateWindowAlreadyOpen) {
    answers::UserEntry onVip = Member(kBob, "bob"), onSecret = Member(kCarol, "carol");
    onVip.flags = 0x2;
    onSecret.flags = 0x4;
    Join(1, {onVip, onSecret});
    room->SendConnMediaOpen(kBob);
    ConnRequests();
    Play({answers::ConnMediaRespAnswer(kRoom, kMe, kBob)});
    ASSERT_TRUE(HasWindow(kBob));
    EXPECT_EQ(ConnRequests(), (std::vector<std::pair<int, int>>{{kBob, 1}}));
    // The secret microphone's window opens from its link, before the member answers.
    bool cancel = false;
    room->BeforeNavigate2(nullptr, L"entersecrmic:503", 0, nullptr, nullptr, nullptr, cancel);
    ASSERT_TRUE(HasWindow(kCarol));
    EXPECT_FALSE(Subscribed(kCarol)) << "not before he agrees";
    EXPECT_EQ(ConnRequests(), (std::vector<std::pair<int, int>>{{kCarol, 1}}));

    struct Case {
        Bytes frame;
        const wchar_t* hint;  // the whole private chat afterwards
        int userId;
        bool window;
        bool subscribed;
        std::vector<std::pair<int, int>> requests;
    } cases[] = {
        // A second acceptance changes nothing.
        {answers::ConnMediaRespAnswer(kRoom, kMe, kBob), L"", kBob, true, true, {}},
        {answers::ConnMediaRespAnswer(kRoom, kMe, kCarol), L"", kCarol, true, true, {}},
        {answers::ConnMediaErrAnswer(kRoom, kMe, kBob),
         L"bob 拒绝了你的连接!",
         kBob,
         false,
         false,
         {{kBob, 3}}},
        // His window is gone already.
        {answers::ConnMediaErrAnswer(kRoom, kMe, kBob), L"", kBob, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        ClearViews();
        Play({c.frame});
        EXPECT_EQ(Text(L"privtextout"), std::wstring(c.hint));
        EXPECT_EQ(HasWindow(c.userId), c.window);
        EXPECT_EQ(Subscribed(c.userId), c.subscribed);
        EXPECT_EQ(ConnRequests(), c.requests);
    }
    EXPECT_EQ(room->m_pUserVideoWndMgr->GetCount(), 1) << "one window each, carol's left";

    // Her link again, and bob's (whose privilege the local user lacks) once his window is
    // open again: the open windows stay as they are, nothing is asked, nothing written.
    room->SendConnMediaOpen(kBob);
    Play({answers::ConnMediaRespAnswer(kRoom, kMe, kBob)});
    ConnRequests();
    ClearViews();
    for (const wchar_t* link : {L"entersecrmic:503", L"entervipmic:502"}) {
        SCOPED_TRACE(winplat::WideToUtf8(link));
        room->BeforeNavigate2(nullptr, link, 0, nullptr, nullptr, nullptr, cancel);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(Text(L"privtextout"), L"");
        EXPECT_TRUE(ConnRequests().empty());
    }
    // The "连接视频" command for either of them the same.
    for (int id : {kCarol, kBob}) {
        SCOPED_TRACE(id);
        room->m_nSelUserId = id;
        ::SendMessageW(room->GetHWND(), WM_COMMAND, 13914, 0);
        EXPECT_EQ(Text(L"privtextout"), L"");
        EXPECT_TRUE(ConnRequests().empty());
    }
    EXPECT_EQ(room->m_pUserVideoWndMgr->GetCount(), 2);
}

}  // namespace
}  // namespace roomtest
