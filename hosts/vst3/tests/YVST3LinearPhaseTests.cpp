// The product's "Linear Phase" switch as a VST3 host meets it: its texts, a
// change through a block's points, and the latency a state load brings,
// heard through a component handler that records every restart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Strings.h"
#include "plugin/core/YAudioPluginBase.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YVST3TestInstances.h"

namespace YVST3LinearPhaseTestsDetail {

using namespace YVST3TestHost;
using Adapter = YAudioPluginVST3Adapter;

constexpr int32_t kPhaseBlock = 256;
constexpr double kPhaseRate = 48000.0;
// "Linear-phase" at 48 kHz: 3 x 1024 samples.
constexpr uint32_t kLinearPhaseLatency = 3072;

std::atomic<uint32_t> gPhaseNow{1000};
uint32_t PhaseClock() {
    return gPhaseNow.load();
}

struct ReleasePhaseAdapter {
    void operator()(Adapter* adapter) const { adapter->release(); }
};

// The component handler of a host: records the restarts and, for each, the
// latency the component answers at that moment. With runLoop it offers its
// host's run loop, as a host's handler may (the test pumps its timers).
class LatencyRecorder : public CountingHandler {
public:
    vst3::tresult restartComponent(int32_t flags) override {
        if (flags & vst3::kLatencyChanged) {
            latencies.push_back(adapter ? adapter->getLatencySamples() : 0);
            if (inBlock) ++restartsInBlocks;
        }
        return vst3::kResultOk;
    }
    Adapter* adapter = nullptr;
    std::vector<uint32_t> latencies;
    // Set around each block: a restart from inside one came from the audio thread.
    bool inBlock = false;
    int32_t restartsInBlocks = 0;
};

// The product as a host loads it, processing stereo blocks of 256 at 48 kHz.
struct PhaseProduct {
    explicit PhaseProduct(YVST3TestFrame* runLoop = nullptr) {
        recorder.runLoop = runLoop;
        YAudioPluginBase::SetClock(&PhaseClock);
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        adapter.reset(static_cast<Adapter*>(static_cast<vst3::IAudioProcessor*>(made)));
        adapter->initialize(nullptr);
        recorder.adapter = adapter.get();
        adapter->setComponentHandler(&recorder);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kPhaseBlock, kPhaseRate};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
        recorder.latencies.clear();
    }
    ~PhaseProduct() {
        adapter->setProcessing(0);
        adapter->setActive(0);
        adapter->setComponentHandler(nullptr);
    }
    vst3::ParamID LinearPhaseId() { return ParameterIdByTitle(*adapter, "Linear Phase"); }
    std::string Text(vst3::ParamID id, double value) {
        vst3::String128 text = {};
        adapter->getParamStringByValue(id, value, text);
        std::string out;
        for (char16_t unit : ReadVST3Text(text, 128)) out.push_back(char(unit));
        return out;
    }
    // A block of a tone at the product's level (0 is a stopped transport's
    // silence), with the given points.
    void Run(ValueQueue* points = nullptr) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kPhaseBlock; ++i)
                block.In(c)[size_t(i)] = float(level * std::sin(0.05 * double(position + i) + c));
        position += kPhaseBlock;
        block.changes.queues.clear();
        if (points) block.changes.queues.push_back(points);
        recorder.inBlock = true;
        block.Run(*adapter, kPhaseBlock);
        recorder.inBlock = false;
    }
    // Moves the host's clock on and makes a UI-thread call of the kind hosts
    // make now and then (one that carries the interface's due work; the
    // latency query does not: hosts make it from their process thread too).
    void Idle(uint32_t milliseconds) {
        gPhaseNow.fetch_add(milliseconds);
        adapter->setProcessing(1);
    }
    std::unique_ptr<Adapter, ReleasePhaseAdapter> adapter;
    LatencyRecorder recorder;
    Block block{1, 1, 2, kPhaseBlock};
    int64_t position = 0;
    double level = 0.3;
};

} // namespace YVST3LinearPhaseTestsDetail

using namespace YVST3LinearPhaseTestsDetail;

TEST(YVST3LinearPhaseTests, TheSwitchHasTheTextsOfItsTwoSteps) {
    PhaseProduct product;
    const vst3::ParamID id = product.LinearPhaseId();
    const vst3::ParameterInfo* info = product.adapter->Parameters().Find(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->stepCount, 1);
    for (double value : {0.0, 0.2, 0.49}) EXPECT_EQ(product.Text(id, value), "Analog") << value;
    for (double value : {0.5, 0.51, 0.8, 1.0}) EXPECT_EQ(product.Text(id, value), "Linear-phase") << value;
}

TEST(YVST3LinearPhaseTests, AStateLoadReportsItsLatencyBeforeSetStateReturns) {
    PhaseProduct source;
    ValueQueue on(source.LinearPhaseId(), 1);
    on.points.push_back({0, 1.0});
    source.Run(&on);
    MemoryStream saved;
    ASSERT_EQ(source.adapter->getState(&saved), vst3::kResultOk);

    PhaseProduct loaded;
    EXPECT_EQ(loaded.adapter->getLatencySamples(), 0u);
    saved.position = 0;
    ASSERT_EQ(loaded.adapter->setState(&saved), vst3::kResultOk);
    ASSERT_EQ(loaded.recorder.latencies.size(), 1u) << "one latency restart during setState";
    EXPECT_EQ(loaded.recorder.latencies[0], kLinearPhaseLatency);

    // Loading the same state again changes no latency and restarts nothing.
    saved.position = 0;
    ASSERT_EQ(loaded.adapter->setState(&saved), vst3::kResultOk);
    EXPECT_EQ(loaded.recorder.latencies.size(), 1u);
}

