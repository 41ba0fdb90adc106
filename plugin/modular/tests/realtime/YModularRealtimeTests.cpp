// Proves that a modular plug-in's block, with processors placed on its grid
// (enabled, disabled and bypassed) and a module's display feed, neither
// allocates nor waits for a lock, for blocks of 1 to 64 samples and a
// sparse set up to 4096.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/modular/tests/YModularTestPlugins.h"
#include "plugin/modular/tests/YModularVoiceModules.h"
#include "testing/YAllocationCounter.h"

namespace YModularRealtimeTestsDetail {

using YAllocationCounter::SparseBlockSizes;
using YAllocationCounter::Watch;
using YModularTestPlugins::Modular;
using YModularTestPlugins::TestKinds;

// Both the block limit given to the host and the length of the display feed, so the largest
// measured block fits without growing a buffer.
constexpr int32_t kModularMaxBlock = 4096;

} // namespace YModularRealtimeTestsDetail

using namespace YModularRealtimeTestsDetail;

// Host changes to a switch and a bank selector arrive during the measured blocks. Their values may
// change on the audio thread, but the work that follows from them has to stay queued until the
// test runs the pending events.
TEST(YModularRealtimeTests, ModularBlocksNeverAllocateOrWait) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, kModularMaxBlock));
    YAudioPluginModular::Processor& automated = modular->Place(0, 0, TestKinds().single, true);
    // Switched off before the routing is rebuilt, so the plan leaves it out: three processors are
    // placed and two are counted below.
    modular->Place(1, 0, TestKinds().dual, true).enabled.SetOn(false);
    YAudioPluginModular::Processor& bypassed = modular->Place(0, 1, TestKinds().variable, true);
    bypassed.plugin->GetBuiltIns().bypass.SetOn(true);
    // The variable-input module reads bus 0; the plan skips a module without input.
    bypassed.Routing().maskIn = 1;
    // Leaves bus 0 as the one output bus, so the sample compared at the end comes from that bus
    // alone.
    for (int32_t bus = 1; bus < modular->GetBusCount(); ++bus) modular->Outputs().SetOutputBus(bus, false);
    modular->RebuildRouting();
    modular->RebuildParameterList(true);
    ASSERT_EQ(modular->GetProcessorCount(), 2);
    // Its display feed hands each block to the processor's meters.
    automated.plugin->SetDisplayFeed(2, kModularMaxBlock);
    // The host switches the processor off and selects bank 2 of 3 during the
    // blocks; the rebuild and the recall wait for the UI tick.
    automated.Banks().SetCount(3);
    // The selector's host row is looked up after the banks exist and the parameter list has been
    // rebuilt; with three banks, the host's 1.0 selects the last, index 2.
    automated.Banks().Sync(true);
    automated.Banks().Get(2).AddSubItem(YString::ConstructAnsi("Marker"));
    const int32_t enabledRow = modular->GetHostTable().GetParameterIndex(&automated.enabled);
    const int32_t bankRow = modular->GetHostTable().GetParameterIndex(&automated.Banks().Selector());
    ASSERT_GE(enabledRow, 0);
    ASSERT_GE(bankRow, 0);

    const std::vector<int32_t> sizes = SparseBlockSizes();
    // Both counters start at values that fail the expectations, so a thread that ends before
    // storing its results can't pass.
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.5f);
        // Runs before the watch starts, so whatever the first block sets up isn't counted.
        host.Process(64);
        Watch watch;
        // Both changes are made inside the watched stretch, so taking them from the host is
        // measured along with the blocks.
        modular->SetParameterFromHost(3, enabledRow, 0.0);
        modular->SetParameterFromHost(5, bankRow, 1.0);
        for (int32_t pass = 0; pass < 3; ++pass)
            for (int32_t n : sizes) host.Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    // The join comes before any result is read, so the counters and the modular's state need no
    // lock.
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Sample 4095 is the last one of the largest block, so the value shows that a full-length
    // block went through.
    EXPECT_FLOAT_EQ(host.Output(0)[4095], 0.5f);
    // The switch already reads off, yet two processors and bank 0 are still in place: the audio
    // thread has changed the parameter but not the plan.
    EXPECT_FALSE(automated.enabled.IsOn());
    EXPECT_EQ(modular->GetProcessorCount(), 2);
    EXPECT_EQ(automated.Banks().GetCurrent(), 0);
    // Stands in for the UI tick. Only now does the rebuild drop the processor, leaving one, and
    // the recall move to bank 2.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(modular->GetProcessorCount(), 1);
    EXPECT_EQ(automated.Banks().GetCurrent(), 2);
}

