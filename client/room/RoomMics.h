// The microphones the local user asks for or hands out in the room: his own turn,
// the queue, the public microphones' kinds and holders, invitations up and down. Each
// request checks through the room's refusal policy and its fields' bounds, and goes
// out through the room context; the window keeps the capture graphs and the countdown.
#pragma once

class IRoomContext;

class RoomMics {
public:
    explicit RoomMics(IRoomContext& room) : m_room(room) {}

    // Whether the local user may ask for a microphone of a kind (1 public, 2 private,
    // 4 secret): the room has them open and he holds the privilege. The window builds
    // its capture graphs between this and RequestMine.
    bool MayTake(int kind);
    // The local user's own request for a microphone; nothing while he holds one.
    void RequestMine(int kind, int index);
    void LeaveMine();
    void JoinQueue();
    void OperateQueue(int userId, int occurrence, int operation);
    void InviteUp(int userId, int kind);
    void InviteDown(int userId);
    // A public microphone's kind: minutes of a timed turn, 0 unlimited, -1 manager's,
    // -2 closed.
    void SetPaneKind(int pane, int micType);
    // Nothing for a pane whose microphone is untimed.
    void ExtendPaneTime(int pane, int minutes);
    bool PaneTimed(int pane) const;
    // Puts a member on public microphone `pane` (nothing when he already holds it).
    void PutOnPane(int pane, int userId);

private:
    // The one fill of the microphone-state and public-microphone records.
    void SendMicState(int targetId, int kind, int index);
    void SendPaneChange(int pane, int operation, int value);

    IRoomContext& m_room;
};
