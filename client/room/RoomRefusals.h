// The room's one refusal policy: each check tells the user why on the hint line and
// answers true when the action stops there. The parts of the room call these instead
// of repeating the guest, balance, self and privilege tests with their texts.
#pragma once

#include <cstdint>

#include "app/RoomActions.h"

class CUserObj;
class IRoomContext;

namespace refusal {

extern const wchar_t kGuestHint[];
extern const wchar_t kNoMoneyHint[];

// The local user is a guest; without a session everything stops, untold.
bool Guest(IRoomContext& room);
// The local user's balance is below `total`.
bool Short(IRoomContext& room, int64_t total, const wchar_t* hint = kNoMoneyHint);
// The target is the local user himself.
bool Self(IRoomContext& room, int targetId, const wchar_t* hint);
// The local user may not do the action (over `target`, when one is named).
bool Denied(IRoomContext& room, RoomAction action, CUserObj* target = nullptr);

}  // namespace refusal
