#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "parameters/YParameter.h"
#include "plugin/core/YAudioPlugin.h"
#include "testing/YForeignLockHolder.h"

namespace YBlockRoadTestsDetail {

// A stereo gain plug-in that records its sub-blocks and the MIDI it receives.
struct GainPlugin : YAudioPlugin {
    GainPlugin() : gain(YValueCell<double>(0.5), 0, 1, "{0.2}") {
        YParameter::SetupReal(gain, this, "Gain", "Gain", "");
        subBlocks.reserve(64);
        midi.reserve(64);
    }
    // Initialised and set up at 48000 Hz, stereo, with the given host maximum.
    void Start(int32_t hostMaximum = 4096) {
        configuration.sampleRate = 48000;
        configuration.channelCount = 2;
        configuration.hostMaxBlockSize = hostMaximum;
        Initialize();
        Setup();
    }
    void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
        subBlocks.push_back(n);
        processed += n;
        positions.push_back(GetTransport().GetInfo().position);
        gains.push_back(gain.GetCurrentValue());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = (in ? in[c][i] : 0.0f) * float(gain.GetCurrentValue()) + forced;
    }
    void ProcessMIDIEvent(int32_t, const uint8_t* event) override {
        midi.push_back({int32_t(subBlocks.size()), event[0], event[1], event[2]});
    }
    bool IsIdle() override { return idle; }
    int32_t ProcessWithBuffers(YModularBlockContext*, ProcessingState*, float* const*, float* const*,
                               int32_t n) override {
        return n + 1000;
    }
    void SetPositionScale(int32_t multiplier, int32_t offset) {
        configuration.positionMultiplier = multiplier;
        configuration.positionOffset = offset;
    }
    void SetMaxSubBlock(int32_t samples) { configuration.internalMaxBlockSize = samples; }
    // As a plug-in whose modulators run: the next block's activity follows.
    void SetModulating(bool on) { modulating = on; }
    bool HasRunningModulators() override { return modulating; }
    // As a plug-in whose modulators are on but wait (for a reader of the meters they move).
    bool HasSwitchedOnModulators() override { return modulating || switchedOn; }
    bool switchedOn = false;
    // Where each modulator step falls (samples processed before it) and how
    // many samples it covers.
    void ProcessModulatorBlock(float* const*, int32_t n) override {
        modulatorSteps.push_back({processed, n});
        timedSteps.push_back({GetTransport().GetInfo().samplePosition, n});
    }
    void Reset() override { ++resets; }
    int resets = 0;

    struct Midi {
        int32_t subBlock;
        uint8_t status, data1, data2;
    };
    YRangedParameter gain;
    std::vector<int32_t> subBlocks;
    std::vector<double> positions;
    std::vector<double> gains;
    std::vector<Midi> midi;
    float forced = 0;
    bool idle = true;
    bool modulating = false;
    int32_t processed = 0;
    std::vector<std::pair<int32_t, int32_t>> modulatorSteps;
    // The same steps by the transport's sample position.
    std::vector<std::pair<int64_t, int32_t>> timedSteps;
};

// A gain plug-in that adopts a child, which shares its locks and contexts
// and takes its processing set-up.
template <typename Child> struct ParentOf : GainPlugin {
    void Adopt(Child& c) {
        child = &c;
        AttachChild(&c, false);
        CopyProcessingSetup(c, true);
    }
    Child* child = nullptr;
};

// Two channels of one bus, in and out, with a constant input.
struct Block {
    explicit Block(int32_t n, float input = 0)
        : left(size_t(n), input), right(size_t(n), input), outLeft(size_t(n), 7.0f),
          outRight(size_t(n), 7.0f) {
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }
    void Run(GainPlugin& plugin, const YTransportInfo& transport = YTransportInfo()) {
        YAudioPlugin::ProcessBlock(&plugin, inputs, outputs, int32_t(left.size()), transport);
    }
    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2];
    float* outputs[2];
};

constexpr uint8_t kNoteOn[4] = {0x90, 60, 100, 0};
constexpr uint8_t kNoteOff[4] = {0x80, 60, 0, 0};

