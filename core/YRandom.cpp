#include "core/YRandom.h"

#include <chrono>

namespace {

// The monotonic millisecond counter as an unsigned 32-bit value, taken as
// the seed unchanged.
uint64_t LoadTimeSeed() noexcept {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

YRandom GlobalRandom{LoadTimeSeed()};
