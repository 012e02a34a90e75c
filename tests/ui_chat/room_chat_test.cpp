// The room window's chat end to end: lines the room stand-in sends, lines typed into
// the input and what reaches the stand-in, refusals, and the link commands.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Answers.h"
#include "chat_fixture.h"
#include "app/TrustedGates.h"
#include "catalogs/CaitiaoManager.h"
#include "controls/ChatRecord.h"
#include "dialogs/WndChatEmotion.h"
#include "kernel/CommKernel.h"
#include "kernel/Notifications.h"
#include "kernel_test_util.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "catalogs/UserLevelInfoManager.h"
#include "model/UserManager.h"
#include "lobby/JoinOtherRoom.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "util/ErrorMessage.h"
#include "win32gui/commdlg.h"
#include "win32gui/qt_bridge.h"

using namespace DuiLib;
using testsupport::Bytes;

namespace {

// Member ids used as senders and targets; SetUp creates users with these ids when the user manager
// lacks them and adds them to the chat room.
constexpr int kBob = 7;
constexpr int kCarol = 8;

// Relays room notifications to the registered room window as the lobby does.
class RelayWindow : public CWindowWnd {
public:
    // A zero-size popup gives the relay an HWND the kernel can post to; SetUp registers it as the
    // room server's notify window.
    RelayWindow() { Create(nullptr, L"relay", WS_POPUP, 0, 0, 0, 0, 0); }
    ~RelayWindow() override {
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    }
    std::vector<std::pair<WPARAM, tagJoinOtherRoom>> joins;
    size_t chatsRelayed = 0;

protected:
    LPCTSTR GetWindowClassName() const override { return L"UITestRelay"; }
    // A chat notification carries a kernel-allocated record in LPARAM: it goes to the registered
    // room window if there is one, and is then freed with free_msgdata either way. chatsRelayed is
    // bumped so Receive can tell the line was handled. A join request carries a block made with
    // new: it is copied into joins with its WPARAM and then deleted here.
    LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override {
        if (m == UM_ROOM_CHAT_MSG) {
            if (CWndRoom* room = GetRegisteredRoomWindow())
                room->OnRoomChatMsg(reinterpret_cast<tag_CMDRoomChatMsg*>(l), 0);
            CCommKernel::free_msgdata(reinterpret_cast<char*>(l));
            ++chatsRelayed;
            return 0;
        }
        if (m == UM_JOIN_OTHER_ROOM) {
            auto* block = reinterpret_cast<tagJoinOtherRoom*>(l);
            joins.emplace_back(w, *block);
            delete block;
            return 0;
        }
        return CWindowWnd::HandleMessage(m, w, l);
    }
};

std::string Ansi(const std::wstring& w) {
    return winplat::WideToAnsi(w);
}

// Builds a room chat frame by offset. Room id, sender and target sit at 0, 4 and 8, and the kind
// at 13. The text length, counting its terminator, sits at 14. Three 17-byte name fields (sender
// alias, target alias, room name) start at 16, and the ANSI text at 67. For L"hi" the length field
// is 3 and the payload is kRoomChatHeadSize plus 3 bytes, the last being the zero byte that resize
// adds.
Bytes ChatFrame(int kind, int sender, int target, const std::wstring& text,
                const std::string& senderAlias = "Bob", const std::string& targetAlias = "") {
    const std::string bytes = Ansi(text);
    testsupport::answers::Payload p(kRoomChatHeadSize);
    p.i32(0, kChatRoom).i32(4, sender).i32(8, target).u8(12, 1).u8(13, static_cast<uint8_t>(kind));
    p.u16(14, static_cast<uint16_t>(bytes.size() + 1));
    p.text(16, senderAlias, 17).text(33, targetAlias, 17).text(50, "lounge", 17);
    p.text(67, bytes, bytes.size()).resize(kRoomChatHeadSize + bytes.size() + 1);
    return testsupport::answers::Frame(105, 45, p);
}

// Message box hook state: each box text is recorded, and the answer is whatever g_boxAnswer holds
// at that moment, so a test sets it before triggering a box.
int g_boxAnswer = IDYES;
std::vector<std::wstring> g_boxTexts;
int AnswerBox(LPCWSTR text, LPCWSTR, UINT) {
    g_boxTexts.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

class RoomChatTest : public ChatTest {
protected:
    // Each test starts from the same room state: no room or user flags, no shields, no automatic
    // reply, and a session font (宋体, #123456, 12 points, bold) that later expectations spell out
    // literally.
    void SetUp() override {
        ChatTest::SetUp();
        CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
        CRoomObj* roomObj = d->m_pRoomManager->FindRoom(kChatRoom);
        roomObj->roomFlags = 0;
        // Users are created only when missing, since the user manager may already hold them from
        // an earlier test; their flags are reset either way.
        for (auto [id, alias] : {std::pair<int, const char*>{kBob, "Bob"}, {kCarol, "Carol"}}) {
            CUserObj* u = d->m_pUserManager->FindUser(id);
            if (!u) {
                u = new CUserObj;
                u->userId = id;
                u->alias = alias;
                d->m_pUserManager->AddUser(u);
            }
            u->flags = 0;
            roomObj->AddUser(u);
        }
        roomObj->AddUser(&d->m_LocalUser);
        d->m_UserEnv.m_bShiledPublicChat = false;
        d->m_UserEnv.m_bShiledPrivateChat = false;
        d->m_UserEnv.m_bAutoReplay = false;
        std::wcscpy(d->m_szFontName, L"宋体");
        d->m_crTextColor = RGB(0x12, 0x34, 0x56);
        d->m_nFontSize = 12;
        d->m_bBold = 1;
        d->m_bItalic = 0;
        d->m_bUnderline = 0;
        // The relay is registered both as the room server's notify window and in slot 1 of the
        // window table, so chat and join notifications reach RelayWindow::HandleMessage.
        CCommKernel::GetInstance()->SetNotifyWnd(SERVER_TYPE_ROOM, relay.GetHWND());
        CCommKernel::GetInstance()->m_pWndTable[1] = static_cast<CWindowWnd*>(&relay);

        room = new CWndRoom;
        room->SetRoomKind(ROOM_KIND_STANDARD);
        ASSERT_TRUE(room->Create(nullptr, L"room", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                 0, 0, 1000, 700));
        SetCurrentRoomWindow(room);
        room->InitRoom(kChatRoom);
        room->ShowWindow(true, true);
        // The pump lets the window finish its first layout before the input's rich edit handle is
        // read.
        PumpPending();
        edit = room->GetChatInput().m_hRichEdit;
        ASSERT_NE(edit, nullptr);
        // Whatever the room sent while opening is discarded, so each test's SentChats holds only
        // its own sends.
        roomServer.ClearReceived();
    }
    void TearDown() override {
        winplat::SetMessageBoxHook(nullptr);
        // A test may already have destroyed the room window, so it is destroyed only if still
        // registered. The relay is unregistered afterwards, so no later notification reaches a
        // destroyed window.
        if (CWndRoom* r = GetRegisteredRoomWindow()) DestroyWindow(r->GetHWND());
        PumpPending();
        CCommKernel::GetInstance()->SetNotifyWnd(SERVER_TYPE_ROOM, nullptr);
        CCommKernel::GetInstance()->m_pWndTable[1] = nullptr;
        ChatTest::TearDown();
    }

    // Both return an empty string for a null view, so a find on a missing pane fails an
    // expectation instead of crashing.
    std::wstring Text(CWebBrowserUI* view) {
        return view ? view->GetDocumentText().GetData() : L"";
    }
    std::wstring Html(CWebBrowserUI* view) {
        return view ? view->GetDocumentHtml().GetData() : L"";
    }
    // Sends a line from the stand-in and waits until the room window has handled it.
    void Receive(const Bytes& frame) {
        const size_t before = relay.chatsRelayed;
        roomServer.Send(frame);
        // Waits on the relay's counter rather than on the pane contents, so a line that a shield
        // hides still counts as arrived.
        ASSERT_TRUE(Pump([&] { return relay.chatsRelayed > before; })) << "the line never arrived";
        PumpPending();
    }
    void Type(const std::wstring& text) {
        // One WM_CHAR per wchar_t element, as keyboard input delivers them, so the input's own
        // character handling runs.
        for (wchar_t c : text) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    // Enter is sent as a key press into the input, which triggers the send; the pump lets the echo
    // and any hint settle.
    void PressEnter() {
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        SendMessageW(edit, WM_KEYUP, VK_RETURN, 1);
        PumpPending();
    }
    // Target 0 selects the combo's first item. kMe maps to the local user object, and any other id
    // to the user manager's entry.
    void SelectTarget(int id) {
        CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
        CUserObj* u = id == kMe ? &d->m_LocalUser : d->m_pUserManager->FindUser(id);
        if (id == 0)
            room->m_pChatUserCombo->SelectItem(0);
        else
            room->SelectChatTarget(u);
    }
    void SetPrivate(bool on) {
        static_cast<CCheckBoxUI*>(room->GetPaintManager().FindControl(L"privchatcheck"))
            ->SetCheck(on);
    }

    RelayWindow relay;
    CWndRoom* room = nullptr;
    HWND edit = nullptr;
};

TEST_F(RoomChatTest, ReceivedLinesLandInTheirViewsWithShieldsAndAutomaticReply) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    // Bob sends lines of several kinds, and the assertions below show where each lands. Kind 0 to
    // a third member goes to the public view, while kinds 0 and 15 to me go to the private view.
    // Kind 3 goes to the loudspeaker view, kind 1 goes to the private view with the sender
    // appended, and kind 11 goes to the private view.
    Receive(ChatFrame(0, kBob, kCarol, L"大家好 between others"));
    Receive(ChatFrame(0, kBob, kMe, L"hello me", "Bob", "me"));
    Receive(ChatFrame(15, kBob, kMe, L"secret words"));
    Receive(ChatFrame(3, kBob, 0, L"loud [$2$] news"));
    Receive(ChatFrame(1, kBob, 0, L"room rules"));
    Receive(ChatFrame(11, kBob, kMe, L"auto answer"));
    Receive(ChatFrame(13, kBob, 0, L"999999"));
    // A known colour strip shows its picture, unless cheers are shielded.
    CCaitiaoManager* strips = d->m_pCaitiaoManager;
    // The colour strip table is loaded only when it is empty, so a manager that an earlier test
    // filled is not loaded twice.
    if (strips->GetCaitiaoCount() == 0) {
        ASSERT_EQ(strips->LoadConfig(MIVORA_SKIN_ROOT "caotiao.txt"), 0);
    }
    // Text "1" must draw caitiao_02.gif, while "0", received with the shield on, must leave
    // caitiao_01.gif out of the page.
    Receive(ChatFrame(13, kBob, 0, L"1"));
    EXPECT_NE(Html(room->m_pPubTextOut).find(L"caitiao_02.gif"), std::wstring::npos);
    d->m_UserEnv.m_bShiledColorbar = true;
    Receive(ChatFrame(13, kBob, 0, L"0"));
    d->m_UserEnv.m_bShiledColorbar = false;
    EXPECT_EQ(Html(room->m_pPubTextOut).find(L"caitiao_01.gif"), std::wstring::npos);
    EXPECT_NE(Text(room->m_pPubTextOut).find(L"大家好 between others"), std::wstring::npos);
    EXPECT_EQ(Text(room->m_pPubTextOut).find(L"hello me"), std::wstring::npos);
    EXPECT_NE(Text(room->m_pPrivTextOut).find(L"hello me"), std::wstring::npos);
    EXPECT_NE(Text(room->m_pPrivTextOut).find(L"secret words"), std::wstring::npos);
    EXPECT_NE(Text(room->m_pPrivTextOut).find(L"auto answer"), std::wstring::npos);
    EXPECT_NE(Text(room->m_pLabaZone).find(L"loud"), std::wstring::npos);
    EXPECT_NE(Html(room->m_pLabaZone).find(L"emotion/2.gif"), std::wstring::npos);
    // The notice carries "[Bob(7)发布]" after it: the sender's alias and id.
    EXPECT_NE(Text(room->m_pPrivTextOut).find(L"room rules[Bob(7)发布]"), std::wstring::npos);
    // The window is captured and saved, so the pixel checks run on what was actually painted.
    const QImage shot = winplat::GrabWindowImage(room->GetHWND());
    SaveShot(shot, "room_chat.png");
    // The trumpet and the emoticon are drawn in the loudspeaker view (their yellow).
    const RECT laba = room->m_pLabaZone->GetPos();
    // Counts pixels inside the loudspeaker view with red above 230, green from 181 to 219 and blue
    // below 60. More than 100 means the pictures were painted, not left as text.
    int yellow = 0;
    for (int y = laba.top; y < laba.bottom; ++y)
        for (int x = laba.left; x < laba.right; ++x) {
            const QColor c = shot.pixelColor(x, y);
            yellow += c.red() > 230 && c.green() > 180 && c.green() < 220 && c.blue() < 60;
        }
    EXPECT_GT(yellow, 100);

    // Shields hide other people's public and private lines.
    d->m_UserEnv.m_bShiledPublicChat = true;
    d->m_UserEnv.m_bShiledPrivateChat = true;
    // Both lines come from Bob, not from me, so each shield applies to its line.
    Receive(ChatFrame(0, kBob, kCarol, L"shielded public"));
    Receive(ChatFrame(15, kBob, kMe, L"shielded private"));
    EXPECT_EQ(Text(room->m_pPubTextOut).find(L"shielded"), std::wstring::npos);
    EXPECT_EQ(Text(room->m_pPrivTextOut).find(L"shielded"), std::wstring::npos);
    d->m_UserEnv.m_bShiledPublicChat = false;
    d->m_UserEnv.m_bShiledPrivateChat = false;

    // Automatic reply: a kind 11 line back to the sender, echoed here.
    grants.granted.insert(4);
    d->m_UserEnv.m_bAutoReplay = true;
    std::wcscpy(d->m_UserEnv.m_szAutoReply, L"我不在");
    // Cleared just before, so the only sent record is the reply itself. The incoming private line
    // triggers it, and it goes back to Bob as kind 11 with the stored reply text.
    roomServer.ClearReceived();
    Receive(ChatFrame(15, kBob, kMe, L"are you there"));
    const std::vector<SentChat> sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].record.kind, 11);
    EXPECT_EQ(sent[0].record.targetId, kBob);
    EXPECT_NE(winplat::AnsiToWide(ChatRecordText(sent[0].record)).find(L"我不在"),
              std::wstring::npos);
    d->m_UserEnv.m_bAutoReplay = false;
}

