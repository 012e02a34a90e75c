#include "x11_desktop.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host_widget.h"
#include "icon_store.h"

namespace winplat {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Qt's own connection, or null without an X display.
xcb_connection_t* Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a property of that type: at most `most`, none for a window that
// is gone (the error is taken here, not left for Qt to report).
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                            xcb_atom_t type, uint32_t most) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, most), &error),
        &std::free);
    std::free(error);
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(first, first + std::max(0, count));
}

xcb_window_t CheckWindowOf(xcb_connection_t* c, xcb_window_t window) {
    static const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> items = Items(c, window, check, XCB_ATOM_WINDOW, 1);
    return items.empty() ? 0 : items[0];
}

// Whether Windows would give the window a task-bar button of its own.
bool Listed(QWidget* w) {
    if (auto* host = dynamic_cast<HostWidget*>(w)) {
        const HWND hwnd = host->hwnd();
        const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
        if (ex & WS_EX_APPWINDOW) return true;
        return !(ex & WS_EX_TOOLWINDOW) && !GetWindow(hwnd, GW_OWNER);
    }
    // The layer's stock dialogs (message box, font and colour choosers) belong to the
    // window they were opened over.
    const QWindow* window = w->windowHandle();
    return !w->parentWidget() && !(window && window->transientParent()) &&
           w->windowType() != Qt::Tool;
}

// Adds or removes the task bar's "skip" state of a window the X server has not mapped
// yet; at the map the window manager takes it, and Qt keeps what it finds there.
void MarkTaskBarEntry(QWidget* w, bool listed) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    static const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    static const xcb_atom_t skip = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const auto window = static_cast<xcb_window_t>(w->winId());
    std::vector<uint32_t> states = Items(c, window, state, XCB_ATOM_ATOM, 64);
    const auto at = std::find(states.begin(), states.end(), skip);
    if ((at == states.end()) == listed) return;
    if (listed)
        states.erase(at);
    else
        states.push_back(skip);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
}

class DesktopHints : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A widget hears of its showing before the X server maps it.
        if (e->type() != QEvent::Show) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow()) return false;
        // Menus and tips bypass the window manager and every task bar.
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        if (w->windowIcon().isNull()) w->setWindowIcon(ProgramIcon());
        MarkTaskBarEntry(w, Listed(w));
        return false;
    }
};

}  // namespace

bool WindowManagerRuns() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    const xcb_window_t check = CheckWindowOf(c, screen->root);
    return check != 0 && CheckWindowOf(c, check) == check;
}

bool ScreenGeometry(QWidget* w, QRect* out) {
    xcb_connection_t* c = Connection();
    QWindow* window = w ? w->windowHandle() : nullptr;
    // Qt's coordinates are the X server's only at a device pixel ratio of one.
    if (!c || !window || !window->handle() || window->devicePixelRatio() != 1.0) return false;
    const xcb_window_t xw = static_cast<xcb_window_t>(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    const auto sizeCookie = xcb_get_geometry(c, xw);
    const auto atCookie = xcb_translate_coordinates(c, xw, screen->root, 0, 0);
    // Errors (a window already gone) are taken here, not left for Qt to report.
    xcb_generic_error_t* sizeError = nullptr;
    xcb_generic_error_t* atError = nullptr;
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, sizeCookie, &sizeError),
                                         &std::free);
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, atCookie, &atError), &std::free);
    std::free(sizeError);
    std::free(atError);
    if (!size || !at) return false;
    *out = QRect(at->dst_x, at->dst_y, size->width, size->height);
    return true;
}

void InstallDesktopHints() {
    static DesktopHints* filter = nullptr;
    if (filter || !qApp) return;
    filter = new DesktopHints;
    qApp->installEventFilter(filter);
}

}  // namespace winplat