TEST(YBlockRoadTests, TheFinalClampBoundsOutputsAndZeroesWhatIsNotANumber) {
    struct Case {
        float produced, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{250000, 100000}, Case{-250000, -100000}, Case{99999, 99999}, Case{inf, 0},
                          Case{-inf, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        GainPlugin plugin;
        plugin.Start();
        plugin.forced = c.produced;
        Block block(64, 0);
        block.Run(plugin);
        EXPECT_EQ(block.outLeft[10], c.expected) << c.produced;
        EXPECT_EQ(block.outRight[63], c.expected) << c.produced;
    }
}

TEST(YBlockRoadTests, ASleepingPluginStaysAsleepBelowTheThresholdAndWakesAtIt) {
    GainPlugin plugin;
    plugin.Start();
    Block silent(128, 0);
    silent.Run(plugin);
    // After set-up the first silent block may put it to sleep.
    ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
    const size_t subBlocks = plugin.subBlocks.size();

    Block quiet(128, 9.9e-9f);
    quiet.Run(plugin);
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_EQ(plugin.subBlocks.size(), subBlocks);
    EXPECT_EQ(quiet.outLeft[5], 0.0f);
    EXPECT_EQ(quiet.outRight[127], 0.0f);

    Block signal(128, 1e-8f);
    signal.Run(plugin);
    EXPECT_FALSE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_EQ(plugin.subBlocks.size(), subBlocks + 1);
    EXPECT_EQ(plugin.GetSleepTracker().GetSleepCountdown(), 96000);
}

TEST(YBlockRoadTests, AfterAWakeUpTheCountdownRunsOutInThe188thSilentBlock) {
    for (bool idle : {true, false}) {
        GainPlugin plugin;
        plugin.Start();
        plugin.idle = idle;
        Block loud(512, 0.5f);
        loud.Run(plugin);
        Block silent(512, 0);
        for (int i = 1; i <= 187; ++i) silent.Run(plugin);
        EXPECT_FALSE(plugin.GetSleepTracker().IsAsleep());
        EXPECT_FALSE(plugin.GetSleepTracker().InTailPhase());
        silent.Run(plugin);
        EXPECT_TRUE(plugin.GetSleepTracker().InTailPhase());
        EXPECT_EQ(plugin.GetSleepTracker().IsAsleep(), idle);
        if (!idle) {
            plugin.idle = true;
            silent.Run(plugin);
            EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
        }
    }
}

// A sleep's length is the host's to choose: a plug-in whose modulators run
// sleeps through silence, and its modulators step on through the sleep at
// the points of the control grid where a plug-in kept awake steps them,
// before and after a burst of sound that wakes it.
TEST(YBlockRoadTests, ModulatorsStepThroughASleepWhereTheyStepAwake) {
    struct Run {
        int32_t block;
        bool sleeps;
    };
    // 2000 silent samples, 300 loud ones, 2.5 s of silence.
    const int64_t burst = 2000, quiet = 2300, total = 2300 + 120000;
    std::vector<std::pair<int64_t, int32_t>> reference;
    for (const Run& run : {Run{64, false}, Run{1, true}, Run{100, true}, Run{4096, true}}) {
        GainPlugin plugin;
        plugin.SetModulating(true);
        plugin.GetBuiltIns().switches.sleepOnSilence.store(run.sleeps ? 1 : 0);
        plugin.Start();
        plugin.Context().maxLFOBlockSize = 32;
        bool sleptBefore = false;
        for (int64_t t = 0; t < total;) {
            const int32_t n =
                int32_t(std::min<int64_t>({run.block, total - t, t < burst ? burst - t : total}));
            Block block(n, t >= burst && t < quiet ? 0.5f : 0.0f);
            YTransportInfo transport;
            transport.samplePosition = t;
            block.Run(plugin, transport);
            t += n;
            if (t == burst) sleptBefore = plugin.GetSleepTracker().IsAsleep();
        }
        EXPECT_EQ(sleptBefore, run.sleeps) << "blocks of " << run.block;
        EXPECT_EQ(plugin.GetSleepTracker().IsAsleep(), run.sleeps) << "blocks of " << run.block;
        if (!run.sleeps) {
            reference = plugin.timedSteps;
            ASSERT_EQ(reference.size(), size_t((total + 31) / 32));
            continue;
        }
        EXPECT_LT(plugin.processed, total - 10000) << "blocks of " << run.block;
        EXPECT_EQ(plugin.timedSteps, reference) << "blocks of " << run.block;
    }
}

// A bypassed plug-in whose crossfade has settled passes the dry signal,
// which runs no modulator: asleep it runs none either, and once the bypass
// is off its modulators take up the grid where a plug-in kept awake takes
// it up, with and without "SmartBypass".
TEST(YBlockRoadTests, ABypassedPluginStepsAsleepWhatItsDryPassStepsAwake) {
    const int64_t bypassed = 3000, total = 3600;
    for (const bool smart : {false, true}) {
        std::vector<std::pair<int64_t, int32_t>> reference;
        for (const bool sleeps : {false, true}) {
            GainPlugin plugin;
            plugin.SetModulating(true);
            plugin.GetBuiltIns().switches.sleepOnSilence.store(sleeps ? 1 : 0);
            plugin.GetBuiltIns().switches.smartBypass.store(smart ? 1 : 0);
            plugin.Start();
            plugin.Context().maxLFOBlockSize = 32;
            plugin.SetBypass(true);
            for (int64_t t = 0; t < total; t += 100) {
                if (t == bypassed) {
                    EXPECT_EQ(plugin.GetSleepTracker().IsAsleep(), sleeps) << smart;
                    EXPECT_TRUE(plugin.timedSteps.empty()) << smart << " " << sleeps;
                    plugin.SetBypass(false);
                }
                Block block(100, t >= bypassed ? 0.5f : 0.0f);
                YTransportInfo transport;
                transport.samplePosition = t;
                block.Run(plugin, transport);
            }
            if (!sleeps)
                reference = plugin.timedSteps;
            else
                EXPECT_EQ(plugin.timedSteps, reference) << smart;
        }
    }
}

// A change left for a block (as a crossover switch from the host is) asks a
// sleeping plug-in for one processed block; it sleeps again after it, and
// without a request the silence stays unprocessed.
TEST(YBlockRoadTests, ARequestedBlockIsProcessedWhileAsleepAndTheSleepGoesOn) {
    GainPlugin plugin;
    plugin.Start();
    Block silent(128, 0);
    silent.Run(plugin);
    ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
    const int32_t processed = plugin.processed;
    plugin.GetChildren().RequestProcessedBlock();
    silent.Run(plugin);
    EXPECT_EQ(plugin.processed, processed + 128);
    EXPECT_TRUE(plugin.GetSleepTracker().IsAsleep());
    silent.Run(plugin);
    EXPECT_EQ(plugin.processed, processed + 128);
}

TEST(YBlockRoadTests, QueuedMIDIWakesASleepingInstrument) {
    GainPlugin plugin;
    plugin.GetConfiguration().inputBusCount = 0;
    plugin.Start();
    float left[64] = {}, right[64] = {};
    float* outputs[2] = {left, right};
    YAudioPlugin::ProcessBlock(&plugin, nullptr, outputs, 64, YTransportInfo());
    ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
    plugin.ScheduleMIDIEvent(5, kNoteOn);
    YAudioPlugin::ProcessBlock(&plugin, nullptr, outputs, 64, YTransportInfo());
    ASSERT_EQ(plugin.midi.size(), 1u);
    EXPECT_EQ(plugin.midi[0].status, 0x90);
}

TEST(YBlockRoadTests, ABlockDuringAReconfigurationPassesTheInputAndNothingElse) {
    GainPlugin plugin;
    plugin.Start();
    Block loud(64, 0.5f);
    loud.Run(plugin);
    const size_t subBlocks = plugin.subBlocks.size();
    {
        YForeignLockHolder hold(plugin.Locks().GetProcessingLock());
        Block block(64, 0.25f);
        block.Run(plugin);
        EXPECT_EQ(plugin.subBlocks.size(), subBlocks);
        // The outputs held 7 before: none of it is mixed in. The block glides
        // into the input from where the processed road left it (gain 0.5, so
        // the input's drop from 0.5 to 0.25 starts it at 0).
        for (int32_t i = 0; i < 64; ++i)
            EXPECT_TRUE(block.outLeft[i] >= 0.0f && block.outLeft[i] <= 0.25f) << i;
        EXPECT_EQ(block.outLeft[63], 0.25f);
        EXPECT_EQ(block.outRight[63], 0.25f);
    }
    loud.Run(plugin);
    EXPECT_EQ(plugin.subBlocks.size(), subBlocks + 1);
    // Crossfaded from the dry input (0.5) into the processed signal.
    EXPECT_GT(loud.outLeft[0], 0.25f);
    EXPECT_EQ(loud.outLeft[63], 0.25f);
}

// A child that shares its parent's locks runs its block inside the parent's
// without taking them again; on its own, outside that block, it still finds
// them busy and passes dry.
TEST(YBlockRoadTests, AChildTakesItsParentsHeldLocksOnlyInsideTheParentsBlock) {
    struct Parent : ParentOf<GainPlugin> {
        void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
            GainPlugin::ProcessBasicPlugin(in, out, n);
            YAudioPlugin::ProcessBlock(child, out, out, n, GetTransport().GetInfo());
        }
    };
    Parent parent;
    parent.Start();
    GainPlugin child;
    parent.Adopt(child);
    ASSERT_EQ(&child.Locks().GetProcessingLock(), &parent.Locks().GetProcessingLock());
    Block block(64, 0.5f);
    for (int32_t round = 0; round < 3; ++round) {
        const size_t before = child.subBlocks.size();
        YAudioPlugin::ProcessBlock(&parent, block.inputs, block.outputs, 64, YTransportInfo());
        EXPECT_EQ(child.subBlocks.size(), before + 1) << "inside the parent's block";
        YForeignLockHolder hold(child.Locks().GetProcessingLock());
        Block alone(64, 0.25f);
        alone.Run(child);
        EXPECT_EQ(child.subBlocks.size(), before + 1) << "alone, the busy lock keeps it dry";
        EXPECT_EQ(alone.outLeft[63], 0.25f);
    }
}

