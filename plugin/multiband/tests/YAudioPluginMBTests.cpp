#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/modulators/YLFO.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "runtime/YEvent.h"
#include "testing/YCallDeadline.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

namespace {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A gain band with a settable sleep hold; with meters on its outputs are
// its meter signals too.
class TestBand : public YTestGainPlugin {
public:
    TestBand() : YTestGainPlugin(2) {}
    int32_t GetSleepHoldLength() override { return hold; }
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        if (meters) GetBlockRoad().SetMeterSignals(outputs, n, 2);
    }
    int32_t hold = 0;
    bool meters = false;
};

// A multiband module whose bands are plain gain plug-ins with a settable latency.
class TestMB : public YAudioPluginMB {
public:
    // With tapBands every band passes its output on as its tap signal; with
    // master a gain plug-in runs on the band sum.
    explicit TestMB(uint8_t extraOptions = 0, uint8_t extraOptions2 = YMultibandSettings::kBandLatencyDelays,
                    bool tapBands = false, bool master = false) {
        Settings().mbOptions |= extraOptions;
        Settings().mbOptions2 |= extraOptions2;
        CreateBands(6, [&] {
            auto band = std::make_unique<TestBand>();
            band->GetTapSignal().SetPassed(tapBands);
            return band;
        });
        if (!master) return;
        auto made = std::make_unique<TestBand>();
        masterBand = made.get();
        SetMasterPlugin(std::move(made), Text("Master"));
    }
    TestBand& Band(int32_t b) { return static_cast<TestBand&>(*GetBandPlugin(b)); }
    TestBand& Master() { return *masterBand; }

private:
    TestBand* masterBand = nullptr;
};

// The module attached to a stereo parent on the test host, driven block by block.
class Host {
public:
    explicit Host(uint8_t extraOptions = 0, int32_t maxBlock = 512, bool tapBands = false,
                  bool master = false)
        : maxBlock(maxBlock) {
        EXPECT_TRUE(adapter.Start(parent, 48000.0, 2, 2, maxBlock));
        module =
            std::make_unique<TestMB>(extraOptions, YMultibandSettings::kBandLatencyDelays, tapBands, master);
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
    // Runs x through both channels in blocks; the left output.
    std::vector<float> Run(const std::vector<float>& x, int32_t block) {
        std::vector<float> y(x.size());
        for (size_t done = 0; done < x.size(); done += size_t(block)) {
            const int32_t n = int32_t(std::min(x.size() - done, size_t(block)));
            for (int32_t c = 0; c < 2; ++c) std::copy_n(x.begin() + long(done), n, inputs[size_t(c)].begin());
            Process(n);
            std::copy_n(outputs[0].begin(), n, y.begin() + long(done));
        }
        return y;
    }
    TestMB& M() { return *module; }
    YAudioPlugin& Parent() { return *parent; }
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
    Host host(YMultibandSettings::kFixedBands);
    EXPECT_EQ(host.M().GetBandCount(), 6);
    const double expected[] = {63.2456, 200.0, 632.456, 2000.0, 6324.56};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(std::pow(10.0, host.M().Parameters().BandEdge(size_t(i)).Member().GetValue()),
                    expected[i], expected[i] * 1e-5);
}

TEST(YAudioPluginMBTests, LatencyIsTheBandMaximumOrTheSerialSum) {
    Host host;
    TestMB& m = host.M();
    m.Band(0).processingLatency = 64;
    m.Band(1).processingLatency = 128;
    m.SetBandCount(2);
    EXPECT_EQ(m.GetProcessingLatency(), 128);
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kSerial);
    // The type applies in a block; the UI tick builds the crossover for it.
    host.Process(16);
    YPendingEventQueue::Global().ExecuteAll();
    host.Process(16);
    EXPECT_EQ(m.GetProcessingLatency(), 192);
    // A bypassed band adds nothing.
    m.Parameters().BandBypass(1).SetOn(true);
    EXPECT_EQ(m.GetProcessingLatency(), 64);
    m.Band(1).tail = -1;
    EXPECT_EQ(m.GetTailLength(), -1);
}

TEST(YAudioPluginMBTests, SleepHoldCombinesTheActiveBandsAsTheLatencies) {
    Host host;
    TestMB& m = host.M();
    m.Band(0).hold = 100;
    m.Band(1).hold = 300;
    m.Band(2).hold = 5000;
    m.SetBandCount(2);
    EXPECT_EQ(m.GetSleepHoldLength(), 300);
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kSerial);
    host.Process(16);
    YPendingEventQueue::Global().ExecuteAll();
    host.Process(16);
    EXPECT_EQ(m.GetSleepHoldLength(), 400);
    // The module and then every band, active or not, for the tree's walks.
    std::vector<YAudioPlugin*> plugins;
    m.CollectPlugins(plugins);
    ASSERT_EQ(plugins.size(), 7u);
    EXPECT_EQ(plugins[0], &m);
    for (int32_t b = 0; b < 6; ++b) EXPECT_EQ(plugins[size_t(b) + 1], m.GetBandPlugin(b));
}

