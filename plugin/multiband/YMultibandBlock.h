#pragma once
#include <cstdint>

#include "plugin/multiband/YBandMixState.h"
#include "plugin/multiband/YBandSplitter.h"

class YAudioPluginMB;

// The block processing of a multiband module: the crossover follows its
// parameters at the start of a block, and the block is worked in chunks of
// the scratch's length, each split into the bands (YBandSplitter), which run
// through their band plug-ins and are summed with their mutes, bypasses and
// dry/wet; then the output gain, the master and the analyzer feeds. It works
// on the module's parts and band plug-ins, which the module owns.
// Threads: the audio thread inside the module's block, where nothing here
// allocates, waits or throws.
class YMultibandBlock {
public:
    using Gains = YBandMixState::Gains;
    using Scratch = YBandMixState::Scratch;

    explicit YMultibandBlock(YAudioPluginMB& module) noexcept;
    YMultibandBlock(const YMultibandBlock&) = delete;
    YMultibandBlock& operator=(const YMultibandBlock&) = delete;

    // The module's block (its ProcessBasicPlugin).
    void Process(float* const* inputs, float* const* outputs, int32_t n);
    // The channel slots of buses buses at the module's stride.
    int32_t BusSlots(int32_t buses) const noexcept;

private:
    // When the parameters moved from the crossover in effect, rebuilds in
    // place when that allocates nothing, else asks for a build off the audio
    // thread.
    void FollowCrossoverParameters() noexcept;
    void ProcessChunk(float* const* inputs, float* const* outputs, int32_t n) noexcept;
    // Every band split from the inputs, run and summed; returns the channels
    // that hold the sum (the outputs in serial mode and with one band). The
    // bands are the group of processors of the module's place in the plan:
    // each band plug-in runs as a processor of this block
    // (YAudioPlugin::ProcessPlanned, a plain copy while bypassed), so that a
    // fused pass over the whole group (crossover, band gain and pan, the
    // bands' processing, mix and sum) can stand in for this one call.
    float* const* RunBands(const Gains& g, float* const* inputs, float* const* outputs,
                           const Scratch& scratch, int32_t n) noexcept;
    // The output gain (fading to unity as the mix goes dry), the master or
    // the copy of result to the outputs, and the outputs made finite.
    void FinishOutputs(const Gains& g, float* const* result, float* const* outputs, int32_t n) noexcept;
    // The analyzer feeds of a block: the input and side-chain before the
    // processing, the output after it. They only try the analyzer's feed
    // lock and skip the block when it is busy.
    void FeedAnalyzerInput(float* const* inputs, int32_t n) noexcept;
    void FeedAnalyzerOutput(float* const* outputs, int32_t n) noexcept;
    void ProcessBand(const Gains& g, int32_t band, float* const* bandInputs, float* const* bandOutputs,
                     float* const* sum, int32_t n) noexcept;
    // A band's output mixed with its (delayed) dry input by the dry/wet.
    void MixBandDry(const Gains& g, int32_t band, float* const* bandInputs, float* const* bandOutputs,
                    int32_t n) noexcept;

    YAudioPluginMB& module;
    YBandSplitter splitter;
};