// A processor of its parent's plan runs inside the parent's block on the
// parent's channels (no copy of a block that is not in place), takes the
// parent's transport, and leaves the clamp to the parent's block, which
// clamps the host's outputs once.
TEST(YBlockRoadTests, APlannedChildRunsOnItsParentsChannelsAndTheParentClampsOnce) {
    struct Child : GainPlugin {
        void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
            lastInput = in ? in[0] : nullptr;
            GainPlugin::ProcessBasicPlugin(in, out, n);
        }
        const float* lastInput = nullptr;
    };
    struct Parent : ParentOf<Child> {
        void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
            float* scratch[2] = {between[0].data(), between[1].data()};
            GainPlugin::ProcessBasicPlugin(in, scratch, n);
            YAudioPlugin::ProcessPlanned(*child, scratch, out, n, *this);
            childSaw = child->lastInput;
            childWrote = out[0][n - 1];
        }
        std::vector<float> between[2] = {std::vector<float>(64), std::vector<float>(64)};
        const float* childSaw = nullptr;
        float childWrote = 0;
    };
    Parent parent;
    parent.Start();
    Child child;
    parent.Adopt(child);
    child.forced = 1e6f;
    Block block(64, 0.5f);
    YTransportInfo host;
    host.samplePosition = 4800;
    YAudioPlugin::ProcessBlock(&parent, block.inputs, block.outputs, 64, host);
    EXPECT_EQ(parent.childSaw, parent.between[0].data()) << "no copy of the parent's channel";
    EXPECT_EQ(child.GetTransport().GetInfo().samplePosition, 4800);
    EXPECT_FLOAT_EQ(parent.childWrote, 1e6f + 0.125f) << "the child's block is not clamped";
    EXPECT_FLOAT_EQ(block.outLeft[63], 100000.0f) << "the host's outputs are";
}

