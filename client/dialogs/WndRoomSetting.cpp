/*
 * Edits the current room's settings on five tab pages: base info and status switches, the room
 * texts, a web admin page and the media server list. InitWindow fills the edits from the stored
 * room. Each submit checks room permissions, then validates every field it sends and converts it
 * to code-page bytes of the record's width; on any failure it shows a hint on the room's line and
 * sends nothing. Only after all checks pass do the kernel's set requests go out, and the hint
 * reports submission, not the server's answer.
 */
#include "dialogs/WndRoomSetting.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "app/RoomActions.h"
#include "app/RoomContext.h"
#include "app/SkinFrame.h"
#include "config/GLobalConfigFile.h"
#include "controls/KernelData.h"
#include "dialogs/AdminInput.h"
#include "dialogs/WebFrame.h"
#include "kernel/CommKernel.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserMVManager.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"
#include "util/ErrorMessage.h"
#include "win32/text.h"

using namespace DuiLib;
using admininput::FieldFit;

namespace {

const SkinWndTraits kTraits = {"CWndRoomSetting", L"WndRoomSetting.xml",   kMsgStandard,
                               ScClose::kClose,   Lifetime::kSelfDeleting, false};

// Record widths, terminator not counted.
constexpr size_t kNameBytes = 31;
// Limits given to ToCodePageField for the name, password, each room text and the joined media
// list.
constexpr size_t kPasswordBytes = 16;
constexpr size_t kNoticeBytes = 1017;
constexpr size_t kMediaBytes = 128;

const wchar_t kSubmitted[] = L"数据已提交！";
const wchar_t kBadId[] = L"输入id错误!";
const wchar_t kTooLong[] = L"输入内容太长!";
const wchar_t kUnsupported[] = L"含有不支持的字符!";
const wchar_t kBadMedia[] = L"媒体服务器地址输入错误!";

// The status switches the base page shows; the room's other status bits are kept.
struct StatusBox {
    uint32_t bit;
    const wchar_t* name;
};
// The switches never touch bits outside these six, such as 0x04 or 0x100.
const StatusBox kStatusBoxes[] = {
    {0x01, L"chkClosePublicChat"},   {0x02, L"chkClosePrivateChat"}, {0x10, L"chkClosePublicVideo"},
    {0x20, L"chkClosePrivateVideo"}, {0x40, L"chkOpenAutoUpMic"},    {0x80, L"chkOpenWaitMic"},
};
// Index i is deputy, text or media slot i; kTextEdits' index is also the text kind sent, 3 being
// the inputjiemu text.
const wchar_t* const kDeputyEdits[4] = {L"edtop1", L"edtop2", L"edtop3", L"edtop4"};
const wchar_t* const kTextEdits[4] = {L"inputtext1", L"inputtext2", L"inputtext3", L"inputjiemu"};
const wchar_t* const kHostEdits[4] = {L"edtsvrip1", L"edtsvrip2", L"edtsvrip3", L"edtsvrip4"};
const wchar_t* const kPortEdits[4] = {L"edtsvrport1", L"edtsvrport2", L"edtsvrport3",
                                      L"edtsvrport4"};
// Index is the tab page each button selects; page 2 holds the admin web page.
const wchar_t* const kPageButtons[5] = {L"swroombase", L"swroomnoticy", L"swroomguanli",
                                        L"swroomjiemu", L"swroommedia"};

// Shows the first entry of the error text table.
void Refused(IRoomHints& hints) {
    hints.Hint(CErrorMessage::m_szErrText[0]);
}

// The refusal of a text that does not fit; true when it fits.
bool CheckFit(IRoomHints& hints, FieldFit fit) {
    // Each kind of failure gets its own hint; only kFits returns true.
    if (fit == FieldFit::kTooLong) hints.Hint(kTooLong);
    if (fit == FieldFit::kUnsupported) hints.Hint(kUnsupported);
    return fit == FieldFit::kFits;
}

// Zeroes the whole field before copying at most N bytes, so shorter text is followed by zeros.
template <size_t N>
void CopyField(char (&field)[N], const std::string& bytes) {
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N));
}

std::wstring Decimal(int value) {
    return std::to_wstring(value);
}

}  // namespace

const SkinWndTraits& CWndRoomSetting::Traits() const {
    return kTraits;
}

std::wstring CWndRoomSetting::TextOf(const wchar_t* name) const {
    CControlUI* c = Find(name);
    return c ? std::wstring(c->GetText().GetData()) : std::wstring();
}

void CWndRoomSetting::SetTextOf(const wchar_t* name, const std::wstring& text) {
    if (CControlUI* c = Find(name)) c->SetText(text.c_str());
}

// False when the control is missing or is not a checkbox.
bool CWndRoomSetting::IsChecked(const wchar_t* name) const {
    CControlUI* c = Find(name);
    auto* box = c ? static_cast<CCheckBoxUI*>(c->GetInterface(L"CheckBox")) : nullptr;
    return box && box->GetCheck();
}

