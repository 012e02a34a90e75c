// Every further answer, one table: after entering a room (the local user and users A
// and B in it) one answer arrives; the model change and what is posted are checked.
#include <algorithm>
#include <functional>

#include "dispatch_fixture.h"
#include "kernel/Notifications.h"
#include "kernel/dispatch/Dispatch.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserMVManager.h"
#include "model/UserManager.h"
#include "session/CommKernelData.h"

namespace dispatchtest {
namespace {

namespace answers = testsupport::answers;
using answers::kLogonMain;
using answers::kRoomMain;
using answers::Words;

// The manual clock is set to this value in SetUp and is never advanced in this file, so expected
// times are written as offsets from it: a microphone start time is kEpoch itself, and fireworks
// bought with 30 are expected at kEpoch + 30.
constexpr int64_t kEpoch = 1700000000;

// One expected post. Its msg and wParam are compared exactly, and its lParam is compared either by
// content against the case's frame or as an exact value, depending on copy.
struct Expect {
    UINT msg;
    WPARAM wParam;
    bool copy;      // lParam is a copy of the answer's payload
    LPARAM lParam;  // otherwise its value
};
// Builds an expectation whose lParam is checked through CopyEquals against the frame that was
// played; the 0 stored as the lParam is never read, because copy is true.
Expect Copy(UINT msg, WPARAM w) {
    return {msg, w, true, 0};
}
// Builds an expectation whose lParam must equal l exactly, for example the microphone index 2 in
// the public microphones row.
Expect Value(UINT msg, WPARAM w, LPARAM l) {
    return {msg, w, false, l};
}

// One table row: the name becomes the SCOPED_TRACE, one frame is played, the posts are expected in
// exactly this order, and check may inspect the model afterwards.
struct Case {
    const char* name;
    Bytes frame;
    std::vector<Expect> posts;
    // Left null when a row asserts nothing about the model; a null check together with an empty
    // posts list makes Run require an unchanged model digest.
    std::function<void(CCommKernelData*, CRoomObj*)> check;
};

// Looks up the global user object through the user manager; rows compare the result with nullptr
// to tell whether a user was forgotten everywhere and not just unlinked from one room.
CUserObj* User(CCommKernelData* d, int id) {
    return d->m_pUserManager->FindUser(id);
}

// Builds a payload of exactly size bytes and writes each word as a 32-bit value at offsets 0, 4, 8
// and so on. For example, three words with size 20 fill bytes 0 to 11 and leave bytes 12 to 19 as
// Payload creates them.
Bytes Padded(uint16_t mainCmd, uint16_t subCmd, std::initializer_list<int32_t> words, size_t size) {
    answers::Payload p(size);
    size_t at = 0;
    for (int32_t w : words) {
        p.i32(at, w);
        // Advancing by 4 per word keeps the words contiguous, in the order they are listed.
        at += 4;
    }
    return answers::Frame(mainCmd, subCmd, p);
}

// A SessionTest whose clock is the manual one for the whole test, so that time-stamped model
// fields come out as fixed numbers.
class AnswerTable : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Installed after the base SetUp, and removed before the base TearDown, so the manual
        // clock covers exactly the lifetime of the session.
        winplat::InstallManualClock(kEpoch);
    }
    void TearDown() override {
        winplat::RemoveManualClock();
        SessionTest::TearDown();
    }

    // Plays each row against a fresh model. With logon set, the logon connection is opened and the
    // frame is sent over it instead of over the room connection; everything else is checked the
    // same way.
    void Run(const std::vector<Case>& cases, bool logon = false) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Resetting and re-entering the room for every row keeps rows independent; a row that
            // deletes user A leaves A present again for the next row.
            ResetModel();
            EnterRoom();
            if (logon) ConnectLogon();
            // The digest is taken after the setup and before the answer, so any difference comes
            // only from the answer.
            std::string before = ModelDigest(d);
            auto posted = logon ? PlayLogon({c.frame}) : PlayRoom({c.frame});
            // A case that posts nothing and names no change must change nothing.
            if (c.posts.empty() && !c.check) {
                EXPECT_EQ(ModelDigest(d), before);
            }
            // ASSERT_EQ returns from Run on a count mismatch, so the remaining rows of that table
            // are not run.
            ASSERT_EQ(posted.size(), c.posts.size());
            // The dispatch's own list of notifications; every posted message must appear in it.
            const std::vector<UINT>& named = comm::dispatch::PostedNotifications();
            for (size_t i = 0; i < posted.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(posted[i].msg, c.posts[i].msg);
                // The lists of the kernel and the lobby are checked against that list
                // (tests/lobby/notification_lists_test.cpp): a post it misses escapes them.
                EXPECT_NE(std::find(named.begin(), named.end(), posted[i].msg), named.end())
                    << posted[i].msg << " is posted but not among the dispatch's notifications";
                // The expected wParam is usually kRoom, 0, or a user id such as kUserA for an
                // alias change.
                EXPECT_EQ(posted[i].wParam, c.posts[i].wParam);
                // Copied posts are compared by content with the whole frame; the pointer value
                // itself is not predictable.
                if (c.posts[i].copy) {
                    EXPECT_TRUE(CopyEquals(posted[i], c.frame));
                } else {
                    EXPECT_EQ(posted[i].lParam, c.posts[i].lParam);
                }
            }
            // The room is looked up again after the answer, so check sees the room as the answer
            // left it.
            if (c.check) c.check(d, d->m_pRoomManager->FindRoom(kRoom));
            // Every row must produce zero dispatch traces; the logon-answer test below expects
            // exactly one instead.
            EXPECT_EQ(TakeDispatchTraces(), 0);
            // Called last, after CopyEquals and check have read the posts of this row.
            FreeCopies();
        }
    }
};

