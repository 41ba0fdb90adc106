/*
 * Checks when a note retriggers under the MIDI reset rule, and how the settings are saved and
 * loaded. The rule test sends one note event per case through ProcessNote and counts the resulting
 * calls to Retrigger. The other tests go through Store, which writes to or reads from an XML item
 * depending on the flags of the YXMLStore it is given. They cover defaults, a full round trip and
 * text values outside the allowed ranges.
 */
#include <gtest/gtest.h>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modulators/YMIDIResetSettings.h"

namespace YMIDIResetSettingsTestsDetail {

struct Counting : YMIDIResetSettings {
    // ProcessNote reports an accepted note by calling this virtual method, so the count is the
    // rule's verdict: 1 for accepted, 0 for refused.
    void Retrigger() override { ++count; }
    int count = 0;
};

// The channel is an index from 0. The cases pass channelCount as it stands after the event: 1 for
// the first note-on, 2 for the second note of a chord, 0 for the release of the last held note.
YMIDINoteEvent Note(bool on, uint8_t channel, int8_t key, double velocity, int32_t channelCount) {
    YMIDINoteEvent event;
    event.kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
    event.channel = channel;
    event.key = key;
    event.value = velocity;
    event.channelCount = channelCount;
    return event;
}

// Stores the value as text rather than as a number, so loading has to parse it as it would parse a
// file's attribute.
void SetText(YXMLItem& item, const char* key, const char* text) {
    YHashedString hashed;
    hashed.Assign(YString::ConstructAnsi(key));
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(hashed, value);
}

} // namespace YMIDIResetSettingsTestsDetail

TEST(YMIDIResetSettingsTests, TheRuleDecidesWhichNotesRetrigger) {
    using namespace YMIDIResetSettingsTestsDetail;
    struct Case {
        const char* what;
        void (*configure)(YMIDIResetSettings&);
        YMIDINoteEvent event;
        bool triggers;
    };
    auto none = [](YMIDIResetSettings&) {};
    // The channel setting counts from 1 and the event's channel from 0, so setting 10 takes index
    // 9 and refuses 10. Velocity limits are inclusive: with a maximum of 0.5, 0.5 passes and 0.51
    // does not.
    const Case cases[] = {
        {"off by default", [](YMIDIResetSettings& s) { s.midiResetEnabled = false; }, Note(true, 0, 60, 1, 1),
         false},
        {"any note-on", none, Note(true, 5, 0, 0, 1), true},
        {"no note-off by default", none, Note(false, 0, 60, 0.5, 0), false},
        {"only first: a chord's second note", [](YMIDIResetSettings& s) { s.noteOnOnlyFirst = true; },
         Note(true, 0, 64, 1, 2), false},
        {"only first: the first note", [](YMIDIResetSettings& s) { s.noteOnOnlyFirst = true; },
         Note(true, 0, 60, 1, 1), true},
        {"only last: an inner release", [](YMIDIResetSettings& s) { s.noteOff = s.noteOffOnlyLast = true; },
         Note(false, 0, 60, 0, 1), false},
        {"only last: the last release", [](YMIDIResetSettings& s) { s.noteOff = s.noteOffOnlyLast = true; },
         Note(false, 0, 60, 0, 0), true},
        {"note-off below the lowest velocity",
         [](YMIDIResetSettings& s) {
             // Note-offs must be switched on here, or the event would be refused for its kind and
             // the velocity limit would not be tested.
             s.noteOff = true;
             s.minVelocity = 0.5;
         },
         Note(false, 0, 60, 0, 0), false},
        {"channel 10 takes index 9", [](YMIDIResetSettings& s) { s.channel = 10; }, Note(true, 9, 60, 1, 1),
         true},
        {"channel 10 refuses index 10", [](YMIDIResetSettings& s) { s.channel = 10; },
         Note(true, 10, 60, 1, 1), false},
        {"exactly the highest velocity", [](YMIDIResetSettings& s) { s.maxVelocity = 0.5; },
         Note(true, 0, 60, 0.5, 1), true},
        {"above the highest velocity", [](YMIDIResetSettings& s) { s.maxVelocity = 0.5; },
         Note(true, 0, 60, 0.51, 1), false},
        {"below the lowest key", [](YMIDIResetSettings& s) { s.minNote = 61; }, Note(true, 0, 60, 1, 1),
         false},
        {"above the highest key", [](YMIDIResetSettings& s) { s.maxNote = 59; }, Note(true, 0, 60, 1, 1),
         false},
    };
    for (const Case& c : cases) {
        Counting settings;
        // Switched on before configure runs, so that the first case can switch it off again.
        settings.midiResetEnabled = true;
        c.configure(settings);
        settings.ProcessNote(c.event);
        EXPECT_EQ(settings.count, c.triggers ? 1 : 0) << c.what;
    }
}

