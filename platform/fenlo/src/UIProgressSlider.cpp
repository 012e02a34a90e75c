// The progress bar and the slider built on it: a range, a value and how each is drawn.
#include <algorithm>
#include <string_view>

#include "fenlo/UICommonControls.h"
#include "fenlo/UIRender.h"
#include "internal.h"
#include "win32gui/user.h"

namespace DuiLib {

using namespace detail;

// ---- progress ----
LPCTSTR CProgressUI::GetClass() const {
    return L"ProgressUI";
}
LPVOID CProgressUI::GetInterface(LPCTSTR n) {
    // Only "Progress" is answered here; any other name goes down the label's chain, so a slider
    // asked for "Progress" still gets this object.
    if (Is(n, L"Progress")) return static_cast<CProgressUI*>(this);
    return CLabelUI::GetInterface(n);
}
bool CProgressUI::IsHorizontal() const {
    return m_bHorizontal;
}
void CProgressUI::SetHorizontal(bool b) {
    m_bHorizontal = b;
    Invalidate();
}
int CProgressUI::GetMinValue() const {
    return m_nMin;
}
void CProgressUI::SetMinValue(int n) {
    // Re-clamps the current value to the new range through SetValue, which also redraws if the
    // value moved.
    m_nMin = n;
    SetValue(m_nValue);
}
int CProgressUI::GetMaxValue() const {
    return m_nMax;
}
void CProgressUI::SetMaxValue(int n) {
    m_nMax = n;
    SetValue(m_nValue);
}
int CProgressUI::GetValue() const {
    return m_nValue;
}
void CProgressUI::SetValue(int n) {
    // Clamps into [min, max]; with min 0, max 100 and n 150 the value becomes 100. If min is above
    // max, min wins: min 10, max 5, n 7 gives min(7,5)=5, then max(10,5)=10.
    n = std::max(m_nMin, std::min(n, m_nMax));
    // An unchanged value skips the redraw.
    if (n == m_nValue) return;
    m_nValue = n;
    Invalidate();
}
LPCTSTR CProgressUI::GetForeImage() const {
    return m_sForeImage;
}
void CProgressUI::SetForeImage(LPCTSTR s) {
    m_sForeImage = s;
    Invalidate();
}
void CProgressUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    // A null name becomes empty, matches no key and goes on to the label. "forecolor" is stored
    // without a redraw, unlike the other keys.
    const std::wstring_view name(n ? n : L"");
    if (name == L"foreimage")
        SetForeImage(v);
    else if (name == L"forecolor")
        m_dwForeColor = ParseColor(v);
    else if (name == L"hor")
        SetHorizontal(ParseBool(v));
    else if (name == L"min")
        SetMinValue(ParseInt(v));
    else if (name == L"max")
        SetMaxValue(ParseInt(v));
    else if (name == L"value")
        SetValue(ParseInt(v));
    else
        CLabelUI::SetAttribute(n, v);
}
void CProgressUI::PaintStatusImage(HDC hDC) {
    // An empty or inverted range draws no fill, which also avoids dividing by zero below.
    if (m_nMax <= m_nMin) return;
    RECT rc = m_rcItem;
    // The fraction of the range already passed: min 0, max 200, value 50 gives 0.25, so a
    // 400-pixel-wide bar fills its left 100 pixels. A vertical bar fills upward from the bottom.
    double part = static_cast<double>(m_nValue - m_nMin) / (m_nMax - m_nMin);
    if (m_bHorizontal)
        rc.right = rc.left + static_cast<LONG>((rc.right - rc.left) * part);
    else
        rc.top = rc.bottom - static_cast<LONG>((rc.bottom - rc.top) * part);
    // A zero fore colour means no colour fill, only the image if there is one.
    if (m_dwForeColor) CRenderEngine::DrawColor(hDC, rc, m_dwForeColor);
    if (!m_sForeImage.IsEmpty()) {
        CDuiString dest;
        // The image's dest is relative to the item's top-left corner, matching the filled part.
        dest.Format(L"dest='%d,%d,%d,%d'", rc.left - m_rcItem.left, rc.top - m_rcItem.top,
                    rc.right - m_rcItem.left, rc.bottom - m_rcItem.top);
        // A fore image that fails to draw is forgotten, so later paints don't try it again.
        if (!DrawImage(hDC, m_sForeImage, dest)) m_sForeImage.Empty();
    }
}