TEST(YBlockRoadTests, ADryBlockIsClampedAsAProcessedBlockIs) {
    struct Case {
        float input, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{1e30f, 100000}, Case{-1e30f, -100000}, Case{inf, 0}, Case{-inf, 0},
          Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{-250000, -100000}, Case{99999, 99999}})
        for (bool inPlace : {false, true}) {
            GainPlugin plugin;
            plugin.Start();
            // What the processed road makes of the value.
            plugin.forced = c.input;
            Block processed(64, 0);
            processed.Run(plugin);

            YForeignLockHolder hold(plugin.Locks().GetProcessingLock());
            // The first dry block glides from the processed one; the next is dry alone.
            Block(64, 0.5f).Run(plugin);
            Block dry(64, 0.5f);
            dry.left[5] = c.input;
            dry.right[63] = c.input;
            if (inPlace) std::copy(std::begin(dry.inputs), std::end(dry.inputs), dry.outputs);
            dry.Run(plugin);
            EXPECT_EQ(dry.outputs[0][5], c.expected) << c.input << " in place " << inPlace;
            EXPECT_EQ(dry.outputs[0][5], processed.outLeft[5]) << c.input << " in place " << inPlace;
            EXPECT_EQ(dry.outputs[1][63], c.expected) << c.input << " in place " << inPlace;
            EXPECT_EQ(dry.outputs[0][4], 0.5f) << c.input << " in place " << inPlace;
        }
}

// The difference audition of a plug-in that only delays its input by its
// latency hears (near) nothing once the latency has passed: the input is
// subtracted as aligned as the processing left it. Blocks of 300 samples
// cross the subtraction's chunks.
TEST(YBlockRoadTests, TheDifferenceAuditionOfADelayIsSilentAfterTheLatency) {
    struct DelayPlugin : GainPlugin {
        explicit DelayPlugin(int32_t latency) : latency(latency), ring(size_t(2 * (latency + 1)), 0.0f) {}
        int32_t GetProcessingLatency() override { return latency; }
        void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
            const size_t length = size_t(latency + 1);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i) {
                    float* line = ring.data() + size_t(c) * length;
                    line[position[c]] = in[c][i];
                    position[c] = (position[c] + 1) % length;
                    out[c][i] = line[position[c]];
                }
        }
        int32_t latency;
        std::vector<float> ring;
        size_t position[2] = {0, 0};
    };
    for (int32_t latency : {0, 1, 64}) {
        DelayPlugin plugin(latency);
        plugin.GetBuiltIns().switches.auditionDifference.store(1);
        plugin.Start();
        int32_t sample = 0;
        float largest = 0;
        for (int b = 0; b < 4; ++b) {
            Block block(300);
            for (int i = 0; i < 300; ++i, ++sample) {
                block.left[size_t(i)] = float(std::sin(0.05 * sample));
                block.right[size_t(i)] = float(std::cos(0.03 * sample));
            }
            block.Run(plugin);
            for (int i = 0; i < 300; ++i)
                if (b * 300 + i >= latency)
                    largest = std::max(
                        {largest, std::fabs(block.outLeft[size_t(i)]), std::fabs(block.outRight[size_t(i)])});
        }
        EXPECT_LT(largest, 1e-6f) << "latency " << latency;
    }
}

