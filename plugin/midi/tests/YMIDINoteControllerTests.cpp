/*
 * Checks how note controllers turn keys, note-offs and pitch bend into the value of one target
 * parameter. The key mapping is tested on a bare controller; the button modes and the bend need a
 * started plug-in, since they depend on messages that follow each other. The rig switches note
 * controllers on for the whole plug-in, enables the first and points it at A.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YMIDINoteControllerTestsDetail {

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

// A started plug-in with note controllers on; the first targets A.
struct Rig {
    Rig() : controller(Start()) {
        // Both this switch and the controller's own must be on; the last check in this file turns
        // this one off and expects notes to do nothing.
        midi.noteControllersEnabled = true;
        controller.enabled.SetOn(true);
        controller.targetIndex = plugin.GetHostTable().GetParameterIndex(&plugin.a);
        EXPECT_GE(controller.targetIndex, 0);
    }
    void Send(uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t message[3] = {status, data1, data2};
        midi.ProcessMIDIEvent(0, message);
    }
    double A() const { return plugin.a.GetValue(); }
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    YPluginMIDI& midi = plugin.GetMIDI();
    YMIDINoteController& controller;

private:
    YMIDINoteController& Start() {
        EXPECT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
        return *midi.GetNoteController(0);
    }
};

} // namespace YMIDINoteControllerTestsDetail

using NoteRig = YMIDINoteControllerTestsDetail::Rig;

TEST(YMIDINoteControllerTests, KeyModesMapKeysOntoTheRange) {
    YMIDINoteController c(nullptr, 0);
    struct Case {
        int32_t mode, min, max, shift;
        bool fonr;
        int32_t key;
        bool accepted;
        double d;
    };
    // Key 69 is 440 Hz. Over the full key range the rows expect a span of 20 Hz to 20 kHz:
    // log10(440 / 20) / 3 in mode 3 and (440 - 20) / 19980 in mode 2. A range of 48 to 72 puts key
    // 60 at 12 / 24 = 0.5, and a shift of 12 moves key 54 to 18 / 24 = 0.75; mode 0 ignores the
    // shift. Mode 1 looks at the octave only, so key 66 is 6 / 11. A range of one key gives 0.
    for (const Case& k :
         {Case{3, 0, 127, 0, false, 69, true, std::log10(22.0) / 3},
          Case{2, 0, 127, 0, false, 69, true, 420.0 / 19980}, Case{3, 48, 72, 0, false, 60, true, 0.5},
          Case{3, 48, 72, 0, false, 40, false, 0}, Case{3, 48, 72, 0, true, 40, true, 0},
          Case{3, 48, 72, 12, false, 54, true, 0.75}, Case{0, 36, 84, 0, false, 60, true, 0.5},
          Case{0, 36, 84, 12, false, 60, true, 0.5}, Case{0, 36, 84, 0, false, 30, false, 0},
          Case{0, 36, 84, 0, true, 30, true, 0}, Case{1, 0, 127, 0, false, 60, true, 0},
          Case{1, 0, 127, 0, false, 71, true, 1}, Case{1, 0, 127, 0, false, 66, true, 6.0 / 11},
          Case{0, 50, 50, 0, false, 50, true, 0}}) {
        c.mode = k.mode;
        c.noteMin = k.min;
        c.noteMax = k.max;
        c.shift.Member().SetValue(k.shift);
        c.fonr = k.fonr;
        // No mapping gives -1, so an accepted key that left the result unwritten would fail. For a
        // refused key the result is not looked at.
        double out = -1;
        EXPECT_EQ(c.GetNoteValue(k.key, 0, out), k.accepted) << k.mode << " " << k.key;
        if (k.accepted) {
            EXPECT_NEAR(out, k.d, 1e-12) << k.mode << " " << k.key;
        }
    }
    c.Reset();
    EXPECT_EQ(c.mode, YMIDINoteController::kLogarithmic);
    EXPECT_EQ(c.note, 48);
    EXPECT_EQ(c.shift.GetValue(), 0);
    EXPECT_STREQ(YMIDINoteController::ModeText(5), "On/Off (all octaves)");
}

TEST(YMIDINoteControllerTests, ButtonModesActOnTheirKeys) {
    {
        NoteRig rig;
        rig.controller.mode = YMIDINoteController::kOnOff;
        rig.controller.maxValue.Member().SetValue(0.9);
        rig.controller.value.Member().SetValue(0.1);
        rig.Send(0x90, 60, 100);
        EXPECT_EQ(rig.A(), 0.0) << "another key";
        rig.Send(0x90, 48, 100);
        EXPECT_EQ(rig.A(), 0.9);
        rig.Send(0x80, 48, 0);
        EXPECT_EQ(rig.A(), 0.1);
        rig.controller.mode = YMIDINoteController::kOnOffAllOctaves;
        // Key 72 lies two octaves above the controller's default note 48, so only the mode for all
        // octaves reacts to it.
        rig.Send(0x90, 72, 100);
        EXPECT_EQ(rig.A(), 0.9);
    }
    {
        NoteRig rig;
        rig.controller.mode = YMIDINoteController::kSwitch;
        // Only the note-on flips the switch. If the note-off did so too, each pair would end where
        // it began.
        const double expected[] = {1.0, 0.0, 1.0};
        for (const double x : expected) {
            rig.Send(0x90, 48, 100);
            rig.Send(0x80, 48, 100);
            // The switch reads the target's current value: the ramp ends.
            rig.plugin.a.SyncCurrentValue();
            EXPECT_EQ(rig.A(), x);
        }
    }
    {
        NoteRig rig;
        rig.controller.mode = YMIDINoteController::kVelocityOff;
        rig.Send(0x90, 60, 127);
        EXPECT_EQ(rig.A(), 0.0) << "mode 10 ignores note-ons";
        rig.Send(0x80, 60, 127);
        EXPECT_EQ(rig.A(), 1.0);
        rig.Send(0x90, 60, 0); // a note-off of velocity 0
        EXPECT_EQ(rig.A(), 0.0);
    }
}

TEST(YMIDINoteControllerTests, PitchBendGlidesOnlyWhileAKeyIsHeld) {
    NoteRig rig;
    rig.controller.noteMin = 48;
    rig.controller.noteMax = 72;
    rig.Send(0xE0, 0, 0);
    EXPECT_EQ(rig.A(), 0.0) << "no key held";
    // Brings the bend back to rest, so that key 60 is first mapped without it.
    rig.Send(0xE0, 0, 64);
    rig.Send(0x90, 60, 100);
    EXPECT_NEAR(rig.A(), 0.5, 1e-12);
    rig.Send(0xE0, 0, 0); // bend -1 semitone
    // The bend lowers key 60 to 59, and (59 - 48) / 24 = 11 / 24.
    EXPECT_NEAR(rig.A(), 11.0 / 24, 1e-12);
    rig.Send(0x80, 60, 0);
    rig.Send(0x80, 60, 0); // unbalanced: the count goes below 0
    // Were a key still counted as held, this bend of almost one semitone up would move A to about
    // 13 / 24. A count below 0 has to read as no key held.
    rig.Send(0xE0, 127, 127);
    EXPECT_NEAR(rig.A(), 11.0 / 24, 1e-12);
    rig.midi.noteControllersEnabled = false;
    rig.Send(0x90, 72, 100);
    EXPECT_NEAR(rig.A(), 11.0 / 24, 1e-12) << "off: notes leave the note controllers alone";
}
