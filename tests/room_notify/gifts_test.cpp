// Gifts, lucky wins, the loudspeaker, seals, fireworks and money as the room stand-in
// reports them through the lobby.
#include <string>
#include <vector>

#include "controls/CtrlListFriend.h"
#include "LogCapture.h"
#include "controls/LuckyMsgBox.h"
#include "lobby/WndLobby.h"
#include "notify_fixture.h"
#include "room/ChatLines.h"
#include "room/NotifyLines.h"
#include "session/CommKernelData.h"
#include "ui_fixture.h"
#include "win32/clock.h"
#include "win32/text.h"

using namespace DuiLib;

namespace roomtest {
namespace {

// Gift ids that SetUp adds to the catalogue. Rose() always uses kRose, and the lucky-gift answers
// name kStar, so lines and flashes can be matched to these two entries.
constexpr int kRose = 7;
constexpr int kStar = 8;

// Each test starts with the rose and the lucky star in the catalogue and an empty flash queue.
// Flashes() therefore reports only what the test's own frames queued, and TearDown empties the
// queue again.
class GiftsTest : public NotifyTest {
protected:
    void SetUp() override {
        NotifyTest::SetUp();
        // Flash tasks stay queued where the test can read them.
        d->m_PropsTaskMgr.Uninit();
        // The task manager is stopped before the queue is emptied, so leftovers from the base
        // setup are not counted by Flashes() and nothing drains the queue while a test reads it.
        d->m_PropsTaskMgr.tasks.clear();
        // At 100 a rose, ten roses are worth 1000, the amount the first test treats as the limit
        // for the private thank-you line. The last argument, 3, is the number the tests later find
        // in the flash queue for a rose.
        AddGift(kRose, L"玫瑰", 100, 3);
        // The lucky star's price, 10000000, is also the price passed to LuckyBoxTexts below. A win
        // of 10 times is therefore 100000000 and a win of 500 times is 5000000000.
        AddGift(kStar, L"幸运星", 10000000, 0);
    }
    void TearDown() override {
        // Queued flash items are dropped before the base teardown, so nothing queued by one test
        // is seen by the next.
        d->m_PropsTaskMgr.tasks.clear();
        NotifyTest::TearDown();
    }
    // Builds a rose answer between two ids. The names follow the ids, so kAlice reads "alice" and
    // kBob reads "bob". Any other id is named "me", so a caller that uses other ids, as the
    // other-room test does, overwrites giver and receiver itself.
    static answers::Gift Rose(int roomId, int giver, int receiver, int count) {
        answers::Gift g;
        g.roomId = roomId;
        g.giverId = giver;
        g.receiverId = receiver;
        g.giftId = kRose;
        g.count = count;
        g.giver = giver == kAlice ? "alice" : giver == kBob ? "bob" : "me";
        g.receiver = receiver == kAlice ? "alice" : receiver == kBob ? "bob" : "me";
        return g;
    }
    // Collects the number of each queued flash task in queue order, then empties the queue. Each
    // call therefore reports only the flashes queued since the previous call or since SetUp.
    std::vector<int> Flashes() {
        std::vector<int> ids;
        for (const tag_PropsFlashPlayTaskItem& t : d->m_PropsTaskMgr.tasks) ids.push_back(t.number);
        d->m_PropsTaskMgr.tasks.clear();
        return ids;
    }
};

// Ten roses from alice to the local user are worth 10 x 100 = 1000. That reaches the limit, so the
// private view gets the thank-you line and its gift_thank link. The public view gets one
// received-count line per rose.
TEST_F(GiftsTest, AGiftInTheRoomCountsItsNoticesAndThanksAtTheLimit) {
    Join(1, {Member(kAlice, "alice"), Member(kBob, "bob")});
    Play({answers::GiftAnswer(Rose(kRoom, kAlice, kMe, 10))});  // 10 x 100 = the limit
    // Text returns the view's plain text and Html its markup. The thank-you wording is checked in
    // the text, and the clickable gift_thank entry is checked in the markup.
    const std::wstring priv = Text(L"privtextout");
    EXPECT_TRUE(Has(priv, L"[alice]送给[你]10个 玫瑰,价值 1000 Z币, 【谢 谢】!"))
        << winplat::WideToUtf8(priv);
    EXPECT_TRUE(
        Has(Html(L"privtextout"), L"gift_thank:【alice】送给【你】 10 个 玫瑰,价值 1000 Z币!"));
    // The received-count lines come one a tick of the notice timer, as often as the count.
    ASSERT_TRUE(Pump([&] { return Count(Text(L"pubtextout"), L"已收到") == 10; }))
        << winplat::WideToUtf8(Text(L"pubtextout"));
    EXPECT_TRUE(Has(Text(L"pubtextout"), L"[alice]送给[你]10个 玫瑰,"));
    EXPECT_TRUE(Has(Text(L"pubtextout"), L",已收到 10 枚"));
    // The flash number is the rose's catalogue value 3, not the gift count of 10.
    EXPECT_EQ(Flashes(), std::vector<int>{3});
    EXPECT_EQ(d->m_GiftRollInfo.nGiverId, kAlice);

    // Views are cleared so the next check sees only what the nine-rose frame writes.
    ClearViews();
    Play({answers::GiftAnswer(Rose(kRoom, kAlice, kMe, 9))});  // below the limit
    // Nine roses are worth 900, which is under 1000, so no private line is written.
    EXPECT_TRUE(Text(L"privtextout").empty());

    // A dear gift in numbers is worth more than 32 bits hold.
    AddGift(9, L"城堡", 100000000, 0);
    answers::Gift castle = Rose(kRoom, kAlice, kMe, 50);
    castle.giftId = 9;
    Play({answers::GiftAnswer(castle)});
    // 50 x 100000000 = 5000000000 is more than both 2147483647 and 4294967295, so the full amount
    // shows only if the value is carried in a wider type.
    EXPECT_TRUE(Has(Text(L"privtextout"), L"50个 城堡,价值 5000000000 Z币"));

    // Anonymous between two others: the giver is hidden.
    answers::Gift hidden = Rose(kRoom, kAlice, kBob, 1);
    hidden.anonymous = 1;
    Play({answers::GiftAnswer(hidden)});
    // The public line comes from the notice timer, so the test pumps messages until the hidden
    // giver's line appears.
    ASSERT_TRUE(Pump([&] { return Has(Text(L"pubtextout"), L"[神秘人]送给[bob]1个 玫瑰"); }));
    EXPECT_FALSE(Has(Text(L"pubtextout"), L"[alice]送给[bob]"));
}

// A gift between strangers in room 99 writes nothing in either view. It only fills the roll record
// and queues a flash.
TEST_F(GiftsTest, AGiftInAnotherRoomOnlyRollsAndFlashes) {
    Join(1, {Member(kAlice, "alice")});
    answers::Gift elsewhere = Rose(99, 7001, 7002, 3);
    elsewhere.giver = "far";
    elsewhere.receiver = "away";
    elsewhere.third = "third";
    elsewhere.value24 = 44;
    ClearViews();
    Play({answers::GiftAnswer(elsewhere)});
    // The predicate never holds, so Pump runs for its full limit of 200. Any timer-driven notice
    // would have arrived by then, so the empty views that follow mean nothing was queued.
    Pump([] { return false; }, 200);
    EXPECT_TRUE(Text(L"pubtextout").empty());
    EXPECT_TRUE(Text(L"privtextout").empty());
    // A reference to the record, so the checks after the second frame see whatever that frame left
    // in it.
    const tag_GiftRollInfo& roll = d->m_GiftRollInfo;
    EXPECT_EQ(roll.nRoomId, 99);
    EXPECT_EQ(roll.nCount, 3);
    EXPECT_EQ(roll.nValue24, 44);
    EXPECT_STREQ(roll.szThirdName, "third");
    EXPECT_EQ(Flashes(), std::vector<int>{3});

    // A negative roll byte keeps the roll; shielded effects play nothing.
    elsewhere.roll = -1;
    elsewhere.count = 5;
    d->m_UserEnv.m_bShiledGiftEffect = true;
    Play({answers::GiftAnswer(elsewhere)});
    // The frame carried a count of 5, but with a negative roll byte the record keeps the earlier
    // 3.
    EXPECT_EQ(roll.nCount, 3);
    // With m_bShiledGiftEffect set, the same gift queues no flash.
    EXPECT_TRUE(Flashes().empty());
}

TEST_F(GiftsTest, LuckyRewardsCountByMultiplierAndShowEveryWinInTheBox) {
    Join(1, {Member(kAlice, "alice")});
    // The multipliers {10, 10, 50} are counted by value, giving two wins of 10 times and one of 50
    // times in a single private line.
    Play({answers::LuckyGiftAnswer(kRoom, kMe, kStar, {10, 10, 50})});
    EXPECT_TRUE(Has(Text(L"privtextout"), L"[你]送出幸运星, 获得10倍奖2次，50倍奖1次。"));
    ASSERT_NE(room->GetLuckyMsgBox(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(room->GetLuckyMsgBox()->GetHWND()));

    // Another member's win shows in the box only.
    ClearViews();
    // Alice's win of 500 times goes to the lucky box only; the private view stays empty.
    Play({answers::LuckyGiftAnswer(kRoom, kAlice, kStar, {500})});
    EXPECT_TRUE(Text(L"privtextout").empty());

    // Not for another room.
    Play({answers::LuckyGiftAnswer(99, kMe, kStar, {10})});
    // A win reported for room 99 does not reach this room's private view.
    EXPECT_TRUE(Text(L"privtextout").empty());

    // The box texts: one a win above 0, the amount whole.
    const std::vector<std::wstring> texts =
        NotifyLines::LuckyBoxTexts("alice", L"幸运星", {10, 0, 10, 50, 500}, 10000000);
    // Five multipliers go in and the one of 0 is skipped, which leaves four texts.
    ASSERT_EQ(texts.size(), 4u);
    // 10 x 10000000 = 100000000 coins. The icon name comes from the multiplier.
    EXPECT_EQ(texts[0],
              L"恭喜<c #FF0000>alice </c>送出<c #FF0000>幸运星 </c>后获得 <i icon_10.png 1 "
              L"0>，共计<c #FF0000>100000000 金币 </c>");
    EXPECT_TRUE(Has(texts[2], L"<i icon_50.png 1 0>"));
    // 500 x 10000000 = 5000000000, above 32 bits, yet it is shown whole.
    EXPECT_TRUE(Has(texts[3], L"<i icon_500.png 1 0>，共计<c #FF0000>5000000000 金币 </c>"));
    // A multiplier of 7 is drawn with icon_100.png.
    EXPECT_TRUE(Has(NotifyLines::LuckyBoxTexts("a", L"b", {7}, 1)[0], L"icon_100.png"));
}

TEST_F(GiftsTest, LuckyWinFloodsQueueAtMostThreeMinutesOfBanner) {
    // The clock is held still, so no banner line times out while the queue is being filled.
    winplat::InstallManualClock(1700000000);  // no line runs out while the floods come
    Join(1, {Member(kAlice, "alice")});
    CLuckyMsgBox* box = room->GetLuckyMsgBox();
    ASSERT_NE(box, nullptr);
    // One 8 KB answer holds up to 4085 multipliers, each a line of two seconds.
    const std::vector<int16_t> full(4085, 10);
    // The cases share one box and it is never cleared between them, so each case's queued count
    // includes the lines of the cases before it.
    struct Case {
        const char* what;
        int frames;
        std::vector<int16_t> multipliers;
        size_t queued;  // lines in the box afterwards
        size_t traces;  // trace lines about dropped lines
    } cases[] = {
        {"a win of a few multipliers shows every one", 1, {10, 50, 0, 500}, 3, 0},
        {"up to three minutes of banner", 1, std::vector<int16_t>(87, 10), 90, 0},
        {"one more line is dropped, and said once", 1, {10}, 90, 1},
        {"a flood of full answers", 10, full, 90, 0},
    };
    // Earlier trace lines are discarded, so the first case counts only its own.
    TakeTrace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> frames(static_cast<size_t>(c.frames),
                                  answers::LuckyGiftAnswer(kRoom, kAlice, kStar, c.multipliers));
        Play(frames);
        // The first case queues 3 lines, because the 0 is skipped. The second adds 87, reaching 90
        // = 180 seconds / 2 seconds a line. The third line over the cap is dropped with one trace
        // line. Ten full answers of 4085 lines each add nothing and no further trace.
        EXPECT_EQ(box->QueuedLines(), c.queued);
        size_t traces = 0;
        for (const std::string& line : TakeTrace())
            if (line.find("lucky-win box") != std::string::npos) ++traces;
        EXPECT_EQ(traces, c.traces);
    }
}

// Kinds 0 and 3 show the gold speaker icon, kind 4 shows guanfang.gif, and kind 5 writes nothing
// in labazone.
TEST_F(GiftsTest, LoudspeakerKinds) {
    Join(1, {});
    struct Case {
        int kind;
        const wchar_t* icon;  // null: nothing written
    } cases[] = {
        {0, L"goldSpeaker.gif"}, {3, L"goldSpeaker.gif"}, {4, L"guanfang.gif"}, {5, nullptr}};
    for (const Case& c : cases) {
        ClearViews();
        Play({answers::LoudspeakerAnswer(c.kind, "hello <b>all</b>")});
        if (!c.icon) {
            EXPECT_TRUE(Text(L"labazone").empty());
            continue;
        }
        // The <b> tags in the sent text are gone from the plain text, so the pane shows "hello
        // all".
        EXPECT_TRUE(Has(Text(L"labazone"), L"hello all"));
        EXPECT_TRUE(Has(Html(L"labazone"), c.icon)) << c.kind;
    }
    // Emoticon codes in the line are pictures, as in every chat line; a code that is
    // none stays text.
    ClearViews();
    // "[$2$]" becomes the picture 2.gif from the emotion folder. "[$a b$]" is not an emoticon
    // code, so it stays as text.
    Play({answers::LoudspeakerAnswer(0, "alice(501)\xA3\xBAhi[$2$] [$a b$]")});
    EXPECT_TRUE(Has(Html(L"labazone"), L"src=\"" + ChatLines::EmotionFolder() + L"/2.gif\""));
    EXPECT_FALSE(Has(Text(L"labazone"), L"[$2$]"));
    EXPECT_TRUE(Has(Text(L"labazone"), L"[$a b$]"));
}

TEST_F(GiftsTest, ALoudspeakerTextIsCutWhereTheSendersRecordEnds) {
    Join(1, {});
    // The longest text a sender's record carries: its text field less the NUL.
    const size_t most = kRoomChatMaxText - 1;
    // Converted to the ANSI code page, this character takes two bytes. The last case places it so
    // that it would end one byte past the limit.
    const std::string wide = winplat::WideToAnsi(L"大");  // two bytes
    struct Case {
        const char* what;
        std::string text;
        size_t shown;  // characters of the text in the pane
        bool traced;
    } cases[] = {
        {"as long as a sender sends", std::string(most, 'a'), most, false},
        {"one byte longer", std::string(most + 1, 'a'), most, true},
        {"a flood's text", std::string(8000, 'a'), most, true},
        // The double-byte character across the end goes whole.
        {"a character across the end", std::string(most - 1, 'a') + wide + "tail", most - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearViews();
        TakeTrace();
        Play({answers::LoudspeakerAnswer(2, c.text)});
        const std::wstring text = Text(L"labazone");
        // A text at the limit shows whole without a trace. Longer texts, up to 8000 bytes, are cut
        // to the limit and traced once. With most - 1 letters, the two-byte character would end at
        // byte most + 1, so it is dropped whole together with "tail", leaving most - 1 letters.
        EXPECT_EQ(Count(text, L"a"), c.shown);
        EXPECT_FALSE(Has(text, L"大"));
        EXPECT_FALSE(Has(text, L"tail"));
        size_t traces = 0;
        for (const std::string& line : TakeTrace())
            if (line.find("loudspeaker") != std::string::npos) ++traces;
        EXPECT_EQ(traces, c.traced ? 1u : 0u);
    }
}

TEST_F(GiftsTest, AMissingEffectPlayerIsToldOnceARoom) {
    // The player's thread tells each effect it could not start; a flood of effects
    // would fill the pane where kicks and refusals are told.
    for (int entry = 0; entry < 2; ++entry) {
        // The room is entered twice. Each entry must tell the missing player exactly once, so
        // leaving the room has to reset the once-only state.
        SCOPED_TRACE(entry);
        Join(1, {});
        ClearViews();
        // Fifty reports are posted to the room window; PumpPending then delivers them all before
        // the count is checked.
        for (int i = 0; i < 50; ++i)
            ::PostMessageW(room->GetHWND(), UM_EFFECT_PLAYER_MISSING, 0, 0);
        PumpPending();
        EXPECT_EQ(Count(Text(L"privtextout"), L"无法播放礼物特效：特效播放程序不存在！"), 1u);
        // Leaving is followed by a pump so the room is fully torn down before the next entry.
        lobby->LeaveCurrentRoom();
        PumpPending();
    }
}

TEST_F(GiftsTest, SealsAndErasersMarkTheRows) {
    Join(1, {Member(kAlice, "alice"), Member(kBob, "bob")});
    // Finds bob's row in the user list and returns the background image of its "seal" control. It
    // returns "?" when there is no such row or control, so an empty result means the row exists
    // and carries no seal image.
    auto sealOf = [&](int id) {
        CCtrlListFriend* list = room->GetUserList();
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetRowUserId(list->GetItemAt(i)) == id)
                if (CControlUI* seal =
                        room->GetPaintManager().FindSubControlByName(list->GetItemAt(i), L"seal"))
                    return std::wstring(seal->GetBkImage());
        return std::wstring(L"?");
    };
    testsupport::LogCapture log;
    // A seal of kind 3 for 30 minutes, placed on 502 by 501. It is logged, written in the private
    // view with the 3_a.png picture, and shown on bob's row.
    Play({answers::SealAnswer(kAlice, kRoom, kBob, 3, 30)});
    EXPECT_NE(log.Text().find("seal 3 on user 502 by user 501 for 30 minutes"), std::string::npos)
        << log.Text();
    EXPECT_TRUE(Has(Text(L"privtextout"), L"用户 502 被 用户 501 鉴定为 "));
    EXPECT_TRUE(Has(Text(L"privtextout"), L", 时长 30 分钟"));
    EXPECT_TRUE(Has(Html(L"privtextout"), L"3_a.png"));
    EXPECT_NE(sealOf(kBob), L"");
    // Kind 0 with no duration is the eraser: the line says alice gave bob an eraser, and the seal
    // image on bob's row is cleared.
    Play({answers::SealAnswer(kAlice, kRoom, kBob, 0, 0)});
    EXPECT_TRUE(Has(Text(L"privtextout"), L"用户 501 送 用户 502 一个橡皮擦!"));
    EXPECT_EQ(sealOf(kBob), L"");
}

// Kind 209 is the large firework and 216 the small one; kind 300 gets no hint. In the last case
// the ids are swapped so the local user is the sender, and that also gets no hint.
TEST_F(GiftsTest, FireworksPickedAndBoughtPlayAtTheirTime) {
    winplat::InstallManualClock(1700000000);
    Join(1, {Member(kAlice, "alice")});
    struct Case {
        Bytes frame;
        const wchar_t* hint;
    } cases[] = {
        {answers::FireworksPickedAnswer(kRoom, kMe, 20, kAlice, 209),
         L"用户 501 发送了大烟花,您捡了20"},
        {answers::FireworksPickedAnswer(kRoom, kMe, 5, kAlice, 216),
         L"用户 501 发送了小烟花,您捡了5"},
        {answers::FireworksPickedAnswer(kRoom, kMe, 5, kAlice, 300), nullptr},
        {answers::FireworksPickedAnswer(kRoom, kAlice, 5, kMe, 209), nullptr},  // my own
    };
    for (const Case& c : cases) {
        ClearViews();
        Play({c.frame});
        EXPECT_EQ(Text(L"privtextout"), c.hint ? std::wstring(c.hint) : std::wstring());
    }

    ClearViews();
    // The local user bought a kind-209 firework set to play in 3 seconds, and the private view
    // gives that exact line.
    Play({answers::FireworksBoughtAnswer(kRoom, kMe, 3, 209, 1)});
    EXPECT_EQ(Text(L"privtextout"), L"增送大烟花成功成功,将于 3 秒后播放!");
    // Frames sent so far are discarded, so playSent can only find a frame sent after the purchase.
    TakeSent();
    // Returns true when any frame sent since the last TakeSent has sub-command 58. Reading also
    // empties the sent list.
    auto playSent = [&] {
        for (const SentFrame& f : TakeSent())
            if (f.subCmd == 58) return true;
        return false;
    };
    // After two simulated seconds, less than the 3 announced, no play frame may have gone out.
    for (int s = 0; s < 2; ++s) {
        winplat::AdvanceManualClock(1000);
        Pump([] { return false; }, 50);
    }
    EXPECT_FALSE(playSent()) << "not before its time";
    winplat::AdvanceManualClock(1000);
    // The third second is due now, so the test waits for the room server to receive a frame beyond
    // sentSeen before checking it is the play request.
    ASSERT_TRUE(Pump([&] { return servers.room().ReceivedCount() > sentSeen; }));
    EXPECT_TRUE(playSent());
}

// Each frame must leave exactly its hint in the private view and nothing else. The views are
// cleared between cases.
TEST_F(GiftsTest, MoneyAndFailureHints) {
    Join(1, {Member(kAlice, "alice")});
    struct Case {
        Bytes frame;
        const wchar_t* hint;
    } cases[] = {
        {answers::MoneyTransferAnswer(kRoom, kMe, 50), L"操作成功!"},
        {answers::MoneyTransferAnswer(kRoom, kAlice, 70), L"用户 [501] 向您的帐户转帐 [70] 金币!"},
        {answers::MoneyFailedAnswer(), L"操作失败!"},
        {answers::GiftFailedAnswer(17), L"赠送礼物失败,失败代码=17."},
        {answers::FireworksFailedAnswer(kRoom, kMe, 1, 2), L"赠送烟花失败!"},
        {answers::Words(answers::kRoomMain, 94, {kMe, kRoom}), L"盖章错误!"},
    };
    for (const Case& c : cases) {
        ClearViews();
        Play({c.frame});
        EXPECT_EQ(Text(L"privtextout"), std::wstring(c.hint));
    }
}

}  // namespace
}  // namespace roomtest
