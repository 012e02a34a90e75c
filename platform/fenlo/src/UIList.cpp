/*
 * Lists and combos own rows that implement IListItemUI, found through GetInterface, and each row
 * reaches its owner through IListOwnerUI. CListUI is a vertical layout whose rows carry their own
 * index. After an insert or a removal the indices from m_iUnnumberedFrom on are stale, and
 * NumberRows renumbers them lazily before painting and whenever a row reads its index or is
 * selected. Selection is split between the owner's m_iCurSel and each row's own flag: the owner
 * deselects the old row and asks the new row to select itself, and a row that selects itself also
 * calls its owner's SelectItem with its index. The label row and the container row share their
 * selection, colour and mouse handling through the helpers in the anonymous namespace, and
 * CComboUI keeps its items hidden and offers them in a native popup menu when activated.
 */
#include "fenlo/UIList.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "fenlo/UIRender.h"
#include "internal.h"
#include "win32gui/menu.h"
#include "win32gui/user.h"

namespace DuiLib {

using namespace detail;

namespace {
IListItemUI* ItemOf(CControlUI* c) {
    // Both lookups return nullptr for a null control or for one that does not answer the interface
    // name.
    return c ? static_cast<IListItemUI*>(c->GetInterface(L"ListItem")) : nullptr;
}
IListOwnerUI* OwnerOf(CControlUI* c) {
    return c ? static_cast<IListOwnerUI*>(c->GetInterface(L"IListOwner")) : nullptr;
}

// What a row does whatever it draws (a label or a container of controls).
// Selecting: a disabled row refuses; a change tells the owner and repaints.
bool SelectRow(CControlUI& row, bool& selected, IListOwnerUI* owner, int index, bool b) {
    // Setting the state a row already has succeeds without telling anyone; deselecting never calls
    // the owner.
    if (!row.IsEnabled()) return false;
    if (b == selected) return true;
    selected = b;
    if (b && owner) owner->SelectItem(index);
    row.Invalidate();
    return true;
}

// A selected row takes its owner's colour, else the window's; a hot row its owner's.
DWORD RowBackColor(DWORD own, bool selected, bool hot, IListOwnerUI* owner,
                   CPaintManagerUI* manager) {
    // A zero colour from the owner counts as unset and falls through: a selected row then takes
    // the manager's default, and a hot row keeps its own background.
    if (selected && owner && owner->GetSelectedItemBkColor())
        return owner->GetSelectedItemBkColor();
    if (selected && manager) return manager->GetDefaultSelectedBkColor();
    if (hot && owner && owner->GetHotItemBkColor()) return owner->GetHotItemBkColor();
    return own;
}

// The mouse events a row answers itself; false for the ones it passes on.
bool RowEvent(CControlUI& row, IListItemUI& item, CPaintManagerUI* manager, IListOwnerUI* owner,
              bool& hot, const TEventUI& event) {
    // Both buttons select an enabled row after telling the owner of the click. A disabled row
    // still swallows them, so they never reach the list.
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row.IsEnabled()) {
                if (owner) owner->ItemClicked(&row);
                item.Select();
                row.Invalidate();
            }
            return true;
        case UIEVENT_DBLCLICK:
            // Windows of the program listen for either name of a row's double click.
            if (row.IsEnabled() && manager) {
                manager->SendNotify(&row, DUI_MSGTYPE_ITEMACTIVATE);
                manager->SendNotify(&row, DUI_MSGTYPE_ITEMDBCLICK);
            }
            return true;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            // Swallowed so that the list underneath does not react to moves and releases over a
            // row.
            return true;
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
            // The hover state lives in the row, and RowBackColor reads it at paint time.
            hot = event.Type == UIEVENT_MOUSEENTER;
            row.Invalidate();
            return true;
        default:
            return false;
    }
}
}  // namespace

// ---- list ----
CListUI::CListUI() {
    EnableScrollBar(true, false);
}
LPCTSTR CListUI::GetClass() const {
    return L"ListUI";
}
LPVOID CListUI::GetInterface(LPCTSTR n) {
    // A list answers both as itself and as the owner interface its rows look up through OwnerOf.
    if (Is(n, L"List")) return static_cast<CListUI*>(this);
    if (Is(n, L"IListOwner")) return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(n);
}
UINT CListUI::GetControlFlags() const {
    return UIFLAG_TABSTOP;
}