// The master plug-in counts in the latency and the sleep hold exactly when
// the block runs it: always when the options make it unswitchable, else
// while it is switched on.
TEST(YAudioPluginMBTests, TheMasterCountsWhereTheBlockRunsIt) {
    struct Case {
        bool switchable, enabled;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        Host host(0, 512, false, true);
        TestMB& m = host.M();
        if (!c.switchable) m.Settings().mbOptions2 &= uint8_t(~YMultibandSettings::kMasterSwitchable);
        m.Settings().masterEnabled = c.enabled;
        m.Master().processingLatency = 32;
        m.Master().hold = 50;
        m.Band(0).hold = 10;
        m.SetBandCount(2);
        host.Fill(0.5f, 0.5f, 16);
        host.Process(16);
        const bool runs = m.Master().processedSamples.load() > 0;
        EXPECT_EQ(runs, !c.switchable || c.enabled) << c.switchable << " " << c.enabled;
        EXPECT_EQ(m.GetProcessingLatency(), runs ? 32 : 0) << c.switchable << " " << c.enabled;
        EXPECT_EQ(m.GetSleepHoldLength(), runs ? 60 : 10) << c.switchable << " " << c.enabled;
    }
}

TEST(YAudioPluginMBTests, BandDelaysAlignTheBandsAndTheirDrySignals) {
    Host host;
    TestMB& m = host.M();
    m.Band(0).processingLatency = 64;
    m.Band(1).processingLatency = 32;
    m.SetBandCount(2);
    host.SetUp();
    m.Parameters().BandBypass(1).SetOn(true);
    host.Process(8);
    EXPECT_EQ(m.LatencyLines().AlignmentDelay(0), 0);
    EXPECT_EQ(m.LatencyLines().AlignmentDelay(1), 64);
    EXPECT_EQ(m.LatencyLines().DryDelay(0), 64);
    EXPECT_EQ(m.LatencyLines().DryDelay(1), 0);
    // Equal latencies need no alignment, only dry delays.
    m.Parameters().BandBypass(1).SetOn(false);
    m.Band(1).processingLatency = 64;
    host.Process(8);
    EXPECT_EQ(m.LatencyLines().AlignmentDelay(1), 0);
    EXPECT_EQ(m.LatencyLines().DryDelay(1), 64);
    m.Band(0).processingLatency = 0;
    m.Band(1).processingLatency = 0;
    host.Process(8);
    EXPECT_EQ(m.LatencyLines().DryDelay(0), 0);
}

TEST(YAudioPluginMBTests, SerialBandsChainAndIgnoreMute) {
    Host host;
    TestMB& m = host.M();
    m.SetBandCount(3);
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kSerial);
    for (int32_t b = 0; b < 3; ++b) Set(m.Band(b).gain, 2.0);
    m.Parameters().BandMute(1).SetOn(true);
    Set(m.Parameters().InputGain(), 20.0 * std::log10(0.5));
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
        Set(m.Parameters().BandPanorama(0), c.pan);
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
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kParallel);
    m.SetBandCount(2);
    for (int32_t b = 0; b < 2; ++b) Set(m.Band(b).gain, 2.0);
    Set(m.Parameters().DryWet(), 0.0);
    Set(m.Parameters().OutputGain(), 12.0);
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
    m.SetBandsLinked(true);
    m.AutomateParameter(host.Row("Band 2 - Gain"), 0.25);
    for (int32_t b = 0; b < 6; ++b) {
        const double expected = b < 4 && b != 1 ? 0.5 : 1.0;
        EXPECT_NEAR(m.Band(b).gain.Member().GetValue(), expected, 1e-9) << b;
    }
}

// The module's tap buffers gather the active bands' tap signals; each band
// here passes its output, so they hold the band sum the outputs hold, less
// the muted bands, which the sum leaves out as well.
TEST(YAudioPluginMBTests, TapSignalGathersTheActiveBandsOutputs) {
    for (int32_t muted : {-1, 0, 1}) {
        Host host(0, 512, true);
        TestMB& m = host.M();
        ASSERT_TRUE(m.GetTapSignal().IsPassed());
        ASSERT_EQ(m.GetTapSignal().GetBufferCount(), 2);
        if (muted >= 0) m.Parameters().BandMute(size_t(muted)).SetOn(true);
        std::vector<float> x(256);
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.3 * double(i)) * 0.5 + 0.1);
        const std::vector<float> y = host.Run(x, 256);
        float energy = 0;
        for (int32_t i = 0; i < 256; ++i) {
            EXPECT_NEAR(m.GetTapSignal().GetBuffer(0)[i], y[size_t(i)], 1e-6f) << muted << " " << i;
            energy += std::fabs(m.GetTapSignal().GetBuffer(0)[i]);
        }
        EXPECT_GT(energy, 1.0f) << muted;
    }
    // With the first band bypassed the sum starts from silence each block:
    // a steady tone in the top band keeps a steady tap signal instead of
    // adding up block after block.
    {
        Host host(0, 512, true);
        TestMB& m = host.M();
        m.Parameters().BandBypass(0).SetOn(true);
        std::vector<float> x(256);
        for (size_t i = 0; i < x.size(); ++i) x[i] = i % 2 ? 0.5f : -0.5f;
        float peak = 0;
        for (int32_t block = 0; block < 8; ++block) {
            host.Run(x, 256);
            for (int32_t i = 0; i < 256; ++i)
                peak = std::max(peak, std::fabs(m.GetTapSignal().GetBuffer(0)[i]));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
    }
    // Bands that pass no tap signal leave the module without one.
    Host plain;
    EXPECT_FALSE(plain.M().GetTapSignal().IsPassed());
    EXPECT_EQ(plain.M().GetTapSignal().GetBufferCount(), 0);
}

