// Answers to the room administration requests and to the private video connection
// requests of the local user.
#include <cstdio>
#include <string>

#include "facade/Strevo.h"
#include "kernel/CommKernel.h"
#include "model/UserManager.h"
#include "model/UserObj.h"
#include "room/NotifyPayload.h"
#include "room/UserVideoWndMgr.h"
#include "room/RoomSession.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"
#include "win32/text.h"

using roomsession::FindRoom;

namespace {

// Each code is handed to NotifyPayload together with the raw payload, and a handler uses the
// payload only when Valid() accepts it under that code.
constexpr uint16_t kSeeUserIpAnswer = 88;
constexpr uint16_t kConnMediaRespAnswer = 70;
constexpr uint16_t kConnMediaErrAnswer = 71;

// One text for result 0, another for the rest.
void HintByResult(CWndRoom& room, int result, const wchar_t* ok, const wchar_t* failed) {
    room.InsertHintLine(1, 1, result == 0 ? ok : failed);
}

}  // namespace

void CWndRoom::OnSetRoomNoticeResp(int result) {
    HintByResult(*this, result, L"修改房间公告成功!", L"修改房间公告失败!");
}

void CWndRoom::OnSetRoomInfoResp(int result) {
    HintByResult(*this, result, L"修改房间信息成功!", L"修改房间信息失败!");
}

void CWndRoom::OnSetRoomOpStatusResp(int result) {
    HintByResult(*this, result, L"修改房间运行状态成功!", L"修改房间运行状态失败!");
}

void CWndRoom::OnOperateWaitMicResp(int result) {
    HintByResult(*this, result, L"操作成功！", L"操作失败！");
}

void CWndRoom::OnSetUserPwdResp(int result) {
    HintByResult(*this, result, L"密码修改成功!", L"密码修改失败!");
}

// The text follows the new state rather than a result code, so this answer never produces a
// failure hint: nonzero reports the feature as switched on, zero as cancelled.
void CWndRoom::OnForbidInviteUpMicResp(int state) {
    InsertHintLine(1, 1, state != 0 ? L"开启防抱麦功能成功!" : L"取消防抱麦功能成功!");
}

void CWndRoom::OnUpWaitMicLimitExceeded() {
    InsertHintLine(1, 1, L"超出排麦限制次数,排麦失败！");
}

void CWndRoom::OnUpWaitMicOk() {
    InsertHintLine(1, 1, L"排麦成功！");
}

void CWndRoom::OnWaitMicLimitChanged() {
    InsertHintLine(1, 1, L"房间排麦人数限制更新！");
}

void CWndRoom::OnWaitMicLimitSetOk() {
    InsertHintLine(1, 1, L"修改成功！");
}

void CWndRoom::OnSeeUserIpResp(const char* payload) {
    const NotifyPayload p(payload, kSeeUserIpAnswer);
    if (!p.Valid()) return;
    // The address is the text read by TailText(12), converted from ANSI to wide characters before
    // it is formatted with %ls next to the user id read by I32(8).
    const std::wstring address = winplat::AnsiToWide(p.TailText(12));
    InsertHintLine(
        1, 1, winplat::FormatText(L"用户 %d 的IP地址为: %ls", p.I32(8), address.c_str()).c_str());
}

void CWndRoom::OnConnMediaResp(const char* payload) {
    const NotifyPayload p(payload, kConnMediaRespAnswer);
    CCommKernelData* data = KernelData();
    // An answer is ignored when it is malformed, when kernel data is missing, or when I32(4) names
    // someone other than the local user.
    if (!p.Valid() || !data || p.I32(4) != data->GetLocalUser()->userId) return;
    const int userId = p.I32(8);
    // Each acceptance may open a window of several megabytes: only one the local user
    // still waits for is taken.
    if (m_media.m_connAsked.erase(userId) == 0) {
        __log_print__("tag_room: video acceptance of user %d, who was not asked, dropped\n",
                      userId);
        return;
    }
    CUserObj* user = KnownUser(userId);
    // For an unknown user the alias stays empty, so the offline hint carries no name.
    const std::wstring alias = user ? winplat::AnsiToWide(user->alias) : std::wstring();
    if (!user) {
        InsertHintLine(1, 1, (alias + L" 不在线,不能连接视频!").c_str());
    } else if (user->flags & USER_FLAG_PUBLIC_MIC) {
        // His picture is on a public pane already.
    } else if (user->flags & USER_FLAG_VIP_MIC) {
        // The branches test the flags in the order public, VIP, secret; a user with several flags
        // takes the first matching branch, and a VIP user whose window is already open gets no
        // second window and no hint.
        if (HasUserVideoWnd(userId)) return;
        OpenUserVideoWnd(user, false);
        InsertHintLine(1, 1, (alias + L" 同意了你的连接!").c_str());
    } else if (user->flags & USER_FLAG_SECRET_MIC) {
        if (HasUserVideoWnd(userId)) {
            // This branch expects a window opened earlier by ConnectUserVideo; the streams are
            // added and subscribed for it, and without m_pStrevo the acceptance is consumed with
            // no effect.
            if (!m_pStrevo) return;
            m_pStrevo->addVideoStream(userId);
            m_pStrevo->addAudioStream(userId);
            m_pStrevo->subcribeVideoStream(userId);
            m_pStrevo->subcribeAudioStream(userId);
        } else {
            // Nobody would see the accepted connection: it is closed again.
            SendConnMediaClose(userId);
        }
    } else {
        InsertHintLine(1, 1, (alias + L" 不在麦上,不能连接视频!").c_str());
    }
}

void CWndRoom::OnConnMediaErr(const char* payload) {
    const NotifyPayload p(payload, kConnMediaErrAnswer);
    if (!p.Valid()) return;
    const int userId = p.I32(8);
    // The pending request is cleared before any check, so even a refusal about an unknown user
    // ends the wait.
    m_media.m_connAsked.erase(userId);
    CUserObj* user = KnownUser(userId);
    if (!user || !HasUserVideoWnd(userId)) return;
    // Only users on one of these three mic kinds have their media closed and the refusal shown;
    // public mic users keep their picture.
    if (!(user->flags & (USER_FLAG_VIP_MIC | USER_FLAG_SECRET_MIC | USER_FLAG_OTHER_MIC))) return;
    CloseUserMedia(userId);
    InsertHintLine(1, 1, (winplat::AnsiToWide(user->alias) + L" 拒绝了你的连接!").c_str());
}

bool CWndRoom::HasUserVideoWnd(int userId) const {
    // False when the window manager is missing.
    return m_pUserVideoWndMgr && m_pUserVideoWndMgr->HasWnd(userId);
}
