// The logon server of the local world: logon, privileges and the room groups.
#include <cstring>

#include "Answers.h"
#include "Grants.h"
#include "WorldRequest.h"
#include "kernel/CmdRecords.h"

namespace testsupport {

namespace {

// Logon request payload: user id, logon word, time, 36 bytes of password text.
constexpr size_t kLogonPasswordAt = 12;
constexpr size_t kLogonPasswordWidth = 36;

}  // namespace

// The single row routes main 103, sub 3 to OnLogon; by the Route rule, a payload under 90 bytes is
// refused before the handler runs.
const std::vector<LocalWorld::Route>& LocalWorld::LogonRoutes() {
    static const std::vector<Route> routes = {
        {103, 3, 90, &LocalWorld::OnLogon},
    };
    return routes;
}

// Id 0 logs on a guest under the next guest id. Any other id must be a known, unbanned account
// whose password matches the text. On success the session is stored under the user id, replacing
// any earlier one, and the logon is kept. The requester then gets three things in order: the logon
// answer, the privilege list and the room groups.
std::string LocalWorld::OnLogon(const Request& r) {
    const int32_t id = r.I32(0);
    const std::string text = r.Text(kLogonPasswordAt, kLogonPasswordWidth);
    Session s;
    int32_t userId = id;
    if (id == 0) {
        // Guest ids count up from kFirstGuestId during a run: the first guest is 90001, the next
        // 90002.
        userId = m_nextGuestId++;
        s = GuestSession(userId);
    } else {
        auto it = m_accounts.find(id);
        int reason = 0;
        // The checks run in order, so a banned account that also sent a wrong password is refused
        // with 101, not 104.
        if (it == m_accounts.end())
            reason = kNoAccount;
        else if (it->second.banned)
            reason = kBanned;
        else if (it->second.password != text)
            reason = kWrongPassword;
        if (reason) {
            Send(r.connection, answers::LogonFailedAnswer(reason, id, 0));
            // A refusal stores no session, so a later join with this id finds none.
            return "user " + std::to_string(id) + " refused with " + std::to_string(reason);
        }
        s = AccountSession(it->second);
    }
    // The password text, also a guest's, becomes the logon text that every join must carry again.
    s.logonText = text;
    m_sessions[userId] = s;
    KeepLogon(userId, text);

    answers::LogonOk ok;
    ok.money = s.money;
    ok.points = s.points;
    ok.userId = userId;
    ok.versionWord = VersionWord();
    ok.faceId = s.faceId;
    ok.levels[0] = s.level;
    ok.sex = s.sex;
    ok.alias = WireText(s.alias);
    Send(r.connection, answers::LogonOkAnswer(ok));
    // The privilege list depends only on the session's level, since no room role exists yet at
    // logon.
    Send(r.connection, answers::PrivilegeListAnswer(grants::LogonList(s.level)));
    SendGroups(r.connection);
    return id == 0 ? "guest logged on as " + std::to_string(userId)
                   : "user " + std::to_string(userId) + " logged on";
}

LocalWorld::Session LocalWorld::GuestSession(int userId) const {
    Session s;
    s.alias = L"游客" + std::to_wstring(userId);
    s.level = 1;
    // Face 0 has no picture in the skin: a guest would show an empty box.
    s.faceId = kGuestFace;
    return s;
}

LocalWorld::Session LocalWorld::AccountSession(const Account& a) {
    Session s;
    s.alias = a.alias;
    s.faceId = a.faceId;
    s.sex = a.sex;
    s.level = a.level;
    s.money = a.money;
    s.points = a.points;
    return s;
}

void LocalWorld::KeepLogon(int userId, const std::string& text) {
    // Nothing is kept when no state folder is open; a failed keep is only logged and the logon
    // still succeeds.
    if (m_kept.IsOpen() && !m_kept.Remember(userId, text))
        Log("the logon of user " + std::to_string(userId) + " could not be kept in " +
            m_options.stateDir);
}

bool LocalWorld::RestoreLogon(int userId, const std::string& text) {
    // Only a user id and text pair that the kept logons know is restored; an account is checked
    // again for a ban, and the session is rebuilt from current account data.
    if (!m_kept.Knows(userId, text)) return false;
    Session s;
    if (auto account = m_accounts.find(userId); account != m_accounts.end()) {
        // A ban since the logon holds.
        if (account->second.banned) return false;
        s = AccountSession(account->second);
    } else if (userId >= kFirstGuestId) {
        s = GuestSession(userId);
    } else {
        // An account made on the registration page of an earlier run is gone.
        return false;
    }
    s.logonText = text;
    m_sessions[userId] = s;
    return true;
}

void LocalWorld::SendGroups(int connection) {
    // Groups go out in m_groups order, parents before children, with an end answer after the last.
    for (const Group& g : m_groups) {
        answers::RoomGroup a;
        a.groupId = g.id;
        a.parentId = g.parentId;
        a.userNum = MembersIn(g.id);
        a.showCount = 1;
        a.name = WireText(g.name);
        a.address = g.address;
        Send(connection, answers::RoomGroupAnswer(a));
    }
    Send(connection, answers::RoomGroupListEndAnswer());
}

// Counts members and seeded residents of rooms directly in the group; rooms of child groups are
// not added. A room with two residents and one member adds 3.
int LocalWorld::MembersIn(int groupId) const {
    int n = 0;
    for (const auto& [id, room] : m_rooms)
        if (room.groupId == groupId)
            n += static_cast<int>(room.members.size() + room.residents.size());
    return n;
}

}  // namespace testsupport
