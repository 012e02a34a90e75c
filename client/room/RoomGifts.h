// Gifts, seals and colour strips the local user sends from the room: the gift panel,
// gifts with words, the group gift and its queue, seals and strips. Each path checks
// through the room's refusal policy and sends through the room context; the window
// keeps its controls, dialogs and timers and hands over what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IRoomContext;
struct tag_GiftItemInfo;

// A queued gift of a group gift: one send per recipient.
struct tagGroupGiftItem {
    int nGiftId;
    int nCount;
    int nUserId;
};

class RoomGifts {
public:
    explicit RoomGifts(IRoomContext& room) : m_room(room) {}

    // The gift panel, first: the sender, the gift and the typed count (0 none, -1 past
    // 32 bits). The gift, or null when the click stops here.
    const tag_GiftItemInfo* PanelGift(int giftId, int64_t typed);
    // Then, once the panel's count went back to 1: whether the total is within the
    // system's limit.
    bool WithinTotal(const tag_GiftItemInfo& gift, int64_t typed);
    // Last, without a group chooser open: the fireworks, or the gift to one member.
    void SendPanelGift(const tag_GiftItemInfo& gift, int count, int targetId);

    // The group gift before its recipients are read: the gift, or null when refused.
    const tag_GiftItemInfo* GroupGift(int giftId, int count);
    // After the confirmation: queues the recipients still in the room when the balance
    // covers them all and the user confirmed; true when something was queued.
    bool QueueGroupGift(const tag_GiftItemInfo& gift, int count, const std::vector<int>& ids,
                        bool confirmed);
    // One step of the queue: at most 10 sends. False when there was nothing to do (the
    // queue was empty, or dropped for a guest).
    bool Step();
    // Whether the queue has sends left for a user who may send them.
    bool HasWork();
    std::vector<tagGroupGiftItem>& Queue() { return m_queue; }

    // A gift with words (the word-gift dialog, the panes, the queue).
    void SendWithWords(int targetId, int giftId, int count, const char* words);
    // A seal on a member; seal 0 clears his seal.
    void SendSeal(int userId, int sealId);
    // A colour strip to a target (0: everybody); strip -1 picks one at random.
    void SendStrip(int targetId, int stripId);

private:
    void SendTrade(int targetId, const std::string& targetAlias, int giftId, int count,
                   const char* words);

    IRoomContext& m_room;
    std::vector<tagGroupGiftItem> m_queue;
};
