// The room window's popup menus: their rows, creation, check marks, the chat
// browsers' context menu, and their one teardown.
#include <cwchar>
#include <string>

#include "app/RoomActions.h"
#include "controls/KernelData.h"
#include "model/UserMVManager.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "win32gui/menu.h"

using namespace DuiLib;

namespace {

// One row of a menu: a command, a separator (id 0, no text) or a submenu (its slot).
struct MenuRow {
    // Command id that the owner window gets when this row is picked. It is 0 for separators and
    // submenu rows.
    UINT id;
    const wchar_t* text;
    // Index into m_hMenus of the submenu to attach, or -1 for a plain row. The named slot must
    // already hold a handle when this row is built.
    int submenu;
};
constexpr MenuRow kSep{0, nullptr, -1};

// One popup menu: the m_hMenus slot it fills and its rows in display order.
struct MenuDef {
    int slot;
    std::initializer_list<MenuRow> rows;
};

// Submenus first: their parents take their handles.
const MenuDef kMenus[] = {
    {kMenuViolation,
     {{13931, L"踢出房间", -1}, {13932, L"房间拉黑", -1}, {13933, L"全站拉黑", -1}}},
    {kMenuPaneMicType, {{13960, L"计时麦", -1}, {13961, L"无限时麦", -1}, {13962, L"管理麦", -1}}},
    {kMenuInputEdit,
     {{13934, L"剪切", -1},
      {13935, L"复制", -1},
      {13936, L"粘贴", -1},
      kSep,
      {13937, L"删除", -1}}},
    {kMenuChatText, {{13928, L"全选", -1}, {13929, L"复制", -1}, kSep, {13930, L"清屏", -1}}},
    {kMenuLinkUser,
     {{13908, L"用户信息", -1},
      {13909, L"复制用户ID", -1},
      {13910, L"复制呢称", -1},
      kSep,
      {13911, L"抱上公麦", -1},
      {13912, L"抱上私麦", -1},
      {13913, L"抱下麦", -1},
      {13914, L"连接视频", -1},
      {13915, L"用户定位", -1},
      kSep,
      {0, L"违规处理", kMenuViolation}}},
    {kMenuListUser,
     {{13908, L"用户信息", -1},
      {13909, L"复制用户ID", -1},
      {13910, L"复制呢称", -1},
      kSep,
      {13920, L"发送赠言道具", -1},
      {13919, L"用户盖章", -1},
      {13911, L"抱上公麦", -1},
      {13912, L"抱上私麦", -1},
      {13913, L"抱下麦", -1},
      {13914, L"连接视频", -1},
      kSep,
      {13917, L"任命为正式管理", -1},
      {13918, L"任命为临时管理", -1},
      {0, L"违规处理", kMenuViolation},
      {13921, L"查看用户IP地址", -1}}},
    {kMenuWaitMic,
     {{13922, L"取消排麦", -1},
      {13923, L"提升麦序", -1},
      {13925, L"麦序置顶", -1},
      {13926, L"麦序置底", -1},
      kSep,
      {13927, L"取消所有排麦", -1}}},
    {kMenuSettings,
     {{13948, L"清除公聊", -1},
      {13949, L"清除私聊", -1},
      kSep,
      {13950, L"设置自动回复和欢迎词", -1},
      kSep,
      {13951, L"屏蔽公聊", -1},
      {13952, L"屏蔽私聊", -1},
      {13953, L"屏蔽进出信息", -1},
      {13954, L"屏蔽喝彩", -1},
      {13957, L"屏蔽礼物滚动", -1},
      {13958, L"屏蔽礼物特效(FLASH)", -1},
      {13959, L"屏蔽礼物声音", -1},
      kSep,
      {13955, L"匿名赠送礼物", -1},
      {13956, L"禁止被抱上麦", -1}}},
    {kMenuPane,
     {{13963, L"延长麦时", -1},
      {13964, L"抱下麦", -1},
      {13967, L"用户定位", -1},
      kSep,
      {0, L"设置麦类型", kMenuPaneMicType},
      kSep,
      {13966, L"关闭麦", -1}}},
    {kMenuUpMic,
     {{13968, L"上1号公麦", -1},
      {13969, L"上2号公麦", -1},
      {13970, L"上3号公麦", -1},
      kSep,
      {13971, L"上VIP私麦", -1},
      kSep,
      {13974, L"上自由麦", -1}}},
    {kMenuManagerList, {{13975, L"取消管理", -1}}},
};

// Phrase i gets command kQuickPhraseFirst + i. For example, the third phrase (i = 2) gets 13940.
constexpr UINT kQuickPhraseFirst = 13938;
// Same id as the settings row that ShowSettingsMenu checks from the local user's forbidCarryToMic.
constexpr UINT kForbidInviteCmd = 13956;

}  // namespace