void CListUI::ReIndex(int from) {
    // The rows before the change keep their numbers; a row added at the end, when all
    // before it are numbered, takes its number at once.
    from = std::max(0, from);
    // Example: with 5 rows all numbered (mark 5), adding a sixth at 5 numbers it 5 and moves the
    // mark to 6; inserting at 2 instead leaves the mark at 2 until NumberRows runs.
    if (from == GetCount() - 1 && m_iUnnumberedFrom >= from) {
        if (IListItemUI* it = ItemOf(GetItemAt(from))) it->SetIndex(from);
        m_iUnnumberedFrom = GetCount();
        return;
    }
    m_iUnnumberedFrom = std::min(m_iUnnumberedFrom, from);
}
void CListUI::NumberRows(int end) {
    // Rows from the first stale one up to end, clamped to the count, are numbered, and the mark
    // never moves back. Rows past end stay stale for a later call.
    end = std::min(end, GetCount());
    for (int i = m_iUnnumberedFrom; i < end; ++i) {
        IListItemUI* it = ItemOf(GetItemAt(i));
        if (it) it->SetIndex(i);
    }
    m_iUnnumberedFrom = std::max(m_iUnnumberedFrom, end);
}
void CListUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    // A row's look may follow its number (alternating colours): the rows painted are
    // numbered first.
    NumberRows(m_bInViewKnown ? static_cast<int>(m_iInViewEnd) : GetCount());
    CVerticalLayoutUI::DoPaint(hDC, rcPaint);
}
bool CListUI::Add(CControlUI* c) {
    return AddAt(c, GetCount());
}
bool CListUI::AddAt(CControlUI* c, int i) {
    if (!CVerticalLayoutUI::AddAt(c, i)) return false;
    IListItemUI* it = ItemOf(c);
    if (it) it->SetOwner(this);
    // Inserting at or before the selected row moves its index up by one, so a selection at 3 with
    // an insert at 1 becomes 4. The count check skips the case where the list was empty.
    if (m_iCurSel >= i && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    ReIndex(i);
    return true;
}
bool CListUI::Remove(CControlUI* c) {
    int i = GetItemIndex(c);
    return i >= 0 && RemoveAt(i);
}
bool CListUI::RemoveAt(int i) {
    if (!CVerticalLayoutUI::RemoveAt(i)) return false;
    // Removing the selected row leaves nothing selected; removing a row above it moves the index
    // down by one.
    if (m_iCurSel == i)
        m_iCurSel = -1;
    else if (m_iCurSel > i)
        --m_iCurSel;
    ReIndex(i);
    return true;
}
void CListUI::RemoveAll() {
    m_iCurSel = -1;
    CVerticalLayoutUI::RemoveAll();
}
int CListUI::RemoveByTag(UINT_PTR tag) {
    int n = 0;
    // Walks from the end, so removals never shift rows still to be visited; returns how many rows
    // were removed.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (GetItemAt(i)->GetTag() == tag) {
            RemoveAt(i);
            ++n;
        }
    }
    return n;
}
int CListUI::GetCurSel() const {
    return m_iCurSel;
}
bool CListUI::SelectItem(int i, bool bTakeFocus) {
    // Selecting the current index succeeds without a change. Otherwise the old row is deselected
    // first, so a request that fails (negative index, hidden or disabled control, not a row, or
    // refused by the row) leaves nothing selected.
    if (i == m_iCurSel) return true;
    int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        IListItemUI* it = ItemOf(GetItemAt(m_iCurSel));
        if (it) it->Select(false);
        m_iCurSel = -1;
    }
    if (i < 0) return false;
    CControlUI* c = GetItemAt(i);
    IListItemUI* it = ItemOf(c);
    if (!c || !c->IsVisible() || !c->IsEnabled() || !it) return false;
    if (!it->Select(true)) return false;
    m_iCurSel = i;
    EnsureVisible(i);
    if (bTakeFocus) c->SetFocus();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(i), old);
    return true;
}
void CListUI::ItemClicked(CControlUI* item) {
    if (m_pManager) m_pManager->SendNotify(item, DUI_MSGTYPE_ITEMCLICK);
}
bool CListUI::IsItemShowHtml() const {
    return m_bShowHtml;
}
void CListUI::SetItemShowHtml(bool b) {
    m_bShowHtml = b;
    NeedUpdate();
}
DWORD CListUI::GetItemTextColor() const {
    return m_dwItemTextColor;
}
DWORD CListUI::GetSelectedItemBkColor() const {
    return m_dwSelectedBkColor;
}
DWORD CListUI::GetHotItemBkColor() const {
    return m_dwHotBkColor;
}
int CListUI::GetItemFont() const {
    return m_iItemFont;
}
void CListUI::SetItemTextColor(DWORD c) {
    m_dwItemTextColor = c;
}
void CListUI::SetSelectedItemBkColor(DWORD c) {
    m_dwSelectedBkColor = c;
}
void CListUI::SetHotItemBkColor(DWORD c) {
    m_dwHotBkColor = c;
}
void CListUI::SetItemFont(int f) {
    m_iItemFont = f;
}
void CListUI::EnsureVisible(int i) {
    CControlUI* c = GetItemAt(i);
    // Scrolls by the smallest amount that brings the row fully inside the list's rectangle: a row
    // ending 30 pixels below the bottom scrolls the view down 30. A row already inside, or a list
    // without a vertical scroll bar, does not scroll.
    if (!c || !m_pVerticalScrollBar) return;
    RECT item = c->GetPos();
    RECT view = m_rcItem;
    SIZE pos = GetScrollPos();
    if (item.top < view.top)
        pos.cy -= view.top - item.top;
    else if (item.bottom > view.bottom)
        pos.cy += item.bottom - view.bottom;
    else
        return;
    SetScrollPos(pos);
}
void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN) {
        // Up and Down move the selection by one row and take the focus; at the first or last row
        // the key goes on to the layout.
        if (event.chKey == VK_UP && m_iCurSel > 0) {
            SelectItem(m_iCurSel - 1, true);
            return;
        }
        if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount()) {
            SelectItem(m_iCurSel + 1, true);
            return;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}
void CListUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    // Row text colour, font, html flag, selected and hot backgrounds are stored for the rows to
    // read at paint time; the header attribute is accepted and ignored.
    if (name == L"itemshowhtml")
        SetItemShowHtml(ParseBool(v));
    else if (name == L"itemtextcolor")
        SetItemTextColor(ParseColor(v));
    else if (name == L"itemselectedbkcolor")
        SetSelectedItemBkColor(ParseColor(v));
    else if (name == L"itemhotbkcolor")
        SetHotItemBkColor(ParseColor(v));
    else if (name == L"itemfont")
        SetItemFont(ParseInt(v));
    else if (name == L"header") {
    }  // list headers are not drawn by this build
    else
        CVerticalLayoutUI::SetAttribute(n, v);
}

// ---- label element ----
LPCTSTR CListLabelElementUI::GetClass() const {
    return L"ListLabelElementUI";
}
LPVOID CListLabelElementUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"ListItem")) return static_cast<IListItemUI*>(this);
    if (Is(n, L"ListLabelElement")) return static_cast<CListLabelElementUI*>(this);
    return CLabelUI::GetInterface(n);
}
UINT CListLabelElementUI::GetControlFlags() const {
    return UIFLAG_WANTRETURN;
}
int CListLabelElementUI::GetIndex() const {
    // A list numbers its moved rows when a number is read.
    if (auto* list = dynamic_cast<CListUI*>(m_pOwner)) list->NumberRows(list->GetCount());
    return m_iIndex;
}
void CListLabelElementUI::SetIndex(int i) {
    m_iIndex = i;
}
IListOwnerUI* CListLabelElementUI::GetOwner() {
    return m_pOwner;
}
void CListLabelElementUI::SetOwner(CControlUI* o) {
    // The owner comes from the interface the control answers; a control that is not a list owner
    // leaves the row with no owner.
    m_pOwner = OwnerOf(o);
}
bool CListLabelElementUI::IsSelected() const {
    return m_bSelected;
}
bool CListLabelElementUI::Select(bool b) {
    // A list numbers its moved rows when a number is read.
    if (auto* list = dynamic_cast<CListUI*>(m_pOwner)) list->NumberRows(list->GetCount());
    return SelectRow(*this, m_bSelected, m_pOwner, m_iIndex, b);
}
// A skin marks the item a list or combo starts with by selected="true"; the item is
// already in its owner when its attributes are read.
void CListLabelElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    // Any value other than exactly "true" deselects the item.
    if (pstrName && pstrValue && std::wcscmp(pstrName, L"selected") == 0)
        Select(std::wcscmp(pstrValue, L"true") == 0);
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}
SIZE CListLabelElementUI::EstimateSize(SIZE s) {
    // Without a fixed height a label row is 24 pixels tall and keeps its fixed width.
    if (m_cxyFixed.cy == 0) return SIZE{m_cxyFixed.cx, 24};
    return CLabelUI::EstimateSize(s);
}
void CListLabelElementUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        // A mouse-disabled row hands mouse events to its parent only when it has an owner;
        // otherwise they are dropped.
        if (m_pOwner) static_cast<CControlUI*>(m_pParent)->DoEvent(event);
        return;
    }
    if (RowEvent(*this, *this, m_pManager, m_pOwner, m_bHot, event)) return;
    // Events an owned row does not answer go straight to the parent, skipping the label's own
    // handling.
    if (m_pOwner && m_pParent)
        m_pParent->DoEvent(event);
    else
        CLabelUI::DoEvent(event);
}
void CListLabelElementUI::PaintBkColor(HDC hDC) {
    const DWORD c = RowBackColor(m_dwBackColor, m_bSelected, m_bHot, m_pOwner, m_pManager);
    // A zero colour paints nothing, leaving the list's background showing.
    if (c) CRenderEngine::DrawColor(hDC, m_rcPaint, c);
}
void CListLabelElementUI::PaintText(HDC hDC) {
    // The owner's item settings fill in what the row leaves unset: html is on if either side asks
    // for it, and a zero text colour or a negative font takes the owner's. All four values are
    // restored after the label paints, so the row's own fields stay unset.
    bool html = m_bShowHtml;
    DWORD color = m_dwTextColor;
    int font = m_iFont;
    if (m_pOwner) {
        m_bShowHtml = html || m_pOwner->IsItemShowHtml();
        if (!color) m_dwTextColor = m_pOwner->GetItemTextColor();
        if (font < 0) m_iFont = m_pOwner->GetItemFont();
    }
    RECT pad = m_rcTextPadding;
    // A row with no left padding draws its text 4 pixels in from the edge.
    if (pad.left == 0) m_rcTextPadding.left = 4;
    CLabelUI::PaintText(hDC);
    m_rcTextPadding = pad;
    m_bShowHtml = html;
    m_dwTextColor = color;
    m_iFont = font;
}

