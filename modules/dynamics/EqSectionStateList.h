#pragma once
#include <cstdint>
#include <vector>

#include "kernels/YBiquad.h"

// The running states of one channel of one filter cascade, one per section.
// Threads: sized off the audio thread (when band states are built or at
// Prepare); the audio thread only reads and writes the states.
class EqSectionStateList {
public:
    // Room for count sections, zeroed when the count changes.
    void Prepare(int32_t count);
    void Zero() noexcept;
    // Releases the storage.
    void Free() noexcept;
    YBiquadState* Data() noexcept { return states.data(); }
    int32_t Count() const noexcept { return int32_t(states.size()); }

    std::vector<YBiquadState> states;
    // Section count the list was last prepared for.
    int32_t preparedCount = 0;
};