// Wherever the first band leaves a tap channel of the module unwritten
// (bypassed in the module after it passed, no longer passing a tap signal,
// or processing the left channel only), the sum starts there from silence
// each block: a steady tone in the top band keeps a steady tap signal.
TEST(YAudioPluginMBTests, TapSumStartsFromSilenceWhereTheFirstBandPassesNothing) {
    struct Case {
        const char* name;
        bool bypassed, stopsPassing, leftOnly;
    };
    const Case cases[] = {{"bypassed", true, false, false},
                          {"stops passing", false, true, false},
                          {"left only", false, false, true}};
    for (const Case& c : cases) {
        Host host(0, 512, true);
        TestMB& m = host.M();
        if (c.leftOnly) {
            m.Band(0).GetConfiguration().channelMode = YChannelModes::kLeft;
            host.SetUp();
            ASSERT_EQ(m.Band(0).GetConfiguration().processingChannelCount, 1) << c.name;
        }
        std::vector<float> x(256);
        for (size_t i = 0; i < x.size(); ++i) x[i] = i % 2 ? 0.5f : -0.5f;
        host.Run(x, 256);
        m.Parameters().BandBypass(0).SetOn(c.bypassed);
        if (c.stopsPassing) m.Band(0).GetTapSignal().SetPassed(false);
        float peak[2] = {};
        for (int32_t block = 0; block < 8; ++block) {
            host.Run(x, 256);
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < 256; ++i)
                    peak[ch] = std::max(peak[ch], std::fabs(m.GetTapSignal().GetBuffer(ch)[i]));
        }
        for (int32_t ch = 0; ch < 2; ++ch) {
            EXPECT_GT(peak[ch], 0.1f) << c.name << " " << ch;
            EXPECT_LT(peak[ch], 1.0f) << c.name << " " << ch;
        }
    }
}

// However the block is cut (host values or MIDI for a band, MIDI for the
// module) and whether the bands oversample, the tap buffers hold the whole
// block's band sum, as the outputs do, and the meter signals the whole
// block, the top band's last block at its place.
TEST(YAudioPluginMBTests, TapAndMeterSignalsHoldTheWholeBlockHoweverItIsCut) {
    struct Case {
        const char* name;
        int32_t factor;     // every band's oversampling, 1 to 8
        int32_t bandRampAt; // band 1, -1: none
        int32_t bandMIDIAt; // band 0
        int32_t moduleMIDIAt;
    };
    const Case cases[] = {{"whole", 1, -1, -1, -1},
                          {"a band cut by a host value", 1, 100, -1, -1},
                          {"a band cut by MIDI", 1, -1, 37, -1},
                          {"the module cut by MIDI", 1, -1, -1, 300},
                          {"oversampled bands", 2, -1, -1, -1},
                          {"oversampled bands, all cut", 4, 100, 37, 300}};
    constexpr int32_t kBlock = 512;
    const uint8_t note[4] = {0x90, 60, 100, 0};
    for (const Case& c : cases) {
        Host host(0, kBlock, true);
        TestMB& m = host.M();
        for (int32_t b = 0; b < m.GetBandCount(); ++b)
            m.Band(b).GetBuiltIns().oversamplingNormal.SetNormalizedChecked((c.factor - 1) / 14.0);
        m.Band(2).meters = true;
        host.SetUp();
        ASSERT_EQ(m.Band(0).GetOptions().oversamplingFactor, c.factor) << c.name;
        std::vector<float> x(kBlock);
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.3 * double(i)) * 0.5 + 0.1);
        // Host values ramp only once a block ran.
        host.Run(x, kBlock);
        if (c.bandRampAt >= 0)
            m.Band(1).SetParameterFromHost(c.bandRampAt,
                                           m.Band(1).GetHostTable().GetParameterIndex(&m.Band(1).gain), 0.25);
        if (c.bandMIDIAt >= 0) m.Band(0).ScheduleMIDIEvent(c.bandMIDIAt, note);
        if (c.moduleMIDIAt >= 0) m.ScheduleMIDIEvent(c.moduleMIDIAt, note);
        const std::vector<float> y = host.Run(x, kBlock);
        float energy = 0, worst = 0;
        for (int32_t i = 0; i < kBlock; ++i) {
            worst = std::max(worst, std::fabs(m.GetTapSignal().GetBuffer(0)[i] - y[size_t(i)]));
            energy += std::fabs(y[size_t(i)]);
        }
        EXPECT_LE(worst, 1e-6f) << c.name;
        EXPECT_GT(energy, 10.0f) << c.name;

        const YMeterSignals& own = m.Band(2).GetMeterSignals();
        const YMeterSignals& gathered = m.GetMeterSignals();
        ASSERT_EQ(gathered.GetLength(), kBlock) << c.name;
        const int32_t last = own.GetLength() / c.factor;
        ASSERT_GT(last, 0) << c.name;
        for (int32_t i = 0; i < last; ++i)
            ASSERT_EQ(gathered.Get(0)[kBlock - last + i], own.Get(0)[i * c.factor + c.factor - 1])
                << c.name << " " << i;
    }
}

