/*
 * Plays keys into an arpeggiator inside a started plug-in and compares what comes out with
 * worked-out key sequences, sample positions and counts. Rig starts the plug-in on a test host,
 * hooks a Receiver to its MIDI section and sets a known step length; a test then changes settings,
 * presses keys directly or sends raw MIDI, and runs blocks. Keys and velocities are read from the
 * receiver's recorded events, exact sample offsets from the host's MIDI output. Further tests look
 * at the host's parameter table and at saving and loading through XML items, with a fresh Rig as
 * the loading side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YArpTestsDetail {

// Keeps the events in the order they arrive, so that tests can compare whole sequences. Nothing
// empties the list by itself: a test that wants only later events clears notes first.
struct Receiver : YMIDIProcessorBase {
    void ProcessNote(const YMIDINoteEvent& event) override { notes.push_back(event); }
    std::vector<int32_t> OnKeys() const {
        std::vector<int32_t> keys;
        for (const YMIDINoteEvent& e : notes)
            if (e.kind == YMIDINoteEvent::kNoteOn) keys.push_back(e.key);
        return keys;
    }
    int32_t Count(uint8_t kind) const {
        int32_t n = 0;
        // The comparison counts as 0 or 1, so the sum is the number of events of that kind.
        for (const YMIDINoteEvent& e : notes) n += e.kind == kind;
        return n;
    }
    std::vector<YMIDINoteEvent> notes;
};

struct Plugin : YMultiParameterPlugin {
    // The options are set in the constructor because the host's Start reads a finished plug-in:
    // without the flag there would be no arpeggiator for Arp() to return.
    Plugin() {
        options.defaultChannelCount = 2;
        options.optionFlagsF |= YPluginOptions::F::kCreatesArpeggiator;
    }
    // Dereferences the pointer unchecked, so it may be called only after the plug-in has been
    // started.
    YArp& Arp() { return *GetArpeggiator(); }
};

// A started plug-in with an enabled arpeggiator and a receiver; the
// arpeggiator runs on its own tempo (120 bpm, 1/16: a step every 6000
// samples at 48 kHz) unless a test lets it follow the host.
struct Rig {
    Rig() {
        // EXPECT and not ASSERT, because the ASSERT macros return from the function they stand in,
        // which a constructor does not allow.
        EXPECT_TRUE(started);
        plugin.GetMIDI().AddReceiver(&receiver);
        // At 120 bpm a beat lasts 24000 samples at 48 kHz; rate step 4 (1/16) plays four steps in
        // it, hence the 6000 samples the tests count with.
        arp.tempo.Member().SetValue(120);
        arp.rate.Member().SelectStep(4);
        arp.enabled.SetNormalizedChecked(1);
    }
    // The receiver is declared after the host and so is destroyed before it. It must be unhooked
    // here, or the MIDI section would keep a pointer to a dead object.
    ~Rig() { plugin.GetMIDI().RemoveReceiver(&receiver); }
    // The settings of a new arpeggiator again.
    void Defaults() {
        // Undoes the constructor's three settings: tempo 10 is the lowest value, shown as "Off",
        // and rate step 2 is shown as "1/8x".
        arp.enabled.SetOn(false);
        arp.tempo.Member().SetValue(10);
        arp.rate.Member().SelectStep(2);
    }
    // Presses keys on the arpeggiator before the next block (so that its
    // first step already plays them).
    void Press(std::initializer_list<int32_t> keys) {
        // Calls the arpeggiator directly and not through the plug-in's MIDI input, so the receiver
        // records only generated notes and no pressed keys. The keys stay held, as no note-off
        // follows.
        for (int32_t key : keys) {
            YMIDINoteEvent e;
            e.key = int8_t(key);
            e.kind = YMIDINoteEvent::kNoteOn;
            e.value = 0.75;
            arp.ProcessNote(e);
        }
    }
    // Takes the way through the plug-in's MIDI input, unlike Press, so that the routing, the
    // played channel and the sustain pedal come into play.
    void Send(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t message[4] = {status, data1, data2, 1};
        plugin.ScheduleMIDIEvent(offset, message);
    }
    // Runs samples in blocks of at most block.
    void Run(int32_t samples, int32_t block = 1000) {
        for (int32_t done = 0; done < samples; done += block) {
            // The last block is cut to what is left: Run(6100) processes six blocks of 1000
            // samples and one of 100.
            const int32_t n = std::min(block, samples - done);
            host.Process(n);
            elapsed += n;
        }
    }
    // Only row on in every column of the note grid of bank 1.
    void PlayRow(int32_t row) {
        // Writes every cell of the note grid, so whatever a new bank has switched on there is
        // cleared too. The octave, velocity, length and probability grids keep their defaults.
        YArpMatrix& m = arp.GetMatrix(1);
        for (int32_t r = 0; r < YArpMatrix::kNoteRows; ++r)
            for (int32_t c = 0; c < YArpMatrix::kColumns; ++c) m.Set(r, c, r == row);
    }
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    // The arpeggiator exists once the plug-in is set up.
    bool started = host.Start(&plugin, 48000, 2, 2, 4096);
    // Members are initialized in the order they are declared, so started has to stand above this
    // line: Arp() needs the arpeggiator that Start brings into being.
    YArp& arp = plugin.Arp();
    Receiver receiver;
    int64_t elapsed = 0;
};

void Save(YArp& arp, YXMLItem& item) {
    // The same Store method saves and loads; the flag of the store decides the direction. Here it
    // writes the settings into item.
    YXMLStore store{YXMLStore::kWriting, &item};
    arp.Store(store);
}

void Load(YArp& arp, YXMLItem& item) {
    // Flags of 0 make the store read, so item's values replace those of arp.
    YXMLStore store{0, &item};
    arp.Store(store);
}

void SetInt(YXMLItem& item, const char* key, int32_t number) {
    YVariant value;
    value.SetInt(number);
    item.SetAttribute(YHashedString(key), value);
}

} // namespace YArpTestsDetail

// Runs one note grid row at a time, each in a fresh Rig, so that no case inherits the position in
// the cycle or the held keys of the one before.
TEST(YArpTests, NoteGeneratorsPlayTheirCycles) {
    using namespace YArpTestsDetail;
    struct Case {
        const char* what;
        int32_t row;
        // The held keys are pressed in this order. Then expected lists the keys of the note-ons,
        // with the notes of a chord one after the other.
        std::vector<int32_t> held;
        int32_t octaves, sequenceLength;
        std::vector<int32_t> expected;
    };
    // The held keys are repeated 12 higher for each further octave: 60 and 64 over two octaves
    // give 60, 64, 72, 76. The sequence length restarts the cycle early, so a length of 3 drops
    // the 76. "By two" takes every second note first and then those left out: 60, 64, then 62. A
    // row for a held note beyond those pressed wraps around: the fifth of three is index 4, 4
    // modulo 3 is 1, which is key 64.
    const Case cases[] = {
        {"up over two octaves", 18, {60, 64}, 2, 32, {60, 64, 72, 76, 60, 64}},
        {"up cut by the sequence length", 18, {60, 64}, 2, 3, {60, 64, 72, 60, 64, 72}},
        {"up by two", 19, {60, 62, 64}, 1, 32, {60, 64, 62, 60, 64, 62}},
        {"down", 20, {60, 64}, 2, 32, {76, 72, 64, 60, 76, 72}},
        {"down by two", 21, {60, 62, 64}, 1, 32, {64, 60, 62, 64, 60, 62}},
        {"up and down, ends once", 22, {60, 64}, 2, 32, {60, 64, 72, 76, 72, 64, 60, 64}},
        {"up and down, ends twice", 23, {60, 64}, 2, 32, {60, 64, 72, 76, 76, 72, 64, 60}},
        {"up and down cut", 22, {60, 64}, 2, 4, {60, 64, 72, 76, 60, 64, 72, 76}},
        {"lowest note an octave up", 0, {60, 64}, 1, 32, {72, 72, 72}},
        {"lowest note untransposed", 12, {60, 64}, 1, 32, {60, 60, 60}},
        {"second held note", 13, {60, 64, 67}, 1, 32, {64, 64}},
        {"fifth held note wraps", 16, {60, 64, 67}, 1, 32, {64, 64}},
        {"chord", 24, {60, 64, 67}, 1, 32, {60, 64, 67, 60, 64, 67}},
        {"one note, one octave, up and down", 22, {60}, 1, 32, {60, 60, 60}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.PlayRow(c.row);
        rig.arp.octaves.Member().SetValue(c.octaves);
        rig.arp.sequenceLength.Member().SetValue(c.sequenceLength);
        for (int32_t key : c.held) rig.Press({key});
        // The first step plays at once; a step every 6000 samples after it.
        const int32_t stepsWanted = c.row == 24 ? int32_t(c.expected.size()) / 3 : int32_t(c.expected.size());
        // The extra 100 samples let the last wanted step start without reaching the next. Six
        // notes need 30100 samples: the sixth step is at 30000, a seventh would come at 36000. The
        // chord plays its six notes in two steps, so 6100 are enough.
        rig.Run(6000 * (stepsWanted - 1) + 100);
        EXPECT_EQ(rig.receiver.OnKeys(), c.expected) << c.what;
    }
}

// Feeds the arpeggiator a moving host position in uneven blocks and checks that the notes land on
// the same absolute samples as they would in even ones.
TEST(YArpTests, StepsFollowTheHostTempoAndPosition) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.arp.tempo.Member().SetValue(10); // "Off": follow the host
    rig.host.Transport().tempo = 120;
    rig.host.Transport().position = 0;
    rig.host.Transport().flags = YTransportInfo::kPlaying;
    rig.Press({60});
    // Odd block sizes: the positions come from the host's transport, which
    // the adapter moves on block by block.
    int64_t start = 0;
    // Absolute sample positions since the start of the run, not offsets in a block, so that
    // distances across block borders can be measured.
    std::vector<int64_t> ons, offs;
    // The blocks add up to 24331 samples, enough for the steps near 0, 6000, 12000, 18000 and
    // 24000. The tiny ones of 17 and 1 samples check that a block without a step neither loses nor
    // repeats one.
    for (int32_t n : {333, 1000, 4096, 17, 4096, 2500, 4096, 4096, 1, 4096}) {
        // Emptied before each block, since the offsets read below are counted from the start of
        // this block alone.
        rig.host.midiOut.Clear();
        rig.host.Process(n);
        // The position counts in beats: at 120 bpm 6000 samples are 0.25. It moves on only after
        // Process, because a block must see the position of its own first sample.
        rig.host.Transport().position += n * 120.0 / 60 / 48000;
        for (int32_t i = 0; i < rig.host.midiOut.Count(); ++i) {
            // The upper half of the status byte is the kind of message and the lower half its
            // channel, so the mask finds note-ons on any channel. Whatever else comes out is taken
            // for a note-off.
            const auto& m = rig.host.midiOut[i];
            ((m.bytes[0] & 0xF0) == 0x90 ? ons : offs).push_back(start + m.offset);
        }
        start += n;
    }
    // 1/16 at 120 bpm: a step every 6000 samples, each a full step long; the
    // host's block start is read 4 samples early.
    ASSERT_GE(ons.size(), 4u);
    for (size_t k = 0; k < ons.size(); ++k) EXPECT_NEAR(double(ons[k]), 6000.0 * double(k) + 4, 1) << k;
    ASSERT_GE(offs.size(), 3u);
    // Pairing by index works because one key is held and each note ends before the next starts:
    // the first starts at about 4 and ends at about 6002, the second starts at about 6004.
    for (size_t k = 0; k < offs.size(); ++k) EXPECT_NEAR(double(offs[k] - ons[k]), 5998, 1) << k;

    // A jump of the host restarts the clock there.
    rig.receiver.notes.clear();
    // The run above ended at about beat 1, so beat 100 cannot be its continuation. The block of 64
    // samples is far shorter than a step, so exactly one note-on is expected, carrying the new
    // position.
    rig.host.Transport().position = 100;
    rig.host.Process(64);
    EXPECT_EQ(rig.receiver.Count(YMIDINoteEvent::kNoteOn), 1);
    EXPECT_NEAR(rig.receiver.notes[0].beatPosition, 100, 1e-9);
}

// Reads only the held counts after a series of key events; no audio block runs, so the counting is
// checked apart from the playing.
TEST(YArpTests, HeldKeysFollowTheHoldMode) {
    using namespace YArpTestsDetail;
    struct Press {
        bool on;
        int32_t key;
    };
    struct Case {
        const char* what;
        bool hold;
        std::vector<Press> presses;
        int32_t count60, count62;
    };
    // Without hold a key is counted: two presses and one release of 60 leave 1, and releases
    // beyond the presses do not take it below 0. With hold a press toggles and a release changes
    // nothing: 60, 62, 60 leaves 60 at 0 and 62 at 1.
    const Case cases[] = {
        {"two presses need two releases", false, {{true, 60}, {true, 60}, {false, 60}}, 1, 0},
        {"extra releases stay at 0", false, {{true, 60}, {false, 60}, {false, 60}, {false, 60}}, 0, 0},
        {"releases of other keys", false, {{true, 60}, {true, 62}, {false, 62}}, 1, 0},
        {"hold: a press latches", true, {{true, 60}, {false, 60}}, 1, 0},
        {"hold: a second press lets go", true, {{true, 60}, {true, 62}, {true, 60}}, 0, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.arp.hold.SetOn(c.hold);
        for (const Press& p : c.presses) {
            YMIDINoteEvent e;
            e.key = int8_t(p.key);
            e.kind = p.on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
            e.value = 0.5;
            rig.arp.ProcessNote(e);
        }
        EXPECT_EQ(rig.arp.GetHeldCount(60), c.count60) << c.what;
        EXPECT_EQ(rig.arp.GetHeldCount(62), c.count62) << c.what;
    }
}

// Checks the cells of one column twice: first the keys, velocity and channel the receiver gets,
// then in a second pass the length of the note, measured at the host's output.
TEST(YArpTests, StepCellsShapeTheNotes) {
    using namespace YArpTestsDetail;
    struct Case {
        const char* what;
        // Rows of the octave, velocity, length and probability grids to turn
        // on in column 0 instead of their defaults; -1 leaves the grid empty.
        int32_t octaveRow, velocityRow, lengthRow, probabilityRow;
        int32_t key;
        std::vector<int32_t> expectedKeys;
        // The velocity and the samples from note-on to note-off. Both are 0 as a filler where no
        // note is expected, and are not compared then.
        double velocity;
        int32_t offDelay;
    };
    const int32_t o = YArpMatrix::kOctaveRow, v = YArpMatrix::kVelocityRow, l = YArpMatrix::kLengthRow,
                  p = YArpMatrix::kProbabilityRow;
    // The first octave row is +2 and the third is 0, so key 60 with row o gives 84. A full length
    // is the step less two samples, 5998, and the fourth length row a quarter of the step less
    // two, 1498. Key 120 raised by 24 would be 144, above the highest MIDI key 127, so nothing
    // plays.
    const Case cases[] = {
        {"defaults", o + 2, v, l, p, 60, {60}, 1.0, 5998},
        {"octave +2 and half velocity", o, v + 2, l, p, 60, {84}, 0.5, 5998},
        {"an empty octave column plays octave 0", -1, v, l, p, 60, {60}, 1.0, 5998},
        {"a quarter length", o + 2, v, l + 3, p, 60, {60}, 1.0, 1498},
        {"no length cell: one sample", o + 2, v, -1, p, 60, {60}, 1.0, 1},
        {"no velocity cell: no note", o + 2, -1, l, p, 60, {}, 0, 0},
        {"out of range transposition dropped", o, v, l, p, 120, {}, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        // With a single step the pattern repeats column 0, the only one the test sets up.
        rig.arp.steps.Member().SetValue(1);
        YArpMatrix& m = rig.arp.GetMatrix(1);
        const int32_t firsts[] = {o, v, l, p};
        const int32_t counts[] = {YArpMatrix::kOctaveRows, 4, 4, 4};
        const int32_t wanted[] = {c.octaveRow, c.velocityRow, c.lengthRow, c.probabilityRow};
        // Goes through the four grids and leaves on only the wanted row of column 0. A wanted row
        // of -1 equals no row number, so that grid's column ends up empty.
        for (int32_t g = 0; g < 4; ++g)
            for (int32_t r = firsts[g]; r < firsts[g] + counts[g]; ++r) m.Set(r, 0, r == wanted[g]);
        rig.Press({c.key});
        // One step exactly: its note-on and its note-off, at the latest 5998 samples later, both
        // fall inside, and the second step does not. That is why two events are expected below.
        rig.Run(6000);
        EXPECT_EQ(rig.receiver.OnKeys(), c.expectedKeys) << c.what;
        // A silent case has recorded nothing, so there is no first event to look at.
        if (c.expectedKeys.empty()) continue;
        ASSERT_EQ(rig.receiver.notes.size(), 2u) << c.what;
        // The value comes from the velocity cell: the key was pressed with 0.75, yet the default
        // cell plays 1.0.
        EXPECT_DOUBLE_EQ(rig.receiver.notes[0].value, c.velocity) << c.what;
        EXPECT_EQ(rig.receiver.notes[0].channel, 0) << c.what;
    }
    // Off delays through the host output (absolute sample positions).
    for (const Case& c : cases) {
        if (c.expectedKeys.empty()) continue;
        Rig rig;
        rig.arp.steps.Member().SetValue(1);
        YArpMatrix& m = rig.arp.GetMatrix(1);
        const int32_t firsts[] = {o, v, l, p};
        const int32_t counts[] = {YArpMatrix::kOctaveRows, 4, 4, 4};
        const int32_t wanted[] = {c.octaveRow, c.velocityRow, c.lengthRow, c.probabilityRow};
        for (int32_t g = 0; g < 4; ++g)
            for (int32_t r = firsts[g]; r < firsts[g] + counts[g]; ++r) m.Set(r, 0, r == wanted[g]);
        rig.Press({c.key});
        std::vector<int64_t> ons, offs;
        int64_t start = 0;
        // Ten blocks make 7000 samples, so a note-off 5998 samples after its note-on arrives some
        // blocks later and can be measured only in absolute positions. A second step starts too,
        // but only the first pair is compared.
        for (int32_t block = 0; block < 10; ++block) {
            rig.host.midiOut.Clear();
            rig.host.Process(700);
            for (int32_t i = 0; i < rig.host.midiOut.Count(); ++i) {
                const auto& msg = rig.host.midiOut[i];
                ((msg.bytes[0] & 0xF0) == 0x90 ? ons : offs).push_back(start + msg.offset);
            }
            start += 700;
        }
        // These two stop the test before the first elements of empty vectors are read.
        ASSERT_FALSE(ons.empty()) << c.what;
        ASSERT_FALSE(offs.empty()) << c.what;
        EXPECT_EQ(offs[0] - ons[0], c.offDelay) << c.what;
    }
}

// Sends a key through the plug-in's input and sorts what the receiver gets into the played note
// and the generated ones by their channel.
TEST(YArpTests, RoutingSendsPlayedNotesToTheArpeggiatorAndItsNotesOnward) {
    using namespace YArpTestsDetail;
    struct Case {
        int32_t channel;
        // Note-ons the receiver sees on the played channel (3) and on the
        // generated notes' channel.
        int32_t passedThrough, generatedChannel;
    };
    // Channel 0 is "Off": the played key is kept from the receivers and the generated notes use
    // channel index 0. Settings from 1 up let the key pass and name the output channel counted
    // from one, so 5 gives index 4.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{5, 1, 4}}) {
        Rig rig;
        rig.arp.channel.Member().SetValue(c.channel);
        // 0x93 is a note-on on channel index 3, which no case uses for its output. The key is not
        // released, so it is still held at the second step.
        rig.Send(0, 0x93, 60, 100);
        rig.Run(6000 + 100);
        int32_t passed = 0, generated = 0;
        for (const YMIDINoteEvent& e : rig.receiver.notes) {
            if (e.kind != YMIDINoteEvent::kNoteOn) continue;
            if (e.channel == 3) ++passed;
            // Leaving out channel 3 keeps the played key from being counted as a generated note.
            if (e.channel == c.generatedChannel && e.channel != 3) ++generated;
        }
        EXPECT_EQ(passed, c.passedThrough) << c.channel;
        EXPECT_GE(generated, 1) << c.channel;
        // The host hears the generated notes.
        ASSERT_GT(rig.host.midiOut.Count(), 0);
        // Even where the played key passes to the receivers, the first message the host gets is a
        // generated one: 0x94 for channel 5, not the 0x93 that was sent.
        EXPECT_EQ(rig.host.midiOut[0].bytes[0], 0x90 | c.generatedChannel) << c.channel;
    }
}

// With the channel "Off" the pedal is known to the plug-in's own note state and acts on the
// arpeggiator, while the receiver's note state shows it up.
TEST(YArpTests, WithChannelOffReceiversSeeThePedalOnlyReleased) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.Send(0, 0x90, 60, 100);
    // Controller 64 is the sustain pedal, 127 down and 0 up. It goes down while the key is
    // pressed, so the note-off at offset 2 has to be held back.
    rig.Send(1, 0xB0, 64, 127);
    rig.Send(2, 0x80, 60, 0);
    rig.Run(100);
    EXPECT_FALSE(rig.receiver.NoteState().IsSustainHeld());
    EXPECT_TRUE(rig.plugin.GetMIDI().NoteState().IsSustainHeld());
    // The pedal holds the key in the arpeggiator until it lets go.
    EXPECT_EQ(rig.arp.GetHeldCount(60), 1);
    // Only the pedal moves here. The key's note-off came earlier, so the count can fall to 0 only
    // because the pedal lets the held-back release through.
    rig.Send(0, 0xB0, 64, 0);
    rig.Run(100);
    EXPECT_EQ(rig.arp.GetHeldCount(60), 0);
}

// Switches the arpeggiator off in the middle of a note. The receiver must fall silent although the
// note's own note-off is still queued.
TEST(YArpTests, SwitchingEnabledResetsTheReceiversOnce) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.Press({60});
    rig.arp.noteLength8.store(true);
    rig.Run(1000);
    EXPECT_GT(rig.receiver.NoteState().SoundingTotal(), 0);
    // No block runs between this call and the next check, so the receivers have to be reset by the
    // switching itself.
    rig.arp.enabled.SetNormalizedChecked(0);
    EXPECT_EQ(rig.receiver.NoteState().SoundingTotal(), 0);
    // While off, the queued note-offs wait.
    EXPECT_EQ(rig.arp.GetPendingNoteOffCount(), 1);
    rig.Run(20000);
    EXPECT_EQ(rig.arp.GetPendingNoteOffCount(), 1);
}

// Plays the random row twice with the same settings and keys, with a Reset between, and expects
// the same notes.
TEST(YArpTests, ResetDropsPendingNoteOffsAndRestartsTheRandomSequence) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.PlayRow(17);
    // Three keys over five octaves give 15 notes to choose from, so eight equal picks in a row are
    // hardly chance.
    rig.arp.octaves.Member().SetValue(5);
    rig.arp.noteLength8.store(true);
    rig.Press({40, 47, 52});
    rig.Run(6000 * 7 + 100);
    // Copied before the list is cleared for the second run. The run covers eight steps, at 0 to
    // 42000 samples.
    const std::vector<int32_t> first = rig.receiver.OnKeys();
    EXPECT_GT(rig.arp.GetPendingNoteOffCount(), 0);
    rig.arp.Reset();
    EXPECT_EQ(rig.arp.GetPendingNoteOffCount(), 0);
    rig.receiver.notes.clear();
    rig.Press({40, 47, 52});
    rig.Run(6000 * 7 + 100);
    EXPECT_EQ(rig.receiver.OnKeys(), first);
}

// Starts far more long notes than the queue has room for and checks the balance of note-ons and
// note-offs.
TEST(YArpTests, AFullNoteOffQueueEndsNotesInTheirBlockAndLosesNone) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.PlayRow(YArpMatrix::kChordRow);
    rig.arp.noteLength8.store(true);
    // 100 keys in every octave row: 500 notes a step, each 8 steps long.
    YArpMatrix& m = rig.arp.GetMatrix(1);
    for (int32_t r = YArpMatrix::kOctaveRow; r < YArpMatrix::kOctaveRow + YArpMatrix::kOctaveRows; ++r)
        for (int32_t c = 0; c < YArpMatrix::kColumns; ++c) m.Set(r, c, true);
    for (int32_t key = 14; key < 114; ++key) rig.Press({key});
    // Five steps start, at 0 to 24000 samples. A note of eight steps would last about 48000, so
    // none reaches its regular end in this run.
    rig.Run(6000 * 4 + 100, 4096);
    EXPECT_EQ(rig.arp.GetPendingNoteOffCount(), YArpNoteOffQueue::kCapacity);
    const int32_t ons = rig.receiver.Count(YMIDINoteEvent::kNoteOn);
    const int32_t offs = rig.receiver.Count(YMIDINoteEvent::kNoteOff);
    // Each note-on must be matched either by a note-off already sent or by one waiting in the full
    // queue; a lost one would leave a key hanging. Since no note has reached its regular end, the
    // note-offs seen are those the queue had no room for.
    EXPECT_EQ(ons, offs + YArpNoteOffQueue::kCapacity);
    EXPECT_GT(offs, 0);
}

TEST(YArpTests, HostSeesTheElevenParametersUnderTheirGroup) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.Defaults();
    const YHostParameterTable& table = rig.plugin.GetHostTable();
    // The table is searched by the address of the parameter and not by name, so the name can be
    // checked on its own below. A negative index would mean that the parameter has no row.
    const int32_t first = table.GetParameterIndex(&rig.arp.enabled);
    ASSERT_GE(first, 0);
    EXPECT_EQ(table.GetEntry(first)->idName.ToUtf8(), "Arpeggiator - Enabled");
    EXPECT_EQ(table.GetEntry(table.GetParameterIndex(&rig.arp.hold))->idName.ToUtf8(), "Arpeggiator - Hold");
    for (YAutomatable* p : std::initializer_list<YAutomatable*>{&rig.arp.bank, &rig.arp.tempo, &rig.arp.hold})
        EXPECT_FALSE(p->HasOption(YParameterFlags::kAutomatable));
    EXPECT_TRUE(rig.arp.steps.HasOption(YParameterFlags::kAutomatable));
    rig.arp.tempo.Member().SetValue(10);
    EXPECT_EQ(rig.arp.tempo.GetText().ToUtf8(), "Off");
    EXPECT_EQ(rig.arp.channel.GetText().ToUtf8(), "Off");
    EXPECT_EQ(rig.arp.rate.GetText().ToUtf8(), "1/8x");
    // The tempo's host value is quartic.
    rig.arp.tempo.SetNormalizedChecked(0.5);
    EXPECT_NEAR(rig.arp.tempo.Member().GetValue(), 10 + 3190 * 0.0625, 1e-6);
}

// The arpeggiator adds its rows after the MIDI and note controllers: those
// rows of its that the host does not see follow theirs (none of which the
// host sees), and those it sees are among the host's.
TEST(YArpTests, TheArpeggiatorsRowsFollowTheMIDIAndNoteControllers) {
    using namespace YArpTestsDetail;
    Rig rig;
    const YHostParameterTable& table = rig.plugin.GetHostTable();
    int32_t lastController = -1, arpRows = 0;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the name begins with "MIDI". The last such row wins.
    for (int32_t i = 0; i < table.GetTableSize(); ++i)
        if (table.GetEntry(i)->idName.ToUtf8().rfind("MIDI", 0) == 0) lastController = i;
    ASSERT_GT(lastController, 0);
    for (int32_t i = 0; i < table.GetTableSize(); ++i) {
        const YHostParameterTable::Parameter& row = *table.GetEntry(i);
        if (row.idName.ToUtf8().rfind("Arpeggiator", 0) != 0) continue;
        ++arpRows;
        // Automatable rows must lie within the host's parameter count, the others behind the last
        // controller row.
        if (row.parameter->HasOption(YParameterFlags::kAutomatable))
            EXPECT_LT(i, table.GetHostParameterCount()) << row.idName.ToUtf8();
        else
            EXPECT_GT(i, lastController) << row.idName.ToUtf8();
    }
    EXPECT_EQ(arpRows, 11);
}

// The product line's id, in any letter case and only as a whole, gives the
// arpeggiator's rows their parameter version.
TEST(YArpTests, TheProductLineIdGivesTheRowsTheirVersion) {
    using namespace YArpTestsDetail;
    struct Case {
        const char* id;
        int32_t version;
    };
    for (const Case& c :
         {Case{"YXXX", 91100}, Case{"yxXx", 91100}, Case{"YXXX1", 0}, Case{"XXX", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.id);
        // Set up by hand because a Rig starts its plug-in while it is being built, which leaves no
        // moment to set the names before Start.
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin;
        // Must come before Start, where the arpeggiator is made and its rows get their version.
        plugin.SetNames(YString::ConstructAnsi(c.id), YString());
        ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 4096));
        for (YAutomatable* p :
             std::initializer_list<YAutomatable*>{&plugin.Arp().enabled, &plugin.Arp().hold})
            EXPECT_EQ(p->GetVersion(), c.version);
    }
}

// Three parts: what a new arpeggiator writes, a full round trip with several banks, and the bounds
// put on stored integers.
TEST(YArpTests, StateWritesOnlyWhatDiffersAndLoadsBounded) {
    using namespace YArpTestsDetail;
    Rig rig;
    rig.Defaults();
    {
        YXMLItem item(YString("Arp"));
        Save(rig.arp, item);
        // A new arpeggiator: Rate 2 differs from the stored default 4.
        EXPECT_EQ(item.GetAttributeCount(), 1);
        EXPECT_EQ(item.GetAttributeText(YHashedString("Rate"), YString()).ToUtf8(), "2");
        EXPECT_EQ(item.GetSubItemCount(), 0);
    }
    {
        YArp& arp = rig.arp;
        arp.autoReset.store(false);
        arp.steps.Member().SetValue(5);
        arp.noteLength.Member().SetValue(0.5);
        arp.tempo.Member().SetValue(140);
        arp.GetMatrix(1).Set(3, 7, true);
        // An octave column left empty is written with its octave-0 cell.
        arp.GetMatrix(1).Set(YArpMatrix::kOctaveZeroRow, 9, false);
        // Asking for a bank is enough to make it used. It has no changed grid, so it is written as
        // an item without sub-items, which still tells a load that the bank exists.
        arp.GetMatrix(5);
        arp.GetMatrix(7).Set(YArpMatrix::kVelocityRow + 1, 0, true);
        YXMLItem item(YString("Arp"));
        Save(arp, item);
        // The missing octave-0 cell is filled in by Save in the live grid, not just in the item.
        // The octave grid is then back at its defaults, so no "OctaveMatrix" is written.
        EXPECT_TRUE(arp.GetMatrix(1).Get(YArpMatrix::kOctaveZeroRow, 9));
        EXPECT_EQ(item.GetAttributeText(YHashedString("AutoReset"), YString()).ToUtf8(), "0");
        ASSERT_NE(item.FindSubItem(YString("Bank5")), nullptr);
        EXPECT_EQ(item.FindSubItem(YString("Bank5"))->GetSubItemCount(), 0);
        EXPECT_NE(item.FindSubItem(YString("Matrix")), nullptr);
        EXPECT_EQ(item.FindSubItem(YString("OctaveMatrix")), nullptr);

        Rig other;
        // Makes bank 9 used before the load, so that its absence from the state has something to
        // free.
        other.arp.GetMatrix(9);
        Load(other.arp, item);
        EXPECT_FALSE(other.arp.autoReset.load());
        EXPECT_EQ(other.arp.steps.GetValue(), 5);
        EXPECT_DOUBLE_EQ(other.arp.noteLength.Member().GetValue(), 0.5);
        EXPECT_DOUBLE_EQ(other.arp.tempo.Member().GetValue(), 140);
        EXPECT_EQ(other.arp.rate.GetIndex(), 2);
        EXPECT_TRUE(other.arp.GetMatrix(1).Get(3, 7));
        // These checks stand before GetMatrix(7), because that call by itself would make the bank
        // used.
        EXPECT_TRUE(other.arp.IsBankUsed(5));
        EXPECT_TRUE(other.arp.IsBankUsed(7));
        EXPECT_FALSE(other.arp.IsBankUsed(9)) << "a load frees the banks it does not hold";
        EXPECT_TRUE(other.arp.GetMatrix(7).Get(YArpMatrix::kVelocityRow + 1, 0));
        YXMLItem again(YString("Arp"));
        Save(other.arp, again);
        // Saving what was loaded must give the same item again, which also covers values not
        // compared one by one above.
        EXPECT_EQ(again.Compare(item), 0);
    }
    {
        // Missing keys load defaults (Rate 1/16x); stored integers out of
        // range are brought into it.
        struct Bound {
            const char* key;
            int32_t stored;
            int32_t loaded;
        };
        // Each value lands on the nearer end of its range: 99 steps become 32, bank 500 becomes
        // 64, channel -2 becomes 0 ("Off") and rate 12 becomes 9.
        const Bound bounds[] = {{"Steps", 0, 1},          {"Steps", 99, 32},  {"Octaves", -3, 1},
                                {"SequenceLength", 0, 1}, {"Bank", 0, 1},     {"Bank", 500, 64},
                                {"Channel", 40, 16},      {"Channel", -2, 0}, {"Rate", 12, 9},
                                {"Rate", -1, 0}};
        for (const Bound& b : bounds) {
            YXMLItem item(YString("Arp"));
            SetInt(item, b.key, b.stored);
            Rig other;
            Load(other.arp, item);
            const YArp& a = other.arp;
            const int32_t value = std::string(b.key) == "Steps"            ? a.steps.GetValue()
                                  : std::string(b.key) == "Octaves"        ? a.octaves.GetValue()
                                  : std::string(b.key) == "SequenceLength" ? a.sequenceLength.GetValue()
                                  : std::string(b.key) == "Bank"           ? a.bank.GetValue()
                                  : std::string(b.key) == "Channel"        ? a.channel.GetValue()
                                                                           : a.rate.GetIndex();
            EXPECT_EQ(value, b.loaded) << b.key << " " << b.stored;
            // The items for the other keys hold no Rate, so these cases also show the default that
            // a missing one loads, index 4.
            if (std::string(b.key) != "Rate") {
                EXPECT_EQ(a.rate.GetIndex(), 4);
            }
        }
    }
}

// The two grids treat a wrong size differently: a short note grid keeps the bytes it has, while
// the octave grid goes back to its defaults as a whole.
TEST(YArpTests, GridsOfTheWrongSizeLoadTheirDefaults) {
    using namespace YArpTestsDetail;
    Rig rig;
    YXMLItem item(YString("Arp"));
    uint8_t bytes[800];
    for (uint8_t& b : bytes) b = 1;
    // Cells are stored row by row, 32 to a row, so cell (12, 15) is byte 12 * 32 + 15 = 399, the
    // last of the 400. The octave grid's five rows need 160 bytes, so 100 do not fill it.
    YXMLBinaryValue::Set(item.GetOrAddSubItem(YString("Matrix")), bytes, 400, true);
    YXMLBinaryValue::Set(item.GetOrAddSubItem(YString("OctaveMatrix")), bytes, 100, true);
    Load(rig.arp, item);
    YArpMatrix& m = rig.arp.GetMatrix(1);
    // 400 bytes: rows 0 .. 11 and half of row 12, the rest off.
    EXPECT_TRUE(m.Get(11, 31));
    EXPECT_TRUE(m.Get(12, 15));
    EXPECT_FALSE(m.Get(12, 16));
    EXPECT_FALSE(m.Get(YArpMatrix::kUpRow, 0));
    EXPECT_TRUE(m.IsDefaultOctaves());
}