void CWndRoomSetting::SetChecked(const wchar_t* name, bool checked) {
    CControlUI* c = Find(name);
    if (auto* box = c ? static_cast<CCheckBoxUI*>(c->GetInterface(L"CheckBox")) : nullptr)
        box->SetCheck(checked, false);
}

void CWndRoomSetting::InitWindow() {
    CSkinWnd::InitWindow();
    ApplySkinFrame(m_pWinBG);
    if (CControlUI* c = Find(L"switch"))
        m_pSwitch = static_cast<CTabLayoutUI*>(c->GetInterface(L"TabLayout"));
    if (CControlUI* c = Find(L"webroomadmin"))
        m_pWebAdmin = static_cast<CWebBrowserUI*>(c->GetInterface(L"WebBrowser"));
    // Without a current room the edits keep the layout's contents.
    if (CRoomObj* room = CurrentRoom()) Fill(*room);
}

void CWndRoomSetting::Fill(const CRoomObj& room) {
    SetTextOf(L"edtname", winplat::AnsiToWide(room.roomName));
    SetTextOf(L"edtcreator", Decimal(room.ownerId));
    SetTextOf(L"edtpwd", winplat::AnsiToWide(room.joinText));
    // The checkbox shows the inverse of baseFlag; SubmitBase sends the inverse back as
    // passwordFlag.
    SetChecked(L"chkmvmima", !room.baseFlag);
    for (int i = 0; i < 4; ++i) SetTextOf(kDeputyEdits[i], Decimal(room.deputyOwnerIds[i]));
    for (const StatusBox& b : kStatusBoxes) SetChecked(b.name, (room.roomFlags & b.bit) != 0);
    for (int i = 0; i < 4; ++i) SetTextOf(kTextEdits[i], winplat::AnsiToWide(room.roomTexts[i]));
    for (int i = 0; i < 4; ++i) {
        const std::string& host = room.mediaHosts[i];
        // An empty host is shown as 0.0.0.0.
        SetTextOf(kHostEdits[i], host.empty() ? L"0.0.0.0" : winplat::AnsiToWide(host));
        SetTextOf(kPortEdits[i], Decimal(room.mediaPorts[i]));
    }
}

void CWndRoomSetting::ShowPage(int page) {
    // Selecting the page already showing does nothing, so the admin page loads only when switched
    // to from another page.
    if (!m_pSwitch || m_pSwitch->GetCurSel() == page) return;
    m_pSwitch->SelectItem(page);
    if (page == 2) OpenAdminPage();
}

void CWndRoomSetting::OpenAdminPage() {
    CCommKernelData* data = KernelData();
    if (!m_pWebAdmin || !data) return;
    // The password is sent as its code-page bytes, encoded: it may hold "&", "#", "%"
    // or bytes beyond ASCII. The address is never traced.
    const CUserObj& me = *data->GetLocalUser();
    // Example: room 5 gives "&roomid=5&time=" followed by the millisecond tick count, which
    // differs on each load.
    const std::wstring tail = winplat::FormatText(L"&roomid=%d&time=%d", data->m_nCurRoomId,
                                                  static_cast<int>(::timeGetTime()));
    const std::wstring address = std::wstring(GlobalConfig().vcbmanager_url) + L"?userid=" +
                                 Decimal(me.userId) + L"&userpwd=" +
                                 admininput::PercentEncode(me.password) + tail;
    m_pWebAdmin->Navigate2(address.c_str());
}

void CWndRoomSetting::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.pSender;
    if (!sender) return;
    const CDuiString& name = sender->GetName();
    // Page buttons switch tabs first; the same name is then tested against close and the submits,
    // where notice kinds 0 to 2 go together and kind 3 alone.
    for (int page = 0; page < 5; ++page)
        if (name == kPageButtons[page]) ShowPage(page);
    if (sender == m_pCloseBtn)
        Close(1);
    else if (name == L"btnSubmitRoomInfo")
        SubmitBase();
    else if (name == L"btnSubmitRoomNotice")
        SubmitTexts(0, 2);
    else if (name == L"btnSubmitRoomJieMu")
        SubmitTexts(3, 3);
    else if (name == L"btnSubmitMedia")
        SubmitMedia();
}

