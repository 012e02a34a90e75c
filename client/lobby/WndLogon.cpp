/*
 * Runs the logon window. A startup check runs while the logon buttons stay disabled, saved
 * accounts fill the account combo and the password field, and a click starts a guest or account
 * logon. A logon fills the kernel's current logon record, points the kernel's logon-server
 * notifications at this window, and tries servers from the logon table with a timeout timer per
 * try. It retries after lost connections up to an attempt limit. Kernel notifications, check
 * stages and the timer arrive in HandleExtraMessage, which frees each posted copy after handling;
 * a finished logon closes the window with 1.
 */
#include "lobby/WndLogon.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>

#include "app/ClientApp.h"
#include "app/LaterWindows.h"
#include "app/ProductInfo.h"
#include "config/UserLogonManager.h"
#include "controls/KernelData.h"
#include "controls/MultiImageUI.h"
#include "kernel/CommKernel.h"
#include "kernel/NotificationCopy.h"
#include "kernel/Notifications.h"
#include "lobby/AnsiText.h"
#include "lobby/LobbyPrompts.h"
#include "lobby/LogonCheck.h"
#include "model/FixedText.h"
#include "model/UserMVManager.h"
#include "model/UserObj.h"
#include "services/HttpGet.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"

using namespace DuiLib;

namespace {

const SkinWndTraits kTraits = {
    "CWndLogon",
    L"WndLogin.xml",
    kMsgCreate | kMsgSize | kMsgNcCalcSize | kMsgNcHitTest | kMsgNcPaint | kMsgNcActivate,
    ScClose::kDefault,
    Lifetime::kSelfDeleting,
    true};

// Every refused account logon shows this one text, whatever the reason, so the message does not
// say which input failed.
const wchar_t kBadInput[] = L"帐号/密码输入有误,请检查重新输入!";
// The password field of the logon record keeps 16 bytes and its NUL.
constexpr size_t kLogonPasswordBytes = 16;
// The first bytes of the logon record: user id and password.
constexpr size_t kLogonRecordHead = 24;

// Added in this order to the ad control, whose timer InitWindow starts.
const wchar_t* const kAdImages[] = {L"logon/111.jpg", L"logon/222.jpg", L"logon/333.jpg",
                                    L"logon/444.jpg", L"logon/555.jpg"};

CCommKernel* Kernel() {
    return CCommKernel::GetInstance();
}

// Whether a logon server entry has an address to connect to.
bool ServerFilled(int index) {
    // An index outside the table, or no table at all, counts as empty.
    CCommKernelData* data = KernelData();
    if (!data || !data->m_pLogonSvrTable || index < 0 || index >= kServerTableSize) return false;
    const tag_ServerAddr& entry = data->m_pLogonSvrTable[index];
    return entry.szHost[0] != '\0' && entry.wPort != 0;
}

// The first filled entry from `from` on, going round; `from` itself when none is.
int NextFilledServer(int from) {
    // Checks at most one full round, so an all-empty table still ends the loop. For example,
    // starting from 3 the order is 3, 4, and so on up to the last index, then 0, 1, 2.
    for (int step = 0; step < kServerTableSize; ++step) {
        int index = (from + step) % kServerTableSize;
        if (ServerFilled(index)) return index;
    }
    return from;
}

// A saved account's password: at most 16 characters before its NUL.
std::string FixedPassword(const tag_LogonUserData& rec) {
    return FixedFieldText(rec.szPassword, kLogonPasswordBytes);
}

}  // namespace

// Accepts only plain decimal digits. Null, empty text, a sign, a space or any other character
// gives 0, as does a value past INT_MAX, so 0 means no usable account. The check runs after each
// digit, so the value stays at most INT_MAX*10+9 and cannot overflow long long. For example,
// L"2147483648" gives 0 and L"123" gives 123.
int ParseAccountNumber(const wchar_t* text) {
    if (!text || !*text) return 0;
    long long value = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9') return 0;
        value = value * 10 + (*p - L'0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

CWndLogon::CWndLogon() = default;

CWndLogon::~CWndLogon() = default;

const SkinWndTraits& CWndLogon::Traits() const {
    return kTraits;
}

LRESULT CWndLogon::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (theApp.m_hSmallIcon)
        ::SendMessageW(m_hWnd, WM_SETICON, 0, reinterpret_cast<LPARAM>(theApp.m_hSmallIcon));
    LRESULT r = CSkinWnd::OnCreate(uMsg, wParam, lParam, bHandled);
    // The pre-message filter lets MessageHandler see keys before the focused control does;
    // OnFinalMessage removes it.
    m_pm.AddPreMessageFilter(this);
    return r;
}

LRESULT CWndLogon::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    // Escape anywhere in the window posts WM_QUIT, which ends the thread's message loop rather
    // than closing only this window.
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ::PostQuitMessage(0);
        bHandled = true;
    }
    return 0;
}

