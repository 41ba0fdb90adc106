#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "modules/dynamics/EqPassFrequencyParameter.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

class YZestraComp;
struct YXMLStore;

// The engine's integrated dynamic equaliser: the band equaliser with its
// dry/wet and shift parameters, the engine's dry/wet factor and one
// processing state per channel.
// Threads: built, set up, stored and edited on the UI thread; Update never
// on the audio thread; ProcessBlock on the audio thread, where it never
// allocates, waits or throws.
class EqualizerProcessor : public DynamicsProcessorBase {
public:
    static constexpr int32_t kEngineBandCount = 5;

    EqualizerProcessor();
    ~EqualizerProcessor() override;

    // The base's Prepare, then one reset channel state per channel.
    void Prepare(int32_t channelCount, double rate) override;
    // Takes the owner's ramp lock, the dry/wet amount and the shift factor,
    // rebuilds through the base into the pending set. Not on the audio thread.
    void Update() override;
    // Channel states for count channels, each run through ResetChannel
    // (reset) or ConfigureChannel.
    void ResizeChannelStates(int32_t count, bool reset);

    // The band item list follows the band count: missing items are made,
    // extra ones destroyed; forced or on a count change every item gets the
    // default layout. Then the processing copies and the parameter binding
    // follow the items.
    void UpdateBandList(bool force);
    // The "Eq" section of the engine's settings: band points, areas,
    // auto-listen and the cut filters. Values read are held to their ranges.
    void StoreSettings(YXMLStore& store);
    // The cut filters' slope keywords ("Off", "HP 6" .. "HP 120" and
    // "LP 6" .. "LP 120") and the index of a keyword (case ignored), or -1.
    static constexpr int32_t kSlopeCount = 12;
    static const char* HighPassSlopeName(int32_t index) noexcept;
    static const char* LowPassSlopeName(int32_t index) noexcept;
    static int32_t FindHighPassSlope(const YString& text);
    static int32_t FindLowPassSlope(const YString& text);
    // Makes the engine the owner and count the band count, creates the band
    // parameters and the band items they edit, and makes the band parameter
    // set one of the engine's parameter sets. Once, in the engine's parameter
    // set-up, after the set's name and the id suffix are set.
    void SetupBands(YZestraComp& engine, int32_t count = kEngineBandCount);
    // The equaliser's own parameters, registered with the engine; their ids
    // end in the id suffix: "Dry/Wet" (Depth), "Shift" (semitones), then a
    // pass filter's frequency ("High-pass", "Low-pass"; "Off" at 20 Hz or
    // 20 kHz) and slope ("HPType", "LPType"; stored only with the settings).
    // A second pass-filter set-up replaces the parameters of the first.
    void SetupDryWet();
    void SetupShift();
    void SetupHighPass(YZestraComp& engine, const YString& suffix);
    void SetupLowPass(YZestraComp& engine, const YString& suffix);
    // Every change of an own parameter: the bands are rebuilt before the
    // equaliser's next block. Any thread; only raises the flag.
    void OnParameterChanged(YParameterEventRecord* record);

    // Blocks are worked in chunks of at most this many samples.
    static constexpr int32_t kChunk = 1024;
    // Audio thread: takes over a completed rebuild when its lock is free (a
    // busy one waits for the next block), then runs the cut cascades and
    // every band state over the block in chunks. sideChain may be null.
    // Runs under the ramp lock the block entry holds; takes no other lock
    // but the one try.
    void ProcessBlock(const float* const* inputs, const float* const* sideChain, float* const* outputs,
                      int32_t n, int32_t channelCount) noexcept;
    // Audio thread, at a block start: swaps in a completed rebuild, carrying
    // the running filter and detector states of the bands that stay. False
    // when there is none or its lock is busy.
    bool TakeOverPendingStates() noexcept;
    // UI thread (the editor's or host's idle timer, after edits): rebuilds
    // the bands when an update is pending; true when it did.
    bool RebuildIfPending();
    // Block scratch for the channel count; set-up path only (Prepare).
    void SizeBlockScratch(int32_t channelCount);

    // Band states the audio thread runs.
    int32_t GetBandStateCount() const noexcept { return bandStates.count; }

    YPercentParameter dryWetParameter;
    YSignedParameter shiftParameter;
    // The pass filters' parameters, made by their set-ups (null before);
    // the base's pointers name the same objects.
    std::unique_ptr<EqHighPassParameter> highPassParameter;
    std::unique_ptr<YChoiceParameter> highPassTypeParameter;
    std::unique_ptr<EqLowPassParameter> lowPassParameter;
    std::unique_ptr<YChoiceParameter> lowPassTypeParameter;
    // Appended to the ids of the equaliser's own parameters ("Eq").
    YString idSuffix;
    YZestraComp* owner = nullptr;
    // The engine's "Dry/Wet" as its processing update last copied it; written
    // on the audio thread, read by the rebuild on the UI thread.
    std::atomic<double> dryWet = 1.0;
    std::vector<std::unique_ptr<EqChannelState>> channelStates;

private:
    // One chunk of a block as the band steps see it: the input as it
    // entered (held), the side-chain (may be null) at offset, the outputs.
    struct Chunk {
        const float* const* dry;
        const float* const* sideChain;
        int32_t offset;
        float* const* outputs;
        int32_t n;
        int32_t c;
    };
    // Audio thread, the steps of ProcessBlock over one chunk: the held
    // copies and cut filters, then the listened band alone or every band,
    // static neighbours of a stereo pair gathered into one cascade.
    void ProcessBands(const float* const* inputs, const float* const* sideChain, int32_t offset,
                      float* const* outputs, int32_t n, int32_t c) noexcept;
    const float* ApplySideChainBandPass(EqBandState& band, EqChannelState& channel, const float* x,
                                        int32_t n) noexcept;
    void FeedGraphs(int32_t channel, float level, float low, float high, int32_t n) noexcept;
    // Held copies of the inputs into the outputs (and the dry copies when a
    // band measures the input), through the cut filters; returns the dry input.
    const float* const* PrepareChunk(const float* const* inputs, float* const* outputs, int32_t n,
                                     int32_t c) noexcept;
    // What band t detects on channel k: the held side-chain, the dry input or the output.
    const float* SourceOf(const EqBandState& t, const Chunk& chunk, int32_t k) noexcept;
    void ProcessListenedBand(const Chunk& chunk, int32_t count) noexcept;
    // Runs the gathered static sections of a stereo pair, if any.
    void FlushStereoRun(int32_t& run, const Chunk& chunk) noexcept;
    // Detector energies per channel into the detector buffers.
    void DetectBandLevels(EqBandState& t, const Chunk& chunk) noexcept;
    void ProcessDynamicBand(EqBandState& t, int32_t b, const YLevelFollower& follower,
                            const Chunk& chunk) noexcept;
    // Reports the gains of band b, adds its static gain and filters channel k
    // (or every channel when linked) with the gain buffer.
    void FinishDynamicBand(EqBandState& t, int32_t b, const Chunk& chunk, int32_t k, bool linked, float level,
                           float extreme) noexcept;

    // Gain and factor buffers, then per channel a detector buffer and a dry
    // copy, kChunk floats each; sized by SizeBlockScratch.
    std::vector<float> blockScratch;
    std::vector<float*> detectorPointers;
    std::vector<float*> dryCopies;
    std::vector<const float*> dryPointers;
    std::vector<float*> sourcePointers;
    std::vector<EqSectionStateList*> listPointers;
    int32_t scratchChannels = 0;
};
