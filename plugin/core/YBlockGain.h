#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

class YRangedParameter;
class YModulationContext;

// The block operations that modules call on their own channel buffers: gains
// in decibels, volumes, volume with stereo position, dry/wet mixing, gain
// ramps, pans, stereo width and meter falls. The plug-in holds one of these,
// sets it up with its processing channel count, processing sample rate and
// largest processing block, and modules reach it through GetBlockGain.
// A channel set is an array of float buffers, one per processing channel; an
// input and an output set may be the same array, and an input and an output
// channel may be the same buffer. A value that changes nothing leaves the
// buffers untouched (copies happen only between different buffers).
// Threads: Setup on the UI thread with the processing lock held exclusively;
// everything else on the audio thread inside the plug-in's block processing:
// no allocation, no lock waits, no exception.
class YBlockGain {
public:
    YBlockGain() = default;
    YBlockGain(const YBlockGain&) = delete;
    YBlockGain& operator=(const YBlockGain&) = delete;

    // Sizes the per-sample scratch for blocks of up to maxBlockSize samples
    // and derives the meter fall coefficients from the processing rate.
    void Setup(int32_t processingChannelCount, double processingSampleRate, int32_t maxBlockSize);
    // The modulation context of the plug-in's own processing, used when a
    // stage is given no voice context. Not owned; null reads current values.
    // Set on the UI thread while processing is kept out.
    void SetModulationContext(YModulationContext* context) noexcept { modulation = context; }
    YModulationContext* GetModulationContext() const noexcept { return modulation; }

    int32_t GetProcessingChannelCount() const noexcept { return channelCount; }
    // exp(-1 / r), 0 when the rate r is 0.
    double GetMeterFallExponential() const noexcept { return fallExponential; }
    // 40 / r per sample; infinite (the meter jumps) when the rate r is 0.
    double GetMeterFallLinear() const noexcept { return fallLinear; }
    // Meter values whose post to the host threw (only a post off the audio
    // thread's event scope can allocate); the meter still took the value.
    // Any thread.
    uint64_t GetFailedMeterPostCount() const noexcept {
        return failedMeterPosts.load(std::memory_order_relaxed);
    }

    // --- Parameter-driven stages; each reads its parameters once per block,
    // or per sample while a parameter's modulation moves within the block
    // (its block values, which its owner records, are not constant). voice
    // is the voice's modulation context, null for the plug-in's own ---

    // output = input x 10^(g / 20) x factor on min(processing channels,
    // maxChannels) channels; callers pass 2147483647 for all of them.
    void ApplyDecibelGain(YModulationContext* voice, YRangedParameter& gain, const float* const* inputs,
                          float* const* outputs, int32_t n, float factor, int32_t maxChannels);
    // output = input x v^2, or output += input x v^2 with add.
    void ApplyVolume(YModulationContext* voice, YRangedParameter& volume, const float* const* inputs,
                     float* const* outputs, int32_t n, bool add);
    // A stereo pair at level v^2 and stereo position p (-1 .. 1); not stereo,
    // it is ApplyVolume and the position is not read.
    void ApplyVolumeAndPan(YModulationContext* voice, YRangedParameter& volume, YRangedParameter& position,
                           const float* const* inputs, float* const* outputs, int32_t n, bool add);
    // wet = wet x kWet + dry x kDry for the mix m: linear (m, 1 - m) or equal
    // power (sin, cos of m x pi / 2); a block mix at 1 leaves wet alone.
    void ApplyDryWetMix(YModulationContext* voice, YRangedParameter& mix, const float* const* dry,
                        float* const* wet, int32_t n, bool equalPower);

    // --- Gain ramps and pans over a gain parameter's block ramp ---

