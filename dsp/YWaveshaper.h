#pragma once
#include <cstdint>

#include "kernels/Waveshaper.h"

// The saturation unit of the input and output stages and the saturator
// modules: an odd-symmetric transfer curve of nine shapes with an optional
// linear range below a threshold, folding instead of clipping (types 7 and
// 8), an antiderivative-antialiased mode, an even-harmonics term and a wet
// amount. Types above 8 ("Disabled") pass the signal through.
// Samples that are not finite are taken as silence (NaN) or full scale
// (infinities) before shaping, so the output stays finite.
// Threads: SetShape and the processing calls on the audio thread (or on the
// UI thread for a curve display's own copy); none of them allocates, locks
// or throws.
class YWaveshaper {
public:
    // The shape types; every type above kFolder2 is a pass-through.
    static constexpr int32_t kSoft1 = 0;
    static constexpr int32_t kClip1 = 4;
    static constexpr int32_t kFolder1 = 7;
    static constexpr int32_t kFolder2 = 8;
    static constexpr int32_t kDisabled = 9;

    // Starts as type 0, threshold 0, normalised, not antialiased.
    YWaveshaper() noexcept;

    // The global "SaturationAntialiasing" setting (on unless the GUI
    // settings turn it off); read by SetShape.
    static void SetAntialiasingAllowed(bool allowed) noexcept;
    static bool IsAntialiasingAllowed() noexcept;

    // Computes the curve's constants and picks the block routine; returns at
    // once when nothing changed, so owners call it before every block. The
    // threshold is held to 0..1.
    void SetShape(int32_t type, double threshold, bool normalise, bool antialiasingRequested) noexcept;

    // Every channel through input gain, shape, even-harmonics term and mix.
    // With ramp set the three values move by their steps per sample;
    // otherwise only the gain may ramp. Outputs may be their inputs, else
    // they must not overlap them; states holds one record per channel.
    void Process(WaveshaperChannelState* states, const float* const* inputs, float* const* outputs, int32_t n,
                 int32_t channelCount, bool ramp, double mixStart, double mixStep, double gainStart,
                 double gainStep, double evenStart, double evenStep) noexcept;
    // One channel while the mix ramps; the even-harmonics weight stays.
    // output may be input, else it must not overlap it.
    void ProcessRamped(WaveshaperChannelState* state, const float* input, float* output, int32_t n,
                       double mixStart, double mixStep) noexcept;
    // One sample with the current mix and even-harmonics weight; editors draw
    // the curve with it (mix 1, weight 0).
    float ShapeSample(WaveshaperChannelState* state, float x) const noexcept;

    int32_t Type() const noexcept { return shape.shapeType; }
    bool IsAntialiased() const noexcept { return shape.antialiased != 0; }
    float Height() const noexcept { return shape.peak; }
    float OutputGain() const noexcept { return shape.outputGain; }
    float Ceiling() const noexcept { return shape.ceiling; }
    float InputScale() const noexcept { return shape.inputScale; }
    float OutputScale() const noexcept { return shape.outputScale; }
    float FoldScale() const noexcept { return shape.foldScale; }
    WaveshaperBlockFunction BlockFunction() const noexcept { return blockFunction; }

    // The wet amount and even-harmonics weight that the processing calls
    // write; ShapeSample reads them.
    float& Mix() noexcept { return shape.mix; }
    float& EvenHarmonics() noexcept { return shape.analog; }

private:
    WaveshaperKernelState shape{};
    // Null for the pass-through types.
    WaveshaperBlockFunction blockFunction = nullptr;
    WaveshaperRampFunction rampFunction = nullptr;
    // n samples along the ramp, each as ShapeSample takes it with the ramp's
    // values in the record; the record ends with the last sample's.
    void ShapeRamp(WaveshaperChannelState* state, const float* input, float* output, int32_t n,
                   WaveshaperRamp& ramp) noexcept;
};
