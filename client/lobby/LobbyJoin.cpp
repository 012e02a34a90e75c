// Joining and leaving rooms, the join answers and the short lobby-server session.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/ClientApp.h"
#include "app/TrustedGates.h"
#include "controls/KernelData.h"
#include "controls/RoomLink.h"
#include "kernel/CommKernel.h"
#include "lobby/AnsiText.h"
#include "lobby/LobbyPrompts.h"
#include "lobby/RoomEntryDialogs.h"
#include "lobby/RoomWindowSeam.h"
#include "lobby/WndLobby.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"

using namespace DuiLib;

namespace {

// WS_VISIBLE | WS_OVERLAPPEDWINDOW
constexpr DWORD kRoomWindowStyle = 0x10CF0000;
constexpr int kRoomWindowWidth = 800;
constexpr int kRoomWindowHeight = 600;
// Seconds without lobby-server traffic after which the session is closed.
constexpr long kSessionIdleSeconds = 9;

// The kernel singleton, used for every send and disconnect in this file.
CCommKernel* Kernel() {
    return CCommKernel::GetInstance();
}

// Whole seconds, truncated to long; only differences between two readings are used.
long NowSeconds() {
    return static_cast<long>(_time64(nullptr));
}

// memcpy reads the four bytes at any alignment in host byte order; the caller must know the
// payload reaches offset + 4.
int32_t ReadI32(const char* payload, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, payload + offset, sizeof(v));
    return v;
}

// A gate counts as given when the first character of its host is not NUL; the index must lie
// inside the gate table.
bool GateFilled(int index) {
    CCommKernelData* data = KernelData();
    return data && data->m_pRoomGateTable && data->m_pRoomGateTable[index].szHost[0] != '\0';
}

}  // namespace

// Only one join runs at a time: while the wait window is open, any further call does nothing.
void CWndLobby::JoinRoom(int roomId, int flag, const wchar_t* gateAddr) {
    if (m_pWaitJoinWnd) return;
    CCommKernelData* data = KernelData();
    if (!data) return;
    // The join request carries the password: it goes to trusted gates only, whoever
    // asked (the link's reader decided and learnt the gate already).
    const auto gates = ParseRoomGateList(gateAddr ? gateAddr : L"");
    if (!gates || !IsTrustedGateList(*gates)) {
        LogPrintUtf8("tag_lobby: 房间入口不可信, 不进入.\n");
        return;
    }
    bool left = false;
    // Asking again for the room already open brings its window forward and minimises the lobby,
    // without sending any request.
    if (IRoomWindow* room = CurrentRoomWindow()) {
        if (room->GetRoomId() == roomId) {
            room->Window()->ShowWindow(true, true);
            ::BringWindowToTop(room->Window()->GetHWND());
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            return;
        }
        // Any other open room is left first; the request is then sent later from OnTimer on
        // kJoinAfterLeaveTimer rather than at once.
        LeaveCurrentRoom();
        ShowLobbyAgain();
        left = true;
    }

    auto* wait = new CWndWaitJoinRoom;
    wait->SetOwnerSlot(&m_pWaitJoinWnd);
    m_pWaitJoinWnd = wait;
    if (wait->Create(m_hWnd, L"", WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 0, 0)) {
        wait->CenterWindow();
    } else if (m_pWaitJoinWnd == wait) {
        m_pWaitJoinWnd = nullptr;
        delete wait;
    }

    // The gate text is cut on whole characters to at most 255 bytes in the kernel code page.
    std::string gate = AnsiPrefix(gates->text.c_str(), KernelCodePage(), 255);
    data->SetRoomGateAddr(&gate[0]);
    tag_JoinRoomUserData* join = data->GetCurJoinRoomUserData();
    // The record is cleared before filling, so fields not set here go out as zero.
    std::memset(join, 0, sizeof(*join));
    join->nReserved = data->GetLocalUser()->userId;
    join->nRoomId = roomId;
    join->nValue2 = flag;

    if (left)
        ::SetTimer(m_hWnd, kJoinAfterLeaveTimer, kJoinAfterLeaveMs, nullptr);
    else
        SendJoinRoomReq();
}

