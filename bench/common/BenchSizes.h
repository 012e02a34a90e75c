// A benchmark's sizes: its full figures, or a short run (one repetition, small sizes)
// when MIVORA_BENCH_SHORT is set. The tests run every benchmark so
// (scripts/check-bench.py), to find one that no longer times what it should.
#pragma once

#include <cstdlib>

namespace benchsizes {

inline bool ShortRun() {
    static const bool on = [] {
        const char* v = std::getenv("MIVORA_BENCH_SHORT");
        return v && *v && *v != '0';
    }();
    return on;
}

// `full` in a normal run, `brief` in a short one.
template <typename T>
T Sized(T full, T brief) {
    return ShortRun() ? brief : full;
}

}  // namespace benchsizes
