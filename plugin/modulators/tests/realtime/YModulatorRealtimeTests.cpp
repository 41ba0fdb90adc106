// Proves that a modulator, once set up, runs every mode (Normal with host
// sync, Random in each of its kinds, Envelope on the input and on the
// side-chain with pitch and transient blends, MIDI Envelope from the audio
// gate, notes and Trigger, Pitch with auto-tune) on the audio thread without
// allocating or waiting, for the shared list of block sizes up to 4096 and
// with non-finite input, and that its links only ever see values in 0..1.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorRealtimeTestsDetail {

// Both the largest block announced to the host and the length of the input buffers, so no block
// size in the list may exceed it.
constexpr int32_t kLargest = 4096;

// A link target that starts at 0, inside the 0..1 range the test checks, so a failure must come
// from a value written later.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

struct Plugin : YModulatorPlugin {
    Plugin() {
        // The options are filled in the constructor because they have to be in place before the
        // host starts the plug-in; the tests then use modulator 0, the single one asked for.
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
    }
    Real a{this, "A"};
    Real b{this, "B"};
};

// Writes the stored value and the value in effect together, so the two agree whichever one the
// modulator reads.
template <typename P> void Set(P& parameter, double value) {
    parameter.Member().SetValue(value);
    parameter.SetCurrentValue(value);
}

// A mode and the settings that make it take its busiest road.
struct Case {
    const char* name;
    // Runs on the test's thread before the audio thread starts. The cases share one modulator and
    // nothing is reset between them, so their order matters: a setting stays until a later case
    // changes it.
    std::function<void(YLFO&)> configure;
};

} // namespace YModulatorRealtimeTestsDetail

