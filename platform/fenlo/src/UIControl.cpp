/*
 * CControlUI is the base element of the control tree. It holds a control's rectangle, colours,
 * texts, size limits and flags, and turns each change into a repaint, a layout request or neither.
 * A visual change calls Invalidate, which clips the control's rectangle through every ancestor
 * before handing it to the paint manager. A size, padding or visibility change calls
 * NeedParentUpdate or NeedUpdate, which mark the control and its ancestors for the manager's next
 * layout. SetAttribute maps skin attribute names onto the setters, and ApplyAttributeList feeds it
 * each name and value that ForEachAttribute yields. DoPaint paints the background colour,
 * background image, status image, text and border in that order, and DoEvent handles focus, timer
 * and menu events and passes every other event to the parent.
 */
#include "fenlo/UIControl.h"

#include <string_view>

#include "fenlo/UIRender.h"
#include "internal.h"

namespace DuiLib {

using namespace detail;

namespace {
// The part of rc inside every ancestor of c, invalidated: only that part is on screen.
void InvalidateInAncestors(const CControlUI* c, CPaintManagerUI* manager, RECT rc) {
    // Walks up to the root, narrowing rc to each ancestor's rectangle; the first ancestor with no
    // intersection ends the walk and nothing is invalidated. Example: a child at (0,0,100,50)
    // inside a parent at (10,10,60,60) is narrowed to (10,10,60,50).
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        RECT r;
        if (!UIIntersectRect(&r, rc, p->GetPos())) return;
        rc = r;
    }
    manager->Invalidate(rc);
}
}  // namespace

CControlUI::CControlUI() = default;

// Lets the manager drop this control before it is freed; a control that never got a manager has
// nothing to tell.
CControlUI::~CControlUI() {
    if (m_pManager) m_pManager->ForgetControl(this);
}

CDuiString CControlUI::GetName() const {
    return m_sName;
}
void CControlUI::SetName(LPCTSTR pstrName) {
    m_sName = pstrName;
}
LPCTSTR CControlUI::GetClass() const {
    return L"ControlUI";
}
LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
    // Only "Control" answers here. Derived classes check their own names first and fall back to
    // this, so a null or unknown name yields nullptr.
    if (pstrName && wcscmp(pstrName, L"Control") == 0) return this;
    return nullptr;
}
UINT CControlUI::GetControlFlags() const {
    return 0;
}
bool CControlUI::Activate() {
    // A hidden or disabled control refuses activation; derived controls such as the combo call
    // this first and then add their own action.
    return IsVisible() && IsEnabled();
}
CPaintManagerUI* CControlUI::GetManager() const {
    return m_pManager;
}
// Init, and through it DoInit, runs only when bInit is set and a parent is given, so a control
// attached without a parent is not initialised here.
void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    m_pManager = pManager;
    m_pParent = pParent;
    if (bInit && m_pParent) Init();
}
CControlUI* CControlUI::GetParent() const {
    return m_pParent;
}

CDuiString CControlUI::GetText() const {
    return m_sText;
}
void CControlUI::SetText(LPCTSTR pstrText) {
    // Setting the same text again changes nothing and asks for no repaint.
    if (m_sText == pstrText) return;
    m_sText = pstrText;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD c) {
    if (m_dwBackColor != c) {
        m_dwBackColor = c;
        Invalidate();
    }
}
void CControlUI::SetBkColor2(DWORD c) {
    if (m_dwBackColor2 != c) {
        m_dwBackColor2 = c;
        Invalidate();
    }
}
void CControlUI::SetBkImage(LPCTSTR s) {
    if (m_sBkImage != s) {
        m_sBkImage = s;
        Invalidate();
    }
}
// Unlike the background setters, the border setters repaint even when the value is unchanged.
void CControlUI::SetBorderColor(DWORD c) {
    m_dwBorderColor = c;
    Invalidate();
}
void CControlUI::SetBorderSize(int n) {
    m_nBorderSize = n;
    Invalidate();
}
void CControlUI::SetBorderRound(SIZE s) {
    m_cxyBorderRound = s;
    Invalidate();
}

