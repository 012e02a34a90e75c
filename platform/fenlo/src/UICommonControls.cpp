/*
 * Implements the label family of controls: plain and HTML text labels, push buttons, options that
 * form mutually exclusive groups, check boxes built on options, and a vertical scroll bar. Each
 * class derives from the one before it, answers its own name in GetInterface and passes unknown
 * names, attributes and events down to its base. Buttons track pointer and key state in
 * m_uButtonState from DoEvent, and the paint methods read that state to pick colors and images.
 * Text colors are chosen by swapping m_dwTextColor around the base label's PaintText and restoring
 * it afterwards. Option groups live in the paint manager: an option joins its group when it
 * receives a manager and leaves it on regrouping or destruction.
 */
#include "fenlo/UICommonControls.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "fenlo/UIRender.h"
#include "internal.h"
#include "win32gui/user.h"

namespace DuiLib {

using namespace detail;

namespace {
// Gives full alpha to a color whose alpha byte is zero but whose RGB is not, e.g. 0x00FF0000
// becomes 0xFFFF0000; 0 stays 0, and a color that already has any alpha is unchanged.
DWORD Opaque(DWORD c) {
    return (c >> 24) == 0 && c != 0 ? (c | 0xFF000000u) : c;
}
}  // namespace

// ---- label ----
LPCTSTR CLabelUI::GetClass() const {
    return L"LabelUI";
}
LPVOID CLabelUI::GetInterface(LPCTSTR n) {
    // Each GetInterface answers its own name with a pointer to this and otherwise defers to the
    // base, so a button also answers "Label".
    if (Is(n, L"Label")) return static_cast<CLabelUI*>(this);
    return CControlUI::GetInterface(n);
}
void CLabelUI::SetTextStyle(UINT s) {
    m_uTextStyle = s;
    Invalidate();
}
UINT CLabelUI::GetTextStyle() const {
    return m_uTextStyle;
}
void CLabelUI::SetTextColor(DWORD c) {
    m_dwTextColor = c;
    Invalidate();
}
DWORD CLabelUI::GetTextColor() const {
    return m_dwTextColor;
}
void CLabelUI::SetDisabledTextColor(DWORD c) {
    m_dwDisabledTextColor = c;
    Invalidate();
}
DWORD CLabelUI::GetDisabledTextColor() const {
    return m_dwDisabledTextColor;
}
void CLabelUI::SetFont(int i) {
    m_iFont = i;
    Invalidate();
}
int CLabelUI::GetFont() const {
    return m_iFont;
}
RECT CLabelUI::GetTextPadding() const {
    return m_rcTextPadding;
}
void CLabelUI::SetTextPadding(RECT r) {
    m_rcTextPadding = r;
    Invalidate();
}
bool CLabelUI::IsShowHtml() const {
    return m_bShowHtml;
}
void CLabelUI::SetShowHtml(bool b) {
    m_bShowHtml = b;
    Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
    return CControlUI::EstimateSize(szAvailable);
}

void CLabelUI::DoEvent(TEventUI& event) {
    // Focus changes only set the flag and are not passed to the base control.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

void CLabelUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    // A null name becomes empty, matches no branch and goes to the base control.
    const std::wstring_view name(n ? n : L"");
    if (name == L"align") {
        std::wstring s(v ? v : L"");
        // Checked in the order left, center, right, and each match clears the other two, so the
        // last one found wins: "left right" ends as DT_RIGHT. A value naming none of them leaves
        // the style as it was.
        if (s.find(L"left") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
            m_uTextStyle |= DT_LEFT;
        }
        if (s.find(L"center") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_LEFT | DT_RIGHT);
            m_uTextStyle |= DT_CENTER;
        }
        if (s.find(L"right") != std::wstring::npos) {
            m_uTextStyle &= ~(DT_LEFT | DT_CENTER);
            m_uTextStyle |= DT_RIGHT;
        }
    } else if (name == L"valign") {
        std::wstring s(v ? v : L"");
        // All three vertical flags are cleared first; any value other than "top" or "bottom",
        // empty included, gives DT_VCENTER.
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (s == L"top")
            m_uTextStyle |= DT_TOP;
        else if (s == L"bottom")
            m_uTextStyle |= DT_BOTTOM;
        else
            m_uTextStyle |= DT_VCENTER;
    } else if (name == L"endellipsis") {
        if (ParseBool(v))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (name == L"multiline" || name == L"wordbreak") {
        // "multiline" and "wordbreak" act the same: on sets DT_WORDBREAK and clears DT_SINGLELINE,
        // off does the reverse, so the two flags never stand together.
        if (ParseBool(v)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle |= DT_SINGLELINE;
            m_uTextStyle &= ~DT_WORDBREAK;
        }
    } else if (name == L"font")
        SetFont(ParseInt(v));
    else if (name == L"textcolor")
        SetTextColor(ParseColor(v));
    else if (name == L"disabledtextcolor")
        SetDisabledTextColor(ParseColor(v));
    else if (name == L"textpadding")
        SetTextPadding(ParseRect(v));
    else if (name == L"showhtml")
        SetShowHtml(ParseBool(v));
    else
        CControlUI::SetAttribute(n, v);
}

void CLabelUI::PaintText(HDC hDC) {
    // Empty text draws nothing, not even with HTML on.
    if (m_sText.IsEmpty()) return;
    // Fallback chain: the label's own color when nonzero, else the manager's default, else opaque
    // black; when disabled the disabled color follows the same chain instead.
    DWORD color = m_dwTextColor ? m_dwTextColor
                                : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
    if (!IsEnabled())
        color = m_dwDisabledTextColor
                    ? m_dwDisabledTextColor
                    : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
    // The text box is the control rectangle shrunk by the padding on each side.
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    if (m_bShowHtml) {
        // A zero link count with null arrays, so a label draws HTML without collecting link
        // rectangles.
        int n = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, Opaque(color), nullptr, nullptr,
                                    n, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, Opaque(color), m_iFont, m_uTextStyle);
    }
}

