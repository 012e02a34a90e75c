/*
 * A video pane for a popped-out window. The constructor builds its children from
 * popuppubvideownd.xml and opens a DrawDib handle, which the destructor closes. Frames are stored
 * only while a user is set and video is not muted. Timers sent to the pane either give the video
 * image a random opaque colour or hide the toolbar once. The mouse shows the toolbar on entry and
 * hides it on a leave outside the pane.
 */
#include "room/PopPubVideoContainerUI.h"

#include <cstdlib>
#include <cwchar>

#include "controls/DialogBuilderCallbackEx.h"

using namespace DuiLib;

namespace {
constexpr UINT kTimerRandomBk = 101;
constexpr UINT kTimerHideToolbar = 102;
}  // namespace

CPopPubVideoContainerUI::CPopPubVideoContainerUI() {
    CDialogBuilder builder;
    CDialogBuilderCallbackEx callback;
    CControlUI* root = builder.Create(L"popuppubvideownd.xml", nullptr, &callback, nullptr, this);
    // The builder is given this container as parent, so the root may already be an item; it is
    // added only when it is not.
    if (root && GetItemIndex(root) < 0) Add(root);
    FindControls(root);
    m_hDrawDib = DrawDibOpen();
}

CPopPubVideoContainerUI::~CPopPubVideoContainerUI() {
    DrawDibClose(m_hDrawDib);
}

LPCTSTR CPopPubVideoContainerUI::GetClass() const {
    return L"PopPubVideoContainerUI";
}

LPVOID CPopPubVideoContainerUI::GetInterface(LPCTSTR pstrName) {
    if (pstrName && std::wcscmp(pstrName, L"PopPubVideo") == 0) return this;
    return CContainerUI::GetInterface(pstrName);
}

void CPopPubVideoContainerUI::ShowToolbar(bool show) {
    if (m_pToolbar) m_pToolbar->SetVisible(show);
}

void CPopPubVideoContainerUI::PushVideoFrame(char* data, int size, int width, int height) {
    // Frames are dropped while video is muted, while no user is set (id 0), or when the layout has
    // no video image.
    if (m_bVideoMuted.load() || m_nUserId.load() == 0 || !m_pVideoImg) return;
    StoreFrame(data, size, width, height);
}

void CPopPubVideoContainerUI::SetVideoUser(LPCTSTR caption, int id) {
    SetUserState(CDuiString(caption), id);
}

void CPopPubVideoContainerUI::SetUserLevelImage(LPCTSTR image) {
    m_strLevelImage = image ? image : L"";
    if (m_pLevel) m_pLevel->SetBkImage(m_strLevelImage);
}

void CPopPubVideoContainerUI::ShowVideo(bool show) {
    if (m_pVideoImg) m_pVideoImg->SetVisible(show);
}

void CPopPubVideoContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.pSender == this) {
        if (event.wParam == kTimerRandomBk && m_pVideoImg) {
            // Keeps the low 24 bits of rand() and forces alpha to 0xFF, so the colour is always
            // opaque; e.g. rand() 0x7A3F gives 0xFF007A3F.
            m_pVideoImg->SetBkColor(0xFF000000u | (static_cast<DWORD>(std::rand()) & 0xFFFFFFu));
        } else if (event.wParam == kTimerHideToolbar) {
            // The hide timer is one-shot: it is killed on its first tick.
            if (m_pManager) m_pManager->KillTimer(this, kTimerHideToolbar);
            if (m_pToolbar) m_pToolbar->SetVisible(false);
        }
        return;
    }
    if (event.Type == UIEVENT_MOUSEENTER) ShowToolbar(true);
    // A leave reported while the cursor is still inside the pane's rectangle, as when it moves
    // onto a child, keeps the toolbar shown.
    if (event.Type == UIEVENT_MOUSELEAVE && !::PtInRect(&m_rcItem, event.ptMouse))
        ShowToolbar(false);
    if (event.Type == UIEVENT_CONTEXTMENU) {
        // The context menu goes out as a menu notify and never reaches the base class.
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
    }
    CContainerUI::DoEvent(event);
}

void CPopPubVideoContainerUI::SetPos(RECT rc) {
    CContainerUI::SetPos(rc);
    // The toolbar is a 20-pixel strip along the bottom, inset one pixel at each side; the volume
    // bar covers the last 3 pixels, under the toolbar.
    if (m_pToolbar) m_pToolbar->SetPos(RECT{rc.left + 1, rc.bottom - 20, rc.right - 1, rc.bottom});
    if (m_pVolume) m_pVolume->SetPos(RECT{rc.left, rc.bottom - 3, rc.right, rc.bottom});
}
