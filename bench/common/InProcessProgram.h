// The program's entry run in-process against a local world, as bench_logon and
// bench_idle drive it: a laid-out program folder of its own, and the entry's loop
// taking scripted steps from a thread timer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fenlo/UIlib.h"

namespace inprocess {

// The kernel's window table (0 logon, 1 lobby, 2 room).
void** WindowTable();

// A click at the middle of a control, as the layer posts one.
void Click(HWND hwnd, DuiLib::CControlUI* control);

// A fresh folder under the temporary folder; empty when none could be made.
std::string MakeTempDir(const char* name);

// Lays out the data files of the built program folder in `to` with `configuration`
// (the world's globalconf text, its own ports in it) as its globalconf.ini, points the
// module path there and the home and configuration folders at `home`.
bool SetUpProgram(const std::string& to, const std::string& home, const std::string& configuration,
                  const std::string& worldUrl);

// Runs the entry (WinMain) with `steps` taken one per tick of a thread timer until
// each returned true, then on until the entry ends; the entry's result.
int RunEntry(std::vector<std::function<bool()>>& steps);

// The logon window's first step: when it is ready, types the account and password
// and clicks the logon button.
bool ClickLogon(const wchar_t* account, const wchar_t* password);

}  // namespace inprocess
