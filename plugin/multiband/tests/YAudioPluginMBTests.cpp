#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "plugin/multiband/YAudioPluginMB.h"
#include "testing/YTestHostAdapter.h"

namespace {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A multiband module whose bands are plain gain plug-ins with a settable latency.
class TestMB : public YAudioPluginMB {
public:
    explicit TestMB(uint8_t extraOptions = 0, uint8_t extraOptions2 = kBandLatencyDelays) {
        mbOptions |= extraOptions;
        mbOptions2 |= extraOptions2;
        CreateBands(6, [] { return std::make_unique<YTestGainPlugin>(2); });
    }
    YTestGainPlugin& Band(int32_t b) { return static_cast<YTestGainPlugin&>(*GetBandPlugin(b)); }
};

// The module attached to a stereo parent on the test host, driven block by block.
class Host {
public:
    explicit Host(uint8_t extraOptions = 0, int32_t maxBlock = 512) : maxBlock(maxBlock) {
        EXPECT_TRUE(adapter.Start(parent, 48000.0, 2, 2, maxBlock));
        module = std::make_unique<TestMB>(extraOptions);
        parent->AttachChild(module.get(), true);
        SetUp();
    }
    ~Host() {
        module->GetChildren().DetachMIDIFromParent();
        module.reset();
    }
    void SetUp() {
        module->GetConfiguration().hostMaxBlockSize = parent->GetProcessingBlockLimit();
        parent->CopyProcessingSetup(*module, true);
        const int32_t stride = module->GetConfiguration().channelStride;
        inputs.assign(size_t(stride * std::max(module->GetConfiguration().inputBusCount, int32_t(1))),
                      std::vector<float>(size_t(maxBlock)));
        outputs.assign(size_t(stride * module->GetConfiguration().outputBusCount),
                       std::vector<float>(size_t(maxBlock)));
        in.clear();
        out.clear();
        for (auto& c : inputs) in.push_back(c.data());
        for (auto& c : outputs) out.push_back(c.data());
    }
    void Fill(float left, float right, int32_t n) {
        std::fill_n(inputs[0].begin(), n, left);
        std::fill_n(inputs[1].begin(), n, right);
    }
    void Process(int32_t n) { YAudioPlugin::ProcessBlock(module.get(), in.data(), out.data(), n, transport); }
    float Out(int32_t c, int32_t i) const { return outputs[size_t(c)][size_t(i)]; }
    TestMB& M() { return *module; }
    int32_t Row(const char* name) { return module->GetHostTable().FindParameter(Text(name)); }

private:
    int32_t maxBlock;
    YTestHostAdapter adapter;
    YTestGainPlugin* parent = new YTestGainPlugin(2);
    std::unique_ptr<TestMB> module;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> in, out;
    YTransportInfo transport;
};

void Choose(YChoiceParameter& p, int32_t index) {
    p.SetNormalizedChecked((index + 0.5) / p.GetStepCount());
}
void Set(YRangedParameter& p, double plain) {
    p.Member().SetValue(plain);
    p.SyncCurrentValue();
}

TEST(YAudioPluginMBTests, FixedBandsSpreadTheEdgesEvenly) {
    Host host(YAudioPluginMB::kFixedBands);
    EXPECT_EQ(host.M().GetBandCount(), 6);
    const double expected[] = {63.2456, 200.0, 632.456, 2000.0, 6324.56};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(std::pow(10.0, host.M().bandEdgeParameters[size_t(i)]->Member().GetValue()), expected[i],
                    expected[i] * 1e-5);
}

TEST(YAudioPluginMBTests, LatencyIsTheBandMaximumOrTheSerialSum) {
    Host host;
    TestMB& m = host.M();
    m.Band(0).processingLatency = 64;
    m.Band(1).processingLatency = 128;
    m.SetBandCount(2);
    EXPECT_EQ(m.GetProcessingLatency(), 128);
    Choose(m.crossoverTypeParameter, YAudioPluginMB::kSerial);
    host.Process(16);
    EXPECT_EQ(m.GetProcessingLatency(), 192);
    // A bypassed band adds nothing.
    m.bandBypassParameters[1]->SetOn(true);
    EXPECT_EQ(m.GetProcessingLatency(), 64);
    m.Band(1).tail = -1;
    EXPECT_EQ(m.GetTailLength(), -1);
}

TEST(YAudioPluginMBTests, BandDelaysAlignTheBandsAndTheirDrySignals) {
    Host host;
    TestMB& m = host.M();
    m.Band(0).processingLatency = 64;
    m.Band(1).processingLatency = 32;
    m.SetBandCount(2);
    host.SetUp();
    m.bandBypassParameters[1]->SetOn(true);
    host.Process(8);
    EXPECT_EQ(m.GetAlignmentDelay(0), 0);
    EXPECT_EQ(m.GetAlignmentDelay(1), 64);
    EXPECT_EQ(m.GetDryDelay(0), 64);
    EXPECT_EQ(m.GetDryDelay(1), 0);
    // Equal latencies need no alignment, only dry delays.
    m.bandBypassParameters[1]->SetOn(false);
    m.Band(1).processingLatency = 64;
    host.Process(8);
    EXPECT_EQ(m.GetAlignmentDelay(1), 0);
    EXPECT_EQ(m.GetDryDelay(1), 64);
    m.Band(0).processingLatency = 0;
    m.Band(1).processingLatency = 0;
    host.Process(8);
    EXPECT_EQ(m.GetDryDelay(0), 0);
}

TEST(YAudioPluginMBTests, SerialBandsChainAndIgnoreMute) {
    Host host;
    TestMB& m = host.M();
    m.SetBandCount(3);
    Choose(m.crossoverTypeParameter, YAudioPluginMB::kSerial);
    for (int32_t b = 0; b < 3; ++b) Set(m.Band(b).gain, 2.0);
    m.bandMuteParameters[1]->SetOn(true);
    Set(m.inputGainParameter, 20.0 * std::log10(0.5));
    host.SetUp();
    host.Fill(0.125f, -0.25f, 64);
    host.Process(64);
    // Input gain once (x0.5), then three doublings.
    EXPECT_NEAR(host.Out(0, 63), 0.5f, 1e-6);
    EXPECT_NEAR(host.Out(1, 63), -1.0f, 1e-6);
}

TEST(YAudioPluginMBTests, PanoramaMovesSignalBetweenTheChannels) {
    struct Case {
        double pan;
        float left, right;
    };
    // L = 1, R = 0.5.
    const Case cases[] = {{1.0, 0.0f, 1.5f}, {-0.5, 1.25f, 0.25f}, {0.0, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        Host host;
        TestMB& m = host.M();
        m.SetBandCount(1);
        Set(*m.bandPanoramaParameters[0], c.pan);
        host.SetUp();
        host.Fill(1.0f, 0.5f, 32);
        host.Process(32);
        EXPECT_NEAR(host.Out(0, 31), c.left, 1e-6) << c.pan;
        EXPECT_NEAR(host.Out(1, 31), c.right, 1e-6) << c.pan;
    }
}

TEST(YAudioPluginMBTests, DryMixGivesTheInputAndUnityOutputGain) {
    Host host;
    TestMB& m = host.M();
    Choose(m.crossoverTypeParameter, YAudioPluginMB::kParallel);
    m.SetBandCount(2);
    for (int32_t b = 0; b < 2; ++b) Set(m.Band(b).gain, 2.0);
    Set(m.dryWetParameter, 0.0);
    Set(m.outputGainParameter, 12.0);
    host.SetUp();
    host.Fill(0.25f, 0.5f, 16);
    host.Process(16);
    // Two bands of the whole input, each dry.
    EXPECT_NEAR(host.Out(0, 15), 0.5f, 1e-6);
    EXPECT_NEAR(host.Out(1, 15), 1.0f, 1e-6);
}

TEST(YAudioPluginMBTests, BandRowsAreActiveByTheBandCount) {
    Host host;
    TestMB& m = host.M();
    m.SetBandCount(1);
    ASSERT_GE(host.Row("Band gain 3"), 0);
    EXPECT_TRUE(m.IsHostParameterActive(host.Row("Band gain 3")));
    m.SetBandCount(3);
    ASSERT_GE(host.Row("Band 4 - Gain"), 0);
    EXPECT_FALSE(m.IsHostParameterActive(host.Row("Band 4 - Gain")));
    EXPECT_TRUE(m.IsHostParameterActive(host.Row("Band 3 - Gain")));
}

TEST(YAudioPluginMBTests, LinkedBandsFollowAnAutomatedBandRow) {
    Host host;
    TestMB& m = host.M();
    m.SetBandCount(4);
    m.linkBands = true;
    m.AutomateParameter(host.Row("Band 2 - Gain"), 0.25);
    for (int32_t b = 0; b < 6; ++b) {
        const double expected = b < 4 && b != 1 ? 0.5 : 1.0;
        EXPECT_NEAR(m.Band(b).gain.Member().GetValue(), expected, 1e-9) << b;
    }
}

} // namespace

namespace YAudioPluginMBFeedTests {

uint64_t FramesAfterBlocks(bool hidden, bool freeze, int32_t editors) {
    Host host;
    YSpectrumAnalyzer& a = host.M().analyzer;
    a.enableWhenHidden = hidden;
    a.freeze = freeze;
    a.editorCount = editors;
    a.active = true;
    host.Fill(0.5f, -0.5f, 512);
    for (int32_t i = 0; i < 64; ++i) host.Process(512);
    return a.GetInput(0).GetFrameCount() + a.GetInput(1).GetFrameCount();
}

TEST(YAudioPluginMBTests, TheAnalyzerIsFedOnlyWhenSomeoneLooks) {
    EXPECT_GT(FramesAfterBlocks(true, false, 0), 0u);
    EXPECT_GT(FramesAfterBlocks(false, false, 1), 0u);
    EXPECT_EQ(FramesAfterBlocks(false, true, 1), 0u);
    EXPECT_EQ(FramesAfterBlocks(false, false, 0), 0u);
}

} // namespace YAudioPluginMBFeedTests

namespace YAudioPluginMBEdgeTests {

TEST(YAudioPluginMBTests, BandEdgesReadAndShowByTheCrossoverMode) {
    Host host;
    TestMB& m = host.M();
    YCrossoverLimitParameter& edge = *m.bandEdgeParameters[0];
    const YValue& v = edge.Member();
    const auto plainAt = [&](double x) { return v.GetMin() + x * (v.GetMax() - v.GetMin()); };
    EXPECT_NEAR(plainAt(edge.TextToNormalized(Text("1.5 kHz"))), std::log10(1500.0), 1e-9);
    EXPECT_EQ(edge.TextToNormalized(Text("0")), 0.0);
    EXPECT_EQ(edge.TextToNormalized(Text("-30")), 0.0);
    const std::string frequency = edge.NormalizedToText(1.0).ToUtf8();
    EXPECT_NE(frequency.find("20"), std::string::npos) << frequency;

    Choose(m.crossoverTypeParameter, YAudioPluginMB::kPanorama);
    host.Process(8);
    EXPECT_EQ(edge.GetDisplayValue(), &m.panoramaDisplayValue);
    EXPECT_EQ(edge.NormalizedToText(0.5).ToUtf8(), m.panoramaDisplayValue.NormalizedToDisplayText(0.5).ToUtf8());
    Choose(m.crossoverTypeParameter, YAudioPluginMB::kAnalog);
    host.Process(8);
    EXPECT_EQ(edge.GetDisplayValue(), nullptr);
}

} // namespace YAudioPluginMBEdgeTests
