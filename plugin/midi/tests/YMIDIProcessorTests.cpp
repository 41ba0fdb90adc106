/*
 * Tests the MIDI processor on its own, with no plug-in or host around it. A recorder overrides the
 * hooks for notes and controllers, so a test sends raw messages and then compares what was
 * delivered with the note state the processor keeps. The cases cover pedals that put off
 * note-offs, paired 14-bit controllers, decoding, beat positions, the passing on of events to
 * receivers and the output of notes. The last test looks at the note state alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "plugin/midi/YMIDIProcessor.h"

namespace {

// Records every note that reaches its hook and every controller it sees.
struct Recorder : YMIDIProcessor {
    void ProcessNote(const YMIDINoteEvent& event) override { notes.push_back(event); }
    bool ProcessMIDIController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                               double value) override {
        controllers.push_back({controller, value});
        // The base class still gets the call after it is recorded, so the recorder adds to the
        // normal handling and does not replace it.
        return YMIDIProcessor::ProcessMIDIController(offset, beat, channel, controller, value);
    }
    void Send(uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t message[3] = {status, data1, data2};
        ProcessMIDIEvent(0, message);
    }
    // Counts held and performed note-offs alike.
    int32_t Offs() const {
        int32_t n = 0;
        for (const YMIDINoteEvent& e : notes) n += e.kind == YMIDINoteEvent::kNoteOff;
        return n;
    }
    struct Controller {
        int32_t number;
        double value;
    };
    std::vector<YMIDINoteEvent> notes;
    std::vector<Controller> controllers;
};

struct Steps {
    const char* name;
    std::vector<std::vector<uint8_t>> messages;
    // Note-offs that reached ProcessNote unheld (performed) and C of key 60
    // on channel 0 at the end.
    int32_t performedOffs;
    int32_t sounding;
};

constexpr uint8_t kOn = 0x90, kOff = 0x80, kCC = 0xB0;

} // namespace

TEST(YMIDIProcessorTests, PedalsEndEachHeldNoteExactlyOnce) {
    const std::vector<uint8_t> keyDown{kOn, 60, 100}, keyUp{kOff, 60, 0};
    const std::vector<uint8_t> susDown{kCC, 64, 127}, susUp{kCC, 64, 0};
    const std::vector<uint8_t> sosDown{kCC, 66, 127}, sosUp{kCC, 66, 0};
    // A note-off that arrives while a pedal holds the key is put off until the last holding pedal
    // is up. With both pedals down, lifting sostenuto first ends nothing, and lifting sustain then
    // ends the note once. Counts are kept per key press: two presses and one release leave one
    // sounding, and all-notes-off ends both presses.
    for (const Steps& s : {
             Steps{"plain", {keyDown, keyUp}, 1, 0},
             Steps{"velocity 0 is off", {keyDown, {kOn, 60, 0}}, 1, 0},
             Steps{"sustain", {keyDown, susDown, keyUp, susUp}, 1, 0},
             Steps{"sustain still down", {keyDown, susDown, keyUp}, 0, 1},
             Steps{"sostenuto", {keyDown, sosDown, keyUp, sosUp}, 1, 0},
             Steps{"sostenuto key still down", {keyDown, sosDown, sosUp}, 1, 0},
             Steps{"both, sustain up first", {keyDown, sosDown, susDown, keyUp, susUp, sosUp}, 1, 0},
             Steps{"both, sostenuto up first", {keyDown, sosDown, susDown, keyUp, sosUp, susUp}, 1, 0},
             Steps{"both, first release emits none", {keyDown, sosDown, susDown, keyUp, sosUp}, 0, 1},
             Steps{"all notes off", {keyDown, keyDown, susDown, {kCC, 123, 0}}, 2, 0},
             Steps{"twice down, once up", {keyDown, keyDown, keyUp}, 1, 1},
         }) {
        Recorder r;
        for (const std::vector<uint8_t>& m : s.messages) r.Send(m[0], m[1], m[2]);
        int32_t performed = 0;
        // A note-off that a pedal puts off is also delivered, marked as held. Counting it here
        // would make one release look like two.
        for (const YMIDINoteEvent& e : r.notes) performed += e.kind == YMIDINoteEvent::kNoteOff && !e.held;
        EXPECT_EQ(performed, s.performedOffs) << s.name;
        EXPECT_EQ(r.NoteState().ActiveCount(0, 60), s.sounding) << s.name;
        EXPECT_EQ(r.NoteState().ChannelNoteCount(0), s.sounding) << s.name;
        EXPECT_EQ(r.NoteState().SoundingTotal(), s.sounding) << s.name;
    }
}

TEST(YMIDIProcessorTests, SustainReleaseReportsTheHeldOffThenTheRealOne) {
    Recorder r;
    r.Send(kOn, 60, 127);
    r.Send(kCC, 64, 64); // 64 is exactly the threshold: down
    EXPECT_TRUE(r.NoteState().IsSustainHeld());
    r.Send(kOff, 60, 0);
    r.Send(kCC, 64, 63);
    // The three events are the note-on, the note-off put off by the pedal, and the real one when
    // 63 lifts the pedal. keyCount falls from 1 to 0 only with the last.
    ASSERT_EQ(r.notes.size(), 3u);
    EXPECT_FALSE(r.notes[0].held); // the pedal was up at the note-on
    EXPECT_TRUE(r.notes[1].held);
    EXPECT_EQ(r.notes[1].keyCount, 1);
    EXPECT_FALSE(r.notes[2].held);
    EXPECT_EQ(r.notes[2].keyCount, 0);
    EXPECT_EQ(r.notes[2].value, 0);
}

TEST(YMIDIProcessorTests, NoteOffOfASilentKeyIsDeliveredHeld) {
    Recorder r;
    // Nothing sounds on key 61, so there is no note to end: the event is still delivered, but
    // marked as held, and the counts must not drop below 0.
    r.Send(kOff, 61, 10);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_TRUE(r.notes[0].held);
    EXPECT_EQ(r.notes[0].keyCount, 0);
    EXPECT_EQ(r.NoteState().ChannelNoteCount(0), 0);
}

TEST(YMIDIProcessorTests, ControllersPairIntoFourteenBits) {
    Recorder r;
    r.Send(kCC, 7, 100);
    r.Send(kCC, 39, 5);
    r.Send(kCC, 39, 5); // no pending 7 any more: delivered as itself
    ASSERT_EQ(r.controllers.size(), 3u);
    EXPECT_EQ(r.controllers[0].number, 7);
    // One data byte maps as (v - 1) / 126, so 1 gives 0, 64 gives exactly 0.5 and 127 gives 1.
    EXPECT_DOUBLE_EQ(r.controllers[0].value, 99.0 / 126.0);
    EXPECT_EQ(r.controllers[1].number, 7);
    // Controller 39 is the low half of 7, as 7 + 32 = 39. The pair is delivered a second time as
    // controller 7, now with 14 bits; the largest, 127 * 128 + 127 = 16383, gives 16382 / 16382 =
    // 1.
    EXPECT_DOUBLE_EQ(r.controllers[1].value, (100.0 * 128 + 5 - 1) / 16382.0);
    EXPECT_DOUBLE_EQ(r.volume, r.controllers[1].value);
    EXPECT_EQ(r.controllers[2].number, 39);
    EXPECT_DOUBLE_EQ(r.controllers[2].value, 4.0 / 126.0);

    r.Send(0xB3, 0, 3);
    r.Send(0xB3, 32, 5);
    // The bank is 3 * 128 + 5 = 389 and is kept per channel, so channel 0 still has 0.
    EXPECT_EQ(r.GetBankSelect(3), 389);
    EXPECT_EQ(r.GetBankSelect(0), 0);
}

TEST(YMIDIProcessorTests, DecodesPressureBendPanAndRejectsNonChannelMessages) {
    struct Pressure : Recorder {
        void ProcessAftertouch(const YMIDINoteEvent& e) override { seen.push_back(e); }
        std::vector<YMIDINoteEvent> seen;
    } r;
    const uint8_t poly[3] = {0xA1, 64, 127}, channel[3] = {0xD2, 0, 0};
    EXPECT_TRUE(r.ProcessMIDIEvent(0, poly));
    EXPECT_TRUE(r.ProcessMIDIEvent(0, channel));
    ASSERT_EQ(r.seen.size(), 2u);
    // Pressure is scaled differently from controllers: the highest byte, 127, gives 126 / 127 and
    // not 1.
    EXPECT_DOUBLE_EQ(r.seen[0].value, 126.0 / 127.0);
    EXPECT_EQ(r.seen[0].key, 64);
    EXPECT_EQ(r.seen[0].channel, 1);
    EXPECT_EQ(r.seen[1].value, 0);
    // Channel pressure belongs to no single key, which -1 stands for.
    EXPECT_EQ(r.seen[1].key, -1);

    const uint8_t low[3] = {0xE0, 0, 0}, high[3] = {0xE0, 127, 127};
    r.ProcessMIDIEvent(0, low);
    EXPECT_EQ(r.pitchBend, -1);
    r.ProcessMIDIEvent(0, high);
    // The bend is (16383 - 8192) / 8192, so the top stays one step short of 1 while the bottom is
    // exactly -1.
    EXPECT_DOUBLE_EQ(r.pitchBend, 8191.0 / 8192.0);
    r.Send(kCC, 10, 0);
    EXPECT_EQ(r.pan, -1);

    // 0x7F has no status bit, and 0xF0 and 0xFF are system messages. 0xC0, a program change, does
    // carry a channel, yet false is expected for it as well.
    for (const uint8_t status : {uint8_t(0x7F), uint8_t(0xF0), uint8_t(0xFF), uint8_t(0xC0)}) {
        const uint8_t m[3] = {status, 1, 1};
        EXPECT_FALSE(r.ProcessMIDIEvent(0, m)) << int(status);
    }
}

TEST(YMIDIProcessorTests, BeatPositionFollowsTheTransport) {
    Recorder r;
    r.tempo = 90;
    r.sampleRate = 44100;
    r.blockBeatPosition = 8;
    const uint8_t on[3] = {0x90, 60, 1};
    r.ProcessMIDIEvent(22050, on);
    ASSERT_EQ(r.notes.size(), 1u);
    // 22050 samples are 0.5 s; at 90 beats a minute that is 0.75 beats after the block's start at
    // 8.
    EXPECT_DOUBLE_EQ(r.notes[0].beatPosition, 8.75);
    EXPECT_EQ(r.notes[0].sampleOffset, 22050);
}

TEST(YMIDIProcessorTests, ReceiversGetOnlyWhatTheirTestsAndFilterLetThrough) {
    struct NoNotesAbove : YMIDIFilter {
        bool AcceptNote(const YMIDINoteEvent& e) override { return e.key <= 70; }
        bool AcceptPitchBend(int32_t, double, uint8_t, double) override { return false; }
    } filter;
    Recorder root, all, channel2, range, filtered, disabled;
    channel2.channelMask = 1u << 2;
    range.lowestKey = 50;
    range.highestKey = 55;
    filtered.SetFilter(&filter);
    bool off = false;
    disabled.SetEnabledReference(&off);
    for (Recorder* r : {&all, &channel2, &range, &filtered, &disabled}) root.AddReceiver(r);

    root.Send(0x92, 52, 10); // channel 2, key 52
    root.Send(0x90, 80, 10); // channel 0, key 80
    root.Send(0xE2, 0, 0);
    // The first note, channel 2 and key 52, passes every test but the disabled receiver's. The
    // second, channel 0 and key 80, fails the mask, the key range and the filter, so only the open
    // receiver gets it.
    EXPECT_EQ(all.notes.size(), 2u);
    EXPECT_EQ(channel2.notes.size(), 1u);
    EXPECT_EQ(range.notes.size(), 1u);
    EXPECT_EQ(filtered.notes.size(), 1u);
    EXPECT_EQ(disabled.notes.size(), 0u);
    EXPECT_EQ(all.pitchBend, -1);
    EXPECT_EQ(filtered.pitchBend, 0);
    EXPECT_EQ(all.NoteState().ActiveCount(2, 52), 1);

    // All-notes-off reaches every receiver, disabled or not.
    YMIDINoteEvent held;
    held.key = 40;
    held.kind = YMIDINoteEvent::kNoteOn;
    // Puts a sounding note straight into the disabled receiver, since a note sent through root
    // would not get there.
    disabled.ProcessNotePerformCore(held, false);
    root.Send(kCC, 123, 0);
    EXPECT_EQ(disabled.NoteState().ActiveCount(0, 40), 0);
    EXPECT_EQ(all.NoteState().SoundingTotal(), 0);
    EXPECT_EQ(root.NoteState().SoundingTotal(), 0);
    // Keys 52 and 80 were both sounding here, and each gets its own note-off.
    EXPECT_EQ(all.Offs(), 2);
}

TEST(YMIDIProcessorTests, SendsNotesToItsOutput) {
    struct Capture : YMIDIOutput {
        void SendMIDI(int32_t offset, const uint8_t* m) override {
            messages.push_back({uint32_t(offset), m[0], m[1], m[2], m[3]});
        }
        std::vector<std::vector<uint32_t>> messages;
    } capture;
    Recorder r;
    // This call must leave no trace: it is not kept for later, as only the two sent after
    // SetOutput() are captured.
    r.SendMIDIOut(3, 1, 60, 0.5, true); // silent before an output is set
    r.SetOutput(&capture);
    r.SendMIDIOut(3, 1, 60, 0.5, true);
    r.SendMIDIOut(4, 15, 61, 0, false);
    ASSERT_EQ(capture.messages.size(), 2u);
    // The status is 0x90 plus the channel for a note-on and 0x80 plus the channel for a note-off;
    // a velocity of 0.5 goes out as 64.
    EXPECT_EQ(capture.messages[0], (std::vector<uint32_t>{3, 0x91, 60, 64, 1}));
    EXPECT_EQ(capture.messages[1], (std::vector<uint32_t>{4, 0x8F, 61, 0, 1}));
}

// A note state zeroes a channel's tables at their first use, not when it is
// made: over memory full of old bytes it reads as empty, and the channels a
// note and the pedals reach count as from nothing.
TEST(YMIDIProcessorTests, NoteStateTablesStartEmptyOverUsedMemory) {
    alignas(YMIDINoteState) unsigned char memory[sizeof(YMIDINoteState)];
    // With this filling, a table that was read before being zeroed would show counts other than 0.
    std::fill(std::begin(memory), std::end(memory), static_cast<unsigned char>(0x7F));
    // Written without parentheses on purpose of the check: a plain new leaves members without an
    // initializer as they were, while a trailing () could zero the memory first and hide a table
    // that was never cleared.
    YMIDINoteState& state = *new (memory) YMIDINoteState;
    state.Clear();
    for (int32_t channel : {0, 5, 15}) {
        EXPECT_EQ(state.ActiveCount(channel, 60), 0);
        EXPECT_EQ(state.DeferredOffCount(channel, 60), 0);
        EXPECT_EQ(state.SostenutoCount(channel, 60), 0);
        EXPECT_EQ(state.TakeDeferredOffs(channel, 61), 0);
    }
    YMIDINoteEvent on;
    on.kind = YMIDINoteEvent::kNoteOn;
    on.channel = 5;
    on.key = 60;
    EXPECT_TRUE(state.ApplyNote(on));
    // ApplyNote() writes the number of presses now sounding back into the event it was given.
    EXPECT_EQ(on.keyCount, 1);
    EXPECT_EQ(state.ActiveCount(5, 60), 1);
    EXPECT_EQ(state.KeyActiveTotal(60), 1);
    EXPECT_EQ(state.SoundingTotal(), 1);
    // Channel 9 has not been used so far, so latching must find no sounding keys there.
    state.LatchSostenuto(9);
    EXPECT_EQ(state.SostenutoCount(9, 60), 0);
    const YMIDINoteEvent off = state.EndInstance(0, 0, 5, 60);
    EXPECT_EQ(off.keyCount, 0);
    EXPECT_EQ(state.SoundingTotal(), 0);
    // An object built in a buffer by placement new is not destroyed by leaving the scope, so the
    // destructor is called by hand.
    state.~YMIDINoteState();
}
