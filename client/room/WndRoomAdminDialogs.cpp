// Openers of the room's administration dialogs: room settings, exchange and
// transfer, the private spectators, sanctions and the user card.
#include "app/RoomActions.h"
#include "controls/KernelData.h"
#include "dialogs/WndRoomExchange.h"
#include "dialogs/WndRoomLookme.h"
#include "dialogs/WndRoomSetting.h"
#include "dialogs/WndUserInfo.h"
#include "dialogs/WndUserViolationHanding.h"
#include "model/UserMVManager.h"
#include "model/UserManager.h"
#include "model/UserObj.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "util/ErrorMessage.h"

namespace {

CUserObj* FindRoomUser(int userId) {
    CCommKernelData* data = KernelData();
    // Null when there is no kernel data, so callers simply return.
    return data ? data->m_pUserManager->FindUser(userId) : nullptr;
}

}  // namespace

void CWndRoom::ShowRoomSettingWnd() {
    // The settings dialog opens only when m_admin allows it; the member pointer is passed so the
    // helper can reuse or fill that slot.
    if (!m_admin.MayOpenSettings()) return;
    OpenSelfDeleting(m_pWndRoomSetting, m_hWnd, ReuseAction::kShow, WS_EX_TOOLWINDOW,
                     m_context.Hints());
}

void CWndRoom::ShowExchangeWnd() {
    OpenSelfDeleting(m_pWndExchange, m_hWnd, ReuseAction::kShow, WS_EX_TOOLWINDOW,
                     m_context.Hints());
}

void CWndRoom::RefreshExchangeBalance() {
    // The refresh is posted, not sent, so it runs later on the exchange window's queue; nothing
    // happens while that window is closed.
    if (m_pWndExchange) ::PostMessageW(m_pWndExchange->GetHWND(), UM_REFRESH_BALANCE, 0, 0);
}

void CWndRoom::ShowViolationWnd(int userId) {
    // While a violation window is open it is only brought back to view, and the userId of this
    // call is ignored.
    if (m_pWndViolation) {
        m_pWndViolation->ShowWindow(true, true);
        return;
    }
    CUserObj* target = FindRoomUser(userId);
    if (!target) return;
    auto* wnd = new WndUserViolationHanding(*target, m_context.Hints());
    // The slot is filled before Create, so the window is known to the room during its creation.
    wnd->SetOwnerSlot(&m_pWndViolation);
    m_pWndViolation = wnd;
    if (!wnd->Create(m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0)) {
        // Nothing will delete a window that never existed.
        if (m_pWndViolation == wnd) {
            m_pWndViolation = nullptr;
            delete wnd;
        }
        return;
    }
    wnd->CenterWindow();
    wnd->ShowWindow(true, true);
}

void CWndRoom::ShowLookMeWnd() {
    // Only one look-me dialog at a time: the pointer is set only for the duration of the modal
    // loop.
    if (m_pWndLookme) return;
    CCommKernelData* data = KernelData();
    if (!data || !(data->GetLocalUser()->flags & (USER_FLAG_VIP_MIC | USER_FLAG_SECRET_MIC))) {
        InsertHintLine(1, 1, L"您没有在私麦或密麦上,无法使用此功能！");
        return;
    }
    // The dialog lives on the stack, so m_pWndLookme is valid only until ShowModal returns and is
    // reset right after.
    CWndRoomLookme wnd;
    if (!wnd.Create(m_hWnd, L"", WS_POPUP, 0, 0, 0, 0, 0)) return;
    // Filled once created: the list exists only then.
    wnd.FillLookmeList();
    wnd.CenterWindow();
    m_pWndLookme = &wnd;
    wnd.ShowModal();
    m_pWndLookme = nullptr;
}

void CWndRoom::ShowUserInfoWnd(int userId) {
    CUserObj* shown = FindRoomUser(userId);
    if (!shown) return;
    CWndUserInfo wnd;
    wnd.SetUser(shown);
    if (!wnd.Create(m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0)) return;
    // As with the look-me dialog, the pointer refers to a stack object and is valid only inside
    // ShowModal.
    m_pWndUserInfo = &wnd;
    wnd.CenterWindow();
    wnd.ShowModal();
    m_pWndUserInfo = nullptr;
}