void CWndLogon::InitWindow() {
    CSkinWnd::InitWindow();
    m_pAdImage = dynamic_cast<CMultiImageUI*>(Find(L"ad_image"));
    m_pMinBtn = Find(L"minbtn");
    m_pAccountEdit = Find(L"accountedit");
    m_pPwdEdit = Find(L"pwdedit");
    m_pLoginBtn = Find(L"login");
    m_pGuestBtn = Find(L"gusetlogin");
    m_pRegisterBtn = Find(L"register");
    m_pGetPwdBtn = Find(L"getpwd");
    m_pSavePwdCheck = Find(L"check_savepwd");
    m_pAutoRunCheck = Find(L"check_autorun");
    m_pAccountCombo = dynamic_cast<CComboUI*>(Find(L"accountcombo"));
    m_pSwitchPane = Find(L"switchpane");
    m_pStateInfo = Find(L"stateinfo");
    m_pCaption = Find(L"wincaption");

    if (m_pCaption) m_pCaption->SetText(MIVORA_PRODUCT_TITLE L"v10.1");
    // The logon buttons stay disabled until the startup check reports its final stage in
    // OnCheckStage.
    EnableLogonControls(false);
    // The check reports back to m_hWnd with UM_LOGON_CHECK_STAGE messages.
    m_pCheck = std::make_unique<CLogonCheck>(m_hWnd, theApp.GetDataRoot(), GetUpdateBaseUrl());
    m_pCheck->Start();
    if (m_pAccountEdit) m_pAccountEdit->SetFocus();
    // Filled after the focus is set; FillSavedAccounts may also put text into the account and
    // password fields.
    FillSavedAccounts();
    if (m_pAdImage) {
        for (const wchar_t* image : kAdImages) m_pAdImage->AddImage(image);
        m_pAdImage->StartTimer();
    }
}

void CWndLogon::EnableLogonControls(bool enable) {
    // Covers only the close, login, guest and register buttons, and skips any that are null.
    for (CControlUI* c : {m_pCloseBtn, m_pLoginBtn, m_pGuestBtn, m_pRegisterBtn})
        if (c) c->SetEnabled(enable);
}

bool CWndLogon::IsChecked(CControlUI* box) const {
    // A null control, or one without the Option interface, counts as unchecked.
    auto* option = box ? static_cast<COptionUI*>(box->GetInterface(L"Option")) : nullptr;
    return option && option->IsSelected();
}

void CWndLogon::SetChecked(CControlUI* box, bool checked) {
    if (auto* option = box ? static_cast<COptionUI*>(box->GetInterface(L"Option")) : nullptr)
        option->Selected(checked, false);
}

void CWndLogon::FillSavedAccounts() {
    CUserLogonManager* mgr = KernelData() ? KernelData()->m_pUserLogonMgr : nullptr;
    if (!mgr) return;
    // Selecting the first item below is not a person's choice: the first account's
    // own rule fills the password.
    m_bFillingAccounts = true;
    if (m_pAccountCombo) {
        for (const tag_LogonUserData& rec : mgr->m_listLogonData) {
            auto* item = new CListLabelElementUI;
            item->SetText(std::to_wstring(rec.nUserId).c_str());
            // The user id is kept in the item's tag, so OnAccountSelected reads it without parsing
            // the shown text.
            item->SetTag(static_cast<UINT_PTR>(static_cast<unsigned>(rec.nUserId)));
            m_pAccountCombo->Add(item);
        }
        if (m_pAccountCombo->GetCount() > 0) {
            m_pAccountCombo->SelectItem(0);
            if (m_pAccountEdit) m_pAccountEdit->SetText(m_pAccountCombo->GetText());
        }
    }
    m_bFillingAccounts = false;
    if (!mgr->m_listLogonData.empty()) {
        const tag_LogonUserData& first = mgr->m_listLogonData.front();
        // Byte 17 of the password field is the account's save-password flag.
        std::string pwd = FixedPassword(first);
        // The first account's password is filled only when that flag byte is exactly 1 and the
        // password is not empty. Any other case leaves the field as it was and clears the
        // save-password box.
        if (first.szPassword[17] == 1 && !pwd.empty()) {
            if (m_pPwdEdit) m_pPwdEdit->SetText(WideFromAnsi(pwd, KernelCodePage()).c_str());
            SetChecked(m_pSavePwdCheck, true);
        } else {
            SetChecked(m_pSavePwdCheck, false);
        }
    }
    SetChecked(m_pAutoRunCheck, mgr->m_bAutoStart);
}

