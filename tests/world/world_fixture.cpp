/*
 * Gives each test a fresh local world on free ports and points every entry of the kernel's logon
 * and lobby server tables, and its room gate, at that world. The kernel and its data are shared
 * through the static k and d, which are set once per suite, while the world, the notification
 * window and the recorder belong to each test. Helpers drive the kernel by pumping the real
 * message loop until the expected notification is posted to `notify`. KernelWrites sends the
 * kernel's room connection to a recorder from its first use until TearDown. Raw clients speak to
 * the world directly for the other members.
 */
#include "world_fixture.h"

#include <cstring>

#include "kernel/NotificationCopy.h"
#include "kernel/Notifications.h"
#include "model/RoomGroupManager.h"
#include "session/CommKernelData.h"
#include "win32/text.h"

namespace worldtest {

CCommKernel* WorldTest::k = nullptr;
CCommKernelData* WorldTest::d = nullptr;

namespace {

// Only the host and port are set; any other fields of the entry are left as they were.
void SetServer(tag_ServerAddr& entry, uint16_t port) {
    std::strcpy(entry.szHost, "127.0.0.1");
    entry.wPort = port;
}

}  // namespace

// Code page 936 is fixed, so every wide text reaches the wire in that encoding.
std::string Wire(const std::wstring& text) {
    return winplat::WideToAnsi(text, 936);
}

// The kernel is a process-wide singleton. It is initialised only when its window, data or user
// manager is missing, so a later suite reuses the kernel an earlier one set up.
void WorldTest::SetUpTestSuite() {
    k = CCommKernel::GetInstance();
    if (!k->m_pCommWnd || !k->m_pData || !k->m_pData->m_pUserManager) {
        k->init(nullptr);
        k->m_pData->init();
    }
    d = k->m_pData;
}

LocalWorld::Options WorldTest::WorldOptions() {
    LocalWorld::Options options;  // free ports
    options.skinDir = MIVORA_SOURCE_DIR "/skin/MVChat";
    options.stateDir = keptLogons;
    // Lines are appended under logLock, so the world may log while a test reads worldLog.
    options.log = [this](const std::string& line) {
        std::lock_guard<std::mutex> g(logLock);
        worldLog.push_back(line);
    };
    return options;
}

// The old ports are kept so the server tables written in SetUp stay valid. The world is destroyed
// before `whileStopped` runs, so that callback sees no running world.
bool WorldTest::RestartWorld(const std::function<void()>& whileStopped) {
    const LocalWorld::Ports ports = world->ports();
    world->Stop();
    world.reset();
    if (whileStopped) whileStopped();
    LocalWorld::Options options = WorldOptions();
    options.ports = ports;
    world = std::make_unique<LocalWorld>(options);
    return world->Start();
}

void WorldTest::SetUp() {
    world = std::make_unique<LocalWorld>(WorldOptions());
    ASSERT_TRUE(world->Start());
    // Every entry of both tables gets the same local port, so whichever entry the kernel picks
    // reaches this world.
    for (int i = 0; i < kServerTableSize; ++i) {
        SetServer(d->m_pLogonSvrTable[i], world->ports().logon);
        SetServer(d->m_pLobbySvrTable[i], world->ports().lobby);
    }
    std::string gate = "127.0.0.1:" + std::to_string(world->ports().room);
    d->SetRoomGateAddr(&gate[0]);
    // Server types 1 to 3 are each disconnected from any earlier world, and their notifications go
    // to this test's window.
    for (int t = 1; t <= 3; ++t) {
        k->DisconnectServer(static_cast<_eServerType>(t));
        k->SetNotifyWnd(static_cast<_eServerType>(t), notify.hwnd());
    }
    // The kernel outlives the tests of one run: each starts from an empty model, as in
    // a process of its own. A room left current by an earlier test (its member put
    // out) made the kernel ignore the next logon answer naming one of its members. The
    // room groups of an earlier world would keep its addresses and add to its counts.
    kerneltest::EmptyModel(d);
    d->m_pRoomGroupManager->ClearData();
}

// TearDown drains the last posts before freeing them. For notifications that carry a copy, lParam
// is a kernel buffer that is given back with free_msgdata. The recorder is dropped before the
// world stops.
void WorldTest::TearDown() {
    for (int t = 1; t <= 3; ++t) {
        k->DisconnectServer(static_cast<_eServerType>(t));
        k->SetNotifyWnd(static_cast<_eServerType>(t), nullptr);
    }
    notify.Drain();
    for (kerneltest::Posted& p : notify.posted())
        if (comm::NotificationCarriesCopy(p.msg))
            CCommKernel::free_msgdata(reinterpret_cast<char*>(p.lParam));
    notify.posted().clear();
    recorder.reset();
    world->Stop();
}

// On each pump pass, the posted list is scanned from `from`. The first match is copied and ends
// the pump. If the pump gives up, `found` stays empty.
std::optional<kerneltest::Posted> WorldTest::AwaitPosted(UINT msg, size_t from) {
    std::optional<kerneltest::Posted> found;
    kerneltest::Pump([&] {
        for (size_t i = from; i < notify.posted().size(); ++i)
            if (notify.posted()[i].msg == msg) {
                found = notify.posted()[i];
                return true;
            }
        return false;
    });
    return found;
}

void WorldTest::Settle() {
    // The predicate is never true, so the loop is pumped for the whole bound of 200.
    kerneltest::Pump([] { return false; }, 200);
}

// On first use a recorder stands in for the room server and the kernel is reconnected to it,
// waiting for exactly one connection. The user and room ids are swapped in for `call` and restored
// afterwards, and only the bytes received since ClearReceived are returned.
Bytes WorldTest::KernelWrites(int userId, int roomId, const std::function<void()>& call) {
    if (!recorder) {
        recorder = std::make_unique<testsupport::TcpStandIn>();
        k->DisconnectServer(SERVER_TYPE_ROOM);
        k->ConnectServer(SERVER_TYPE_ROOM, "127.0.0.1", recorder->port());
        EXPECT_TRUE(kerneltest::Pump([&] {
            return k->IsConnected(SERVER_TYPE_ROOM) && recorder->Connections() == 1;
        })) << "the kernel's room connection to the recorder";
    }
    recorder->ClearReceived();
    const int keptUser = d->m_LocalUser.userId;
    const int keptRoom = d->m_nCurRoomId;
    d->m_LocalUser.userId = userId;
    d->m_nCurRoomId = roomId;
    call();
    EXPECT_TRUE(kerneltest::SettleSent(*recorder, SERVER_TYPE_ROOM));
    d->m_LocalUser.userId = keptUser;
    d->m_nCurRoomId = keptRoom;
    return recorder->Received();
}

bool WorldTest::KernelLogon(int userId, const std::string& password) {
    k->DisconnectServer(SERVER_TYPE_LOGON);
    // The record is zeroed before strncpy with size minus 1, so the password is always
    // NUL-terminated even when it is too long.
    d->m_CurLogonUserData = {};
    d->m_CurLogonUserData.nUserId = userId;
    std::strncpy(d->m_CurLogonUserData.szPassword, password.c_str(),
                 sizeof d->m_CurLogonUserData.szPassword - 1);
    // Posts that came in before the request are skipped by starting the scan at this index.
    const size_t from = notify.posted().size();
    k->SendMsg_LoginReq2(0);
    bool ended = false, refused = false;
    kerneltest::Pump([&] {
        for (size_t i = from; i < notify.posted().size(); ++i) {
            ended |= notify.posted()[i].msg == UM_ROOM_GROUP_LIST_END;
            refused |= notify.posted()[i].msg == UM_LOGON_FAILED;
        }
        return ended || refused;
    });
    k->DisconnectServer(SERVER_TYPE_LOGON);
    // The result is true only when the group list ended, even if a failure was also posted.
    return ended;
}

bool WorldTest::KernelJoin(int roomId, const std::string& password) {
    d->m_CurJoinRoomUserData = {};
    d->m_CurJoinRoomUserData.nRoomId = roomId;
    std::strncpy(d->m_CurJoinRoomUserData.szPassword, password.c_str(),
                 sizeof d->m_CurJoinRoomUserData.szPassword - 1);
    const size_t from = notify.posted().size();
    // Unlike KernelLogon, the room connection is left open so the kernel stays a member.
    k->SendMsg_JoinRoomReq2(0);
    bool listed = false, refused = false;
    kerneltest::Pump([&] {
        for (size_t i = from; i < notify.posted().size(); ++i) {
            listed |= notify.posted()[i].msg == UM_ROOM_USER_LIST_END;
            refused |= notify.posted()[i].msg == UM_JOIN_ROOM_FAILED;
        }
        return listed || refused;
    });
    return listed;
}

std::unique_ptr<RawClient> WorldTest::RawLogon(int userId, const std::string& password,
                                               int* gotId) {
    auto c = std::make_unique<RawClient>(world->ports().logon, 103);
    c->Send(LogonRequest(userId, password));
    Frame answer;
    if (!c->Await(103, 5, answer)) return nullptr;
    // The id is read from the answer frame, so a caller that passed 0 learns the id the world
    // assigned.
    if (gotId) *gotId = answer.I32(28);
    Frame end;
    return c->Await(103, 9, end) ? std::move(c) : nullptr;
}

std::unique_ptr<RawClient> WorldTest::RawMember(int userId, const std::string& password, int roomId,
                                                int* gotId) {
    int id = 0;
    // The logon client is dropped once the id is known. The join uses the world-assigned id, not
    // the `userId` passed in.
    if (!RawLogon(userId, password, &id)) return nullptr;
    if (gotId) *gotId = id;
    auto c = std::make_unique<RawClient>(world->ports().room, 105);
    c->Send(JoinRequest(id, roomId, password, ""));
    Frame end;
    return c->Await(105, 31, end) ? std::move(c) : nullptr;
}

}  // namespace worldtest
