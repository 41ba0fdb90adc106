#pragma once
#include <vector>

struct YProcessingConfiguration;

// What the sub-block driver keeps between blocks: its copies of the channel
// pointer arrays, which it moves on through a block, the side-input
// pointers, and the activity of the modulators and multiparameters, which
// makes UpdateActivity choose the fine sub-block length.
// Threads: the audio thread under the processing lock; Size at set-up with
// the locks held exclusively.
struct YSubBlockState {
    // Grows the pointer arrays to stride x the wider bus side.
    void Size(const YProcessingConfiguration& configuration);
    // Modulation moves: sub-blocks as short as the fine length.
    bool IsActive() const noexcept { return modulatorsActive || multiAdvance; }

    std::vector<float*> inputs;
    std::vector<float*> outputs;
    std::vector<float*> sideInputPointers;
    bool modulatorsActive = false;
    // The multiparameters advance their movement, update their meters.
    bool multiAdvance = false;
    bool multiMeter = false;
};
