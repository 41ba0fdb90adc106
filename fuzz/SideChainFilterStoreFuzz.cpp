// Reads side-chain filter settings from a settings tree loaded from hostile
// bytes, prepares the filter and runs one block of every stage the settings
// switched on. Whatever the tree says, the read may fail only with a
// YException, the stored values stay within their ranges, the block's output
// is finite, and the settings that were read write, read and write again to
// the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "dsp/YSideChainFilter.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLItem.h"
#include "plugin/parameters/YStore.h"

namespace SideChainFilterStoreFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckRanges(YSideChainFilter& filter) {
    Check(filter.sideChainMinF >= 20 && filter.sideChainMinF <= 20000);
    Check(filter.sideChainMaxF >= 20 && filter.sideChainMaxF <= 20000);
    Check(filter.sideChainResonance > 0 && filter.sideChainMaxQ > 0);
    Check(std::isfinite(filter.sideChainGain) && filter.sideChainGain >= 0);
    YSideChainEq& eq = filter.Eq();
    for (int32_t i = 0; i < eq.BandRecordCount(); i++) {
        const YHarmonics& band = eq.Band(i);
        Check(band.x >= kEqMinFrequencyLog && band.x <= kEqMaxFrequencyLog);
        Check(band.y >= -24 && band.y <= 24);
        Check(band.width >= 0 && band.width <= 1);
        Check(band.order >= 0 && band.order <= YHarmonics::kMaxOrder);
        Check(band.harmonicsMaxCount >= 0 && band.harmonicsMaxCount <= YHarmonics::kHarmonicCount);
        Check(std::isfinite(band.harmonicsDepth) && std::isfinite(band.harmonicsSemitones));
    }
}

void Write(YSideChainFilter& filter, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    filter.Store(store, true);
}

// False when the tree was refused with a YException.
bool Read(YSideChainFilter& filter, YXMLItem& item) {
    YXMLStore store{0, &item};
    try {
        filter.Store(store, true);
    } catch (const YException&) {
        return false;
    } catch (...) {
        std::abort();
    }
    return true;
}

} // namespace SideChainFilterStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace SideChainFilterStoreFuzzDetail;
    SetInflateLimit(kInflateLimit);
    YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
    YXMLItem tree;
    try {
        tree.Load(input);
    } catch (const YException&) {
    }

    YSideChainFilter first;
    first.Initialize(nullptr);
    const bool complete = Read(first, tree);
    CheckRanges(first);

    first.Prepare(48000);
    YSideChainChannelState state;
    first.Reset(state);
    std::vector<float> block(512);
    for (size_t i = 0; i < block.size(); i++) block[i] = float(std::sin(0.05 * double(i)));
    first.Process(state, block.data(), block.data(), int32_t(block.size()), true);
    for (float v : block) Check(std::isfinite(v));
    if (!complete) return 0;

    YXMLItem written(YString("Filter"));
    Write(first, written);
    YSideChainFilter second;
    second.Initialize(nullptr);
    Check(Read(second, written));
    YXMLItem again(YString("Filter"));
    Write(second, again);
    Check(written.Compare(again) == 0);
    return 0;
}
