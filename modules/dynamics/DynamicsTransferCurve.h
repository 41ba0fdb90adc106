#pragma once
#include <array>
#include <cstdint>

#include "dsp/YGainCurveBuilder.h"
#include "modules/dynamics/DynamicsEngineParameters.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

// The dynamics engine's transfer curve: the records of the enabled
// processors, the curve built from them with its copy for the gain
// follower's second output, the amplitude copy for display, and the readers
// that take their values at full scale.
// Threads: reserved at set-up (UI thread, the plug-in's locks held); built
// and read on the audio thread or at set-up, where it allocates nothing.
class DynamicsTransferCurve {
public:
    // The most points a transfer curve of four processors with knees takes
    // (a bound with room to spare: the builder makes at most three nodes
    // per processor and a few at the ends).
    static constexpr int32_t kMaxPoints = 64;

    // Room for kMaxPoints in curve, second, the amplitude copy and the readers.
    void Reserve(YEnvelope& curve, YEnvelope& second);
    // The processor records from the parameters, curve built from them,
    // second a copy of it, and the amplitude copy; returns the threshold the
    // followers work from.
    double Build(const DynamicsEngineParameters& parameters, YEnvelope& curve, YEnvelope& second);
    // The part of "Temp gain" in dB that the output takes back.
    double TempGainTakenBack(const DynamicsEngineParameters& parameters, double threshold);
    // The curve's value at full scale.
    double ReadFullScale(const YEnvelope& curve);

private:
    std::array<YGainCurveProcessor, DynamicsEngineParameters::kProcessorCount> records;
    // The transfer curve from amplitude to amplitude.
    YEnvelope amplitude;
    YEnvelopeEvaluator curveReader;
    // Read only by TempGainTakenBack: a block with a moving parameter runs the update.
    YEnvelopeEvaluator amplitudeReader;
};