// ---- text ----
CTextUI::CTextUI() {
    // A text control wraps words and renders HTML by default.
    m_uTextStyle = DT_WORDBREAK;
    m_bShowHtml = true;
}
LPCTSTR CTextUI::GetClass() const {
    return L"TextUI";
}
LPVOID CTextUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"Text")) return static_cast<CTextUI*>(this);
    return CLabelUI::GetInterface(n);
}
UINT CTextUI::GetControlFlags() const {
    // The hand cursor is asked for only while enabled and while the last paint found at least one
    // link.
    return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0;
}
CDuiString* CTextUI::GetLinkContent(int i) {
    // Out-of-range indexes, negative ones included, give nullptr.
    return i >= 0 && i < m_nLinks ? &m_sLinks[i] : nullptr;
}
void CTextUI::DoEvent(TEventUI& event) {
    // Link hit-testing uses the rectangles stored by the last PaintText; the first hit sends
    // "link" with the link's index as wParam and consumes the release even without a manager.
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        for (int i = 0; i < m_nLinks; ++i) {
            if (UIPtInRect(m_rcLinks[i], event.ptMouse)) {
                if (m_pManager)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(i));
                return;
            }
        }
    }
    CLabelUI::DoEvent(event);
}
void CTextUI::PaintText(HDC hDC) {
    // The count is set to the array's capacity before each draw, as the link count passed by
    // reference; DoEvent and GetLinkContent read the value it holds afterwards. Unlike the label,
    // this paint uses no disabled color and does not skip empty text.
    m_nLinks = MAX_LINK;
    DWORD color = m_dwTextColor ? m_dwTextColor
                                : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, Opaque(color), m_rcLinks, m_sLinks,
                                m_nLinks, m_uTextStyle);
}