void CWndLobby::SendJoinRoomReq() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // Room server answers are routed to this window, where OnJoinOk and OnJoinFailed handle them.
    Kernel()->SetNotifyWnd(SERVER_TYPE_ROOM, m_hWnd);
    // Choice 1 takes the second gate, but a link may have given only one.
    int index = data->m_UserEnv.m_nNetType == 1 && GateFilled(1) ? 1 : 0;
    Kernel()->SendMsg_JoinRoomReq2(index);
    LogPrintUtf8("tag_logon: step1: 正在连接房间服务器...\n");
    // A rejoin sets no pending flag and no time-out; the answers recognise it by m_nRejoin
    // instead.
    if (!m_nRejoin) {
        m_bJoinPending = true;
        ::SetTimer(m_hWnd, kJoinTimeoutTimer, kJoinTimeoutMs, nullptr);
    }
}

// Reuses the gate and join record from the last JoinRoom and marks the answer as belonging to a
// rejoin.
void CWndLobby::RejoinRoom() {
    m_nRejoin = 1;
    SendJoinRoomReq();
}

void CWndLobby::CloseWaitWindow() {
    if (m_pWaitJoinWnd) m_pWaitJoinWnd->Close(1);
}

void CWndLobby::CloseRoomConnection() {
    Kernel()->DisconnectServer(SERVER_TYPE_ROOM);
}

