/*
 * Applies the room's chat rules before a line goes out. ChatOpen and MaySendTyped check closed
 * chats, the user's silence and the private-chat privilege, and LengthAllowed caps unprivileged
 * lines at 20 characters. SendLine and SendThankLine build a chat record from the room context and
 * send it. A typed line passes MaySendTyped, LengthAllowed and SendLine in that order.
 */
#include "room/RoomChatSender.h"

#include "app/RoomContext.h"
#include "controls/ChatRecord.h"
#include "controls/HtmlText.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "room/RoomRefusals.h"
#include "util/ErrorMessage.h"

namespace {

constexpr size_t kShortChatChars = 20;
constexpr int kPrivateChatKind = 15;

}  // namespace

bool RoomChatSender::ChatOpen(bool priv) {
    CRoomObj* room = m_room.Room();
    CUserObj* me = m_room.Me();
    if (!room || !me) return false;
    // Closed private chat refuses a private line first; a closed public chat refuses private lines
    // as well.
    if (priv && (room->roomFlags & ROOM_FLAG_PRIVATE_CHAT_CLOSED)) {
        m_room.Hint(L"当前房间关闭了私聊！");
        return false;
    }
    if (room->roomFlags & ROOM_FLAG_PUBLIC_CHAT_CLOSED) {
        m_room.Hint(L"当前房间关闭了公聊！");
        return false;
    }
    // Silence is checked last, so a closed chat is told before it.
    if (me->chatBanned) {
        m_room.Hint(L"您己被禁止发言，请与管理员联系！");
        return false;
    }
    return true;
}

bool RoomChatSender::MaySendTyped(bool priv) {
    if (!ChatOpen(priv)) return false;
    return !(priv && refusal::Denied(m_room, RoomAction::PrivateChat));
}

bool RoomChatSender::LengthAllowed(const std::wstring& text) {
    // Lines of up to 20 characters always pass; e.g. a 25-character line needs the LongChatLine
    // privilege.
    if (text.size() <= kShortChatChars || m_room.MayDo(RoomAction::LongChatLine)) return true;
    m_room.Hint(CErrorMessage::m_szErrText[1]);
    return false;
}

bool RoomChatSender::SendLine(int kind, int targetId, const std::wstring& text,
                              const ChatLines::ChatFont& font) {
    CUserObj* me = m_room.Me();
    if (text.empty() || !me) return false;
    // Welcome replies reach here with kind 15 without MaySendTyped, so the privilege is checked
    // again.
    if (kind == kPrivateChatKind && refusal::Denied(m_room, RoomAction::PrivateChat)) return false;
    if (refusal::Self(m_room, targetId, L"不能对自己聊天!")) return false;
    ChatRecordFields fields;
    fields.roomId = m_room.RoomId();
    fields.sender = me;
    fields.targetId = targetId;
    fields.kind = kind;
    if (CRoomObj* room = m_room.Room()) {
        fields.roomName = room->roomName;
        // The target alias is filled only when the target is found in the room.
        if (CUserObj* target = room->FindUser(targetId)) fields.targetAlias = target->alias;
    }
    tag_CMDRoomChatMsg record;
    // A composed line that does not fit the record is refused with the too-long hint.
    if (!FillChatRecord(record, fields, ChatLines::ComposeChatHtml(text, font))) {
        m_room.Hint(kChatTooLongHint);
        return false;
    }
    m_room.Requests().RoomChat(record);
    // The local echo follows the request, and only for a record that was filled.
    m_room.EchoChat(record);
    return true;
}

void RoomChatSender::SendThankLine(const std::wstring& text) {
    CUserObj* me = m_room.Me();
    if (!me || text.empty()) return;
    ChatRecordFields fields;
    fields.roomId = m_room.RoomId();
    fields.sender = me;
    fields.kind = 1;
    if (CRoomObj* room = m_room.Room()) fields.roomName = room->roomName;
    // The text came through a link address: it is text, not markup.
    tag_CMDRoomChatMsg record;
    // Unlike SendLine, no font markup is composed; the escaped text alone fills the record.
    if (!FillChatRecord(record, fields, HtmlText::EscapeChat(text))) {
        m_room.Hint(kChatTooLongHint);
        return;
    }
    m_room.Requests().RoomChat(record);
}

bool RoomChatSender::MayOpenLoudspeaker() {
    return !refusal::Denied(m_room, RoomAction::Loudspeaker);
}

bool RoomChatSender::MayOpenAnnouncement() {
    return !refusal::Denied(m_room, RoomAction::Announcement);
}