// Rows for answers about users: leave (36), put out (39), alias (83), priority (86), the
// forbid-invite switch (135) and the address answer (88).
TEST_F(AnswerTable, UsersOfTheRoom) {
    Run({
        {"36 a user leaves",
         Words(kRoomMain, 36, {kUserA, kRoom}),
         {Copy(UM_USER_EXIT_ROOM, kRoom)},
         [](CCommKernelData* d, CRoomObj* r) {
             // Sub-command 36 for the current room unlinks the user from the room and also removes
             // him from the user manager.
             EXPECT_EQ(r->FindUser(kUserA), nullptr);
             EXPECT_EQ(User(d, kUserA), nullptr);
         }},
        // The room window lists him and hears nothing: deleting him would leave his
        // rows on a freed object.
        {"36 naming an unknown room leaves a member of the current room alone",
         Words(kRoomMain, 36, {kUserA, kOtherRoom}),
         {},
         nullptr},
        {"36 for a user nobody knows", Words(kRoomMain, 36, {999, kRoom}), {}, nullptr},
        {"39 a user is put out",
         answers::KickedOutAnswer(kRoom, kUserB, kUserA, 522),
         {Copy(UM_USER_KICKED_OUT, kRoom)},
         [](CCommKernelData* d, CRoomObj* r) {
             EXPECT_EQ(r->FindUser(kUserA), nullptr);
             EXPECT_EQ(User(d, kUserA), nullptr);
         }},
        {"39 for a user nobody knows",
         answers::KickedOutAnswer(kRoom, kUserB, 999, 1),
         {},
         nullptr},
        {"39 the local user is put out",
         answers::KickedOutAnswer(kRoom, kUserB, kMe, 107),
         {Copy(UM_USER_KICKED_OUT, kRoom)},
         [](CCommKernelData* d, CRoomObj* r) {
             // Being put out removes the local user from both the room and the user manager.
             EXPECT_EQ(r->FindUser(kMe), nullptr);
             EXPECT_EQ(User(d, kMe), nullptr);
             // m_LocalUser is a member of the kernel data, so its id is still kMe after the
             // manager has dropped kMe.
             EXPECT_EQ(d->m_LocalUser.userId, kMe);  // the embedded object stays
         }},
        {"39 for an unknown room",
         answers::KickedOutAnswer(kOtherRoom, kUserB, kUserA, 1),
         {},
         [](CCommKernelData* d, CRoomObj*) { EXPECT_NE(User(d, kUserA), nullptr); }},
        {"83 alias and face",
         answers::UserAliasAnswer(kRoom, kUserA, 77, "alicia"),
         {Value(UM_USER_ALIAS_CHANGED, kUserA, 0)},
         [](CCommKernelData* d, CRoomObj*) {
             // Both the alias and the face id 77 come from one answer, which is posted with wParam
             // kUserA and lParam 0.
             EXPECT_EQ(User(d, kUserA)->alias, "alicia");
             EXPECT_EQ(User(d, kUserA)->faceId, 77);
         }},
        {"83 for a user not in the room",
         answers::UserAliasAnswer(kRoom, 999, 77, "x"),
         {},
         nullptr},
        {"86 appointed manager",
         answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 1, 1),
         {Copy(UM_USER_PRIORITY_CHANGED, kRoom)},
         [](CCommKernelData* d, CRoomObj*) { EXPECT_EQ(User(d, kUserA)->roomMgrLevel, 3); }},
        {"86 appointed temporary manager",
         answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 1, 2),
         {Copy(UM_USER_PRIORITY_CHANGED, kRoom)},
         [](CCommKernelData* d, CRoomObj*) {
             // Only the temporary-manager bit is tested; the other flag bits are masked away.
             EXPECT_EQ(User(d, kUserA)->flags & USER_FLAG_TEMP_MANAGER, USER_FLAG_TEMP_MANAGER);
         }},
        {"135 the local user's forbid-invite switch",
         Words(kRoomMain, 135, {kRoom, kMe, 1}),
         {Value(UM_FORBID_INVITE_UP_MIC_RESP, 0, 1)},
         [](CCommKernelData* d, CRoomObj*) { EXPECT_TRUE(d->m_LocalUser.forbidCarryToMic); }},
        {"135 another user's switch is stored, not posted",
         Words(kRoomMain, 135, {kRoom, kUserA, 1}),
         {},
         [](CCommKernelData* d, CRoomObj*) { EXPECT_TRUE(User(d, kUserA)->forbidCarryToMic); }},
        {"88 address answer for the local user",
         Padded(kRoomMain, 88, {kRoom, kMe, kUserA}, 20),
         {Copy(UM_SEE_USER_IP_RESP, 0)},
         nullptr},
        {"88 for someone else", Padded(kRoomMain, 88, {kRoom, kUserA, kUserB}, 20), {}, nullptr},
    });
}

