/*
 * Builds the gain curve of the enabled processors, copies it for the second output and derives an
 * amplitude version. Reserve must come first so that later builds find their room, and Build must
 * precede TempGainTakenBack, which reads the amplitude curve it leaves behind.
 */
#include "modules/dynamics/DynamicsTransferCurve.h"

#include <algorithm>
#include <cmath>

void DynamicsTransferCurve::Reserve(YEnvelope& curve, YEnvelope& second) {
    for (YEnvelope* each : {&curve, &second, &amplitude}) each->ReservePoints(kMaxPoints);
    for (YEnvelopeEvaluator* reader : {&curveReader, &amplitudeReader}) reader->Reserve(kMaxPoints);
}

double DynamicsTransferCurve::Build(const DynamicsEngineParameters& parameters, YEnvelope& curve,
                                    YEnvelope& second) {
    // Processor records, enabled ones in order.
    int32_t count = 0;
    // Enabled processors are packed from index 0; records past count keep old values, which is why
    // count goes to the builder.
    for (const ProcessorParameters& p : parameters.processorParameters) {
        if (!p.section.IsOn()) continue;
        const double t = p.threshold.GetCurrentValue();
        YGainCurveProcessor& r = records[size_t(count++)];
        // The parameter is an amplitude and the record takes its square: 0.5 becomes 0.25.
        r.threshold = t * t;
        const double ratio = p.ratio.GetCurrentValue();
        // Inverse is tested first, so an inverse ratio of 100 becomes -100 and not the unbounded
        // ratio.
        r.ratio = p.inverse.IsOn() ? -ratio : (std::fabs(ratio - 100) < 1e-10 ? kInfiniteRatio : ratio);
        r.knee = std::fabs(r.threshold - 1) < 1e-10 ? 0.0 : p.knee.GetCurrentValue();
        r.range = p.range.GetCurrentValue();
        r.compressor = !p.expander.IsOn();
        // Ratios reach 100 here; only 100 is unbounded.
        r.twentyIsUnbounded = false;
    }

    // The curves keep their point objects between updates.
    curve.RecyclePoints();
    const double e = BuildGainCurveFromDb(records.data(), count, curve, 0.0, true);
    second.CopyFrom(curve);
    amplitude.CopyFrom(curve);
    for (int32_t k = 0; k < amplitude.GetPointCount(); ++k) {
        YEnvelopePoint& point = amplitude.GetPoint(k);
        // The square root undoes the squaring of the thresholds, so a point at 0.25 moves to 0.5;
        // the max keeps a slightly negative value from becoming NaN.
        point.x = std::sqrt(std::max(point.x, 0.0));
        point.y = std::sqrt(std::max(point.y, 0.0));
    }
    amplitude.BumpChangeCounter();
    return e > 1 ? 0.2 : e;
}

double DynamicsTransferCurve::TempGainTakenBack(const DynamicsEngineParameters& parameters,
                                                double threshold) {
    const double temp = parameters.tempGain.GetCurrentValue();
    double d = temp;
    if (temp > 1e-10) {
        amplitudeReader.Prepare(amplitude, true, true);
        const double u = amplitudeReader.GetValue(1.0);
        const double w = 20 * std::log10(threshold);
        double a = w - 20 * std::log10(std::max(u * u, 1e-10));
        // Holding a between w and just below 0 makes r at least 1 for thresholds below 1, so no
        // more than the whole temp gain is returned. With threshold 0.01, w is -40; u = 0.5 gives
        // a = -27.96 and r = 1.43, so 6 dB yields about 4.19.
        a = std::max(std::min(a, -1e-10), w);
        const double r = std::fabs(a) > 1e-4 ? std::fabs(w / a) : 1.0;
        d = temp / r;
    }
    return d;
}

double DynamicsTransferCurve::ReadFullScale(const YEnvelope& curve) {
    curveReader.Prepare(curve, true, true);
    return curveReader.GetValue(1.0);
}
