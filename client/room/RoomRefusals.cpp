#include "room/RoomRefusals.h"

#include "app/RoomContext.h"
#include "model/UserObj.h"
#include "util/ErrorMessage.h"

namespace refusal {

const wchar_t kGuestHint[] = L"您目前的身份是游客，请注册后重新登录。";
const wchar_t kNoMoneyHint[] = L"您的余额不足，请去充值！";

bool Guest(IRoomContext& room) {
    CUserObj* me = room.Me();
    if (!me) return true;  // no session: nothing to tell
    if (me->levels[0] > 1) return false;
    room.Hint(kGuestHint);
    return true;
}

bool Short(IRoomContext& room, int64_t total, const wchar_t* hint) {
    CUserObj* me = room.Me();
    if (!me) return true;
    if (me->money >= total) return false;
    room.Hint(hint);
    return true;
}

bool Self(IRoomContext& room, int targetId, const wchar_t* hint) {
    CUserObj* me = room.Me();
    if (!me || targetId != me->userId) return false;
    room.Hint(hint);
    return true;
}

bool Denied(IRoomContext& room, RoomAction action, CUserObj* target) {
    if (room.MayDo(action, target)) return false;
    room.Hint(CErrorMessage::m_szErrText[0]);
    return true;
}

}  // namespace refusal