// Step by step on a module with 3 active bands and tap buffers of 512
// samples: band 1 writes, the others add; what is not an active band, a
// block longer than the buffers, and a missing channel change nothing; band
// 1 muted or bypassed writes silence.
TEST(YAudioPluginMBTests, TapSignalEdgesOfTheBandsAndTheBuffers) {
    Host host(0, 512, true);
    TestMB& m = host.M();
    ASSERT_EQ(m.GetBandCount(), 3);
    ASSERT_EQ(m.GetTapSignal().GetCapacity(0), 512);
    struct Step {
        int32_t band; // -1: the parent, not a band
        float value;
        int32_t n;
        bool leftMissing, bypassed, muted;
        float left, right;
    };
    const Step steps[] = {
        {0, 1.0f, 64, false, false, false, 1.0f, 1.0f},  {1, 2.0f, 64, false, false, false, 3.0f, 3.0f},
        {3, 5.0f, 64, false, false, false, 3.0f, 3.0f},  {-1, 5.0f, 64, false, false, false, 3.0f, 3.0f},
        {1, 5.0f, 513, false, false, false, 3.0f, 3.0f}, {2, 1.0f, 64, true, false, false, 3.0f, 4.0f},
        {2, 1.0f, 64, false, true, false, 3.0f, 4.0f},   {1, 1.0f, 64, false, false, true, 3.0f, 4.0f},
        {0, 1.0f, 64, false, true, false, 0.0f, 0.0f},   {0, 2.0f, 64, false, false, false, 2.0f, 2.0f},
        {0, 2.0f, 64, false, false, true, 0.0f, 0.0f},   {0, 2.0f, 64, true, false, false, 0.0f, 2.0f},
    };
    std::vector<float> left(513), right(513);
    for (const Step& s : steps) {
        YAudioPlugin* child = s.band < 0 ? &host.Parent() : m.GetBandPlugin(s.band);
        std::fill(left.begin(), left.end(), s.value);
        std::fill(right.begin(), right.end(), s.value);
        const float* buffers[2] = {s.leftMissing ? nullptr : left.data(), right.data()};
        const int32_t band = std::max(s.band, int32_t(0));
        child->GetBuiltIns().bypass.SetOn(s.bypassed);
        m.Parameters().BandMute(size_t(band)).SetOn(s.muted);
        m.AcceptTapSignal(child, buffers, s.n, 2);
        child->GetBuiltIns().bypass.SetOn(false);
        m.Parameters().BandMute(size_t(band)).SetOn(false);
        const size_t index = size_t(&s - steps);
        EXPECT_EQ(m.GetTapSignal().GetBuffer(0)[63], s.left) << index;
        EXPECT_EQ(m.GetTapSignal().GetBuffer(1)[63], s.right) << index;
    }
}

// The bands' oversamplers start again from silence, so a silent block after
// a loud one gives silence at once; the module is ready only while every
// active band is.
TEST(YAudioPluginMBTests, ResettingOversamplingRestartsTheActiveBands) {
    for (bool reset : {false, true}) {
        Host host;
        TestMB& m = host.M();
        Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kParallel);
        m.SetBandCount(2);
        for (int32_t b = 0; b < 2; ++b) m.Band(b).GetBuiltIns().SetOversamplingFactor(2);
        host.SetUp();
        ASSERT_GT(m.GetBandLatency(0), 0);
        // Longer than the bands' latency, so that the loud signal is on its
        // way out of the oversamplers.
        host.Fill(0.9f, -0.9f, 256);
        for (int32_t k = 0; k * 256 < m.GetBandLatency(0) + 256; ++k) host.Process(256);
        host.Fill(0.0f, 0.0f, 256);
        if (reset) m.ResetOversampling();
        EXPECT_TRUE(m.GetBlockRoad().oversamplingStage.GetReadyBit()) << reset;
        host.Process(256);
        float largest = 0;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i) largest = std::max(largest, std::fabs(host.Out(c, i)));
        if (reset)
            EXPECT_EQ(largest, 0.0f);
        else
            EXPECT_GT(largest, 0.1f);

        // A band whose factor has not been set up yet is not ready: it
        // counts while it is active.
        m.Band(2).GetOptions().oversamplingFactor = 2;
        m.ResetOversampling();
        EXPECT_TRUE(m.GetBlockRoad().oversamplingStage.GetReadyBit());
        m.SetBandCount(3);
        m.ResetOversampling();
        EXPECT_FALSE(m.GetBlockRoad().oversamplingStage.GetReadyBit());
        EXPECT_FALSE(m.Band(2).GetBlockRoad().oversamplingStage.GetReadyBit());
        m.Band(2).GetOptions().oversamplingFactor = 1;
        m.ResetOversampling();
        EXPECT_TRUE(m.GetBlockRoad().oversamplingStage.GetReadyBit());
    }
}

} // namespace