// A room left open for a day: each chat pane keeps its last lines and drops the
// oldest, so what it holds stays bounded however many lines come.
TEST_F(RoomChatTest, EachPaneKeepsItsScrollbackOfTheLastLines) {
    // Each entry pairs a kind and target with the pane that kind lands in.
    const struct {
        int kind;
        int target;
        CWebBrowserUI* view;
    } panes[] = {
        {0, kCarol, room->m_pPubTextOut},
        {15, kMe, room->m_pPrivTextOut},
        {3, 0, room->m_pLabaZone},
    };
    const int kMore = 25;
    for (const auto& pane : panes) {
        ASSERT_NE(pane.view, nullptr);
        // OnRoomChatMsg is called directly, not through the server, so the limit plus 25 lines
        // arrive without pumping between them.
        for (int i = 0; i < kChatScrollbackLines + kMore; ++i) {
            // The record starts zeroed, so copying the text without its terminator still leaves a
            // zero byte after it.
            tag_CMDRoomChatMsg record{};
            record.roomId = kChatRoom;
            record.senderId = kBob;
            record.targetId = pane.target;
            record.kind = static_cast<uint8_t>(pane.kind);
            const std::string text = "line " + std::to_string(i) + ".";
            std::memcpy(record.text, text.data(), text.size());
            record.textLen = static_cast<uint16_t>(text.size() + 1);
            room->OnRoomChatMsg(&record, 0);
        }
        PumpPending();
        SCOPED_TRACE(pane.kind);
        const int held = pane.view->GetLineCount();
        EXPECT_LE(held, kChatScrollbackLines);
        // The pane may drop lines in batches, so it may hold as few as nine tenths of the limit,
        // but never more than the limit.
        EXPECT_GE(held, kChatScrollbackLines * 9 / 10);
        const int first = kChatScrollbackLines + kMore - held;
        const std::wstring text = Text(pane.view);
        EXPECT_EQ(text.find(L"line 0."), std::wstring::npos) << "the oldest line is gone";
        EXPECT_EQ(text.find(L"line " + std::to_wstring(first - 1) + L"."), std::wstring::npos);
        EXPECT_NE(text.find(L"line " + std::to_wstring(first) + L"."), std::wstring::npos);
        EXPECT_NE(text.find(L"line " + std::to_wstring(kChatScrollbackLines + kMore - 1) + L"."),
                  std::wstring::npos)
            << "the newest line is kept";
    }
}

