// Reads hostile bytes as an envelope point file: whatever the text holds, the
// envelope ends with at most the cap of points, every one finite, inside the
// ranges and in order.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui/graph/YEnvelopeCSV.h"
#include "runtime/YLock.h"

namespace EnvelopeCSVFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace EnvelopeCSVFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace EnvelopeCSVFuzzDetail;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.SetXRange(-2, 3);
    envelope.SetYRange(0, 1);
    envelope.AddPoint(0, 0.5);
    envelope.Update();
    YEnvelopeCSV::ImportResult result;
    const auto points = YEnvelopeCSV::Parse(text, -2, 3, 0, 1, 64, result);
    Check(points.size() <= 64);
    YEnvelopeCSV::Apply(envelope, points, (size & 1) != 0);
    Check(envelope.GetPointCount() <= 65);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const YEnvelopePoint& p = envelope.GetPoint(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y));
        Check(p.x >= -2 && p.x <= 3 && p.y >= 0 && p.y <= 1);
        if (i > 0) Check(envelope.GetPoint(i - 1).x <= p.x);
    }
    return 0;
}