// Removal with kind 2 keeps the stored level; with kind 1 it goes; the temporary
// flag goes with either.
TEST_F(AnswerTable, PriorityRemovalByKind) {
    // Unlike Run, one model is kept across the plays, so each answer acts on the state left by the
    // previous one.
    ResetModel();
    EnterRoom();
    // Trace: (1,1) sets level 3, (1,2) sets the temporary flag, and (2,2), a removal of kind 2,
    // clears the flag and keeps level 3.
    PlayRoom({answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 1, 1),
              answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 1, 2),
              answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 2, 2)});
    EXPECT_EQ(User(d, kUserA)->flags & USER_FLAG_TEMP_MANAGER, 0u);
    EXPECT_EQ(User(d, kUserA)->roomMgrLevel, 3);
    // Removal of the manager rank takes the temporary flag too.
    PlayRoom({answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 1, 2),
              answers::UserPriorityAnswer(kRoom, kUserB, kUserA, 2, 1)});
    // Second round: (1,2) sets the flag again, then (2,1) clears both the flag and the level.
    EXPECT_EQ(User(d, kUserA)->flags & USER_FLAG_TEMP_MANAGER, 0u);
    EXPECT_EQ(User(d, kUserA)->roomMgrLevel, 0);
}

// User A is linked in kRoom by EnterRoom and in kOtherRoom by the list answer, as a single object;
// a leave naming kOtherRoom must unlink him from both rooms.
TEST_F(AnswerTable, AUserWhoMovedRoomsIsForgottenInEveryRoom) {
    ResetModel();
    EnterRoom();
    answers::JoinRoom join;
    join.roomId = kOtherRoom;
    answers::UserEntry a;
    a.userId = kUserA;
    a.roomId = kOtherRoom;
    // After this join, kOtherRoom is the current room, so the later leave names the current room.
    PlayRoom({answers::JoinRoomAnswer(join), answers::UserListAnswer({a})});
    CRoomObj* first = d->m_pRoomManager->FindRoom(kRoom);
    // The old room still points at the very object the manager holds, not at a separate copy.
    ASSERT_EQ(first->FindUser(kUserA), User(d, kUserA));  // still listed in the old room
    PlayRoom({Words(kRoomMain, 36, {kUserA, kOtherRoom})});
    EXPECT_EQ(User(d, kUserA), nullptr);
    EXPECT_EQ(first->FindUser(kUserA), nullptr);
    // An answer for the old room finds nobody to write to.
    auto posted = PlayRoom({answers::UserAliasAnswer(kRoom, kUserA, 1, "gone")});
    EXPECT_TRUE(posted.empty());
}

