// The world stopped and started again on its folder of kept logons: programs logged on
// before come back into their rooms with the logon they carry, and nothing else does.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/CmdRecords.h"
#include "kernel/Notifications.h"
#include "world_fixture.h"

namespace worldtest {
namespace {

namespace fs = std::filesystem;

class WorldRestartTest : public WorldTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mivora-kept-logons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        keptLogons = pattern;
        WorldTest::SetUp();
    }
    void TearDown() override {
        WorldTest::TearDown();
        std::error_code ignored;
        fs::remove_all(keptLogons, ignored);
    }

    // A raw join of room 1001: 0 when joined, else the refusal's code (-1: no answer).
    int RawJoin(int userId, const std::string& logonText) {
        RawClient client(world->ports().room, 105);
        client.Send(JoinRequest(userId, LocalWorld::kOpenRoom, logonText, ""));
        Frame f;
        if (!client.Next(f)) return -1;
        return f.subCmd == 27 ? 0 : f.subCmd == 26 ? f.I32(8) : -1;
    }

    std::string FolderText() const {
        std::string all;
        for (const auto& entry : fs::directory_iterator(keptLogons)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }
};

TEST_F(WorldRestartTest, LogonsHandedOutBeforeARestartStillOpenRooms) {
    ASSERT_TRUE(KernelLogon(LocalWorld::kMemberId, "111111"));
    ASSERT_TRUE(KernelJoin(LocalWorld::kOpenRoom));
    int guest = 0;
    ASSERT_TRUE(RawLogon(0, "", &guest));
    // 10002 changes the password while logged on: his joins carry the new one.
    ASSERT_TRUE(RawLogon(LocalWorld::kUserId, "222222", nullptr));
    tag_CMDSetUserPwdReq req{};
    req.userId = LocalWorld::kUserId;
    req.kind = 1;
    std::strncpy(req.oldPassword, "222222", sizeof req.oldPassword - 1);
    std::strncpy(req.newPassword, "abc", sizeof req.newPassword - 1);
    const size_t from = notify.posted().size();
    k->SendMsg_SetUserPwdReq2(&req, 0);
    ASSERT_TRUE(AwaitPosted(UM_SET_USER_PWD_RESP, from));
    k->DisconnectServer(SERVER_TYPE_LOBBY);

    ASSERT_TRUE(RestartWorld());
    // What the room window does on a dropped connection: disconnect, join again.
    k->DisconnectServer(SERVER_TYPE_ROOM);
    EXPECT_TRUE(KernelJoin(LocalWorld::kOpenRoom));
    EXPECT_EQ(world->MembersOf(LocalWorld::kOpenRoom), std::vector<int>{LocalWorld::kMemberId});

    struct Case {
        const char* who;
        int userId;
        const char* logonText;
        int code;  // 0: joined
    } cases[] = {
        {"the guest with another text", guest, "x", LocalWorld::kNotLoggedOn},
        {"the guest", guest, "", 0},
        {"the password before the change", LocalWorld::kUserId, "222222", LocalWorld::kNotLoggedOn},
        {"the changed password", LocalWorld::kUserId, "abc", 0},
        {"an account not logged on before", LocalWorld::kManagerId, "444444",
         LocalWorld::kNotLoggedOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(RawJoin(c.userId, c.logonText), c.code);
    }

    // No id is handed out twice: the guest of before may still come back.
    int next = 0;
    ASSERT_TRUE(RawLogon(0, "", &next));
    EXPECT_GT(next, guest);
    // The folder keeps digests, not the texts.
    const std::string kept = FolderText();
    EXPECT_EQ(kept.find("111111"), std::string::npos);
    EXPECT_EQ(kept.find("abc\n"), std::string::npos);
}

TEST_F(WorldRestartTest, ADamagedFolderIsReadWithinBoundsAndTrustsNothingOdd) {
    ASSERT_TRUE(KernelLogon(LocalWorld::kMemberId, "111111"));
    int guest = 0;
    ASSERT_TRUE(RawLogon(0, "", &guest));
    const fs::path secret = fs::path(keptLogons) / "secret",
                   logons = fs::path(keptLogons) / "logons";
    const std::string digest(64, 'a');

    // Lines a crash or a hand could leave: none of them is a logon, and an id past the
    // world's range does not move the next guest's id.
    ASSERT_TRUE(RestartWorld([&] {
        std::ofstream(logons, std::ios::app)
            << "-5 " << digest << "\n1999999999 " << digest << "\n2147483647 " << digest
            << "\n90001\n10002 " << digest << "00\n"
            << std::string(3000, 'x') << "\n10004 " << std::string("\0\1", 2) << "\n";
    }));
    EXPECT_EQ(RawJoin(LocalWorld::kMemberId, "111111"), 0) << "the whole line before them";
    EXPECT_EQ(RawJoin(LocalWorld::kUserId, "222222"), LocalWorld::kNotLoggedOn);
    int next = 0;
    ASSERT_TRUE(RawLogon(0, "", &next));
    EXPECT_EQ(next, guest + 1);

    // A damaged secret is made anew: what was signed with the old one is not taken.
    ASSERT_TRUE(RestartWorld([&] { std::ofstream(secret) << "abc\n"; }));
    EXPECT_EQ(RawJoin(LocalWorld::kMemberId, "111111"), LocalWorld::kNotLoggedOn);
}

}  // namespace
}  // namespace worldtest