TEST(YVST3LinearPhaseTests, AHostChangeTakesEffectAndReportsItsLatency) {
    PhaseProduct analog, switched;
    ValueQueue on(switched.LinearPhaseId(), 1);
    on.points.push_back({0, 1.0});
    // The host's UI thread calls now and then, as hosts do between blocks;
    // the design, made on the plug-ins' worker, reaches it at one of them.
    YTestDeadline deadline(10.0);
    for (int32_t b = 0; b < 8 || (switched.recorder.latencies.empty() && !deadline.Passed()); ++b) {
        analog.Run();
        switched.Run(b == 0 ? &on : nullptr);
        switched.Idle(60);
        if (b >= 8) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A block with the new crossover in effect.
    analog.Run();
    switched.Run();
    ASSERT_FALSE(switched.recorder.latencies.empty()) << "no latency restart";
    EXPECT_EQ(switched.recorder.latencies.back(), kLinearPhaseLatency);
    EXPECT_EQ(switched.adapter->getLatencySamples(), kLinearPhaseLatency);
    // The crossover is another one: the output is no longer the analog one.
    double difference = 0;
    for (int32_t i = 0; i < kPhaseBlock; ++i)
        difference = std::max(
            difference, double(std::fabs(analog.block.Out(0)[size_t(i)] - switched.block.Out(0)[size_t(i)])));
    EXPECT_GT(difference, 1e-4);
}

TEST(YVST3LinearPhaseTests, AHostChangeReachesTheHostWithinASecondWithNoViewAndNoOtherCall) {
    // With sound, and on a stopped transport's silence, where a plug-in may
    // sleep: the switch still takes effect.
    for (double level : {0.3, 0.0}) {
        // The host's run loop, offered by its component handler, is all the UI
        // thread gives: no view, no other call between the blocks.
        YVST3TestFrame runLoop;
        PhaseProduct product(&runLoop);
        product.level = level;
        const vst3::ParamID id = product.LinearPhaseId();
        // The host's UI thread between blocks of 256 (5.3 ms): its run loop.
        // In real time (paced), for the plug-ins' worker to design within
        // it, until the host heard a latency.
        const auto playFor = [&](int32_t milliseconds, ValueQueue* points, bool paced = false) {
            for (int32_t elapsed = 0; elapsed < milliseconds; elapsed += 20) {
                if (paced && !product.recorder.latencies.empty()) return;
                product.Run(elapsed == 0 ? points : nullptr);
                gPhaseNow.fetch_add(20);
                runLoop.Pump();
                if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        // Silence long enough for any sleep to begin.
        playFor(3000, nullptr);
        for (const auto& [value, latency] : {std::pair{1.0, kLinearPhaseLatency}, std::pair{0.0, 0u}}) {
            ValueQueue change(id, 1);
            change.points.push_back({0, value});
            product.recorder.latencies.clear();
            playFor(1000, &change, true);
            ASSERT_FALSE(product.recorder.latencies.empty())
                << "no latency restart within a second, " << value << " at level " << level;
            EXPECT_EQ(product.recorder.latencies.back(), latency) << value << " at level " << level;
            EXPECT_EQ(product.adapter->getLatencySamples(), latency) << value << " at level " << level;
            // Long enough for the sleep to begin again before the next switch.
            playFor(3000, nullptr);
        }
        EXPECT_EQ(product.recorder.restartsInBlocks, 0) << "restarts from the audio thread";
        // The timer leaves the run loop with the host's handler.
        product.adapter->setComponentHandler(nullptr);
        EXPECT_TRUE(runLoop.timers.empty());
    }
}

TEST(YVST3LinearPhaseTests, AHostChangeReachesAHostThatOffersNoRunLoopAndMakesNoOtherCall) {
    // As Ardour drives a plug-in whose window is closed on a stopped
    // transport: no run loop anywhere, no UI-thread call, silent blocks at
    // the audio's pace, and the switch set on the controller and in a block.
    PhaseProduct product;
    product.level = 0;
    const vst3::ParamID id = product.LinearPhaseId();
    const auto block = [&](ValueQueue* points) {
        product.Run(points);
        gPhaseNow.fetch_add(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    for (const auto& [value, latency] : {std::pair{1.0, kLinearPhaseLatency}, std::pair{0.0, 0u}}) {
        product.recorder.latencies.clear();
        ValueQueue change(id, 1);
        change.points.push_back({0, value});
        product.adapter->setParamNormalized(id, value);
        block(&change);
        for (YTestDeadline deadline(1.0); product.recorder.latencies.empty() && !deadline.Passed();)
            block(nullptr);
        ASSERT_FALSE(product.recorder.latencies.empty()) << "no latency restart within a second, " << value;
        EXPECT_EQ(product.recorder.latencies.back(), latency) << value;
        EXPECT_EQ(product.adapter->getLatencySamples(), latency) << value;
    }
    EXPECT_GT(product.recorder.restartsInBlocks, 0) << "the blocks are the only calls such a host makes";
}