// ---- slider ----
CSliderUI::CSliderUI() {
    // Any text on the slider is drawn on one line and centred.
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
}
LPCTSTR CSliderUI::GetClass() const {
    return L"SliderUI";
}
UINT CSliderUI::GetControlFlags() const {
    // A cursor is set over the slider only while it is enabled.
    return IsEnabled() ? UIFLAG_SETCURSOR : 0;
}
LPVOID CSliderUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"Slider")) return static_cast<CSliderUI*>(this);
    return CProgressUI::GetInterface(n);
}
void CSliderUI::SetEnabled(bool b) {
    CControlUI::SetEnabled(b);
    // Disabling drops the captured state so that a later mouse move doesn't keep dragging.
    if (!b) m_uButtonState = 0;
}
int CSliderUI::GetChangeStep() const {
    return m_nStep;
}
void CSliderUI::SetChangeStep(int s) {
    m_nStep = s;
}
void CSliderUI::SetThumbSize(SIZE s) {
    m_szThumb = s;
}
RECT CSliderUI::GetThumbRect() const {
    // The thumb moves over the item's length minus its own size, so it stays inside the item: item
    // 0..300 wide, thumb 20, value halfway gives left = 0 + 280*0.5 = 140. An empty range pins the
    // thumb at the start.
    double part = m_nMax > m_nMin ? static_cast<double>(m_nValue - m_nMin) / (m_nMax - m_nMin) : 0;
    if (m_bHorizontal) {
        int left = m_rcItem.left +
                   static_cast<int>((m_rcItem.right - m_rcItem.left - m_szThumb.cx) * part);
        // Across the direction of travel, the thumb is centred on the item.
        int top = (m_rcItem.bottom + m_rcItem.top - m_szThumb.cy) / 2;
        return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    }
    int left = (m_rcItem.right + m_rcItem.left - m_szThumb.cx) / 2;
    // Vertically the minimum is at the bottom, matching the progress fill.
    int top = m_rcItem.bottom - m_szThumb.cy -
              static_cast<int>((m_rcItem.bottom - m_rcItem.top - m_szThumb.cy) * part);
    return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
}
LPCTSTR CSliderUI::GetThumbImage() const {
    return m_sThumbImage;
}
void CSliderUI::SetThumbImage(LPCTSTR s) {
    m_sThumbImage = s;
    Invalidate();
}
// The inverse of GetThumbRect: the pointer is taken as the thumb's centre, so half the thumb is
// subtracted and the span is the same length minus thumb. With left 0, width 300, thumb 20, x 150:
// (150-10)/280 = 0.5, and for range 0..100 the value is int(50+0.5) = 50. The span is at least 1
// pixel, and the fraction is clamped to 0..1 before it is rounded to the nearest value.
int CSliderUI::ValueAt(POINT pt) const {
    double part;
    if (m_bHorizontal) {
        int span = std::max<int>(1, m_rcItem.right - m_rcItem.left - m_szThumb.cx);
        part = static_cast<double>(pt.x - m_rcItem.left - m_szThumb.cx / 2) / span;
    } else {
        int span = std::max<int>(1, m_rcItem.bottom - m_rcItem.top - m_szThumb.cy);
        part = static_cast<double>(m_rcItem.bottom - pt.y - m_szThumb.cy / 2) / span;
    }
    part = std::clamp(part, 0.0, 1.0);
    return m_nMin + static_cast<int>(part * (m_nMax - m_nMin) + 0.5);
}
void CSliderUI::DoEvent(TEventUI& event) {
    // Mouse events go to the base control while the mouse is disabled; others are still handled
    // here.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        CProgressUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                // The captured flag keeps MOUSEMOVE following the pointer until BUTTONUP. Values
                // set while dragging send no notification; the release sends one.
                m_uButtonState |= UISTATE_CAPTURED;
                SetValue(ValueAt(event.ptMouse));
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_uButtonState & UISTATE_CAPTURED) SetValue(ValueAt(event.ptMouse));
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~UISTATE_CAPTURED;
                // A release whose x is at or below -100000 keeps the value from the last move but
                // still clears capture and notifies.
                if (event.ptMouse.x > -100000) SetValue(ValueAt(event.ptMouse));
                if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            // SB_LINEUP in the wheel's low word raises the value by one step; anything else lowers
            // it. SetValue clamps the result to the range.
            SetValue(m_nValue + (LOWORD(event.wParam) == SB_LINEUP ? m_nStep : -m_nStep));
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
            return;
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}
void CSliderUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    if (name == L"thumbimage")
        SetThumbImage(v);
    else if (name == L"thumbsize")
        SetThumbSize(ParseSize(v));
    else if (name == L"thumbcolor")
        m_dwThumbColor = ParseColor(v);
    else if (name == L"step")
        SetChangeStep(ParseInt(v));
    else
        CProgressUI::SetAttribute(n, v);
}
void CSliderUI::PaintStatusImage(HDC hDC) {
    // The bar is drawn first, so the thumb lies on top of the fill.
    CProgressUI::PaintStatusImage(hDC);
    RECT t = GetThumbRect();
    if (!m_sThumbImage.IsEmpty()) {
        CDuiString dest;
        dest.Format(L"dest='%d,%d,%d,%d'", t.left - m_rcItem.left, t.top - m_rcItem.top,
                    t.right - m_rcItem.left, t.bottom - m_rcItem.top);
        // A drawn thumb image replaces the fallback shape.
        if (DrawImage(hDC, m_sThumbImage, dest)) return;
    }
    // Without a usable image, the thumb is a rounded rectangle in the thumb colour, or a fixed
    // colour when that is zero.
    CRenderEngine::FillRoundRect(hDC, t, m_szThumb.cx, m_szThumb.cy,
                                 m_dwThumbColor ? m_dwThumbColor : 0xFF4A90D9);
}

}  // namespace DuiLib
