/*
 * Builds the loudspeaker composer from its ChatSenderRow; it differs from the announcement row in
 * class and layout names, price label, price text and last two values.
 */
#include "dialogs/WndSendLaba.h"

namespace {
const ChatSenderRow kRow = {
    {"CWndSendLaba", L"WndSendLaba.xml",
     kMsgCreate | kMsgSize | kMsgNcCalcSize | kMsgNcPaint | kMsgNcHitTest | kMsgNcActivate,
     ScClose::kDefault, Lifetime::kSelfDeleting, false},
    L"labtextprice",
    L"小喇叭价格：可发送200个字,每条收费 10000 Z币!",
    3,
    false};
}  // namespace

CWndSendLaba::CWndSendLaba(IRoomContext& room) : CWndChatSender(kRow, room) {}
