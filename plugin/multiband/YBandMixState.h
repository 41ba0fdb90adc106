#pragma once
#include <cstdint>
#include <vector>

#include "plugin/multiband/YMultibandParameters.h"
#include "plugin/multiband/YMultibandSettings.h"

// What a multiband module's band mix keeps between blocks and works in: the
// last values of its smoothed gains, dry/wet, band gains and panoramas (a
// value that moved ramps from its last one across the block, others hold),
// the level curve of the "Level" mode, and the scratch of a chunk: the band
// sums, a band's inputs and outputs, one dry line, the level curve and, for
// the analog crossover's main pair, every band's two channels.
// Threads: Size and Remember on the set-up path (Size allocates); the rest on
// the audio thread, where nothing allocates, waits or throws.
class YBandMixState {
public:
    static constexpr int32_t kMaxBands = 6;
    // Samples per pass through the scratch; longer blocks are worked in chunks.
    static constexpr int32_t kMaxChunk = 4096;

    // The block's gains: the input gain's and the dry/wet's ramps, the output gain's ends.
    struct Gains {
        double inputStart = 1, inputEnd = 1;
        float wetStart = 1, wetStep = 0, wetEnd = 1;
        float dryStart = 0, dryStep = 0;
        bool wetRamping = false, dryRamping = false;
        double outputStart = 1, outputEnd = 1;
    };
    // A chunk's scratch channels: the band sums, a band's inputs and outputs.
    struct Scratch {
        float** sum;
        float** bandInputs;
        float** bandOutputs;
    };

    // Scratch for chunks of block samples over inSlots input and outSlots
    // output channel slots, and the pair channels of pairBands bands (none
    // below two).
    void Size(int32_t inSlots, int32_t outSlots, int32_t block, int32_t pairBands);
    // The parameters' values now become the last ones.
    void Remember(YMultibandParameters& parameters);
    int32_t Block() const noexcept { return block; }

    // The gains by the smoothing rule, for n samples.
    Gains BlockGains(YMultibandParameters& parameters, const YMultibandSettings& settings,
                     int32_t n) noexcept;
    // The chunk's scratch channels (the slots whose channel index, slot mod
    // stride, lies below channels), the sums cleared.
    Scratch Prepare(int32_t inSlots, int32_t outSlots, int32_t stride, int32_t channels, int32_t n) noexcept;
    // The level curve in dB from "Level crossover value" ramped across the
    // chunk when it moved, or (without level) none.
    void MakeLevelCurve(YMultibandParameters& parameters, bool level, int32_t n) noexcept;
    const float* LevelCurve() const noexcept { return levelCurve; }
    // The ramp of band's input: its gain with the module's input gain (unit
    // without moduleGain) and the dry/wet's share; its start and step.
    void BandInputRamp(YMultibandParameters& parameters, const YMultibandSettings& settings, const Gains& g,
                       int32_t band, bool moduleGain, int32_t n, float& start, float& step) noexcept;
    // Band's panorama ramp (scaled by the wet share when it follows the
    // dry/wet); false when it stays centred.
    bool PanRamp(YMultibandParameters& parameters, const YMultibandSettings& settings, const Gains& g,
                 int32_t band, int32_t n, double& start, double& step) noexcept;
    // The chunk's dry line; null before Size.
    float* DryScratch() noexcept;
    // Each band's left and right main channel (2 kMaxBands, null beyond the
    // bands sized), and whether they hold the current chunk's bands.
    float* const* BandPairs() const noexcept { return pairs; }
    bool PairsReady() const noexcept { return pairsReady; }
    void SetPairsReady(bool ready) noexcept { pairsReady = ready; }

private:
    // The linear gains of a decibel value's last two values: a value that
    // stays (most blocks) needs no exponential.
    struct DecibelMemo {
        double decibels[2] = {0, 0}, gains[2] = {1, 1};
        int32_t next = 0;
        double Gain(double dB) noexcept;
    };

    DecibelMemo inputGainMemo, outputGainMemo, tempGainMemo, bandGainMemo[kMaxBands];
    double lastInputGain = 0, lastOutputGain = 0, lastTempGain = 0, lastDryWet = 1, lastDryWet2 = 1;
    double lastBandGain[kMaxBands] = {};
    double lastBandPan[kMaxBands] = {};
    const float* levelCurve = nullptr;
    double lastLevelValue = 0;
    std::vector<float> scratch;
    int32_t block = 0;
    std::vector<float*> pointers;
    std::vector<float> pairScratch;
    float* pairs[2 * kMaxBands] = {};
    bool pairsReady = false;
};
