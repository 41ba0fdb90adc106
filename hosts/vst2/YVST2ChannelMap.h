#pragma once
#include <cstdint>
#include <vector>

class YAudioPlugin;

// Hands a host block's channels to the plug-in's bus slots. Every input is
// copied into scratch memory, so the plug-in never writes a host input, and
// plug-in outputs that the host does not give go to scratch channels of
// their own instead of sharing a host output.
// Threads: Size on the host's UI thread; Map and PassThrough on its audio
// thread, never allocating.
class YVST2ChannelMap {
public:
    // Samples per channel of the scratch memory made at start; a larger
    // block size from the host makes it grow on the UI thread.
    static constexpr int32_t kScratchBlock = 4096;
    // Channel slots (buses x channels per bus) that a block can hand on.
    static constexpr int32_t kMaximumChannelSlots = 64;

    // How a block's host channels fall onto the plug-in's buses.
    struct Layout {
        // Slots per bus, and the host channels per bus (at most stride).
        int32_t stride;
        int32_t perBus;
        int32_t inputBuses;
        int32_t outputBuses;
        // The channels the host arranged.
        int32_t hostInputs;
        int32_t hostOutputs;
    };

    // Sizes the scratch memory for blocks of samples (never smaller than
    // before) and the plug-in's buses of up to maximumChannels channels.
    void Size(YAudioPlugin& plugin, int32_t maximumChannels, int32_t samples);
    // The samples per channel the scratch memory holds.
    int32_t Block() const noexcept { return scratchBlock; }

    // Fills the slots in and out (kMaximumChannelSlots each) for a block of
    // n samples; false when the layout needs more slots. A block beyond the
    // scratch memory (a host that broke its block size) hands the host's
    // channels on as they are.
    bool Map(float** inputs, float** outputs, int32_t n, const Layout& layout, float** in,
             float** out) noexcept;

    // The host's inputs to its outputs as they are (silence where no input).
    static void PassThrough(float** inputs, int32_t inputCount, float** outputs, int32_t outputCount,
                            int32_t n) noexcept;

private:
    void MapInputs(float** inputs, int32_t n, const Layout& layout, bool scratch, float** in) noexcept;
    void MapOutputs(float** outputs, const Layout& layout, bool scratch, float** out) noexcept;

    // One scratch channel per channel slot of each direction.
    std::vector<float> inputScratch;
    std::vector<float> outputScratch;
    int32_t scratchBlock = 0;
};
