#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "plugin/core/YFeedbackChannels.h"
#include "plugin/modular/tests/YModularTestPlugins.h"

namespace YModularPlanTestsDetail {

using YModularTestPlugins::Modular;
using YModularTestPlugins::TestKinds;
using Processor = YAudioPluginModular::Processor;

constexpr int32_t kPlanBlock = 256;

// A modular plug-in set up by a host, whose blocks a test runs straight
// through ProcessBasicPlugin with channel arrays of the streams it chooses;
// input stream k carries the constant k + 1 unless a test fills it.
struct PlanRig {
    PlanRig() {
        modular = new Modular;
        EXPECT_TRUE(host.Start(modular, 48000, 2, 2, 4096));
    }

    Processor& Place(int32_t bus, int32_t level, const YModuleFactoryRecord& kind, double gain = 1.0) {
        Processor& p = modular->Place(bus, level, kind);
        modular->ModuleOf(p).gain.SetNormalizedChecked(gain / 2.0);
        return p;
    }
    void OnlyOutputBuses(const std::vector<int32_t>& on) {
        for (int32_t b = 0; b < modular->GetBusCount(); ++b) modular->Outputs().SetOutputBus(b, false);
        for (int32_t b : on) modular->Outputs().SetOutputBus(b, true);
    }
    // Sets the modules up, then plans for the given host streams.
    void Plan(int32_t inputStreams = 1, int32_t outputStreams = 1) {
        modular->RebuildRouting();
        YProcessingConfiguration& c = modular->GetConfiguration();
        c.inputBusCount = inputStreams;
        c.outputBusCount = outputStreams;
        ASSERT_TRUE(modular->TryRebuildRouting());
        stride = c.channelStride;
        inputs.assign(size_t(inputStreams * stride), std::vector<float>(kPlanBlock));
        for (int32_t k = 0; k < inputStreams; ++k)
            for (int32_t ch = 0; ch < stride; ++ch) Fill(k, ch, float(k + 1));
        // Canary buses past the host's outputs catch a write beyond them.
        outputs.assign(size_t((outputStreams + 4) * stride), std::vector<float>(kPlanBlock, 7.0f));
        outputCount = outputStreams;
    }
    void Fill(int32_t stream, int32_t ch, float value) {
        std::fill(inputs[size_t(stream * stride + ch)].begin(), inputs[size_t(stream * stride + ch)].end(),
                  value);
    }
    void Run(int32_t n = kPlanBlock) {
        std::vector<float*> in, out;
        for (auto& channel : inputs) in.push_back(channel.data());
        for (auto& channel : outputs) out.push_back(channel.data());
        modular->ProcessBasicPlugin(in.data(), out.data(), n);
    }
    float Out(int32_t stream, int32_t ch = 0, int32_t i = kPlanBlock - 1) const {
        return outputs[size_t(stream * stride + ch)][size_t(i)];
    }
    bool CanariesIntact() const {
        for (size_t c = size_t(outputCount * stride); c < outputs.size(); ++c)
            for (float v : outputs[c])
                if (v != 7.0f) return false;
        return true;
    }

    YTestHostAdapter host;
    Modular* modular = nullptr;
    int32_t stride = 2;
    int32_t outputCount = 1;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
};

} // namespace YModularPlanTestsDetail

using namespace YModularPlanTestsDetail;

TEST(YModularPlanTests, NothingIsPlannedBeforeSetup) {
    Modular modular;
    modular.Place(0, 0, TestKinds().single);
    const int32_t counter = modular.GetPlanCounter();
    modular.RebuildRouting();
    EXPECT_EQ(modular.GetPlanCounter(), counter);
    EXPECT_EQ(modular.GetProcessorCount(), 0);
}