TEST_F(RoomChatTest, TheSendersLevelAndManagerBadgesAreDrawnBeforeHisName) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    std::wstring levels = winplat::Utf8ToWide(MIVORA_SKIN_ROOT "leveldesc.dat");
    // The level table is loaded from the skin's level file, so level 3 maps to a picture.
    ASSERT_EQ(d->m_pUserLevelInfoManager->LoadLevelConfigW(levels.data()), 0);
    CUserObj* bob = d->m_pUserManager->FindUser(kBob);
    // Bob's level and manager rank are set only around the received line and reset right after it;
    // the badges checked below were fixed when that line was handled.
    bob->levels[0] = 3;
    bob->roomMgrLevel = ROOM_MGR_MANAGER;
    Receive(ChatFrame(0, kBob, 0, L"badges"));
    bob->levels[0] = 0;
    bob->roomMgrLevel = 0;
    // The line names the pictures as the room writes them, a blank before the quote.
    const std::wstring html = Html(room->m_pPubTextOut);
    EXPECT_NE(html.find(L"level_3.png \""), std::wstring::npos) << html;
    EXPECT_NE(html.find(L"mgr_3.png \""), std::wstring::npos) << html;

    // Each badge is drawn in its own colour, not a placeholder.
    const QImage shot = winplat::GrabWindowImage(room->GetHWND());
    SaveShot(shot, "room_chat_badges.png");
    const RECT pub = room->m_pPubTextOut->GetPos();
    // Counts pixels in the public view within 7 of the wanted colour on every channel; more than
    // 40 of each colour means that badge's picture was painted.
    auto count = [&](QColor want) {
        int n = 0;
        for (int y = pub.top; y < pub.bottom; ++y)
            for (int x = pub.left; x < pub.right; ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) < 8 && std::abs(c.green() - want.green()) < 8 &&
                     std::abs(c.blue() - want.blue()) < 8;
            }
        return n;
    };
    EXPECT_GT(count(QColor(60, 170, 90)), 40) << "the member's green level badge";
    EXPECT_GT(count(QColor(40, 120, 200)), 40) << "the manager's blue badge";
}

