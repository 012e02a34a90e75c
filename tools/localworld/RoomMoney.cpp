// The room server's money: gifts (lucky ones included), fireworks, seals, the
// loudspeaker, the treasure box, and exchanges and transfers. Every account has a
// coin and a bean balance; a paid request changes them here and sends the new
// balances to the users whose balances changed.
#include <algorithm>
#include <cstdint>
#include <ctime>

#include "Answers.h"
#include "WorldRequest.h"
#include "model/PrivilegeIds.h"

namespace testsupport {

namespace {

// Item ids and limits that the handlers below test against request fields.
constexpr int kLuckyGift = 2;  // each one sent draws a multiplier of its price
constexpr int kBigFireworks = 209;
constexpr int kSmallFireworks = 216;
constexpr int32_t kMaxCount = 9999;
constexpr int32_t kFireworksDelaySeconds = 3;
// What the loudspeaker dialog tells the sender a line costs.
constexpr int64_t kLoudspeakerPrice = 10000;
// The box price is charged before the prize is drawn, and a prize of 0 coins returns nothing.
constexpr int64_t kBoxPrice = 200;
// Valid boxes are 0 to 8; the drawn prize does not depend on which one is opened.
constexpr int kBoxes = 9;
constexpr int kPrizes = 18;
// A prize index is drawn uniformly and sent as the prize id. The table's coins sum to 5360, so a
// box pays on average about 298 coins against its price of 200.
constexpr int64_t kPrizeCoins[kPrizes] = {0, 10, 20, 50, 100, 200, 300, 500, 1000,
                                          0, 10, 20, 50, 100, 200, 300, 500, 2000};
// Operation codes read from byte 16 of a money request.
constexpr uint8_t kTransferCoins = 3;
constexpr uint8_t kExchangeBeans = 4;
constexpr uint8_t kShowInChat = 2;
// The gift request's words, and the width of the answer's third name that carries them.
constexpr size_t kGiftWordsAt = 67;
constexpr size_t kGiftWordsWidth = 40;
constexpr size_t kNameWidth = 17;

}  // namespace

int64_t LocalWorld::PriceOf(int giftId) const {
    auto it = m_giftPrices.find(giftId);
    // An unknown gift costs 0; OnTradeGift treats 0 as "no such gift".
    return it == m_giftPrices.end() ? 0 : it->second;
}

// A session's balance takes precedence over the account's. The new balance is written to both
// records when both exist, so a logged-in user's account follows his session. A change that would
// take either balance below zero changes nothing: 100 coins with coins = -150 returns false.
bool LocalWorld::Pay(int userId, int64_t coins, int64_t beans) {
    auto s = m_sessions.find(userId);
    auto a = m_accounts.find(userId);
    int64_t money = s != m_sessions.end()   ? s->second.money
                    : a != m_accounts.end() ? a->second.money
                                            : 0;
    int64_t points = s != m_sessions.end()   ? s->second.points
                     : a != m_accounts.end() ? a->second.points
                                             : 0;
    // Without a session or an account there is nothing to change.
    if (s == m_sessions.end() && a == m_accounts.end()) return false;
    if (money + coins < 0 || points + beans < 0) return false;
    money += coins;
    points += beans;
    if (s != m_sessions.end()) {
        s->second.money = money;
        s->second.points = points;
    }
    if (a != m_accounts.end()) {
        a->second.money = money;
        a->second.points = points;
    }
    return true;
}

// Only an online user with a session is told; the balance sent is the session's.
void LocalWorld::SendWealth(int roomId, int userId) {
    const int c = ConnectionOf(userId);
    auto s = m_sessions.find(userId);
    if (!c || s == m_sessions.end()) return;
    Send(c, answers::WealthAnswer(roomId, userId, s->second.money, s->second.points));
}

// Request layout: room at 0, giver at 4, receiver at 8, gift at 12, and count at 16. The giver
// pays price times count in coins, and the receiver earns the same number of beans.
std::string LocalWorld::OnTradeGift(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t giverId = r.I32(4);
    const int32_t receiverId = r.I32(8);
    const int32_t giftId = r.I32(12);
    const int32_t count = r.I32(16);
    Room* room = ActorRoom(r, giverId, roomId);
    if (!room) return "refused: the giver is not in room " + std::to_string(roomId);
    const int64_t price = PriceOf(giftId);
    // A resident is listed like a member, so he is given to like one; he has no
    // account, so his beans go nowhere.
    const Resident* resident = nullptr;
    for (const Resident& candidate : room->residents)
        if (candidate.id == receiverId) resident = &candidate;
    // Count is kept within 1 to 9999, and no one may give to himself.
    if (!price || count < 1 || count > kMaxCount ||
        (!room->members.count(receiverId) && !resident) || receiverId == giverId) {
        return Refuse(r, answers::GiftFailedAnswer(kBadRequest),
                      "gift " + std::to_string(giftId) + " refused: bad gift, count or receiver");
    }
    const int64_t total = price * count;
    // Paying comes before every broadcast, so a refused gift leaves no trace in the room.
    if (!Pay(giverId, -total, 0))
        return Refuse(r, answers::GiftFailedAnswer(kNotEnoughMoney),
                      "gift of user " + std::to_string(giverId) + " refused: not enough money");
    Pay(receiverId, 0, total);
    answers::Gift g;
    g.roomId = roomId;
    g.giverId = giverId;
    g.receiverId = receiverId;
    g.giftId = giftId;
    g.count = count;
    g.display = kShowInChat;
    g.anonymous = r.U8(22);
    // The gift strip shows the time of the gift and a word gift's words.
    g.value24 = static_cast<int32_t>(std::time(nullptr));
    g.third = FitField(r.Text(kGiftWordsAt, kGiftWordsWidth), kNameWidth);
    // The room shows the receiver's running count of this gift from what he had before.
    int32_t& received = m_giftsReceived[{receiverId, giftId}];
    g.baseCount = received;
    received = static_cast<int32_t>(std::min<int64_t>(int64_t{received} + count, INT32_MAX));
    // at() relies on the giver having a session, since he passed ActorRoom.
    g.giver = WireText(m_sessions.at(giverId).alias);
    g.receiver = WireText(resident ? resident->alias : m_sessions.at(receiverId).alias);
    SendToRoom(roomId, answers::GiftAnswer(g));
    std::string outcome = "gift " + std::to_string(giftId) + " x" + std::to_string(count) +
                          " from " + std::to_string(giverId) + " to " + std::to_string(receiverId) +
                          " for " + std::to_string(total) + " coins";
    if (!g.third.empty()) outcome += " with words " + LogText(g.third);
    if (giftId == kLuckyGift) {
        // One draw per gift: mostly nothing, now and then ten, fifty or five hundred times.
        std::vector<int16_t> wins;
        // Per unit, 0 gives ×500 (1 in 1000), 1–10 give ×50, 11–110 give ×10, and the rest give
        // nothing.
        std::uniform_int_distribution<int> draw(0, 999);
        for (int32_t i = 0; i < count; ++i) {
            const int n = draw(m_draw);
            const int16_t multiplier = n < 1 ? 500 : n < 11 ? 50 : n < 111 ? 10 : 0;
            if (multiplier) wins.push_back(multiplier);
        }
        int64_t won = 0;
        // With price 100, count 3 and draws 5, 50 and 700, the wins are [50,10] and won is 6000
        // coins, paid to the giver.
        for (int16_t m : wins) won += m * price;
        if (!wins.empty()) {
            Pay(giverId, won, 0);
            SendToRoom(roomId, answers::LuckyGiftAnswer(roomId, giverId,
                                                        static_cast<uint16_t>(giftId), wins));
            outcome += ", won " + std::to_string(won);
        }
    }
    SendWealth(roomId, giverId);
    // For a resident receiver, SendWealth finds no session and sends nothing.
    SendWealth(roomId, receiverId);
    return outcome;
}

// Room at 0, user at 4, the 16-bit gift at 8, and the count at 10. Only the buyer hears of the
// purchase; playing the fireworks is a separate request.
std::string LocalWorld::OnTradeFireworks(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    const uint16_t giftId = r.U16(8);
    const uint16_t count = r.U16(10);
    if (!ActorRoom(r, userId, roomId)) return "refused: not in room " + std::to_string(roomId);
    if ((giftId != kBigFireworks && giftId != kSmallFireworks) || count < 1)
        return Refuse(r, answers::FireworksFailedAnswer(roomId, userId, kBadRequest, giftId),
                      "fireworks refused: bad kind or count");
    // PriceOf returns int64, so price times a 16-bit count cannot overflow here.
    if (!Pay(userId, -PriceOf(giftId) * count, 0))
        return Refuse(r, answers::FireworksFailedAnswer(roomId, userId, kNotEnoughMoney, giftId),
                      "fireworks of user " + std::to_string(userId) + " refused: not enough money");
    Send(r.connection,
         answers::FireworksBoughtAnswer(roomId, userId, kFireworksDelaySeconds, giftId, count));
    SendWealth(roomId, userId);
    return "fireworks " + std::to_string(giftId) + " x" + std::to_string(count) + " bought by " +
           std::to_string(userId);
}

// Announces the fireworks to the room and then credits the pickers. The player is not charged
// here, and the pool is added to the pickers' coins without being taken from anyone.
std::string LocalWorld::OnPlayFireworks(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    const uint16_t giftId = r.U16(8);
    const uint16_t count = r.U16(10);
    const uint16_t pickers = r.U16(12);
    Room* room = ActorRoom(r, userId, roomId);
    if (!room) return "refused: not in room " + std::to_string(roomId);
    // The frame needs 14 bytes plus 4 per picker: 3 pickers need 26 bytes.
    if (14 + size_t{pickers} * 4 > r.size) return "refused: the picker list runs past the frame";
    SendToRoom(roomId, answers::Words(answers::kRoomMain, 59, {roomId, userId, giftId}));
    // Half the fireworks' price is scattered among those who pick it up.
    const int64_t pool = PriceOf(giftId) * std::max<uint16_t>(count, 1) / 2;
    std::vector<int> picked;
    // The player and non-members are dropped; an id listed twice is kept twice and earns two
    // shares.
    for (uint16_t i = 0; i < pickers; ++i) {
        const int id = r.I32(14 + size_t{i} * 4);
        if (id != userId && room->members.count(id)) picked.push_back(id);
    }
    for (int id : picked) {
        // Integer division drops the remainder: a pool of 500 among 3 pickers gives 166 each.
        const int64_t share = pool / static_cast<int64_t>(picked.size());
        Pay(id, share, 0);
        Send(room->members.at(id), answers::FireworksPickedAnswer(
                                       roomId, id, static_cast<int32_t>(share), userId, giftId));
        SendWealth(roomId, id);
    }
    return "fireworks " + std::to_string(giftId) + " of user " + std::to_string(userId) +
           " picked by " + std::to_string(picked.size());
}

// Here the user comes first, at 0, and the room at 4, unlike the other money requests.
std::string LocalWorld::OnSendSeal(const Request& r) {
    const int32_t userId = r.I32(0);
    const int32_t roomId = r.I32(4);
    const int32_t targetId = r.I32(8);
    const uint16_t sealId = r.U16(12);
    Room* room = ActorRoom(r, userId, roomId);
    if (!room) return "refused: not in room " + std::to_string(roomId);
    // Price and duration are the skin's catalog's, as the seal window shows them.
    auto seal = m_seals.find(sealId);
    // Because || stops early, coins are taken only when the seal exists and the target is in the
    // room.
    if (seal == m_seals.end() || !room->members.count(targetId) ||
        !Pay(userId, -seal->second.price, 0))
        return Refuse(r, answers::SealFailedAnswer(roomId, userId),
                      "seal " + std::to_string(sealId) + " of user " + std::to_string(userId) +
                          " refused: unknown seal, no target or not enough money");
    SendToRoom(roomId, answers::SealAnswer(userId, roomId, targetId, sealId, seal->second.minutes));
    SendWealth(roomId, userId);
    return "seal " + std::to_string(sealId) + " on user " + std::to_string(targetId) + " for " +
           std::to_string(seal->second.minutes) + " minutes";
}

// Returns false and sends nothing when the user cannot pay.
bool LocalWorld::Loudspeaker(int userId, uint8_t kind, const std::string& text) {
    if (!Pay(userId, -kLoudspeakerPrice, 0)) return false;
    // The answer has no sender field: the line itself says who speaks. The chat text
    // is markup already; the alias is made so.
    auto s = m_sessions.find(userId);
    const std::string alias = s != m_sessions.end() ? WireText(s->second.alias) : std::string();
    // The line reads "alias(id)：text"; only the alias is escaped.
    const std::string line =
        Escaped(alias) + "(" + std::to_string(userId) + ")" + WireText(L"：") + text;
    // The loudspeaker kinds the program shows are 0 to 3; the chat kind 3 is the usual one.
    const std::vector<uint8_t> frame = answers::LoudspeakerAnswer(kind, line);
    // Goes to every connection with a membership, in any room, not only the sender's.
    for (const auto& [connection, m] : m_memberships) Send(connection, frame);
    return true;
}

// Room at 0, user at 4, target at 8, amount at 12, and the operation at 16. Exchange needs
// PRIV_EXCHANGE_FIRST and transfer needs PRIV_EXCHANGE_SECOND.
std::string LocalWorld::OnMoneyOp(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    const int32_t targetId = r.I32(8);
    const int32_t amount = r.I32(12);
    const uint8_t op = r.U8(16);
    Room* room = ActorRoom(r, userId, roomId);
    if (!room) return "refused: not in room " + std::to_string(roomId);
    auto refuse = [&](const std::string& why) {
        return Refuse(r, answers::MoneyFailedAnswer(),
                      "money operation " + std::to_string(op) + " of user " +
                          std::to_string(userId) + " refused: " + why);
    };
    if (amount < 1) return refuse("bad amount");
    if (op == kExchangeBeans || op == kTransferCoins) {
        const short needs = op == kExchangeBeans ? PRIV_EXCHANGE_FIRST : PRIV_EXCHANGE_SECOND;
        if (!Holds(*room, userId, needs)) return refuse("no privilege");
    }
    if (op == kExchangeBeans) {
        // Beans become coins one for one: 50 beans become 50 coins, or nothing changes.
        if (!Pay(userId, amount, -int64_t{amount})) return refuse("not enough beans");
        Send(r.connection, answers::MoneyTransferAnswer(roomId, userId, amount));
        SendWealth(roomId, userId);
        return "user " + std::to_string(userId) + " exchanged " + std::to_string(amount) + " beans";
    }
    if (op != kTransferCoins) return refuse("unknown operation");
    // The receiver may be offline, as long as he has an account.
    if (targetId == userId || (!m_accounts.count(targetId) && !m_sessions.count(targetId)))
        return refuse("no such receiver");
    if (!Pay(userId, -int64_t{amount}, 0)) return refuse("not enough money");
    Pay(targetId, amount, 0);
    const std::vector<uint8_t> told = answers::MoneyTransferAnswer(roomId, userId, amount);
    Send(r.connection, told);
    // An offline receiver is paid without being told; SendWealth below also skips him.
    if (const int c = ConnectionOf(targetId)) Send(c, told);
    SendWealth(roomId, userId);
    SendWealth(roomId, targetId);
    return "user " + std::to_string(userId) + " transferred " + std::to_string(amount) +
           " coins to " + std::to_string(targetId);
}

std::string LocalWorld::OnOpenChest(const Request& r) {
    const int32_t roomId = r.I32(0);
    const int32_t userId = r.I32(4);
    const uint8_t box = r.U8(8);
    if (!ActorRoom(r, userId, roomId)) return "refused: not in room " + std::to_string(roomId);
    // A refusal still uses the chest answer, with its first field true and prize 0.
    if (box >= kBoxes || !Pay(userId, -kBoxPrice, 0))
        return Refuse(
            r, answers::OpenChestAnswer(true, 0, static_cast<int8_t>(box), 0),
            "box of user " + std::to_string(userId) + " refused: bad box or not enough money");
    std::uniform_int_distribution<int> draw(0, kPrizes - 1);
    const int prize = draw(m_draw);
    // Paying a prize cannot fail, since it only adds coins to a user who has just paid.
    Pay(userId, kPrizeCoins[prize], 0);
    Send(r.connection,
         answers::OpenChestAnswer(false, 0, static_cast<int8_t>(box), static_cast<int16_t>(prize)));
    SendWealth(roomId, userId);
    return "box " + std::to_string(box) + " of user " + std::to_string(userId) + " gave prize " +
           std::to_string(prize);
}

}  // namespace testsupport
