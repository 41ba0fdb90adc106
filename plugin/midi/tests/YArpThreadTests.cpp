// The arpeggiator across threads: the audio thread plays keys into it with
// the host playing and automates its step count, while the UI thread draws
// in the grids, switches its flags, and saves and loads states that change
// its bank and grids. Meant to run under ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <atomic>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YArpThreadTestsDetail {

struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.optionFlagsF |= YPluginOptions::F::kCreatesArpeggiator;
    }
};

struct Receiver : YMIDIProcessorBase {
    void ProcessNote(const YMIDINoteEvent& event) override {
        ons.fetch_add(event.kind == YMIDINoteEvent::kNoteOn, std::memory_order_relaxed);
    }
    std::atomic<int64_t> ons{0};
};

void Schedule(Plugin& plugin, int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t message[4] = {status, data1, data2, 0};
    plugin.ScheduleMIDIEvent(offset, message);
}

} // namespace YArpThreadTestsDetail

TEST(YArpThreadTests, GridEditsAndStateLoadsRaceFreeWithPlaying) {
    using namespace YArpThreadTestsDetail;
    YTestHostAdapter adapter;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(adapter.Start(&plugin, 48000.0, 2, 2, 512));
    YArp& arp = *plugin.GetArpeggiator();
    Receiver receiver;
    plugin.GetMIDI().AddReceiver(&receiver);
    arp.enabled.SetNormalizedChecked(1);
    arp.rate.Member().SelectStep(8);

    // Two states: bank 1 with the chord, and bank 3 with its own grids.
    YXMLItem first(YString("Plugin")), second(YString("Plugin"));
    {
        YXMLStore write{YXMLStore::kWriting, &first};
        ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    }
    arp.bank.Member().SetValue(3);
    arp.GetMatrix(3).Set(YArpMatrix::kChordRow, 0, true);
    {
        YXMLStore write{YXMLStore::kWriting, &second};
        ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    }
    const int32_t stepsRow = plugin.GetHostTable().GetParameterIndex(&arp.steps);
    ASSERT_GE(stepsRow, 0);
    YTransportInfo& transport = adapter.Transport();
    transport.tempo = 140;
    transport.position = 0;
    transport.flags = YTransportInfo::kPlaying;

    // Blocks run until the UI has made its edits (those during a load pass dry).
    YAudioThread audio(
        [&](int32_t block) {
            const int32_t n = 64 + block % 448;
            Schedule(plugin, 0, 0x90, uint8_t(40 + block % 40), 100);
            Schedule(plugin, n / 2, 0x80, uint8_t(40 + (block + 20) % 40), 0);
            plugin.SetParameterFromHost(5, stepsRow, (block % 32) / 31.0);
            adapter.Process(n);
            transport.position += n * transport.tempo / 60 / 48000;
        },
        1500);

    for (int32_t edits = 0; edits < 40; ++edits) {
        YArpMatrix& m = arp.GetMatrix(1);
        const int32_t column = edits % YArpMatrix::kColumns;
        m.Set(edits % YArpMatrix::kNoteRows, column, edits % 3 != 0);
        m.Set(YArpMatrix::kOctaveRow + edits % 5, column, edits % 2 == 0);
        arp.ignoreVelocity.store(edits % 2 == 0);
        arp.autoReset.store(edits % 5 != 0);
        YXMLItem saved(YString("Plugin"));
        YXMLStore write{YXMLStore::kWriting, &saved};
        EXPECT_TRUE(plugin.GetStateStore().StoreLock(write));
        YXMLStore load{0, edits % 2 ? &first : &second};
        EXPECT_TRUE(plugin.GetStateStore().StoreLock(load));
        // Lets blocks run between the loads.
        audio.WaitForBlocks(20);
    }
    audio.Stop();
    EXPECT_GT(receiver.ons.load(), 0);
    plugin.GetMIDI().RemoveReceiver(&receiver);
}
