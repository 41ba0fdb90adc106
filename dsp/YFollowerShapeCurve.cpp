#include "dsp/YFollowerShapeCurve.h"

#include <cmath>

#include "parameters/envelope/YEnvelope.h"

void YFollowerShapeCurve::Prepare(const YEnvelope& envelope, bool force) {
    evaluator.Prepare(envelope, true, force);
}

double YFollowerShapeCurve::ValueAt(double x) noexcept {
    // A NaN distance reads the curve's start.
    return evaluator.GetValue(std::isnan(x) ? -1e300 : x);
}
