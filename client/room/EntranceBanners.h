// Entrance banners: which one an entering member gets, and how many a minute the
// public chat shows. A banner is a block of 158 pixels with a picture; a member whose
// effect mask had every bit set wrote 32 of them, and a burst of such entries held the
// window's thread for seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace EntranceBanners {

// The one banner an entry shows, 0 for none: the level's banner (100, above every
// bit's number; 0 for none) when it has a picture, else the highest-numbered banner
// of the mask (bit i is banner i + 1) that has one.
int Choose(uint32_t effects, int levelBanner, const std::function<bool(int)>& hasPicture);

// At most kPerMinute banners in any minute; the rest are not shown.
class Pace {
public:
    static constexpr size_t kPerMinute = 6;
    // Whether a banner may show at tick `now` (milliseconds); counts it when it may.
    bool Take(uint32_t now);

private:
    std::deque<uint32_t> m_shown;  // ticks of the banners of the last minute
};

}  // namespace EntranceBanners