void CWndLogon::OnAccountSelected() {
    // Returns early while FillSavedAccounts selects its first item, so that fill applies its own
    // flag rule instead of this one.
    if (!m_pAccountCombo || m_bFillingAccounts) return;
    if (m_pAccountEdit) m_pAccountEdit->SetText(m_pAccountCombo->GetText());
    // The user id is the chosen item's tag, not the combo's own.
    CControlUI* item = m_pAccountCombo->GetItemAt(m_pAccountCombo->GetCurSel());
    int userId = item ? static_cast<int>(item->GetTag()) : 0;
    // An id below 1 leaves the password field and the save box unchanged.
    if (userId < 1) return;
    CUserLogonManager* mgr = KernelData() ? KernelData()->m_pUserLogonMgr : nullptr;
    tag_LogonUserData* rec = mgr ? mgr->findLogonData(userId) : nullptr;
    std::string pwd = rec ? FixedPassword(*rec) : std::string();
    // Here any non-zero flag byte fills the saved password. Otherwise the field is emptied and the
    // save box cleared, so a password typed for another account does not stay.
    if (rec && rec->szPassword[17] != 0 && !pwd.empty()) {
        if (m_pPwdEdit) m_pPwdEdit->SetText(WideFromAnsi(pwd, KernelCodePage()).c_str());
        SetChecked(m_pSavePwdCheck, true);
    } else {
        if (m_pPwdEdit) m_pPwdEdit->SetText(L"");
        SetChecked(m_pSavePwdCheck, false);
    }
}

void CWndLogon::OnClick(TNotifyUI& msg) {
    CControlUI* s = msg.pSender;
    if (!s) return;
    // The close button closes with 2, while a finished logon closes with 1 in OnLogonComplete.
    if (s == m_pCloseBtn)
        Close(2);
    else if (s == m_pMinBtn)
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (s == m_pRegisterBtn)
        OpenRegistration();
    else if (s == m_pGetPwdBtn)
        OpenPasswordRecovery();
    else if (s == m_pGuestBtn)
        StartGuestLogon();
    else if (s == m_pLoginBtn)
        StartAccountLogon();
}

void CWndLogon::OnNotify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender &&
        msg.pSender == static_cast<CControlUI*>(m_pAccountCombo))
        OnAccountSelected();
}

void CWndLogon::StartGuestLogon() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // Clears the local user and the first 24 bytes of the current logon record, leaving user id 0
    // and an empty password for a guest logon.
    data->GetLocalUser()->ClearData();
    data->GetLocalUser()->userId = 0;
    std::memset(data->GetCurLogonUserData(), 0, kLogonRecordHead);
    BeginLogon();
}

void CWndLogon::StartAccountLogon() {
    CCommKernelData* data = KernelData();
    if (!data) return;
    // Any text that ParseAccountNumber rejects becomes 0 and is refused below with the same
    // message as a bad password.
    int account = ParseAccountNumber(m_pAccountEdit ? m_pAccountEdit->GetText().GetData() : L"");
    std::wstring typed = m_pPwdEdit ? m_pPwdEdit->GetText().GetData() : L"";
    std::string pwd;
    // A password that does not fit the record's field, or has characters the code
    // page cannot hold, would reach the server changed: refused like a missing one.
    if (account < 1 || typed.empty() ||
        !AnsiFieldText(typed.c_str(), static_cast<UINT>(data->GetCodePage()), kLogonPasswordBytes,
                       pwd)) {
        ShowLobbyMessage(m_hWnd, kBadInput);
        return;
    }
    data->GetLocalUser()->ClearData();
    data->GetLocalUser()->userId = 0;
    tag_LogonUserData* rec = data->GetCurLogonUserData();
    // Clearing the head first keeps the password NUL-terminated inside its field, since at most 16
    // bytes are copied and no NUL is copied with them.
    std::memset(rec, 0, kLogonRecordHead);
    rec->nUserId = account;
    std::memcpy(rec->szPassword, pwd.data(), pwd.size());
    BeginLogon();
}

