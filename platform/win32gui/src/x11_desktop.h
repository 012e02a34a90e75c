// What the X desktop is asked and told about the program's top-level windows: whether
// a window manager runs, which windows a task bar lists, and the icon each one shows.
// Without an X display (offscreen) no window manager runs and there is nothing to tell.
#pragma once

class QRect;
class QWidget;

namespace winplat {

// True while a window manager runs on the display: the root names its check window,
// and that window names itself again, so a manager that has ended answers false.
bool WindowManagerRuns();

// Where the X server has a top-level window now, in screen coordinates: Qt's geometry
// may still hold a move or resize the window manager has not carried out. False
// without an X window for it.
bool ScreenGeometry(QWidget* w, QRect* out);

// Installed once with the application: every top-level window, as it is shown and
// before the X server maps it, is kept out of the task bar where Windows would give it
// no button of its own (a window with an owner, a tool window) and gets the program's
// icon where it has none of its own.
void InstallDesktopHints();

}  // namespace winplat
