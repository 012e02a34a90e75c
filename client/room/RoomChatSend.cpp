// Sending chat from the room window: the input's rules, the line's record and its
// echo, emoticons from the picker and the chat font.
#include <algorithm>
#include <string>

#include "app/RoomActions.h"
#include "controls/ChatRecord.h"
#include "controls/HtmlText.h"
#include "controls/KernelData.h"
#include "dialogs/WndChatEmotion.h"
#include "kernel/CommKernel.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserMVManager.h"
#include "model/UserObj.h"
#include "room/ChatLines.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "util/ErrorMessage.h"
#include "win32gui/commdlg.h"

using namespace DuiLib;

namespace {

// Upper bound on the chosen font size in points; sizes from the dialog are clamped to 1..20.
constexpr int kMaxFontPoints = 20;

bool IsBlank(wchar_t c) {
    // 0x3000 is the ideographic full-width space, so a line of only such spaces trims to empty.
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    // An all-blank string leaves b equal to e and so yields an empty result.
    return s.substr(b, e - b);
}

// The line break Enter typed at the end of the input goes again, so a refused line
// stays as the person typed it.
void DropEnterBreak(CREWindowWnd& input) {
    HWND edit = input.m_hRichEdit;
    if (!edit) return;
    LONG n = ::GetWindowTextLengthW(edit);
    // An empty input has no break to drop.
    if (n <= 0) return;
    // Selects the last character for the check; the caret is then put back at the end.
    CHARRANGE last{n - 1, n};
    ::SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&last));
    const std::wstring tail = input.GetSelText();
    // Only a lone CR or LF at the end is removed; any other last character stays.
    if (tail == L"\r" || tail == L"\n")
        ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    CHARRANGE end{n, n};
    ::SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
}

}  // namespace

void CWndRoom::SendChatMsg(int kind, int targetId, LPCTSTR text) {
    // Null text sends nothing, and the send's result is dropped.
    if (text) SendChatLine(kind, targetId, text);
}

bool CWndRoom::SendChatLine(int kind, int targetId, const std::wstring& text) {
    CCommKernelData* data = KernelData();
    if (!data) return false;
    ChatLines::ChatFont font;
    // The face is read up to kChatFontNameChars characters, whether or not the buffer holds a
    // terminator.
    font.face.assign(data->m_szFontName, wcsnlen(data->m_szFontName, kChatFontNameChars));
    font.colour = data->m_crTextColor;
    font.size = data->m_nFontSize;
    font.bold = data->m_bBold != 0;
    font.italic = data->m_bItalic != 0;
    font.underline = data->m_bUnderline != 0;
    return m_chat.SendLine(kind, targetId, text, font);
}

void CWndRoom::SendChatFromInput() {
    CCommKernelData* data = KernelData();
    CRoomObj* room =
        data && data->m_pRoomManager ? data->m_pRoomManager->FindRoom(m_nRoomId) : nullptr;
    if (!room) return;
    // The Enter break goes before the checks, so a refused line is left without it.
    DropEnterBreak(m_chatInput);
    int targetId = 0;
    if (m_pChatUserCombo) {
        int sel = m_pChatUserCombo->GetCurSel();
        // The target is the tag of the selected combo item; with no selection it stays 0,
        // everybody.
        if (CControlUI* item = sel >= 0 ? m_pChatUserCombo->GetItemAt(sel) : nullptr)
            targetId = static_cast<int>(item->GetTag());
    }
    auto* privCheck = static_cast<CCheckBoxUI*>(m_pm.FindControl(L"privchatcheck"));
    // Private only with a target chosen and the private box checked.
    const bool priv = targetId != 0 && privCheck && privCheck->GetCheck();
    // A refused line is left in the input as typed.
    if (!m_chat.MaySendTyped(priv)) return;
    const std::wstring text = Trim(m_chatInput.GetContent());
    // A blank line clears the input without sending.
    if (text.empty()) {
        m_chatInput.ReplaceAll(L"");
        return;
    }
    if (!m_chat.LengthAllowed(text)) return;
    // The input is cleared only once the line went out; a refused line stays.
    if (SendChatLine(priv ? 15 : 0, targetId, text)) m_chatInput.ReplaceAll(L"");
}

void CWndRoom::OnEmoSelected(LPCTSTR code) {
    // Only codes HtmlText accepts as emoticons are appended, wrapped as [$code$].
    if (!code || !HtmlText::IsEmoticonCode(code)) return;
    m_chatInput.AppendText((L"[$" + std::wstring(code) + L"$]").c_str(), false);
    ::SetForegroundWindow(m_hWnd);
    // After the picker, the room comes to the front and the caret returns to the input.
    if (m_chatInput.m_hRichEdit) ::SetFocus(m_chatInput.m_hRichEdit);
}

void CWndRoom::ShowChatEmotion() {
    ::ShowChatEmotion(m_hWnd, m_pToolEmo, this);
}

void CWndRoom::ChooseChatFont() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // Starts from the default GUI font, then overlays the saved face, size and styles.
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    wcsncpy(lf.lfFaceName, data->m_szFontName, LF_FACESIZE - 1);
    // wcsncpy leaves no terminator when the name fills the buffer, so the last slot is set to 0.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = ChatFontHeight(data->m_nFontSize);
    if (data->m_bBold) lf.lfWeight = FW_BOLD;
    lf.lfItalic = data->m_bItalic;
    lf.lfUnderline = data->m_bUnderline;

    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = m_hWnd;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = data->m_crTextColor;
    // A cancelled dialog keeps every setting.
    if (!::ChooseFontW(&cf)) return;

    const COLORREF colour = cf.rgbColors;
    const bool bold = lf.lfWeight >= FW_BOLD;
    const bool italic = lf.lfItalic != 0;
    const bool underline = lf.lfUnderline != 0;
    // A size outside 1..20 is clamped; e.g. 28 points becomes 20.
    const int size = std::clamp(ChatFontPoints(lf.lfHeight), 1, kMaxFontPoints);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    m_chatInput.SetTextFont(lf.lfFaceName, size, bold, underline, italic);
    m_chatInput.SetTextColor(RgbFromColorRef(colour));
    // The chosen font goes to the input, then to kernel data, then to the user's saved settings.
    data->SetRichEdtFont(lf.lfFaceName, size, bold, underline, italic);
    data->SetRichEdtTextColor(colour);
    CUserEnvSetting& env = data->m_UserEnv;
    wcsncpy(env.m_szFontName, lf.lfFaceName, sizeof env.m_szFontName / sizeof(wchar_t) - 1);
    env.m_nTextColor = static_cast<int>(colour);
    env.m_nSize = size;
    env.m_bBold = bold;
    env.m_bUnderline = underline;
    env.m_bItalic = italic;
}