void CWndLogon::BeginLogon() {
    // The buttons stay disabled until a timeout or a failure re-enables them; success closes the
    // window instead.
    EnableLogonControls(false);
    // A count of 0 makes TryLogon pick a random starting server.
    m_nTryLoginCount = 0;
    // Logon-server notifications now come to HandleExtraMessage until OnLogonComplete clears this.
    Kernel()->SetNotifyWnd(SERVER_TYPE_LOGON, m_hWnd);
    TryLogon();
}

void CWndLogon::TryLogon() {
    // The first try seeds rand with the time and starts at a random entry, moved forward to a
    // filled one; each later try moves past the last server tried. For example, with entries 1 and
    // 3 filled in a table of 4, a random 2 gives server 3, and the retry after it wraps to 0 and
    // lands on 1.
    if (m_nTryLoginCount == 0) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        m_nIndexLoginSvr = NextFilledServer(std::rand() % kServerTableSize);
        m_nTryLoginCount = 1;
    } else {
        ++m_nTryLoginCount;
        m_nIndexLoginSvr = NextFilledServer((m_nIndexLoginSvr + 1) % kServerTableSize);
    }
    Kernel()->SendMsg_LoginReq2(m_nIndexLoginSvr);
    LogPrintUtf8("tag_logon: step1: 正在获取登陆资料...m_nTryLoginCount=%d, m_nIndexLoginSvr=%d\n",
                 m_nTryLoginCount, m_nIndexLoginSvr);
    ::SetTimer(m_hWnd, kLogonTimeoutTimer, kLogonTimeoutMs, nullptr);
}

void CWndLogon::OnLogonTimeout() {
    // A timeout ends the logon attempt without a retry: the connection is dropped and the buttons
    // come back.
    Kernel()->DisconnectServer(SERVER_TYPE_LOGON);
    ::KillTimer(m_hWnd, kLogonTimeoutTimer);
    EnableLogonControls(true);
    ShowLobbyMessage(m_hWnd, L"登录超时，请重试！");
}

void CWndLogon::OnConnectionLost() {
    // Retries only while attempts remain. Failure and completion set the count to the limit, so a
    // disconnect that follows them starts no new try.
    if (m_nTryLoginCount < kLogonMaxAttempts) TryLogon();
}

void CWndLogon::OnLogonFailed(char* payload) {
    LogPrintUtf8("tag_logon: 登录失败!\n");
    // Setting the count to the limit stops OnConnectionLost from retrying when the server then
    // drops the connection.
    m_nTryLoginCount = kLogonMaxAttempts;
    int code = 0;
    // The first four bytes of the payload hold the failure code, and a null payload leaves it 0.
    // Codes other than 101, 103 and 104 show an empty message.
    if (payload) std::memcpy(&code, payload, sizeof(code));
    const wchar_t* text = L"";
    if (code == 101)
        text = L"你被限制进入,登录失败!请联系在线客服.";
    else if (code == 103)
        text = L"帐号不存在!";
    else if (code == 104)
        text = L"密码错误!";
    ::KillTimer(m_hWnd, kLogonTimeoutTimer);
    EnableLogonControls(true);
    ShowLobbyMessage(m_hWnd, text);
}

void CWndLogon::OnLogonComplete() {
    LogPrintUtf8("tag_logon: 登录完成!\n");
    m_nTryLoginCount = kLogonMaxAttempts;
    ::KillTimer(m_hWnd, kLogonTimeoutTimer);
    // The logon is complete once the room group list has ended, so the logon connection is dropped
    // and its notifications stop coming here.
    Kernel()->DisconnectServer(SERVER_TYPE_LOGON);
    Kernel()->SetNotifyWnd(SERVER_TYPE_LOGON, nullptr);
    if (KernelData() && KernelData()->m_pUserMVManager)
        KernelData()->m_pUserMVManager->SetDelegate(theApp.m_pUserMVDelegate);
    Close(1);
}

