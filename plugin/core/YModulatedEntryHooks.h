#pragma once
#include <cstddef>

// What a module adds for the modular engine's modulated entry
// (YBlockRoadHooks::ProcessWithBuffers): the engine runs a module whose
// parameters are modulated per voice through a separate processing state.
// It builds the state in memory it owns (ConstructProcessingState without
// memory gives the size, with memory aligned to kProcessingStateAlignment
// builds it there), sizes it for the channel count (PrepareProcessingState),
// then for every block records the modulated parameters' block values
// (PrepareModulatedBlock) before ProcessWithBuffers. The bodies here are the
// plug-in core's: no state of its own and nothing modulated.
// Threads: ConstructProcessingState, DestroyProcessingState and
// PrepareProcessingState on the UI thread with processing kept out;
// PrepareModulatedBlock on the audio thread (no allocation, wait or throw).
class YModulatedEntryHooks {
public:
    static constexpr size_t kProcessingStateAlignment = 64;

    // Null memory: the bytes the module's state needs (0: none of its own).
    // Otherwise builds the state there and returns the same size.
    virtual size_t ConstructProcessingState(void* memory) { return (void)memory, 0; }
    // Destroys a state that ConstructProcessingState built.
    virtual void DestroyProcessingState(void* state) noexcept { (void)state; }
    // Sizes a built state for the plug-in's processing channel count.
    virtual bool PrepareProcessingState(void* state) { return (void)state, true; }
    // Records the coming block's values of the module's modulated parameters.
    virtual void PrepareModulatedBlock() noexcept {}

protected:
    ~YModulatedEntryHooks() = default;
};