namespace YAudioPluginMBFeedTests {

uint64_t FramesAfterBlocks(bool hidden, bool freeze, int32_t editors) {
    Host host;
    YSpectrumAnalyzer& a = host.M().Analyzer();
    a.enableWhenHidden = hidden;
    a.freeze = freeze;
    for (int32_t i = 0; i < editors; ++i) a.AttachEditor();
    // The settings as a set-up after a load finds them.
    host.SetUp();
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

// Nobody can look at the analyzer of a plug-in without an editor: it plans
// and sizes nothing until an editor attaches or a load asks for analysis
// while hidden, and then at the owner's rate.
TEST(YAudioPluginMBTests, TheAnalyzerIsSizedOnlyOnceSomeoneCanLook) {
    {
        Host host;
        YSpectrumAnalyzer& a = host.M().Analyzer();
        EXPECT_EQ(a.GetFFTSize(), 0);
        EXPECT_FALSE(a.GetInput(0).IsConfigured());
        a.AttachEditor();
        EXPECT_EQ(a.GetFFTSize(), 4096);
        EXPECT_EQ(a.sampleRate, 48000.0);
        EXPECT_TRUE(a.GetInput(0).IsConfigured());
    }
    Host host;
    YSpectrumAnalyzer& a = host.M().Analyzer();
    YXMLItem item(YString("Analyzer"));
    YAttributeStore::Set(item, "EnableWhenHidden", YAttributeStore::BoolValue(true));
    YXMLStore store{0, &item};
    a.Store(store);
    EXPECT_EQ(a.GetFFTSize(), 4096);
    host.Fill(0.5f, -0.5f, 512);
    for (int32_t i = 0; i < 16; ++i) host.Process(512);
    EXPECT_GT(a.GetInput(0).GetFrameCount(), 0u);
}

} // namespace YAudioPluginMBFeedTests

namespace YAudioPluginMBEdgeTests {

// A module with two modulators of its own splits its side-chain into bands
// while an enabled one of them follows the side-chain; with one input it
// has a side-chain only where it takes the modulators' own bus.
TEST(YAudioPluginMBTests, AModulatorOnTheSideChainMakesTheModuleSplitIt) {
    struct Case {
        int32_t inputBuses;
        bool modulatorBus;
        bool firstOn, firstSideChain, secondOn;
        bool split;
    };
    for (const Case& c : {Case{2, true, false, false, false, false}, Case{2, true, true, false, false, false},
                          Case{2, true, true, true, false, true}, Case{2, true, false, true, true, false},
                          Case{1, false, true, true, false, false}, Case{1, true, true, true, false, true}}) {
        YTestHostAdapter adapter;
        auto* parent = new YTestGainPlugin(2);
        ASSERT_TRUE(adapter.Start(parent, 48000.0, 2, 2, 256));
        TestMB module;
        module.GetOptions().modulatorCount = 2;
        module.GetConfiguration().inputBusCount = c.inputBuses;
        if (!c.modulatorBus)
            module.GetOptions().optionFlagsH &= uint8_t(~YPluginOptions::H::kModulatorSideChain);
        parent->AttachChild(&module, true);
        ASSERT_EQ(module.GetModulatorCount(), 2);
        module.GetModulator(0)->GetSettings().enabledParameter.SetOn(c.firstOn);
        module.GetModulator(0)->GetSettings().sideChain.SetOn(c.firstSideChain);
        module.GetModulator(1)->GetSettings().enabledParameter.SetOn(c.secondOn);
        module.UpdateModulatorsActive();
        module.UpdateActivity();
        EXPECT_EQ(module.IsSideChainActive(), c.split)
            << c.inputBuses << c.modulatorBus << " " << c.firstOn << c.firstSideChain << c.secondOn;
        module.GetChildren().DetachMIDIFromParent();
    }
}

TEST(YAudioPluginMBTests, BandEdgesReadAndShowByTheCrossoverMode) {
    Host host;
    TestMB& m = host.M();
    YCrossoverLimitParameter& edge = m.Parameters().BandEdge(0);
    const YValue& v = edge.Member();
    const auto plainAt = [&](double x) { return v.GetMin() + x * (v.GetMax() - v.GetMin()); };
    EXPECT_NEAR(plainAt(edge.TextToNormalized(Text("1.5 kHz"))), std::log10(1500.0), 1e-9);
    EXPECT_EQ(edge.TextToNormalized(Text("0")), 0.0);
    EXPECT_EQ(edge.TextToNormalized(Text("-30")), 0.0);
    const std::string frequency = edge.NormalizedToText(1.0).ToUtf8();
    EXPECT_NE(frequency.find("20"), std::string::npos) << frequency;

    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kPanorama);
    host.Process(8);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(edge.GetDisplayValue(), &m.Parameters().PanoramaDisplay());
    EXPECT_EQ(edge.NormalizedToText(0.5).ToUtf8(),
              m.Parameters().PanoramaDisplay().NormalizedToDisplayText(0.5).ToUtf8());
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kAnalog);
    host.Process(8);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(edge.GetDisplayValue(), nullptr);
}

} // namespace YAudioPluginMBEdgeTests

