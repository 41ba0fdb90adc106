// Reads an envelope from a settings tree loaded from hostile bytes, then
// prepares it and sweeps lookups and block fills over its range. Whatever
// the tree says, the read may not throw and must hold every point to the
// stored ranges (finite coordinates, types 0..12, curvatures -1..1,
// smoothing 0..1, at most the point cap); the prepared curve must build
// without an exception and, over bounded ranges, give no NaN.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace EnvelopeStoreFuzzDetail {

constexpr int32_t kSweep = 512;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckPoints(const YEnvelope& envelope) {
    Check(envelope.GetPointCount() <= YEnvelope::kMaxStoredPoints);
    for (int32_t i = 0; i < envelope.GetPointCount(); i++) {
        const YEnvelopePoint& p = envelope.GetPoint(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y));
        Check(p.type >= 0 && p.type < kEnvelopePointTypeCount);
        Check(p.c >= -1 && p.c <= 1 && p.cx >= -1 && p.cx <= 1);
        Check(p.smoothX1 >= 0 && p.smoothX1 <= 1 && p.smoothX2 >= 0 && p.smoothX2 <= 1);
        Check(p.smoothingType == 0 || p.smoothingType == 1);
        // A free point after a fixed one at the end may stand 1e-10 per point beyond it.
        const double slack = 1e-10 * (i + 1) + 1e-12 * std::fabs(envelope.GetMaxX());
        Check(p.x >= envelope.GetMinX() - slack && p.x <= envelope.GetMaxX() + slack);
        Check(p.y >= envelope.GetMinY() && p.y <= envelope.GetMaxY());
        Check(i == 0 || envelope.GetPoint(i - 1).x <= p.x + 1e-10);
    }
}

void Evaluate(const YEnvelope& envelope) {
    YEnvelopeEvaluator evaluator;
    try {
        evaluator.Prepare(envelope);
    } catch (...) {
        std::abort();
    }
    const double minX = envelope.GetMinX(), maxX = envelope.GetMaxX();
    const bool bounded = std::fabs(minX) <= 1e3 && std::fabs(maxX) <= 1e3 &&
                         std::fabs(envelope.GetMinY()) <= 1e3 && std::fabs(envelope.GetMaxY()) <= 1e3;
    const double dx = (maxX - minX) / kSweep;
    std::vector<float> ramp(kSweep), xs(kSweep), mapped(kSweep);
    for (int32_t i = 0; i < kSweep; i++) {
        const double x = minX + i * dx;
        xs[size_t(i)] = float(x);
        const double value = evaluator.GetValue(x);
        if (bounded) Check(!std::isnan(value));
    }
    evaluator.FillRamp(ramp.data(), minX, dx, kSweep);
    evaluator.MapBlock(mapped.data(), xs.data(), kSweep);
    for (int32_t i = kSweep - 1; i >= 0; i -= 7) evaluator.GetValue(minX + i * dx);
}

} // namespace EnvelopeStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace EnvelopeStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    // Once with the ranges in the stored form, once over fixed ranges.
    for (bool storeRanges : {false, true}) {
        YEnvelope envelope;
        if (storeRanges) envelope.options |= YEnvelope::kStoreRanges;
        YXMLStore store{0, &tree};
        try {
            envelope.Store(store, true);
        } catch (...) {
            std::abort();
        }
        CheckPoints(envelope);
        Evaluate(envelope);

        YXMLItem written(YString("Envelope"));
        YXMLStore writing{YXMLStore::kWriting, &written};
        envelope.Store(writing, false);
        YEnvelope copy;
        copy.options = envelope.options;
        YXMLStore reading{0, &written};
        copy.Store(reading, true);
        CheckPoints(copy);
        // A damaged tree can leave points that a second load merges, never new ones.
        Check(copy.GetPointCount() <= envelope.GetPointCount());
    }
    return 0;
}