void CWndLobby::LeaveCurrentRoom() {
    if (IRoomWindow* room = CurrentRoomWindow()) {
        // The exit request goes out while the room connection is still open; a room id of 0 sends
        // none.
        if (room->GetRoomId() != 0) Kernel()->SendMsg_ExitRoomReq(room->GetRoomId());
        room->StopAllMedia();
        SetCurrentRoomWindow(nullptr);
        room->Window()->Close(1);
    }
    CloseRoomConnection();
    CCommKernelData* data = KernelData();
    if (!data) return;
    // The whole program folder: a cut one would put the file somewhere else.
    int n = WideCharToMultiByte(KernelCodePage(), 0, theApp.GetAppPath(), -1, nullptr, 0, nullptr,
                                nullptr);
    std::string folder(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(KernelCodePage(), 0, theApp.GetAppPath(), -1, &folder[0], n, nullptr,
                            nullptr);
    data->m_FriendMgr.SaveClosedFriend(&folder[0], data->GetLocalUser()->userId);
}

// Clearing the pending flag makes any answer that arrives later close its own connection.
void CWndLobby::OnJoinTimeout() {
    m_bJoinPending = false;
    CloseRoomConnection();
    ::KillTimer(m_hWnd, kJoinTimeoutTimer);
    CloseWaitWindow();
}

void CWndLobby::OnJoinConnectError() {
    // During a rejoin, connect errors are ignored here; the join answers decide the outcome.
    if (m_nRejoin) return;
    m_bJoinPending = false;
    ::KillTimer(m_hWnd, kJoinTimeoutTimer);
    CloseWaitWindow();
    ShowLobbyMessage(m_hWnd, L"房间服务器连接失败,请稍后重试...");
}

void CWndLobby::OnJoinOk(int roomId, char*) {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // An answer that arrives after the time-out or a refusal has no join to
    // complete: its connection is closed rather than a window opened on it.
    if (!m_bJoinPending && !m_nRejoin) {
        CloseRoomConnection();
        return;
    }
    CRoomObj* room = data->m_pRoomManager ? data->m_pRoomManager->FindRoom(roomId) : nullptr;
    // The local user's flags are reset on every accepted join, whether it is a first join or a
    // rejoin.
    data->GetLocalUser()->flags = 0;
    LogPrintUtf8("tag_logon: step1: 加入房间成功...\n");
    if (m_nRejoin) {
        // A rejoin reuses the open room window; if that window is gone, the new connection is
        // dropped.
        if (IRoomWindow* w = CurrentRoomWindow())
            w->InitRoom(roomId);
        else
            CloseRoomConnection();
    } else {
        m_bJoinPending = false;
        IRoomWindow* w = NewRoomWindow();
        if (w) {
            // The room kind is the low 16 bits of baseInfoD, or 0 when the room is not in the
            // manager.
            w->SetRoomKind(room ? static_cast<uint16_t>(room->baseInfoD) : 0);
            std::wstring name =
                room ? WideFromAnsi(room->roomName, KernelCodePage()) : std::wstring();
            std::wstring title = L"[房间:" + name + L"]";
            if (w->Window()->Create(nullptr, title.c_str(), kRoomWindowStyle, 0, 0, 0,
                                    kRoomWindowWidth, kRoomWindowHeight)) {
                w->Window()->CenterWindow();
                w->InitRoom(roomId);
                SetCurrentRoomWindow(w);
                ::BringWindowToTop(w->Window()->GetHWND());
                w->InsertHintLine(1, 1, L"正在与房间建立连接...");
                ::ShowWindow(m_hWnd, SW_MINIMIZE);
            } else {
                // A window that cannot be created falls through to the close below, so no
                // connection is left without a room.
                w = nullptr;
            }
        }
        if (!w) CloseRoomConnection();
        ::KillTimer(m_hWnd, kJoinTimeoutTimer);
        CloseWaitWindow();
    }
    // The rejoin mark is cleared whether the rejoin reused a window or closed the connection.
    m_nRejoin = 0;
}

void CWndLobby::OnJoinFailed(char* payload) {
    // The error code sits at offset 8; with no payload it is 0 and falls through to the generic
    // message.
    int code = payload ? ReadI32(payload, 8) : 0;
    // A failed rejoin closes the room window and returns to the lobby, whatever the code.
    if (m_nRejoin) {
        CloseRoomConnection();
        if (IRoomWindow* room = CurrentRoomWindow()) {
            SetCurrentRoomWindow(nullptr);
            room->Window()->Close(1);
        }
        ShowLobbyAgain();
        ::SetForegroundWindow(m_hWnd);
        m_nRejoin = 0;
        ShowLobbyMessage(m_hWnd, L"重连房间出现错误,关闭房间！");
        return;
    }
    // A refusal after the time-out has no join waiting for it, so only its connection is closed.
    if (!m_bJoinPending) {
        CloseRoomConnection();
        return;
    }
    m_bJoinPending = false;
    ::KillTimer(m_hWnd, kJoinTimeoutTimer);
    CloseWaitWindow();
    // 201 opens the password prompt modally on the stack; m_pRoomPwdWnd points at it only while
    // ShowModal runs, so a second 201 in that time is ignored.
    if (code == 201) {
        if (m_pRoomPwdWnd) return;
        CWndRoomPwd prompt;
        m_pRoomPwdWnd = &prompt;
        if (prompt.Create(m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0)) {
            prompt.CenterWindow();
            prompt.ShowModal();
        }
        m_pRoomPwdWnd = nullptr;
        return;
    }
    if (code == 101) {
        ShowLobbyMessage(m_hWnd, L"你被禁止进入该房间,详情请去10000房间咨询!");
    } else if (code == 203) {
        ShowLobbyMessage(m_hWnd, L"房间密码错误!");
    } else {
        ShowLobbyMessage(m_hWnd, winplat::FormatText(L"错误Id:%d，登陆房间失败", code).c_str());
    }
}

void CWndLobby::OnKickedOut(char* payload) {
    CCommKernelData* data = KernelData();
    if (!payload || !data) return;
    // Payload layout: room id at 0, actor at 4, target at 8, reason at 12 and a flag byte at 16.
    int roomId = ReadI32(payload, 0);
    int actor = ReadI32(payload, 4);
    int target = ReadI32(payload, 8);
    int reason = ReadI32(payload, 12);
    int flag = static_cast<unsigned char>(payload[16]);
    IRoomWindow* room = CurrentRoomWindow();
    // Reason 107 names the room from the payload; any other reason names the actor and the open
    // room, or the kernel's current room when none is open.
    const std::wstring text =
        reason == 107 ? winplat::FormatText(L"号码重复登陆,你被挤出了 %d 房间.", roomId)
                      : winplat::FormatText(L"您被 %d 踢出了 %d 房间.", actor,
                                            room ? room->GetRoomId() : data->m_nCurRoomId);
    // Only the local user's own kick closes the room; a kick of anyone else is passed to the open
    // room.
    if (target == data->GetLocalUser()->userId) {
        LeaveCurrentRoom();
        // The lobby was minimised while the room was open: it comes back restored.
        ShowLobbyAgain();
        ShowLobbyMessage(m_hWnd, text.c_str());
    } else if (room) {
        room->OnUserKickedOut(actor, target, reason, flag);
    }
}

void CWndLobby::SendSetUserPwdReq(tag_CMDSetUserPwdReq* record) {
    ::KillTimer(m_hWnd, kSessionCheckTimer);
    Kernel()->SetNotifyWnd(SERVER_TYPE_LOBBY, m_hWnd);
    Kernel()->SendMsg_SetUserPwdReq2(record, 0);
    m_tLastLobbyTraffic = NowSeconds();
    ::SetTimer(m_hWnd, kSessionCheckTimer, kSessionCheckMs, nullptr);
    LogPrintUtf8("tag_lobby: 发送用户设置密码请求 ,连接lobby_svr! 创建CheckCloseLobbySvr定时器.");
}

void CWndLobby::SendSetUserProfileReq(tag_CMDSetUserProfileReq* record) {
    ::KillTimer(m_hWnd, kSessionCheckTimer);
    Kernel()->SetNotifyWnd(SERVER_TYPE_LOBBY, m_hWnd);
    Kernel()->SendMsg_SetUserProfileReq2(record, 0);
    m_tLastLobbyTraffic = NowSeconds();
    ::SetTimer(m_hWnd, kSessionCheckTimer, kSessionCheckMs, nullptr);
    LogPrintUtf8("tag_lobby: 发送用户设置信息请求 ,连接lobby_svr!创建CheckCloseLobbySvr定时器.");
}

void CWndLobby::CloseLobbySession() {
    ::KillTimer(m_hWnd, kSessionCheckTimer);
    Kernel()->DisconnectServer(SERVER_TYPE_LOBBY);
    LogPrintUtf8("tag_lobby: 关闭lobby_svr 链接! 关闭CheckCloseLobbySvr 定时器.");
}

// With the last traffic at 100 s, a tick at 109 keeps the session and a tick at 110 closes it,
// since 10 > 9.
void CWndLobby::OnSessionTick() {
    if (NowSeconds() - m_tLastLobbyTraffic > kSessionIdleSeconds) CloseLobbySession();
}

void CWndLobby::OnProfileAnswer(char*) {
    CCommKernelData* data = KernelData();
    // Every lobby answer refreshes the stamp, which postpones the idle close.
    m_tLastLobbyTraffic = NowSeconds();
    ShowMyInfo();
    if (IRoomWindow* room = CurrentRoomWindow()) {
        room->UpdateMyInfo();
        if (data) {
            CUserObj* me = data->GetLocalUser();
            // The own row shows the new face and alias with the header, without waiting
            // for the room server to echo the change.
            room->OnUserAliasChanged(me->userId);
            tag_CMDUserAliasState record;
            std::memset(&record, 0, sizeof(record));
            record.roomId = room->GetRoomId();
            record.userId = me->userId;
            record.faceId = me->faceId;
            // The alias field may have no room for a NUL: copied bounded.
            SetFixedFieldText(record.alias, sizeof(record.alias), me->alias.c_str());
            Kernel()->SendMsg_ChangeUserAliasStateReq(&record);
        }
    }
    LogPrintUtf8("tag_lobby: recv 设置用户信息响应, 延迟lobby session 挂断时间.");
}

void CWndLobby::OnPasswordAnswer(char* payload) {
    CCommKernelData* data = KernelData();
    m_tLastLobbyTraffic = NowSeconds();
    LogPrintUtf8("tag_lobby: recv 设置用户密码信息响应, 延迟lobby session 挂断时间.");
    if (!payload || !data) return;
    int userId = ReadI32(payload, 0);
    // User id at 0, result at 8 and a flag at 12; the 16-byte password at 13 is stored only for
    // result 0, the local user and flag 1.
    int result = ReadI32(payload, 8);
    unsigned char flag = static_cast<unsigned char>(payload[12]);
    CUserObj* me = data->GetLocalUser();
    if (result == 0 && userId == me->userId && flag == 1)
        me->password = FixedFieldText(payload + 13, 16);
    if (IRoomWindow* room = CurrentRoomWindow())
        room->OnSetUserPwdResp(result);
    else  // the room's hint line is not there to tell it
        ShowLobbyMessage(m_hWnd, result == 0 ? L"密码修改成功!" : L"密码修改失败!");
}

// kFirstSessionCheckTimer and kJoinAfterLeaveTimer fire once and are killed before acting;
// kSessionCheckTimer repeats until CloseLobbySession kills it, and OnJoinTimeout kills its own
// timer.
void CWndLobby::OnTimer(UINT_PTR id) {
    switch (id) {
        case kJoinTimeoutTimer:
            OnJoinTimeout();
            break;
        case kFirstSessionCheckTimer:
            ::KillTimer(m_hWnd, kFirstSessionCheckTimer);
            OnSessionTick();
            break;
        case kSessionCheckTimer:
            OnSessionTick();
            break;
        case kJoinAfterLeaveTimer:
            ::KillTimer(m_hWnd, kJoinAfterLeaveTimer);
            SendJoinRoomReq();
            break;
        default:
            break;
    }
}
