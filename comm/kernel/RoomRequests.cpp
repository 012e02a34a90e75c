// Requests on the room connection (main command 105) and the lobby keep-alive.
#include <cstdint>

#include "kernel/CommKernel.h"
#include "kernel/Frame.h"
#include "kernel/RecordWriter.h"
#include "kernel/TMLSocket.h"
#include "session/CommKernelData.h"

using comm::FrameBuilder;
using comm::kMainRoom;

namespace {

// Offset of the first payload byte, just past the frame header. The record and text frames write
// from here, while the fixed-layout frames below use literal offsets that start at 10.
constexpr size_t kPayload = comm::kFrameHeaderSize;

// A frame holding one request record as its whole payload.
template <typename Record>
FrameBuilder RecordFrame(uint16_t sub, const Record& r) {
    // The frame is exactly header plus sizeof(Record), so any change to a record's layout or
    // padding changes the length the room server receives.
    FrameBuilder f(kMainRoom, sub, kPayload + sizeof(Record));
    comm::PutRecord(f, kPayload, r);
    return f;
}

}  // namespace

void CCommKernel::SendMsg_RoomPingReq() {
    // 18 bytes: fields start at 10, then come the local user id and a zero int32.
    FrameBuilder f(kMainRoom, 2, 18);
    f.PutI32(10, LocalUserId());
    f.PutI32(14, 0);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_ExitRoomReq(int roomId) {
    // Same 18-byte shape as the ping, with the room being left in place of the zero.
    FrameBuilder f(kMainRoom, 34, 18);
    f.PutI32(10, LocalUserId());
    f.PutI32(14, roomId);
    SendRoom(f.data(), f.size());
    // The room server closes the connection after this; that close is expected.
    if (CTMLSocket* s = Socket(SERVER_TYPE_ROOM)) s->m_bNotifyClose = 0;
}

void CCommKernel::SendMsg_KickoutUserReq(tag_CMDUserKickoutRoomInfo* r) {
    // A null record sends nothing; every record request below does the same.
    if (!r) return;
    FrameBuilder f = RecordFrame(37, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_RoomChatReq(tag_CMDRoomChatMsg* r) {
    // A length beyond the record's text would send bytes that are not the caller's.
    if (!r || r->textLen > kRoomChatMaxText) return;
    // The length is read once, after the bound check, so the frame size and the copied byte count
    // cannot disagree.
    const size_t textLen = r->textLen;
    // Only the used text bytes travel: with textLen 5 the frame is kPayload + kRoomChatHeadSize +
    // 5, not the record's whole text buffer.
    FrameBuilder f(kMainRoom, 43, kPayload + kRoomChatHeadSize + textLen);
    // The returned count places the text right after the head bytes; the frame size above counts
    // on it being kRoomChatHeadSize.
    size_t head = comm::PutRecordHead(f, kPayload, *r);
    f.PutBytes(kPayload + head, r->text, textLen);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_TradeGiftReq(tag_CMDTradeGiftRecord* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(46, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_TradeFireworksReq(int a, int b) {
    // Both travel in 16 bits: a wider value would buy other fireworks, or another count,
    // than the one the caller charged for.
    if (a < 0 || a > UINT16_MAX || b < 0 || b > UINT16_MAX) return;
    // 24 bytes: room, local user, the two 16-bit values and a zero 16-bit pad.
    FrameBuilder f(kMainRoom, 54, 24);
    f.PutI32(10, CurRoomId());
    f.PutI32(14, LocalUserId());
    f.PutU16(18, static_cast<uint16_t>(a));
    f.PutU16(20, static_cast<uint16_t>(b));
    f.PutU16(22, 0);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetRoomMediaReq(tag_CMDRoomMediaInfo* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(65, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_RoomConnMediaReq(int a, int b, int c) {
    // 23 bytes: three int32s and one byte. The cast keeps only the low 8 bits of c, so 257 would
    // go out as 1.
    FrameBuilder f(kMainRoom, 69, 23);
    f.PutI32(10, a);
    f.PutI32(14, LocalUserId());
    f.PutI32(18, b);
    f.PutU8(22, static_cast<uint8_t>(c));
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_RoomConnMediaResp(int a, int b) {
    // The answer puts the local user third, where the request put it second, and ends with a byte
    // fixed at 1.
    FrameBuilder f(kMainRoom, 70, 23);
    f.PutI32(10, a);
    f.PutI32(14, b);
    f.PutI32(18, LocalUserId());
    f.PutU8(22, 1);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_RoomConnMediaErr(int a, int b) {
    // Same layout as the answer above; only sub-command 71 tells the two apart.
    FrameBuilder f(kMainRoom, 71, 23);
    f.PutI32(10, a);
    f.PutI32(14, b);
    f.PutI32(18, LocalUserId());
    f.PutU8(22, 1);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetMicStateReq(tag_CMDUserMicState* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(72, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_ChangeUserAliasStateReq(tag_CMDUserAliasState* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(80, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetUserPriorityReq(tag_CMDUserPriority* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(84, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SeeUserIpReq(unsigned userId) {
    // 26 bytes: room, local user, the user asked about and a zero int32.
    FrameBuilder f(kMainRoom, 87, 26);
    f.PutI32(10, CurRoomId());
    f.PutI32(14, LocalUserId());
    f.PutU32(18, userId);
    f.PutI32(22, 0);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_AddUserToBlackListReq(tag_CMDThrowUserInfo* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(90, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SendSealReq(unsigned userId, unsigned sealId) {
    // The local user comes before the room here, the other way round from SeeUserIp. sealId is cut
    // to its low 16 bits, so 65537 goes out as 1.
    FrameBuilder f(kMainRoom, 93, 26);
    f.PutI32(10, LocalUserId());
    f.PutI32(14, CurRoomId());
    f.PutU32(18, userId);
    f.PutU16(22, static_cast<uint16_t>(sealId));
    f.PutU16(24, 0);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_CollectRoomReq(tag_CMDFavoriteRoomReq* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(98, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_ChangePubMicStateReq(tag_CMDChangePubMicStateReq* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(100, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_UpWaitMicReq(unsigned a, unsigned b) {
    // Only the two caller values travel; no room or local user id is added.
    FrameBuilder f(kMainRoom, 103, 18);
    f.PutU32(10, a);
    f.PutU32(14, b);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_OperateWaitMicIndxReq(tag_CMDOperateWaitMic* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(106, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetRoomBaseInfoReq(tag_CMDSetRoomInfoReq* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(112, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetRoomOPStatusReq(tag_CMDSetRoomOPStatusReq* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(114, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetRoomNoticeReq(tag_CMDSetRoomNoticeReq* r) {
    // Same shape as the chat request, bounded by kRoomNoticeMaxText.
    if (!r || r->textLen > kRoomNoticeMaxText) return;
    const size_t textLen = r->textLen;
    FrameBuilder f(kMainRoom, 116, kPayload + kRoomNoticeHeadSize + textLen);
    size_t head = comm::PutRecordHead(f, kPayload, *r);
    f.PutBytes(kPayload + head, r->text, textLen);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetUserPwdReq3(tag_CMDSetUserPwdReq* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(120, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_MoneyAndPointOpReq(tag_CMDMoneyAndPointOp* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(126, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetRoomWaitMicMaxNumLimit(tag_CMDSetRoomWaitMicMaxNumLimit* r) {
    if (!r) return;
    FrameBuilder f = RecordFrame(130, *r);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_SetForbidInviteUpMicReq() {
    // The flag comes from the local user's stored setting, not a parameter, and is 0 when the
    // session data is missing.
    FrameBuilder f(kMainRoom, 133, 22);
    f.PutI32(10, CurRoomId());
    f.PutI32(14, LocalUserId());
    f.PutI32(18, m_pData && m_pData->m_LocalUser.forbidCarryToMic ? 1 : 0);
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_OpenChestReq(int a) {
    // 19 bytes; a is sent as its low byte only.
    FrameBuilder f(kMainRoom, 143, 19);
    f.PutI32(10, CurRoomId());
    f.PutI32(14, LocalUserId());
    f.PutU8(18, static_cast<uint8_t>(a));
    SendRoom(f.data(), f.size());
}

void CCommKernel::SendMsg_LobbyPingReq() {
    // The room ping's layout under the lobby keep-alive command. When there is no lobby socket,
    // nothing is sent.
    FrameBuilder f(comm::kMainLobbyKeepAlive, 2, 18);
    f.PutI32(10, LocalUserId());
    f.PutI32(14, 0);
    if (CTMLSocket* s = Socket(SERVER_TYPE_LOBBY)) s->SendData(f.data(), f.size());
}
