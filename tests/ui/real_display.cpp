/*
 * Helpers for tests that run on a real X display. They start command-line tools for clicks and
 * typing, and they read the X server's view of windows over Qt's own xcb connection so it can be
 * compared with what the program believes. Stacking is judged from the root's children after each
 * window is climbed to its top-level frame, so a reparenting window manager's frames are counted.
 * WindowManager starts openbox and waits until it manages a probe window. RecordingWindowManager
 * takes the root's substructure redirect itself on a connection of its own and carries out or
 * refuses map and configure requests, counting restacks and x moves per window; Serve or Refuse
 * must be called again and again while the program waits, because redirected requests are held
 * until one of them polls.
 */
#include "real_display.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "win32/loop.h"
#include "win32gui/qt_bridge.h"

// Handed to posix_spawnp so that every spawned tool inherits this process's environment, including
// the DISPLAY it must use.
extern char** environ;

namespace realdisplay {

// Only the exact value "1" turns the real-display tests on; unset, empty, "true" or "0" all leave
// them off.
bool Wanted() {
    const char* want = std::getenv("MIVORA_REAL_DISPLAY");
    return want && std::string(want) == "1";
}

// A visible widget is not enough: its QWindow must also be exposed, which Qt reports only once the
// server has mapped the window and it can be drawn.
bool OnScreen(HWND hwnd) {
    QWidget* w = winplat::WidgetOf(hwnd);
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// The arguments come by value so that their strings can be written through the char* pointers argv
// needs. argv[0] is looked up in PATH and no shell is involved. The call blocks until the tool
// ends and returns its exit status, or -1 if it could not be started or did not exit normally.
int RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Moves the pointer to absolute screen coordinates, then clicks the given X button number; 0 means
// xdotool reported success.
int ClickScreen(POINT pt, int button) {
    return RunTool({"xdotool", "mousemove", std::to_string(pt.x), std::to_string(pt.y), "click",
                    std::to_string(button)});
}

// The text goes to xdotool as a single argument, so its spaces survive; delayMs is the pause
// between keys.
int TypeText(const std::string& text, int delayMs) {
    return RunTool({"xdotool", "type", "--delay", std::to_string(delayMs), text});
}

namespace {

// Only the sizes of the root control and the client area are compared, not their positions. A
// window whose controls have no root counts as laid out.
bool LaidOutForItsSize(HWND hwnd, DuiLib::CControlUI* control) {
    DuiLib::CPaintManagerUI* pm = control ? control->GetManager() : nullptr;
    DuiLib::CControlUI* root = pm ? pm->GetRoot() : nullptr;
    if (!root) return true;  // nothing to compare with
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT& laid = root->GetPos();
    return laid.right - laid.left == client.right - client.left &&
           laid.bottom - laid.top == client.bottom - client.top;
}

}  // namespace

// The control's rect is in the window's client coordinates; only its top-left is moved to the
// screen, and the size is kept. Example: a control at (10,20)-(110,60) in a window whose client
// origin is at (100,100) gives QRect(110,120,100,40). A null control is not allowed here.
QRect ScreenRectOf(HWND hwnd, DuiLib::CControlUI* control) {
    RECT rc = control->GetPos();
    POINT tl{rc.left, rc.top};
    ClientToScreen(hwnd, &tl);
    return QRect(tl.x, tl.y, rc.right - rc.left, rc.bottom - rc.top);
}

int ClickControl(HWND hwnd, DuiLib::CControlUI* control, int button) {
    // The point comes from where the program believes its window is; a loaded X server
    // may not have moved it there yet, and the click would land on whatever lies there.
    // Nor may the controls be laid out yet for a size the window just took (a maximise
    // at start-up), and the point would be a place of the old layout.
    // A control added a moment ago has no place at all until the next paint.
    // A point guessed from a place that never came would click whatever lies there
    // and the test would fail later, somewhere else: no click, and say why.
    if (!control) {
        std::fprintf(stderr, "ClickControl: no control to click\n");
        return kNotClicked;
    }
    // All three conditions are checked again on every poll, because a move, a resize or a paint
    // can arrive in any order; the wait ends after kLoadedSettleMs.
    const bool ready = winplat::PumpMessagesUntil(
        [&] {
            return !IsRectEmpty(&control->GetPos()) && PlaceAgreed(hwnd) &&
                   LaidOutForItsSize(hwnd, control);
        },
        kLoadedSettleMs);
    if (!ready) {
        // Each condition is evaluated again as it stands at the timeout, so the message shows
        // which of them was still unmet.
        std::fprintf(stderr,
                     "ClickControl: not clicked after %d ms: the control %s, the window %s "
                     "where the program believes it is, the layout %s for the window's size\n",
                     kLoadedSettleMs,
                     IsRectEmpty(&control->GetPos()) ? "has no place" : "is placed",
                     PlaceAgreed(hwnd) ? "is" : "is not",
                     LaidOutForItsSize(hwnd, control) ? "is" : "is not");
        return kNotClicked;
    }
    const QRect r = ScreenRectOf(hwnd, control);
    // QRect::center rounds down over inclusive edges: QRect(110,120,100,40) is clicked at
    // (159,139).
    return ClickScreen(POINT{r.center().x(), r.center().y()}, button);
}

QImage GrabScreen() {
    // grabWindow(0) grabs the whole primary screen, not one window.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The file path is artifactDir and name joined directly, so artifactDir must end with a separator.
// The shot is returned whether or not the save succeeded.
QImage GrabScreen(const char* artifactDir, const char* name) {
    QImage shot = GrabScreen();
    QDir().mkpath(QString::fromUtf8(artifactDir));
    shot.save(QString::fromUtf8(artifactDir) + QString::fromUtf8(name) + QStringLiteral(".png"));
    return shot;
}

// The screen counts as settled after kStillGrabs grabs in a row, each equal to the one before it
// and taken at least 25 ms apart: five grabs over about 100 ms or more. Any change starts the
// count again. The result is false if timeoutMs runs out first.
bool SettleScreen(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A grab costs milliseconds: one every so often, not one per message handled.
    constexpr auto kBetweenGrabs = std::chrono::milliseconds(25);
    constexpr int kStillGrabs = 4;
    QImage last;
    int still = 0;
    Clock::time_point next = Clock::now();
    return winplat::PumpMessagesUntil(
        [&] {
            // Between grabs the check returns at once, so messages keep being handled while the
            // next grab waits.
            if (Clock::now() < next) return false;
            next = Clock::now() + kBetweenGrabs;
            QImage now = GrabScreen();
            // The first grab has nothing to compare with, so it leaves the count at 0.
            still = !last.isNull() && now == last ? still + 1 : 0;
            last = std::move(now);
            return still >= kStillGrabs;
        },
        timeoutMs);
}

namespace {

// Qt's own connection, taken through its native interface. It is null without a QGuiApplication or
// off the xcb platform, and every caller must then give up.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so a name the server has not seen yet is created rather than failing.
    // XCB_ATOM_NONE comes back only when no reply arrives.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a property (atoms or windows); empty when it is not set.
std::vector<uint32_t> Items(unsigned xwindow, const char* property) {
    xcb_connection_t* c = Connection();
    if (!c || !xwindow) return {};
    // Up to 1024 32-bit units from the start, of any type; a longer property is cut off there.
    const auto cookie =
        xcb_get_property(c, 0, xwindow, Atom(c, property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // A property stored in 8- or 16-bit units gives no items either, just as one that is not set.
    if (!reply || reply->format != 32) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so it is divided by four to count 32-bit items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(items, items + std::max(count, 0));
}

// Parent and children of one X window as the server reports them.
struct Tree {
    unsigned parent = 0;
    std::vector<unsigned> children;  // bottom to top
};

// With no connection or no reply (a window already destroyed, say), the parent is 0 and there are
// no children.
Tree QueryTree(unsigned xwindow) {
    Tree t;
    xcb_connection_t* c = Connection();
    if (!c) return t;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, xwindow), nullptr), &std::free);
    if (!reply) return t;
    t.parent = reply->parent;
    const xcb_window_t* kids = xcb_query_tree_children(reply.get());
    t.children.assign(kids, kids + xcb_query_tree_children_length(reply.get()));
    return t;
}

}  // namespace

// The root of the first screen in the connection setup, or 0 without a connection.
unsigned RootWindow() {
    xcb_connection_t* c = Connection();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

// 0 when the handle has no widget or the widget has no QWindow.
unsigned XWindowOf(HWND hwnd) {
    QWidget* w = winplat::WidgetOf(hwnd);
    return w && w->windowHandle() ? static_cast<unsigned>(w->windowHandle()->winId()) : 0;
}

// Compares the server's idea of the window's origin, translated to the root, with Qt's
// mapToGlobal. They differ while a move is still pending or after a window manager has placed the
// window elsewhere.
bool PlaceAgreed(HWND hwnd) {
    QWidget* w = winplat::WidgetOf(hwnd);
    xcb_connection_t* c = Connection();
    const unsigned xwindow = XWindowOf(hwnd);
    if (!w || !c || !xwindow) return false;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xwindow, RootWindow(), 0, 0), nullptr),
        &std::free);
    return reply && QPoint(reply->dst_x, reply->dst_y) == w->window()->mapToGlobal(QPoint(0, 0));
}

