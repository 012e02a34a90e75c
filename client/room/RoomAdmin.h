// The room's administration by the local user: managers appointed and dismissed, a
// member's address asked for, kicked out or put on a black list, and whether he may
// open the room settings. Each action asks its one privilege through the room
// context and tells a refusal on the room's hint line.
#pragma once

class CUserObj;
class IRoomContext;

class RoomAdmin {
public:
    explicit RoomAdmin(IRoomContext& room) : m_room(room) {}

    // Kind 1 a manager, 2 a temporary manager.
    void Appoint(int userId, int kind);
    void Dismiss(int userId);
    // The selected user (null: none) of the user menus.
    void SeeAddress(CUserObj* user);
    void KickOut(CUserObj* user);
    // This room's black list, or the site's (every room).
    void BlackList(int userId, bool everyRoom);
    // Whether the local user may open the room settings; false (told) when not.
    bool MayOpenSettings();

private:
    void SendPriority(int myId, int targetId, int operation, int kind);

    IRoomContext& m_room;
};
