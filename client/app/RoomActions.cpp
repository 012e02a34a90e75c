/*
 * Decides each privileged room action from one table of rules. Each row names an action, the
 * privilege ids of which any one grants it, whether the check is made over a target member, and
 * whether holding the privilege means being kept from the action. RuleOf finds a row by walking
 * the table, Holds asks the privilege manager about each listed id in turn, and MayDo inverts the
 * answer for restriction rows. The one-argument MayDo takes the manager and the local user from
 * the kernel data.
 */
#include "app/RoomActions.h"

#include <iterator>

#include "controls/KernelData.h"
#include "model/PrivilegeIds.h"
#include "model/UserMVManager.h"
#include "session/CommKernelData.h"

namespace {

// Rows that list fewer than three ids are zero-filled by aggregate initialisation, which supplies
// the 0 that ends the list. RoomSettings is granted by any of three ids. Only LongChatLine is a
// restriction row, and only CarryOntoMic, KickOut and SeeUserIp are checked over a target.
const RoomActionRule kRules[] = {
    {RoomAction::PrivateChat, "私聊", {PRIV_PRIVATE_CHAT}, false, false},
    {RoomAction::Loudspeaker, "小喇叭", {PRIV_LOUDSPEAKER}, false, false},
    {RoomAction::VipMicVideo, "打开VIP麦", {PRIV_VIP_MIC_VIDEO}, false, false},
    {RoomAction::SecretVideoUnasked,
     "secret microphone video unasked",
     {PRIV_PRIVATE_VIDEO_SPECTATOR},
     false,
     false},
    {RoomAction::ExchangeBeans, "积分兑换", {PRIV_EXCHANGE_FIRST}, false, false},
    {RoomAction::CoinTransfer, "金币转帐", {PRIV_EXCHANGE_SECOND}, false, false},
    {RoomAction::RoomSettings,
     "房间设置",
     {PRIV_ROOM_BASE_INFO, PRIV_ROOM_OP_STATUS, PRIV_ROOM_CREATOR},
     false,
     false},
    {RoomAction::RoomStatus, "room status and texts", {PRIV_ROOM_OP_STATUS}, false, false},
    {RoomAction::SeatOnPublicMic, "seat on a public mic", {PRIV_ROOM_OP_STATUS}, false, false},
    {RoomAction::Announcement, "公告", {PRIV_ANNOUNCEMENT}, false, false},
    {RoomAction::TakePublicMic, "上公麦", {PRIV_ASK_PUBLIC_MIC}, false, false},
    {RoomAction::TakeVipMic, "上VIP麦", {PRIV_ASK_PRIVATE_MIC}, false, false},
    {RoomAction::TakeSecretMic, "上密麦", {PRIV_ASK_SECRET_MIC}, false, false},
    {RoomAction::RoomBaseInfo, "room base information", {PRIV_ROOM_BASE_INFO}, false, false},
    {RoomAction::RoomCreator, "room creator", {PRIV_ROOM_CREATOR}, false, false},
    {RoomAction::AppointManager, "任命为正式管理", {PRIV_APPOINT_MANAGER}, false, false},
    {RoomAction::AppointTempManager, "任命为临时管理", {PRIV_APPOINT_TEMP_MANAGER}, false, false},
    {RoomAction::SiteBlackList, "全站拉黑", {PRIV_SITE_BLACKLIST}, false, false},
    {RoomAction::JoinWaitQueue, "排麦", {PRIV_JOIN_WAIT_MIC}, false, false},
    {RoomAction::OrderWaitQueue, "queue order", {PRIV_WAIT_MIC_OPERATION}, false, false},
    {RoomAction::LongChatLine, "chat over 20 characters", {PRIV_CHAT_LIMIT_20}, false, true},
    {RoomAction::ForbidCarryOntoMic, "禁止被抱上麦", {PRIV_FORBID_CARRY_OPTION}, false, false},
    {RoomAction::RoomMedia, "room media servers", {PRIV_ROOM_MEDIA_SETTINGS}, false, false},
    {RoomAction::PublicMicType, "public mic type", {PRIV_PUBLIC_MIC_STATE}, false, false},
    {RoomAction::CarryOntoMic, "抱上公麦", {PRIV_INVITE_TO_PUBLIC_MIC}, true, false},
    {RoomAction::KickOut, "踢出房间", {PRIV_KICK_OUT}, true, false},
    {RoomAction::SeeUserIp, "查看用户IP地址", {PRIV_SEE_USER_IP}, true, false},
};

// Stops at the first 0 or after three ids and answers true at the first one held. For RoomSettings
// and an actor who holds only PRIV_ROOM_CREATOR, the first two checks fail and the third succeeds.
bool Holds(CUserMVManager& rights, const RoomActionRule& rule, CUserObj* actor, CUserObj* target) {
    for (short id : rule.privileges) {
        if (id == 0) break;
        if (rule.overTarget ? rights.CheckPrivilege(id, actor, target)
                            : rights.CheckPrivilege(id, actor))
            return true;
    }
    return false;
}

}  // namespace

// count may be null. The returned pointer is the static table itself.
const RoomActionRule* RoomActionRules(size_t* count) {
    if (count) *count = std::size(kRules);
    return kRules;
}

// An action without a row is decided by row 0, the PrivateChat rule.
const RoomActionRule& RuleOf(RoomAction action) {
    for (const RoomActionRule& rule : kRules)
        if (rule.action == action) return rule;
    // Every action has its row; the table test holds that.
    return kRules[0];
}

// A missing manager, actor or needed target leaves held false, which a restriction row turns into
// true. For LongChatLine, an actor holding PRIV_CHAT_LIMIT_20 gets false and may not send lines
// over 20 characters.
bool MayDo(CUserMVManager* rights, RoomAction action, CUserObj* actor, CUserObj* target) {
    const RoomActionRule& rule = RuleOf(action);
    const bool held =
        rights && actor && (!rule.overTarget || target) && Holds(*rights, rule, actor, target);
    return rule.heldByThoseRestricted ? !held : held;
}

bool MayDo(RoomAction action, CUserObj* target) {
    CCommKernelData* data = KernelData();
    // Without kernel data this returns what the other overload returns when nothing is held. A
    // null local user is handled by that overload.
    if (!data) return RuleOf(action).heldByThoseRestricted;
    return MayDo(data->m_pUserMVManager, action, data->GetLocalUser(), target);
}