// The size comes from get_geometry and the position from translation to the root; if either reply
// is missing, an empty QRect is returned.
QRect ScreenGeometry(unsigned xwindow) {
    xcb_connection_t* c = Connection();
    if (!c || !xwindow) return QRect();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xwindow), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xwindow, RootWindow(), 0, 0), nullptr),
        &std::free);
    if (!size || !at) return QRect();
    return QRect(at->dst_x, at->dst_y, size->width, size->height);
}

// Climbs parents to the ancestor that is a direct child of the root: a reparenting manager's
// frame, or the window itself on a bare display. It gives 0 for window 0, for the root itself,
// when a query fails, or after 16 levels.
unsigned TopFrameOf(unsigned xwindow) {
    const unsigned root = RootWindow();
    for (int depth = 0; xwindow && depth < 16; ++depth) {
        const unsigned parent = QueryTree(xwindow).parent;
        if (parent == root || !parent) return parent ? xwindow : 0;
        xwindow = parent;
    }
    return 0;
}

// The root's children come bottom to top, so a later position means higher in the stack. The
// result is false when either frame is missing or unlisted, or when both windows share one frame.
bool StackedAbove(HWND upper, HWND lower) {
    const unsigned a = TopFrameOf(XWindowOf(upper)), b = TopFrameOf(XWindowOf(lower));
    if (!a || !b || a == b) return false;
    const std::vector<unsigned> order = QueryTree(RootWindow()).children;
    const auto at = std::find(order.begin(), order.end(), a);
    const auto bt = std::find(order.begin(), order.end(), b);
    return at != order.end() && bt != order.end() && at > bt;
}

