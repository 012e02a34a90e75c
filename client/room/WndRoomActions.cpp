// What the local user asks for in the room: microphones, the queue, managers, gifts
// from the gift panel, colour strips, quick phrases, collecting the room, and the
// dialogs that belong to the room.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/RoomActions.h"
#include "catalogs/CaitiaoManager.h"
#include "catalogs/GiftManager.h"
#include "controls/ChatRecord.h"
#include "dialogs/WndGiftInfo.h"
#include "dialogs/WndQunshua.h"
#include "dialogs/WndQunshuaOK.h"
#include "dialogs/WndSendGonggao.h"
#include "dialogs/WndSendLaba.h"
#include "dialogs/WndSendWordGift.h"
#include "kernel/CommKernel.h"
#include "kernel/dispatch/Dispatch.h"
#include "room/RoomRefusals.h"
#include "room/RoomSession.h"
#include "room/WndRoom.h"
#include "util/ErrorMessage.h"
#include "win32/clock.h"
#include "win32/loop.h"
#include "win32/text.h"

using namespace DuiLib;
using namespace roomsession;

namespace {

constexpr int kCountdownPanes = 3;
constexpr UINT kMicCountdownMs = 500;

// Whether a timed turn runs on one of the panes that show a countdown.
bool CountdownRuns(const CRoomObj* room) {
    for (int i = 0; room && i < kCountdownPanes; ++i)
        if (room->pubMics[i].userId != 0 && room->pubMics[i].micType > 0) return true;
    return false;
}

int SelectedTag(CComboUI* combo) {
    if (!combo) return 0;
    const int sel = combo->GetCurSel();
    CControlUI* item = sel >= 0 ? combo->GetItemAt(sel) : nullptr;
    return item ? static_cast<int>(item->GetTag()) : 0;
}

}  // namespace

// ----- Microphones

void CWndRoom::TakeMic(int kind, int index) {
    if (!m_mics.MayTake(kind)) return;
    BuildCaptureGraphs();
    RequestMyMic(kind, index);
}

void CWndRoom::JoinWaitMic() {
    m_mics.JoinQueue();
}

void CWndRoom::OperateWaitMic(int userId, int occurrence, int operation) {
    m_mics.OperateQueue(userId, occurrence, operation);
}

void CWndRoom::SetPaneMicType(int pane, int micType) {
    m_mics.SetPaneKind(pane, micType);
}

void CWndRoom::PutUserOnPubMic(int pane, int userId) {
    m_mics.PutOnPane(pane, userId);
}

void CWndRoom::ExtendPaneMicTime(int pane, int minutes) {
    m_mics.ExtendPaneTime(pane, minutes);
}

bool CWndRoom::PaneMicTimed(int pane) const {
    return m_mics.PaneTimed(pane);
}

void CWndRoom::MicCountdownTick() {
    CRoomObj* room = FindRoom(m_nRoomId);
    if (!m_bLoggedIn || !room) return;
    const int32_t now = comm::dispatch::Now();
    const int myId = Me()->userId;
    for (int i = 0; i < kCountdownPanes; ++i) {
        const tag_PubMicInfo& mic = room->pubMics[i];
        wchar_t text[32] = {};
        if (mic.userId != 0 && mic.micType > 0) {
            const int64_t left = static_cast<int64_t>(mic.micTime) + mic.startTime - now;
            const int64_t shown = left > 0 ? left : 0;
            std::swprintf(text, 32, L"%02d:%02d", static_cast<int>(shown / 60),
                          static_cast<int>(shown % 60));
            SetPubMicTitle(i, text);
            // One leave request per turn: the answer takes longer than a tick.
            if (left <= 0 && mic.userId == myId && m_micLeaveAsked[i] != mic.startTime) {
                m_micLeaveAsked[i] = mic.startTime;
                LeaveMyMic();
            }
        } else if (mic.userId == 0 && mic.micType > 0) {
            std::swprintf(text, 32, L"%02d:00", static_cast<int>(mic.micType));
            SetPubMicTitle(i, text);
        }
    }
    // The titles of turns that ended are written: nothing is left to count down.
    if (!CountdownRuns(room)) ::KillTimer(m_hWnd, kTimerMicCountdown);
}

void CWndRoom::StartMicCountdown() {
    // Only a timed turn has a time to count down: an idle room's timer would wake the
    // program twice a second for nothing.
    if (CountdownRuns(FindRoom(m_nRoomId)) && !winplat::IsTimerSet(m_hWnd, kTimerMicCountdown))
        ::SetTimer(m_hWnd, kTimerMicCountdown, kMicCountdownMs, nullptr);
}