TEST_F(RoomChatTest, HostileLineLeavesNoForeignLinkAndTheSendersLinkSelectsHim) {
    // The line carries a link to another member's id, an outside image, a command link with a
    // script handler, a script block and an ordinary web link. The first four must be absent from
    // the view's HTML, and the web link present.
    Receive(ChatFrame(0, kBob, 0,
                      L"<a href=\"orinid:8\">fake</a><img src=\"http://evil/x.gif\">"
                      L"<a href=\"gift_thank:x\" onclick=\"y\">t</a><script>z()</script>"
                      L"<a href=\"http://example.com/\">web</a>"));
    const std::wstring html = Html(room->m_pPubTextOut);
    EXPECT_EQ(html.find(L"orinid:8"), std::wstring::npos);
    EXPECT_EQ(html.find(L"gift_thank"), std::wstring::npos);
    EXPECT_EQ(html.find(L"evil"), std::wstring::npos);
    EXPECT_EQ(html.find(L"z()"), std::wstring::npos);
    EXPECT_NE(html.find(L"http://example.com/"), std::wstring::npos);

    // A real click on the sender's name selects him as the chat target.
    PumpPending();
    RECT rc = room->m_pPubTextOut->GetPos();
    POINT at{-1, -1};
    // Scans the public view every second pixel for the link the room wrote for the sender,
    // orinid:7. The inner break and the outer test on at.x stop the scan at the first hit.
    for (int y = rc.top; y < rc.bottom && at.x < 0; y += 2)
        for (int x = rc.left; x < rc.right; x += 2)
            if (std::wstring(room->m_pPubTextOut->GetLinkAt(POINT{x, y}).GetData()) ==
                L"orinid:7") {
                at = POINT{x, y};
                break;
            }
    ASSERT_GE(at.x, 0);
    // A real click at that point; the pump waits until the combo leaves its first item, and that
    // item's tag must be Bob's id.
    QtClickAt(room->GetHWND(), at);
    ASSERT_TRUE(Pump([&] { return room->m_pChatUserCombo->GetCurSel() > 0; }));
    EXPECT_EQ(room->m_pChatUserCombo->GetItemAt(room->m_pChatUserCombo->GetCurSel())->GetTag(), 7u);
}

