// The room context the room's parts and dialogs are tested against: a room with the
// local user and the members a test adds, catalogs the test fills, room actions
// allowed one by one, and every hint and request recorded. No window, no kernel, no server.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RoomContext.h"
#include "catalogs/GiftManager.h"
#include "catalogs/SealManager.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"

namespace roomtest {

class FakeRoom : public IRoomContext, public IRoomHints, public IRoomRequests {
public:
    static constexpr int kRoomId = 1001;
    static constexpr int kMeId = 10000;

    FakeRoom();

    // A member of the room (level 3 unless told), kept by the fake.
    CUserObj& AddMember(int id, const char* alias, int level = 3);
    void AddGift(int id, int price, int kind = 1);
    void AddSeal(int id, int price);

    CUserObj me;
    CRoomObj room;
    bool inRoom = true;  // false: Room() answers null, as once the room is gone
    bool allowAll = true;
    std::set<RoomAction> granted;
    std::vector<RoomAction> asked;
    int strips = 0;
    bool anonymous = false;

    // What the parts told and sent, in order. A request is written as its name and its
    // values ("fireworks 209 2"); its record is kept beside.
    std::vector<std::wstring> hints;
    std::vector<std::string> sent;
    std::vector<tag_CMDTradeGiftRecord> giftRecords;
    std::vector<tag_CMDRoomChatMsg> chatRecords;
    std::vector<tag_CMDChangePubMicStateReq> pubMicRecords;
    std::vector<tag_CMDOperateWaitMic> waitMicRecords;
    std::vector<tag_CMDUserPriority> priorityRecords;
    std::vector<tag_CMDUserMicState> micStateRecords;
    std::vector<tag_CMDThrowUserInfo> blackListRecords;
    int echoes = 0;

    // The hints since the last call, joined by newlines.
    std::wstring NewHints();
    // The requests since the last call.
    std::vector<std::string> NewSent();

    int RoomId() const override { return inRoom ? kRoomId : 0; }
    CRoomObj* Room() override { return inRoom ? &room : nullptr; }
    CUserObj* Me() override { return &me; }
    const tag_GiftItemInfo* FindGift(int giftId) override;
    const tag_SealItemInfo* FindSeal(int sealId) override;
    int StripCount() override { return strips; }
    bool Anonymous() override { return anonymous; }
    using IRoomContext::MayDo;
    bool MayDo(RoomAction action, CUserObj* target) override;
    void EchoChat(tag_CMDRoomChatMsg&) override { ++echoes; }
    IRoomHints& Hints() override { return *this; }
    IRoomRequests& Requests() override { return *this; }

    void Hint(const wchar_t* text) override { hints.emplace_back(text ? text : L""); }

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
    std::map<int, std::unique_ptr<CUserObj>> m_members;
    std::map<int, tag_GiftItemInfo> m_gifts;
    std::map<int, tag_SealItemInfo> m_seals;
    size_t m_hintsSeen = 0;
    size_t m_sentSeen = 0;
};

}  // namespace roomtest
