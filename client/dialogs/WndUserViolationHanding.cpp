/*
 * Collects a sanction from check boxes and options and sends it as one black-list request about a
 * target copied at construction. The sanction bits are ORed from kSanctions, while the scope,
 * period and reason come from option groups, and the room and actor ids are read from the kernel
 * data at submit time. Both dialogs share this code; the Row passed by each constructor supplies
 * the layout and the hint shown after sending.
 */
#include "dialogs/WndUserViolationHanding.h"

#include "app/RoomActions.h"
#include "app/RoomContext.h"
#include "app/SkinFrame.h"
#include "controls/KernelData.h"
#include "kernel/CmdRecords.h"
#include "kernel/CommKernel.h"
#include "model/UserMVManager.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"
#include "util/ErrorMessage.h"

using namespace DuiLib;

namespace {

// m_row keeps a reference, so each Row must outlive the dialog; these namespace-scope rows live
// for the whole program.
const WndUserViolationHanding::Row kHandingRow = {
    {"WndUserViolationHanding", L"WndViolationHanding.xml", kMsgStandard, ScClose::kClose,
     Lifetime::kSelfDeleting, false},
    L"请求已发送！"};
const WndUserViolationHanding::Row kAuthorityRow = {
    {"CWndAuthority", L"WndAuthority.xml", kMsgStandard, ScClose::kClose, Lifetime::kSelfDeleting,
     false},
    L"请求已发送"};

const struct {
    uint8_t bit;
    const wchar_t* name;
} kSanctions[] = {
    {THROW_FORBID_CHAT, L"chkforbidchat"},
    {THROW_KICK_OUT, L"chkickout"},
    {THROW_FREEZE_ACCOUNT, L"chkfreezeaccount"},
    {THROW_FREEZE_PC, L"chkfreezepc"},
};
// Period byte: 1..8 in this order; "permanent" (or nothing chosen) is 0.
const wchar_t* const kPeriods[8] = {L"opttime1", L"opttime2", L"opttime3", L"opttime4",
                                    L"opttime5", L"opttime6", L"opttime7", L"opttime8"};

}  // namespace

WndUserViolationHanding::WndUserViolationHanding(const CUserObj& target, IRoomHints& hints)
    : WndUserViolationHanding(target, hints, kHandingRow) {}

WndUserViolationHanding::WndUserViolationHanding(const CUserObj& target, IRoomHints& hints,
                                                 const Row& row)
    : m_row(row),
      m_hints(hints),
      m_nTargetId(target.userId),
      m_targetAlias(target.alias),
      m_bTargetChatBanned(target.chatBanned) {}

CWndAuthority::CWndAuthority(const CUserObj& target, IRoomHints& hints)
    : WndUserViolationHanding(target, hints, kAuthorityRow) {}

const SkinWndTraits& WndUserViolationHanding::Traits() const {
    return m_row.traits;
}

void WndUserViolationHanding::InitWindow() {
    CSkinWnd::InitWindow();
    ApplySkinFrame(m_pWinBG);
    // The chat ban box starts at the target's state when the dialog was opened, without sending a
    // notification.
    if (CControlUI* c = Find(L"chkforbidchat"))
        if (auto* box = static_cast<CCheckBoxUI*>(c->GetInterface(L"CheckBox")))
            box->SetCheck(m_bTargetChatBanned, false);
}

bool WndUserViolationHanding::IsChosen(const wchar_t* name) const {
    CControlUI* c = Find(name);
    auto* option = c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    return option && option->IsSelected();
}

void WndUserViolationHanding::OnClick(TNotifyUI& msg) {
    if (msg.pSender == m_pCloseBtn)
        Close(1);
    else if (msg.pSender && msg.pSender->GetName() == L"btnOK")
        Submit();
}

void WndUserViolationHanding::Submit() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    tag_CMDThrowUserInfo record{};
    // Choosing, for example, ban from chat and kick out gives THROW_FORBID_CHAT | THROW_KICK_OUT.
    for (const auto& s : kSanctions)
        if (IsChosen(s.name)) record.sanctions |= s.bit;
    // With no sanction chosen, only a hint is shown and nothing is sent.
    if (!record.sanctions) {
        m_hints.Hint(L"请选择处理方式！");
        return;
    }
    record.scope = IsChosen(L"optallroom") ? THROW_SCOPE_ALL_ROOMS : THROW_SCOPE_ROOM;
    // Every room is the site black list, which the room menu also guards.
    if (record.scope == THROW_SCOPE_ALL_ROOMS && !MayDo(RoomAction::SiteBlackList)) {
        m_hints.Hint(CErrorMessage::m_szErrText[0]);
        return;
    }
    record.period = THROW_PERIOD_FOREVER;
    // "opttime3" selected gives period 3; when no period option is selected, the forever value
    // stays.
    for (uint8_t i = 0; i < 8; ++i)
        if (IsChosen(kPeriods[i])) record.period = static_cast<uint8_t>(i + 1);
    // Reason 2 applies only when "optreason2" is selected; anything else, including no choice,
    // sends 1.
    record.reason = IsChosen(L"optreason2") ? 2 : 1;
    record.roomId = data->m_nCurRoomId;
    record.userId = data->GetLocalUser()->userId;
    record.targetId = m_nTargetId;
    CCommKernel::GetInstance()->SendMsg_AddUserToBlackListReq(&record);
    m_hints.Hint(m_row.sentHint);
}