TEST_F(RoomChatTest, TypedLineAndEnterSendTheRecordAndItsEcho) {
    // The line mixes markup, an ampersand and a character outside the basic plane, so the escaping
    // of each is checked.
    Type(L"<b>hi</b> & \U0001F600");
    PressEnter();
    const std::vector<SentChat> sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    const tag_CMDRoomChatMsg& r = sent[0].record;
    EXPECT_EQ(r.roomId, kChatRoom);
    EXPECT_EQ(r.senderId, kMe);
    EXPECT_EQ(r.targetId, 0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(ChatFieldText(r.roomName, 17), "lounge");
    EXPECT_EQ(ChatFieldText(r.targetAlias, 17), "");
    const std::string text = ChatRecordText(r);
    // The record's text is HTML: the session font in a SPAN, bold as a <b> wrapper, and the typed
    // markup escaped as &lt;, &gt; and &amp;. The emoji becomes its decimal reference &#128512;,
    // which is 0x1F600.
    EXPECT_EQ(winplat::AnsiToWide(text),
              L"<SPAN style=\"FONT-FAMILY: 宋体; COLOR: #123456; FONT-SIZE: "
              L"12pt\"><b>&lt;b&gt;hi&lt;/b&gt; "
              L"&amp; &#128512;</b></SPAN>");
    EXPECT_EQ(r.textLen, text.size() + 1);
    // The frame length is 77 bytes plus the text and its terminator, and textLen counts the
    // terminator as well.
    EXPECT_EQ(sent[0].frameLength, 77 + text.size() + 1);
    // My own lines echo into the private view, as typed, the emoji included; the input
    // is empty.
    EXPECT_NE(Text(room->m_pPrivTextOut).find(L"<b>hi</b> & \U0001F600"), std::wstring::npos);
    EXPECT_EQ(room->GetChatInput().GetContent(), L"");

    // A private line to a member carries his alias.
    grants.granted.insert(4);
    // Grant 4 is inserted above for this private send; the refusal case with no grants shows the
    // send is refused without it.
    SelectTarget(kBob);
    SetPrivate(true);
    Type(L"psst");
    PressEnter();
    const std::vector<SentChat> priv = SentChats();
    ASSERT_EQ(priv.size(), 2u);
    EXPECT_EQ(priv[1].record.kind, 15);
    EXPECT_EQ(priv[1].record.targetId, kBob);
    EXPECT_EQ(ChatFieldText(priv[1].record.targetAlias, 17), "Bob");
}

TEST_F(RoomChatTest, RefusedLinesSendNothingAndStayAsTyped) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    CRoomObj* roomObj = d->m_pRoomManager->FindRoom(kChatRoom);
    // Each case sets every condition it depends on (room flags, ban, grants, target, private
    // mode), so nothing leaks from one case into the next.
    struct Case {
        const char* what;
        uint32_t roomFlags;
        bool banned;
        std::set<short> privileges;
        int target;
        bool priv;
        std::wstring text;
        std::wstring hint;
    } cases[] = {
        {"private chat closed", 0x2, false, {4}, kBob, true, L"x", L"当前房间关闭了私聊！"},
        {"public chat closed", 0x1, false, {4}, 0, false, L"x", L"当前房间关闭了公聊！"},
        {"banned", 0, true, {}, 0, false, L"x", L"您己被禁止发言，请与管理员联系！"},
        {"no private privilege", 0, false, {}, kBob, true, L"x", CErrorMessage::m_szErrText[0]},
        {"short lines only",
         0,
         false,
         {36},
         0,
         false,
         std::wstring(21, L'字'),
         CErrorMessage::m_szErrText[1]},
        {"over-long", 0, false, {}, 0, false, std::wstring(300, L'<'), kChatTooLongHint},
        {"to myself", 0, false, {}, kMe, false, L"me", L"不能对自己聊天!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roomObj->roomFlags = c.roomFlags;
        d->m_LocalUser.chatBanned = c.banned;
        grants.granted = c.privileges;
        SelectTarget(c.target);
        SetPrivate(c.priv);
        // The input and the server's received bytes are cleared, so SentChats and the input
        // content reflect this case alone.
        room->GetChatInput().ReplaceAll(L"");
        roomServer.ClearReceived();
        Type(c.text);
        PressEnter();
        EXPECT_TRUE(SentChats().empty());
        EXPECT_EQ(room->GetChatInput().GetContent(), c.text) << "kept, without Enter's line break";
        const std::wstring priv = Text(room->m_pPrivTextOut);
        // rfind, because earlier cases have already written their hints into the same pane.
        EXPECT_NE(priv.rfind(c.hint), std::wstring::npos);
    }
    roomObj->roomFlags = 0;
    d->m_LocalUser.chatBanned = false;
    // Twenty characters are allowed with the short-line privilege.
    grants.granted = {36};
    SelectTarget(0);
    SetPrivate(false);
    room->GetChatInput().ReplaceAll(L"");
    roomServer.ClearReceived();
    Type(std::wstring(20, L'字'));
    PressEnter();
    EXPECT_EQ(SentChats().size(), 1u);
    EXPECT_EQ(room->GetChatInput().GetContent(), L"");
}

TEST_F(RoomChatTest, LinkCommandsActOnlyForProgramWrittenAddresses) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    // The secret mic flag and the welcome text are what the entersecrmic and welcome cases run
    // against.
    d->m_LocalUser.flags = USER_FLAG_SECRET_MIC;
    std::wcscpy(d->m_UserEnv.m_szAutoWelcome, L"欢迎光临");
    grants.granted = {4};
    // Each case gives the URL, whether navigation must be cancelled, the main and sub code the
    // sent request must carry (0 for none), the chat kind when the request is a chat record, and a
    // hint the private view must show.
    struct Case {
        const wchar_t* url;
        bool cancel;
        int main, sub;  // the request at the stand-in, 0 for none
        int kind;       // for chat requests
        const wchar_t* hint;
    } cases[] = {
        {L"accept_connect:7", true, 105, 70, -1, nullptr},
        {L"refuse_connect:7", true, 105, 71, -1, nullptr},
        {L"accept_connect:99", true, 0, 0, -1, L"用户已经离开房间！"},
        {L"welcome:7", true, 105, 43, 15, nullptr},
        {L"welcome:1001", true, 0, 0, -1, nullptr},
        {L"welcome:99", true, 0, 0, -1, L"用户已经离开房间！"},
        {L"gift_thank:谢谢Bob<b>", true, 105, 43, 1, nullptr},
        {L"entervipmic:7", true, 0, 0, -1, L"用户没有上VIP私麦,不能连接视频！"},
        {L"entersecrmic:7", true, 0, 0, -1, L"用户没有上密麦,不能连接视频！"},
        {L"entersecrmic:1001", true, 0, 0, -1, nullptr},
        {L"enterroom:5", true, 0, 0, -1, nullptr},
        {L"welcome:7x", true, 0, 0, -1, nullptr},
        {L"x welcome:7", false, 0, 0, -1, nullptr},
        {L"about:blank#welcome:7", false, 0, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.url));
        roomServer.ClearReceived();
        // The block count is taken first, so a case with no hint can be checked to add nothing to
        // the private view. Kind 15 cases skip that check, because the welcome line echoes into
        // the view.
        const size_t blocks = static_cast<size_t>(room->m_pPrivTextOut->GetBlockCount());
        bool cancel = false;
        room->BeforeNavigate2(room->m_pPrivTextOut, c.url, 0, nullptr, nullptr, nullptr, cancel);
        // In the table, "x welcome:7" and "about:blank#welcome:7" are not cancelled, while
        // "welcome:7x" is cancelled but sends nothing.
        EXPECT_EQ(cancel, c.cancel);
        // Waits until the kernel's sends have settled, so an empty buffer means nothing was sent,
        // not that it was late.
        ASSERT_TRUE(kerneltest::SettleSent(roomServer, SERVER_TYPE_ROOM));
        const Bytes got = roomServer.Received();
        if (c.main) {
            ASSERT_GE(got.size(), 10u);
            // The main and sub codes are read as little-endian 16-bit values from bytes 6–7 and
            // 8–9 of the received frame.
            EXPECT_EQ(got[6] | got[7] << 8, c.main);
            EXPECT_EQ(got[8] | got[9] << 8, c.sub);
            if (c.kind >= 0) {
                const std::vector<SentChat> sent = SentChats();
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].record.kind, c.kind);
                // The thanks text after the command is sent as chat with its markup escaped, so
                // "<b>" arrives as "&lt;b&gt;".
                if (c.kind == 1) {
                    EXPECT_EQ(winplat::AnsiToWide(ChatRecordText(sent[0].record)),
                              L"谢谢Bob&lt;b&gt;");
                }
            }
        } else {
            EXPECT_TRUE(got.empty());
        }
        if (c.hint) {
            EXPECT_NE(Text(room->m_pPrivTextOut).rfind(c.hint), std::wstring::npos);
        } else if (c.kind != 15) {
            EXPECT_EQ(static_cast<size_t>(room->m_pPrivTextOut->GetBlockCount()), blocks);
        }
    }
    d->m_LocalUser.flags = 0;

    // Room links: the current room does nothing; another on a trusted gate asks, and
    // only Yes joins; a gate the client does not know asks nothing and joins nothing.
    ForgetLearntGates();
    // The lobby host is saved, set to the mixed-case "Gate.Example", and restored at the end. The
    // links below use lower-case "gate.example:80" and are still answered with a box.
    const tag_ServerAddr savedLobby = d->m_pLobbySvrTable[0];
    std::strcpy(d->m_pLobbySvrTable[0].szHost, "Gate.Example");
    // Boxes are answered by AnswerBox, so no real dialog waits for input.
    winplat::SetMessageBoxHook(AnswerBox);
    g_boxTexts.clear();
    bool cancel = false;
    room->BeforeNavigate2(nullptr, L"enterchatroom://88,gate:1", 0, nullptr, nullptr, nullptr,
                          cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(g_boxTexts.empty());
    // A gate that is not the lobby's gets no box and no join, only one hint block in the private
    // view. This holds whether it stands alone or follows a known gate in a semicolon list.
    for (const wchar_t* foreign : {L"enterchatroom://1234,evil.example:9000",
                                   L"enterchatroom://1234,gate.example:80;evil.example:80"}) {
        SCOPED_TRACE(std::wstring(foreign));
        const size_t blocks = static_cast<size_t>(room->m_pPrivTextOut->GetBlockCount());
        cancel = false;
        room->BeforeNavigate2(nullptr, foreign, 0, nullptr, nullptr, nullptr, cancel);
        PumpPending();
        EXPECT_TRUE(cancel);
        EXPECT_TRUE(g_boxTexts.empty());
        EXPECT_TRUE(relay.joins.empty());
        EXPECT_EQ(static_cast<size_t>(room->m_pPrivTextOut->GetBlockCount()), blocks + 1);
        EXPECT_NE(Text(room->m_pPrivTextOut).rfind(kUnknownGateHint), std::wstring::npos);
    }
    // The same link twice, answered No and then Yes, gives two boxes. Only the Yes produces a
    // join, posted with the room id both as WPARAM and in the block.
    for (int answer : {IDNO, IDYES}) {
        g_boxAnswer = answer;
        room->BeforeNavigate2(nullptr, L"enterchatroom://1234,gate.example:80", 0, nullptr, nullptr,
                              nullptr, cancel);
        PumpPending();
    }
    ASSERT_EQ(g_boxTexts.size(), 2u);
    EXPECT_EQ(g_boxTexts[0], L"你是否要进入1234房间?");
    ASSERT_EQ(relay.joins.size(), 1u);
    EXPECT_EQ(relay.joins[0].first, 1234u);
    EXPECT_EQ(relay.joins[0].second.nRoomId, 1234);
    EXPECT_EQ(std::wstring(relay.joins[0].second.szGateAddr), L"gate.example:80");
    // Malformed links: no gate, an empty room id, and a very long gate string. None of them
    // reaches the box or the join list.
    for (const wchar_t* bad :
         {L"enterchatroom://1234", L"enterchatroom://,g",
          L"enterchatroom://5,gggggggggggggggggggggggggggggggggggggggggggggggggggg"
          L"gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg"}) {
        room->BeforeNavigate2(nullptr, bad, 0, nullptr, nullptr, nullptr, cancel);
        PumpPending();
    }
    EXPECT_EQ(relay.joins.size(), 1u);
    EXPECT_EQ(g_boxTexts.size(), 2u);
    d->m_pLobbySvrTable[0] = savedLobby;
}

