/*
 * Follows MIDI messages from their raw bytes to the parameter they move, partly on a bare
 * controller and mostly in a plug-in run by a test host. The rig enables controller 0 and points
 * it at A by its host table index, both fetched only after the host has started the plug-in. A
 * test then edits the controller's public settings, sends a message and reads A back. Messages go
 * either straight into the MIDI processor or through a scheduled block, where edits made between
 * blocks come into play.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YMIDIControllerTestsDetail {

// Runs from 0 to 1, so a normalized position and the value are the same number in the checks.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

struct Plugin : YMultiParameterPlugin {
    Plugin() { options.defaultChannelCount = 2; }
    Real a{this, "A"};
};

// A started plug-in whose first controller is enabled and targets A.
struct Rig {
    // A reference member has to be bound here, so the start happens inside the initializer.
    // Start() uses host, plugin and midi, which works only because they are declared, and so
    // built, before controller.
    Rig() : controller(Start()) {
        controller.enabled.SetOn(true);
        controller.targetIndex = plugin.GetHostTable().GetParameterIndex(&plugin.a);
        EXPECT_GE(controller.targetIndex, 0);
    }
    void Send(uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t message[3] = {status, data1, data2};
        midi.ProcessMIDIEvent(0, message);
    }
    // The same through a 64-sample block, on the audio thread's road.
    void Play(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0) {
        const uint8_t message[4] = {status, data1, data2, 1};
        plugin.ScheduleMIDIEvent(offset, message);
        host.Process(64);
    }
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    YPluginMIDI& midi = plugin.GetMIDI();
    YMIDIController& controller;

private:
    YMIDIController& Start() {
        // ASSERT_TRUE cannot stand here: it leaves with a plain return, and this function has to
        // return a reference. A failed start is therefore reported and the code goes on.
        EXPECT_TRUE(host.Start(&plugin, 48000, 2, 2, 2048));
        return *midi.GetController(0);
    }
};

} // namespace YMIDIControllerTestsDetail

using ControllerRig = YMIDIControllerTestsDetail::Rig;

// Mode 4 runs from value to maxValue: with 0.2 and 0.8 a source of 0.5 gives 0.2 + 0.5 * 0.6 =
// 0.5, and invert swaps the ends. Modes 2 and 3 leave the value upwards or downwards by the range:
// 0.7 - 0.5 = 0.2, while 0.7 + 0.5 stops at 1. Modes 7 and -1 ignore the source and give the
// value.
TEST(YMIDIControllerTests, RangeModesMapTheSource) {
    YMIDIController c(nullptr, 0);
    struct Case {
        int32_t mode;
        double v, w, r;
        bool invert;
        double x, y;
    };
    for (const Case& k : {Case{4, 0.2, 0.8, 1, false, 0, 0.2}, Case{4, 0.2, 0.8, 1, false, 0.5, 0.5},
                          Case{4, 0.2, 0.8, 1, false, 1, 0.8}, Case{4, 0.2, 0.8, 1, true, 0, 0.8},
                          Case{0, 0.2, 1, 1, false, 0, 0}, Case{0, 0.2, 1, 1, false, 1, 0.4},
                          Case{1, 0.2, 1, 0.6, false, 0, 0}, Case{1, 0.2, 1, 0.6, false, 1, 0.6},
                          Case{2, 0.7, 1, 0.5, false, 1, 1}, Case{3, 0.7, 1, 0.5, false, 1, 0.2},
                          Case{2, 0.7, 1, 0.5, false, 0, 0.7}, Case{3, 0.7, 1, 0.5, false, 0, 0.7},
                          Case{7, 0.3, 1, 1, false, 0.9, 0.3}, Case{-1, 0.3, 1, 1, false, 0.1, 0.3}}) {
        c.fullRange = k.mode;
        c.value.Member().SetValue(k.v);
        c.maxValue.Member().SetValue(k.w);
        c.range.Member().SetValue(k.r);
        c.invert.SetOn(k.invert);
        EXPECT_NEAR(c.MapValue(k.x), k.y, 1e-12) << k.mode << " " << k.x;
    }
    c.Reset();
    EXPECT_EQ(c.fullRange, YMIDIController::kValueToMaxValue);
    EXPECT_EQ(c.value.GetValue(), 0);
    EXPECT_EQ(c.maxValue.GetValue(), 1);
    EXPECT_FALSE(c.invert.IsOn());
    EXPECT_EQ(c.controller.GetIndex(), 1);
}

TEST(YMIDIControllerTests, SourcesAreNamedAndTheChoiceIsNotAutomatable) {
    YMIDIController c(nullptr, 2);
    EXPECT_EQ(c.enabled.GetName(), "3 Enabled");
    EXPECT_EQ(c.controller.GetName(), "3 Controller");
    EXPECT_FALSE(c.controller.GetOptions() & YParameterFlags::kAutomatable);
    EXPECT_EQ(c.controller.GetText(), "Global 001 Modulation wheel");
    struct Case {
        int32_t source;
        const char* text;
    };
    // Source 151 lies one past the last entry. It must give an empty text and not a null pointer,
    // because EXPECT_STREQ tells the two apart.
    for (const Case& k :
         {Case{3, "Global 003"}, Case{16, "User 016 Knob 1"}, Case{31, "User 031 Ctrl 10"}, Case{40, "X 040"},
          Case{79, "Synth 079 Control 5"}, Case{90, "Synth 090 Tone 11"}, Case{119, "Utility 119"},
          Case{124, "Action 124 off"}, Case{128, "Special Aftertouch"}, Case{134, "Special Note index (on)"},
          Case{150, "Main 16"}, Case{151, ""}})
        EXPECT_STREQ(YMIDIController::SourceText(k.source), k.text) << k.source;
}

TEST(YMIDIControllerTests, ControlChangesDriveTheTargetAndReachTheHost) {
    ControllerRig rig;
    rig.controller.interpolated = false;
    rig.Send(0xB0, 1, 127);
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0);
    rig.Send(0xB0, 2, 0); // another source
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0);
    rig.Send(0xE0, 0, 64); // pitch bend at rest is 0.5 for source 129
    // The sources 0 to 150 are spread evenly over 0 to 1, so source n sits at n / 150.
    rig.controller.controller.SetNormalizedChecked(129.0 / 150.0);
    ASSERT_EQ(rig.controller.controller.GetIndex(), 129);
    // Data bytes 0 and 64 make 64 * 128 + 0 = 8192, the middle of the 14-bit range, which reaches
    // the controller as 0.5.
    rig.Send(0xE0, 0, 64);
    EXPECT_NEAR(rig.plugin.a.GetValue(), 0.5, 1e-12);
    bool reported = false;
    for (int32_t i = 0; i < rig.host.automation.Count(); ++i)
        reported |= rig.host.automation[i].kind == YTestHostAdapter::Automation::kValue &&
                    rig.host.automation[i].index == rig.controller.targetIndex;
    EXPECT_TRUE(reported);

    // "Main 4" stands for entry 135 by default: it never fires.
    rig.controller.controller.SetNormalizedChecked(138.0 / 150.0);
    // A value of 0 would pull A down to 0 if one of the numbers matched, so an unchanged 0.5 shows
    // that none did.
    for (int32_t cc = 0; cc < 128; ++cc) rig.Send(0xB0, uint8_t(cc), 0);
    EXPECT_NEAR(rig.plugin.a.GetValue(), 0.5, 1e-12);

    // Without a target nothing moves.
    rig.controller.controller.SetNormalizedChecked(1.0 / 150.0);
    rig.controller.targetIndex = -1;
    // Data byte 1 decodes to (1 - 1) / 126 = 0, so a message that still found A would be seen.
    rig.Send(0xB0, 1, 1);
    EXPECT_NEAR(rig.plugin.a.GetValue(), 0.5, 1e-12);
    rig.controller.targetIndex = 100000;
    rig.Send(0xB0, 1, 1);
    EXPECT_NEAR(rig.plugin.a.GetValue(), 0.5, 1e-12);
}

// Without trigger only the jumps 0.2 to 0.6 and 0.3 to 0.9 flip A; 0.7 follows 0.6 without a new
// rise, which leaves two flips. With trigger each of the five messages flips it.
TEST(YMIDIControllerTests, ToggleFlipsOnRisingEdgesOrOnEveryValueWithTrigger) {
    for (const bool trigger : {false, true}) {
        ControllerRig rig;
        rig.controller.toggle = true;
        rig.controller.trigger = trigger;
        int32_t flips = 0;
        double last = rig.plugin.a.GetValue();
        for (const uint8_t v : {26, 77, 90, 38, 115}) { // 0.2, 0.6, 0.7, 0.3, 0.9
            rig.Send(0xB0, 1, v);
            flips += rig.plugin.a.GetValue() != last;
            last = rig.plugin.a.GetValue();
        }
        EXPECT_EQ(flips, trigger ? 5 : 2);
    }
    ControllerRig rig;
    rig.controller.toggle = true;
    // Sets the parameter in two steps, as a host does: first the value, then the position of its
    // ramp.
    rig.plugin.a.SetNormalizedChecked(0.5);
    rig.plugin.a.SetNormalized(0.5);
    rig.Send(0xB0, 1, 127);
    EXPECT_EQ(rig.plugin.a.GetValue(), 0.0) << "a target at 0.5 goes to 0";
}

TEST(YMIDIControllerTests, TriggerQueuesItsOwnRelease) {
    for (const int32_t source : {20, 132}) {
        ControllerRig rig;
        rig.controller.trigger = true;
        rig.controller.value.Member().SetValue(0.25);
        rig.controller.maxValue.Member().SetValue(0.75);
        rig.controller.controller.SetNormalizedChecked(source / 150.0);
        if (source == 20)
            rig.Send(0xB3, 20, 102);
        else
            rig.Send(0x93, 60, 100);
        // A trigger goes to maxValue whatever the strength. Mapped onto 0.25 to 0.75 instead, data
        // byte 102 would be 101 / 126, about 0.8, and A would land near 0.65.
        EXPECT_EQ(rig.plugin.a.GetValue(), 0.75) << source;
        const YMIDIQueue& queue = rig.plugin.GetMIDIQueue();
        ASSERT_EQ(queue.Count(), 1) << source;
        EXPECT_EQ(queue[0].bytes[0], 0xB3);
        // The release has the form of a control change for the note source too. 132 does not fit
        // the seven bits of a MIDI data byte, so this message makes sense only inside the plug-in.
        EXPECT_EQ(queue[0].bytes[1], source);
        EXPECT_EQ(queue[0].bytes[2], 0);
        // The release comes back 1024 samples later, the key still held.
        rig.host.Process(1000);
        // 1000 samples fall short of the 1024 and the next 100 pass them, so the two blocks
        // bracket the release.
        EXPECT_EQ(rig.plugin.a.GetValue(), 0.75) << source;
        rig.host.Process(100);
        EXPECT_EQ(rig.plugin.a.GetValue(), 0.25) << source;
    }
}

// The low four bits of the status byte are the channel counted from 0, so 0xB5 is channel 5. Once
// a note-on has come in on channel 2, a controller open to every channel listens to that one alone
// until singleChannel is switched off.
TEST(YMIDIControllerTests, AnyChannelControllersFollowTheLatestNoteOn) {
    ControllerRig rig;
    rig.controller.interpolated = false;
    rig.Send(0xB5, 1, 127); // before any note: every channel
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0);
    rig.Send(0x92, 60, 100);
    rig.Send(0xB5, 1, 0);
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0) << "channel 5 is not the note's";
    rig.Send(0xB2, 1, 0);
    EXPECT_EQ(rig.plugin.a.GetValue(), 0.0);
    rig.midi.singleChannel = false;
    rig.Send(0xB5, 1, 127);
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0);
    rig.controller.channel = 5;
    rig.Send(0xB5, 1, 0);
    EXPECT_EQ(rig.plugin.a.GetValue(), 1.0) << "setting 5 is channel index 4";
    rig.Send(0xB4, 1, 0);
    EXPECT_EQ(rig.plugin.a.GetValue(), 0.0);
}

TEST(YMIDIControllerTests, SettingsEditedBetweenBlocksApplyFromTheNextBlock) {
    ControllerRig rig;
    rig.controller.interpolated = false;
    YMIDIController& c = rig.controller;
    struct Case {
        const char* edit;
        uint8_t cc, value;
        double a;
    };
    // The rows share one rig and must run in this order, since a row that expects no change
    // expects the value the row before it left. "disabled" sends 0 and still finds the 1.0 of the
    // first row.
    for (const Case& k :
         {Case{"enabled", 1, 127, 1.0}, Case{"disabled", 1, 0, 1.0}, Case{"enabled", 1, 0, 0.0},
          Case{"source 7", 1, 127, 0.0}, Case{"source 7", 7, 127, 1.0}, Case{"Main 2 for 2", 2, 0, 0.0},
          Case{"Main 2 for 5", 2, 127, 0.0}, Case{"Main 2 for 5", 5, 127, 1.0},
          Case{"controllers off", 5, 0, 1.0}}) {
        const std::string edit = k.edit;
        rig.midi.controllersEnabled = edit != "controllers off";
        c.enabled.SetOn(edit != "disabled");
        if (edit == "source 7") c.controller.Member().SelectStep(7);
        if (edit.starts_with("Main")) {
            // Entry 135 is "Main 1" and 150 is "Main 16", so 136 is "Main 2", whose number is read
            // from mainControllers[1].
            c.controller.Member().SelectStep(136);
            rig.midi.mainControllers[1] = edit == "Main 2 for 2" ? 2 : 5;
        }
        rig.Play(0xB0, k.cc, k.value);
        EXPECT_EQ(rig.plugin.a.GetValue(), k.a) << k.edit << " cc " << int(k.cc);
        // A block whose only event comes late: the edit of the next case
        // still counts from the first sample of the block after it.
        rig.Play(0xB0, 100, 0, 40);
    }
}

TEST(YMIDIControllerTests, AControllerSwitchingAnotherActsWithinTheSameEvent) {
    // The first controller drives the second's Enabled; both listen to CC 20.
    ControllerRig rig;
    YMIDIController& second = *rig.midi.GetController(1);
    const int32_t switchIndex = rig.plugin.GetHostTable().GetParameterIndex(&second.enabled);
    ASSERT_GE(switchIndex, 0);
    rig.controller.targetIndex = switchIndex;
    rig.controller.interpolated = false;
    second.targetIndex = rig.plugin.GetHostTable().GetParameterIndex(&rig.plugin.a);
    second.interpolated = false;
    for (YMIDIController* c : {&rig.controller, &second}) c->controller.Member().SelectStep(20);
    struct Case {
        uint8_t value;
        bool secondOn;
        double a;
    };
    // Switched on, the second takes the same value; switched off, it leaves A.
    for (const Case& k : {Case{127, true, 1.0}, Case{0, false, 0.5}, Case{127, true, 1.0}}) {
        // A goes back to 0.5 before each case, so the result shows whether the second controller
        // acted. With value 0 the first switches it off before its turn and A stays at 0.5; in the
        // opposite order A would drop to 0.
        rig.plugin.a.SetNormalizedChecked(0.5);
        rig.plugin.a.SetNormalized(0.5);
        rig.Play(0xB0, 20, k.value, 7);
        EXPECT_EQ(second.enabled.IsOn(), k.secondOn) << int(k.value);
        EXPECT_EQ(rig.plugin.a.GetValue(), k.a) << int(k.value);
    }
}
