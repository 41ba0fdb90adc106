// Loads an equaliser's band list ("point" items) from a tree made of
// hostile bytes through the band point graph, as a graph preset would: the
// bands are filled in place, held to their ranges, and the filters rebuilt.
// Whatever the tree says, the load may fail only with a YException, the
// bands stay the equaliser's own objects inside their ranges, and one
// processed block is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "dsp/YSideChainEq.h"
#include "fuzz/FuzzTree.h"
#include "gui/graph/YBandPointGraph.h"
#include "io/xml/YXMLItem.h"

namespace BandPointListFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace BandPointListFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace BandPointListFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    YSideChainEq eq;
    eq.SetBandCountValue(6);
    eq.BandParameters().Build(eq, YString());
    eq.SetBandCount(false);
    eq.CutFilters().CreateParameters();
    eq.Setup(1, 48000.0);
    std::vector<const YHarmonics*> bands;
    for (int32_t i = 0; i < eq.BandRecordCount(); ++i) bands.push_back(&eq.Band(i));
    YBandPointGraph graph(&eq);
    try {
        graph.LoadFromXML(tree);
    } catch (const YException&) {
    }
    for (int32_t i = 0; i < eq.BandRecordCount(); ++i) {
        const YHarmonics& band = eq.Band(i);
        Check(&band == bands[size_t(i)]);
        Check(band.x >= kEqMinFrequencyLog && band.x <= kEqMaxFrequencyLog);
        Check(band.y >= -24 && band.y <= 24);
    }
    auto state = eq.CreateChannelState();
    std::vector<float> block(64, 0.5f);
    eq.ProcessChannel(0, *state, block.data(), block.data(), 64);
    for (float v : block) Check(std::isfinite(v));
    YXMLItem saved;
    graph.SaveToXML(saved);
    return 0;
}