// A child that uses side inputs hands them to its parent after every
// block, and still does while bypassed, when it runs dry: the parent hears
// what the child's processing last left in them.
TEST(YBlockRoadTests, AChildRunningDryStillHandsItsSideInputsToItsParent) {
    struct Child : GainPlugin {
        Child() {
            options.kindFlags1 |= YPluginOptions::Kind1::kSideInputs;
            options.optionWord |= YPluginOptions::Word::kSideInputBuffers;
        }
        void ProcessBasicPlugin(float* const* in, float* const* out, int32_t n) override {
            GainPlugin::ProcessBasicPlugin(in, out, n);
            YSideInputs& side = road.subBlockState.sideInputs;
            for (int32_t c = 0; c < side.GetChannelCount(); ++c)
                for (int32_t i = 0; i < n; ++i) side.GetPointers()[c][i] = 2 * in[c][i];
        }
    };
    struct Parent : ParentOf<Child> {
        void SetSideInputs(YAudioPlugin* source, float* const* buffers, int32_t n, int32_t count) override {
            ++handOvers;
            from = source;
            samples = n;
            channels = count;
            last = buffers && buffers[1] ? buffers[1][n - 1] : -1;
            YAudioPlugin::SetSideInputs(source, buffers, n, count);
        }
        int32_t handOvers = 0, samples = 0, channels = 0;
        YAudioPlugin* from = nullptr;
        float last = 0;
    };
    Parent parent;
    parent.Start();
    Child child;
    parent.Adopt(child);
    ASSERT_EQ(child.GetConfiguration().processingChannelCount, 2);
    Block(64, 0.25f).Run(child);
    child.GetBuiltIns().switches.smartBypass.store(0);
    child.SetBypass(true);
    const int32_t before = parent.handOvers;
    Block dry(32, 0.5f);
    dry.Run(child);
    EXPECT_EQ(dry.outLeft[31], 0.5f) << "dry";
    EXPECT_EQ(parent.handOvers, before + 1);
    EXPECT_EQ(parent.from, &child);
    EXPECT_EQ(parent.samples, 32);
    EXPECT_EQ(parent.channels, 2);
    EXPECT_EQ(parent.last, 0.5f) << "twice the last processed input";
}

// A bypassed block's dry copy is scanned as it is made: what it finds out
// of range is clamped as in a processed block, and what it finds audible
// keeps the plug-in awake (a sleeping one passes silence below it).
TEST(YBlockRoadTests, ABypassedBlockIsClampedAndWatchedAsAProcessedBlockIs) {
    struct Case {
        float input, expected;
        bool awake;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{1e30f, 100000, true}, Case{-250000, -100000, true}, Case{inf, 0, true},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0, false}, Case{99999, 99999, true},
                          Case{1e-6f, 1e-6f, true}, Case{9.9e-9f, 0, false}})
        for (bool inPlace : {false, true}) {
            GainPlugin plugin;
            plugin.Start();
            plugin.SetBypass(true);
            Block(64, 0).Run(plugin);
            Block(64, 0).Run(plugin);
            ASSERT_TRUE(plugin.GetSleepTracker().IsAsleep());
            Block bypassed(64, 0);
            bypassed.left[5] = c.input;
            bypassed.right[63] = c.input;
            if (inPlace) std::copy(std::begin(bypassed.inputs), std::end(bypassed.inputs), bypassed.outputs);
            bypassed.Run(plugin);
            EXPECT_EQ(bypassed.outputs[0][5], c.expected) << c.input << " in place " << inPlace;
            EXPECT_EQ(bypassed.outputs[1][63], c.expected) << c.input << " in place " << inPlace;
            EXPECT_EQ(bypassed.outputs[0][4], 0.0f) << c.input << " in place " << inPlace;
            EXPECT_EQ(plugin.GetSleepTracker().IsAsleep(), !c.awake) << c.input << " in place " << inPlace;
        }
}

// A settled bypassed block reads nothing the ramp lock keeps: an edit that
// holds the ramp lock does not make it a busy block (with its glide), and a
// bypass still crossfading or a plug-in processing waits for the lock as before.
TEST(YBlockRoadTests, OnlyASettledBypassedBlockRunsBesideAnEditOfTheRamps) {
    for (bool bypassed : {true, false}) {
        GainPlugin plugin;
        plugin.Start();
        plugin.SetBypass(bypassed);
        Block(64, 0.5f).Run(plugin);
        const int64_t busyBlocks = plugin.GetBlockRoad().dryBlockFade.GetDryBlockCount();
        YForeignLockHolder hold(plugin.Locks().GetRampLock());
        Block block(64, 0.25f);
        block.Run(plugin);
        EXPECT_EQ(plugin.GetBlockRoad().dryBlockFade.GetDryBlockCount(), busyBlocks + (bypassed ? 0 : 1))
            << "bypassed " << bypassed;
        // A busy block glides in from where the processed signal ended.
        if (bypassed) {
            EXPECT_EQ(block.outLeft[0], 0.25f);
        }
        EXPECT_EQ(block.outRight[63], 0.25f) << "bypassed " << bypassed;
    }
}

TEST(YBlockRoadTests, TheLatencyRequestIsRaisedWhenTheCountdownRunsOut) {
    GainPlugin plugin;
    plugin.Start(4096);
    plugin.GetBlockRoad().latencyTracker.SetCountdown(12000);
    Block block(4096, 0.5f);
    for (int expected : {7904, 3808}) {
        block.Run(plugin);
        EXPECT_EQ(plugin.GetBlockRoad().latencyTracker.GetCountdown(), expected);
        EXPECT_FALSE(plugin.GetBlockRoad().latencyTracker.HasRequest());
    }
    block.Run(plugin);
    EXPECT_EQ(plugin.GetBlockRoad().latencyTracker.GetCountdown(), -1);
    EXPECT_TRUE(plugin.GetBlockRoad().latencyTracker.TakeRequest());
    EXPECT_FALSE(plugin.GetBlockRoad().latencyTracker.HasRequest());
    // The UI thread carries the request out.
    plugin.GetBlockRoad().latencyTracker.SetCountdown(0);
    block.Run(plugin);
    EXPECT_TRUE(plugin.GetBlockRoad().ServiceLatencyRequest());
    EXPECT_FALSE(plugin.GetBlockRoad().latencyTracker.HasRequest());
}