// ---- container element ----
LPCTSTR CListContainerElementUI::GetClass() const {
    return L"ListContainerElementUI";
}
LPVOID CListContainerElementUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"ListItem")) return static_cast<IListItemUI*>(this);
    if (Is(n, L"ListContainerElement")) return static_cast<CListContainerElementUI*>(this);
    return CContainerUI::GetInterface(n);
}
UINT CListContainerElementUI::GetControlFlags() const {
    return UIFLAG_WANTRETURN;
}
int CListContainerElementUI::GetIndex() const {
    // A list numbers its moved rows when a number is read.
    if (auto* list = dynamic_cast<CListUI*>(m_pOwner)) list->NumberRows(list->GetCount());
    return m_iIndex;
}
void CListContainerElementUI::SetIndex(int i) {
    m_iIndex = i;
}
IListOwnerUI* CListContainerElementUI::GetOwner() {
    return m_pOwner;
}
void CListContainerElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (pstrName && pstrValue && std::wcscmp(pstrName, L"selected") == 0)
        Select(std::wcscmp(pstrValue, L"true") == 0);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}
void CListContainerElementUI::SetOwner(CControlUI* o) {
    m_pOwner = OwnerOf(o);
}
bool CListContainerElementUI::IsSelected() const {
    return m_bSelected;
}
bool CListContainerElementUI::Select(bool b) {
    // A list numbers its moved rows when a number is read.
    if (auto* list = dynamic_cast<CListUI*>(m_pOwner)) list->NumberRows(list->GetCount());
    return SelectRow(*this, m_bSelected, m_pOwner, m_iIndex, b);
}
void CListContainerElementUI::DoEvent(TEventUI& event) {
    // Events a container row does not answer itself go to the container's handling, and from there
    // to its children's parent chain.
    if (RowEvent(*this, *this, m_pManager, m_pOwner, m_bHot, event)) return;
    CContainerUI::DoEvent(event);
}
void CListContainerElementUI::PaintBkColor(HDC hDC) {
    const DWORD c = RowBackColor(m_dwBackColor, m_bSelected, m_bHot, m_pOwner, m_pManager);
    if (c) CRenderEngine::DrawColor(hDC, m_rcPaint, c);
}

