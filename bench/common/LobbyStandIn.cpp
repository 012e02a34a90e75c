/*
 * Sets up the kernel's session and lobby for the room benchmarks. LogOn creates the kernel's data
 * on first use and adds a fresh local user. Open fills the lobby server table and creates the
 * lobby window. Close tears the window down and leaves the user list holding only the local user.
 * Open reads the data LogOn prepared, so LogOn must come first.
 */
#include "LobbyStandIn.h"

#include <cstring>

#include "app/EntryWindows.h"
#include "kernel/CommKernel.h"
#include "lobby/WndLobby.h"
#include "model/UserManager.h"
#include "program/ProgramWiring.h"
#include "session/CommKernelData.h"
#include "win32/loop.h"

namespace lobbystandin {

CCommKernelData* LogOn(int userId) {
    CCommKernel* k = CCommKernel::GetInstance();
    // Initialises only on first use; later calls reuse the same session.
    if (!k->m_pData || !k->m_pData->m_pUserManager) {
        k->init(nullptr);
        k->m_pData->init();
    }
    CCommKernelData* d = k->m_pData;
    d->m_LocalUser = CUserObj();
    d->m_LocalUser.userId = userId;
    d->m_LocalUser.alias = "me";
    d->m_LocalUser.levels[0] = 5;
    d->m_pUserManager->AddUser(&d->m_LocalUser);
    return d;
}

CWndLobby* Open() {
    CCommKernelData* d = CCommKernel::GetInstance()->m_pData;
    // The stand-ins' host is the configured lobby server, as a session's table holds
    // it: the lobby joins rooms on trusted gates only.
    std::memset(d->m_pLobbySvrTable, 0, sizeof(tag_ServerAddr) * kServerTableSize);
    std::strcpy(d->m_pLobbySvrTable[0].szHost, "127.0.0.1");
    InstallProgramWiring();
    CreateLobbyWindow(L"lobby");
    return CWndLobby::Current();
}

void Close(CWndLobby* lobby, int pumpMs) {
    CCommKernel* k = CCommKernel::GetInstance();
    if (lobby) {
        lobby->LeaveCurrentRoom();
        ::DestroyWindow(lobby->GetHWND());
        k->m_pWndTable[1] = nullptr;
    }
    // The predicate never holds, so this pumps messages for the full pumpMs.
    winplat::PumpMessagesUntil([] { return false; }, pumpMs);
    k->m_pData->m_pUserManager->ClearData();
    k->m_pData->m_pUserManager->AddUser(&k->m_pData->m_LocalUser);
}

}  // namespace lobbystandin
