#include "dsp/YFollowerShapeCurve.h"

#include "dsp/envelope/YEnvelope.h"
#include "runtime/YLock.h"

void YFollowerShapeCurve::Prepare(const YEnvelope& envelope, bool force) {
    const uint32_t counter = envelope.GetChangeCounter();
    if (prepared && !force && counter == preparedCounter && counter != 0) return;
    YScopedLock hold = YScopedLock::IfAny(envelope.GetLock(), true, 0);
    const int32_t n = envelope.GetPointCount();
    xs.resize(size_t(n));
    ys.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const YEnvelopePoint& point = envelope.GetPoint(i);
        xs[size_t(i)] = point.x;
        ys[size_t(i)] = point.y;
    }
    segment = 0;
    preparedCounter = counter;
    prepared = true;
}

double YFollowerShapeCurve::ValueAt(double x) noexcept {
    const int32_t n = int32_t(xs.size());
    if (n == 0) return 0;
    if (!(x > xs[0])) return ys[0]; // NaN reads the first point
    if (x >= xs[size_t(n - 1)]) return ys[size_t(n - 1)];
    int32_t s = segment < n - 1 ? segment : n - 2;
    while (s > 0 && x < xs[size_t(s)]) --s;
    while (s < n - 2 && x >= xs[size_t(s + 1)]) ++s;
    segment = s;
    const double x0 = xs[size_t(s)], x1 = xs[size_t(s + 1)];
    const double y0 = ys[size_t(s)], y1 = ys[size_t(s + 1)];
    if (!(x1 - x0 > 0)) return y1;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}