void CWndRoom::CreateMenus() {
    for (const MenuDef& def : kMenus) {
        HMENU menu = ::CreatePopupMenu();
        // Stored at once, so that menus later in kMenus can attach this handle as a submenu. The
        // violation handle ends up in both user menus this way.
        m_hMenus[def.slot] = menu;
        for (const MenuRow& row : def.rows) {
            // A null text makes a separator whatever the id. A text with submenu >= 0 becomes a
            // popup row, and its id is ignored.
            if (!row.text)
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            else if (row.submenu >= 0)
                ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_hMenus[row.submenu]),
                              row.text);
            else
                ::AppendMenuW(menu, MF_STRING, row.id, row.text);
        }
    }

    // Quick phrases, only when some were loaded.
    if (m_quickPhrases.Load() == 0 && m_quickPhrases.HasItems()) {
        HMENU menu = ::CreatePopupMenu();
        m_hMenus[kMenuQuickPhrase] = menu;
        for (size_t i = 0; i < m_quickPhrases.m_list.size(); ++i) {
            // Trailing CR and LF are trimmed from this copy for the item text only. For example,
            // "hi" followed by CR LF shows as "hi", while m_list keeps the original.
            std::wstring text = m_quickPhrases.m_list[i];
            while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
            ::AppendMenuW(menu, MF_STRING, kQuickPhraseFirst + static_cast<UINT>(i), text.c_str());
        }
    }

    // Everyone gets the row. Without the ForbidCarryOntoMic right it is only greyed, and this is
    // decided once, when the menus are built.
    const bool mayForbid = m_context.MayDo(RoomAction::ForbidCarryOntoMic);
    ::EnableMenuItem(m_hMenus[kMenuSettings], kForbidInviteCmd,
                     mayForbid ? MF_ENABLED : (MF_DISABLED | MF_GRAYED));
}

