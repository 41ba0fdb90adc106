// Proves that the arpeggiator never allocates or waits on the audio thread:
// held keys played through every generator row, octave and the chord, synced
// to the host's tempo and position, with keys pressed and released inside
// the blocks, at every block size from 1 to 4096. The counting allocation
// functions are those of YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <thread>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YArpRealtimeTestsDetail {

struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.optionFlagsF |= YPluginOptions::F::kCreatesArpeggiator;
    }
};

struct Receiver : YMIDIProcessorBase {
    void ProcessNote(const YMIDINoteEvent& event) override { ons += event.kind == YMIDINoteEvent::kNoteOn; }
    int64_t ons = 0;
};

struct StepListener : YEventReceiver {
    void OnStep(YArp::StepRecord*) {}
};

} // namespace YArpRealtimeTestsDetail

TEST(YArpRealtimeTests, TheArpeggiatorNeverAllocatesOrWaitsAtAnyBlockSize) {
    using namespace YArpRealtimeTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 4096));
    YArp& arp = *plugin.GetArpeggiator();
    Receiver receiver;
    plugin.GetMIDI().AddReceiver(&receiver);
    StepListener listener;
    arp.stepEvent.ConnectMethod(&listener, &StepListener::OnStep);
    // Every note row in some column, two octave rows, all probabilities.
    YArpMatrix& m = arp.GetMatrix(1);
    for (int32_t c = 0; c < YArpMatrix::kColumns; ++c) {
        m.Set(c % YArpMatrix::kNoteRows, c, true);
        m.Set(YArpMatrix::kOctaveRow + c % 5, c, true);
        m.Set(YArpMatrix::kProbabilityRow + c % 4, c, true);
    }
    arp.steps.Member().SetValue(32);
    arp.octaves.Member().SetValue(3);
    arp.rate.Member().SelectStep(9);
    arp.shuffle.Member().SetValue(1);
    arp.noteLength8.store(true);
    arp.channel.Member().SetValue(2);
    arp.enabled.SetNormalizedChecked(1);
    YTransportInfo& transport = host.Transport();
    transport.tempo = 150;
    transport.position = 0;
    transport.flags = YTransportInfo::kPlaying;

    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n = 1; n <= 4096; ++n) {
            const uint8_t key = uint8_t(36 + n % 48);
            const uint8_t on[4] = {0x90, key, uint8_t(1 + n % 127), 1};
            const uint8_t off[4] = {0x80, uint8_t(36 + (n + 24) % 48), 0, 1};
            const uint8_t pedal[4] = {0xB0, 64, uint8_t(n % 7 ? 0 : 127), 1};
            plugin.ScheduleMIDIEvent(0, on);
            plugin.ScheduleMIDIEvent(n / 2, off);
            plugin.ScheduleMIDIEvent(n - 1, pedal);
            host.Process(n);
            transport.position += n * transport.tempo / 60 / 48000;
            // Now and then the host jumps.
            if (n % 500 == 0) transport.position += 3.25;
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GT(receiver.ons, 1000);
    EXPECT_GT(host.midiOut.Count(), 0);
    plugin.GetMIDI().RemoveReceiver(&receiver);
}
