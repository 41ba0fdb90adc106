#pragma once
#include <cstdint>

#include "plugin/core/YProcessingConfiguration.h"
#include "plugin/multiband/YBandLatencyLines.h"
#include "plugin/multiband/YBandMixState.h"
#include "plugin/multiband/YCrossoverExchange.h"
#include "plugin/multiband/YMultibandParameters.h"
#include "plugin/multiband/YMultibandSettings.h"

// The split of a multiband module's input into one band's inputs: the whole
// signal in the parallel and serial modes and with one band, else each bus
// through the crossover in effect (the analog filters, the linear-phase
// kernels, the level, stereo or spectral splitters), then the band's input
// ramp, its alignment with the other bands and its panorama. It works on the
// module's parts, which the module owns.
// Threads: the audio thread inside the module's block, where nothing here
// allocates, waits or throws.
class YBandSplitter {
public:
    using Gains = YBandMixState::Gains;

    // What the split of a chunk reads of its module besides the parts.
    struct Chunk {
        // The bands that run (the band count, at most the band plug-ins).
        int32_t bands = 1;
        // The side-chain bus is split into bands as well.
        bool sideChainActive = false;
        // The module's inputs: the side-chain of the serial bands.
        float* const* moduleInputs = nullptr;
    };

    YBandSplitter(const YProcessingConfiguration& configuration, const YMultibandSettings& settings,
                  YMultibandParameters& parameters, YCrossoverExchange& exchange, YBandMixState& mix,
                  YBandLatencyLines& latencyLines) noexcept
        : configuration(configuration), settings(settings), parameters(parameters), exchange(exchange),
          mix(mix), latencyLines(latencyLines) {}
    YBandSplitter(const YBandSplitter&) = delete;
    YBandSplitter& operator=(const YBandSplitter&) = delete;

    // The analog crossover's bands of the main pair, all at once into the
    // mix's band pairs, when its filters can run side by side; SplitBand then
    // takes them from there. False leaves SplitBand to filter band by band.
    bool SplitMainPair(const Chunk& chunk, float* const* inputs, float* const* bandInputs,
                       int32_t n) noexcept;
    // Every band of the main pair in one pass of the crossover lanes, each
    // with its input ramp and panorama, into the mix's band pairs, where
    // the bands' main channels then read them (other buses, not filtered
    // without an active side-chain, carry the same bands): for up to four
    // Linkwitz-Riley bands of a stereo pair without alignment delays. A value
    // past the clamp limit sends the chunk through the one-band forms with
    // the same ramps. False, with nothing taken from the smoothing, where
    // the lanes do not serve the chunk (SplitMainPair and SplitBand then do).
    bool SplitAllBands(const Chunk& chunk, const Gains& g, float* const* inputs, int32_t n) noexcept;
    // Band band of source into bandInputs (the module's input slots), with
    // the band's input ramp (the module's gain only for the first of serial
    // bands), alignment and panorama.
    void SplitBand(const Chunk& chunk, const Gains& g, int32_t band, float* const* source,
                   float* const* bandInputs, int32_t n, bool firstOfSerial) noexcept;

private:
    // Band panorama: moves signal between the two channels, keeping L + R.
    void PanBand(const Gains& g, int32_t band, float* const* bandInputs, int32_t buses, int32_t n) noexcept;
    // One pair panned from p0 by dp per sample.
    static void PanPair(float* l, float* r, double p0, double dp, int32_t n) noexcept;
    // Band k of one bus of the source in the frequency, level and stereo
    // modes (the block's start gain and step applied).
    void SplitBus(const Chunk& chunk, int32_t band, int32_t bus, float* const* source,
                  float* const* bandInputs, int32_t n, float start, float step) noexcept;
    // SplitBus's spectral and tonal/transient modes.
    void SplitSpectralBus(int32_t band, int32_t bus, float* const* source, float* const* bandInputs,
                          int32_t n, float start, float step) noexcept;
    // One channel of SplitBus (slot: bus x stride + channel) into dst from
    // x (null: silence): the crossover unless paired (the pair path filtered
    // it), the ramp, and the linear-phase or level weighting of the mode.
    void SplitChannel(int32_t band, int32_t slot, const float* x, float* dst, bool processed, bool paired,
                      int32_t n, float start, float step) noexcept;

    const YProcessingConfiguration& configuration;
    const YMultibandSettings& settings;
    YMultibandParameters& parameters;
    YCrossoverExchange& exchange;
    YBandMixState& mix;
    YBandLatencyLines& latencyLines;
};