namespace {

// Sanitizer builds run the long sine sweeps on fewer slopes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int32_t kSlopeStep = 4;
#else
constexpr int32_t kSlopeStep = 1;
#endif

std::vector<float> Noise(size_t count) {
    std::vector<float> x(count);
    uint32_t seed = 12345;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 24);
    }
    return x;
}

std::vector<float> Sine(double hz, size_t count, double amplitude = 0.5) {
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / 48000.0));
    return x;
}

double Rms(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(count));
}

// The module with its type, slope and band count set up as a load or the
// set-up leaves it (the crossover built at set-up).
struct Module {
    Module(int32_t type, int32_t slope, int32_t bands) : host(0, 4096) {
        TestMB& m = host.M();
        m.SetBandCount(bands);
        Choose(m.Parameters().CrossoverType(), type);
        Choose(m.Parameters().AnalogMode(), slope);
        host.SetUp();
    }
    TestMB& M() { return host.M(); }
    Host host;
};

// The first-order slopes split without phase compensation into bands that
// add up to the input itself.
TEST(YAudioPluginMBCrossoverTests, FirstOrderAnalogBandsSumToTheInput) {
    const std::vector<float> x = Noise(6000);
    for (int32_t bands : {2, 6})
        for (int32_t slope : {0, 1}) {
            Module module(YAudioPluginMB::kAnalog, slope, bands);
            const std::vector<float> y = module.host.Run(x, 1000);
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(y[i], x[i], 2e-5) << bands << " " << slope << " " << i;
        }
}

// Linkwitz-Riley bands sum to an all-pass of the input: steady sines keep
// their level within 1e-3 dB, near the edges too; and the bands do split:
// muting the upper band keeps a low sine and removes a high one.
TEST(YAudioPluginMBCrossoverTests, AnalogBandsSumFlatAndSplit) {
    constexpr size_t kSettle = 14400, kWindow = 4800;
    for (int32_t bands : {2, 6})
        for (int32_t slope = 3; slope <= 7; slope += kSlopeStep) {
            Module module(YAudioPluginMB::kAnalog, slope, bands);
            for (double hz : {50.0, 330.0, 1010.0, 4400.0, 15000.0}) {
                const std::vector<float> x = Sine(hz, kSettle + kWindow);
                const std::vector<float> y = module.host.Run(x, 4096);
                const double dB = 20 * std::log10(Rms(y, kSettle, kWindow) / Rms(x, kSettle, kWindow));
                EXPECT_LT(std::fabs(dB), 1e-3) << bands << " bands, slope " << slope << ", " << hz << " Hz";
            }
        }
    struct Case {
        int32_t type;
        double hz;
        bool passes;
    };
    const Case cases[] = {
        {YAudioPluginMB::kAnalog, 100.0, true},      {YAudioPluginMB::kAnalog, 10000.0, false},
        {YAudioPluginMB::kLinearPhase, 100.0, true}, {YAudioPluginMB::kLinearPhase, 10000.0, false},
        {YAudioPluginMB::kAnalogLP, 100.0, true},    {YAudioPluginMB::kAnalogLP, 10000.0, false}};
    for (const Case& c : cases) {
        Module module(c.type, 4, 2);
        module.M().Parameters().BandMute(1).SetOn(true);
        const std::vector<float> x = Sine(c.hz, 24000);
        const std::vector<float> y = module.host.Run(x, 512);
        const double dB = 20 * std::log10(Rms(y, 14400, 9600) / Rms(x, 14400, 9600));
        if (c.passes)
            EXPECT_LT(std::fabs(dB), 0.05) << c.type << " " << c.hz;
        else
            EXPECT_LT(dB, -60.0) << c.type << " " << c.hz;
    }
}