// ---- combo ----
CComboUI::CComboUI() {
    // The combo starts with a white background.
    m_dwBackColor = 0xFFFFFFFF;
}
LPCTSTR CComboUI::GetClass() const {
    return L"ComboUI";
}
LPVOID CComboUI::GetInterface(LPCTSTR n) {
    if (Is(n, L"Combo")) return static_cast<CComboUI*>(this);
    if (Is(n, L"IListOwner")) return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(n);
}
UINT CComboUI::GetControlFlags() const {
    return UIFLAG_TABSTOP;
}
CDuiString CComboUI::GetText() const {
    // Shows the text of the item at m_iCurSel, or empty text when there is no such item.
    CControlUI* c = GetItemAt(m_iCurSel);
    return c ? c->GetText() : CDuiString();
}
bool CComboUI::Add(CControlUI* c) {
    return AddAt(c, GetCount());
}
bool CComboUI::AddAt(CControlUI* c, int i) {
    if (!CContainerUI::AddAt(c, i)) return false;
    IListItemUI* it = ItemOf(c);
    if (it) it->SetOwner(this);
    // The selection shifts as in a list when an item is inserted at or before it.
    if (m_iCurSel >= i && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    // Unlike the list, a combo renumbers every item on each add and hides each one through its
    // container visibility flag.
    for (int k = 0; k < GetCount(); ++k) {
        IListItemUI* x = ItemOf(GetItemAt(k));
        if (x) x->SetIndex(k);
        GetItemAt(k)->SetInternVisible(false);  // items show only in the drop-down
    }
    return true;
}
bool CComboUI::Remove(CControlUI* c) {
    int i = GetItemIndex(c);
    return i >= 0 && RemoveAt(i);
}
bool CComboUI::RemoveAt(int i) {
    // A removal clears or shifts the selection as in a list, then renumbers all remaining items at
    // once.
    if (!CContainerUI::RemoveAt(i)) return false;
    if (m_iCurSel == i)
        m_iCurSel = -1;
    else if (m_iCurSel > i)
        --m_iCurSel;
    for (int k = 0; k < GetCount(); ++k) {
        IListItemUI* x = ItemOf(GetItemAt(k));
        if (x) x->SetIndex(k);
    }
    return true;
}
void CComboUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}
int CComboUI::GetCurSel() const {
    return m_iCurSel;
}
bool CComboUI::SelectItem(int i, bool bTakeFocus) {
    return SelectItem(i, bTakeFocus, true);
}
bool CComboUI::SelectItem(int i, bool, bool bTriggerEvent) {
    // bTakeFocus is ignored. An index out of range clears the selection and returns false; a valid
    // index becomes the selection whatever the item's Select returns.
    if (i == m_iCurSel) return true;
    int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        IListItemUI* it = ItemOf(GetItemAt(m_iCurSel));
        m_iCurSel = -1;
        if (it) it->Select(false);
    }
    if (i < 0 || i >= GetCount()) return false;
    m_iCurSel = i;
    IListItemUI* it = ItemOf(GetItemAt(i));
    if (it) it->Select(true);
    if (m_pManager && bTriggerEvent)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(i), old);
    Invalidate();
    return true;
}
bool CComboUI::SelectItemByTag(UINT_PTR tag) {
    int i = GetItemIndexByTag(tag);
    // Fails when no item carries the tag.
    return i >= 0 && SelectItem(i);
}
// A combo reports no clicks, shows no html and gives no selected or hot background, so its rows
// fall back to their own colours; rows take the combo's text colour and font.
void CComboUI::ItemClicked(CControlUI*) {}
bool CComboUI::IsItemShowHtml() const {
    return false;
}
DWORD CComboUI::GetItemTextColor() const {
    return m_dwTextColor;
}
DWORD CComboUI::GetSelectedItemBkColor() const {
    return 0;
}
DWORD CComboUI::GetHotItemBkColor() const {
    return 0;
}
int CComboUI::GetItemFont() const {
    return m_iFont;
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate() || !m_pManager) return false;
    // Each menu command is the item index plus one, because TrackPopupMenu with TPM_RETURNCMD
    // returns 0 when the menu is dismissed; the current item carries a check mark.
    HMENU menu = ::CreatePopupMenu();
    for (int i = 0; i < GetCount(); ++i)
        ::AppendMenuW(menu, MF_STRING | (i == m_iCurSel ? MF_CHECKED : 0),
                      static_cast<UINT_PTR>(i + 1), GetItemAt(i)->GetText());
    // The menu opens under the combo's bottom-left corner, converted from client to screen
    // coordinates.
    POINT pt{m_rcItem.left, m_rcItem.bottom};
    ::ClientToScreen(m_pManager->GetPaintWindow(), &pt);
    // The drop-down notification goes out before the menu opens, and TrackPopupMenu does not
    // return until an entry is chosen or the menu is dismissed.
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    UINT_PTR chosen = static_cast<UINT_PTR>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, 0,
                         m_pManager->GetPaintWindow(), nullptr));
    ::DestroyMenu(menu);
    if (chosen == 0) return false;
    // Example: choosing the third entry returns 3 and selects index 2.
    SelectItem(static_cast<int>(chosen) - 1);
    return true;
}

