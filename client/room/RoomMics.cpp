#include "room/RoomMics.h"

#include <cstdint>
#include <cstring>

#include "app/RoomContext.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "room/RoomRefusals.h"
#include "room/WireField.h"

namespace {

constexpr uint32_t kAnyMicFlags = 0x17;
constexpr int kAnyIndex = 255;  // the server picks the microphone

bool OnAnyMic(const CUserObj* user) {
    return user && (user->flags & kAnyMicFlags) != 0;
}

}  // namespace

bool RoomMics::MayTake(int kind) {
    CRoomObj* room = m_room.Room();
    if (!room) return false;
    if (kind == 1 && (room->roomFlags & ROOM_FLAG_PUBLIC_MICS_CLOSED)) {
        m_room.Hint(L"房间关闭了公麦,请求上公麦失败！");
        return false;
    }
    if (kind == 2 && (room->roomFlags & ROOM_FLAG_PRIVATE_MICS_CLOSED)) {
        m_room.Hint(L"房间关闭了私麦,请求上私麦失败！");
        return false;
    }
    if (kind == 4 && (room->roomFlags & ROOM_FLAG_PRIVATE_MICS_CLOSED)) {
        m_room.Hint(L"房间关闭了密麦,请求上密麦失败！");
        return false;
    }
    if (kind != 1 && kind != 2 && kind != 4) return false;
    return !refusal::Denied(m_room, kind == 1   ? RoomAction::TakePublicMic
                                    : kind == 2 ? RoomAction::TakeVipMic
                                                : RoomAction::TakeSecretMic);
}

void RoomMics::RequestMine(int kind, int index) {
    CUserObj* me = m_room.Me();
    if (!me) return;
    if (OnAnyMic(me)) {
        m_room.Hint(L"已经在麦上,操作直接返回！");
        return;
    }
    SendMicState(me->userId, kind, index);
}

void RoomMics::LeaveMine() {
    CUserObj* me = m_room.Me();
    if (!OnAnyMic(me)) {
        m_room.Hint(L"你当前不在任何麦上,操作直接返回！");
        return;
    }
    SendMicState(me->userId, 0, kAnyIndex);
}

void RoomMics::JoinQueue() {
    CRoomObj* room = m_room.Room();
    CUserObj* me = m_room.Me();
    if (!room || !me) return;
    if (!(room->roomFlags & ROOM_FLAG_WAIT_MIC_OPEN)) {
        m_room.Hint(L"房间关闭了排麦模式,请求排麦失败！");
        return;
    }
    if (refusal::Denied(m_room, RoomAction::JoinWaitQueue)) return;
    m_room.Requests().UpWaitMic(static_cast<unsigned>(m_room.RoomId()),
                                static_cast<unsigned>(me->userId));
}

void RoomMics::OperateQueue(int userId, int occurrence, int operation) {
    CUserObj* me = m_room.Me();
    if (!m_room.Room() || !me) return;
    if (refusal::Denied(m_room, RoomAction::OrderWaitQueue)) return;
    if (!FitsWireField<int16_t>(operation)) return;
    tag_CMDOperateWaitMic record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.userId = me->userId;
    record.targetId = userId;
    record.position = occurrence;
    record.operation = static_cast<int16_t>(operation);
    m_room.Requests().OperateWaitMic(record);
}

void RoomMics::InviteUp(int userId, int kind) {
    CRoomObj* room = m_room.Room();
    CUserObj* user = room ? room->FindUser(userId) : nullptr;
    if (!user) return;
    if (user->forbidCarryToMic) {
        m_room.Hint(L"对方启用禁止被报上麦功能！");
        return;
    }
    if (refusal::Denied(m_room, RoomAction::CarryOntoMic, user)) return;
    if (OnAnyMic(user)) {
        m_room.Hint(L"对方已经上了公麦或私麦，不能接受邀请上公麦！");
        return;
    }
    SendMicState(userId, kind, kAnyIndex);
}

void RoomMics::InviteDown(int userId) {
    CRoomObj* room = m_room.Room();
    CUserObj* user = room ? room->FindUser(userId) : nullptr;
    if (!user) return;
    if (refusal::Denied(m_room, RoomAction::CarryOntoMic, user)) return;
    if (OnAnyMic(user))
        SendMicState(userId, 0, kAnyIndex);
    else
        m_room.Hint(L"对方不在麦上,无法邀请下麦！");
}

void RoomMics::SetPaneKind(int pane, int micType) {
    if (!m_room.Room()) return;
    if (refusal::Denied(m_room, RoomAction::PublicMicType)) return;
    if (pane < 0) return;
    SendPaneChange(pane, 1, micType);
}

void RoomMics::ExtendPaneTime(int pane, int minutes) {
    // An untimed microphone (unlimited, manager's, closed) has no time to extend: the
    // request would make it a timed one.
    if (!PaneTimed(pane)) return;
    SetPaneKind(pane, minutes);
}

bool RoomMics::PaneTimed(int pane) const {
    const CRoomObj* room = m_room.Room();
    return room && pane >= 0 && pane < ROOM_PUBLIC_MIC_COUNT && room->pubMics[pane].micType > 0;
}

void RoomMics::PutOnPane(int pane, int userId) {
    CRoomObj* room = m_room.Room();
    if (!room) return;
    if (refusal::Denied(m_room, RoomAction::SeatOnPublicMic)) return;
    if (pane < 0 || pane >= ROOM_PUBLIC_MIC_COUNT || userId <= 0) return;
    if (room->pubMics[pane].userId == userId) return;
    SendPaneChange(pane, 2, userId);
}

void RoomMics::SendMicState(int targetId, int kind, int index) {
    CUserObj* me = m_room.Me();
    if (!FitsWireField<int16_t>(kind) || !FitsWireField<uint8_t>(index)) return;
    tag_CMDUserMicState record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.actorId = me ? me->userId : 0;
    record.targetId = targetId;
    record.kind = static_cast<int16_t>(kind);
    record.micIndex = static_cast<uint8_t>(index);
    m_room.Requests().SetMicState(record);
}

void RoomMics::SendPaneChange(int pane, int operation, int value) {
    CUserObj* me = m_room.Me();
    // The record names the pane in 8 bits and the kind or the member in 16: a larger
    // value would change another microphone or seat another member.
    if (!me || !FitsWireField<uint8_t>(pane) || !FitsWireField<int16_t>(value)) return;
    tag_CMDChangePubMicStateReq record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.userId = me->userId;
    record.micIndex = static_cast<uint8_t>(pane);
    record.operation = static_cast<uint8_t>(operation);
    record.value = static_cast<int16_t>(value);
    m_room.Requests().ChangePubMicState(record);
}
