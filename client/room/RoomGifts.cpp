/*
 * Checks and sends gift, seal and colour-strip requests for the local user. Panel gifts are
 * checked by PanelGift and WithinTotal and sent by SendPanelGift. For group gifts, GroupGift
 * checks the sender, QueueGroupGift puts one item per recipient in m_queue, and Step drains it ten
 * at a time through SendWithWords, which rechecks each send. Balance checks multiply price by
 * count in 64 bits. The strip throttle is file-level state shared by every RoomGifts.
 */
#include "room/RoomGifts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/RoomContext.h"
#include "catalogs/GiftManager.h"
#include "catalogs/SealManager.h"
#include "controls/AnsiField.h"
#include "controls/ChatRecord.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "room/RoomRefusals.h"
#include "room/WireField.h"
#include "win32/clock.h"

namespace {

// Upper bound on price times count for one panel gift.
constexpr int64_t kMaxGiftTotal = 1000000000;
constexpr int kFireworksKindBig = 6;
constexpr int kFireworksKindSmall = 7;
// Queue items sent per Step.
constexpr size_t kGroupGiftBatch = 10;
constexpr uint8_t kChatKindStrip = 13;
constexpr DWORD kStripIntervalMs = 1000;

// The last colour strip of the program, whichever room sent it; 0 before the first.
DWORD g_lastStripTick = 0;
// Tells "no strip yet" apart from a tick of 0, so the first strip is never throttled.
bool g_stripSent = false;

bool IsFireworks(const tag_GiftItemInfo& gift) {
    return gift.giftValue1 == kFireworksKindBig || gift.giftValue1 == kFireworksKindSmall;
}

// A registered user may not send what only members above him may.
bool RefuseRegistered(IRoomContext& room, const wchar_t* hint) {
    CUserObj* me = room.Me();
    // Only level 2 is refused here; guests are left to refusal::Guest, and higher levels pass.
    if (!me || me->levels[0] != 2) return false;
    room.Hint(hint);
    return true;
}

}  // namespace

const tag_GiftItemInfo* RoomGifts::PanelGift(int giftId, int64_t typed) {
    if (refusal::Guest(m_room)) return nullptr;
    // Ids below 1 end without a hint.
    if (giftId < 1) return nullptr;
    const tag_GiftItemInfo* gift = m_room.FindGift(giftId);
    if (!gift) {
        m_room.Hint(L"礼物选择错误，请联系运维人员解决！");
        return nullptr;
    }
    // Zero is refused; a negative count passes here and is caught by WithinTotal.
    if (typed == 0) {
        m_room.Hint(L"请选择赠送数量！");
        return nullptr;
    }
    return gift;
}

bool RoomGifts::WithinTotal(const tag_GiftItemInfo& gift, int64_t typed) {
    // A count past 32 bits cannot go on the wire; it is over the limit anyway.
    const int64_t total = typed < 0 ? kMaxGiftTotal + 1 : static_cast<int64_t>(gift.price) * typed;
    if (total <= kMaxGiftTotal) return true;
    m_room.Hint(L"你送出的礼物总金额超过系统限制，赠送失败！");
    return false;
}

void RoomGifts::SendPanelGift(const tag_GiftItemInfo& gift, int count, int targetId) {
    CUserObj* me = m_room.Me();
    // Fireworks and targeted gifts alike are checked against the balance first.
    if (!me || refusal::Short(m_room, static_cast<int64_t>(gift.price) * count)) return;
    if (IsFireworks(gift)) {
        // The request carries the count in 16 bits: a larger one would buy fewer.
        if (!FitsWireField<uint16_t>(count)) {
            // E.g. 70000 fireworks are refused rather than sent.
            m_room.Hint(L"一次燃放的烟花数量不能超过65535！");
            return;
        }
        // Fireworks need no target and return here.
        m_room.Requests().TradeFireworks(gift.giftId, count);
        return;
    }
    if (targetId <= 0) {
        m_room.Hint(L"请选择赠送用户！");
        return;
    }
    CRoomObj* room = m_room.Room();
    CUserObj* target = room ? room->FindUser(targetId) : nullptr;
    if (!target) {
        m_room.Hint(L"对方已经离开房间！");
        return;
    }
    if (refusal::Self(m_room, targetId, L"请选择赠送用户，不能自己赠送给自己！")) return;
    // Users at levels[0] 1 or below cannot receive gifts.
    if (target->levels[0] <= 1) {
        m_room.Hint(L"不能向游客赠送礼物！");
        return;
    }
    SendTrade(targetId, target->alias, gift.giftId, count, nullptr);
}

