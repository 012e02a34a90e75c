// The places of the room window that follow its size, for the two-program test: the
// panes grow with the window, and the video zone's height with them moves the chat
// pane below it. The program logs the sizes it laid the zone out for.
#pragma once

#include <QRect>

#include <array>
#include <optional>
#include <string>

namespace twoprograms {

// From the room window's top left.
struct RoomLayout {
    std::array<QRect, 3> pictures;  // the video of the three public panes
    int chatTop = 0;                // the chat pane's first row

    // The three pictures together.
    QRect PaneZone() const { return pictures[0].united(pictures[2]); }
};

// The layout of the program's last "zone-width:Z,w=W,h=H" line in `log`; none when it
// logged no such line.
std::optional<RoomLayout> RoomLayoutFromLog(const std::string& log);

}  // namespace twoprograms