// The reverse order: after moving back to kRoom, a leave naming the room left earlier unlinks A
// there only, and the object stays alive and listed in kRoom.
TEST_F(AnswerTable, ALeaveOfAnotherRoomKeepsAMemberOfTheCurrentOne) {
    ResetModel();
    EnterRoom();
    answers::JoinRoom other;
    other.roomId = kOtherRoom;
    answers::UserEntry a;
    a.userId = kUserA;
    a.roomId = kOtherRoom;
    answers::JoinRoom back;
    back.roomId = kRoom;
    answers::UserEntry again = a;
    again.roomId = kRoom;
    // A is listed in the room left before and in the current one, as one object.
    PlayRoom({answers::JoinRoomAnswer(other), answers::UserListAnswer({a}),
              answers::JoinRoomAnswer(back), answers::UserListAnswer({again})});
    // Both rooms are kept by the room manager, because the one left earlier can still be found by
    // its id.
    CRoomObj* current = d->m_pRoomManager->FindRoom(kRoom);
    CRoomObj* left = d->m_pRoomManager->FindRoom(kOtherRoom);
    CUserObj* user = User(d, kUserA);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(left->FindUser(kUserA), user);

    // Sub-command 36 naming kOtherRoom, which is no longer the current room.
    auto posted = PlayRoom({Words(kRoomMain, 36, {kUserA, kOtherRoom})});
    EXPECT_TRUE(posted.empty()) << "the current room's window hears nothing";
    EXPECT_EQ(left->FindUser(kUserA), nullptr);
    // The same pointer is still listed in the current room, so the room window's rows keep
    // pointing at a live object.
    EXPECT_EQ(current->FindUser(kUserA), user);
    EXPECT_EQ(User(d, kUserA), user);
    // Called even though nothing was expected to be posted, as every Run row does.
    FreeCopies();
}

// Rows for public microphones, the wait queue and its limits, and microphone state answers.
TEST_F(AnswerTable, MicrophonesAndQueue) {
    Run({
        {"33 public microphones, index 12 skipped",
         answers::PublicMicsAnswer({{2, 1, kUserA, 30}, {12, 1, kUserB, 30}}),
         {Value(UM_PUBLIC_MIC_INFO, kRoom, 2)},
         [](CCommKernelData*, CRoomObj* r) {
             // Only index 2 of the two entries is stored and posted; the entry with index 12
             // produces no post at all.
             EXPECT_EQ(r->pubMics[2].userId, kUserA);
             EXPECT_EQ(r->pubMics[2].micTime, 30);
             EXPECT_EQ(r->pubMics[2].micType, 1);
             // The start time is the clock at dispatch, kEpoch, because the manual clock never
             // moves in Run.
             EXPECT_EQ(r->pubMics[2].startTime, kEpoch);
         }},
        {"42 wait queue",
         answers::WaitMicListAnswer({kUserB, kMe}),
         {Value(UM_WAIT_MIC_LIST_CHANGED, kRoom, 0)},
         [](CCommKernelData*, CRoomObj* r) {
             // The queue is stored in the order the answer lists it: kUserB first, then kMe.
             EXPECT_EQ(r->waitMicIds, (std::vector<int>{kUserB, kMe}));
         }},
        {"102 type changed by operation 2",
         answers::PublicMicChangedAnswer(kRoom, kUserB, 3, 2, 7, kUserA, 60),
         {Value(UM_PUBLIC_MIC_INFO, kRoom, 3), Copy(UM_PUBLIC_MIC_CHANGED, kRoom)},
         [](CCommKernelData*, CRoomObj* r) {
             // Operation 2 writes the type 7; the row after it shows that operation 1 leaves the
             // type at 0. Both rows post the info before the change.
             EXPECT_EQ(r->pubMics[3].userId, kUserA);
             EXPECT_EQ(r->pubMics[3].micTime, 60);
             EXPECT_EQ(r->pubMics[3].micType, 7);
             EXPECT_EQ(r->pubMics[3].startTime, kEpoch);
         }},
        {"102 other operations leave the type",
         answers::PublicMicChangedAnswer(kRoom, kUserB, 3, 1, 7, kUserA, 60),
         {Value(UM_PUBLIC_MIC_INFO, kRoom, 3), Copy(UM_PUBLIC_MIC_CHANGED, kRoom)},
         [](CCommKernelData*, CRoomObj* r) { EXPECT_EQ(r->pubMics[3].micType, 0); }},
        {"102 index 10 skipped",
         answers::PublicMicChangedAnswer(kRoom, kUserB, 10, 2, 7, 1, 1),
         {},
         nullptr},
        {"104 queued",
         Words(kRoomMain, 104, {kRoom, kMe}),
         {Value(UM_UP_WAIT_MIC_OK, 0, 0)},
         nullptr},
        {"104 for someone else", Words(kRoomMain, 104, {kRoom, kUserA}), {}, nullptr},
        {"105 queue limit",
         Words(kRoomMain, 105, {kRoom, kMe}),
         {Value(UM_UP_WAIT_MIC_LIMIT_EXCEEDED, 0, 0)},
         nullptr},
        {"107 queue operation result",
         Words(kRoomMain, 107, {kRoom, 3}),
         {Value(UM_OPERATE_WAIT_MIC_RESP, 0, 3)},
         nullptr},
        {"108 own queue position",
         Padded(kRoomMain, 108, {kRoom, kUserB, kMe}, 18),
         {Copy(UM_WAIT_MIC_INDEX_CHANGED, 0)},
         nullptr},
        {"108 someone else's", Padded(kRoomMain, 108, {kRoom, kUserB, kUserA}, 18), {}, nullptr},
        {"132 own limit change",
         Words(kRoomMain, 132, {kRoom, kMe, 5, 6}),
         {Value(UM_WAIT_MIC_LIMIT_SET_OK, 0, 0)},
         [](CCommKernelData*, CRoomObj* r) {
             // The two values 5 and 6 are stored in order; the local user gets the OK
             // notification, while another user's change gets the CHANGED one.
             EXPECT_EQ(r->waitMicLimits[0], 5);
             EXPECT_EQ(r->waitMicLimits[1], 6);
         }},
        {"132 another user's",
         Words(kRoomMain, 132, {kRoom, kUserA, 5, 6}),
         {Value(UM_WAIT_MIC_LIMIT_CHANGED, 0, 0)},
         nullptr},
        {"74 microphone refused",
         Words(kRoomMain, 74, {kRoom}),
         {Copy(UM_MIC_STATE_FAILED, kRoom)},
         nullptr},
        {"75 microphone state",
         Padded(kRoomMain, 75, {kRoom, kUserB, kUserA}, 15),
         {Copy(UM_MIC_STATE_CHANGED, kRoom)},
         nullptr},
        {"75 for an unknown room",
         Padded(kRoomMain, 75, {kOtherRoom, kUserB, kUserA}, 15),
         {},
         nullptr},
    });
}

