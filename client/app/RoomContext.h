// What the room window's parts and the dialogs it opens use of the room they belong to.
// The room builds one context when it is entered and hands it, or the one narrow part
// a dialog needs, to what it creates; nothing below the room looks the room up. Tests
// give the parts a fake room instead of a window and a server.
#pragma once

#include <cstdint>

#include "app/RoomActions.h"
#include "kernel/CmdRecords.h"

class CRoomObj;
class CUserObj;
struct tag_GiftItemInfo;
struct tag_SealItemInfo;

// Where the room's refusals and notices go: the private browser's hint line.
class IRoomHints {
public:
    virtual ~IRoomHints() = default;
    virtual void Hint(const wchar_t* text) = 0;
};

// The requests on the room connection the room's parts send. Each takes its record
// filled; the kernel writes the frame.
class IRoomRequests {
public:
    virtual ~IRoomRequests() = default;
    virtual void TradeGift(tag_CMDTradeGiftRecord& record) = 0;
    virtual void TradeFireworks(int giftId, int count) = 0;
    virtual void SendSeal(unsigned userId, unsigned sealId) = 0;
    virtual void RoomChat(tag_CMDRoomChatMsg& record) = 0;
    virtual void SetMicState(tag_CMDUserMicState& record) = 0;
    virtual void ChangePubMicState(tag_CMDChangePubMicStateReq& record) = 0;
    virtual void UpWaitMic(unsigned roomId, unsigned userId) = 0;
    virtual void OperateWaitMic(tag_CMDOperateWaitMic& record) = 0;
    virtual void SetUserPriority(tag_CMDUserPriority& record) = 0;
    virtual void CollectRoom(tag_CMDFavoriteRoomReq& record) = 0;
    virtual void KickOut(tag_CMDUserKickoutRoomInfo& record) = 0;
    virtual void BlackList(tag_CMDThrowUserInfo& record) = 0;
    virtual void SeeUserIp(unsigned userId) = 0;
};

class IRoomContext {
public:
    virtual ~IRoomContext() = default;

    // 0 while no room is entered.
    virtual int RoomId() const = 0;
    // The model of this room and of the local user; null once the session is gone.
    virtual CRoomObj* Room() = 0;
    virtual CUserObj* Me() = 0;
    // The catalogs' entries; null for an id they do not hold.
    virtual const tag_GiftItemInfo* FindGift(int giftId) = 0;
    virtual const tag_SealItemInfo* FindSeal(int sealId) = 0;
    // The colour strips the catalog holds.
    virtual int StripCount() = 0;
    // Whether the user sends gifts without his name.
    virtual bool Anonymous() = 0;
    // Whether the local user may do a room action (over `target` when it names one).
    virtual bool MayDo(RoomAction action, CUserObj* target) = 0;
    bool MayDo(RoomAction action) { return MayDo(action, nullptr); }

    // Shows a line the local user sent as the room shows received ones (its local echo).
    virtual void EchoChat(tag_CMDRoomChatMsg& record) = 0;

    virtual IRoomHints& Hints() = 0;
    virtual IRoomRequests& Requests() = 0;

    // A hint line, for short.
    void Hint(const wchar_t* text) { Hints().Hint(text); }
};
