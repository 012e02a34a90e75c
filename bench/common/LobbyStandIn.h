// The lobby the room benchmarks enter rooms from: the kernel's session with a local
// user, the stand-in servers' host as the trusted lobby server, the program's wiring.
#pragma once

class CCommKernelData;
class CWndLobby;

namespace lobbystandin {

// Logs `userId` on in the kernel's session (alias "me", level 5); the session's data.
CCommKernelData* LogOn(int userId);

// Opens the lobby of the session LogOn made.
CWndLobby* Open();

// Leaves the room, closes the lobby, pumps for `pumpMs` and keeps only the local user.
void Close(CWndLobby* lobby, int pumpMs);

}  // namespace lobbystandin
