// The product through the VST3 adapter as a host that exports a session
// drives it: blocks on a stopped transport first, as many as the host
// likes, then the transport starts at the song's beginning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "testing/YVST3TestHost.h"

namespace YVST3TransportStartTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr double kRate = 48000.0;
constexpr int32_t kLongestBlock = 4096;

struct ReleaseAdapter {
    void operator()(Adapter* adapter) const { adapter->release(); }
};

// The product at its defaults: silentSamples of silence on a stopped
// transport, then two seconds of a low sine from song position 0 on a
// playing one at 120 bpm, all in host blocks of blockSize. The left channel
// after the start.
std::vector<float> RenderAfterTheStart(int64_t silentSamples, int32_t blockSize) {
    vst3::FUnknown* made =
        YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
    std::unique_ptr<Adapter, ReleaseAdapter> adapter(
        static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made)));
    adapter->initialize(nullptr);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kLongestBlock, kRate};
    adapter->setupProcessing(setup);
    adapter->setActive(1);
    adapter->setProcessing(1);

    Block block(1, 1, 2, kLongestBlock);
    // A stopped transport stands at the song's start and gives its tempo.
    block.context.state = vst3::ProcessContext::kTempoValid | vst3::ProcessContext::kProjectTimeMusicValid;
    for (int64_t done = 0; done < silentSamples;) {
        const int32_t n = int32_t(std::min<int64_t>(blockSize, silentSamples - done));
        for (int32_t c = 0; c < 2; ++c) std::fill_n(block.In(c).begin(), n, 0.0f);
        block.data.numSamples = n;
        adapter->process(block.data);
        done += n;
    }
    block.context.state |= vst3::ProcessContext::kPlaying;
    std::vector<float> out;
    const int64_t total = int64_t(2 * kRate);
    for (int64_t t = 0; t < total;) {
        const int32_t n = int32_t(std::min<int64_t>(blockSize, total - t));
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i)
                block.In(c)[size_t(i)] = float(0.9 * std::sin(2 * M_PI * 100.0 * double(t + i) / kRate));
        block.context.projectTimeSamples = t;
        block.context.projectTimeMusic = double(t) / kRate * 2.0;
        block.data.numSamples = n;
        adapter->process(block.data);
        out.insert(out.end(), block.Out(0).begin(), block.Out(0).begin() + n);
        t += n;
    }
    adapter->setProcessing(0);
    adapter->setActive(0);
    return out;
}

} // namespace YVST3TransportStartTestsDetail

using namespace YVST3TransportStartTestsDetail;

// A host runs a stopped transport for as long as it likes before an export
// (Ardour: 99,328 samples at 1024, 102,400 at 4096, varying at 64), while
// the saturator's random band mixes run free: after the start the export is
// the same, as from an instance made at the start.
TEST(YVST3TransportStartTests, AnExportIsTheSameWhateverRanOnTheStoppedTransportBeforeIt) {
    const std::vector<float> reference = RenderAfterTheStart(99328, 1024);
    double power = 0;
    for (float x : reference) power += double(x) * x;
    ASSERT_GT(power / double(reference.size()), 0.01) << "the product made no sound";
    struct Case {
        int64_t silentSamples;
        int32_t blockSize;
    };
    for (const Case& c : {Case{102400, 1024}, Case{99328 + 100, 1024}, Case{102400, 4096}, Case{99328, 64},
                          Case{99328 + 4000, 64}, Case{777, 7}, Case{0, 1024}}) {
        const std::vector<float> rendered = RenderAfterTheStart(c.silentSamples, c.blockSize);
        ASSERT_EQ(rendered.size(), reference.size());
        double largest = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            largest = std::max(largest, double(std::fabs(rendered[i] - reference[i])));
        EXPECT_LT(largest, 1e-6) << c.silentSamples << " samples of silence in blocks of " << c.blockSize;
    }
}