// Draws into the current m_rcPaint, which DoPaint sets before any paint step. A false result means
// the image string could not be drawn, and the paint steps then clear that image so it is not
// tried again.
bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify) {
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage,
                                          pStrModify);
}

const RECT& CControlUI::GetPos() const {
    return m_rcItem;
}
// A negative width or height is clamped to zero, so (50,0,20,10) becomes (50,0,50,10). Clearing
// m_bUpdateNeeded marks this control's layout as done. When the rectangle really moves, the old
// area (if the control is visible) and the new one are both repainted, so no stale pixels stay at
// the old place.
void CControlUI::SetPos(RECT rc) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    RECT old = m_rcItem;
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (m_pManager && (old.left != rc.left || old.top != rc.top || old.right != rc.right ||
                       old.bottom != rc.bottom)) {
        // Where it was: a row scrolled out of a list's view was never on screen.
        if (IsVisible()) InvalidateInAncestors(this, m_pManager, old);
        Invalidate();
    }
}
int CControlUI::GetWidth() const {
    return m_rcItem.right - m_rcItem.left;
}
int CControlUI::GetHeight() const {
    return m_rcItem.bottom - m_rcItem.top;
}
int CControlUI::GetX() const {
    return m_rcItem.left;
}
int CControlUI::GetY() const {
    return m_rcItem.top;
}
RECT CControlUI::GetPadding() const {
    return m_rcPadding;
}
void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    // Padding changes how the parent places its children, so the parent is asked to lay out again.
    NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const {
    return m_cXY;
}
void CControlUI::SetFixedXY(SIZE s) {
    m_cXY = s;
    // A floating control asks only for its own update; a non-floating one has its parent lay out
    // again.
    if (!m_bFloat)
        NeedParentUpdate();
    else
        NeedUpdate();
}
int CControlUI::GetFixedWidth() const {
    return m_cxyFixed.cx;
}
void CControlUI::SetFixedWidth(int cx) {
    // Negative sizes are ignored and change nothing; zero is accepted. The minimum and maximum
    // setters below follow the same rule.
    if (cx < 0) return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const {
    return m_cxyFixed.cy;
}
void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMinWidth() const {
    return m_cxyMin.cx;
}
void CControlUI::SetMinWidth(int cx) {
    if (cx < 0) return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const {
    return m_cxyMax.cx;
}
void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0) return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}
int CControlUI::GetMinHeight() const {
    return m_cxyMin.cy;
}
void CControlUI::SetMinHeight(int cy) {
    if (cy < 0) return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const {
    return m_cxyMax.cy;
}
void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0) return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}
// The available size is ignored; the base control always wants its fixed size as it stands.
SIZE CControlUI::EstimateSize(SIZE) {
    return m_cxyFixed;
}

CDuiString CControlUI::GetToolTip() const {
    return m_sToolTip;
}
void CControlUI::SetToolTip(LPCTSTR s) {
    m_sToolTip = s;
}
CDuiString CControlUI::GetUserData() {
    return m_sUserData;
}
void CControlUI::SetUserData(LPCTSTR s) {
    m_sUserData = s;
}
UINT_PTR CControlUI::GetTag() const {
    return m_pTag;
}
void CControlUI::SetTag(UINT_PTR t) {
    m_pTag = t;
}