// The linear-phase bands sum to the input delayed by 3L/2, which the module
// reports as its latency; "Analog LP" reports the latency of its kernels.
TEST(YAudioPluginMBCrossoverTests, LinearPhaseBandsSumToTheDelayedInput) {
    const std::vector<float> x = Noise(12000);
    for (int32_t type : {YAudioPluginMB::kLinearPhase, YAudioPluginMB::kHybrid})
        for (int32_t bands : {2, 6})
            for (int32_t block : {64, 1000}) {
                Module module(type, 3, bands);
                ASSERT_EQ(module.M().GetCrossoverLatency(), 3072);
                EXPECT_EQ(module.M().GetProcessingLatency(), 3072);
                const std::vector<float> y = module.host.Run(x, block);
                // The shorter hybrid kernels leave a little more ripple.
                const float tolerance = type == YAudioPluginMB::kHybrid ? 1e-3f : 2e-4f;
                for (size_t i = 0; i < 3072; ++i) ASSERT_NEAR(y[i], 0.0f, tolerance) << i;
                for (size_t i = 3072; i < x.size(); ++i)
                    ASSERT_NEAR(y[i], x[i - 3072], tolerance)
                        << type << " " << bands << " " << block << " " << i;
            }
    struct Case {
        int32_t slope, latency;
    };
    for (const Case& c : {Case{2, 3072}, Case{5, 6144}, Case{7, 12288}, Case{1, 0}}) {
        Module module(YAudioPluginMB::kAnalogLP, c.slope, 3);
        EXPECT_EQ(module.M().GetProcessingLatency(), c.latency) << c.slope;
    }
}

// A type automated on the audio thread is designed on the UI thread: the
// blocks go on with the crossover in effect until the UI tick has built the
// new one, which the next block takes with its latency.
TEST(YAudioPluginMBCrossoverTests, AnAutomatedTypeIsBuiltOffTheAudioThread) {
    Module module(YAudioPluginMB::kAnalog, 3, 4);
    TestMB& m = module.M();
    {
        YRealtimeEventScope audioThread;
        Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kLinearPhase);
        module.host.Process(64);
        module.host.Process(64);
    }
    EXPECT_EQ(m.GetCrossoverMode(), YAudioPluginMB::kAnalog);
    EXPECT_EQ(m.GetCrossoverLatency(), 0);
    YPendingEventQueue::Global().ExecuteAll();
    module.host.Process(64);
    EXPECT_EQ(m.GetCrossoverMode(), YAudioPluginMB::kLinearPhase);
    EXPECT_EQ(m.GetProcessingLatency(), 3072);
    // An edge moved on the audio thread in "Analog" is followed in place.
    Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kAnalog);
    module.host.Process(64);
    YPendingEventQueue::Global().ExecuteAll();
    module.host.Process(64);
    ASSERT_EQ(m.GetCrossoverMode(), YAudioPluginMB::kAnalog);
    m.Parameters().BandMute(1).SetOn(true);
    m.Parameters().BandMute(2).SetOn(true);
    m.Parameters().BandMute(3).SetOn(true);
    {
        YRealtimeEventScope audioThread;
        // 300 Hz lies in the muted band 1 until the first edge moves above it.
        m.Parameters().BandEdge(0).SetCurrentValue(std::log10(3000.0));
        const std::vector<float> x = Sine(300.0, 24000);
        const std::vector<float> y = module.host.Run(x, 512);
        EXPECT_NEAR(Rms(y, 14400, 9600) / Rms(x, 14400, 9600), 1.0, 0.01);
    }
    YPendingEventQueue::Global().ExecuteAll();
}

// The UI tick never waits for a host's call into the instance on another
// thread (which may wait for the UI thread's locks or handlers): the new
// latency follows at the tick after the call.
TEST(YAudioPluginMBCrossoverTests, TheUITickLeavesTheLatencyToTheNextTickBesideAHostsCall) {
    Module module(YAudioPluginMB::kAnalog, 3, 4);
    TestMB& m = module.M();
    {
        YRealtimeEventScope audioThread;
        Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kLinearPhase);
        module.host.Process(64);
    }
    {
        YForeignLockHolder call(m.GetTopLevel().Locks().GetHostCallLock());
        const YCallDeadline deadline(10, "a UI tick beside a host's call");
        YPendingEventQueue::Global().ExecuteAll();
    }
    EXPECT_EQ(m.GetCrossoverExchange().BuildRequest().PendingCount(), 1) << "the set-up is asked for again";
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(m.GetCrossoverExchange().BuildRequest().PendingCount(), 0);
    module.host.Process(64);
    EXPECT_EQ(m.GetCrossoverMode(), YAudioPluginMB::kLinearPhase);
    EXPECT_EQ(m.GetProcessingLatency(), 3072);
}

// Non-finite and huge samples give finite output in every splitting mode,
// and the module sounds again within the crossover latency and a block.
TEST(YAudioPluginMBCrossoverTests, HostileSamplesLatchNothing) {
    for (int32_t type : {YAudioPluginMB::kAnalog, YAudioPluginMB::kLinearPhase, YAudioPluginMB::kLevel,
                         YAudioPluginMB::kPanorama, YAudioPluginMB::kMidSide, YAudioPluginMB::kSpectrum}) {
        Module module(type, 5, 3);
        std::vector<float> x = Sine(440.0, 1000);
        for (size_t i = 0; i < x.size(); i += 3) x[i] = i % 2 ? NAN : (i % 5 ? INFINITY : 1e30f);
        std::vector<float> y = module.host.Run(x, 1000);
        for (float v : y) ASSERT_TRUE(std::isfinite(v)) << type;
        // A huge sample rings through the whole kernel and its transform block.
        const size_t after = 3 * size_t(module.M().GetCrossoverLatency()) + 2000;
        x = Sine(440.0, after + 4800);
        y = module.host.Run(x, 1000);
        for (float v : y) ASSERT_TRUE(std::isfinite(v)) << type;
        const double level = Rms(y, after, 4800) / Rms(x, after, 4800);
        EXPECT_GT(level, 0.5) << type;
        EXPECT_LT(level, 1.5) << type;
    }
}

