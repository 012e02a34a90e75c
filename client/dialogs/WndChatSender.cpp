#include "dialogs/WndChatSender.h"

#include <string>

#include "app/RoomContext.h"
#include "app/SkinTable.h"
#include "controls/ChatRecord.h"
#include "controls/HtmlText.h"
#include "dialogs/WndChatEmotion.h"
#include "dialogs/WndMsgBox.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"

using namespace DuiLib;

namespace {

const wchar_t kSilencedHint[] = L"您己被禁止发言，请与管理员联系！";
const wchar_t kEmptyText[] = L"请输入要发送的内容！";
const wchar_t kNotInRoomText[] = L"您当前不在房间里,无法发送！";

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

void CWndChatSender::InitWindow() {
    CSkinWnd::InitWindow();
    m_pEmoBtn = Find(L"btnEmo");
    m_pInput = static_cast<CRichEditUI*>(Find(L"inputtext"));
    m_pPriceLabel = Find(m_row.priceControl);
    // Enter in the input sends (UM_RICHEDIT_SEND to this window).
    if (m_pInput) m_pInput->setNotyWnd(m_hWnd);
    if (m_pPriceLabel) m_pPriceLabel->SetText(m_row.priceText);
    if (m_pWinBG && g_pCurSkin && g_pCurSkin->szBkImage)
        m_pWinBG->SetBkImage(g_pCurSkin->szBkImage);
}

void CWndChatSender::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.pSender;
    if (!sender) return;
    if (sender == m_pCloseBtn) {
        // Closing only hides: the typed text is there when the room opens it again.
        ShowWindow(false, false);
    } else if (sender->GetName() == L"btnSend") {
        Send();
    } else if (sender == m_pEmoBtn) {
        ShowChatEmotion(m_hWnd, m_pEmoBtn, this);
    }
}

LRESULT CWndChatSender::HandleExtraMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) {
    if (uMsg == UM_RICHEDIT_SEND) {
        Send();
        bHandled = TRUE;
        return 0;
    }
    bHandled = FALSE;
    return 0;
}

void CWndChatSender::FocusInput() {
    if (!m_pInput) return;
    // The manager may still count the input as focused while the keyboard went elsewhere
    // when the window was hidden: the focus is given afresh.
    if (m_pm.GetFocus() == m_pInput) m_pm.SetFocus(nullptr);
    m_pInput->SetFocus();
}

void CWndChatSender::OnEmoSelected(const wchar_t* code) {
    if (!code) return;
    if (m_pInput) m_pInput->AppendText((L"[$" + std::wstring(code) + L"$]").c_str());
    ::SetForegroundWindow(m_hWnd);
}

void CWndChatSender::Refuse(const wchar_t* reason) {
    // Over this window: the room's hint line may lie behind it.
    CWndMsgBox box;
    box.SetText(reason);
    box.DoModal(m_hWnd);
}

void CWndChatSender::Send() {
    if (!m_pInput) return;
    const int roomId = m_room.RoomId();
    CUserObj* me = m_room.Me();
    if (!me) {
        Refuse(kNotInRoomText);
        return;
    }
    if (me->chatBanned) {
        m_room.Hint(kSilencedHint);
        Refuse(kSilencedHint);
        return;
    }
    std::wstring text = m_pInput->GetEditContent().GetData();
    // The announcement is trimmed before the emptiness test, so a blank one goes nowhere.
    if (m_row.trim) text = Trim(text);
    if (text.empty()) {
        Refuse(kEmptyText);
        return;
    }
    // Without a room the text stays, to be sent once there is one.
    if (roomId == 0) {
        Refuse(kNotInRoomText);
        return;
    }
    ChatRecordFields fields;
    fields.roomId = roomId;
    fields.sender = me;
    fields.kind = m_row.kind;
    if (CRoomObj* r = m_room.Room()) fields.roomName = r->roomName;
    // Typed text is text: a "<" typed here must not become markup at every receiver.
    tag_CMDRoomChatMsg record;
    if (!FillChatRecord(record, fields, HtmlText::EscapeChat(text))) {
        m_room.Hint(kChatTooLongHint);
        Refuse(kChatTooLongHint);
        return;
    }
    m_room.Requests().RoomChat(record);
    m_pInput->SetText(L"");
}