// Each item is read as an atom and named. Atoms that get no reply are skipped, so the list can be
// shorter than the property. Without a connection, Items is empty and no name is asked for.
std::vector<std::string> AtomNames(unsigned xwindow, const char* property) {
    std::vector<std::string> names;
    xcb_connection_t* c = Connection();
    for (uint32_t atom : Items(xwindow, property)) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr), &std::free);
        if (reply)
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

// The same 32-bit items, read as window ids.
std::vector<unsigned> WindowList(unsigned xwindow, const char* property) {
    const std::vector<uint32_t> items = Items(xwindow, property);
    return std::vector<unsigned>(items.begin(), items.end());
}

// Reads at most one 256 by 256 image and returns only the first image in the property. An icon
// wider or taller than that, or one whose pixels were not all read, gives an empty image.
QImage WindowIcon(unsigned xwindow) {
    xcb_connection_t* c = Connection();
    if (!c || !xwindow) return QImage();
    // Width, height, then that many ARGB pixels: the first size is enough.
    constexpr uint32_t kMostItems = 2 + 256 * 256;
    const auto cookie =
        xcb_get_property(c, 0, xwindow, Atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, kMostItems);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return QImage();
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const size_t count = static_cast<size_t>(xcb_get_property_value_length(reply.get())) / 4;
    // The header must claim no more pixels than were read: a 16 by 16 icon needs at least 2 + 256
    // = 258 items.
    if (count < 2 || items[0] == 0 || items[1] == 0 || items[0] > 256 || items[1] > 256 ||
        count - 2 < size_t{items[0]} * items[1])
        return QImage();
    const int w = static_cast<int>(items[0]), h = static_cast<int>(items[1]);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, items[2 + y * w + x]);
    return image;
}

