// Who may do what in a room: every privileged room action with the privilege that
// decides it. The privilege manager answers, through the edition's rules; the windows
// ask here, one call per action, so that each action is decided in one place.
#pragma once

#include <cstddef>

class CUserMVManager;
class CUserObj;

enum class RoomAction {
    PrivateChat,
    Loudspeaker,
    VipMicVideo,         // the video of a member on a VIP microphone
    SecretVideoUnasked,  // a requester let into a secret microphone's video unasked
    ExchangeBeans,       // beans to coins
    CoinTransfer,        // coins to another account
    RoomSettings,        // opening the room settings
    RoomStatus,          // run state, notices and programme
    SeatOnPublicMic,     // putting a member on a chosen public microphone
    Announcement,
    TakePublicMic,
    TakeVipMic,
    TakeSecretMic,
    RoomBaseInfo,
    RoomCreator,  // the base information with another creator
    AppointManager,
    AppointTempManager,
    SiteBlackList,
    JoinWaitQueue,
    OrderWaitQueue,
    LongChatLine,        // a chat line over 20 characters
    ForbidCarryOntoMic,  // the option that refuses being carried onto a microphone
    RoomMedia,
    PublicMicType,  // a public microphone's type or minutes
    CarryOntoMic,   // carrying a member onto or off a microphone
    KickOut,
    SeeUserIp,
};

struct RoomActionRule {
    RoomAction action;
    const char* name;            // UTF-8, as the README's table names it
    short privileges[3];         // any one of them grants; 0 ends the list
    bool overTarget;             // asked of the actor over a member
    bool heldByThoseRestricted;  // the privilege marks who may not
};

// Every rule, in the README table's order.
const RoomActionRule* RoomActionRules(size_t* count);
const RoomActionRule& RuleOf(RoomAction action);

// Whether `actor` may do it (over `target` when the action names one). False without a
// manager, an actor or a needed target, except for an action that only a privilege
// holder is kept from.
bool MayDo(CUserMVManager* rights, RoomAction action, CUserObj* actor, CUserObj* target = nullptr);
// The local user of the session.
bool MayDo(RoomAction action, CUserObj* target = nullptr);