TEST_F(RoomChatTest, WebLinksOpenInTheDesktopBrowserAndTheViewKeepsItsPage) {
    // A stand-in desktop opener that notes the address it was given.
    const std::string dir = "/tmp/mivora-open-" + std::to_string(getpid());
    const std::string note = dir + "/opened.txt";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    {
        std::ofstream script(dir + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > " << note << "\n";
    }
    ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);

    Receive(ChatFrame(0, kBob, kCarol, L"<a href=\"http://example.com/a?b=1\">site</a>"));
    const std::wstring before = Html(room->m_pPubTextOut);
    bool cancel = false;
    // Navigation is cancelled so the view keeps its page; its HTML must match the copy taken
    // before.
    room->BeforeNavigate2(room->m_pPubTextOut, L"http://example.com/a?b=1", 0, nullptr, nullptr,
                          nullptr, cancel);
    EXPECT_TRUE(cancel);
    std::string opened;
    // The opener may run after BeforeNavigate2 returns, so the note file is polled until it holds
    // a line.
    ASSERT_TRUE(Pump([&] {
        std::ifstream in(note);
        std::getline(in, opened);
        return !opened.empty();
    }));
    EXPECT_EQ(opened, "http://example.com/a?b=1");
    EXPECT_EQ(Html(room->m_pPubTextOut), before);
    setenv("PATH", oldPath.c_str(), 1);
    std::system(("rm -rf " + dir).c_str());
}