// ---- button ----
CButtonUI::CButtonUI() {
    // Buttons default to one line of text centred both ways.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}
LPCTSTR CButtonUI::GetClass() const {
    return L"ButtonUI";
}
LPVOID CButtonUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"Button")) return static_cast<CButtonUI*>(this);
    return CLabelUI::GetInterface(n);
}
UINT CButtonUI::GetControlFlags() const {
    // A tab stop only while keyboard input is allowed, a hand cursor only while enabled.
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}
bool CButtonUI::Activate() {
    // The click notification is sent only when the base Activate agrees.
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}
void CButtonUI::SetEnabled(bool b) {
    CControlUI::SetEnabled(b);
    // Disabling clears hot, pushed and captured state, so a button disabled mid-press is not drawn
    // pushed later.
    if (!b) m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // While mouse input is off, mouse events go to the parent, so the surrounding container
    // handles clicks and scrolling over the button.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            Invalidate();
            break;
        case UIEVENT_KEYDOWN:
            // Space or Enter activates the button and the key goes no further.
            if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A press inside an enabled button marks it pushed and captured; press events return
            // here and never reach the label.
            if (UIPtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, the pushed look follows the pointer: dragging out releases it,
            // dragging back in presses it again.
            if (m_uButtonState & UISTATE_CAPTURED) {
                if (UIPtInRect(m_rcItem, event.ptMouse))
                    m_uButtonState |= UISTATE_PUSHED;
                else
                    m_uButtonState &= ~UISTATE_PUSHED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            // Capture and pushed state are cleared on every release, but Activate runs only when
            // the pointer is still inside, so dragging off cancels the click.
            if (m_uButtonState & UISTATE_CAPTURED) {
                bool inside = UIPtInRect(m_rcItem, event.ptMouse);
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (inside) Activate();
            }
            return;
        case UIEVENT_CONTEXTMENU:
            // The menu notification carries the event's wParam and lParam and is sent only when
            // m_bMenuUsed is set.
            if (m_bMenuUsed && m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
            return;
        case UIEVENT_MOUSEENTER:
            // Entering an enabled button makes it hot and sends a mouse-enter notification tagged
            // with kButtonHoverNotifyParam.
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
                // Pickers show what a button stands for while the pointer rests on it.
                if (m_pManager)
                    m_pManager->SendNotify(this, DUI_MSGTYPE_MOUSEENTER, kButtonHoverNotifyParam,
                                           0);
            }
            break;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            break;
        default:
            break;
    }
    // Focus changes, enter and leave, and other keys continue to the label.
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR s) {
    m_sNormalImage = s;
    Invalidate();
}
void CButtonUI::SetHotImage(LPCTSTR s) {
    m_sHotImage = s;
    Invalidate();
}
void CButtonUI::SetPushedImage(LPCTSTR s) {
    m_sPushedImage = s;
    Invalidate();
}
void CButtonUI::SetFocusedImage(LPCTSTR s) {
    m_sFocusedImage = s;
    Invalidate();
}
void CButtonUI::SetDisabledImage(LPCTSTR s) {
    m_sDisabledImage = s;
    Invalidate();
}
void CButtonUI::SetForeImage(LPCTSTR s) {
    m_sForeImage = s;
    Invalidate();
}
void CButtonUI::SetHotForeImage(LPCTSTR s) {
    m_sHotForeImage = s;
    Invalidate();
}
void CButtonUI::SetHotTextColor(DWORD c) {
    m_dwHotTextColor = c;
}
DWORD CButtonUI::GetHotTextColor() const {
    return m_dwHotTextColor;
}
void CButtonUI::SetPushedTextColor(DWORD c) {
    m_dwPushedTextColor = c;
}
DWORD CButtonUI::GetPushedTextColor() const {
    return m_dwPushedTextColor;
}
void CButtonUI::SetHotBkColor(DWORD c) {
    m_dwHotBkColor = c;
}
DWORD CButtonUI::GetHotBkColor() const {
    return m_dwHotBkColor;
}
void CButtonUI::SetPushedBkColor(DWORD c) {
    m_dwPushedBkColor = c;
}
DWORD CButtonUI::GetPushedBkColor() const {
    return m_dwPushedBkColor;
}

SIZE CButtonUI::EstimateSize(SIZE szAvailable) {
    return CControlUI::EstimateSize(szAvailable);
}

void CButtonUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    if (name == L"normalimage")
        SetNormalImage(v);
    else if (name == L"hotimage")
        SetHotImage(v);
    else if (name == L"pushedimage")
        SetPushedImage(v);
    else if (name == L"focusedimage")
        SetFocusedImage(v);
    else if (name == L"disabledimage")
        SetDisabledImage(v);
    else if (name == L"foreimage")
        SetForeImage(v);
    else if (name == L"hotforeimage")
        SetHotForeImage(v);
    else if (name == L"pushedforeimage")
        m_sPushedForeImage = v;
    else if (name == L"hotbkcolor")
        SetHotBkColor(ParseColor(v));
    else if (name == L"pushedbkcolor")
        SetPushedBkColor(ParseColor(v));
    else if (name == L"hottextcolor")
        SetHotTextColor(ParseColor(v));
    else if (name == L"pushedtextcolor")
        SetPushedTextColor(ParseColor(v));
    else if (name == L"focusedtextcolor")
        m_dwFocusedTextColor = ParseColor(v);
    else
        CLabelUI::SetAttribute(n, v);
}