TEST(YBlockRoadTests, CountsInSamplesOfTheHighestOversampledRateStayInRange) {
    // A child of a plug-in that oversamples 1024 times at the highest host rate.
    GainPlugin plugin;
    plugin.Start(64);
    plugin.GetConfiguration().sampleRate = YProcessingConfiguration::kMaximumSampleRate * 1024;
    plugin.Setup();
    EXPECT_EQ(plugin.Ramps().GetEditRampLength(), 204800000);

    YParameterOwner::LatencyRecord record;
    record.flag = 1;
    plugin.latencyChanged.ExecuteImmediately(record);
    EXPECT_GT(plugin.GetBlockRoad().latencyTracker.GetCountdown(), 0);

    // Two seconds at this rate are more samples than a count holds: the
    // count saturates and the plug-in stays awake.
    Block loud(64, 0.5f);
    loud.Run(plugin);
    Block silent(64, 0);
    silent.Run(plugin);
    EXPECT_FALSE(plugin.GetSleepTracker().InTailPhase());
    EXPECT_FALSE(plugin.GetSleepTracker().IsAsleep());

    plugin.GetOptions().optionFlagsI &= uint8_t(~YPluginOptions::I::kSleepRequested);
    plugin.Setup();
    EXPECT_GT(plugin.GetSleepTracker().GetWakeCountdown(), 0);
}

TEST(YBlockRoadTests, TheTransportRunsFreeWithoutAHostPositionAndMarksJumps) {
    GainPlugin plugin;
    plugin.Start();
    Block block(480, 0.5f);
    block.Run(plugin);
    EXPECT_EQ(plugin.GetTransport().GetInfo().tempo, 120);
    EXPECT_EQ(plugin.GetTransport().GetInfo().position, 0);
    block.Run(plugin);
    EXPECT_NEAR(plugin.GetTransport().GetInfo().position, 120.0 * 480 / (60 * 48000), 1e-12);
    EXPECT_FALSE(plugin.GetTransport().GetInfo().flags & YTransportInfo::kJumped);

    YTransportInfo host;
    host.tempo = 90;
    host.position = 16;
    host.flags = YTransportInfo::kPlaying;
    block.Run(plugin, host);
    EXPECT_TRUE(plugin.GetTransport().GetInfo().flags & YTransportInfo::kJumped);
    EXPECT_TRUE(plugin.GetTransport().GetInfo().flags & YTransportInfo::kStateChanged);
    EXPECT_EQ(plugin.GetTransport().GetInfo().barStart, 16);
    host.position = 17;
    block.Run(plugin, host);
    EXPECT_FALSE(plugin.GetTransport().GetInfo().flags & YTransportInfo::kJumped);
    EXPECT_FALSE(plugin.GetTransport().GetInfo().flags & YTransportInfo::kStateChanged);
}

TEST(YBlockRoadTests, MIDIEventsCutTheBlockAndArriveInOrder) {
    GainPlugin plugin;
    plugin.Start();
    Block warm(256, 0.5f);
    warm.Run(plugin);
    plugin.subBlocks.clear();
    plugin.positions.clear();
    plugin.ScheduleMIDIEvent(100, kNoteOn);
    plugin.ScheduleMIDIEvent(0, kNoteOff);
    plugin.ScheduleMIDIEvent(100, kNoteOff);
    Block block(256, 0.5f);
    block.Run(plugin);
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{100, 156}));
    ASSERT_EQ(plugin.midi.size(), 3u);
    EXPECT_EQ(plugin.midi[0].subBlock, 0);
    EXPECT_EQ(plugin.midi[0].status, 0x80);
    EXPECT_EQ(plugin.midi[1].subBlock, 1);
    EXPECT_EQ(plugin.midi[1].status, 0x90);
    EXPECT_EQ(plugin.midi[2].subBlock, 1);
    EXPECT_EQ(plugin.midi[2].status, 0x80);
    // The free-running position moves on between the sub-blocks.
    ASSERT_EQ(plugin.positions.size(), 2u);
    EXPECT_NEAR(plugin.positions[1] - plugin.positions[0], 100.0 * 2 / 48000, 1e-12);
    EXPECT_TRUE(plugin.GetMIDIQueue().IsEmpty());
}

TEST(YBlockRoadTests, AnEventBeyondTheBlockWaitsForTheNextOne) {
    GainPlugin plugin;
    plugin.Start();
    plugin.ScheduleMIDIEvent(300, kNoteOn);
    Block block(256, 0.5f);
    block.Run(plugin);
    EXPECT_TRUE(plugin.midi.empty());
    ASSERT_EQ(plugin.GetMIDIQueue().Count(), 1);
    EXPECT_EQ(plugin.GetMIDIQueue()[0].position, 44);
    plugin.subBlocks.clear();
    block.Run(plugin);
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{44, 212}));
}

