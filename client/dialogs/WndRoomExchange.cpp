/*
 * Lets the local user turn points into coins or send coins to another user, on two tab pages of a
 * room window. Each submit checks the room permission, then the typed fields, writing into the
 * matching error label on failure, and only then sends one money-and-point request through the
 * kernel; the hint only says that the request went. The balance labels are filled at start and
 * again whenever the room posts UM_REFRESH_BALANCE.
 */
#include "dialogs/WndRoomExchange.h"

#include "app/RoomActions.h"
#include "app/RoomContext.h"
#include "app/SkinFrame.h"
#include "controls/KernelData.h"
#include "dialogs/AdminInput.h"
#include "kernel/CommKernel.h"
#include "model/UserMVManager.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"

using namespace DuiLib;

namespace {

const SkinWndTraits kTraits = {"CWndRoomExchange", L"WndRoomExchange.xml",  kMsgStandard,
                               ScClose::kClose,    Lifetime::kSelfDeleting, false};

// Upper bound of an accepted amount; it lies within int32_t, so the narrowing in AcceptAmount
// keeps the value.
constexpr int64_t kMaxAmount = 100000000;
constexpr uint8_t kOpTransferCoins = 3;
constexpr uint8_t kOpExchangePoints = 4;

const wchar_t kBadAmount[] = L"输入数目错误!";
const wchar_t kBadId[] = L"输入id错误!";

// The typed amount when it is a whole number 1..100000000 within the balance. Read
// in 64 bits and narrowed only once accepted, so the amount sent is the one typed.
bool AcceptAmount(const std::wstring& text, int64_t balance, int32_t& amount) {
    // Example: "500" with a balance of 300 fails and "300" passes; 0 and anything above 100000000
    // fail whatever the balance.
    int64_t value = 0;
    if (!admininput::ParseCount(text, value) || value < 1 || value > kMaxAmount || value > balance)
        return false;
    amount = static_cast<int32_t>(value);
    return true;
}

// Target 0 for an exchange, the chosen user id for a transfer; the room and the sender come from
// the kernel data.
void Send(int32_t target, int32_t amount, uint8_t operation) {
    CCommKernelData* data = KernelData();
    tag_CMDMoneyAndPointOp op{};
    op.roomId = data->m_nCurRoomId;
    op.userId = data->GetLocalUser()->userId;
    op.targetId = target;
    op.amount = amount;
    op.operation = operation;
    CCommKernel::GetInstance()->SendMsg_MoneyAndPointOpReq(&op);
}

}  // namespace

const SkinWndTraits& CWndRoomExchange::Traits() const {
    return kTraits;
}

std::wstring CWndRoomExchange::TextOf(const wchar_t* name) const {
    CControlUI* c = Find(name);
    return c ? std::wstring(c->GetText().GetData()) : std::wstring();
}

void CWndRoomExchange::SetTextOf(const wchar_t* name, const wchar_t* text) {
    if (CControlUI* c = Find(name)) c->SetText(text);
}

void CWndRoomExchange::InitWindow() {
    CSkinWnd::InitWindow();
    ApplySkinFrame(m_pWinBG);
    if (CControlUI* c = Find(L"switch"))
        m_pSwitch = static_cast<CTabLayoutUI*>(c->GetInterface(L"TabLayout"));
    ShowBalances();
    // The exchange field starts out holding the whole points balance.
    if (CCommKernelData* data = KernelData())
        SetTextOf(L"edtjifenshu", std::to_wstring(data->GetLocalUser()->points).c_str());
}

void CWndRoomExchange::ShowBalances() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    const CUserObj& me = *data->GetLocalUser();
    SetTextOf(L"labjifenshu", std::to_wstring(me.points).c_str());
    SetTextOf(L"labjinbishu", std::to_wstring(me.money).c_str());
}

LRESULT CWndRoomExchange::HandleExtraMessage(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled) {
    // Any other message goes on to the default handling.
    if (uMsg != UM_REFRESH_BALANCE) {
        bHandled = FALSE;
        return 0;
    }
    ShowBalances();
    return 0;
}

void CWndRoomExchange::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.pSender;
    if (!sender) return;
    const CDuiString& name = sender->GetName();
    // A tab button switches only when another page is showing; the close and submit tests below
    // run independently.
    if (m_pSwitch && name == L"swexchange" && m_pSwitch->GetCurSel() != 0)
        m_pSwitch->SelectItem(0);
    else if (m_pSwitch && name == L"swtransfer" && m_pSwitch->GetCurSel() != 1)
        m_pSwitch->SelectItem(1);
    if (sender == m_pCloseBtn)
        Close(1);
    else if (name == L"btnSubmitExchange")
        Exchange();
    else if (name == L"btnSubmitTransfer")
        Transfer();
}

void CWndRoomExchange::OnNotify(TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_TEXTCHANGED || !msg.pSender) return;
    // Editing a field clears its error.
    static const struct {
        const wchar_t* edit;
        const wchar_t* label;
    } kPairs[] = {{L"edtjifenshu", L"labjifenError"},
                  {L"edtZhuanRuID", L"labUserIDError"},
                  {L"edtZhuanRushu", L"labJinBiError"}};
    // Each edit clears only the error label paired with it.
    for (const auto& p : kPairs)
        if (msg.pSender->GetName() == p.edit) SetTextOf(p.label, L"");
}

void CWndRoomExchange::Exchange() {
    if (!MayDo(RoomAction::ExchangeBeans)) {
        SetTextOf(L"labjifenError", L"您没有做够权限!");
        return;
    }
    int32_t amount = 0;
    // The amount is checked against the points balance.
    if (!AcceptAmount(TextOf(L"edtjifenshu"), KernelData()->GetLocalUser()->points, amount)) {
        SetTextOf(L"labjifenError", kBadAmount);
        return;
    }
    Send(0, amount, kOpExchangePoints);
    m_hints.Hint(L"兑换请求已发送！");
}

void CWndRoomExchange::Transfer() {
    if (!MayDo(RoomAction::CoinTransfer)) {
        SetTextOf(L"labJinBiError", L"您没有足够权限!");
        return;
    }
    const CUserObj& me = *KernelData()->GetLocalUser();
    int32_t target = 0;
    // A transfer to oneself is refused just like an id that does not parse.
    if (!admininput::ParseUserId(TextOf(L"edtZhuanRuID"), false, target) || target == me.userId) {
        SetTextOf(L"labUserIDError", kBadId);
        return;
    }
    int32_t amount = 0;
    // Coins are checked against the coin balance, not the points.
    if (!AcceptAmount(TextOf(L"edtZhuanRushu"), me.money, amount)) {
        SetTextOf(L"labJinBiError", kBadAmount);
        return;
    }
    Send(target, amount, kOpTransferCoins);
    m_hints.Hint(L"转帐请求已发送！");
}
