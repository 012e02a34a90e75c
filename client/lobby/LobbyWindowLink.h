// The lobby window's side of app/LobbyLink.h: each method asks the registered lobby
// window (CWndLobby::Current) and does nothing without one.
#pragma once

#include "app/LobbyLink.h"

// The one instance, for the program's wiring to install.
LobbyLinkT& LobbyWindowLink();