void CButtonUI::PaintBkColor(HDC hDC) {
    DWORD c = m_dwBackColor;
    // Background priority is pushed, then hot, then the normal color; a zero color counts as
    // unset, and when all are unset nothing is drawn.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor)
        c = m_dwPushedBkColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        c = m_dwHotBkColor;
    if (!c) return;
    // Rounded corners fill the whole item rectangle; square ones fill only the clipped paint
    // rectangle.
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, c);
    else
        CRenderEngine::DrawColor(hDC, m_rcPaint, c);
}

void CButtonUI::PaintText(HDC hDC) {
    // The state color replaces m_dwTextColor only for this paint and the stored color is put back,
    // in the order pushed, hot, focused.
    DWORD saved = m_dwTextColor;
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
        m_dwTextColor = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        m_dwTextColor = m_dwHotTextColor;
    else if (IsFocused() && m_dwFocusedTextColor)
        m_dwTextColor = m_dwFocusedTextColor;
    CLabelUI::PaintText(hDC);
    m_dwTextColor = saved;
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    // An image that fails to draw is emptied, so later paints skip it and fall through to the next
    // choice.
    auto draw = [&](CDuiString& img) {
        if (!img.IsEmpty() && !DrawImage(hDC, img)) img.Empty();
    };
    // The first non-empty image in the order disabled, pushed, hot, focused, normal is drawn; a
    // fore image in the order pushed, hot, plain is then drawn over it.
    if (!IsEnabled() && !m_sDisabledImage.IsEmpty())
        draw(m_sDisabledImage);
    else if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty())
        draw(m_sPushedImage);
    else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty())
        draw(m_sHotImage);
    else if (IsFocused() && !m_sFocusedImage.IsEmpty())
        draw(m_sFocusedImage);
    else
        draw(m_sNormalImage);
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedForeImage.IsEmpty())
        draw(m_sPushedForeImage);
    else if ((m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.IsEmpty())
        draw(m_sHotForeImage);
    else
        draw(m_sForeImage);
}

