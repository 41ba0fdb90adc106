#pragma once
#include <cstdint>

class YAudioPlugin;
// The block context that the modular engine hands its modules' second block
// operation; the engine defines it.
struct YModularBlockContext;

// What modules and the engines that host them add to the block road of
// YAudioPlugin; every hook is neutral until a module or an engine overrides
// it.
// Threads: the audio thread inside the block with the processing lock held
// shared, except CanUpdateLatency (UI thread).
class YBlockRoadHooks {
public:
    // A module's own processing state, built by the module in memory that
    // the modular engine keeps; only the module reads it.
    using ProcessingState = void;

    // The first step of every sub-block, before the plug-in's processing:
    // multiparameters move here. Never allocates or waits.
    virtual void PrepareSubBlock(int32_t /*sampleCount*/) {}
    // Before PrepareSubBlock: the modulators' step, with the sub-block's
    // inputs while no modulator runs; while they run, once at each point of
    // the control grid with the input of the cell that ended there (null
    // unless DoModulatorsHearAudio), also while the plug-in sleeps.
    // Never allocates or waits.
    virtual void ProcessModulatorBlock(float* const* /*inputs*/, int32_t /*sampleCount*/) {}
    // Whether modulators run: their step then moves to the control grid.
    virtual bool HasRunningModulators() { return false; }
    // Whether modulators are switched on, running or not: the host's ramps
    // then step at the fine sub-block length.
    virtual bool HasSwitchedOnModulators() { return HasRunningModulators(); }
    // Whether a running modulator analyses the audio (the grid then keeps
    // each cell's input for it).
    virtual bool DoModulatorsHearAudio() { return false; }
    // The module's step between the channel mode's copies and its encoding.
    virtual void PreProcess(float* const*, float* const*, int32_t) {}
    // Samples to keep processing after the silence countdown.
    virtual int32_t GetSilenceTail() { return 0; }
    // Asked on silent blocks once the tail ran out; true lets the plug-in sleep.
    virtual bool IsIdle() { return true; }
    // The second block operation of a module, the modular engine's modulated
    // entry, which ProcessLocked runs (returns 3 in the base).
    virtual int32_t ProcessWithBuffers(YModularBlockContext* /*context*/, ProcessingState* /*state*/,
                                       float* const* /*inputs*/, float* const* /*outputs*/,
                                       int32_t /*sampleCount*/) {
        return 3;
    }
    // Receives the side inputs of source, a plug-in of the tree (itself or a
    // child), also while it runs dry: YAudioPlugin copies them into its own
    // side input buffers and hands them on to its parent; the engines that
    // gather their children's side inputs override it.
    virtual void SetSideInputs(YAudioPlugin* /*source*/, float* const* /*buffers*/, int32_t /*sampleCount*/,
                               int32_t /*channelCount*/) {}
    // False while the plug-in cannot take a latency change (the modular engine).
    virtual bool CanUpdateLatency() { return true; }

protected:
    ~YBlockRoadHooks() = default;
};
