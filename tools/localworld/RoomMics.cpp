// The room server's microphones: three public ones, the private (VIP) and secret
// ones, and the wait queue (in the automatic mode a freed microphone goes to the
// first in the queue). Every change goes to the whole room with the public
// microphone table and the queue as they now stand.
#include <algorithm>

#include "Answers.h"
#include "WorldRequest.h"
#include "model/PrivilegeIds.h"

namespace testsupport {

namespace {

// A request's microphone index of 255 means "the first free public microphone"; answers use the
// same value as kNoMic to say that no public microphone index applies (leaving, private or
// secret).
constexpr uint8_t kAnyPublicMic = 255;
constexpr uint8_t kNoMic = 255;
// A public microphone's type is its length in minutes when positive. kManagerMic admits only a
// user whose rank in the room is above zero, and kClosedMic admits no one.
constexpr int16_t kManagerMic = -2;
constexpr int16_t kClosedMic = 0;
// Bits of room.flags, tested with & so that several can be set at once.
constexpr uint32_t kPublicMicsClosed = 0x10;
constexpr uint32_t kPrivateMicsClosed = 0x20;
constexpr uint32_t kAutoFromQueue = 0x40;
constexpr uint32_t kWaitQueueOpen = 0x80;
// The microphone kinds of a state request, and the flags the room's members see.
constexpr int16_t kLeave = 0;
constexpr int16_t kPublic = 1;
constexpr int16_t kVip = 2;
constexpr int16_t kSecret = 4;
// The operations of a public microphone request: its type (or minutes), or a member put on it.
constexpr uint8_t kSetType = 1;
constexpr uint8_t kPutUserOn = 2;

// Whether `m` is free for a user of that standing.
bool Usable(int16_t type, int holder, bool manager) {
    // A microphone is usable only when it has no holder (0), is not closed, and is not
    // manager-only for a non-manager. For example, type -2 with no holder is refused for rank 0
    // and accepted for rank 1.
    return holder == 0 && type != kClosedMic && (type != kManagerMic || manager);
}

uint16_t SecondsOf(int16_t type) {
    // Minutes become seconds, so type 5 gives 300. Closed, manager-only and other non-positive
    // types give 0.
    return type > 0 ? static_cast<uint16_t>(type * 60) : 0;
}

}  // namespace

// Builds the three-entry public table in index order. Seconds are reported only for a held
// microphone, and an empty one shows 0. m_rooms.at throws for an unknown room id.
std::vector<uint8_t> LocalWorld::MicTableOf(int roomId) const {
    const Room& room = m_rooms.at(roomId);
    std::vector<answers::MicEntry> entries;
    for (uint16_t i = 0; i < 3; ++i) {
        const Mic& m = room.mics[i];
        entries.push_back({i, static_cast<uint16_t>(m.type), m.userId,
                           m.userId ? SecondsOf(m.type) : uint16_t{0}});
    }
    return answers::PublicMicsAnswer(entries);
}

// Copies the queue in its current order, and repeated turns of one user are kept.
std::vector<uint8_t> LocalWorld::WaitQueueFrameOf(int roomId) const {
    const Room& room = m_rooms.at(roomId);
    return answers::WaitMicListAnswer(
        std::vector<int32_t>(room.waitQueue.begin(), room.waitQueue.end()));
}

// Takes the user off every microphone kind and removes every one of his turns in the queue. It
// then tells the room only what changed: the state frame, the public table, and the queue. Last,
// it offers any freed place to the queue.
void LocalWorld::ReleaseMics(int roomId, int userId, int actorId) {
    Room& room = m_rooms.at(roomId);
    // erase returns how many were removed, so a non-zero sum means he held the private or the
    // secret microphone.
    bool held = room.vipHolders.erase(userId) + room.secretHolders.erase(userId) > 0;
    bool publicMic = false;
    for (Mic& m : room.mics) {
        if (m.userId != userId) continue;
        m.userId = 0;
        held = publicMic = true;
    }
    // The size before removal is the only record of whether the user had any turns queued.
    const size_t queued = room.waitQueue.size();
    room.waitQueue.erase(std::remove(room.waitQueue.begin(), room.waitQueue.end(), userId),
                         room.waitQueue.end());
    // Kind 0 with index kNoMic is the "left the microphone" frame; actorId separates someone
    // carried off from someone leaving.
    if (held) SendToRoom(roomId, answers::MicStateAnswer(roomId, actorId, userId, 0, kNoMic));
    if (publicMic) SendToRoom(roomId, MicTableOf(roomId));
    if (queued != room.waitQueue.size()) SendToRoom(roomId, WaitQueueFrameOf(roomId));
    // This runs after the frames above so that the room sees the release before any new seating;
    // ServeQueue sends its own table and queue frames.
    if (publicMic || queued != room.waitQueue.size()) ServeQueue(roomId);
}

// Seats queued users from the front, and only in automatic mode with the public microphones open.
// Anyone already on a microphone, or for whom no microphone is usable at his rank, keeps his turn.
// For example, with queue [7,9], mic 0 free, mic 1 manager-only and mic 2 held, user 7 at rank 0
// takes mic 0, and user 9 at rank 0 stays queued.
void LocalWorld::ServeQueue(int roomId) {
    Room& room = m_rooms.at(roomId);
    if (!(room.flags & kAutoFromQueue) || (room.flags & kPublicMicsClosed)) return;
    bool served = false;
    // The iterator moves forward only when a turn is kept, because erase already returns the next
    // turn.
    for (auto turn = room.waitQueue.begin(); turn != room.waitQueue.end();) {
        const int userId = *turn;
        // A user with several turns is seated at his first one; his later turns find him on a
        // microphone and stay in the queue.
        const bool onMic = room.vipHolders.count(userId) || room.secretHolders.count(userId) ||
                           std::any_of(std::begin(room.mics), std::end(room.mics),
                                       [userId](const Mic& m) { return m.userId == userId; });
        uint8_t index = 0;
        // Rank is looked up per queued user, since a manager-only microphone is usable by some
        // users and not by others.
        while (index < 3 &&
               !Usable(room.mics[index].type, room.mics[index].userId, RankIn(room, userId) > 0))
            ++index;
        if (onMic || index == 3) {
            ++turn;
            continue;
        }
        room.mics[index].userId = userId;
        turn = room.waitQueue.erase(turn);
        served = true;
        // The user counts as both actor and target, and flag 0x1 marks a public microphone.
        SendToRoom(roomId, answers::MicStateAnswer(roomId, userId, userId, 0x1, index));
    }
    // One table and one queue frame cover every user seated in this pass; if nobody was seated,
    // nothing is sent.
    if (!served) return;
    SendToRoom(roomId, MicTableOf(roomId));
    SendToRoom(roomId, WaitQueueFrameOf(roomId));
}

// Seats targetId on a public microphone, or refuses with a MicFailed answer. Callers have already
// checked membership, current microphones and the invite switch.
std::string LocalWorld::SeatOnPublicMic(const Request& r, int roomId, int actorId, int targetId,
                                        uint8_t index) {
    Room* room = &m_rooms.at(roomId);
    auto refuse = [&](const std::string& why) {
        return Refuse(
            r, answers::MicFailedAnswer(roomId),
            "public microphone for user " + std::to_string(targetId) + " refused: " + why);
    };
    if (room->flags & kPublicMicsClosed) return refuse("the public microphones are closed");
    // Manager-only microphones are judged by the target's rank, not the actor's.
    const bool manager = RankIn(*room, targetId) > 0;
    auto usable = [&](const Mic& m) { return Usable(m.type, m.userId, manager); };
    // For the "any" index, the loop stops at the first usable microphone; with mic 0 held and mic
    // 1 free, index becomes 1.
    if (index == kAnyPublicMic) {
        for (uint8_t i = 0; i < 3 && index == kAnyPublicMic; ++i)
            if (usable(room->mics[i])) index = i;
        if (index == kAnyPublicMic) return refuse("no public microphone is free");
    }
    // An explicit index is checked here; an index found above passes again.
    if (index >= 3 || !usable(room->mics[index]))
        return refuse("that microphone is taken or closed");
    room->mics[index].userId = targetId;
    // Taking the microphone serves the user's first turn in the queue.
    auto queued = std::find(room->waitQueue.begin(), room->waitQueue.end(), targetId);
    const bool wasQueued = queued != room->waitQueue.end();
    // Only the first of his turns is removed, so a user queued twice keeps one turn.
    if (wasQueued) room->waitQueue.erase(queued);
    SendToRoom(roomId, answers::MicStateAnswer(roomId, actorId, targetId, 0x1, index));
    SendToRoom(roomId, MicTableOf(roomId));
    if (wasQueued) SendToRoom(roomId, WaitQueueFrameOf(roomId));
    // The reply numbers microphones from 1, while the wire index is 0-based.
    return "user " + std::to_string(targetId) + " took public microphone " +
           std::to_string(index + 1);
}

// Request layout: room at 0, actor at 4, target at 8, the 16-bit kind at 12, and the public index
// at 14. Checks run in order: the target's membership, the actor's right over another user, the
// user's own right to the kind, and whether the target is already on a microphone.
std::string LocalWorld::OnSetMicState(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t actorId = r.I32(4);
    const int32_t targetId = r.I32(8);
    const int16_t kind = static_cast<int16_t>(r.U16(12));
    uint8_t index = r.U8(14);
    // A null room means the actor is not in that room.
    Room* room = ActorRoom(r, actorId, roomId);
    if (!room) return ActorNotIn(roomId);
    auto refuse = [&](const std::string& why) {
        return Refuse(r, answers::MicFailedAnswer(roomId),
                      "microphone " + std::to_string(kind) + " for user " +
                          std::to_string(targetId) + " refused: " + why);
    };
    if (!room->members.count(targetId)) return refuse("the target is not in the room");
    const bool self = actorId == targetId;
    // Carrying anyone else, even off a microphone, needs PRIV_INVITE_TO_PUBLIC_MIC over that
    // target.
    if (!self && !HoldsOver(*room, actorId, targetId, PRIV_INVITE_TO_PUBLIC_MIC))
        return refuse("no privilege over the target");
    // Taking a microphone oneself needs its privilege; an unknown kind is refused below.
    const short take = kind == kPublic   ? PRIV_ASK_PUBLIC_MIC
                       : kind == kVip    ? PRIV_ASK_PRIVATE_MIC
                       : kind == kSecret ? PRIV_ASK_SECRET_MIC
                                         : 0;
    // take is 0 for leaving, so leaving one's own microphone needs no privilege.
    if (self && take && !Holds(*room, actorId, take)) return refuse("no privilege");
    const bool onMic = room->vipHolders.count(targetId) || room->secretHolders.count(targetId) ||
                       std::any_of(std::begin(room->mics), std::end(room->mics),
                                   [targetId](const Mic& m) { return m.userId == targetId; });
    if (kind == kLeave) {
        // Leaving releases every microphone and every queued turn of the target, through
        // ReleaseMics.
        if (!onMic) return refuse("not on a microphone");
        ReleaseMics(roomId, targetId, actorId);
        return "user " + std::to_string(targetId) + " left the microphone";
    }
    if (onMic) return refuse("already on a microphone");
    // A user without a session is treated as not forbidding.
    if (!self && m_sessions.count(targetId) && m_sessions.at(targetId).forbidInvite)
        return refuse("the target forbids being carried to a microphone");
    if (kind == kPublic) return SeatOnPublicMic(r, roomId, actorId, targetId, index);
    if (kind != kVip && kind != kSecret) return refuse("unknown microphone kind");
    // kPrivateMicsClosed closes both the private and the secret kinds.
    if (room->flags & kPrivateMicsClosed) return refuse("the private microphones are closed");
    (kind == kVip ? room->vipHolders : room->secretHolders).insert(targetId);
    // Private and secret holders are not in the public table, so only the state frame goes out.
    // Its flag 0x2 or 0x4 equals the kind's own value.
    const uint8_t flags = kind == kVip ? 0x2 : 0x4;
    SendToRoom(roomId, answers::MicStateAnswer(roomId, actorId, targetId, flags, kNoMic));
    return "user " + std::to_string(targetId) + " took the " +
           (kind == kVip ? "private" : "secret") + " microphone";
}

// Byte 8 is the microphone index, byte 9 the operation, and bytes 10–11 the value. The value is
// either a microphone type or the member to seat.
std::string LocalWorld::OnChangePubMic(const Request& r) {
    const auto [roomId, actorId, room] = ActingIn(r);
    if (!room) return ActorNotIn(roomId);
    const uint8_t index = r.U8(8);
    const uint8_t operation = r.U8(9);
    const int16_t value = static_cast<int16_t>(r.U16(10));
    if (operation == kPutUserOn) {
        // The value names the member to seat, in 16 bits.
        const int targetId = static_cast<uint16_t>(value);
        const bool onMic = room->vipHolders.count(targetId) ||
                           room->secretHolders.count(targetId) ||
                           std::any_of(std::begin(room->mics), std::end(room->mics),
                                       [targetId](const Mic& m) { return m.userId == targetId; });
        const bool forbids = m_sessions.count(targetId) && m_sessions.at(targetId).forbidInvite;
        // All refusals share one answer and one log line, whichever check failed.
        if (!Holds(*room, actorId, PRIV_ROOM_OP_STATUS) || index >= 3 ||
            !room->members.count(targetId) || onMic || forbids)
            return Refuse(r, answers::MicFailedAnswer(roomId),
                          "seating user " + std::to_string(targetId) + " refused");
        return SeatOnPublicMic(r, roomId, actorId, targetId, index);
    }
    if (operation != kSetType)
        return "unknown public microphone operation " + std::to_string(operation);
    // Types below -2 are refused; this refusal is sent as a MoneyFailed answer.
    if (!Holds(*room, actorId, PRIV_PUBLIC_MIC_STATE) || index >= 3 || value < kManagerMic)
        return Refuse(r, answers::MoneyFailedAnswer(), "microphone type change refused");
    Mic& mic = room->mics[index];
    mic.type = value;
    const int holder = mic.userId;
    // A closed microphone, or a managers' one, puts down a holder who may not keep it.
    if (holder && (value == kClosedMic || (value == kManagerMic && RankIn(*room, holder) == 0)))
        ReleaseMics(roomId, holder, actorId);
    // mic.userId is read after any release, so a holder who was put down shows as 0 with 0
    // seconds.
    SendToRoom(roomId, answers::PublicMicChangedAnswer(
                           roomId, actorId, index, 2, static_cast<uint16_t>(value), mic.userId,
                           mic.userId ? SecondsOf(value) : uint16_t{0}));
    // Opening a closed microphone, or changing its type, can let the queue take it.
    ServeQueue(roomId);
    return "public microphone " + std::to_string(index + 1) + " now of type " +
           std::to_string(value);
}

// The user at 4 queues himself in room 0. Answer code 104 means queued and 105 means refused.
std::string LocalWorld::OnUpWaitMic(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    Room* room = ActorRoom(r, userId, roomId);
    if (!room) return "refused: not in room " + std::to_string(roomId);
    const auto turns = std::count(room->waitQueue.begin(), room->waitQueue.end(), userId);
    // waitLimits[0] caps one user's turns and waitLimits[1] caps the queue's length. With limits
    // {2,10}, a user who already holds 2 turns is refused.
    if (!Holds(*room, userId, PRIV_JOIN_WAIT_MIC) || !(room->flags & kWaitQueueOpen) ||
        turns >= room->waitLimits[0] ||
        static_cast<int32_t>(room->waitQueue.size()) >= room->waitLimits[1]) {
        return Refuse(r, answers::UpWaitMicAnswer(105, roomId, userId),
                      "user " + std::to_string(userId) + " may not queue again");
    }
    room->waitQueue.push_back(userId);
    Send(r.connection, answers::UpWaitMicAnswer(104, roomId, userId));
    SendToRoom(roomId, WaitQueueFrameOf(roomId));
    // A user who queues while a microphone is free in automatic mode may be seated at once, which
    // sends a second queue frame.
    ServeQueue(roomId);
    return "user " + std::to_string(userId) + " queued for the microphone";
}

std::string LocalWorld::OnOperateWaitMic(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t actorId = r.I32(4);
    const int32_t targetId = r.I32(8);
    const int32_t occurrence = r.I32(12);  // the target's n-th turn, counted from 1
    const int16_t op = static_cast<int16_t>(r.U16(16));
    Room* room = ActorRoom(r, actorId, roomId);
    if (!room) return "refused: not in room " + std::to_string(roomId);
    std::vector<int>& q = room->waitQueue;
    size_t at = q.size();
    // Finds the index of the target's n-th turn, with n below 1 read as 1. For q=[5,7,5], target 5
    // and occurrence 2 give at=2; a target with fewer turns leaves at equal to q.size(), which is
    // refused below.
    for (size_t i = 0, seen = 0; i < q.size() && at == q.size(); ++i)
        if (q[i] == targetId && static_cast<int32_t>(++seen) >= std::max(occurrence, 1)) at = i;
    // op 1 moves up one place, 2 down one, 3 to the front, 4 to the back, -1 removes that turn,
    // and -2 removes all the target's turns.
    const bool known = op == -2 || op == -1 || (op >= 1 && op <= 4);
    if (at == q.size() || !known || !Holds(*room, actorId, PRIV_WAIT_MIC_OPERATION))
        return Refuse(r, answers::ResultAnswer(107, roomId, 1),
                      "queue operation " + std::to_string(op) + " refused");
    switch (op) {
        case 1:
            // At the front (or, for op 2, the back) nothing moves, and the answer still reports
            // success.
            if (at > 0) std::swap(q[at], q[at - 1]);
            break;
        case 2:
            if (at + 1 < q.size()) std::swap(q[at], q[at + 1]);
            break;
        case 3:
            // Rotating [begin, at+1) brings q[at] to the front and shifts the turns before it down
            // by one.
            std::rotate(q.begin(), q.begin() + static_cast<long>(at),
                        q.begin() + static_cast<long>(at) + 1);
            break;
        case 4:
            // Rotating [at, end) sends q[at] to the back and moves the later turns up by one.
            std::rotate(q.begin() + static_cast<long>(at), q.begin() + static_cast<long>(at) + 1,
                        q.end());
            break;
        case -1:
            q.erase(q.begin() + static_cast<long>(at));
            break;
        default:
            q.erase(std::remove(q.begin(), q.end(), targetId), q.end());
            break;
    }
    Send(r.connection, answers::ResultAnswer(107, roomId, 0));
    // The target hears of an operation only when someone else performed it. The frame gives his
    // former 0-based position, and members values serve as connections.
    if (actorId != targetId) {
        const int c = room->members.count(targetId) ? room->members.at(targetId) : 0;
        if (c)
            Send(c, answers::WaitMicIndexAnswer(roomId, actorId, targetId, static_cast<int32_t>(at),
                                                op));
    }
    // Only the queue frame goes out here; ServeQueue does not run, so a reorder or removal seats
    // no one.
    SendToRoom(roomId, WaitQueueFrameOf(roomId));
    return "queue operation " + std::to_string(op) + " on user " + std::to_string(targetId);
}

std::string LocalWorld::OnForbidInvite(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    // Any non-zero value switches the refusal on. OnSetMicState and OnChangePubMic read it only
    // when someone else carries this user.
    const int32_t state = r.I32(8) ? 1 : 0;
    // The switch is the user's own: the program offers it only to those who may, and
    // the world takes it from anyone (tests use its answer as a barrier).
    if (!ActorRoom(r, userId, roomId)) return "refused: not in room " + std::to_string(roomId);
    m_sessions.at(userId).forbidInvite = state != 0;
    SendToRoom(roomId, answers::ForbidInviteAnswer(roomId, userId, state));
    return "user " + std::to_string(userId) + (state ? " forbids" : " allows") +
           " being carried to a microphone";
}

}  // namespace testsupport
