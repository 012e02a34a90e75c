/*
 * Implements the room window's context through the owning window, the session and the kernel data.
 * The room id, chat echo and hint lines go through the owning window. The room and the local user
 * come from the session, and the gift, seal and strip catalogs from the kernel data. Each request
 * is turned into the matching kernel send. Catalog lookups give null, 0 or false when the kernel
 * data or its manager is missing, and a request is dropped silently when the kernel instance is
 * null. Nothing is cached: each call reads its source afresh.
 */
#include "room/LiveRoomContext.h"

#include "catalogs/CaitiaoManager.h"
#include "catalogs/GiftManager.h"
#include "catalogs/SealManager.h"
#include "kernel/CommKernel.h"
#include "lobby/RoomWindowSeam.h"
#include "room/RoomSession.h"

namespace {

CCommKernel* Kernel() {
    return CCommKernel::GetInstance();
}

}  // namespace

int LiveRoomContext::RoomId() const {
    return m_window.GetRoomId();
}

CRoomObj* LiveRoomContext::Room() {
    // Looked up by the window's current room id on each call, so it follows the window if its room
    // id changes.
    return roomsession::FindRoom(RoomId());
}

CUserObj* LiveRoomContext::Me() {
    return roomsession::Me();
}

const tag_GiftItemInfo* LiveRoomContext::FindGift(int giftId) {
    CCommKernelData* data = KernelData();
    // Null when there is no kernel data or no gift manager; FindSeal and StripCount follow the
    // same pattern with null and 0.
    return data && data->m_pGiftManager ? data->m_pGiftManager->FindGiftItem(giftId) : nullptr;
}

const tag_SealItemInfo* LiveRoomContext::FindSeal(int sealId) {
    CCommKernelData* data = KernelData();
    return data && data->m_pSealManager ? data->m_pSealManager->FindSealItem(sealId) : nullptr;
}

int LiveRoomContext::StripCount() {
    CCommKernelData* data = KernelData();
    return data && data->m_pCaitiaoManager ? data->m_pCaitiaoManager->GetCaitiaoCount() : 0;
}

bool LiveRoomContext::Anonymous() {
    CCommKernelData* data = KernelData();
    // False when the kernel data is missing, otherwise the anonymity flag of the loaded user
    // environment.
    return data && data->m_UserEnv.m_bAnonymity;
}

bool LiveRoomContext::MayDo(RoomAction action, CUserObj* target) {
    // The global qualifier reaches the free MayDo; unqualified, the name would find this member
    // and call itself.
    return ::MayDo(action, target);
}

void LiveRoomContext::EchoChat(tag_CMDRoomChatMsg& record) {
    // Writes the record into the window's own chat display; nothing is sent to the kernel here.
    m_window.OnRoomChatMsg(&record, 1);
}

void LiveRoomContext::Hint(const wchar_t* text) {
    m_window.InsertHintLine(1, 1, text);
}

void LiveRoomContext::TradeGift(tag_CMDTradeGiftRecord& record) {
    // From here down, each request forwards its record or ids unchanged to the kernel's matching
    // send, and does nothing when there is no kernel instance.
    if (CCommKernel* k = Kernel()) k->SendMsg_TradeGiftReq(&record);
}

void LiveRoomContext::TradeFireworks(int giftId, int count) {
    if (CCommKernel* k = Kernel()) k->SendMsg_TradeFireworksReq(giftId, count);
}

void LiveRoomContext::SendSeal(unsigned userId, unsigned sealId) {
    if (CCommKernel* k = Kernel()) k->SendMsg_SendSealReq(userId, sealId);
}

void LiveRoomContext::RoomChat(tag_CMDRoomChatMsg& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_RoomChatReq(&record);
}

void LiveRoomContext::SetMicState(tag_CMDUserMicState& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_SetMicStateReq(&record);
}

void LiveRoomContext::ChangePubMicState(tag_CMDChangePubMicStateReq& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_ChangePubMicStateReq(&record);
}

void LiveRoomContext::UpWaitMic(unsigned roomId, unsigned userId) {
    if (CCommKernel* k = Kernel()) k->SendMsg_UpWaitMicReq(roomId, userId);
}

void LiveRoomContext::OperateWaitMic(tag_CMDOperateWaitMic& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_OperateWaitMicIndxReq(&record);
}

void LiveRoomContext::SetUserPriority(tag_CMDUserPriority& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_SetUserPriorityReq(&record);
}

void LiveRoomContext::CollectRoom(tag_CMDFavoriteRoomReq& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_CollectRoomReq(&record);
}

void LiveRoomContext::KickOut(tag_CMDUserKickoutRoomInfo& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_KickoutUserReq(&record);
}

void LiveRoomContext::BlackList(tag_CMDThrowUserInfo& record) {
    if (CCommKernel* k = Kernel()) k->SendMsg_AddUserToBlackListReq(&record);
}

void LiveRoomContext::SeeUserIp(unsigned userId) {
    if (CCommKernel* k = Kernel()) k->SendMsg_SeeUserIpReq(userId);
}