void CWndRoomSetting::SubmitBase() {
    CCommKernelData* data = KernelData();
    CRoomObj* room = CurrentRoom();
    const bool info = MayDo(RoomAction::RoomBaseInfo);
    const bool status = MayDo(RoomAction::RoomStatus);
    const bool owner = MayDo(RoomAction::RoomCreator);
    // Any one of the three permissions lets the submit go on; a missing room or kernel data
    // refuses it.
    if (!data || !room || (!info && !status && !owner)) {
        Refused(m_hints);
        return;
    }
    const int32_t me = data->GetLocalUser()->userId;

    // Everything is checked before either request goes: a typo must not remove the
    // owner, and half a submit would leave the room half changed.
    tag_CMDSetRoomInfoReq base{};
    if (info || owner) {
        base.roomId = room->roomId;
        base.userId = me;
        // The creator stays the stored owner unless the user has the creator permission, and then
        // the typed id must parse and replaces it.
        base.creatorId = room->ownerId;
        if (owner && !admininput::ParseUserId(TextOf(L"edtcreator"), false, base.creatorId)) {
            m_hints.Hint(kBadId);
            return;
        }
        // Every deputy edit must parse; the first bad one stops the submit before any request
        // goes.
        for (int i = 0; i < 4; ++i)
            if (!admininput::ParseUserId(TextOf(kDeputyEdits[i]), true, base.deputyOwnerIds[i])) {
                m_hints.Hint(kBadId);
                return;
            }
        base.passwordFlag = IsChecked(L"chkmvmima") ? 0 : 1;
        std::string name, password;
        if (!CheckFit(m_hints, admininput::ToCodePageField(TextOf(L"edtname"), kNameBytes, name)) ||
            !CheckFit(m_hints,
                      admininput::ToCodePageField(TextOf(L"edtpwd"), kPasswordBytes, password)))
            return;
        CopyField(base.roomName, name);
        CopyField(base.password, password);
    }

    CCommKernel* kernel = CCommKernel::GetInstance();
    if (status) {
        // Only the six switches shown here change; the room's other bits go back as stored.
        uint32_t flags = room->roomFlags;
        // Example: stored flags 0x105 with only chkClosePublicVideo checked clear 0x01, set 0x10
        // and keep 0x04 and 0x100, giving 0x114.
        for (const StatusBox& b : kStatusBoxes) {
            flags &= ~b.bit;
            if (IsChecked(b.name)) flags |= b.bit;
        }
        tag_CMDSetRoomOPStatusReq req{data->m_nCurRoomId, me, flags};
        // The status request goes before the base info request.
        kernel->SendMsg_SetRoomOPStatusReq(&req);
    }
    if (info || owner) kernel->SendMsg_SetRoomBaseInfoReq(&base);
    m_hints.Hint(kSubmitted);
}

void CWndRoomSetting::SubmitTexts(int firstKind, int lastKind) {
    CCommKernelData* data = KernelData();
    CRoomObj* room = CurrentRoom();
    if (!data || !room || !MayDo(RoomAction::RoomStatus)) {
        Refused(m_hints);
        return;
    }
    std::string texts[4];
    // Every text in the range is converted and checked before any request goes.
    for (int kind = firstKind; kind <= lastKind; ++kind)
        if (!CheckFit(m_hints, admininput::ToCodePageField(TextOf(kTextEdits[kind]), kNoticeBytes,
                                                           texts[kind])))
            return;
    CCommKernel* kernel = CCommKernel::GetInstance();
    for (int kind = firstKind; kind <= lastKind; ++kind) {
        // A text equal to the stored bytes is not sent again; the hint still shows when nothing
        // changed.
        if (texts[kind] == room->roomTexts[kind]) continue;
        tag_CMDSetRoomNoticeReq req{};
        req.roomId = data->m_nCurRoomId;
        req.userId = data->GetLocalUser()->userId;
        req.kind = static_cast<uint8_t>(kind);
        // Only texts that passed the fit check against kNoticeBytes reach this point.
        req.textLen = static_cast<uint16_t>(texts[kind].size());
        std::memcpy(req.text, texts[kind].data(), texts[kind].size());
        kernel->SendMsg_SetRoomNoticeReq(&req);
    }
    m_hints.Hint(kSubmitted);
}

void CWndRoomSetting::SubmitMedia() {
    CCommKernelData* data = KernelData();
    if (!data || !MayDo(RoomAction::RoomMedia)) {
        Refused(m_hints);
        return;
    }
    std::wstring hosts[4], ports[4], joined;
    for (int i = 0; i < 4; ++i) {
        hosts[i] = TextOf(kHostEdits[i]);
        ports[i] = TextOf(kPortEdits[i]);
    }
    // The four host and port pairs are joined into one text; a list JoinMediaList rejects gets the
    // media address hint.
    if (!admininput::JoinMediaList(hosts, ports, joined)) {
        m_hints.Hint(kBadMedia);
        return;
    }
    std::string bytes;
    // The joined text must also fit within kMediaBytes code-page bytes.
    if (!CheckFit(m_hints, admininput::ToCodePageField(joined, kMediaBytes, bytes))) return;
    tag_CMDRoomMediaInfo req{};
    req.roomId = data->m_nCurRoomId;
    req.userId = data->GetLocalUser()->userId;
    // The record is zero-initialised, so the copied bytes are followed by zeros.
    std::memcpy(req.mediaAddr, bytes.data(), bytes.size());
    CCommKernel::GetInstance()->SendMsg_SetRoomMediaReq(&req);
    m_hints.Hint(kSubmitted);
}