// Sends the EWMH _NET_WM_STATE client message to the root: action 1 adds and 0 removes one or two
// states. Only a running window manager acts on it, so true means it was sent, not that the state
// changed.
bool RequestNetWmState(unsigned xwindow, bool add, const char* first, const char* second) {
    xcb_connection_t* c = Connection();
    const unsigned root = RootWindow();
    if (!c || !root || !xwindow) return false;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = xwindow;
    m.type = Atom(c, "_NET_WM_STATE");
    m.data.data32[0] = add ? 1 : 0;
    m.data.data32[1] = Atom(c, first);
    m.data.data32[2] = second ? Atom(c, second) : 0;
    m.data.data32[3] = 2;  // from a pager
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
    return true;
}

// pid_ at or below 0 means nothing is running. SIGTERM, then a blocking wait reaps the process
// before the display is used again.
WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

// The loop runs up to and including dirs.size(), so the last entry is checked too: "/usr/bin:/bin"
// checks both directories. Empty entries are skipped and never mean the current directory.
bool WindowManager::Installed() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && access((dir + "/openbox").c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

bool WindowManager::Start(std::string* why) {
    if (!Installed()) {
        if (why) *why = "openbox is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    xcb_connection_t* c = Connection();
    if (!c) {
        if (why) *why = "no X connection";
        return false;
    }
    // An openbox that ends at once (it has on a loaded machine, saying nothing) is
    // started again, a few times, before the display is taken for one it cannot manage.
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        char program[] = "openbox";
        char noSession[] = "--sm-disable";
        char* argv[] = {program, noSession, nullptr};
        pid_t pid = -1;
        // A failed spawn is not retried; only an openbox that starts and then ends is.
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            if (why) *why = "openbox could not be started";
            return false;
        }
        pid_ = pid;
        bool ended = false;
        // openbox names its check window on the root early and reads its settings and
        // theme after: it manages windows once a window of ours mapped now shows in its
        // list.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 8, 8, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const bool up = winplat::PumpMessagesUntil(
            [&] {
                // Reaping here means this openbox has ended. pid_ is then cleared below so that
                // the destructor does not signal or wait for a pid already reaped.
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    ended = true;
                    return true;
                }
                const std::vector<unsigned> check =
                    WindowList(RootWindow(), "_NET_SUPPORTING_WM_CHECK");
                if (check.empty() || check[0] == 0) return false;
                xcb_map_window(c, probe);
                xcb_flush(c);
                const std::vector<unsigned> clients = WindowList(RootWindow(), "_NET_CLIENT_LIST");
                return std::find(clients.begin(), clients.end(), probe) != clients.end();
            },
            30000);
        // The probe is destroyed whether or not openbox came up.
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        if (up && !ended) return true;
        if (ended) pid_ = -1;
        if (why)
            *why = "openbox did not take over the screen (try " + std::to_string(attempt) + " of " +
                   std::to_string(kTries) + (ended ? ": it ended)" : ")");
        if (!ended) return false;  // still running but not managing: another try would clash
    }
    return false;
}

RecordingWindowManager::~RecordingWindowManager() {
    // The check property and window are removed only when this manager created them.
    if (!c_) return;
    if (check_) {
        xcb_delete_property(c_, RootWindow(), Atom(c_, "_NET_SUPPORTING_WM_CHECK"));
        xcb_destroy_window(c_, check_);
    }
    // Closing the connection gives the redirect back.
    xcb_disconnect(c_);
}

bool RecordingWindowManager::Start(std::string* why) {
    // A connection of its own keeps this manager's events and its redirect apart from Qt's.
    // xcb_connect always returns an object, so its error state is checked instead, and the
    // destructor disconnects it either way.
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
        if (why) *why = "no X connection of its own";
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // Only one client may select SubstructureRedirect on the root, so this checked request fails
    // exactly when another window manager holds it.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> refused(
        xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, screen->root, XCB_CW_EVENT_MASK, events)),
        &std::free);
    if (refused) {
        if (why) *why = "another window manager holds the display";
        return false;
    }
    // A named manager sets _NET_SUPPORTING_WM_CHECK on the root and on its own check window, both
    // pointing to that window, so a client looking for an EWMH window manager finds one. An
    // unnamed one still redirects every request, yet the display looks bare.
    if (named_) {
        check_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        const xcb_atom_t atom = Atom(c_, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {screen->root, static_cast<xcb_window_t>(check_)})
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, on, atom, XCB_ATOM_WINDOW, 32, 1,
                                &check_);
    }
    xcb_flush(c_);
    return true;
}

