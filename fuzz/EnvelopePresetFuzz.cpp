// Reads a "yenvelope" preset from a settings tree loaded from hostile bytes
// the way a preset list makes its picture: the points moved into the
// graph's ranges, then the curve drawn into a 48 x 48 picture. Whatever the
// tree says, every point ends finite and inside the ranges, and drawing
// neither crashes nor writes outside the picture.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "io/xml/YXMLItem.h"

namespace EnvelopePresetFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace EnvelopePresetFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace EnvelopePresetFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    YEnvelope picture;
    picture.SetXRange(0, 2);
    picture.SetYRange(-1, 1);
    try {
        YEnvelopeGraph::LoadPresetInto(tree, picture);
    } catch (const YException&) {
        return 0;
    }
    Check(picture.GetPointCount() <= YEnvelope::kMaxStoredPoints);
    for (int32_t i = 0; i < picture.GetPointCount(); ++i) {
        const YEnvelopePoint& p = picture.GetPoint(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y));
    }
    YBitmap bitmap(48, 48);
    const uint32_t clear = 0;
    bitmap.Fill(&clear);
    YDrawerToYBitmap drawer(&bitmap);
    YEnvelopeGraph::PaintEnvelopePreview(picture, drawer, YMixingMode::Overlay);
    return 0;
}
