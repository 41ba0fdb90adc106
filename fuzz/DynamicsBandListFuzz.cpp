// Loads the dynamics equaliser's band list ("point" items) from a tree made
// of hostile bytes through its band graph, as a graph preset would: the
// bands are filled in place (never more than the equaliser has), held to
// their ranges and rebuilt. Whatever the tree says, the load may fail only
// with a YException, the bands stay the equaliser's own objects inside their
// ranges, one block is finite and the response curve copied from the
// running bands is a number everywhere.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/EqShapeGraph.h"
#include "modules/dynamics/EqualizerProcessor.h"

namespace DynamicsBandListFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace DynamicsBandListFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DynamicsBandListFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    EqualizerProcessor eq;
    eq.bandCount = EqualizerProcessor::kEngineBandCount;
    eq.UpdateBandList(false);
    eq.Prepare(2, 48000.0);
    std::vector<const EqBandItem*> bands;
    for (int32_t i = 0; i < eq.BandItemCount(); ++i) bands.push_back(&eq.Band(i));
    DynamicsProcessorGraph graph(&eq);
    try {
        graph.LoadFromXML(tree);
    } catch (const YException&) {
    }
    Check(eq.BandItemCount() == int32_t(bands.size()));
    for (int32_t i = 0; i < eq.BandItemCount(); ++i) {
        const EqBandItem& band = eq.Band(i);
        Check(&band == bands[size_t(i)]);
        Check(band.x >= kEqMinFrequencyLog && band.x <= kEqMaxFrequencyLog);
        Check(band.y >= -24 && band.y <= 24);
    }
    eq.Update();
    std::vector<float> left(64, 0.5f), right(64, -0.25f), outLeft(64), outRight(64);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    eq.ProcessBlock(in, in, out, 64, 2);
    for (const std::vector<float>* channel : {&outLeft, &outRight})
        for (float v : *channel) Check(std::isfinite(v));
    EqShapeGraph shape;
    for (int32_t channel = 0; channel < 2; ++channel) {
        shape.TakeSnapshot(eq, nullptr, nullptr, channel);
        for (double x = kEqMinFrequencyLog; x <= kEqMaxFrequencyLog; x += 0.05) {
            double db = 0;
            try {
                db = EqBandResponseDb(shape.source, x);
            } catch (const YException&) {
            }
            Check(!std::isnan(db));
        }
    }
    YXMLItem saved;
    graph.SaveToXML(saved);
    return 0;
}
