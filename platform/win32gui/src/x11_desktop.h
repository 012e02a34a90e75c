// What the X desktop is asked about the program's top-level windows: whether a window
// manager runs. Without an X display (offscreen) no window manager runs.
#pragma once

namespace winplat {

// True while a window manager runs on the display: the root names its check window,
// and that window names itself again, so a manager that has ended answers false.
bool WindowManagerRuns();

}  // namespace winplat
