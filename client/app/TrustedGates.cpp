/*
 * Decides whether the gate servers named by a room link may be contacted. A host is trusted when a
 * link from a configured web page taught it during this run, or when it appears in the kernel's
 * logon, lobby or room-gate server tables. AcceptRoomLink is the entry point. It accepts a link
 * from a page whose host matches a configured web address and learns that link's gates. Otherwise
 * it requires every gate to be trusted already and logs the refusal. ForgetLearntGates drops only
 * the learnt hosts.
 */
#include "app/TrustedGates.h"

#include <algorithm>
#include <set>
#include <string>

#include "config/GLobalConfigFile.h"
#include "controls/KernelData.h"
#include "model/FixedText.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"
#include "win32/text.h"

const wchar_t kUnknownGateHint[] = L"该房间链接指向未知的服务器,已忽略.";

namespace {

// Gates the configured web server's pages gave, for this run of the program.
std::set<std::wstring>& LearntHosts() {
    // Built on first use and kept for the rest of the program.
    static std::set<std::wstring> hosts;
    return hosts;
}

// Folds only ASCII A to Z; every other character passes unchanged. The string is taken by value
// and returned changed.
std::wstring LowerAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

// Each host is read within its fixed field, so an entry without a terminator stays bounded. Empty
// entries are skipped. Only the table entry is lowered; the host is compared unchanged.
bool InTable(const tag_ServerAddr* table, const std::wstring& host) {
    if (!table) return false;
    for (int i = 0; i < kServerTableSize; ++i) {
        const std::string entry = FixedFieldText(table[i].szHost, sizeof table[i].szHost);
        if (!entry.empty() && LowerAscii(winplat::Utf8ToWide(entry)) == host) return true;
    }
    return false;
}

bool IsTrustedHost(const std::wstring& host) {
    // An empty host is refused before the learnt set is consulted. Without kernel data, only
    // learnt hosts count.
    if (host.empty()) return false;
    if (LearntHosts().count(host)) return true;
    CCommKernelData* data = KernelData();
    if (!data) return false;
    // The room-gate table holds the gate of the room joined last, which was trusted.
    return InTable(data->m_pLogonSvrTable, host) || InTable(data->m_pLobbySvrTable, host) ||
           InTable(data->m_pRoomGateTable, host);
}

// The configuration's web addresses, each read within its field.
std::vector<std::wstring> ConfiguredWebAddresses(const CGLobalConfigFile& c) {
    // std::find stops at the first NUL or at the field's end, so an unterminated field gives its
    // full length.
    std::vector<std::wstring> out;
    auto add = [&out](const auto& field) {
        const size_t n = std::size(field);
        out.emplace_back(field, std::find(field, field + n, L'\0'));
    };
    add(c.www_page), add(c.index_page), add(c.daili_page), add(c.user_page);
    add(c.pay_page), add(c.register0_page), add(c.register_page), add(c.getpwd_page);
    add(c.getbox_page), add(c.top10_page), add(c.roomlist_page), add(c.qq_service);
    add(c.help_icon_page), add(c.help_level_page), add(c.userinfo_page), add(c.my_page);
    add(c.favorite_page), add(c.lastgo_page), add(c.login_banner), add(c.agent_url);
    add(c.sysnotify_url), add(c.ad_url1), add(c.ad_url2), add(c.flash_url);
    add(c.chatcss_url), add(c.welltip_url), add(c.userreg_url), add(c.usercenter_url);
    add(c.agentcenter_url), add(c.mangercenter_url), add(c.vcbmanager_url), add(c.myacc_url);
    add(c.dating_url), add(c.roomlist_url), add(c.iconhelp_url), add(c.find_url);
    add(c.emotion_url0), add(c.emotion_url1), add(c.emotion_url2), add(c.ver_url1);
    add(c.ver_url2), add(c.soft_url), add(c.company_url), add(c.getpaid_url);
    add(c.userpay_url), add(c.userhelp_url);
    return out;
}

}  // namespace

// Only hosts are compared, so the paths of the two addresses may differ. The address list is
// rebuilt on every call.
bool IsConfiguredWebPage(const std::wstring& url) {
    const std::wstring host = WebAddressHost(url);
    CCommKernelData* data = KernelData();
    if (host.empty() || !data) return false;
    for (const std::wstring& address : ConfiguredWebAddresses(data->m_GlobalConfig))
        if (WebAddressHost(address) == host) return true;
    return false;
}

bool IsTrustedGateList(const RoomGateList& list) {
    // The emptiness test is needed because std::all_of is true for an empty range.
    return !list.gates.empty() &&
           std::all_of(list.gates.begin(), list.gates.end(),
                       [](const RoomLinkGate& g) { return IsTrustedHost(g.host); });
}

// `where` names the caller in the log line. The page test comes first and learns every gate host
// of the link without checking them. An empty page goes straight to the gate test.
bool AcceptRoomLink(const RoomLink& link, const std::wstring& page, const char* where) {
    if (!page.empty() && IsConfiguredWebPage(page)) {
        for (const RoomLinkGate& g : link.gate.gates) LearntHosts().insert(g.host);
        return true;
    }
    if (IsTrustedGateList(link.gate)) return true;
    LogPrintUtf8("tag_%s: 房间链接指向未知的服务器, 不进入: room=%d gate=%s", where, link.roomId,
                 winplat::WideToUtf8(link.gate.text).c_str());
    return false;
}

void ForgetLearntGates() {
    LearntHosts().clear();
}
