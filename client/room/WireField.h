// Whether a value fits a narrow field of a request record. Every such field goes
// through this one check: a cast would send another value than the one the user chose.
#pragma once

#include <cstdint>
#include <limits>

template <typename Field>
constexpr bool FitsWireField(int64_t value) {
    return value >= static_cast<int64_t>(std::numeric_limits<Field>::min()) &&
           value <= static_cast<int64_t>(std::numeric_limits<Field>::max());
}
