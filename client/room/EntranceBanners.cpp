/*
 * Picks the one banner an entering member gets and limits how many banners are shown in a sliding
 * minute.
 */
#include "room/EntranceBanners.h"

namespace EntranceBanners {

namespace {
constexpr uint32_t kMinuteMs = 60000;
constexpr int kMaskBits = 32;
}  // namespace

int Choose(uint32_t effects, int levelBanner, const std::function<bool(int)>& hasPicture) {
    if (levelBanner > 0 && hasPicture(levelBanner)) return levelBanner;
    // Bits are scanned from 31 down. Example: effects 0b101 with both pictures present gives
    // banner 3, not banner 1.
    for (int bit = kMaskBits - 1; bit >= 0; --bit)
        if (((effects >> bit) & 1u) && hasPicture(bit + 1)) return bit + 1;
    return 0;
}

bool Pace::Take(uint32_t now) {
    // Unsigned differences: the tick count wraps after 49 days.
    while (!m_shown.empty() && now - m_shown.front() >= kMinuteMs) m_shown.pop_front();
    // Example: six banners at 0 to 5000 ms fill the minute, so one at 30000 is refused and not
    // recorded; at 60000 the tick 0 has aged out and the new one is taken.
    if (m_shown.size() >= kPerMinute) return false;
    m_shown.push_back(now);
    return true;
}

}  // namespace EntranceBanners
