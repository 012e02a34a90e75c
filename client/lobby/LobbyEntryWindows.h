// The logon and lobby windows behind app/EntryWindows.h.
#pragma once

#include "app/EntryWindows.h"

// The one instance, for the program's wiring to install.
EntryWindowsT& LobbyEntryWindows();