// The channel that the channel mode leaves unprocessed passes the analog
// all-pass chains (the phase of the band sum, same level); other modes and a
// single band leave it alone.
TEST(YAudioPluginMBCrossoverTests, ABypassedChannelKeepsThePhaseOfTheBandSum) {
    struct Case {
        int32_t type, bands;
        bool changes;
    };
    for (const Case& c :
         {Case{YAudioPluginMB::kAnalog, 3, true}, Case{YAudioPluginMB::kLinearPhase, 3, false},
          Case{YAudioPluginMB::kAnalog, 1, false}}) {
        Module module(c.type, 3, c.bands);
        const std::vector<float> x = Sine(300.0, 9600);
        std::vector<float> y = x;
        for (size_t done = 0; done < y.size(); done += 960)
            module.M().ProcessBypassed(y.data() + done, 960, 1);
        double difference = 0;
        for (size_t i = 0; i < x.size(); ++i)
            difference = std::max(difference, double(std::fabs(y[i] - x[i])));
        EXPECT_EQ(difference > 0.01, c.changes) << c.type << " " << c.bands;
        EXPECT_NEAR(Rms(y, 4800, 4800), Rms(x, 4800, 4800), 1e-3) << c.type << " " << c.bands;
    }
}

} // namespace

// The crossover's parameters: captions for the editor, version codes, which
// reach the crossover at once, and which hosts may automate.
TEST(YAudioPluginMBTests, ParametersCarryTheirCaptionsVersionsAndOptions) {
    Host host(YMultibandSettings::kHasInputGain | YMultibandSettings::kHasOutputGain);
    YAudioPluginMB& m = host.M();
    struct Case {
        YParameter* parameter;
        const char* caption;
        int32_t version;
        bool immediate, automatable;
    };
    const Case cases[] = {
        {&m.Parameters().InputGain(), "Input", 0, false, true},
        {&m.Parameters().OutputGain(), "Output", 0, false, true},
        {&m.Parameters().CrossoverType(), "Crossover type", 110000, true, true},
        {&m.Parameters().AnalogMode(), "Crossover analog mode", 110000, true, true},
        {&m.Parameters().LevelSlope(), "Level slope", 92000, false, true},
        {&m.Parameters().LevelValue(), "Level", 92000, false, true},
        {&m.Parameters().Tone(), "Tone", 110000, true, true},
        {&m.Parameters().Smoothing(), "Smoothing", 110000, true, true},
        {&m.Parameters().TransientRelease(), "Transient release", 110000, true, true},
        {&m.Parameters().TransientResolution(), "Transient resolution", 110000, true, true},
        {&m.Parameters().SpectralResolution(), "Spectral resolution", 110000, true, true},
        {&m.Parameters().BandGain(0), "Band gain 1", 0, false, true},
        {&m.Parameters().BandEdge(4), "Band limit 5", 0, false, true},
        {&m.Parameters().BandMute(2), "Band mute 3", 0, true, false},
        {&m.Parameters().BandBypass(5), "Band bypass 6", 0, true, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.parameter->GetName().ToUtf8();
        EXPECT_EQ(c.parameter->GetCaption().ToUtf8(), c.caption) << name;
        EXPECT_EQ(c.parameter->GetVersion(), c.version) << name;
        EXPECT_EQ(c.parameter->HasOption(YParameterFlags::kImmediate), c.immediate) << name;
        EXPECT_EQ(c.parameter->HasOption(YParameterFlags::kAutomatable), c.automatable) << name;
    }
    EXPECT_NE(m.Parameters().InputGain().GetHelpText().ToUtf8().find("before it is split into bands"),
              std::string::npos);
    EXPECT_TRUE(m.Parameters().BandEdge(0).HasOption(YParameterFlags::kFineStep));
    // A module without a side-chain offers its input and output to its analyzer.
    EXPECT_EQ(m.Analyzer().GetSignalRoute(), 3);
    EXPECT_FLOAT_EQ(m.Analyzer().alpha, 0.3f);
    EXPECT_FLOAT_EQ(m.Analyzer().defaultAlpha, 0.3f);

    Host fixed(YMultibandSettings::kFixedBands);
    EXPECT_FALSE(fixed.M().Parameters().BandGain(0).HasOption(YParameterFlags::kAutomatable));
    EXPECT_FALSE(fixed.M().Parameters().BandEdge(0).HasOption(YParameterFlags::kAutomatable));
}