// Runs a voice through its whole life for each block size: state created, started, sent its
// events, rendered and destroyed, with the trigger filters called in between.
TEST(YModularRealtimeTests, VoicesAndTriggersNeverAllocateOrWait) {
    using YModularVoiceModules::VoiceBuffer;
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, kModularMaxBlock));
    YAudioPluginModular::Processor& played = modular->Place(0, 0, YModularVoiceModules::VoiceKind(), true);
    modular->Place(1, 0, YModularVoiceModules::VoiceKind(), true).SetMuted(true);
    // A level the plan aligns: the voices delay it on lines of their own.
    modular->ModuleOf(modular->Place(0, 1, TestKinds().single, true)).SetLatency(64);
    // Shares its level with the 64-sample module, so its voices are the ones that have to be
    // delayed to line up.
    modular->Place(1, 1, YModularVoiceModules::VoiceKind(), true);
    ASSERT_EQ(modular->GetProcessingLatency(), 64);
    // Set before the size is asked for, so the buffer has room for the module's own part of the
    // voice state.
    YModularVoiceModules::ModuleOf(played).stateSize = 64;
    played.Triggers().triggerNoteOff = true;
    played.Triggers().triggerProbability = 0.5;
    played.Triggers().triggerCCOn = true;
    played.Triggers().triggerSustainOn = true;
    // Called with null, it just returns the number of bytes a voice state needs; called with a
    // buffer, as in the loop, it builds the state there.
    const size_t size = modular->CreateVoiceState(nullptr);
    VoiceBuffer buffer(size);
    YModularVoiceModules::VoiceIO io(*modular, kModularMaxBlock, 0.5f);

    const std::vector<int32_t> sizes = SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    // Counted on the audio thread and checked after the join, since an assertion inside the
    // watched loop could allocate.
    int32_t stale = 0;
    std::thread audio([&] {
        host.Process(64);
        Watch watch;
        for (int32_t n : sizes) {
            auto* state = static_cast<YVoiceState*>(buffer.Data());
            // Builds a new state in the same memory on each round. The destructor call further
            // down ends it without freeing the buffer, so no round needs the heap.
            modular->CreateVoiceState(buffer.Data());
            // The remainder keeps the note within 0 to 127; a block of 4096 gives note 0.
            const YNoteEvent note{0, n % 128, 0.75};
            modular->StartVoice(note, state);
            modular->VoiceEvent1(note, state);
            modular->VoiceEvent2(note, state);
            modular->VoiceEvent3(note, state);
            modular->VoiceEvent4(note, state);
            // Brings the block's state up to date for n samples before the voice renders the same
            // n.
            modular->UpdateBlockState(n);
            if (YPluginVoiceHooks::RunVoice(*modular, 0, state, io.inputs.data(), io.outputs.data(), n,
                                            n % 2 == 0) == 3)
                ++stale;
            state->~YVoiceState();
            // The answers of the trigger calls are dropped, because a probability of 0.5 leaves
            // them open; what counts is that the calls neither allocate nor wait.
            played.Triggers().FilterNote(0, n % 128, 0.5, true);
            played.Triggers().FilterNote(0, n % 128, 0.0, false);
            // Gives 0 for even and 1 for odd sizes, so over the sizes 1 to 64 the controller flips
            // on every block.
            played.Triggers().FilterController(0, 66, double(n % 2));
            played.Triggers().FilterSustain(0, n % 2 == 0);
            host.Process(n);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(stale, 0);
}

// A planned grid: a level with a 64-sample module (so the plan aligns the
// level), two processors sending into one feedback channel, a muted one, a
// passing-through two-input module and a twice-oversampled one; first with
// the outputs taken from the buses, then with the pass-through option on.
TEST(YModularRealtimeTests, PlannedGridBlocksNeverAllocateOrWait) {
    using Processor = YAudioPluginModular::Processor;
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, kModularMaxBlock));
    const auto& kinds = TestKinds();
    Processor& late = modular->Place(0, 0, kinds.single);
    modular->ModuleOf(late).SetLatency(64);
    Processor& sender = modular->Place(1, 0, kinds.single);
    // The same channel is given to the last processor of the next level, so two senders meet in
    // channel 3.
    sender.SetFeedbackChannel(3);
    modular->Place(2, 0, kinds.single).SetMuted(true);
    Processor& passing = modular->Place(0, 1, kinds.dual);
    passing.Routing().inputIndex[1] = 1;
    modular->ModuleOf(passing).SetMode(YModuleStandIn::Mode::kPassThrough);
    modular->Place(1, 1, kinds.single).plugin->GetBuiltIns().SetOversamplingFactor(2);
    Processor& second = modular->Place(2, 1, kinds.single);
    second.SetFeedbackChannel(3);
    modular->RebuildRouting();
    // All six placed processors are counted, the muted one too; muting keeps a processor in the
    // plan, where switching it off would remove it.
    ASSERT_EQ(modular->GetProcessorCount(), 6);
    // A lower bound only: the delayed level accounts for 64 samples, and the oversampled module in
    // the next level can add the latency of its filters.
    EXPECT_GE(modular->GetProcessingLatency(), 64);

    const std::vector<int32_t> sizes = SparseBlockSizes();
    for (bool passThrough : {false, true}) {
        SCOPED_TRACE(passThrough);
        modular->Outputs().SetPassThrough(passThrough);
        // The plan is rebuilt on the test's thread before the audio thread starts, so the rebuild
        // is neither counted nor run alongside a block.
        modular->RebuildRouting();
        int64_t allocations = -1;
        uint64_t waits = 1;
        // Each routing gets a thread, a watch and counters of its own, so a count from the first
        // round can't hide in the second.
        std::thread audio([&] {
            for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.5f);
            Watch watch;
            for (int32_t pass = 0; pass < 2; ++pass)
                for (int32_t n : sizes) host.Process(n);
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(waits, 0u);
        EXPECT_GT(host.Output(0)[4095], 0.4f) << "the grid's blocks were processed";
        // Two processors write to the channel in the same block, yet its length is that of one
        // block, 4096, and not the sum of both.
        EXPECT_EQ(modular->Context().feedback->operator[](3).writtenLength, 4096);
    }
    YPendingEventQueue::Global().ExecuteAll();
}

// Sends raw MIDI through a processor's channel, note range and triggers to its module, with
// several events inside each block.
TEST(YModularRealtimeTests, MIDIThroughTheTriggersToAModuleNeverAllocatesOrWaits) {
    YTestHostAdapter host;
    auto* modular = new Modular;
    ASSERT_TRUE(host.Start(modular, 48000, 2, 2, kModularMaxBlock));
    YAudioPluginModular::Processor& played = modular->Place(0, 0, YModularTestPlugins::MIDIKind(), true);
    played.Selection().midiChannel = 1;
    played.Selection().noteMax = 100;
    played.Triggers().triggerNoteOff = true;
    played.Triggers().triggerCCOn = true;
    played.Triggers().triggerSustainOn = true;
    // Runs after the selection and triggers are set, so the plan is built with them in place.
    modular->RebuildRouting();
    // Holds because MIDIKind makes this module type; nothing checks the cast at run time.
    auto& module = static_cast<YModularTestPlugins::MIDIModule&>(*played.plugin);

    const std::vector<int32_t> sizes = SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        host.Process(64);
        Watch watch;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes) {
                // Notes on both channels, the trigger controller and the pedal.
                const uint8_t note = uint8_t(40 + n % 80), velocity = uint8_t(1 + n % 127);
                // Notes run from 40 to 119, so the limit of 100 splits them: a block of 60 samples
                // sends note 100 and one of 61 sends 101. Velocity stays within 1 to 127, since a
                // note-on with velocity 0 means note-off in MIDI. Controller 66 goes from 0 to 127
                // on odd sizes, and the pedal is down for sizes divisible by 3.
                const uint8_t events[][4] = {{0x90, note, velocity, 0},
                                             {0x91, note, velocity, 0},
                                             {0x80, note, 0, 0},
                                             {0xB0, 66, uint8_t(n % 2 * 127), 0},
                                             {0xB0, 64, uint8_t(n % 3 == 0 ? 127 : 0), 0}};
                // Spreads the five events over the block: 64 samples give offsets 0, 12, 25, 38
                // and 51. The last, 4n/5 rounded down, is below n for every size, and in a block
                // of one sample they all fall on 0.
                for (int32_t e = 0; e < 5; ++e) modular->ScheduleMIDIEvent((e * n) / 5, events[e]);
                host.Process(n);
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // A note may be sounding already or its event may still be queued, so either one counts as
    // having arrived.
    EXPECT_GT(module.GetMIDI().NoteState().SoundingTotal() + module.GetMIDIQueue().Count(), 0)
        << "MIDI reached the module";
}
