// The room server's administration: putting out, black lists, managers, the see-IP
// request and the room's settings (base information, run state, texts, media
// addresses). Each request is checked against what the actor may do in the room
// (Grants.h); a refusal is the failure answer the program shows for that request.
#include <algorithm>
#include <cstring>

#include "Answers.h"
#include "Grants.h"
#include "WorldRequest.h"
#include "model/PrivilegeIds.h"

namespace testsupport {

namespace {

// Ranks as RankIn returns them; a higher number outranks a lower one.
constexpr int kOwner = 3;
constexpr int kManager = 2;
constexpr int kTempManager = 1;
// The priority request's operation byte (12) and kind byte (13).
constexpr uint8_t kAppoint = 1;
constexpr uint8_t kRemove = 2;
constexpr uint8_t kManagerKind = 1;
constexpr uint8_t kTempKind = 2;
// The black-list request's scope byte; any value other than 2 is treated as a room ban (1).
constexpr uint8_t kSiteScope = 2;
// The base information request: creator at 8, deputies at 12, the password flag at 28,
// the name at 32 and the password at 64.
constexpr size_t kCreatorAt = 8;
// Four 32-bit deputy ids at 12, 16, 20 and 24, ending where the password flag starts.
constexpr size_t kDeputiesAt = 12;
constexpr size_t kPasswordFlagAt = 28;
constexpr size_t kNameAt = 32;
constexpr size_t kNameWidth = 32;
constexpr size_t kPasswordAt = 64;
constexpr size_t kPasswordWidth = 17;
// The notice request: room 0-3, actor 4-7, text index 8, 16-bit text length 9-10, text from 11.
constexpr size_t kNoticeHead = 11;
constexpr size_t kMediaWidth = 128;
// The last word of ResultAnswer for requests 113, 115 and 117.
constexpr int kResult_Ok = 0;
constexpr int kResult_Refused = 1;

}  // namespace

// The owner is checked first, so an owner also listed as deputy ranks 3. Deputies and managers
// share rank 2 here, unlike RoleIn.
int LocalWorld::RankIn(const Room& room, int userId) const {
    if (userId == room.ownerId) return kOwner;
    if (std::count(std::begin(room.deputies), std::end(room.deputies), userId) ||
        room.managers.count(userId))
        return kManager;
    return room.tempManagers.count(userId) ? kTempManager : 0;
}

// Same order as RankIn, but it tells deputies from managers, since Grants.h gives them different
// standings.
int LocalWorld::RoleIn(const Room& room, int userId) const {
    if (userId == room.ownerId) return grants::kOwnerRole;
    if (std::count(std::begin(room.deputies), std::end(room.deputies), userId))
        return grants::kDeputyRole;
    if (room.managers.count(userId)) return grants::kManagerRole;
    return room.tempManagers.count(userId) ? grants::kTempManagerRole : grants::kNoRole;
}

bool LocalWorld::Holds(const Room& room, int userId, short privilege) const {
    auto s = m_sessions.find(userId);
    // A user without a session counts as level 0; his room role still counts.
    const int level = s == m_sessions.end() ? 0 : s->second.level;
    return grants::Holds(privilege, grants::StandingOf(level, RoleIn(room, userId)));
}

bool LocalWorld::HoldsOver(const Room& room, int actorId, int targetId, short privilege) const {
    auto a = m_sessions.find(actorId);
    auto t = m_sessions.find(targetId);
    // Both users need a session; without one the privilege is refused.
    if (a == m_sessions.end() || t == m_sessions.end()) return false;
    return grants::HoldsOver(privilege, grants::StandingOf(a->second.level, RoleIn(room, actorId)),
                             grants::StandingOf(t->second.level, RoleIn(room, targetId)));
}

// Does nothing for a non-member. The whole room, the member included, is told before he is
// removed, so he gets his own KickedOut. His connection is unmapped but stays open, and
// ReleaseMics then tells the remaining room.
void LocalWorld::PutOut(int roomId, int userId, int actorId, int reason) {
    Room& room = m_rooms.at(roomId);
    auto member = room.members.find(userId);
    if (member == room.members.end()) return;
    const int connection = member->second;
    SendToRoom(roomId, answers::KickedOutAnswer(roomId, actorId, userId, reason));
    room.members.erase(member);
    m_memberships.erase(connection);
    ReleaseMics(roomId, userId, actorId);
}

std::string LocalWorld::OnKick(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const int32_t targetId = r.I32(8);
    // Refusals here, as for most administration requests, answer with the generic money failure.
    if (!room->members.count(targetId) || !HoldsOver(*room, actorId, targetId, PRIV_KICK_OUT))
        return Refuse(r, answers::MoneyFailedAnswer(),
                      "kick of user " + std::to_string(targetId) + " by " +
                          std::to_string(actorId) + " refused: no privilege or no such member");
    PutOut(roomId, targetId, actorId, kKickReason);
    return "user " + std::to_string(targetId) + " put out of room " + std::to_string(roomId) +
           " by " + std::to_string(actorId);
}

std::string LocalWorld::OnBlackList(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const int32_t targetId = r.I32(8);
    const uint8_t scope = r.U8(12) == kSiteScope ? kSiteScope : 1;
    // The program asks nothing before a room ban: it goes as a kick does. A site ban
    // also needs the site's black-list privilege.
    const bool allowed = targetId != actorId && room->members.count(targetId) &&
                         HoldsOver(*room, actorId, targetId, PRIV_KICK_OUT) &&
                         (scope != kSiteScope || Holds(*room, actorId, PRIV_SITE_BLACKLIST));
    if (!allowed)
        return Refuse(r, answers::MoneyFailedAnswer(),
                      "black list of user " + std::to_string(targetId) + " refused: no privilege");
    (scope == kSiteScope ? m_siteBlackList : room->blackList).insert(targetId);
    // The room hears ThrowUser first, then PutOut sends KickedOut with reason 1.
    SendToRoom(roomId, answers::ThrowUserAnswer(roomId, actorId, targetId, scope));
    PutOut(roomId, targetId, actorId, kKickReason);
    return "user " + std::to_string(targetId) + " on the " +
           (scope == kSiteScope ? "site's" : "room's") + " black list";
}

std::string LocalWorld::OnSetPriority(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const int32_t targetId = r.I32(8);
    const uint8_t op = r.U8(12);
    const uint8_t kind = r.U8(13);
    // Who may name managers of a kind may also remove them. Guests are not named, as
    // the program refuses before it asks.
    const bool known =
        (op == kAppoint || op == kRemove) && (kind == kManagerKind || kind == kTempKind);
    auto target = m_sessions.find(targetId);
    // Appointing needs a registered target, while removal takes any target with a session. A
    // target without a session is refused either way.
    const bool named = target != m_sessions.end() &&
                       (op == kRemove || target->second.level >= grants::kRegisteredLevel);
    const bool allowed =
        known && named && room->members.count(targetId) && targetId != room->ownerId &&
        Holds(*room, actorId,
              kind == kManagerKind ? PRIV_APPOINT_MANAGER : PRIV_APPOINT_TEMP_MANAGER);
    if (!allowed)
        return Refuse(r, answers::MoneyFailedAnswer(),
                      "priority change of user " + std::to_string(targetId) + " refused");
    std::set<int>& set = kind == kManagerKind ? room->managers : room->tempManagers;
    if (op == kAppoint)
        set.insert(targetId);
    else
        set.erase(targetId);
    SendToRoom(roomId, answers::UserPriorityAnswer(roomId, actorId, targetId, op, kind));
    return "user " + std::to_string(targetId) + (op == kAppoint ? " appointed" : " removed") +
           (kind == kManagerKind ? " manager" : " temporary manager");
}

std::string LocalWorld::OnSeeIp(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const int32_t targetId = r.I32(8);
    if (!room->members.count(targetId) || !HoldsOver(*room, actorId, targetId, PRIV_SEE_USER_IP))
        return Refuse(r, answers::MoneyFailedAnswer(),
                      "address of user " + std::to_string(targetId) + " refused");
    // Every member of the local world is on loopback.
    Send(r.connection, answers::SeeUserIpAnswer(roomId, actorId, targetId, "127.0.0.1"));
    return "address of user " + std::to_string(targetId) + " shown to " + std::to_string(actorId);
}

// The creator privilege may set any account as owner. The base information privilege may only
// resend the current owner. A guest id, which has no account, or an empty name is refused with
// 113.
std::string LocalWorld::OnSetRoomInfo(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const int32_t owner = r.I32(kCreatorAt);
    const std::string name = r.Text(kNameAt, kNameWidth);
    // Only the creator privilege may hand the room to another owner.
    const bool allowed = Holds(*room, actorId, PRIV_ROOM_CREATOR) ||
                         (Holds(*room, actorId, PRIV_ROOM_BASE_INFO) && owner == room->ownerId);
    if (!allowed || name.empty() || !m_accounts.count(owner))
        return Refuse(r, answers::ResultAnswer(113, roomId, kResult_Refused),
                      "room information refused");
    room->ownerId = owner;
    // All four deputies are replaced from the request with no check; 0 leaves a slot empty.
    for (int i = 0; i < 4; ++i) room->deputies[i] = r.I32(kDeputiesAt + static_cast<size_t>(i) * 4);
    room->name = FromWire(name);
    // A zero flag clears the password, opening the room; a nonzero one sets up to 17 bytes from
    // 64.
    room->password = r.I32(kPasswordFlagAt) ? r.Text(kPasswordAt, kPasswordWidth) : std::string();
    // The requester gets the 113 result before the room, himself included, gets the new base
    // information.
    Send(r.connection, answers::ResultAnswer(113, roomId, kResult_Ok));
    answers::RoomBaseInfo info;
    info.roomId = roomId;
    info.baseInfoD = room->kind;
    info.ownerId = room->ownerId;
    std::copy(std::begin(room->deputies), std::end(room->deputies), info.deputyOwnerIds);
    info.roomFlags = static_cast<int32_t>(room->flags);
    info.roomName = name;
    // The settings dialog shows the join text as the room's password, beside its flag.
    info.baseFlag = room->password.empty() ? 0 : 1;
    info.joinText = room->password;
    SendToRoom(roomId, answers::RoomBaseInfoAnswer(info));
    return "room " + std::to_string(roomId) + " information changed";
}

std::string LocalWorld::OnSetRoomStatus(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    if (!Holds(*room, actorId, PRIV_ROOM_OP_STATUS))
        return Refuse(r, answers::ResultAnswer(115, roomId, kResult_Refused),
                      "room status refused");
    // The 32-bit flags are stored as sent; per Room, bit 0x80 opens the wait queue.
    room->flags = static_cast<uint32_t>(r.I32(8));
    Send(r.connection, answers::ResultAnswer(115, roomId, kResult_Ok));
    SendToRoom(roomId,
               answers::Words(answers::kRoomMain, 68, {roomId, static_cast<int32_t>(room->flags)}));
    // Runs after the broadcast, so a change to the automatic mode seats queued users at once.
    ServeQueue(roomId);
    return "room " + std::to_string(roomId) + " status " + std::to_string(room->flags);
}

std::string LocalWorld::OnSetRoomNotice(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const uint8_t index = r.U8(8);
    const size_t length = r.U16(9);
    // Checked before privileges and only logged, with no answer: a length of 100 in a 50-byte
    // frame (111 > 50) is dropped.
    if (kNoticeHead + length > r.size) return "refused: the text runs past the frame";
    if (!Holds(*room, actorId, PRIV_ROOM_OP_STATUS) || index > 3)
        return Refuse(r, answers::ResultAnswer(117, roomId, kResult_Refused), "room text refused");
    const std::string text = r.Text(kNoticeHead, length);
    room->texts[index] = FromWire(text);
    Send(r.connection, answers::ResultAnswer(117, roomId, kResult_Ok));
    SendToRoom(roomId, answers::RoomTextAnswer(roomId, index, text));
    return "room " + std::to_string(roomId) + " text " + std::to_string(index) + " changed";
}

std::string LocalWorld::OnSetRoomMedia(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const std::string list = r.Text(8, kMediaWidth);
    // The list needs at least one colon, so an empty text is refused; once stored, it replaces the
    // world's relay for this room, as an empty mediaUrl meant the relay.
    if (!Holds(*room, actorId, PRIV_ROOM_MEDIA_SETTINGS) || list.find(':') == std::string::npos)
        return Refuse(r, answers::MoneyFailedAnswer(), "media addresses refused");
    room->mediaUrl = list;
    SendToRoom(roomId, answers::RoomMediaAnswer(roomId, list));
    return "room " + std::to_string(roomId) + " media addresses " + list;
}

}  // namespace testsupport