TEST(YBlockRoadTests, AFullMIDIQueueKeepsItsNoteOffs) {
    YMIDIQueue queue;
    const uint8_t controller[4] = {0xB0, 7, 100, 0};
    const uint8_t silentNoteOn[4] = {0x90, 61, 0, 0};
    ASSERT_TRUE(queue.Add(0, kNoteOff));
    for (int i = 1; i < YMIDIQueue::kCapacity; ++i) ASSERT_TRUE(queue.Add(i, controller));
    // A new event that is not a note-off is dropped; the queue is not emptied.
    EXPECT_FALSE(queue.Add(5000, kNoteOn));
    EXPECT_EQ(queue.Count(), YMIDIQueue::kCapacity);
    // A note-off replaces the oldest event that is not one.
    EXPECT_TRUE(queue.Add(6000, silentNoteOn));
    EXPECT_EQ(queue.Count(), YMIDIQueue::kCapacity);
    EXPECT_EQ(queue[0].bytes[0], 0x80);
    EXPECT_EQ(queue[1].position, 2);
    EXPECT_EQ(queue[YMIDIQueue::kCapacity - 1].position, 6000);
}

TEST(YBlockRoadTests, HostValuesApplyAtOnceBeforeTheFirstBlockAndRampAfterIt) {
    GainPlugin plugin;
    plugin.Start();
    const int32_t row = plugin.GetHostTable().GetParameterIndex(&plugin.gain);
    plugin.SetParameterFromHost(100, row, 0.2);
    EXPECT_DOUBLE_EQ(plugin.gain.GetCurrentValue(), 0.2);

    Block block(256, 0.5f);
    block.Run(plugin);
    plugin.subBlocks.clear();
    plugin.gains.clear();
    plugin.SetParameterFromHost(100, row, 0.6);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.6);
    EXPECT_DOUBLE_EQ(plugin.gain.GetCurrentValue(), 0.2);
    plugin.SetMaxSubBlock(25);
    plugin.UpdateActivity();
    block.Run(plugin);
    // Each sub-block runs at the ramp's value at its end.
    ASSERT_GE(plugin.gains.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(plugin.gains[size_t(i)], std::min(0.3 + 0.1 * i, 0.6), 1e-9) << i;
    EXPECT_EQ(plugin.subBlocks[0], 25);
    EXPECT_DOUBLE_EQ(plugin.gain.GetCurrentValue(), 0.6);

    // Offset 0 applies at once, without a ramp.
    plugin.SetParameterFromHost(0, row, 0.9);
    EXPECT_DOUBLE_EQ(plugin.gain.GetCurrentValue(), 0.9);
    EXPECT_EQ(plugin.Ramps().GetStore().GetActiveCount(), 0);
}

TEST(YBlockRoadTests, HostOffsetsScaleWithTheOversamplingPositions) {
    GainPlugin plugin;
    plugin.Start();
    Block block(64, 0.5f);
    block.Run(plugin);
    plugin.SetPositionScale(4, 12);
    const int32_t row = plugin.GetHostTable().GetParameterIndex(&plugin.gain);
    plugin.SetParameterFromHost(100, row, 0.9);
    const YParameterRamp* ramp = plugin.Ramps().GetStore().Find(row);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->points[1].position, 412);
    plugin.ScheduleMIDIEvent(10, kNoteOn);
    EXPECT_EQ(plugin.GetMIDIQueue()[0].position, 52);
}

TEST(YBlockRoadTests, HostValuesThatFindALockBusyApplyAtTheNextBlock) {
    for (int busy : {0, 1, 2}) {
        GainPlugin plugin;
        plugin.Start();
        Block block(64, 0.5f);
        block.Run(plugin);
        const int32_t row = plugin.GetHostTable().GetParameterIndex(&plugin.gain);
        {
            YLock& lock = busy == 0   ? static_cast<YLock&>(plugin.Locks().GetParameterLock())
                          : busy == 1 ? plugin.Locks().GetProcessingLock()
                                      : plugin.Locks().GetRampLock();
            YForeignLockHolder hold(lock);
            plugin.SetParameterFromHost(10, row, 0.3);
            plugin.SetParameterFromHost(20, row, 0.8);
            EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.5) << busy;
            EXPECT_TRUE(plugin.Ramps().HasPendingHostValues());
        }
        block.Run(plugin);
        EXPECT_FALSE(plugin.Ramps().HasPendingHostValues());
        // The latest value wins and applies from the start of the block.
        EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.8) << busy;
        EXPECT_DOUBLE_EQ(plugin.gains.back(), 0.8) << busy;
    }
}

TEST(YBlockRoadTests, ARestartFlushesTheRampsAtTheNextBlock) {
    GainPlugin plugin;
    plugin.Start();
    Block block(64, 0.5f);
    block.Run(plugin);
    const int32_t row = plugin.GetHostTable().GetParameterIndex(&plugin.gain);
    plugin.Ramps().SetParameterEdited(1000, row, 1.0);
    ASSERT_EQ(plugin.Ramps().GetStore().GetActiveCount(), 1);
    plugin.GetHostTable().SetFlags(
        uint8_t(plugin.GetHostTable().GetFlags() | YAudioPluginBase::TableFlags::kRampFlushPending));
    block.Run(plugin);
    EXPECT_EQ(plugin.Ramps().GetStore().GetActiveCount(), 0);
    EXPECT_DOUBLE_EQ(plugin.gain.GetCurrentValue(), 1.0);
}