// ----- Managers

void CWndRoom::AppointManager(int userId, int kind) {
    m_admin.Appoint(userId, kind);
}

void CWndRoom::CancelManager(int userId) {
    m_admin.Dismiss(userId);
}

// ----- Gifts

int64_t CWndRoom::ReadGiftCount() const {
    if (!m_pGiftNumEdit) return 0;
    const std::wstring text = m_pGiftNumEdit->GetText().GetData();
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    int64_t value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        digits = true;
        value = value * 10 + (text[at] - L'0');
        if (value > INT32_MAX) return negative ? 0 : -1;
    }
    if (!digits || negative) return 0;
    return value;
}

void CWndRoom::OnGiftItemClick(int giftId) {
    const int64_t typed = ReadGiftCount();
    const tag_GiftItemInfo* gift = m_gifts.PanelGift(giftId, typed);
    if (!gift) return;
    // The count list goes back to its first entry with the edit, or picking the same
    // count again would not reach the edit.
    if (m_pGiftNumCombo) m_pGiftNumCombo->SelectItem(0);
    if (m_pGiftNumEdit) m_pGiftNumEdit->SetText(L"1");
    if (!m_gifts.WithinTotal(*gift, typed)) return;
    const int count = static_cast<int>(typed);
    if (m_pWndQunshua) {
        SendGroupGift(giftId, count);
        return;
    }
    m_gifts.SendPanelGift(*gift, count, SelectedTag(m_pGiftUserCombo));
}

void CWndRoom::SendGroupGift(int giftId, int count) {
    if (!m_pWndQunshua) return;
    const tag_GiftItemInfo* gift = m_gifts.GroupGift(giftId, count);
    if (!gift) return;
    // The recipients are read before the confirmation runs: the chooser may go meanwhile.
    std::vector<int> ids;
    m_pWndQunshua->GetCheckedUserIds(ids);
    if (ids.empty()) {
        InsertHintLine(1, 1, L"请选择群送赠送用户！");
        return;
    }
    const int price = gift->price;
    const HWND self = m_hWnd;
    const int roomId = m_nRoomId;
    if (m_pWndQunshua->GetHWND()) ::EnableWindow(m_pWndQunshua->GetHWND(), FALSE);
    CWndQunshuaOK box;
    box.Create(self, L"", 0x96C80000, 0, 0, 0, 0, 0);
    box.SetGiftInfo(giftId, price, count, static_cast<int>(ids.size()));
    box.CenterWindow();
    const UINT answer = box.ShowModal();
    // The room window may have gone while the box ran: only its handle is safe to test.
    if (!::IsWindow(self) || GetRegisteredRoomWindow() != this) return;
    if (m_pWndQunshua && m_pWndQunshua->GetHWND()) ::EnableWindow(m_pWndQunshua->GetHWND(), TRUE);
    CCommKernelData* data = KernelData();
    if (!data || data->m_nCurRoomId != roomId || m_nRoomId != roomId) return;
    // The catalog entry is looked up again: the box ran the loop.
    gift = m_context.FindGift(giftId);
    if (gift && m_gifts.QueueGroupGift(*gift, count, ids, answer == 1))
        ::SetTimer(m_hWnd, kTimerGroupGift, 100, nullptr);
}

void CWndRoom::DropGroupGiftRecipient(int userId) {
    if (m_pWndQunshua) m_pWndQunshua->RemoveUser(userId);
}

void CWndRoom::SendCaitiao(int targetId, int stripId) {
    m_gifts.SendStrip(targetId, stripId);
}

