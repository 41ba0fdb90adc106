/*
 * Saves and loads the settings of MIDI controllers and MIDI note controllers and checks what is
 * written, what a load replaces and how out-of-range values are brought in. Most tests start one
 * or two plug-ins on test hosts and send a whole plug-in state from one to the other; Transfer
 * does this and can mark the state as a preset. One test instead hands single items built by hand
 * to the store functions, and the last looks at the rows in the host's parameter table. A
 * controller names its target by text, and the load finds the matching parameter in the receiving
 * plug-in.
 */
#include <gtest/gtest.h>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YControllerStore.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YControllerStoreTestsDetail {

// A parameter from 0 to 1, starting at 0, with the same text as id and name, so that a controller
// can refer to it by that text.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

struct Plugin : YMultiParameterPlugin {
    explicit Plugin(int32_t controllers = 4) {
        options.defaultChannelCount = 2;
        // The number of controllers has to be known before the plug-in is started, hence an
        // argument of the constructor.
        options.midiControllerCount = controllers;
    }
    // Both accessors count from 0 and dereference unchecked, so i must be below the number of
    // controllers.
    YMIDIController& C(int32_t i) { return *GetMIDI().GetController(i); }
    YMIDINoteController& N(int32_t i) { return *GetMIDI().GetNoteController(i); }
    Real a{this, "A"};
    Real b{this, "B"};
};

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(YHashedString(key), value);
}

void SetInt(YXMLItem& item, const char* key, int32_t number) {
    YVariant value;
    value.SetInt(number);
    item.SetAttribute(YHashedString(key), value);
}

// Saves source and loads the state into target, marked as a preset when asked.
void Transfer(Plugin& source, Plugin& target, bool preset) {
    // A failed ASSERT in here returns from Transfer only; the calling test goes on with its own
    // checks.
    YXMLItem state(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, &state};
    ASSERT_TRUE(source.GetStateStore().StoreLock(write));
    // The mark is put on the finished state, so only the load sees it: the same save serves as a
    // preset or as a host state.
    if (preset) state.SetFlags(kStoreRootPreset);
    YXMLStore read{0, &state};
    YString error;
    ASSERT_TRUE(target.GetStateStore().StoreLock(read, &error)) << error.ToUtf8();
}

} // namespace YControllerStoreTestsDetail

TEST(YControllerStoreTests, ControllersAtTheirDefaultsOrWithoutTargetStoreNothing) {
    using namespace YControllerStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    // The controllers are enabled but have no parameter name. Without a target they are not worth
    // an item, so even this changed setting is not written.
    plugin.C(1).enabled.SetOn(true);
    plugin.N(2).enabled.SetOn(true);
    YXMLItem state(YString("Plugin"));
    YXMLStore write{YXMLStore::kWriting, &state};
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    EXPECT_FALSE(state.HasSubItemDeep(YString("Controllers")));
    EXPECT_FALSE(state.HasSubItemDeep(YString("NoteControllers")));
    EXPECT_FALSE(state.HasAttribute(YHashedString("ControllersEnabled")));
    EXPECT_FALSE(state.HasAttribute(YHashedString("NoteControllersEnabled")));
    YXMLStore read{0, &state};
    ASSERT_TRUE(plugin.GetStateStore().StoreLock(read));
    // The state holds nothing about these controllers, and the load takes that as a reset: both
    // are off again.
    EXPECT_FALSE(plugin.C(1).enabled.IsOn());
    EXPECT_FALSE(plugin.N(2).enabled.IsOn());
}

