/*
 * Runs the seal picker. Buttons whose names carry kSealPrefix hold a seal id: hovering one fills
 * the name, price and duration labels from the kernel's seal catalog, and clicking one hands the
 * target user and the seal id to the Chosen callback. Six stamp buttons switch the pages of the
 * tab layout. InitWindow looks up the tab layout and the three labels; until it has run, those
 * steps change nothing.
 */
#include "dialogs/WndUserSeal.h"

#include <string>

#include "app/SkinTable.h"
#include "catalogs/SealManager.h"
#include "controls/KernelData.h"
#include "session/CommKernelData.h"

using namespace DuiLib;

namespace {

const SkinWndTraits kTraits = {
    "CWndUserSeal",
    L"WndUserSeal.xml",
    kMsgCreate | kMsgSize | kMsgNcCalcSize | kMsgNcHitTest | kMsgNcPaint | kMsgNcActivate,
    ScClose::kDefault,
    Lifetime::kSelfDeleting,
    false};

const wchar_t kSealPrefix[] = L"btn_seal_list";
// "btn_seal_list" is 13 characters, so the digits start 14 past the prefix: "btn_seal_list_27"
// gives 27.
constexpr size_t kIdOffset = 14;  // the prefix and its separator
// Checked after every digit, so the running value never overflows: "70000" reaches 70000 > 65535
// and gives 0.
constexpr long kMaxSealId = 0xFFFF;
constexpr int kStampTabs = 6;

}  // namespace

const SkinWndTraits& CWndUserSeal::Traits() const {
    return kTraits;
}

int CWndUserSeal::SealIdOfName(LPCTSTR name) {
    if (!name) return 0;
    const std::wstring text = name;
    const size_t at = text.find(kSealPrefix);
    // A name that ends at the separator, such as "btn_seal_list_", has no digits and gives 0.
    if (at == std::wstring::npos || at + kIdOffset >= text.size()) return 0;
    long id = 0;
    for (size_t i = at + kIdOffset; i < text.size(); ++i) {
        // Any non-digit after the separator, including a second suffix, makes the whole name
        // invalid.
        if (text[i] < L'0' || text[i] > L'9') return 0;
        id = id * 10 + (text[i] - L'0');
        if (id > kMaxSealId) return 0;
    }
    return static_cast<int>(id);
}

void CWndUserSeal::InitWindow() {
    CSkinWnd::InitWindow();
    m_pStampSwitch = dynamic_cast<CTabLayoutUI*>(Find(L"stamp_switch"));
    m_pSealName = Find(L"Seal_name");
    m_pSealPrice = Find(L"Seal_Price");
    m_pSealTime = Find(L"Seal_Time");
    if (m_pWinBG && g_pCurSkin && g_pCurSkin->szBkImage)
        m_pWinBG->SetBkImage(g_pCurSkin->szBkImage);
}

void CWndUserSeal::ShowSealInfo(int sealId) {
    CCommKernelData* data = KernelData();
    tag_SealItemInfo* seal =
        data && data->m_pSealManager ? data->m_pSealManager->FindSealItem(sealId) : nullptr;
    if (!seal) return;
    if (m_pSealName) m_pSealName->SetText(seal->name.c_str());
    if (m_pSealPrice) m_pSealPrice->SetText(std::to_wstring(seal->price).c_str());
    if (m_pSealTime) m_pSealTime->SetText(std::to_wstring(seal->time).c_str());
}

void CWndUserSeal::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::wstring name = msg.pSender->GetName().GetData();
    if (msg.pSender == m_pCloseBtn) {
        Close(1);
        return;
    }
    // "stamp_1" through "stamp_6" select tabs 0 through 5.
    for (int tab = 0; tab < kStampTabs; ++tab) {
        if (name == L"stamp_" + std::to_wstring(tab + 1)) {
            if (m_pStampSwitch) m_pStampSwitch->SelectItem(tab);
            return;
        }
    }
    if (name.find(kSealPrefix) == std::wstring::npos) return;
    const int sealId = SealIdOfName(name.c_str());
    // The picker stays open for more seals.
    if (sealId > 0 && m_chosen) m_chosen(m_nTargetUserId, sealId);
}

void CWndUserSeal::OnNotify(TNotifyUI& msg) {
    // Only mouse-enter notices that carry the button hover parameter update the info labels.
    if (!msg.pSender || msg.sType != DUI_MSGTYPE_MOUSEENTER ||
        msg.wParam != kButtonHoverNotifyParam)
        return;
    const std::wstring name = msg.pSender->GetName().GetData();
    if (name.find(kSealPrefix) != std::wstring::npos) ShowSealInfo(SealIdOfName(name.c_str()));
}