const tag_GiftItemInfo* RoomGifts::GroupGift(int giftId, int count) {
    if (refusal::Guest(m_room)) return nullptr;
    if (RefuseRegistered(m_room, L"注册用户不能使用群刷功能，请去办理VIP或高级会员！"))
        return nullptr;
    const tag_GiftItemInfo* gift = m_room.FindGift(giftId);
    return gift && count > 0 ? gift : nullptr;
}

bool RoomGifts::QueueGroupGift(const tag_GiftItemInfo& gift, int count, const std::vector<int>& ids,
                               bool confirmed) {
    CRoomObj* room = m_room.Room();
    if (!room) return false;
    // Only members are charged: recipients who left meanwhile drop out.
    std::vector<int> members;
    // Ids no longer in the room are dropped before pricing; e.g. 3 of 5 ids present, price 100 and
    // count 2 give a total of 600.
    for (int id : ids)
        if (room->FindUser(id)) members.push_back(id);
    const int64_t total =
        static_cast<int64_t>(gift.price) * count * static_cast<int64_t>(members.size());
    // The balance is checked before the confirmation flag, so an unconfirmed call still reports a
    // shortfall.
    if (refusal::Short(m_room, total)) return false;
    // An unconfirmed call or no remaining recipients returns false without queueing.
    if (!confirmed || members.empty()) return false;
    for (int id : members) m_queue.push_back({gift.giftId, count, id});
    return true;
}

bool RoomGifts::Step() {
    CUserObj* me = m_room.Me();
    // With no local user, or a guest, the queue is emptied and nothing is sent.
    if (!me || me->levels[0] <= 1) {
        m_queue.clear();
        return false;
    }
    if (m_queue.empty()) return false;
    // Sends take copies: a send may write a hint line, and nothing below reads the
    // queue until the batch is gone.
    const size_t n = std::min(kGroupGiftBatch, m_queue.size());
    const std::vector<tagGroupGiftItem> batch(m_queue.begin(),
                                              m_queue.begin() + static_cast<long>(n));
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(n));
    for (const tagGroupGiftItem& item : batch)
        SendWithWords(item.nUserId, item.nGiftId, item.nCount, "");
    return true;
}

bool RoomGifts::HasWork() {
    CUserObj* me = m_room.Me();
    return me && me->levels[0] > 1 && !m_queue.empty();
}

void RoomGifts::SendWithWords(int targetId, int giftId, int count, const char* words) {
    CRoomObj* room = m_room.Room();
    // Non-positive ids or counts, or no room or local user, end without a hint.
    if (giftId <= 0 || count <= 0 || targetId <= 0 || !room || !m_room.Me()) return;
    if (refusal::Guest(m_room)) return;
    if (RefuseRegistered(m_room, L"注册用户不能发送赠言礼物，请去办理VIP或高级会员！")) return;
    if (refusal::Self(m_room, targetId, L"请正确选择赠送用户，不能自己赠送给自己！")) return;
    CUserObj* target = room->FindUser(targetId);
    const tag_GiftItemInfo* gift = m_room.FindGift(giftId);
    if (!target || !gift) return;
    // In 64 bits: a price times a count passes 32 bits long before a balance does.
    if (refusal::Short(m_room, static_cast<int64_t>(gift->price) * count)) return;
    SendTrade(targetId, target->alias, giftId, count, words);
}