TEST(YBlockRoadTests, TheLockedEntryZeroesTheOutputsWhileTheProcessingLockIsTaken) {
    GainPlugin plugin;
    plugin.Start();
    Block block(32, 0.5f);
    EXPECT_EQ(plugin.GetBlockRoad().ProcessLocked(nullptr, nullptr, nullptr, block.outputs, 32, true), 1032);
    EXPECT_EQ(block.outLeft[0], 7.0f);
    {
        YForeignLockHolder hold(plugin.Locks().GetProcessingLock());
        EXPECT_EQ(plugin.GetBlockRoad().ProcessLocked(nullptr, nullptr, nullptr, block.outputs, 32, false),
                  0);
    }
    EXPECT_EQ(block.outLeft[0], 0.0f);
    EXPECT_EQ(block.outRight[31], 0.0f);
}

TEST(YBlockRoadTests, ModulationCutsBlocksIntoLFOBlocks) {
    GainPlugin plugin;
    plugin.Start();
    plugin.SetModulating(true);
    plugin.Context().maxLFOBlockSize = 32;
    Block block(512, 0.5f);
    plugin.subBlocks.clear();
    block.Run(plugin);
    EXPECT_EQ(plugin.subBlocks, std::vector<int32_t>(16, 32));
}

// Modulators that are switched on but wait cut no block, yet the host's
// ramps step at the fine length as they do while modulators run; without
// modulators a ramp steps at its points.
TEST(YBlockRoadTests, SwitchedOnModulatorsStepTheHostsRampsFinelyEvenWhileTheyWait) {
    for (const bool switchedOn : {false, true}) {
        GainPlugin plugin;
        plugin.Start();
        plugin.Context().maxLFOBlockSize = 32;
        plugin.switchedOn = switchedOn;
        Block block(256, 0.5f);
        block.Run(plugin);
        plugin.subBlocks.clear();
        block.Run(plugin);
        EXPECT_EQ(plugin.subBlocks, std::vector<int32_t>{256}) << switchedOn;
        plugin.subBlocks.clear();
        plugin.SetParameterFromHost(100, plugin.GetHostTable().GetParameterIndex(&plugin.gain), 0.9);
        block.Run(plugin);
        ASSERT_FALSE(plugin.subBlocks.empty());
        EXPECT_EQ(plugin.subBlocks[0], switchedOn ? 32 : 100) << switchedOn;
    }
}

// While modulators run, their values hold from one point of the control
// grid to the next wherever the host cuts its blocks: blocks are cut at the
// points, and the modulators step once per point over the cell's samples.
TEST(YBlockRoadTests, RunningModulatorsStepOncePerGridPointWhateverTheHostsBlocks) {
    for (int32_t hostBlock : {1, 7, 32, 50, 100}) {
        GainPlugin plugin;
        plugin.Start();
        plugin.Context().maxLFOBlockSize = 32;
        plugin.SetModulating(true);
        plugin.subBlocks.clear();
        for (int32_t done = 0; done < 200; done += hostBlock) {
            Block block(std::min(hostBlock, 200 - done), 0.5f);
            block.Run(plugin);
        }
        std::vector<std::pair<int32_t, int32_t>> steps;
        for (int32_t at = 0; at < 200; at += 32) steps.push_back({at, 32});
        EXPECT_EQ(plugin.modulatorSteps, steps) << "blocks of " << hostBlock;
        int32_t at = 0;
        for (int32_t n : plugin.subBlocks) {
            EXPECT_LE(at % 32 + n, 32) << "blocks of " << hostBlock << ", sub-block at " << at;
            at += n;
        }
    }
}

TEST(YBlockRoadTests, ASettingsChangeResetsThePluginAtTheNextSubBlock) {
    GainPlugin plugin;
    plugin.Start();
    Block block(64, 0.5f);
    block.Run(plugin);
    const int resets = plugin.resets;
    plugin.MarkSettingsChanged();
    block.Run(plugin);
    block.Run(plugin);
    EXPECT_EQ(plugin.resets, resets + 1);
}

TEST(YBlockRoadTests, MIDIThruSendsEveryScheduledEventToTheHost) {
    struct Host : YPluginHost {
        void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override {
            offsets.push_back(offset);
            statuses.push_back(event[0]);
        }
        void ReportLatency(int32_t) override {}
        void UpdateParameterNames() override {}
        std::vector<int32_t> offsets;
        std::vector<uint8_t> statuses;
    } host;
    GainPlugin plugin;
    plugin.Start();
    plugin.SetHostInterface(&host);
    plugin.ScheduleMIDIEvent(3, kNoteOn);
    EXPECT_TRUE(host.offsets.empty());
    plugin.GetConfiguration().midiThru = true;
    plugin.ScheduleMIDIEvent(9, kNoteOff);
    EXPECT_EQ(host.offsets, std::vector<int32_t>{9});
    EXPECT_EQ(host.statuses, std::vector<uint8_t>{0x80});
    EXPECT_EQ(plugin.GetMIDIQueue().Count(), 2);
}

} // namespace YBlockRoadTestsDetail