void CWndRoom::ShowGiftTip(bool show, int giftId, int x, int y) {
    if (!show) {
        if (m_pWndGiftInfo && ::IsWindowVisible(m_pWndGiftInfo->GetHWND()))
            m_pWndGiftInfo->ShowWindow(false, false);
        return;
    }
    if (!m_pWndGiftInfo) {
        auto* tip = new CWndGiftInfo;
        if (!tip->Create(m_hWnd, L"", 0x86000000, WS_EX_TOOLWINDOW, 0, 0, 0, 0)) {
            delete tip;
            return;
        }
        m_pWndGiftInfo = tip;
        tip->SetOwnerSlot(&m_pWndGiftInfo);
    }
    HWND tip = m_pWndGiftInfo->GetHWND();
    ::SetWindowPos(tip, nullptr, x - 218, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pWndGiftInfo->ShowGift(giftId);
    if (::IsWindowVisible(tip))
        m_pWndGiftInfo->KillHideTimer();
    else
        m_pWndGiftInfo->ShowWindow(true, false);
    ::SetWindowPos(tip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ----- Chat

void CWndRoom::SendQuickPhrase(int index) {
    CRoomObj* room = FindRoom(m_nRoomId);
    if (!room || index < 0 || static_cast<size_t>(index) >= m_quickPhrases.m_list.size()) return;
    const int targetId = SelectedTag(m_pChatUserCombo);
    auto* privCheck = static_cast<CCheckBoxUI*>(m_pm.FindControl(L"privchatcheck"));
    const bool priv = targetId != 0 && privCheck && privCheck->GetCheck();
    if (!m_chat.ChatOpen(priv)) return;
    SendChatMsg(priv ? 15 : 0, targetId, m_quickPhrases.m_list[static_cast<size_t>(index)].c_str());
}

// ----- Room and dialogs

void CWndRoom::CollectRoom() {
    if (!FindRoom(m_nRoomId)) return;
    if (refusal::Guest(m_context)) return;
    tag_CMDFavoriteRoomReq record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_nRoomId;
    record.userId = Me()->userId;
    CCommKernel::GetInstance()->SendMsg_CollectRoomReq(&record);
    InsertHintLine(1, 1, L"收藏房间成功！");
}

void CWndRoom::ShowTopUpHint() {
    InsertHintLine(1, 1, L"亲，自动冲值尚未开通，请找房间里面找“售”标志的销售人员购买点卡哦！");
}

void CWndRoom::ShowLabaWnd() {
    if (!m_chat.MayOpenLoudspeaker()) return;
    OpenChatSender(m_pWndSendLaba, m_hWnd, m_context);
}

void CWndRoom::ShowGonggaoWnd() {
    if (!m_chat.MayOpenAnnouncement()) return;
    OpenChatSender(m_pWndSendGonggao, m_hWnd, m_context);
}

void CWndRoom::ShowGroupGiftWnd() {
    if (m_pWndQunshua) {
        m_pWndQunshua->ShowWindow(true, true);
        ::SetForegroundWindow(m_pWndQunshua->GetHWND());
        return;
    }
    auto* chooser = new CWndQunshua;
    chooser->SetOwnerSlot(&m_pWndQunshua);
    m_pWndQunshua = chooser;
    if (!chooser->Create(m_hWnd, L"", WS_POPUP, 0, 0, 0, 0, 0)) {
        if (m_pWndQunshua == chooser) {
            m_pWndQunshua = nullptr;
            delete chooser;
        }
        return;
    }
    chooser->FillUserList(0);
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    ::SetWindowPos(chooser->GetHWND(), nullptr, rc.right - 510, rc.top + 220, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    chooser->ShowWindow(true, true);
}

// ----- Messages of the room's own dialogs and panes

void CWndRoom::OnSealChosen(int userId, int sealId) {
    SendSealReq(userId, sealId);
}

void CWndRoom::OnShowWordGiftWnd(int userId) {
    CUserObj* user = FindUser(userId);
    if (!user || m_pWndSendWordGift) return;
    auto* dialog = new CWndSendWordGift;
    dialog->SetOwnerSlot(&m_pWndSendWordGift);
    m_pWndSendWordGift = dialog;
    if (!dialog->Create(m_hWnd, L"", WS_POPUP, 0, 0, 0, 0, 0)) {
        if (m_pWndSendWordGift == dialog) {
            m_pWndSendWordGift = nullptr;
            delete dialog;
        }
        return;
    }
    dialog->CenterWindow();
    dialog->SetTargetUserId(userId);
    dialog->SetTargetName(winplat::AnsiToWide(user->alias).c_str());
    dialog->SetSender([this](int targetId, int giftId, int count, const char* words) {
        SendGiftWithWords(targetId, giftId, count, words);
    });
    dialog->ShowModal();
}

// A private video window closing (its button or Alt+F4): its member's media ends and the
// window goes; the local user leaves his microphone as well.
void CWndRoom::OnPopupVideoClosed(int userId, LPARAM) {
    CCommKernelData* data = KernelData();
    if (data && userId == data->GetLocalUser()->userId) LeaveMyMic();
    CloseUserMedia(userId);
}