    // Copies each channel whose source and destination differ.
    void CopyChannels(const float* const* source, float* const* destination, int32_t n) const;
    void ClearChannels(float* const* channels, int32_t n) const;
    // Multiplies each channel in place by the gain's ramp over the block.
    void ApplyGainRamp(YRangedParameter& gain, float* const* channels, int32_t n, double argument);
    // As ApplyGainRamp with the gain raised to the power exponent.
    void ApplyExponentialGainRamp(YRangedParameter& gain, float* const* channels, int32_t n, double argument,
                                  double exponent);
    // destination = source x gain ramp, or += with add.
    void ApplyGain(YRangedParameter& gain, const float* const* source, float* const* destination, int32_t n,
                   double argument, bool add);
    // One channel of ApplyGain: the ramp starts at g0 and moves by d per sample.
    static void ApplyGainTo(const float* source, float* destination, int32_t n, double g0, double d,
                            bool add);
    void ApplyGainToChannel(YRangedParameter& gain, const float* source, float* destination, int32_t n,
                            double argument, bool add);
    // Gain and stereo position of a pair; the position is the parameter's
    // current value plus offset, ramped from the last applied position.
    void ApplyStereoPan(YRangedParameter& gain, YRangedParameter& position, const float* const* source,
                        float* const* destination, int32_t n, double argument, double offset, bool add);
    // The stereo position of a pair at unity level.
    void ApplyPan(YRangedParameter& position, const float* sourceLeft, const float* sourceRight,
                  float* destinationLeft, float* destinationRight, int32_t n, bool add);
    // A balance pan at the level 10^((v - 6) / 20) of the level parameter (dB).
    void ApplyPanWithGain(YRangedParameter& level, YRangedParameter& position, const float* sourceLeft,
                          const float* sourceRight, float* destinationLeft, float* destinationRight,
                          int32_t n, bool add);
    // Places the left input at the left position's place and the right input
    // at the right one's; -1 and 1 pass the pair unchanged.
    void ApplyStereoWidth(YRangedParameter& leftPosition, YRangedParameter& rightPosition,
                          const float* const* source, float* const* destination, int32_t n, bool add);

    // --- Meters: the block's new level x after n samples; each clamps into
    // the meter's range, writes value and current value and posts the meter's
    // changePosted (skipped, not waited for, while the event lock is busy) ---

    // Peak hold with exponential fall: max(old x q^n, x).
    void UpdateMeterExponential(YRangedParameter& meter, double x, int32_t n);
    // Peak hold falling 40 units per second: max(old - n x l, x).
    void UpdateMeterLinear(YRangedParameter& meter, double x, int32_t n);
    // A gain-reduction meter in dB from the block's linear gain x.
    void UpdateGainReductionMeter(YRangedParameter& meter, double x, int32_t n);
    // The two halves of every update, for a caller that posts less often:
    // v clamped into the meter's range becomes its value and current value
    // (returned), and the post of v, false when the busy event lock skipped it.
    double SetMeterValue(YRangedParameter& meter, double v) noexcept;
    bool PostMeter(YRangedParameter& meter, double v) noexcept;

private:
    // The parameter's block value, or false when it is read per sample into
    // buffer (which then holds n values).
    bool ReadBlockValue(YRangedParameter& parameter, YModulationContext* voice, int32_t n, float* buffer,
                        float& value);
    // Scratch buffer i (0 .. 2) of at least n floats, or null when n exceeds
    // the size set up.
    float* Scratch(int32_t i, int32_t n) noexcept;
    // The pan rules of ApplyPan and ApplyPanWithGain; balance chooses the
    // balance kernels at the given level.
    void Pan(YRangedParameter& position, const float* sourceLeft, const float* sourceRight,
             float* destinationLeft, float* destinationRight, int32_t n, bool add, bool balance, float level);
    void WriteMeter(YRangedParameter& meter, double v);

    int32_t channelCount = 2;
    double fallExponential = 0;
    double fallLinear = std::numeric_limits<double>::infinity();
    int32_t scratchSize = 0;
    std::vector<float> scratch;
    YModulationContext* modulation = nullptr;
    std::atomic<uint64_t> failedMeterPosts{0};
};