void RoomGifts::SendTrade(int targetId, const std::string& targetAlias, int giftId, int count,
                          const char* words) {
    CUserObj* me = m_room.Me();
    if (!me) return;
    tag_CMDTradeGiftRecord record;
    std::memset(&record, 0, sizeof record);
    record.roomId = m_room.RoomId();
    record.senderId = me->userId;
    record.targetId = targetId;
    record.giftId = giftId;
    record.count = count;
    record.flag0 = 2;
    record.flag1 = 0;
    // The anonymous flag follows the room context's setting.
    record.anonymous = m_room.Anonymous() ? 1 : 0;
    record.flag3 = 1;
    CopyAnsiField(record.senderAlias, sizeof record.senderAlias, me->alias, FieldEnd::kMayFill);
    CopyAnsiField(record.targetAlias, sizeof record.targetAlias, targetAlias, FieldEnd::kMayFill);
    if (words) CopyAnsiField(record.words, sizeof record.words, words, FieldEnd::kKeepNul);
    m_room.Requests().TradeGift(record);
}

void RoomGifts::SendSeal(int userId, int sealId) {
    if (refusal::Guest(m_room)) return;
    CUserObj* me = m_room.Me();
    // Self is refused: sealId 0 clears a seal, a positive id stamps one; a negative id on self
    // ends without a hint.
    if (userId == me->userId) {
        if (sealId == 0)
            m_room.Hint(L"不能给自己清除盖章,请重新选择用户!");
        else if (sealId > 0)
            m_room.Hint(L"不能给自己盖章,请重新选择用户!");
        return;
    }
    // A larger id would stamp another seal.
    if (!FitsWireField<uint16_t>(sealId) || userId <= 0) return;
    const tag_SealItemInfo* seal = m_room.FindSeal(sealId);
    // The balance is checked only when the seal is found in the catalog.
    if (seal && refusal::Short(m_room, static_cast<int64_t>(seal->price),
                               L"您的余额不够不能盖章，请去充值"))
        return;
    m_room.Requests().SendSeal(static_cast<unsigned>(userId), static_cast<unsigned>(sealId));
}

void RoomGifts::SendStrip(int targetId, int stripId) {
    CRoomObj* room = m_room.Room();
    CUserObj* me = m_room.Me();
    if (!room || !me) return;
    if (stripId == -1) {
        const int count = m_room.StripCount();
        if (count <= 0) return;  // no strips loaded: nothing to pick from
        // -1 picks a random index in 0..count-1; e.g. count 8 and rand() 21 give 5.
        stripId = std::rand() % count;
    }
    const DWORD now = ::GetTickCount();
    // The unsigned tick difference stays right across the GetTickCount wrap; a strip within 1000
    // ms of the last, inclusive, is refused.
    if (g_stripSent && now - g_lastStripTick <= kStripIntervalMs) {
        m_room.Hint(L"您刷的太快了,请稍等再刷！");
        return;
    }
    g_stripSent = true;
    // The tick is recorded before the self and record checks, so a strip refused below still
    // starts the interval.
    g_lastStripTick = now;
    ChatRecordFields fields;
    fields.roomId = m_room.RoomId();
    fields.sender = me;
    fields.targetId = targetId;
    fields.kind = kChatKindStrip;
    fields.roomName = room->roomName;
    if (CUserObj* target = room->FindUser(targetId)) fields.targetAlias = target->alias;
    if (targetId == me->userId) {
        m_room.Hint(L"不能对自己聊天!");
        return;
    }
    tag_CMDRoomChatMsg record;
    // The record's text is the strip index in decimal digits.
    if (!FillChatRecord(record, fields, std::to_wstring(stripId))) return;
    m_room.Requests().RoomChat(record);
    // The strip is echoed locally after the request, as a typed line is.
    m_room.EchoChat(record);
}