void CWndRoom::DestroyMenus() {
    // The violation submenu hangs in two menus: it is taken out of both and destroyed
    // once. The pane's type submenu goes with the pane menu.
    HMENU shared = m_hMenus[kMenuViolation];
    for (int parent : {kMenuLinkUser, kMenuListUser}) {
        HMENU menu = m_hMenus[parent];
        if (!menu || !::IsMenu(menu)) continue;
        // Walked from the end because removing by position shifts the later items down. Walking
        // forward would skip the item after each removal.
        for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
            if (::GetSubMenu(menu, i) == shared)
                ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // Destroying the pane menu also destroys this attached submenu, so the slot is cleared to keep
    // the loop from destroying that handle a second time.
    m_hMenus[kMenuPaneMicType] = nullptr;
    // Every slot ends null, so a second call finds nothing to destroy.
    for (HMENU& menu : m_hMenus) {
        if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
        menu = nullptr;
    }
}

HMENU CWndRoom::GetMenuHandle(int slot) const {
    // Out-of-range slots give null, and so do slots never filled, such as the quick phrase menu
    // when no phrases were loaded.
    return slot >= 0 && slot < kRoomMenuCount ? m_hMenus[slot] : nullptr;
}

void CWndRoom::TrackMenu(int slot, UINT flags) {
    HMENU menu = GetMenuHandle(slot);
    if (!menu) return;
    // The menu is shown at the cursor with m_hWnd as owner, so the chosen row reaches that window
    // as a WM_COMMAND carrying the row's id.
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    ::TrackPopupMenu(menu, flags, pt.x, pt.y, 0, m_hWnd, nullptr);
}

void CWndRoom::ShowSettingsMenu() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    const CUserEnvSetting& env = data->m_UserEnv;
    // Pairs each checkable settings row with the value it mirrors. Row 13956 follows the local
    // user's forbidCarryToMic, not a field of m_UserEnv.
    const struct {
        UINT id;
        bool on;
    } marks[] = {
        {13951, env.m_bShiledPublicChat},
        {13952, env.m_bShiledPrivateChat},
        {13953, env.m_bShiledInoutMsg},
        {13954, env.m_bShiledColorbar},
        {13955, env.m_bAnonymity},
        {13956, data->GetLocalUser()->forbidCarryToMic},
        {13957, env.m_bShiledGiftShow},
        {13958, env.m_bShiledGiftEffect},
        {13959, env.m_bShiledGiftEffectSound},
    };
    // Each mark follows its setting both ways: a setting switched off elsewhere (the
    // settings dialog) must not stay checked.
    for (const auto& mark : marks)
        ::CheckMenuItem(m_hMenus[kMenuSettings], mark.id, mark.on ? MF_CHECKED : MF_UNCHECKED);
    // Bottom-aligned: the menu's lower edge sits at the cursor, so it opens upward.
    TrackMenu(kMenuSettings, TPM_BOTTOMALIGN);
}

// Returns the user id when the text is exactly "orinid:" followed by digits, 0 when the digits
// exceed the int range, and -1 otherwise. For example, "orinid:123" gives 123, while "orinid:12a",
// "orinid:" and "xorinid:5" each give -1.
int CWndRoom::ParseOrinId(LPCTSTR text) {
    static const wchar_t kPrefix[] = L"orinid:";
    // The array length of 8 includes the terminating NUL, so the prefix is 7 characters.
    constexpr size_t kPrefixLen = sizeof kPrefix / sizeof kPrefix[0] - 1;
    if (!text || std::wcsncmp(text, kPrefix, kPrefixLen) != 0) return -1;
    const wchar_t* p = text + kPrefixLen;
    if (*p < L'0' || *p > L'9') return -1;
    long long id = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        id = id * 10 + (*p - L'0');
        // Checked after every digit, so id never goes past 0x7FFFFFFF*10+9 and the long long
        // cannot overflow. For example, "orinid:3000000000" returns 0 at its tenth digit.
        if (id > 0x7FFFFFFF) return 0;  // no such user
    }
    // Digits followed by anything else, such as a space, are not a link.
    return *p == L'\0' ? static_cast<int>(id) : -1;
}

HRESULT CWndRoom::ShowContextMenu(LPCTSTR text, CWebBrowserUI* pWeb) {
    // Recorded on every right click before either branch runs, so the browser the menu came from
    // is kept whichever menu shows.
    m_pMenuBrowser = pWeb;
    // A user link is the whole text "orinid:<digits>"; a selection that merely holds
    // the prefix somewhere is text.
    const int id = ParseOrinId(text);
    if (id >= 0) {
        ::OutputDebugStringW(L"这是用户右键菜单!\n");
        // An id that overflowed shows no menu at all.
        if (id == 0) return S_OK;
        // Set before the menu opens, so it holds this link's user while the menu is up.
        m_nSelUserId = id;
        TrackMenu(kMenuLinkUser, TPM_BOTTOMALIGN);
        return S_OK;
    }
    ::OutputDebugStringW(L"这是选择文本右键菜单!\n");
    TrackMenu(kMenuChatText, TPM_BOTTOMALIGN);
    return S_OK;
}