TEST_F(AnswerTable, RoomInformationTextsAndMedia) {
    // Each field is given a distinct value so that a field read from the wrong place would show up
    // in the check.
    answers::RoomBaseInfo info;
    info.roomId = kRoom;
    info.baseInfoB = 4;
    info.baseInfoA = 9;
    info.baseFlag = 1;
    info.baseInfoD = 300;
    info.ownerId = kUserB;
    info.deputyOwnerIds[3] = kUserA;
    info.roomFlags = 0x11;
    // 40 characters are sent, but only 32 are expected back.
    info.roomName = std::string(40, 'n');
    info.joinText = "joined";
    Run({
        {"63 base information",
         answers::RoomBaseInfoAnswer(info),
         {Value(UM_ROOM_INFO_CHANGED, kRoom, 0)},
         [](CCommKernelData*, CRoomObj* r) {
             EXPECT_EQ(r->baseInfoB, 4);
             EXPECT_EQ(r->baseInfoA, 9);
             EXPECT_TRUE(r->baseFlag);
             EXPECT_EQ(r->baseInfoD, 300);
             EXPECT_EQ(r->ownerId, kUserB);
             EXPECT_EQ(r->deputyOwnerIds[3], kUserA);
             EXPECT_EQ(r->roomFlags, 0x11u);
             EXPECT_EQ(r->roomName, std::string(32, 'n'));  // within its field
             EXPECT_EQ(r->joinText, "joined");
         }},
        {"66 two media servers",
         answers::RoomMediaAnswer(kRoom, "1.2.3.4:80;5.6.7.8:81"),
         {Value(UM_ROOM_MEDIA_CHANGED, kRoom, 0)},
         [](CCommKernelData*, CRoomObj* r) {
             EXPECT_EQ(r->mediaHosts[0], "1.2.3.4");
             EXPECT_EQ(r->mediaPorts[0], 80);
             EXPECT_EQ(r->mediaHosts[1], "5.6.7.8");
             EXPECT_EQ(r->mediaPorts[1], 81);
             EXPECT_EQ(r->mediaHosts[2], "0.0.0.0");
             EXPECT_EQ(r->mediaHosts[3], "0.0.0.0");
             // The full text is kept alongside the parsed pairs.
             EXPECT_EQ(r->mediaUrl, "1.2.3.4:80;5.6.7.8:81");
         }},
        {"66 an address without port stops after the reset",
         answers::RoomMediaAnswer(kRoom, "1.2.3.4"),
         {},
         [](CCommKernelData*, CRoomObj* r) {
             // The hosts and ports are reset before parsing, so a text with no port leaves slot 0
             // reset, and nothing is posted.
             EXPECT_EQ(r->mediaHosts[0], "0.0.0.0");
             EXPECT_EQ(r->mediaPorts[0], 0);
             // The expected url is not the answer's text, so the stored url keeps the value the
             // room had after entering.
             EXPECT_EQ(r->mediaUrl, "10.1.1.1:5000");
         }},
        {"67 text index 3",
         answers::RoomTextAnswer(kRoom, 3, "programme"),
         {Value(UM_ROOM_NOTICE_TEXT, kRoom, 3)},
         [](CCommKernelData*, CRoomObj* r) { EXPECT_EQ(r->roomTexts[3], "programme"); }},
        {"67 index 4 skipped", answers::RoomTextAnswer(kRoom, 4, "x"), {}, nullptr},
        {"68 attributes",
         Words(kRoomMain, 68, {kRoom, 0x80}),
         {Value(UM_ROOM_ATTR_CHANGED, kRoom, 0)},
         [](CCommKernelData*, CRoomObj* r) { EXPECT_EQ(r->roomFlags, 0x80u); }},
        {"68 for an unknown room", Words(kRoomMain, 68, {kOtherRoom, 0x80}), {}, nullptr},
        {"113 room information result",
         Words(kRoomMain, 113, {kRoom, 1}),
         {Value(UM_SET_ROOM_INFO_RESP, kRoom, 1)},
         nullptr},
        {"115 run state result",
         Words(kRoomMain, 115, {kRoom, 0}),
         {Value(UM_SET_ROOM_OP_STATUS_RESP, kRoom, 0)},
         nullptr},
        {"117 notice result",
         Words(kRoomMain, 117, {kRoom, 2}),
         {Value(UM_SET_ROOM_NOTICE_RESP, kRoom, 2)},
         nullptr},
        {"117 for an unknown room", Words(kRoomMain, 117, {kOtherRoom, 2}), {}, nullptr},
        {"69 video connection request",
         Padded(kRoomMain, 69, {kRoom, kUserA, kMe}, 13),
         {Copy(UM_CONN_MEDIA_REQ, kRoom)},
         nullptr},
        {"70 connection answer",
         Words(kRoomMain, 70, {kRoom, kMe, kUserA}),
         {Copy(UM_CONN_MEDIA_RESP, kRoom)},
         nullptr},
        {"71 connection refused",
         Words(kRoomMain, 71, {kRoom, kMe, kUserA}),
         {Copy(UM_CONN_MEDIA_ERR, kRoom)},
         nullptr},
        {"92 ban notice",
         Padded(kRoomMain, 92, {kRoom, kUserB, kUserA}, 13),
         {Copy(UM_THROW_USER_NOTIFY, kRoom)},
         nullptr},
        {"92 for an unknown room",
         Padded(kRoomMain, 92, {kOtherRoom, kUserB, kUserA}, 13),
         {},
         nullptr},
    });
}