// Changes many settings of one controller and one note controller, sends the state to a second
// plug-in and compares them there.
TEST(YControllerStoreTests, StateCarriesTheControllersAndResetsThoseWithoutAnItem) {
    using namespace YControllerStoreTestsDetail;
    YTestHostAdapter sourceHost, targetHost;
    Plugin& source = *new Plugin;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(sourceHost.Start(&source, 48000, 2, 2, 256));
    ASSERT_TRUE(targetHost.Start(&target, 48000, 2, 2, 256));
    YPluginMIDI& midi = source.GetMIDI();
    midi.controllersEnabled = false;
    midi.noteControllersEnabled = true;
    midi.singleChannel = false;
    // Controller 2 and note controller 3 are used, not the first ones, so the test also shows that
    // an item finds its way back to the same index.
    YMIDIController& c = source.C(2);
    c.enabled.SetOn(true);
    c.parameterName = YString("B");
    c.value.Member().SetValue(0.25);
    c.range.Member().SetValue(0.5);
    c.controller.Member().SelectStep(74);
    c.channel = 3;
    c.fullRange = YMIDIController::kAboveValue;
    c.interpolated = false;
    c.trigger = true;
    YMIDINoteController& n = source.N(3);
    n.parameterName = YString("A");
    n.mode = YMIDINoteController::kSwitch;
    n.note = 60;
    n.noteMax = 100;
    n.fonr = true;
    n.shift.Member().SetValue(-12);
    // The target's own settings that the load must replace.
    target.C(0).parameterName = YString("A");
    target.C(0).enabled.SetOn(true);
    target.N(0).parameterName = YString("A");

    Transfer(source, target, false);
    EXPECT_TRUE(target.C(0).parameterName.IsEmpty());
    EXPECT_FALSE(target.C(0).enabled.IsOn());
    EXPECT_TRUE(target.N(0).parameterName.IsEmpty());
    const YMIDIController& back = target.C(2);
    EXPECT_TRUE(back.enabled.IsOn());
    EXPECT_EQ(back.parameterName, "B");
    // The name "B" must lead to the target plug-in's own parameter, not to the source's.
    EXPECT_EQ(target.GetHostTable().GetParameter(back.targetIndex), &target.b);
    EXPECT_EQ(back.value.GetValue(), 0.25);
    EXPECT_EQ(back.range.GetValue(), 0.5);
    EXPECT_EQ(back.controller.GetIndex(), 74);
    EXPECT_EQ(back.channel, 3);
    EXPECT_EQ(back.fullRange, YMIDIController::kAboveValue);
    EXPECT_FALSE(back.interpolated);
    EXPECT_TRUE(back.trigger);
    const YMIDINoteController& note = target.N(3);
    EXPECT_EQ(note.mode, YMIDINoteController::kSwitch);
    EXPECT_EQ(note.note, 60);
    EXPECT_EQ(note.noteMax, 100);
    EXPECT_TRUE(note.fonr);
    EXPECT_EQ(note.shift.GetValue(), -12);
    EXPECT_FALSE(target.GetMIDI().controllersEnabled);
    EXPECT_TRUE(target.GetMIDI().noteControllersEnabled);
    EXPECT_FALSE(target.GetMIDI().singleChannel);
}

// The protection set in the target covers its controllers and the flags beside them when a preset
// is loaded. Note controllers are outside it and are replaced.
TEST(YControllerStoreTests, APresetKeepsProtectedControllersButReplacesNoteControllers) {
    using namespace YControllerStoreTestsDetail;
    YTestHostAdapter sourceHost, targetHost;
    Plugin& source = *new Plugin;
    Plugin& target = *new Plugin;
    ASSERT_TRUE(sourceHost.Start(&source, 48000, 2, 2, 256));
    ASSERT_TRUE(targetHost.Start(&target, 48000, 2, 2, 256));
    source.C(0).parameterName = YString("B");
    source.N(1).parameterName = YString("B");
    source.GetMIDI().noteControllersEnabled = true;
    YPluginMIDI& midi = target.GetMIDI();
    // Set in the target, as the loading side decides about its own protection. The source leaves
    // it off, which is what the second transfer brings over.
    midi.doNotLoadFromPresets = true;
    midi.singleChannel = false;
    target.C(1).parameterName = YString("A");
    target.C(1).enabled.SetOn(true);
    target.N(0).parameterName = YString("A");

    Transfer(source, target, true);
    EXPECT_EQ(target.C(1).parameterName, "A");
    EXPECT_TRUE(target.C(1).enabled.IsOn());
    EXPECT_EQ(target.GetHostTable().GetParameter(target.C(1).targetIndex), &target.a);
    // The source's controller 0 aims at "B"; it must stay out, for protection also means that
    // nothing is added.
    EXPECT_TRUE(target.C(0).parameterName.IsEmpty());
    EXPECT_TRUE(midi.doNotLoadFromPresets);
    EXPECT_FALSE(midi.singleChannel);
    EXPECT_TRUE(target.N(0).parameterName.IsEmpty());
    EXPECT_EQ(target.N(1).parameterName, "B");
    EXPECT_TRUE(midi.noteControllersEnabled);

    // A host state replaces everything.
    Transfer(source, target, false);
    EXPECT_TRUE(target.C(1).parameterName.IsEmpty());
    EXPECT_FALSE(midi.doNotLoadFromPresets);
    EXPECT_TRUE(midi.singleChannel);
}

