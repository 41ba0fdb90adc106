/*
 * Turns the weighting curve into a table of linear gains and multiplies spectra by it. Compute has
 * to run after a change of curve or depth, since Apply reads just the table and the active flag.
 */
#include "plugin/core/YAnalyzerPrefilter.h"

#include <algorithm>
#include <cmath>

#include "dsp/YAttributeStore.h"
#include "parameters/envelope/YEnvelopeEdits.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace {

// log10 of 20 Hz and 20 kHz: the curve's x range.
constexpr double kLogLow = 1.30103;
constexpr double kLogHigh = 4.30103;

} // namespace

YAnalyzerPrefilter::YAnalyzerPrefilter() {
    curve.SetXRange(kLogLow, kLogHigh);
    curve.SetYRange(-80.0, 20.0);
    curve.SetLine(0.0, 0.0);
}

void YAnalyzerPrefilter::Compute() {
    if (depth > 1e-10 && YEnvelopeEdits::IsConstantY(curve, 0.0)) {
        // The table keeps its old values here; the flag alone makes Apply leave the spectrum as it
        // is.
        active = false;
        return;
    }
    active = true;
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(curve, true, true);
    const double x0 = evaluator.GetMinX(), x1 = evaluator.GetMaxX();
    // Dividing by the point count less one puts the last point on x1. The table holds dB until the
    // loop below converts it in place.
    evaluator.FillRamp(gains, x0, (x1 - x0) / (kDisplaySpectrumPoints - 1), kDisplaySpectrumPoints);
    // gain = 10^(-depth * y / 20); held so that a steep weighting stays finite.
    const float k = float(-depth * 0.115129255);
    // The sign is negative, so a raised curve lowers the display: 20 dB at depth 1 gives
    // exp(-2.3026), about 0.1.
    for (float& g : gains) g = std::exp(std::clamp(g * k, -80.0f, 80.0f));
}

void YAnalyzerPrefilter::Apply(float* spectrum) const noexcept {
    if (!active) return;
    for (int32_t i = 0; i < kDisplaySpectrumPoints; i++) spectrum[i] *= gains[i];
}

void YAnalyzerPrefilter::Store(YXMLStore& store) {
    curve.Store(store, true);
    if (curve.GetPointCount() == 0) curve.SetLine(0.0, 0.0);
    YAttributeStore::Real(store, "Depth", depth, 1, 0, 10);
}