TEST(YMIDIResetSettingsTests, DefaultsWriteNothingAndAnEmptyElementLoadsThem) {
    YXMLItem item(YString("MIDIReset"));
    YMIDIResetSettings written;
    YXMLStore write{YXMLStore::kWriting, &item};
    written.Store(write);
    EXPECT_EQ(item.GetAttributeCount(), 0);

    YMIDIResetSettings read;
    // Each field is moved off its default first; a load that skipped missing attributes would
    // leave these values and fail below.
    read.noteOn = false;
    read.maxVelocity = 0.2;
    read.maxNote = 3;
    read.singleShotReset = false;
    read.midiResetEnabled = read.singleShot = true;
    read.phase = 0.4;
    // Without kWriting among the flags, the same Store call reads.
    YXMLStore load{0, &item};
    read.Store(load);
    EXPECT_TRUE(read.noteOn);
    EXPECT_EQ(read.maxVelocity, 1.0);
    EXPECT_EQ(read.maxNote, 127);
    EXPECT_TRUE(read.singleShotReset);
    EXPECT_FALSE(read.midiResetEnabled);
    EXPECT_FALSE(read.singleShot);
    EXPECT_EQ(read.phase, 0.0);
    EXPECT_EQ(read.GetSingleShotLimit(), 1.0);
}

TEST(YMIDIResetSettingsTests, SettingsRoundTripAndLoadedValuesStayInRange) {
    YXMLItem item(YString("MIDIReset"));
    YMIDIResetSettings source;
    source.midiResetEnabled = source.noteOff = source.noteOffOnlyLast = source.singleShot = true;
    source.noteOn = source.singleShotReset = false;
    source.minVelocity = 0.25;
    source.maxVelocity = 0.75;
    source.channel = 16;
    source.minNote = 12;
    source.maxNote = 100;
    source.phase = 0.5;
    YXMLStore write{YXMLStore::kWriting, &item};
    source.Store(write);
    YMIDIResetSettings back;
    YXMLStore read{0, &item};
    back.Store(read);
    EXPECT_TRUE(back.midiResetEnabled && back.noteOff && back.noteOffOnlyLast && back.singleShot);
    EXPECT_FALSE(back.noteOn || back.singleShotReset);
    EXPECT_EQ(back.minVelocity, 0.25);
    EXPECT_EQ(back.maxVelocity, 0.75);
    EXPECT_EQ(back.channel, 16);
    EXPECT_EQ(back.minNote, 12);
    EXPECT_EQ(back.maxNote, 100);
    EXPECT_EQ(back.phase, 0.5);
    // With singleShot on and singleShotReset off the limit is the hold limit; with the defaults,
    // checked above, it is 1.0.
    EXPECT_EQ(back.GetSingleShotLimit(), YMIDIResetSettings::kSingleShotHoldLimit);

    // Hand-edited or damaged values.
    YXMLItem bad(YString("MIDIReset"));
    struct Attribute {
        const char* key;
        const char* text;
    };
    for (const Attribute& a :
         {Attribute{"Channel", "17"}, Attribute{"MinNote", "-4"}, Attribute{"MaxNote", "300"},
          Attribute{"Phase", "nan"}, Attribute{"MinVelocity", "-2"}, Attribute{"MaxVelocity", "1e30"}})
        YMIDIResetSettingsTestsDetail::SetText(bad, a.key, a.text);
    YXMLStore readBad{0, &bad};
    // Loads into the settings of the round trip, so the old limits 12, 100, 0.25 and 0.75 must
    // give way to the clamped ones.
    back.Store(readBad);
    EXPECT_EQ(back.channel, 16);
    EXPECT_EQ(back.minNote, 0);
    EXPECT_EQ(back.maxNote, 127);
    // NaN fails every ordered comparison, so a plain range clamp can let it through; the load has
    // to end at 0.
    EXPECT_EQ(back.phase, 0.0);
    EXPECT_EQ(back.minVelocity, 0.0);
    EXPECT_EQ(back.maxVelocity, 1.0);
}