bool CControlUI::IsVisible() const {
    // A control shows only when its own flag and the flag its container sets through
    // SetInternVisible are both true.
    return m_bVisible && m_bInternVisible;
}
void CControlUI::SetVisible(bool bVisible) {
    // Hiding drops focus, both the local flag and the manager's focus if it points here. Layout is
    // asked for only when the combined visibility really changes, so hiding a control its
    // container already hid causes no layout.
    if (m_bVisible == bVisible) return;
    bool v = IsVisible();
    m_bVisible = bVisible;
    if (m_bFocused && !bVisible) m_bFocused = false;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    if (IsVisible() != v) NeedParentUpdate();
}
void CControlUI::SetInternVisible(bool bVisible) {
    // Asks for no layout or repaint itself; it only drops the manager's focus when hiding.
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}
bool CControlUI::IsEnabled() const {
    return m_bEnabled;
}
void CControlUI::SetEnabled(bool b) {
    if (m_bEnabled != b) {
        m_bEnabled = b;
        Invalidate();
    }
}
bool CControlUI::IsMouseEnabled() const {
    return m_bMouseEnabled;
}
void CControlUI::SetMouseEnabled(bool b) {
    m_bMouseEnabled = b;
}
bool CControlUI::IsKeyboardEnabled() const {
    return m_bKeyboardEnabled;
}
void CControlUI::SetKeyboardEnabled(bool b) {
    m_bKeyboardEnabled = b;
}
bool CControlUI::IsFocused() const {
    return m_bFocused;
}
void CControlUI::SetFocus() {
    if (m_pManager) m_pManager->SetFocus(this);
}
bool CControlUI::IsFloat() const {
    return m_bFloat;
}
void CControlUI::SetFloat(bool b) {
    if (m_bFloat != b) {
        m_bFloat = b;
        NeedParentUpdate();
    }
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
    // The flags filter before Proc runs. With UIFIND_HITTEST, pData must point at a POINT, and a
    // control that is mouse-disabled or does not contain the point is skipped. A control that
    // passes every filter can still return nullptr, because Proc decides.
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if ((uFlags & UIFIND_HITTEST) &&
        (!m_bMouseEnabled || !UIPtInRect(m_rcItem, *static_cast<POINT*>(pData))))
        return nullptr;
    return Proc(this, pData);
}