void CWndLogon::OpenRegistration() {
    // Prevents a second registration window from opening while RunUserRegisterWindow has not yet
    // returned.
    if (m_bRegisterOpen) return;
    m_bRegisterOpen = true;
    std::wstring account, password;
    bool registered = RunUserRegisterWindow(m_hWnd, account, password);
    m_bRegisterOpen = false;
    // A successful registration puts the new account and password into the fields without starting
    // a logon.
    if (!registered) return;
    if (m_pAccountEdit) m_pAccountEdit->SetText(account.c_str());
    if (m_pPwdEdit) m_pPwdEdit->SetText(password.c_str());
}

void CWndLogon::OpenPasswordRecovery() {
    CCommKernelData* data = KernelData();
    const wchar_t* page = data ? data->m_GlobalConfig.getpwd_page : nullptr;
    // A deployment without the page still answers the click.
    if (!page || !page[0]) {
        ShowLobbyMessage(m_hWnd, L"找回密码功能尚未开通！");
        return;
    }
    OpenOutsideBrowser(page, m_hWnd);
}

void CWndLogon::SetStatus(const wchar_t* text) {
    if (m_pStateInfo) m_pStateInfo->SetText(text);
}

void CWndLogon::OnCheckStage(WPARAM stage) {
    // Stage messages that arrive after the check was reset are ignored.
    if (!m_pCheck) return;
    if (stage == 1) {
        SetStatus(L"网络检查成功,正在检查组件...");
        return;
    }
    // Only stages 1 and 2 are known; any other stage does nothing.
    if (stage != 2) return;
    std::wstring text;
    if (m_pCheck->Succeeded()) {
        std::string version = m_pCheck->Version();
        text = L"检查组件成功，当前内核版本";
        text +=
            version.empty() ? std::wstring(L"0.0.1.0") : WideFromAnsi(version, KernelCodePage());
    } else {
        text = L"网络检查失败！当前内核版本0.0.1.0";
    }
    // The check is released once it has reported, before the buttons come back.
    m_pCheck.reset();
    SetStatus(text.c_str());
    EnableLogonControls(true);
}

LRESULT CWndLogon::HandleExtraMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // Notify window of the logon connection: whatever copy the kernel posted is freed
    // after the handling, also one of an answer this window has no case for.
    comm::NotificationCopy copy(uMsg, lParam);
    switch (uMsg) {
        case WM_TIMER:
            // Other timer ids fall to the end, where they are marked unhandled and go on to the
            // base handling.
            if (wParam != kLogonTimeoutTimer) break;
            OnLogonTimeout();
            return 0;
        case WM_DESTROY:
            // The check must not outlive the handle it posts to.
            m_pCheck.reset();
            // Uses break rather than return, so the destroy message still reaches the base
            // handling.
            break;
        case UM_LOGON_CHECK_STAGE:
            OnCheckStage(wParam);
            return 0;
        case UM_SERVER_CONNECTED:
            LogPrintUtf8("connect server succeeded!\n");
            return 0;
        case UM_SERVER_DISCONNECTED:
            LogPrintUtf8("server disconnected! try again!\n");
            OnConnectionLost();
            return 0;
        case UM_SERVER_CONNECT_ERROR:
            LogPrintUtf8("connect server error! try again!\n");
            OnConnectionLost();
            return 0;
        case UM_LOGON_OK:
            // copy.get() is valid only during this call, because the copy is freed when
            // HandleExtraMessage returns.
            OnLogonOk(copy.get());
            return 0;
        case UM_LOGON_FAILED:
            OnLogonFailed(copy.get());
            return 0;
        case UM_ROOM_GROUP_LIST_END:
            OnLogonComplete();
            return 0;
        default:
            break;
    }
    bHandled = FALSE;
    return 0;
}

void CWndLogon::OnFinalMessage(HWND hWnd) {
    // Copies still queued for this handle will never be dispatched, so they are freed here before
    // the window goes.
    comm::FreePendingCopies(hWnd);
    m_pCheck.reset();
    // The filter is removed while m_pm is still in place, before the base handling runs.
    m_pm.RemovePreMessageFilter(this);
    CSkinWnd::OnFinalMessage(hWnd);
}
