// Reads side-chain filter settings from a settings tree loaded from hostile
// bytes, prepares the filter and runs one block of every stage the settings
// switched on. Whatever the tree says, the read may fail only with a
// YException, the stored values stay within their ranges, the block's output
// is finite, and the settings that were read write, read and write again to
// the same tree. The same tree then sets a follower stage up (its side chain
// and its follower settings), whose stereo block and gains must be finite.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "dsp/YFollowerStage.h"
#include "dsp/YGainCurveBuilder.h"
#include "dsp/YSideChainFilter.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace SideChainFilterStoreFuzzDetail {

// Twice the stage's look-ahead: long enough for the delayed path to deliver.
constexpr int32_t kBlock = 128;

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

// A stereo follower stage whose side chain and follower settings come from
// the tree; the bytes pick the link, the look-ahead and listening.
void RunStage(YXMLItem& tree, const uint8_t* data, size_t size) {
    YFollowerStage stage;
    stage.Initialize(nullptr);
    if (!Read(stage.SideChain, tree)) return;
    YTransferFollowerSettings settings;
    settings.SetDefaults();
    settings.SampleRate = 48000;
    YXMLStore store{0, &tree};
    try {
        static_cast<YFollowerSettings&>(settings).Store(store);
    } catch (...) {
        std::abort();
    }
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    YGainCurveProcessor processor{0.1, 4, 0.5, 96, true};
    BuildGainCurveFromDb(&processor, 1, settings.Curve, 0, true);
    settings.Domain = pick % 3;
    stage.ChannelLink = (pick >> 2) % 3 * 0.5;
    stage.LookAheadSamples = pick & 0x10 ? 64 : 0;
    stage.SideChainListen = (pick & 0x20) != 0;
    stage.MaximumBlockLength = 256;
    stage.PrepareSideChain(48000);
    stage.Setup(settings);
    YFollowerStageChannel channels[2];
    for (auto& c : channels) {
        stage.ResetChannel(c);
        stage.ConfigureChannel(c);
    }
    std::vector<float> left(kBlock), right(kBlock), gainL(kBlock), gainR(kBlock);
    for (size_t i = 0; i < left.size(); i++) {
        const uint8_t byte = size > 0 ? data[i % size] : 0;
        left[i] = float(std::sin(0.05 * double(i))) * float(byte) / 64.0f;
        right[i] = byte == 0xFF ? 1e30f : float(int(byte) - 128) / 128.0f;
    }
    const float* in[] = {left.data(), right.data()};
    float* gains[] = {gainL.data(), gainR.data()};
    YFollowerStageChannel* records[] = {&channels[0], &channels[1]};
    stage.Process(in, gains, nullptr, kBlock, 2, records, true);
    for (int32_t c = 0; c < stage.GainChannels; c++)
        for (float v : c == 0 ? gainL : gainR) Check(std::isfinite(v));
    float* out[] = {left.data(), right.data()};
    for (float& v : right) v = std::min(v, 1.0f);
    stage.Process(in, out, nullptr, kBlock, 2, records, false);
    for (size_t i = 0; i < left.size(); i++) Check(std::isfinite(left[i]) && std::isfinite(right[i]));
}

} // namespace SideChainFilterStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace SideChainFilterStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    YSideChainFilter first;
    first.Initialize(nullptr);
    const bool complete = Read(first, tree);
    CheckRanges(first);

    first.Prepare(48000);
    YSideChainChannelState state;
    first.Reset(state);
    std::vector<float> block(kBlock);
    for (size_t i = 0; i < block.size(); i++) block[i] = float(std::sin(0.05 * double(i)));
    first.Process(state, block.data(), block.data(), int32_t(block.size()), true);
    for (float v : block) Check(std::isfinite(v));
    if (!complete) return 0;
    RunStage(tree, data, size);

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