// Drains every queued event without blocking. Map requests are granted, and configure requests are
// carried out unchanged while their restacks and x values are recorded per window.
void RecordingWindowManager::Serve() {
    if (!c_) return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(raw, &std::free);
        // The top bit marks an event sent with SendEvent; it is masked off so that such events are
        // handled like real ones.
        switch (e->response_type & 0x7F) {
            case XCB_MAP_REQUEST:
                xcb_map_window(c_, reinterpret_cast<xcb_map_request_event_t*>(raw)->window);
                break;
            case XCB_CONFIGURE_REQUEST: {
                const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(raw);
                // The values in the order of their bits in the mask.
                const struct {
                    uint16_t bit;
                    uint32_t value;
                } fields[] = {
                    {XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(r->x)},
                    {XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(r->y)},
                    {XCB_CONFIG_WINDOW_WIDTH, r->width},
                    {XCB_CONFIG_WINDOW_HEIGHT, r->height},
                    {XCB_CONFIG_WINDOW_BORDER_WIDTH, r->border_width},
                    {XCB_CONFIG_WINDOW_SIBLING, r->sibling},
                    {XCB_CONFIG_WINDOW_STACK_MODE, r->stack_mode},
                };
                std::vector<uint32_t> values;
                // Values must follow the order of their mask bits: a mask of X and WIDTH gives {x,
                // width}.
                for (const auto& f : fields)
                    if (r->value_mask & f.bit) values.push_back(f.value);
                xcb_configure_window(c_, r->window, r->value_mask, values.data());
                // Every request with a stack mode counts, even when it leaves the order as it was.
                if (r->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) ++restacks_[r->window];
                if (r->value_mask & XCB_CONFIG_WINDOW_X) moves_[r->window].push_back(r->x);
                break;
            }
            default:
                break;
        }
    }
    xcb_flush(c_);
}

// Writes the state property directly, as a window manager reports it: both maximised atoms, or an
// empty list when maximised is false. The window's size is not touched.
void RecordingWindowManager::ReportMaximised(unsigned xwindow, bool maximised) {
    if (!c_) return;
    const xcb_atom_t states[] = {Atom(c_, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                 Atom(c_, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, xwindow, Atom(c_, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, maximised ? 2 : 0, states);
    xcb_flush(c_);
}

// Maps windows as Serve does, but answers each configure request with a synthetic ConfigureNotify
// of the window's present place and size instead of carrying it out. A request whose window can no
// longer be queried is dropped without a notice and is not counted.
int RecordingWindowManager::Refuse() {
    if (!c_) return 0;
    int refused = 0;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(raw, &std::free);
        const int type = e->response_type & 0x7F;
        if (type == XCB_MAP_REQUEST) {
            xcb_map_window(c_, reinterpret_cast<xcb_map_request_event_t*>(raw)->window);
            continue;
        }
        if (type != XCB_CONFIGURE_REQUEST) continue;
        const xcb_window_t window = reinterpret_cast<xcb_configure_request_event_t*>(raw)->window;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr), &std::free);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(
                c_, xcb_translate_coordinates(c_, window, screen->root, 0, 0), nullptr),
            &std::free);
        if (!size || !at) continue;
        // The synthetic notice a window manager owes a request it does not carry out.
        xcb_configure_notify_event_t n{};
        n.response_type = XCB_CONFIGURE_NOTIFY;
        n.event = window;
        n.window = window;
        n.x = at->dst_x;
        n.y = at->dst_y;
        n.width = size->width;
        n.height = size->height;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&n));
        ++refused;
    }
    xcb_flush(c_);
    return refused;
}

// 0 for a window that never asked to restack.
int RecordingWindowManager::Restacks(unsigned xwindow) const {
    const auto it = restacks_.find(xwindow);
    return it == restacks_.end() ? 0 : it->second;
}

// True if any recorded request, not just the last one, asked for this x.
bool RecordingWindowManager::MovedTo(unsigned xwindow, int x) const {
    const auto it = moves_.find(xwindow);
    return it != moves_.end() &&
           std::find(it->second.begin(), it->second.end(), x) != it->second.end();
}

}  // namespace realdisplay
