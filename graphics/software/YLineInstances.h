#pragma once
#include <cstdint>

#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"

// The line instances of modes 1 to 26 by mode - 1, for the line dispatchers
// and the polylines, which pick theirs once per call.
namespace YLineInstances {

template <int Mode> struct Integer {
    static void Run(YBitmap& b, YPoint p, YPoint q, const uint32_t* c) noexcept {
        YDrawerToYBitmap::Line<Mode>(b, p, q, c);
    }
};
template <int Mode> struct Real {
    static void Run(YBitmap& b, YPointF p, YPointF q, const uint32_t& c) noexcept {
        YDrawerToYBitmap::LineF<Mode>(b, p, q, c);
    }
};

inline constexpr auto kInteger = MakeModeTable<Integer>();
inline constexpr auto kReal = MakeModeTable<Real>();

} // namespace YLineInstances
