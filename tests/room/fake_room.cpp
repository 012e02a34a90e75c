/*
 * Stands in for the room context, the hints and the request channel all at once, so a part under
 * test talks only to this object. The constructor seats the local user in the room, and AddMember,
 * AddGift and AddSeal fill the room and the catalogs before the test runs. MayDo logs each
 * permission asked and answers from allowAll or granted. Each request appends a one-line text to
 * sent, and most also keep their record. NewHints and NewSent keep their own cursors, so each call
 * returns only what arrived since the previous one.
 */
#include "fake_room.h"

#include <string>

namespace roomtest {

FakeRoom::FakeRoom() {
    me.userId = kMeId;
    me.alias = "me";
    me.levels[0] = 5;
    me.money = 1000000;
    room.roomId = kRoomId;
    room.roomName = "room";
    // The room's user list starts with the local user already in it, level 5 and with money to
    // spend.
    room.AddUser(&me);
}

// The fake owns the member through m_members, and the room is handed only its address.
CUserObj& FakeRoom::AddMember(int id, const char* alias, int level) {
    auto user = std::make_unique<CUserObj>();
    user->userId = id;
    user->alias = alias;
    user->levels[0] = level;
    // The reference is taken before the move; moving a unique_ptr keeps the object where it is, so
    // kept stays valid.
    CUserObj& kept = *user;
    // The id leaves the room before the assignment below destroys any earlier member with that id,
    // whose address the room holds.
    room.RemoveUser(id);
    m_members[id] = std::move(user);
    room.AddUser(&kept);
    return kept;
}

void FakeRoom::AddGift(int id, int price, int kind) {
    // operator[] creates the entry or reuses it, so a second AddGift with the same id overwrites
    // price and kind in place.
    tag_GiftItemInfo& gift = m_gifts[id];
    gift.giftId = id;
    gift.price = price;
    gift.giftValue1 = kind;
}

void FakeRoom::AddSeal(int id, int price) {
    m_seals[id] = tag_SealItemInfo{id, L"seal", price, 10};
}

const tag_GiftItemInfo* FakeRoom::FindGift(int giftId) {
    auto it = m_gifts.find(giftId);
    // The pointer stays valid while the entry exists, because std::map nodes do not move when
    // other entries are inserted.
    return it == m_gifts.end() ? nullptr : &it->second;
}

const tag_SealItemInfo* FakeRoom::FindSeal(int sealId) {
    auto it = m_seals.find(sealId);
    return it == m_seals.end() ? nullptr : &it->second;
}

bool FakeRoom::MayDo(RoomAction action, CUserObj*) {
    // Every question is logged, even when allowAll answers it; the target is ignored.
    asked.push_back(action);
    // Example: with allowAll false and granted holding one action, that action returns true and
    // any other returns false.
    return allowAll || granted.count(action) != 0;
}

std::wstring FakeRoom::NewHints() {
    std::wstring out;
    // Example: with hints {"a", "b"} and nothing seen yet, the call returns "a\nb"; the next call
    // returns empty until another hint comes.
    for (; m_hintsSeen < hints.size(); ++m_hintsSeen) {
        if (!out.empty()) out += L"\n";
        out += hints[m_hintsSeen];
    }
    return out;
}

std::vector<std::string> FakeRoom::NewSent() {
    // Example: with three sent lines and m_sentSeen at 1, the call returns the last two and moves
    // the cursor to 3.
    std::vector<std::string> out(sent.begin() + static_cast<long>(m_sentSeen), sent.end());
    m_sentSeen = sent.size();
    return out;
}

void FakeRoom::TradeGift(tag_CMDTradeGiftRecord& r) {
    giftRecords.push_back(r);
    sent.push_back("gift " + std::to_string(r.targetId) + " " + std::to_string(r.giftId) + " " +
                   std::to_string(r.count));
}

void FakeRoom::TradeFireworks(int giftId, int count) {
    // Fireworks, seals, wait-mic entry, collecting, kicking and IP lookups leave only this text
    // line, not a record.
    sent.push_back("fireworks " + std::to_string(giftId) + " " + std::to_string(count));
}

void FakeRoom::SendSeal(unsigned userId, unsigned sealId) {
    sent.push_back("seal " + std::to_string(userId) + " " + std::to_string(sealId));
}

void FakeRoom::RoomChat(tag_CMDRoomChatMsg& r) {
    chatRecords.push_back(r);
    sent.push_back("chat " + std::to_string(r.kind) + " " + std::to_string(r.targetId));
}

void FakeRoom::SetMicState(tag_CMDUserMicState& r) {
    micStateRecords.push_back(r);
    sent.push_back("mic state " + std::to_string(r.targetId));
}

void FakeRoom::ChangePubMicState(tag_CMDChangePubMicStateReq& r) {
    pubMicRecords.push_back(r);
    sent.push_back("public mic " + std::to_string(r.micIndex) + " " + std::to_string(r.operation) +
                   " " + std::to_string(r.value));
}

void FakeRoom::UpWaitMic(unsigned roomId, unsigned userId) {
    sent.push_back("up wait mic " + std::to_string(roomId) + " " + std::to_string(userId));
}

void FakeRoom::OperateWaitMic(tag_CMDOperateWaitMic& r) {
    waitMicRecords.push_back(r);
    sent.push_back("wait mic " + std::to_string(r.targetId) + " " + std::to_string(r.position) +
                   " " + std::to_string(r.operation));
}

void FakeRoom::SetUserPriority(tag_CMDUserPriority& r) {
    priorityRecords.push_back(r);
    sent.push_back("priority " + std::to_string(r.targetId) + " " + std::to_string(r.operation) +
                   " " + std::to_string(r.kind));
}

void FakeRoom::CollectRoom(tag_CMDFavoriteRoomReq& r) {
    sent.push_back("collect " + std::to_string(r.roomId));
}

void FakeRoom::KickOut(tag_CMDUserKickoutRoomInfo& r) {
    sent.push_back("kick " + std::to_string(r.userId));
}

void FakeRoom::BlackList(tag_CMDThrowUserInfo& r) {
    blackListRecords.push_back(r);
    sent.push_back("black list " + std::to_string(r.targetId) + " " + std::to_string(r.scope));
}

void FakeRoom::SeeUserIp(unsigned userId) {
    sent.push_back("see ip " + std::to_string(userId));
}

}  // namespace roomtest
