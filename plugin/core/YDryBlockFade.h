#pragma once
#include <atomic>
#include <cstdint>

#include "plugin/core/YProcessingConfiguration.h"

// The edges of a block that passes dry because a state load or set-up holds
// the processing lock, and the block boundary that a load waits for before
// it takes that lock. Into the dry block the output glides from where the
// processed signal ended; the first processed block after it crossfades
// from the dry signal, so that neither edge steps. Only the main bus's
// first kChannels channels are smoothed.
// Threads: BeforeProcessed, AfterProcessed and AfterDry on the audio thread
// (fixed storage, no allocation, no lock); WaitForBlockEnd on the UI thread.
class YDryBlockFade {
public:
    static constexpr int32_t kFadeLength = 128;
    static constexpr int32_t kChannels = 8;

    // A processed block, before it runs (its inputs may be overwritten) and
    // after its outputs are final. timed: the block is the host's (the
    // plug-in has no parent), whose ends a load waits for; a child's block
    // ends within its parent's, so the clock is read once per host block.
    void BeforeProcessed(float* const* inputs, const YProcessingConfiguration::BlockLayout& layout,
                         int32_t n) noexcept;
    // True when it faded the outputs in (they changed).
    bool AfterProcessed(float* const* outputs, const YProcessingConfiguration::BlockLayout& layout, int32_t n,
                        bool timed) noexcept;
    // A block whose outputs hold the dry signal.
    void AfterDry(float* const* outputs, const YProcessingConfiguration::BlockLayout& layout, int32_t n,
                  bool timed) noexcept;

    // Waits until the block that runs now (or the next one) has ended, so
    // that a lock taken at once leaves the audio thread a whole block
    // period. The audio thread only counts its blocks and keeps their
    // length; the period is that length at sampleRate (the host's), and
    // blocks are running while the count moves: a wait that sees it stand
    // for two periods knows the host is not processing, and later waits
    // return at once until it moves again. At most about two block periods,
    // never more than kLongestWait milliseconds; at once on the thread that
    // runs the blocks or before any block ran. Called on the fade of the
    // host's plug-in (the timed one).
    void WaitForBlockEnd(double sampleRate) const;
    static constexpr int32_t kLongestWait = 200;

    // Blocks that passed dry since the plug-in was made; for tests.
    int64_t GetDryBlockCount() const noexcept { return dryBlocks.load(std::memory_order_relaxed); }

private:
    // Channels of the main bus smoothed for this layout.
    static int32_t Channels(const YProcessingConfiguration::BlockLayout& layout) noexcept;
    void MarkBlockEnd(int32_t n) noexcept;

    bool lastDry = false;
    bool fadeIn = false;
    float lastInput[kChannels] = {};
    float lastOutput[kChannels] = {};
    float dryStart[kChannels][kFadeLength] = {};
    std::atomic<uint64_t> blockEnds{0};
    // Host samples of the last timed block.
    std::atomic<int32_t> blockLength{0};
    // The count as a wait last found it changed, and when (steady-clock
    // nanoseconds): the waiting threads' own record.
    mutable std::atomic<uint64_t> seenEnds{0};
    mutable std::atomic<int64_t> seenAt{0};
    std::atomic<int64_t> dryBlocks{0};
    // The thread that ran the last block.
    std::atomic<uint64_t> blockThread{0};
};
