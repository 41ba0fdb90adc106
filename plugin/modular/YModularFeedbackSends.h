#pragma once
#include <cstdint>

#include "plugin/modular/YModularPlanBlock.h"

class YFeedbackChannels;

// The sends of a modular plug-in's processors into the shared feedback
// channels during one block: the first send of a block into a channel
// starts it, later ones add, so a channel never accumulates onto an earlier
// block.
// Threads: the audio thread; never allocates.
class YModularFeedbackSends {
public:
    // A new block: no channel has been sent into.
    void BeginBlock() noexcept { started = 0; }
    // Sends channels (the block's channel count of them) into channel index
    // of feedback with gain; nothing without feedback or for an index
    // outside its channels.
    void Send(YFeedbackChannels* feedback, int32_t index, float gain, const float* const* channels,
              const YModularPlanBlock& block) noexcept;

private:
    // The channels sent into (bit per channel).
    uint32_t started = 0;
};