// Rows for gifts, fireworks, wealth, seals and the other answers that are mostly copied on to the
// window.
TEST_F(AnswerTable, GiftsFireworksSealsAndMoney) {
    Run({
        {"41 gift roll",
         answers::GiftRollAnswer(kRoom, kUserA, kUserB, 12, 3, 1, 24, "alice", "bob",
                                 std::string(17, 't')),
         {Value(UM_GIFT_ROLL_INFO, 0, 0)},
         [](CCommKernelData* d, CRoomObj*) {
             // The gift roll is stored in the kernel data, not in the room, and is posted with
             // wParam and lParam 0.
             const tag_GiftRollInfo& g = d->m_GiftRollInfo;
             EXPECT_EQ(g.nRoomId, kRoom);
             EXPECT_EQ(g.nGiverId, kUserA);
             EXPECT_EQ(g.nReceiverId, kUserB);
             EXPECT_EQ(g.nGiftId, 12);
             EXPECT_EQ(g.nCount, 3);
             EXPECT_EQ(g.bAnonymous, 1);
             EXPECT_EQ(g.nValue24, 24);
             EXPECT_STREQ(g.szGiverAlias, "alice");
             EXPECT_STREQ(g.szReceiverAlias, "bob");
             // 17 characters are sent, but only 16 are expected in the name field.
             EXPECT_EQ(std::string(g.szThirdName), std::string(16, 't'));
         }},
        {"55 own fireworks bought",
         answers::FireworksBoughtAnswer(kRoom, kMe, 30, 209, 5),
         {Value(UM_TRADE_FIREWORKS_OK, 30, 209)},
         [](CCommKernelData*, CRoomObj* r) {
             // Only the local user's purchase is queued in the room, and its post carries 30 as
             // wParam and the item 209 as lParam.
             ASSERT_EQ(r->fireworks.size(), 1u);
             EXPECT_EQ(r->fireworks.front().playTime, kEpoch + 30);
             EXPECT_EQ(r->fireworks.front().itemId, 209);
             EXPECT_EQ(r->fireworks.front().value, 5);
             EXPECT_EQ(r->fireworks.front().userId, kMe);
         }},
        {"55 someone else's",
         answers::FireworksBoughtAnswer(kRoom, kUserA, 30, 209, 5),
         {},
         [](CCommKernelData*, CRoomObj* r) { EXPECT_TRUE(r->fireworks.empty()); }},
        {"56 own fireworks failed",
         Words(kRoomMain, 56, {kRoom, kMe, 4, 5}),
         {Value(UM_TRADE_FIREWORKS_FAILED, 4, 5)},
         nullptr},
        {"56 someone else's", Words(kRoomMain, 56, {kRoom, kUserA, 4, 5}), {}, nullptr},
        {"57 fireworks picked, local user as sender",
         Padded(kRoomMain, 57, {kRoom, kUserA, 10, 0, 0, 0, 0, kMe, 209}, 36),
         {Copy(UM_FIREWORKS_PICKED, kRoom)},
         nullptr},
        {"57 fireworks picked by the local user",
         Padded(kRoomMain, 57, {kRoom, kMe, 10, 0, 0, 0, 0, kUserA, 209}, 36),
         {Copy(UM_FIREWORKS_PICKED, kRoom)},
         nullptr},
        {"57 picked by others",
         Padded(kRoomMain, 57, {kRoom, kUserA, 10, 0, 0, 0, 0, 3}, 36),
         {},
         nullptr},
        {"62 own wealth",
         answers::WealthAnswer(kRoom, kMe, 1LL << 40, 77),
         {Value(UM_MY_WEALTH_CHANGED, 0, 0)},
         [](CCommKernelData* d, CRoomObj*) {
             // 1 << 40 does not fit in 32 bits, so this value shows that money is read as a 64-bit
             // field.
             EXPECT_EQ(d->m_LocalUser.money, 1LL << 40);
             EXPECT_EQ(d->m_LocalUser.points, 77);
         }},
        {"62 someone else's",
         answers::WealthAnswer(kRoom, kUserA, 5, 5),
         {},
         [](CCommKernelData* d, CRoomObj*) { EXPECT_EQ(d->m_LocalUser.money, 0); }},
        {"94 seal refused",
         Words(kRoomMain, 94, {kMe, kRoom}),
         {Value(UM_SEND_SEAL_FAILED, 0, 0)},
         nullptr},
        {"95 seal stamped",
         answers::SealAnswer(kUserB, kRoom, kUserA, 6, 5),
         {Copy(UM_SEAL_NOTIFY, 0)},
         [](CCommKernelData* d, CRoomObj*) {
             EXPECT_EQ(User(d, kUserA)->sealId, 6);
             // A seal answer with 5 is expected to expire at kEpoch + 300.
             EXPECT_EQ(User(d, kUserA)->sealExpiry, kEpoch + 300);
         }},
        {"95 on a user not in the room still posts",
         answers::SealAnswer(kUserB, kRoom, 999, 6, 5),
         {Copy(UM_SEAL_NOTIFY, 0)},
         nullptr},
        {"95 for an unknown room",
         answers::SealAnswer(kUserB, kOtherRoom, kUserA, 6, 5),
         {},
         nullptr},
        {"129 money transfer",
         Words(kRoomMain, 129, {kRoom, kUserA, kMe, 500}),
         {Value(UM_MONEY_TRANSFER_NOTIFY, kUserA, 500)},
         nullptr},
        {"48 gift refused", Words(kRoomMain, 48, {3}), {Copy(UM_TRADE_GIFT_FAILED, 0)}, nullptr},
        {"49 gift given",
         Padded(kRoomMain, 49, {kRoom, kUserA, kUserB, 12, 1}, 84),
         {Copy(UM_TRADE_GIFT_NOTIFY, 0)},
         nullptr},
        {"59 effect played in the room",
         Words(kRoomMain, 59, {kRoom, kUserA, 209}),
         {Copy(UM_PLAY_FIREWORKS_NOTIFY, kRoom)},
         nullptr},
        {"59 effect of another room", Words(kRoomMain, 59, {kOtherRoom, kUserA, 209}), {}, nullptr},
        {"60 lucky gift",
         answers::LuckyGiftAnswer(kRoom, kUserA, 12, {10, 500}),
         {Copy(UM_LUCKY_GIFT_REWARD, 0)},
         nullptr},
        {"61 loudspeaker", Padded(kRoomMain, 61, {3}, 12), {Copy(UM_LOUDSPEAKER_MSG, 0)}, nullptr},
        {"121 password answer",
         Padded(kRoomMain, 121, {kMe, 0, 0}, 30),
         {Copy(UM_SET_USER_PWD_RESP, 0)},
         nullptr},
        {"137 siege state",
         Padded(kRoomMain, 137, {0, kUserB}, 58),
         {Copy(UM_SIEGE_STATE, 0)},
         nullptr},
        {"138 siege state",
         Padded(kRoomMain, 138, {0, kUserB}, 58),
         {Copy(UM_SIEGE_STATE, 0)},
         nullptr},
        {"144 chest opened",
         Padded(kRoomMain, 144, {0}, 16),
         {Copy(UM_OPEN_CHEST_RESP, 0)},
         nullptr},
    });
}