// ---- option ----
COptionUI::~COptionUI() {
    // An option with a group leaves that group when it is destroyed.
    if (!m_sGroupName.IsEmpty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}
LPCTSTR COptionUI::GetClass() const {
    return L"OptionUI";
}
LPVOID COptionUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"Option")) return static_cast<COptionUI*>(this);
    return CButtonUI::GetInterface(n);
}
void COptionUI::SetManager(CPaintManagerUI* pm, CControlUI* parent, bool init) {
    // The group is joined only on the initialising call and only when a group name and a manager
    // are present.
    CControlUI::SetManager(pm, parent, init);
    if (init && !m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
}
CDuiString COptionUI::GetGroup() const {
    return m_sGroupName;
}
void COptionUI::SetGroup(LPCTSTR name) {
    // Leaves the old group before the name changes, then joins the new one; an empty name joins
    // none.
    if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = name;
    if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
    Selected(m_bSelected, false);
}
bool COptionUI::IsSelected() const {
    return m_bSelected;
}
void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
    // No change means no work; this also ends the nested calls, since peers already off return
    // here at once.
    if (m_bSelected == bSelected) return;
    m_bSelected = bSelected;
    if (m_bSelected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        if (!m_sGroupName.IsEmpty() && m_bSelected) {
            auto* group = m_pManager->GetOptionGroup(m_sGroupName);
            if (group) {
                // Loops over a copy of the group, so the nested Selected calls on peers do not
                // walk the manager's own vector.
                std::vector<CControlUI*> copy = *group;
                for (CControlUI* c : copy) {
                    if (c == this) continue;
                    // Members that do not answer "Option" are skipped; each peer is passed the
                    // same bTriggerEvent and so sends its own "selectchanged".
                    auto* o = static_cast<COptionUI*>(c->GetInterface(L"Option"));
                    if (o) o->Selected(false, bTriggerEvent);
                }
            }
        }
        // The notification comes after the peers have been cleared.
        if (bTriggerEvent) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
    Invalidate();
}
bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    // A grouped option only ever selects, so clicking the selected one keeps it; an ungrouped
    // option toggles.
    if (!m_sGroupName.IsEmpty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}
void COptionUI::SetEnabled(bool b) {
    CControlUI::SetEnabled(b);
    // Disabling keeps only the selected bit of the state, dropping hot, pushed and captured.
    if (!b) m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}
void COptionUI::SetSelectedImage(LPCTSTR s) {
    m_sSelectedImage = s;
    Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD c) {
    m_dwSelectedTextColor = c;
}
DWORD COptionUI::GetSelectedTextColor() const {
    return m_dwSelectedTextColor;
}
void COptionUI::SetSelectedBkColor(DWORD c) {
    m_dwSelectedBkColor = c;
}
DWORD COptionUI::GetSelectBkColor() const {
    return m_dwSelectedBkColor;
}
SIZE COptionUI::EstimateSize(SIZE s) {
    return CButtonUI::EstimateSize(s);
}
void COptionUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    if (name == L"group")
        SetGroup(v);
    else if (name == L"selected")
        Selected(ParseBool(v), false);
    else if (name == L"selectedimage")
        SetSelectedImage(v);
    else if (name == L"selectedforeimage")
        m_sSelectedForeImage = v;
    else if (name == L"selectedbkcolor")
        SetSelectedBkColor(ParseColor(v));
    else if (name == L"selectedtextcolor")
        SetSelectedTextColor(ParseColor(v));
    else
        CButtonUI::SetAttribute(n, v);
}
void COptionUI::PaintBkColor(HDC hDC) {
    // A selected option with a selected background color uses it in every state, ahead of the
    // button's hot and pushed colors.
    if (m_bSelected && m_dwSelectedBkColor) {
        if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
            CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                         m_dwSelectedBkColor);
        else
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
        return;
    }
    CButtonUI::PaintBkColor(hDC);
}
void COptionUI::PaintStatusImage(HDC hDC) {
    // With a selected image, the selected images replace the whole button image chain; an image
    // that fails to draw is emptied.
    if (m_bSelected && !m_sSelectedImage.IsEmpty()) {
        if (!DrawImage(hDC, m_sSelectedImage)) m_sSelectedImage.Empty();
        if (!m_sSelectedForeImage.IsEmpty() && !DrawImage(hDC, m_sSelectedForeImage))
            m_sSelectedForeImage.Empty();
        return;
    }
    CButtonUI::PaintStatusImage(hDC);
}
void COptionUI::PaintText(HDC hDC) {
    DWORD saved = m_dwTextColor;
    // The selected color goes in first, but CButtonUI::PaintText swaps it again when pushed, hot
    // or focused with their own colors set, so those still take priority.
    if (m_bSelected && m_dwSelectedTextColor) m_dwTextColor = m_dwSelectedTextColor;
    CButtonUI::PaintText(hDC);
    m_dwTextColor = saved;
}

// ---- check box ----
LPCTSTR CCheckBoxUI::GetClass() const {
    return L"CheckBoxUI";
}
LPVOID CCheckBoxUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"CheckBox")) return static_cast<CCheckBoxUI*>(this);
    return COptionUI::GetInterface(n);
}
void CCheckBoxUI::SetCheck(bool b, bool trigger) {
    // A check box is a renamed option: checking it is selecting it, group rules included.
    Selected(b, trigger);
}
bool CCheckBoxUI::GetCheck() const {
    return IsSelected();
}

