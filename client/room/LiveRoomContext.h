// The room context of a room window: the room id and hint line of the window that owns
// it, the session's model and catalogs, and the kernel's requests.
#pragma once

#include "app/RoomContext.h"

class IRoomWindow;

class LiveRoomContext : public IRoomContext, public IRoomHints, public IRoomRequests {
public:
    // The window outlives the context: it holds it as a member.
    explicit LiveRoomContext(IRoomWindow& window) : m_window(window) {}

    int RoomId() const override;
    CRoomObj* Room() override;
    CUserObj* Me() override;
    const tag_GiftItemInfo* FindGift(int giftId) override;
    const tag_SealItemInfo* FindSeal(int sealId) override;
    int StripCount() override;
    bool Anonymous() override;
    using IRoomContext::MayDo;
    bool MayDo(RoomAction action, CUserObj* target) override;
    void EchoChat(tag_CMDRoomChatMsg& record) override;
    IRoomHints& Hints() override { return *this; }
    IRoomRequests& Requests() override { return *this; }

    void Hint(const wchar_t* text) override;

    void TradeGift(tag_CMDTradeGiftRecord& record) override;
    void TradeFireworks(int giftId, int count) override;
    void SendSeal(unsigned userId, unsigned sealId) override;
    void RoomChat(tag_CMDRoomChatMsg& record) override;
    void SetMicState(tag_CMDUserMicState& record) override;
    void ChangePubMicState(tag_CMDChangePubMicStateReq& record) override;
    void UpWaitMic(unsigned roomId, unsigned userId) override;
    void OperateWaitMic(tag_CMDOperateWaitMic& record) override;
    void SetUserPriority(tag_CMDUserPriority& record) override;
    void CollectRoom(tag_CMDFavoriteRoomReq& record) override;
    void KickOut(tag_CMDUserKickoutRoomInfo& record) override;
    void BlackList(tag_CMDThrowUserInfo& record) override;
    void SeeUserIp(unsigned userId) override;

private:
    IRoomWindow& m_window;
};