// Each of these sub-commands, and main commands 104 and 106, gets a 300- or 100-byte payload; with
// no posts and no check, Run requires the model digest to stay the same.
TEST_F(AnswerTable, IgnoredCommands) {
    std::vector<Case> cases;
    for (uint16_t sub :
         {35, 38, 44, 47, 51, 52, 53, 64, 73, 77, 78, 79, 81, 82, 85, 89, 91, 97, 99, 127, 200})
        cases.push_back(
            {"ignored room sub command", Padded(kRoomMain, sub, {kRoom, kMe}, 300), {}, nullptr});
    // Main command 104 with sub-command 2.
    cases.push_back({"main 104", Padded(104, 2, {kRoom, kMe}, 100), {}, nullptr});
    cases.push_back({"main 106", Padded(106, 27, {kRoom, kMe}, 300), {}, nullptr});
    Run(cases);
}

// Rows played on the logon connection after ConnectLogon; the room answer 68 among them shows that
// such an answer still reaches the room's window.
TEST_F(AnswerTable, LogonServerServices) {
    Run(
        {
            {"119 profile answer",
             Words(kLogonMain, 119, {kMe, 0}),
             {Copy(UM_SET_USER_PROFILE_RESP, 0)},
             nullptr},
            {"121 password answer",
             Padded(kLogonMain, 121, {kMe, 0, 0}, 30),
             {Copy(UM_SET_USER_PWD_RESP, 0)},
             nullptr},
            {"123", Words(kLogonMain, 123, {0, 42}), {Value(UM_MV_ZHINGXING_RESP, 42, 0)}, nullptr},
            {"125", Words(kLogonMain, 125, {1}), {Copy(UM_MV_KUXIN_RESP, 0)}, nullptr},
            {"7 with count 0",
             answers::PrivilegeListAnswer({}),
             {},
             [](CCommKernelData* d, CRoomObj*) {
                 // A privilege list with count 0 leaves the temporary list empty.
                 EXPECT_TRUE(d->m_pUserMVManager->temporary->empty());
             }},
            {"room answer on the logon connection goes to its window too",
             Words(kRoomMain, 68, {kRoom, 0x2}),
             {Value(UM_ROOM_ATTR_CHANGED, kRoom, 0)},
             nullptr},
            {"unknown logon sub command", Padded(kLogonMain, 50, {1}, 100), {}, nullptr},
        },
        true);
}