// The chooser's answer: a size above 20 points is held to 20; input and session follow.
TEST_F(RoomChatTest, ChosenFontGoesToTheInputAndTheSessionHeldToTwentyPoints) {
    // The hook answers for the font dialog: it checks that the dialog opens on the session font,
    // and returns a different face, size, weight, style and colour.
    winplat::SetChooseFontHook([](LPCHOOSEFONTW cf) -> BOOL {
        EXPECT_EQ(cf->Flags,
                  static_cast<DWORD>(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS));
        // 12 points is 16 pixels, a ratio of 4 to 3, given as a negative height. By the same ratio
        // -36 pixels is 27 points, above 20, so the session keeps 20.
        EXPECT_EQ(cf->lpLogFont->lfHeight, -16) << "12 points in pixels";
        EXPECT_EQ(cf->lpLogFont->lfWeight, FW_BOLD);
        EXPECT_EQ(cf->rgbColors, RGB(0x12, 0x34, 0x56));
        std::wcscpy(cf->lpLogFont->lfFaceName, L"DejaVu Sans");
        cf->lpLogFont->lfHeight = -36;  // 27 points
        cf->lpLogFont->lfWeight = FW_NORMAL;
        cf->lpLogFont->lfItalic = 1;
        cf->rgbColors = RGB(0, 0, 255);
        return TRUE;
    });
    room->ChooseChatFont();
    winplat::SetChooseFontHook(nullptr);
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    EXPECT_EQ(std::wstring(d->m_szFontName), L"DejaVu Sans");
    EXPECT_EQ(d->m_nFontSize, 20);
    EXPECT_EQ(d->m_bBold, 0);
    EXPECT_EQ(d->m_bItalic, 1);
    EXPECT_EQ(d->m_crTextColor, RGB(0, 0, 255));
    EXPECT_EQ(room->GetChatInput().m_cf.crTextColor, RGB(0, 0, 255));
    // The next line is sent in the chosen font.
    Type(L"x");
    PressEnter();
    const std::vector<SentChat> sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    // The sent span carries the new face, size 20 and colour, with <i> in place of <b>, since bold
    // was turned off and italic on.
    EXPECT_EQ(winplat::AnsiToWide(ChatRecordText(sent[0].record)),
              L"<SPAN style=\"FONT-FAMILY: DejaVu Sans; COLOR: #0000FF; FONT-SIZE: "
              L"20pt\"><i>x</i></SPAN>");
}