// ---- scroll bar ----
LPCTSTR CScrollBarUI::GetClass() const {
    return L"ScrollBarUI";
}
LPVOID CScrollBarUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"ScrollBar")) return static_cast<CScrollBarUI*>(this);
    return CControlUI::GetInterface(n);
}
CContainerUI* CScrollBarUI::GetOwner() const {
    return m_pOwner;
}
void CScrollBarUI::SetOwner(CContainerUI* o) {
    m_pOwner = o;
}
bool CScrollBarUI::IsHorizontal() const {
    return m_bHorizontal;
}
void CScrollBarUI::SetHorizontal(bool b) {
    m_bHorizontal = b;
}
int CScrollBarUI::GetScrollRange() const {
    return m_nRange;
}
void CScrollBarUI::SetScrollRange(int n) {
    // A negative range becomes 0, and the position is pulled back within the new range.
    m_nRange = std::max(0, n);
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
    Invalidate();
}
int CScrollBarUI::GetScrollPos() const {
    return m_nScrollPos;
}
void CScrollBarUI::SetScrollPos(int n) {
    // The position is clamped to 0..range; an unchanged value skips the repaint.
    n = std::max(0, std::min(n, m_nRange));
    if (n == m_nScrollPos) return;
    m_nScrollPos = n;
    Invalidate();
}
int CScrollBarUI::GetLineSize() const {
    return m_nLineSize;
}
void CScrollBarUI::SetLineSize(int n) {
    // A line size below 1 becomes 1.
    m_nLineSize = std::max(1, n);
}
RECT CScrollBarUI::GetThumbRect() const {
    int h = m_rcItem.bottom - m_rcItem.top;
    // Thumb length is h*h/(h+range), at least 16, or the whole bar when the range is 0. With h 200
    // and range 600: 40000/800 = 50, and at position 300 the top is (200-50)*300/600 = 75 below
    // the bar's top.
    int thumb = m_nRange > 0 ? std::max(16, h * h / (h + m_nRange)) : h;
    int top = m_rcItem.top + (m_nRange > 0 ? (h - thumb) * m_nScrollPos / m_nRange : 0);
    return RECT{m_rcItem.left + 1, top, m_rcItem.right - 1, top + thumb};
}
void CScrollBarUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN: {
            RECT t = GetThumbRect();
            // Pressing the thumb starts a drag from the current pointer and position; pressing
            // elsewhere moves the owner one bar height up or down, only along y.
            if (UIPtInRect(t, event.ptMouse)) {
                m_bDragging = true;
                m_ptLastMouse = event.ptMouse;
                m_nLastScrollPos = m_nScrollPos;
            } else if (m_pOwner) {
                SIZE s = m_pOwner->GetScrollPos();
                int page = m_rcItem.bottom - m_rcItem.top;
                s.cy += event.ptMouse.y < t.top ? -page : page;
                m_pOwner->SetScrollPos(s);
            }
            return;
        }
        case UIEVENT_MOUSEMOVE:
            if (m_bDragging && m_pOwner) {
                RECT t = GetThumbRect();
                // Pointer travel is scaled by range over the free track: with track 150 and range
                // 600, a 10-pixel drag moves 40 units. The owner is given the new y with x 0.
                int track = (m_rcItem.bottom - m_rcItem.top) - (t.bottom - t.top);
                if (track > 0) {
                    int pos =
                        m_nLastScrollPos + (event.ptMouse.y - m_ptLastMouse.y) * m_nRange / track;
                    m_pOwner->SetScrollPos(SIZE{0, pos});
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            // Any release ends a drag.
            m_bDragging = false;
            return;
        case UIEVENT_SCROLLWHEEL:
            // Wheel events go to the owner, which does the scrolling.
            if (m_pOwner) m_pOwner->DoEvent(event);
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}
void CScrollBarUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    if (name == L"linesize")
        SetLineSize(ParseInt(v));
    else if (name == L"range")
        SetScrollRange(ParseInt(v));
    else if (name == L"value")
        SetScrollPos(ParseInt(v));
    else if (name == L"thumbcolor")
        m_dwThumbColor = ParseColor(v);
    else
        CControlUI::SetAttribute(n, v);
}
void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // Nothing is painted outside the requested area; the overlap is stored in m_rcPaint for the
    // base paint.
    if (!UIIntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
    CControlUI::DoPaint(hDC, rcPaint);
    RECT t = GetThumbRect();
    // The thumb is painted last, over the base control's background and border.
    CRenderEngine::FillRoundRect(hDC, t, 6, 6, m_dwThumbColor);
}

}  // namespace DuiLib