// A logon-success answer naming user A, on either connection, must leave the model, A's object and
// the local user id untouched.
TEST_F(AnswerTable, ALogonAnswerNeverDeletesAMemberOfTheRoom) {
    answers::LogonOk ok;
    ok.userId = kUserA;
    struct {
        const char* what;
        bool onLogonConnection;
    } cases[] = {
        {"on the room connection: not a logon at all", false},
        {"on the logon connection, naming a listed member", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetModel();
        EnterRoom();
        if (c.onLogonConnection) ConnectLogon();
        // The pointer is kept so that identity, and not just equality of content, can be checked
        // afterwards.
        CUserObj* a = User(d, kUserA);
        const std::string before = ModelDigest(d);
        auto posted = c.onLogonConnection ? PlayLogon({answers::LogonOkAnswer(ok)})
                                          : PlayRoom({answers::LogonOkAnswer(ok)});
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(ModelDigest(d), before);
        EXPECT_EQ(User(d, kUserA), a);
        EXPECT_EQ(d->m_pRoomManager->FindRoom(kRoom)->FindUser(kUserA), a);
        EXPECT_EQ(d->m_LocalUser.userId, kMe);
        // Exactly one dispatch trace is expected here, where every Run row expects none.
        EXPECT_EQ(TakeDispatchTraces(), 1);
        FreeCopies();
    }
}

// Without a notify window for the room server, an answer is still applied to the model and nothing
// is posted.
TEST_F(AnswerTable, WithoutNotifyWindowTheModelStillChanges) {
    ResetModel();
    EnterRoom();
    // Clears only the room server's notify window.
    k->SetNotifyWnd(SERVER_TYPE_ROOM, nullptr);
    // The frame is sent straight from the room server, and Pump then polls until the room flags
    // become 0x22, which shows the answer was handled.
    servers.room().Send(Words(kRoomMain, 68, {kRoom, 0x22}));
    ASSERT_TRUE(
        kerneltest::Pump([&] { return d->m_pRoomManager->FindRoom(kRoom)->roomFlags == 0x22u; }));
    // Drains pending posts before asserting that there were none.
    notify.Drain();
    EXPECT_TRUE(notify.posted().empty());
}

}  // namespace
}  // namespace dispatchtest
