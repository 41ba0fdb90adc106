/*
 * Follows MIDI messages through a plug-in, either queued with Schedule and played by the next
 * host.Process, or passed straight to ProcessMIDIEvent. Along the way the note state, the channel
 * of the latest note and the count of held notes change, and the tests read them back after each
 * step. Further checks cover what receivers are told and what leaves for the host.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace {

// Keeps a copy of each note event in order of arrival. The base class tracks a note state of its
// own, which the tests compare with that of the plug-in.
struct Receiver : YMIDIProcessorBase {
    void ProcessNote(const YMIDINoteEvent& event) override { notes.push_back(event); }
    std::vector<YMIDINoteEvent> notes;
};

struct Plugin : YMultiParameterPlugin {
    Plugin() { options.defaultChannelCount = 2; }
};

void Schedule(YAudioPlugin& plugin, int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t message[4] = {status, data1, data2, 1};
    plugin.ScheduleMIDIEvent(offset, message);
}

} // namespace

TEST(YPluginMIDITests, BlocksDeliverMIDIToReceiversAtTheTransportPosition) {
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 512));
    Receiver receiver;
    plugin.GetMIDI().AddReceiver(&receiver);
    // The low four bits of the status byte are the channel counted from 0, so 0x93 is a note-on
    // for channel 3. Controller 64 is the sustain pedal, pressed here before the key is released.
    Schedule(plugin, 0, 0x93, 60, 100);
    Schedule(plugin, 200, 0xB0, 64, 127);
    Schedule(plugin, 300, 0x83, 60, 0);
    host.Process(512);
    EXPECT_EQ(plugin.GetMIDI().GetLastNoteChannel(), 3);
    EXPECT_TRUE(plugin.GetMIDI().NoteState().IsSustainHeld());
    EXPECT_TRUE(receiver.NoteState().IsSustainHeld());
    ASSERT_EQ(receiver.notes.size(), 2u);
    // The note-off is delivered at once but marked as held, and the note still counts as active
    // until the pedal goes up.
    EXPECT_TRUE(receiver.notes[1].held);
    EXPECT_EQ(plugin.GetMIDI().NoteState().ActiveCount(3, 60), 1);
    // The beat position of the note-off follows the transport (120 bpm).
    EXPECT_NEAR(receiver.notes[1].beatPosition - receiver.notes[0].beatPosition, 300.0 * 2 / 48000, 1e-9);

    Schedule(plugin, 10, 0xB0, 64, 0);
    host.Process(64);
    ASSERT_EQ(receiver.notes.size(), 3u);
    EXPECT_FALSE(receiver.notes[2].held);
    EXPECT_EQ(plugin.GetMIDI().NoteState().SoundingTotal(), 0);

    // A new set-up forgets the note channel and every sounding note.
    Schedule(plugin, 0, 0x95, 61, 100);
    host.Process(64);
    EXPECT_EQ(plugin.GetMIDI().NoteState().SoundingTotal(), 1);
    plugin.Setup();
    EXPECT_EQ(plugin.GetMIDI().GetLastNoteChannel(), -1);
    EXPECT_EQ(plugin.GetMIDI().NoteState().SoundingTotal(), 0);
    EXPECT_EQ(receiver.NoteState().SoundingTotal(), 0);
    // The receiver is a local object that is destroyed before the host, so it has to be taken off
    // the list first.
    plugin.GetMIDI().RemoveReceiver(&receiver);
}

TEST(YPluginMIDITests, OnlyRealMIDIReachesTheHost) {
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    plugin.GetConfiguration().midiThru.store(true);
    // MIDI data bytes end at 127, so controller numbers above that exist only inside the plug-in
    // and must not reach the host, neither by MIDI thru nor by a direct SendMIDI.
    Schedule(plugin, 5, 0xB0, 132, 0); // an internal trigger release
    Schedule(plugin, 6, 0x90, 60, 127);
    host.Process(256);
    ASSERT_EQ(host.midiOut.Count(), 1);
    EXPECT_EQ(host.midiOut[0].bytes[0], 0x90);
    EXPECT_EQ(host.midiOut[0].offset, 6);

    host.midiOut.Clear();
    plugin.GetMIDI().SendMIDIOut(7, 2, 64, 1.0, true);
    const uint8_t internal[4] = {0xB0, 130, 0, 1};
    plugin.GetMIDI().GetOutput().SendMIDI(8, internal);
    ASSERT_EQ(host.midiOut.Count(), 1);
    EXPECT_EQ(host.midiOut[0].bytes[0], 0x92);
    // Velocity 1.0 becomes the data byte 127, and channel 2 the status 0x92.
    EXPECT_EQ(host.midiOut[0].bytes[2], 127);
}

TEST(YPluginMIDITests, AnyChannelControllersFollowTheLatestNoteWhenAskedTo) {
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YPluginMIDI& midi = plugin.GetMIDI();
    struct Case {
        int32_t setting, source;
        uint8_t channel;
        bool single, beforeNote, afterNoteOn2;
    };
    // Setting 0 accepts any channel. In single-channel mode a note on channel 2 narrows that to
    // channel 2, but not for the internal source 132. Setting 5 means channel 4 counted from 0,
    // and notes do not affect it.
    for (const Case& c : {Case{0, 1, 5, true, true, false}, Case{0, 1, 2, true, true, true},
                          Case{0, 1, 5, false, true, true}, Case{0, 132, 5, true, true, true},
                          Case{5, 1, 4, true, true, true}, Case{5, 1, 2, false, false, false}}) {
        midi.singleChannel = c.single;
        // Forgets the note channel of the previous case; otherwise the check before the note would
        // already see channel 2.
        midi.ResetForSetup();
        EXPECT_EQ(midi.ChannelListens(c.setting, c.channel, c.source), c.beforeNote) << c.setting << c.source;
        const uint8_t on[3] = {0x92, 60, 1};
        midi.ProcessMIDIEvent(0, on);
        EXPECT_EQ(midi.ChannelListens(c.setting, c.channel, c.source), c.afterNoteOn2)
            << c.setting << c.source;
    }
    EXPECT_EQ(midi.EffectiveSource(136), 2);
    EXPECT_EQ(midi.EffectiveSource(138), -1) << "entry 135 matches nothing";
    EXPECT_EQ(midi.EffectiveSource(129), 129);
}

TEST(YPluginMIDITests, HeldNotesAreCountedOnlyWithNoteControllersOn) {
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YPluginMIDI& midi = plugin.GetMIDI();
    const uint8_t on[3] = {0x90, 60, 1}, off[3] = {0x80, 60, 0};
    midi.ProcessMIDIEvent(0, on);
    EXPECT_EQ(midi.GetHeldNoteCount(), 0);
    // The note-on above came while counting was off, so even its own note-off takes the count
    // below 0: 0, -1, -2, then -1 after the next note-on.
    midi.noteControllersEnabled = true;
    midi.ProcessMIDIEvent(0, off);
    midi.ProcessMIDIEvent(0, off);
    EXPECT_EQ(midi.GetHeldNoteCount(), -2) << "unbalanced note-offs are not held at 0";
    midi.ProcessMIDIEvent(0, on);
    EXPECT_EQ(midi.GetHeldNoteCount(), -1);
}
