#include "room_layout.h"

#include <algorithm>
#include <regex>

namespace twoprograms {
namespace {

// From the skin's room layout: the member column on the left, the title row and the
// room's control row above the video zone, the zone's inset above and below the
// panes, a pane's border and inset, its caption row and its microphone row, and the
// notice row between the zone and the chat pane.
constexpr int kLeftColumn = 220, kZoneTop = 44 + 34, kZoneInset = 10, kPaneEdge = 2, kCaption = 20,
              kMicrophoneRow = 23, kNoticeRow = 24, kChatBorder = 1;

}  // namespace

std::optional<RoomLayout> RoomLayoutFromLog(const std::string& log) {
    static const std::regex line(R"(zone-width:(\d+),w=(\d+),h=(\d+))");
    std::optional<RoomLayout> last;
    for (std::sregex_iterator m(log.begin(), log.end(), line), end; m != end; ++m) {
        const int zone = std::stoi((*m)[1]), width = std::stoi((*m)[2]),
                  height = std::stoi((*m)[3]);
        RoomLayout layout;
        // The panes sit side by side in the middle of the zone, the space left over
        // shared by both sides.
        const int left = kLeftColumn + std::max(0, zone - 3 * width) / 2;
        const int top = kZoneTop + kZoneInset;
        for (int i = 0; i < 3; ++i)
            layout.pictures[static_cast<size_t>(i)] =
                QRect(left + i * width + kPaneEdge, top + kPaneEdge + kCaption,
                      std::max(0, width - 2 * kPaneEdge),
                      std::max(0, height - 2 * kPaneEdge - kCaption - kMicrophoneRow));
        layout.chatTop = kZoneTop + height + 2 * kZoneInset + kNoticeRow + kChatBorder;
        last = layout;
    }
    return last;
}

}  // namespace twoprograms