TEST(YModulatorRealtimeTests, EveryModeRunsWithoutAllocatingOrWaiting) {
    using namespace YModulatorRealtimeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, kLargest));
    YLFO& lfo = *plugin.GetModulator(0);
    for (const char* name : {"A", "B"}) {
        YParameterLink& link = lfo.AddLink();
        link.SetParameterName(YString::ConstructAnsi(name));
        link.shapeEnabled = true;
        // The result is dropped: the call is made here so that any work the first use of the shape
        // needs is done before counting begins.
        link.GetShape();
    }
    // Comes after the names are set, since the links find their targets through them.
    plugin.GetChildren().ResolveLinkTargets(lfo);

    const std::vector<Case> cases = {
        {"Normal, host sync",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kNormal;
             m.Setup();
             m.GetSettings().oscillator.hostSync->GetSyncSection().SetOn(true);
         }},
        {"Random smooth, true random, each target",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kRandom;
             m.GetSettings().random.randomMode = YLFO::kSmooth;
             m.GetSettings().random.trueRandom = true;
             m.GetSettings().random.eachTargetDifferent = true;
             Set(m.GetSettings().random.speed, 6);
         }},
        {"Random steps, projected",
         [](YLFO& m) {
             // The mode is not set here or in the next case; both rely on the kRandom left by the
             // case before, along with its true random and per-target settings.
             m.GetSettings().random.randomMode = YLFO::kSteps;
             m.GetSettings().random.project = true;
             Set(m.GetSettings().random.smoothness, 0.3);
         }},
        {"Random on notes", [](YLFO& m) { m.GetSettings().random.randomMode = YLFO::kChangeOnMIDINote; }},
        {"Envelope on the input with blends",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kEnvelope;
             Set(m.GetSettings().detection.pitchModulation, 0.5);
             Set(m.GetSettings().detection.transientModulation, 0.5);
             Set(m.GetSettings().follower.bandpassMin, 200);
             Set(m.GetSettings().follower.delay, 0.005);
             m.GetSettings().follower.maximize = true;
         }},
        {"Envelope on the side-chain, direct",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kEnvelope;
             // Stays on for the cases that follow, as none of them switches it back.
             m.GetSettings().sideChain.SetNormalizedChecked(1);
             m.GetSettings().follower.followerMode = YLFO::kDirect;
             Set(m.GetSettings().detection.transientModulation, 1);
         }},
        {"MIDI Envelope from the gate",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kMIDIEnvelope;
             m.GetSettings().envelope.source = YLFO::kSourceAudio;
             m.GetSettings().envelope.actionOn = YLFO::kStartForced;
         }},
        {"MIDI Envelope from notes",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kMIDIEnvelope;
             m.GetSettings().envelope.source = YLFO::kSourceMIDI;
         }},
        {"Pitch with auto-tune",
         [](YLFO& m) {
             m.GetSettings().mode = YLFO::kPitch;
             m.GetSettings().pitch.autoTuneEnable = true;
             Set(m.GetSettings().pitch.lfoModulation, 0.25);
         }},
    };

    std::vector<float> left(kLargest), right(kLargest);
    for (int32_t i = 0; i < kLargest; ++i) {
        left[size_t(i)] = float(0.5 * std::sin(i * 0.05));
        // Sample 0 is NaN, and so is each multiple of 97. Each block reads from the start of the
        // buffers, so even a block of one sample meets a NaN, while the first 1e30, at sample 389,
        // takes a block of at least 390.
        right[size_t(i)] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                       : (i % 389 == 0 ? 1e30f : 0.25f * left[size_t(i)]);
    }
    // Main bus, then the side-chain bus.
    float* inputs[4] = {left.data(), right.data(), right.data(), left.data()};
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    for (const Case& c : cases) {
        c.configure(lfo);
        lfo.Setup();
        // Switched on again after Setup, so Normal mode runs with host sync whatever Setup did to
        // the switch.
        if (c.configure && lfo.GetSettings().mode == YLFO::kNormal)
            lfo.GetSettings().oscillator.hostSync->GetSyncSection().SetOn(true);
        // Both counts start at values the checks below reject, so a thread that never stored its
        // results cannot pass.
        int64_t allocations = -1;
        uint64_t waits = 1;
        bool inRange = true;
        std::thread audio([&] {
            // Starts inside the thread, which keeps the creation of the thread itself out of the
            // counts.
            YAllocationCounter::Watch watch;
            int32_t counter = 0;
            for (int32_t n : sizes) {
                lfo.ProcessBlock(inputs, n, 2);
                YMIDINoteEvent note;
                // Notes alternate, starting with a note on. Each is applied after its block, so it
                // takes effect from the next one.
                note.kind = (counter++ % 2) ? YMIDINoteEvent::kNoteOff : YMIDINoteEvent::kNoteOn;
                note.key = 60;
                note.channelCount = note.kind == YMIDINoteEvent::kNoteOn ? 1 : 0;
                lfo.ApplyNoteRules(note);
                // The counter has already moved on, so it is 1 at the first block; the trigger
                // goes to 0 when it is a multiple of 3 and to 1 otherwise.
                if (n % 16 == 0) lfo.GetSettings().envelope.trigger.SetNormalizedChecked(counter % 3 ? 1 : 0);
                for (const Real* target : {&plugin.a, &plugin.b}) {
                    const double v = target->GetCurrentValue();
                    // A NaN fails both comparisons, so it counts as out of range too, and one bad
                    // value keeps the flag false for the rest of the case.
                    inRange = inRange && v >= 0 && v <= 1;
                }
            }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        // The results are plain variables, so they may be read only after the join. The
        // expectations also wait until here, which keeps their own allocations out of the watch.
        audio.join();
        EXPECT_EQ(allocations, 0) << c.name;
        EXPECT_EQ(waits, 0u) << c.name;
        EXPECT_TRUE(inRange) << c.name;
    }
}

// Host ramps, links and modulation write the envelope's settings in effect
// through its parameters on the audio thread; the envelope rebuilds there.
TEST(YModulatorRealtimeTests, EnvelopeParameterRampsRebuildTheEnvelopeWithoutAllocatingOrWaiting) {
    using namespace YModulatorRealtimeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, kLargest));
    YLFO& lfo = *plugin.GetModulator(0);
    lfo.GetSettings().mode = YLFO::kMIDIEnvelope;
    // With notes as the source, the constant input below does not have to open a gate; the note
    // events drive the envelope.
    lfo.GetSettings().envelope.source = YLFO::kSourceMIDI;
    lfo.Setup();
    YEnvelopeParameterSet& set = lfo.GetSettings().envelope.envelopeParameters;
    const std::vector<YAutomatable*> targets = {
        &set.delay,   &set.attack,  &set.hold,        &set.decay,       &set.release,
        &set.sustain, &set.tremolo, &set.attackShape, &set.tremoloRate, &set.holdLevel};
    YADSR& adsr = lfo.GetSettings().envelope.envelope;
    // Make every event post at least once before counting.
    for (YAutomatable* p : targets) p->SetNormalized(0.5);
    std::vector<float> left(kLargest, 0.25f), right(kLargest, -0.25f);
    // Main bus only: this test leaves the side-chain off.
    float* inputs[2] = {left.data(), right.data()};
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    bool followed = true;
    std::thread audio([&] {
        // The parameter writes below are made directly by this thread, outside ProcessBlock, so
        // the scope has to span the whole loop.
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        double x = 0;
        int32_t counter = 0;
        for (int32_t n : sizes) {
            // Runs 0.07, 0.14 and so on to 0.98 and 1.05, then back to 0. The test is made before
            // the step, so one value in each cycle lies above 1.
            x = x > 1 ? 0 : x + 0.07;
            for (YAutomatable* p : targets) p->SetNormalized(x);
            YMIDINoteEvent note;
            note.kind = (counter++ % 2) ? YMIDINoteEvent::kNoteOff : YMIDINoteEvent::kNoteOn;
            note.key = 60;
            note.channelCount = note.kind == YMIDINoteEvent::kNoteOn ? 1 : 0;
            lfo.ApplyNoteRules(note);
            lfo.ProcessBlock(inputs, n, 2);
            // Checked after the block, which is where the ramped settings are taken over. The
            // comparison is exact because the envelope must hold the same number as the parameter;
            // attack stands for the ten targets, and the cleared flag shows that no change is
            // still pending.
            followed = followed && adsr.GetInEffect(YADSR::kAttack) == set.attack.GetCurrentValue() &&
                       !adsr.IsSettingsChanged();
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(followed) << "every block rebuilt the envelope from the ramped settings";
}