// Each case: the grid (bus, level, gain), the output buses and the streams,
// and what output stream 0 and, with two streams, 1 then hold.
TEST(YModularPlanTests, RoutesTheGridToTheOutputs) {
    struct Cell {
        int32_t bus, level;
        double gain;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        std::vector<int32_t> outputBuses;
        int32_t inputStreams, outputStreams;
        int32_t scheduled;
        float out0, out1;
    };
    const Case cases[] = {
        {"serial levels on bus 0", {{0, 0, 0.5}, {0, 1, 0.5}}, {0}, 1, 1, 2, 0.25f, 0},
        {"bus 0 always reaches a single output", {{2, 0, 0.5}}, {0, 2}, 1, 1, 1, 1.5f, 0},
        {"unneeded processor is not scheduled", {{0, 0, 0.5}, {4, 0, 0.5}}, {0}, 1, 1, 1, 0.5f, 0},
        {"two produced buses into one output", {{0, 0, 0.5}, {1, 0, 0.25}}, {0, 1}, 1, 1, 2, 0.75f, 0},
        {"an output bus that no processor writes is silent",
         {{0, 0, 0.5}, {3, 0, 0.5}},
         {0, 1},
         2,
         2,
         1,
         0.5f,
         0},
        {"a bus beyond the host outputs wraps", {{4, 0, 0.5}}, {4}, 1, 2, 1, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanRig rig;
        for (const Cell& cell : c.cells) rig.Place(cell.bus, cell.level, TestKinds().single, cell.gain);
        rig.OnlyOutputBuses(c.outputBuses);
        rig.Plan(c.inputStreams, c.outputStreams);
        EXPECT_EQ(rig.modular->GetProcessorCount(), c.scheduled);
        rig.Run();
        EXPECT_FLOAT_EQ(rig.Out(0, 0), c.out0);
        EXPECT_FLOAT_EQ(rig.Out(0, 1), c.out0);
        if (c.outputStreams > 1) {
            EXPECT_FLOAT_EQ(rig.Out(1, 0), c.out1);
        }
        EXPECT_TRUE(rig.CanariesIntact());
    }
}

TEST(YModularPlanTests, ASideChainInputIndexReachesTheSecondInput) {
    PlanRig rig;
    Processor& dual = rig.Place(0, 0, TestKinds().dual, 0.5);
    dual.Routing().inputIndex[1] = 3;
    rig.OnlyOutputBuses({0, 1});
    rig.Plan(2, 2);
    rig.Run();
    EXPECT_FLOAT_EQ(rig.Out(0), 0.5f) << "main input";
    EXPECT_FLOAT_EQ(rig.Out(1), 1.0f) << "side chain (2) x 0.5";
    EXPECT_TRUE(rig.CanariesIntact());
}

TEST(YModularPlanTests, AProcessorReadsTheBusAsThePreviousLevelLeftIt) {
    PlanRig rig;
    rig.Place(2, 0, TestKinds().single, 0.5);
    Processor& reader = rig.Place(1, 0, TestKinds().single, 0.25);
    reader.Routing().inputIndex[0] = 2;
    rig.OnlyOutputBuses({1, 2});
    rig.Plan(1, 3);
    rig.Run();
    // The input (1) x 0.25, not the other processor's 0.5 x 0.25.
    EXPECT_FLOAT_EQ(rig.Out(1), 0.25f);
    EXPECT_FLOAT_EQ(rig.Out(2), 0.5f);
}

TEST(YModularPlanTests, DisabledProcessorsLeaveThePlanEmptyAndTheInputPassing) {
    PlanRig rig;
    rig.Place(0, 0, TestKinds().single, 0.5).enabled.SetOn(false);
    rig.Plan(1, 1);
    EXPECT_EQ(rig.modular->GetProcessorCount(), 0);
    EXPECT_EQ(rig.modular->GetProcessingLatency(), 0);
    rig.Run();
    EXPECT_FLOAT_EQ(rig.Out(0), 1.0f);
}

TEST(YModularPlanTests, WithoutInputsOnlyWhatASourceFeedsIsScheduled) {
    PlanRig rig;
    rig.Place(0, 0, TestKinds().single);
    rig.Place(0, 1, TestKinds().single);
    Processor& source = rig.Place(1, 0, TestKinds().generator);
    Processor& follower = rig.Place(1, 1, TestKinds().single);
    rig.Plan(0, 1);
    ASSERT_EQ(rig.modular->GetProcessorCount(), 2);
    EXPECT_EQ(rig.modular->GetProcessor(0), &source);
    EXPECT_EQ(rig.modular->GetProcessor(1), &follower);
    rig.Run();
    EXPECT_FLOAT_EQ(rig.Out(0), 0.0f) << "a generator stand-in is silent";
}

// A level with latencies 64 and 0: the alignment delays the undelayed bus,
// so an impulse reaches the output once, 64 samples late, at both gains.
TEST(YModularPlanTests, ALevelsLatenciesAreAligned) {
    for (bool compensation : {true, false}) {
        SCOPED_TRACE(compensation);
        PlanRig rig;
        rig.modular->SetLatencyCompensation(compensation);
        Processor& late = rig.Place(0, 0, TestKinds().single, 0.5);
        rig.modular->ModuleOf(late).SetLatency(64);
        rig.Place(1, 0, TestKinds().single, 0.25);
        rig.OnlyOutputBuses({0, 1});
        rig.Plan(1, 1);
        EXPECT_EQ(rig.modular->GetProcessingLatency(), compensation ? 64 : 0);
        for (int32_t ch = 0; ch < 2; ++ch) {
            rig.Fill(0, ch, 0.0f);
            rig.inputs[size_t(ch)][0] = 1.0f;
        }
        rig.Run(128);
        EXPECT_FLOAT_EQ(rig.Out(0, 0, 0), compensation ? 0.0f : 0.25f);
        EXPECT_FLOAT_EQ(rig.Out(0, 1, 64), compensation ? 0.75f : 0.5f);
    }
}

TEST(YModularPlanTests, AMutedProcessorRunsItsModuleAndOutputsSilence) {
    PlanRig rig;
    Processor& p = rig.Place(0, 0, TestKinds().single, 0.5);
    p.SetMuted(true);
    rig.OnlyOutputBuses({0});
    rig.Plan(1, 1);
    rig.Run(100);
    EXPECT_FLOAT_EQ(rig.Out(0, 0, 99), 0.0f);
    EXPECT_EQ(p.plugin->GetTransport().GetLastBlockLength(), 100) << "the module ran";
}

// Two processors send into one feedback channel: a block's first send
// starts the channel and the second adds, and the next block (shorter)
// starts it again instead of adding onto stale content.
TEST(YModularPlanTests, FeedbackSendsStartEachBlock) {
    PlanRig rig;
    Processor& a = rig.Place(0, 0, TestKinds().single, 0.5);
    Processor& b = rig.Place(1, 0, TestKinds().single, 0.25);
    a.SetFeedbackChannel(5);
    b.SetFeedbackChannel(5);
    b.SetFeedbackGain(2.0);
    rig.Plan(1, 1);
    YFeedbackChannels& feedback = *rig.modular->Context().feedback;
    for (int32_t n : {kPlanBlock, 32, 32}) {
        rig.Run(n);
        EXPECT_EQ(feedback[5].writtenLength, n);
        EXPECT_EQ(feedback[5].channelCount, 2);
        EXPECT_FLOAT_EQ(feedback[5].buffers[1][size_t(n - 1)], 0.5f + 0.5f) << n;
    }
}

// A rebuild asked for while one runs (here by a module's latency query)
// runs after it instead of being dropped.
TEST(YModularPlanTests, ARebuildAskedForDuringARebuildIsNotLost) {
    static std::function<void()> onLatency;
    struct Asking : YModuleStandIn {
        using YModuleStandIn::YModuleStandIn;
        int32_t GetProcessingLatency() override {
            if (auto call = std::exchange(onLatency, nullptr)) call();
            return 0;
        }
    };
    static const YModuleFactoryRecord asking = YModularTestPlugins::MakeRecord(
        "Asking",
        [](const YModuleDescription* d) -> YAudioPlugin* {
            return new Asking(d, YString::ConstructAnsi("Asking"), YString::ConstructAnsi("Tests"), 1, 1);
        },
        1, 1);
    PlanRig rig;
    rig.Place(0, 0, asking);
    Processor& other = rig.Place(1, 0, TestKinds().single);
    rig.Plan(1, 1);
    ASSERT_EQ(rig.modular->GetProcessorCount(), 2);
    const int32_t counter = rig.modular->GetPlanCounter();
    onLatency = [&] {
        other.enabled.SetOn(false);
        rig.modular->RebuildRouting();
    };
    ASSERT_TRUE(rig.modular->TryRebuildRouting());
    EXPECT_GE(rig.modular->GetPlanCounter(), counter + 2);
    EXPECT_EQ(rig.modular->GetProcessorCount(), 1);
}

// With no processor at all and one output, the pass-through option sums
// the input buses that lead to the output.
TEST(YModularPlanTests, WithoutProcessorsPassThroughSumsTheOutputBuses) {
    struct Case {
        std::vector<int32_t> buses;
        float out;
    };
    for (const Case& c : {Case{{0, 1}, 3.0f}, Case{{1}, 2.0f}, Case{{}, 0.0f}}) {
        PlanRig rig;
        rig.modular->Outputs().SetPassThrough(true);
        rig.OnlyOutputBuses(c.buses);
        rig.Plan(2, 1);
        rig.Run();
        EXPECT_FLOAT_EQ(rig.Out(0), c.out) << c.buses.size();
        EXPECT_TRUE(rig.CanariesIntact());
    }
}

// Pass-through of the unprocessed buses never writes past the host's outputs.
TEST(YModularPlanTests, PassThroughStaysWithinTheHostsOutputs) {
    PlanRig rig;
    rig.modular->Outputs().SetPassThrough(true);
    rig.Place(0, 0, TestKinds().single, 0.5);
    rig.Plan(2, 2);
    rig.Run();
    EXPECT_FLOAT_EQ(rig.Out(0), 0.5f);
    EXPECT_FLOAT_EQ(rig.Out(1), 2.0f) << "bus 1 carries input stream 1 unprocessed";
    EXPECT_TRUE(rig.CanariesIntact());
}

// A settled bypassed module is a plain wire of the plan: its block copies
// the input and nothing of its own moves, not even its transport. Switched
// on again it takes its parent's transport up without a jump and crossfades
// from the dry signal as a bypass always does. Blocks run through the
// host's entry, as a host runs them.
TEST(YModularPlanTests, ASettledBypassedModuleIsAWireUntilItIsSwitchedOnAgain) {
    PlanRig rig;
    Processor& p = rig.Place(0, 0, TestKinds().single, 0.5);
    rig.OnlyOutputBuses({0});
    rig.Plan(1, 1);
    YAudioPlugin& module = *p.plugin;
    module.GetBuiltIns().switches.smartBypass.store(true);
    for (int32_t ch = 0; ch < 2; ++ch) std::fill(rig.host.Input(ch).begin(), rig.host.Input(ch).end(), 1.0f);
    const auto run = [&] { rig.host.Process(kPlanBlock); };
    const auto out = [&](int32_t i) { return rig.host.Output(0)[size_t(i)]; };
    run();
    EXPECT_FLOAT_EQ(out(kPlanBlock - 1), 0.5f);
    module.SetBypass(true);
    // 20 / s of crossfade: 48000 / 20 samples to settle.
    for (int32_t block = 0; block < 2400 / kPlanBlock + 2; ++block) run();
    EXPECT_FLOAT_EQ(out(kPlanBlock - 1), 1.0f);
    const int64_t stood = module.GetTransport().GetInfo().samplePosition;
    for (int32_t block = 0; block < 4; ++block) run();
    EXPECT_FLOAT_EQ(out(0), 1.0f);
    EXPECT_EQ(module.GetTransport().GetInfo().samplePosition, stood) << "a wire keeps nothing current";

    module.SetBypass(false);
    run();
    const YTransportInfo& taken = module.GetTransport().GetInfo();
    EXPECT_EQ(taken.samplePosition, rig.modular->GetTransport().GetInfo().samplePosition);
    EXPECT_FALSE(taken.flags & YTransportInfo::kJumped);
    EXPECT_NEAR(out(0), 1.0f, 1e-3f) << "the crossfade starts from the dry signal";
    EXPECT_LT(out(kPlanBlock - 1), 1.0f);
    EXPECT_GT(out(kPlanBlock - 1), 0.5f);
}

// The modular engine takes a module's display samples, handed on by the
// module's display feed after its block, into its processor's
// gain-reduction meter: here the module's block is its gain of 0.5 on the
// input 1.
TEST(YModularPlanTests, AModulesDisplayFeedReachesItsProcessorsMeter) {
    PlanRig rig;
    Processor& single = rig.Place(0, 0, TestKinds().single, 0.5);
    rig.OnlyOutputBuses({0});
    rig.Plan();
    single.plugin->SetDisplayFeed(2, kPlanBlock);
    rig.Run();
    EXPECT_FLOAT_EQ(rig.Out(0), 0.5f);
    EXPECT_NEAR(single.meterGainReduction.GetValue(), -6.0206, 1e-3);
}
