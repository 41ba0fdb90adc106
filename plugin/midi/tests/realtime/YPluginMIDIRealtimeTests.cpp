// Proves that the MIDI part of a plug-in never allocates or waits on the
// audio thread: notes on all 16 channels, pedals, pressure, bend and
// all-notes-off through the plug-in's receivers at every block size, and
// the exclusive take of a reader/writer ramp lock that the audio thread
// already holds shared. The counting allocation functions are those of
// YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <thread>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginMIDIRealtimeTestsDetail {

// A parameter over 0 to 1 starting at 0, used as a target of the controllers.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// Controllers address their targets by index in the host table, which is why SetUpControllers
// looks up a and b there instead of keeping pointers.
struct Plugin : YMultiParameterPlugin {
    Plugin() { options.defaultChannelCount = 2; }
    Real a{this, "A"};
    Real b{this, "B"};
};

// Controllers of every use on the two targets: continuous ramped and direct,
// trigger on a note source, toggle on pressure, pitch bend; note
// controllers.
void SetUpControllers(Plugin& plugin) {
    struct Use {
        int32_t source;
        YRangedParameter* target;
        bool interpolated, trigger, toggle;
    };
    const Use uses[] = {{1, &plugin.a, true, false, false},   {7, &plugin.b, false, false, false},
                        {132, &plugin.a, true, true, false},  {128, &plugin.b, true, false, true},
                        {129, &plugin.b, true, false, false}, {131, &plugin.a, false, false, false}};
    // Controllers are taken in table order, so the six uses fill slots 0 to 5.
    int32_t i = 0;
    for (const Use& use : uses) {
        YMIDIController& c = *plugin.GetMIDI().GetController(i++);
        c.enabled.SetOn(true);
        // The source is chosen through a normalized value, its number divided by 150: source 7
        // becomes 7/150, about 0.047.
        c.controller.SetNormalizedChecked(use.source / 150.0);
        c.targetIndex = plugin.GetHostTable().GetParameterIndex(use.target);
        c.interpolated = use.interpolated;
        c.trigger = use.trigger;
        c.toggle = use.toggle;
    }
    // Note controllers of a frequency, a switch and a velocity mode.
    const int32_t modes[] = {YMIDINoteController::kLogarithmic, YMIDINoteController::kSwitchAllOctaves,
                             YMIDINoteController::kVelocity};
    for (int32_t k = 0; k < 3; ++k) {
        YMIDINoteController& n = *plugin.GetMIDI().GetNoteController(k);
        n.enabled.SetOn(true);
        n.mode = modes[k];
        // The switch mode (k is 1) drives a; the frequency and velocity modes drive b.
        n.targetIndex = plugin.GetHostTable().GetParameterIndex(k == 1 ? &plugin.a : &plugin.b);
    }
}

// Counts the notes that reach it. The plain counter is written on the audio thread and read only
// after that thread has been joined.
struct Receiver : YMIDIProcessorBase {
    void ProcessNote(const YMIDINoteEvent&) override { ++notes; }
    int64_t notes = 0;
};

} // namespace YPluginMIDIRealtimeTestsDetail

// Sends ten messages per block, each round on the next channel, with two receivers, MIDI thru and
// all controllers at work. The checks after the counters show that the notes, the MIDI output and
// the automation really happened.
TEST(YPluginMIDIRealtimeTests, MIDIThroughThePluginNeverAllocatesOrWaits) {
    using namespace YPluginMIDIRealtimeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 4096));
    plugin.GetConfiguration().midiThru = true;
    plugin.GetMIDI().noteControllersEnabled = true;
    SetUpControllers(plugin);
    Receiver first, second;
    // Only the low eight of the sixteen channel bits are set, so this receiver must hear some
    // notes but fewer than the first.
    second.channelMask = 0x00FF;
    plugin.GetMIDI().AddReceiver(&first);
    plugin.GetMIDI().AddReceiver(&second);
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        int32_t turn = 0;
        for (int32_t n : sizes) {
            // The channel uses turn before the increment and the messages use it after: the first
            // round plays key 41 on channel 0.
            const uint8_t channel = uint8_t(turn++ % 16);
            // The order matters: the pedals (64 sustain, 66 sostenuto) change while the key is
            // down, and the note-off names the same key because turn stays fixed within a round.
            // Sustain is up in every third round, sostenuto in every fifth, and all-notes-off
            // (123) replaces the last message in every seventh.
            const uint8_t messages[][4] = {
                {uint8_t(0x90 | channel), uint8_t(40 + turn % 50), 100, 1},
                {uint8_t(0xB0 | channel), 64, uint8_t(turn % 3 ? 127 : 0), 1},
                {uint8_t(0xB0 | channel), 66, uint8_t(turn % 5 ? 127 : 0), 1},
                {uint8_t(0xE0 | channel), 0, uint8_t(turn % 128), 1},
                {uint8_t(0xD0 | channel), 90, 0, 1},
                {uint8_t(0xB0 | channel), 7, uint8_t(turn % 128), 1},
                {uint8_t(0xB0 | channel), 1, uint8_t(turn * 3 % 128), 1},
                {uint8_t(0xB0 | channel), 39, 100, 1},
                {uint8_t(0x80 | channel), uint8_t(40 + turn % 50), 0, 1},
                {uint8_t(0xB0 | channel), uint8_t(turn % 7 ? 1 : 123), 0, 1},
            };
            int32_t offset = 0;
            // The offset wraps to stay inside the block: a block of 4 places the ten messages at
            // 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, and a block of 1 places them all at 0.
            for (const auto& m : messages) plugin.ScheduleMIDIEvent(offset++ % n, m);
            host.Process(n);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GT(first.notes, second.notes);
    EXPECT_GT(second.notes, 0);
    EXPECT_GT(host.midiOut.Count(), 0);
    EXPECT_GT(host.automation.Count(), 0) << "the controllers reported their values";
    // The receivers are locals of the test, so they are taken out before they go out of scope.
    plugin.GetMIDI().RemoveReceiver(&first);
    plugin.GetMIDI().RemoveReceiver(&second);
}

// Feeds a processor whose lock the calling thread already holds shared, so that any exclusive take
// it makes has to get past the thread's own hold.
TEST(YPluginMIDIRealtimeTests, TheAudioThreadUpgradesItsSharedHoldWithoutWaiting) {
    YRWLock lock;
    YMIDIProcessor processor;
    processor.SetLock(&lock);
    uint64_t waits = 1;
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        // The shared hold is taken before the watch opens, so only the processor's own use of the
        // lock is counted.
        lock.Acquire(true, 0, false);
        YAllocationCounter::Watch watch;
        const uint8_t on[3] = {0x90, 60, 100}, pedal[3] = {0xB0, 64, 127}, off[3] = {0x80, 60, 0};
        // Each round strikes key 60, presses the sustain pedal and lets the key go. The pedal is
        // never raised, so each round leaves one more note active, 100 in the end.
        for (int32_t i = 0; i < 100; ++i)
            for (const uint8_t* m : {on, pedal, off}) processor.ProcessMIDIEvent(0, m);
        waits = watch.Waits();
        lock.Release(0);
    });
    audio.join();
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(processor.NoteState().ActiveCount(0, 60), 100) << "every note-off deferred by the pedal";
    // Every exclusive take was given back, not just the shared hold released above.
    EXPECT_EQ(lock.ExclusiveCount(), 0);
}
