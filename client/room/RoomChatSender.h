// Chat lines the local user sends from the room: the typed line, quick phrases and
// automatic replies, the thank-you link's line, and the loudspeaker and announcement
// senders' doors. The room's rules (closed chats, a silenced user, who may chat
// privately or send long lines) are checked here, the record filled once, and the line
// sent and echoed through the room context.
#pragma once

#include <string>

#include "room/ChatLines.h"

class IRoomContext;

class RoomChatSender {
public:
    explicit RoomChatSender(IRoomContext& room) : m_room(room) {}

    // Whether a line may go now, to everybody or (priv) privately: the room's chats
    // and the user's silence. False (told) when not.
    bool ChatOpen(bool priv);
    // The typed line's rules besides: the private-chat privilege.
    bool MaySendTyped(bool priv);
    // A user limited to short lines may not send a longer one (told).
    bool LengthAllowed(const std::wstring& text);
    // One line in the user's font: record, request and local echo. False (told when
    // refused) when nothing went out.
    bool SendLine(int kind, int targetId, const std::wstring& text,
                  const ChatLines::ChatFont& font);
    // The thank-you link's line: kind 1 to everybody, its text as text, no echo.
    void SendThankLine(const std::wstring& text);
    // The doors of the loudspeaker and announcement senders.
    bool MayOpenLoudspeaker();
    bool MayOpenAnnouncement();

private:
    IRoomContext& m_room;
};
