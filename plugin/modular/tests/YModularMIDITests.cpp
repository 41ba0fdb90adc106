// MIDI through the modular plug-in to its modules: the plan's MIDI selection
// of each processor, the processor's triggers between the owner's MIDI part
// and the module's, and the owner's sustain pedal as voices see it.

#include <gtest/gtest.h>

#include "plugin/modular/tests/YModularTestPlugins.h"

namespace YModularMIDITestsDetail {

using YModularTestPlugins::MIDIKind;
using YModularTestPlugins::MIDIModule;
using YModularTestPlugins::Modular;
using Processor = YAudioPluginModular::Processor;

// One MIDI module at bus 0, level 0, behind a host.
struct Grid {
    Grid() {
        modular = new Modular;
        EXPECT_TRUE(host.Start(modular, 48000, 2, 2, 64));
        processor = &modular->Place(0, 0, MIDIKind());
        modular->RebuildRouting();
    }
    MIDIModule& Module() { return static_cast<MIDIModule&>(*processor->plugin); }
    // An event for the owner, played with the next block.
    void Send(uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t bytes[4] = {status, data1, data2, 0};
        modular->ScheduleMIDIEvent(0, bytes);
        host.Process(64);
    }

    YTestHostAdapter host;
    Modular* modular = nullptr;
    Processor* processor = nullptr;
};

} // namespace YModularMIDITestsDetail

using namespace YModularMIDITestsDetail;

TEST(YModularMIDITests, AModuleHearsTheOwnersNotesAsItsProcessorSelectsThem) {
    struct Case {
        const char* what;
        bool input;
        int32_t channel, noteMin, noteMax;
        uint8_t eventChannel, note;
        bool heard;
    };
    const Case cases[] = {
        {"any channel", true, 0, 0, 127, 4, 60, true},
        {"its channel (MIDI channel 2)", true, 2, 0, 127, 1, 60, true},
        {"another channel", true, 2, 0, 127, 0, 60, false},
        {"below the range", true, 0, 60, 72, 0, 59, false},
        {"top of the range", true, 0, 60, 72, 0, 72, true},
        {"MIDI input off", false, 0, 0, 127, 0, 60, false},
    };
    for (const Case& c : cases) {
        Grid grid;
        Processor& p = *grid.processor;
        p.Selection().enableMIDIInput = c.input;
        p.Selection().midiChannel = c.channel;
        p.Selection().noteMin = c.noteMin;
        p.Selection().noteMax = c.noteMax;
        grid.modular->RebuildRouting();
        grid.Send(uint8_t(0x90 | c.eventChannel), c.note, 100);
        EXPECT_EQ(grid.modular->GetMIDI().NoteState().ActiveCount(c.eventChannel, c.note), 1) << c.what;
        EXPECT_EQ(grid.Module().Sounding(c.eventChannel, c.note), c.heard ? 1 : 0) << c.what;
        grid.Send(uint8_t(0x80 | c.eventChannel), c.note, 0);
        EXPECT_EQ(grid.Module().Sounding(c.eventChannel, c.note), 0) << c.what;
    }
}

TEST(YModularMIDITests, TheProcessorsTriggersStandBetweenTheOwnerAndItsModule) {
    Grid grid;
    Processor& p = *grid.processor;
    // Note-ons kept from the module; the sustain pedal plays note 60 instead.
    p.Triggers().triggerNoteOn = false;
    p.Triggers().triggerSustainOn = true;
    grid.Send(0x90, 64, 100);
    EXPECT_EQ(grid.Module().Sounding(0, 64), 0);
    EXPECT_FLOAT_EQ(grid.modular->GetNoteTable().Velocity(64), float(100.0 / 127.0)) << "the trigger saw it";
    grid.Send(0xB0, 64, 127);
    EXPECT_TRUE(grid.modular->GetMIDI().NoteState().IsSustainHeld()) << "the owner's MIDI part keeps the pedal";
    EXPECT_EQ(grid.Module().Sounding(0, 60), 1);
    grid.Send(0xB0, 64, 0);
    EXPECT_FALSE(grid.modular->GetMIDI().NoteState().IsSustainHeld());
    EXPECT_EQ(grid.Module().Sounding(0, 60), 0);

    // A processor that goes makes its module's MIDI part leave the owner's.
    const int32_t receivers = grid.modular->GetMIDI().GetReceiverCount();
    grid.modular->Place(0, 0, YModularTestPlugins::TestKinds().single);
    EXPECT_EQ(grid.modular->GetMIDI().GetReceiverCount(), receivers - 1);
    grid.Send(0x90, 61, 100);
}