// The input shows the session's colour (kept as a COLORREF) on entry and again on a
// rejoin, not with red and blue swapped.
TEST_F(RoomChatTest, InputShowsTheSessionColourOnEntryAndRejoin) {
    auto shownColour = [&] {
        // The input's default character format is read straight from the rich edit control.
        CHARFORMAT2W cf = {};
        cf.cbSize = sizeof(cf);
        SendMessageW(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
        return cf.crTextColor;
    };
    EXPECT_EQ(shownColour(), RGB(0x12, 0x34, 0x56));
    // The new colour's red and blue bytes differ, so a swap would read back as RGB(0x05, 0x20,
    // 0xC0) and fail.
    CCommKernel::GetInstance()->m_pData->m_crTextColor = RGB(0xC0, 0x20, 0x05);
    room->InitRoom(kChatRoom);
    PumpPending();
    EXPECT_EQ(shownColour(), RGB(0xC0, 0x20, 0x05));
    EXPECT_EQ(room->GetChatInput().m_cf.crTextColor, RGB(0xC0, 0x20, 0x05));
}

// What the sender types and the line the receiver sees show one size: the size of
// the line's font span (points) is the input's size too, as the chooser shows it.
TEST_F(RoomChatTest, TypedTextAndItsLineShowAtOneSize) {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    // Red text, so inkHeight can pick it out of the capture.
    d->m_crTextColor = RGB(0xFF, 0, 0);
    d->m_bBold = 0;
    winplat::SetChooseFontHook([](LPCHOOSEFONTW cf) -> BOOL {
        EXPECT_EQ(cf->lpLogFont->lfHeight, -16) << "the chooser opens at 12 points";
        // -24 pixels is 18 points, by the same 16-pixels-for-12-points ratio the chooser opened
        // with.
        cf->lpLogFont->lfHeight = -24;  // 18 points chosen
        cf->lpLogFont->lfWeight = FW_NORMAL;
        return TRUE;
    });
    room->ChooseChatFont();
    winplat::SetChooseFontHook(nullptr);
    EXPECT_EQ(d->m_nFontSize, 18);
    Type(L"MMMM");
    PumpPending();
    InvalidateRect(room->GetHWND(), nullptr, FALSE);
    PumpPending();
    // The red ink's height inside a rectangle of the window.
    auto inkHeight = [](const QImage& shot, const RECT& rc) {
        int top = -1, bottom = -1;
        for (int y = std::max<int>(0, rc.top); y < std::min<int>(shot.height(), rc.bottom); ++y)
            for (int x = std::max<int>(0, rc.left); x < std::min<int>(shot.width(), rc.right);
                 ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 160 && c.green() < 90 && c.blue() < 90) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
            }
        return top < 0 ? 0 : bottom - top + 1;
    };
    QImage typed = winplat::GrabWindowImage(room->GetHWND());
    ASSERT_FALSE(typed.isNull());
    RECT input{};
    ::GetWindowRect(edit, &input);
    // Window rectangles are in screen coordinates, so the input's is shifted by the room window's
    // origin to index the capture.
    RECT frame{};
    ::GetWindowRect(room->GetHWND(), &frame);
    ::OffsetRect(&input, -frame.left, -frame.top);
    const int typedHeight = inkHeight(typed, input);
    ASSERT_GT(typedHeight, 0) << "no typed text on screen";

    PressEnter();
    const std::vector<SentChat> sent = SentChats();
    ASSERT_EQ(sent.size(), 1u);
    // The sent record's text comes back as Bob's public line, so the receiving side renders
    // exactly what was sent.
    Receive(ChatFrame(0, kBob, 0, winplat::AnsiToWide(ChatRecordText(sent[0].record))));
    InvalidateRect(room->GetHWND(), nullptr, FALSE);
    PumpPending();
    const QImage received = winplat::GrabWindowImage(room->GetHWND());
    SaveShot(received, "one_size.png");
    const int lineHeight = inkHeight(received, room->m_pPubTextOut->GetPos());
    EXPECT_GT(lineHeight, 0) << "no received line on screen";
    // One pixel of slack between the typed height and the received height.
    EXPECT_NEAR(typedHeight, lineHeight, 1);
}

TEST_F(RoomChatTest, PickerPicksGoToTheRoomInputAndToNobodyOnceTheRoomIsGone) {
    // Opening the picker from the room makes the room its receiver.
    room->ShowChatEmotion();
    CWndChatEmotion* picker = CWndChatEmotion::Instance();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetReceiver(), static_cast<IEmoReceiver*>(room));
    bool cancel = false;
    picker->BeforeNavigate2(nullptr, L"clickemotion:12.gif", 0, nullptr, nullptr, nullptr, cancel);
    EXPECT_EQ(room->GetChatInput().GetContent(), L"[$12$]");
    // Destroying the room must clear the picker's receiver; the click and the deactivation that
    // follow are then made against a picker with no receiver.
    DestroyWindow(room->GetHWND());
    PumpPending();
    EXPECT_EQ(GetRegisteredRoomWindow(), nullptr);
    EXPECT_EQ(picker->GetReceiver(), nullptr);
    picker->BeforeNavigate2(nullptr, L"clickemotion:3.gif", 0, nullptr, nullptr, nullptr, cancel);
    SendMessageW(picker->GetHWND(), WM_ACTIVATE, WA_INACTIVE, 0);
}

}  // namespace
