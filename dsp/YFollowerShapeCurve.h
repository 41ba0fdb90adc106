#pragma once
#include <cstdint>

#include "parameters/envelope/YEnvelopeEvaluator.h"

class YEnvelope;

// Reads the user curve of a custom attack or release shape on the audio
// path: the envelope prepared at set-up into its segments, then y at a level
// difference x found from the previously used segment (0 without points).
// Derived evaluators may read the curve another way.
// Threads: Prepare on the set-up path; ValueAt on the audio thread, where it
// never allocates or waits.
class YFollowerShapeCurve {
public:
    virtual ~YFollowerShapeCurve() = default;

    // Rebuilds when the envelope changed since the last Prepare, or when forced.
    virtual void Prepare(const YEnvelope& envelope, bool force = false);
    virtual double ValueAt(double x) noexcept;

private:
    YEnvelopeEvaluator evaluator;
};