// Hands single items straight to the store functions, since a saved state would not hold such
// values.
TEST(YControllerStoreTests, LoadedItemsAreHeldToTheirRanges) {
    using namespace YControllerStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YHostParameterTable& table = plugin.GetHostTable();
    struct ModeCase {
        const char* mode;
        // The value -1 means that the item gets no "Logarithmic" attribute, just as a null mode
        // leaves out "Mode".
        int32_t logarithmic;
        int32_t expected;
    };
    // An unknown or empty mode text gives 0. Only when the text is missing does "Logarithmic"
    // decide: 0 gives 2, and leaving it out as well gives 3.
    for (const ModeCase& c : {ModeCase{"switch", -1, 6}, ModeCase{"No such mode", -1, 0}, ModeCase{"", -1, 0},
                              ModeCase{nullptr, 0, 2}, ModeCase{nullptr, -1, 3}, ModeCase{"Key", 1, 3}}) {
        YXMLItem item(YString("NoteController"));
        SetText(item, "ParameterName", "A");
        if (c.mode) SetText(item, "Mode", c.mode);
        if (c.logarithmic >= 0) SetInt(item, "Logarithmic", c.logarithmic);
        // Each of the four lies outside its range and must land on the nearer end: 400 on 127, -3
        // on 0, 17 on 16 and 99 on 48.
        SetInt(item, "Note", 400);
        SetInt(item, "NoteMin", -3);
        SetInt(item, "Channel", 17);
        SetInt(item, "Shift", 99);
        YXMLStore read{0, &item};
        YMIDINoteController& n = plugin.N(0);
        StoreMIDINoteController(n, read, table);
        EXPECT_EQ(n.mode, c.expected) << (c.mode ? c.mode : "(none)") << " " << c.logarithmic;
        EXPECT_EQ(n.note, 127);
        EXPECT_EQ(n.noteMin, 0);
        EXPECT_EQ(n.channel, 16);
        EXPECT_EQ(n.shift.GetValue(), 48);
    }
    struct Case {
        const char* key;
        int32_t stored;
        // A pointer to the field under test lets one loop check different settings of the same
        // controller.
        int32_t YMIDIController::*member;
        int32_t expected;
    };
    YMIDIController& c = plugin.C(0);
    for (const Case& k : {Case{"Channel", 99, &YMIDIController::channel, 16},
                          Case{"Channel", -1, &YMIDIController::channel, 0},
                          Case{"FullRange", 9, &YMIDIController::fullRange, 4}}) {
        YXMLItem item(YString("Controller"));
        SetText(item, "ParameterName", "A");
        SetInt(item, k.key, k.stored);
        // Added to every case: a source index far too high must end at the last source.
        SetInt(item, "Controller", 999);
        YXMLStore read{0, &item};
        StoreMIDIController(c, read, table);
        EXPECT_EQ(c.*(k.member), k.expected) << k.key << " " << k.stored;
        EXPECT_EQ(c.controller.GetIndex(), YMIDIController::kSourceCount - 1);
    }
    // An item without a name resets the controller.
    YXMLItem empty(YString("Controller"));
    // The item says enabled, but without a parameter name the rest of it does not count. A target
    // index of -1 stands for no target.
    SetInt(empty, "Enabled", 1);
    YXMLStore read{0, &empty};
    StoreMIDIController(c, read, table);
    EXPECT_TRUE(c.parameterName.IsEmpty());
    EXPECT_EQ(c.targetIndex, -1);
}

// Asks for 40 controllers of each kind, more than the table takes in.
TEST(YControllerStoreTests, TheTableHoldsTheFirst32ControllersOfEachKind) {
    using namespace YControllerStoreTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(40);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    int32_t controllers = 0, notes = 0, automatable = 0;
    for (const auto& entry : plugin.GetHostTable().GetEntries()) {
        const std::string name = entry->idName.ToUtf8();
        if (name.rfind("MIDI controllers - ", 0) == 0) ++controllers;
        if (name.rfind("MIDI note controllers - ", 0) == 0) ++notes;
        if ((name.rfind("MIDI", 0) == 0) && entry->parameter->HasOption(YParameterFlags::kAutomatable))
            ++automatable;
    }
    // With 32 controllers in the table this is 6 rows for each MIDI controller and 4 for each note
    // controller.
    EXPECT_EQ(controllers, 192);
    EXPECT_EQ(notes, 128);
    EXPECT_EQ(automatable, 0);
    // The names count from one, so "32" is the last controller that has rows.
    const int32_t row = plugin.GetHostTable().FindParameter(YString("MIDI controllers - 32 Controller"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(plugin.GetHostTable().GetParameter(row)->GetVersion(), 121100);
}