void CControlUI::Invalidate() {
    // Nothing is queued for a hidden control or one without a manager.
    if (!IsVisible() || !m_pManager) return;
    InvalidateInAncestors(this, m_pManager, m_rcItem);
}
bool CControlUI::IsUpdateNeeded() const {
    return m_bUpdateNeeded;
}
void CControlUI::NeedUpdate() {
    // m_iItemsInPlace is reset to 0 even for a hidden control; the update flag, the repaint and
    // the layout marks happen only while the control is visible.
    m_iItemsInPlace = 0;
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    // The way down for the manager's next layout, up to the root.
    for (CControlUI* c = this; c; c = c->m_pParent) c->m_bLayoutAsked = true;
    if (m_pManager) m_pManager->NeedUpdate();
}
void CControlUI::NeedParentUpdate() {
    // The parent lays out and repaints again, since this control's size or visibility can move its
    // siblings; a control without a parent updates itself. The manager is asked for an update in
    // both cases.
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() {
    // Init is the fixed entry point; derived classes put their start-up work in DoInit.
    DoInit();
}
void CControlUI::DoInit() {}
void CControlUI::Event(TEventUI& event) {
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
    // A cursor request stops here. Focus events set the flag and repaint. Timer events become
    // notifications, and so do context-menu events when the menu attribute is set. Any other
    // event, including a context menu without that attribute, bubbles to the parent's DoEvent.
    if (event.Type == UIEVENT_SETCURSOR) return;
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        Invalidate();
        return;
    }
    if (event.Type == UIEVENT_TIMER) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
        return;
    }
    if (event.Type == UIEVENT_CONTEXTMENU && m_bMenuUsed) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
    }
    if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // A null name compares as empty and matches nothing; unknown names are ignored without notice.
    const std::wstring_view n(pstrName ? pstrName : L"");
    if (n == L"pos") {
        // If ParseRect yields (10,20,110,50), the fixed offset becomes (10,20), the width 100 and
        // the height 30. A right edge left of the left edge gives a negative width, which
        // SetFixedWidth ignores.
        RECT r = ParseRect(pstrValue);
        SIZE xy = {r.left, r.top};
        SetFixedXY(xy);
        SetFixedWidth(r.right - r.left);
        SetFixedHeight(r.bottom - r.top);
    } else if (n == L"padding")
        SetPadding(ParseRect(pstrValue));
    else if (n == L"bkcolor" || n == L"bkcolor1")
        SetBkColor(ParseColor(pstrValue));
    else if (n == L"bkcolor2")
        SetBkColor2(ParseColor(pstrValue));
    else if (n == L"bordercolor")
        SetBorderColor(ParseColor(pstrValue));
    else if (n == L"bordersize")
        SetBorderSize(ParseInt(pstrValue));
    else if (n == L"borderround")
        SetBorderRound(ParseSize(pstrValue));
    else if (n == L"bkimage")
        SetBkImage(pstrValue);
    else if (n == L"width")
        SetFixedWidth(ParseInt(pstrValue));
    else if (n == L"height")
        SetFixedHeight(ParseInt(pstrValue));
    else if (n == L"minwidth")
        SetMinWidth(ParseInt(pstrValue));
    else if (n == L"minheight")
        SetMinHeight(ParseInt(pstrValue));
    else if (n == L"maxwidth")
        SetMaxWidth(ParseInt(pstrValue));
    else if (n == L"maxheight")
        SetMaxHeight(ParseInt(pstrValue));
    else if (n == L"name")
        SetName(pstrValue);
    else if (n == L"text")
        SetText(pstrValue);
    else if (n == L"tooltip")
        SetToolTip(pstrValue);
    else if (n == L"userdata")
        SetUserData(pstrValue);
    else if (n == L"tag")
        SetTag(static_cast<UINT_PTR>(wcstoul(pstrValue ? pstrValue : L"0", nullptr, 10)));
    else if (n == L"enabled")
        SetEnabled(ParseBool(pstrValue));
    else if (n == L"mouse")
        SetMouseEnabled(ParseBool(pstrValue));
    else if (n == L"keyboard")
        SetKeyboardEnabled(ParseBool(pstrValue));
    else if (n == L"visible")
        SetVisible(ParseBool(pstrValue));
    else if (n == L"float")
        SetFloat(ParseBool(pstrValue));
    else if (n == L"menu")
        m_bMenuUsed = ParseBool(pstrValue);
}

// Returns this, so the call can be chained after the control is created.
CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
    ForEachAttribute(pstrList, [this](const std::wstring& n, const std::wstring& v) {
        SetAttribute(n.c_str(), v.c_str());
    });
    return this;
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // m_rcPaint becomes the part of the control inside the dirty area; nothing is painted when the
    // two do not meet.
    if (!UIIntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC) {
    // A zero colour means no background. A second colour gives a gradient over the whole item;
    // otherwise rounded corners fill the whole item; otherwise only the clipped m_rcPaint is
    // filled.
    if (m_dwBackColor == 0) return;
    if (m_dwBackColor2 != 0) {
        CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true, 16);
    } else if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
        CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                     m_dwBackColor);
    } else {
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
    }
}
void CControlUI::PaintBkImage(HDC hDC) {
    if (m_sBkImage.IsEmpty()) return;
    // A background image that fails to draw is dropped, so later paints do not try it again.
    if (!DrawImage(hDC, m_sBkImage)) m_sBkImage.Empty();
}
void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}
void CControlUI::PaintBorder(HDC hDC) {
    // A border needs both a non-zero colour and a positive size, and any rounding chooses the
    // rounded outline.
    if (m_dwBorderColor == 0 || m_nBorderSize <= 0) return;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                     m_nBorderSize, m_dwBorderColor);
    else
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor);
}
// A plain control does no work after its children paint.
void CControlUI::DoPostPaint(HDC, const RECT&) {}

}  // namespace DuiLib
