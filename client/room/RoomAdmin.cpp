/*
 * Each action looks up the target and the local user through the room context, checks the rules it
 * needs and sends one request record through Requests(). Refusals are written on the hint line.
 * Appoint and Dismiss share SendPriority, which builds a zeroed priority record from the operation
 * and kind.
 */
#include "room/RoomAdmin.h"

#include <cstring>

#include "app/RoomContext.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "room/RoomRefusals.h"
#include "util/ErrorMessage.h"

void RoomAdmin::Appoint(int userId, int kind) {
    CRoomObj* room = m_room.Room();
    CUserObj* target = room ? room->FindUser(userId) : nullptr;
    CUserObj* me = m_room.Me();
    // A missing target, a missing local user or a kind other than 1 or 2 ends silently.
    if (!target || !me || (kind != 1 && kind != 2)) return;
    if (target->levels[0] < 2) {
        m_room.Hint(L"游客和注册用户不能任命为管理员或临时管理员！");
        return;
    }
    const int level = target->GetRoomMgrLevel();
    // A manager appointment is still allowed at levels 0, 4 and 10; a temporary one only at level
    // 0. E.g. a target at level 4 may be made a manager but not a temporary manager.
    const bool already = kind == 1 ? (level != 0 && level != 4 && level != 10) : level != 0;
    if (already) {
        m_room.Hint(L"对方已经是房间管理员,不能再次被任命！");
        return;
    }
    // The privilege check follows the target checks, so a bad target is told before a missing
    // privilege.
    if (refusal::Denied(m_room,
                        kind == 1 ? RoomAction::AppointManager : RoomAction::AppointTempManager))
        return;
    SendPriority(me->userId, userId, 1, kind);
    m_room.Hint(L"任命管理员请求已发出，等待服务器响应");
}

void RoomAdmin::Dismiss(int userId) {
    CRoomObj* room = m_room.Room();
    CUserObj* target = room ? room->FindUser(userId) : nullptr;
    CUserObj* me = m_room.Me();
    if (!target || !me) return;
    const int level = target->GetRoomMgrLevel();
    // Only a manager or temporary manager can be dismissed; the kind sent follows the level found,
    // 1 for a manager and 2 otherwise.
    if (level != ROOM_MGR_MANAGER && level != ROOM_MGR_TEMP_MANAGER) {
        m_room.Hint(L"对方不是正管或临管,不能卸除管理员权限！");
        return;
    }
    SendPriority(me->userId, userId, 2, level == ROOM_MGR_MANAGER ? 1 : 2);
}

// Operation 1 appoints, 2 dismisses; kind 1 a manager, 2 a temporary manager.
void RoomAdmin::SendPriority(int myId, int targetId, int operation, int kind) {
    tag_CMDUserPriority record;
    // Zeroed first, so every field not set below goes out as zero.
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.userId = myId;
    record.targetId = targetId;
    record.operation = static_cast<uint8_t>(operation);
    record.kind = static_cast<uint8_t>(kind);
    m_room.Requests().SetUserPriority(record);
}

void RoomAdmin::SeeAddress(CUserObj* user) {
    if (!user) {
        // No selected user gives the first generic error text.
        m_room.Hint(CErrorMessage::m_szErrText[0]);
        return;
    }
    if (refusal::Denied(m_room, RoomAction::SeeUserIp, user)) return;
    // The privilege check is given the user, so it can judge this user in particular.
    m_room.Requests().SeeUserIp(static_cast<unsigned>(user->userId));
}

void RoomAdmin::KickOut(CUserObj* user) {
    CUserObj* me = m_room.Me();
    if (!user || !me) {
        m_room.Hint(CErrorMessage::m_szErrText[0]);
        return;
    }
    if (refusal::Denied(m_room, RoomAction::KickOut, user)) return;
    tag_CMDUserKickoutRoomInfo record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.actorId = me->userId;
    record.userId = user->userId;
    m_room.Requests().KickOut(record);
}

void RoomAdmin::BlackList(int userId, bool everyRoom) {
    CUserObj* me = m_room.Me();
    if (!me) return;
    // The room's own list needs no privilege here: the server decides.
    if (everyRoom && refusal::Denied(m_room, RoomAction::SiteBlackList)) return;
    tag_CMDThrowUserInfo record{};
    record.roomId = m_room.RoomId();
    record.userId = me->userId;
    record.targetId = userId;
    record.scope = everyRoom ? THROW_SCOPE_ALL_ROOMS : THROW_SCOPE_ROOM;
    m_room.Requests().BlackList(record);
}

bool RoomAdmin::MayOpenSettings() {
    return !refusal::Denied(m_room, RoomAction::RoomSettings);
}