void CComboUI::SetPos(RECT rc) {
    // Calls the base control's SetPos directly, bypassing the container's, so the combo only
    // records its own rectangle.
    CControlUI::SetPos(rc);
}
void CComboUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                // A press captures the button; the release opens the menu only when it lands
                // inside the combo, so dragging off before releasing cancels it.
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (UIPtInRect(m_rcItem, event.ptMouse)) Activate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSEENTER:
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
            return;
        case UIEVENT_MOUSELEAVE:
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
            return;
        case UIEVENT_SCROLLWHEEL:
            // Wheel up moves to the previous item and any other wheel action to the next. Past
            // either end SelectItem clears the selection and returns false; with nothing selected,
            // wheel down selects index 0.
            SelectItem(m_iCurSel + (LOWORD(event.wParam) == SB_LINEUP ? -1 : 1));
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}
void CComboUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    // textcolor and itemtextcolor set the same field, as do font and itemfont, since items are
    // given the combo's colour and font; the drop-box attributes are accepted and ignored.
    if (name == L"textpadding")
        m_rcTextPadding = ParseRect(v);
    else if (name == L"normalimage")
        m_sNormalImage = v;
    else if (name == L"hotimage")
        m_sHotImage = v;
    else if (name == L"pushedimage")
        m_sPushedImage = v;
    else if (name == L"textcolor" || name == L"itemtextcolor")
        m_dwTextColor = ParseColor(v);
    else if (name == L"font" || name == L"itemfont")
        m_iFont = ParseInt(v);
    else if (name == L"dropbox" || name == L"dropboxsize" || name == L"itemalign" ||
             name == L"vscrollbar") {
    } else
        CContainerUI::SetAttribute(n, v);
}
void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    if (!UIIntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    // Pushed wins over hot and hot over normal; an empty state image falls back to the normal one.
    CDuiString* img = &m_sNormalImage;
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty())
        img = &m_sPushedImage;
    else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty())
        img = &m_sHotImage;
    bool drawn = !img->IsEmpty() && DrawImage(hDC, *img);
    // Without a drawable image, a one-pixel frame and an arrow are drawn instead, with the frame
    // colour telling hot from not.
    if (!drawn) {
        CRenderEngine::DrawRect(hDC, m_rcItem, 1,
                                (m_uButtonState & UISTATE_HOT) ? 0xFF4A90D9 : 0xFFC8CDD3);
        // The drop-down arrow.
        RECT a{m_rcItem.right - 16, (m_rcItem.top + m_rcItem.bottom) / 2 - 2, m_rcItem.right - 8,
               (m_rcItem.top + m_rcItem.bottom) / 2 + 2};
        // The arrow is four one-pixel rows, each 2 pixels narrower than the one above: widths 8,
        // 6, 4 and 2 form a downward triangle.
        for (int k = 0; k < 4; ++k) {
            RECT line{a.left + k, a.top + k, a.right - k, a.top + k + 1};
            CRenderEngine::DrawColor(hDC, line, 0xFF666666);
        }
    }
    // The text area is the item's rectangle shrunk by the text padding on each side.
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    CDuiString text = GetText();
    // Single line, vertically centred and cut with an ellipsis; a zero text colour falls back to a
    // fixed colour, and empty text draws nothing.
    if (!text.IsEmpty())
        CRenderEngine::DrawText(hDC, m_pManager, rc, text,
                                m_dwTextColor ? m_dwTextColor : 0xFF000000, m_iFont,
                                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    PaintBorder(hDC);
}

}  // namespace DuiLib
