// MIDI control across threads: the audio thread automates a multiparameter
// and plays control changes, notes and bends into controllers and note
// controllers, while the UI thread edits links, loads presets and states
// that replace the controllers, and saves the state. Meant to run under
// ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginMIDIThreadTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.multiParameterCount = 2;
        options.midiControllerCount = 4;
    }
    // Gives the host index of the row with this name, or -1 if there is none.
    int32_t Row(const char* name) {
        for (const auto& entry : GetHostTable().GetEntries())
            if (entry->idName == YString::ConstructAnsi(name)) return entry->index;
        return -1;
    }
    Real a{this, "A"};
    Real b{this, "B"};
    Real c{this, "C"};
};

void Schedule(Plugin& plugin, int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t message[4] = {status, data1, data2, 0};
    plugin.ScheduleMIDIEvent(offset, message);
}

} // namespace YPluginMIDIThreadTestsDetail

TEST(YPluginMIDIThreadTests, ControllerLoadsAndLinkEditsRaceFreeWithMIDIAndAutomation) {
    using namespace YPluginMIDIThreadTestsDetail;
    YTestHostAdapter adapter;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(adapter.Start(&plugin, 48000.0, 2, 2, 256));
    for (int32_t ch = 0; ch < 2; ++ch) std::fill(adapter.Input(ch).begin(), adapter.Input(ch).end(), 0.25f);

    // Controller 0 follows the modulation wheel onto A, controller 1 is a
    // trigger of the notes onto B, note controller 0 maps keys onto C, and
    // multiparameter 0 glides onto B.
    YPluginMIDI& midi = plugin.GetMIDI();
    midi.noteControllersEnabled = true;
    YMIDIController& wheel = *midi.GetController(0);
    wheel.enabled.SetOn(true);
    wheel.parameterName = YString("A");
    YMIDIController& trigger = *midi.GetController(1);
    trigger.enabled.SetOn(true);
    trigger.parameterName = YString("B");
    trigger.controller.Member().SelectStep(YPluginMIDI::kFirstNoteSource + 2);
    trigger.trigger = true;
    YMIDINoteController& keys = *midi.GetNoteController(0);
    keys.enabled.SetOn(true);
    keys.parameterName = YString("C");
    keys.mode = YMIDINoteController::kLinear;
    YMultiParameter& glide = *plugin.GetMultiParameters().Get(0);
    glide.Controls().GetSpeedParameter().Member().SetValue(5);
    glide.AddLink().SetParameterName(YString("B"));
    // Filled while no audio runs yet, so it holds the complete set-up above and gives the loop a
    // known state to return to.
    YXMLItem state(YString("Plugin"));
    {
        YXMLStore write{YXMLStore::kWriting, &state};
        ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    }
    YXMLItem preset(YString("Plugin"));
    {
        YXMLStore write{YXMLStore::kWriting, &preset};
        ASSERT_TRUE(plugin.GetStateStore().StoreLock(write));
    }
    // Both items are written from the same set-up, and this flag makes the second one load as a
    // preset. It is set once here, so the loop can switch between the two loads without changing
    // an item.
    preset.SetFlags(kStoreRootPreset);
    {
        // Loads the state once before the audio thread exists, so the first blocks already run on
        // loaded controllers and links.
        YXMLStore read{0, &state};
        ASSERT_TRUE(plugin.GetStateStore().StoreLock(read));
    }
    // Looked up before the thread starts, so the audio callback uses a plain index and does not
    // walk the host table.
    const int32_t valueRow = plugin.Row("Param 1");
    ASSERT_GE(valueRow, 0);

    // The callback refers to local variables of this test, so those must outlive the thread. It
    // queues its messages before each block, and the last offset, 20, fits into the smallest
    // block.
    YAudioThread audio(
        [&](int32_t block) {
            const uint8_t step = uint8_t(block % 128);
            Schedule(plugin, 0, 0xB0, 1, step);
            // Keys run from 36 to 83, and the note-off at offset 20 uses the same key, so each
            // note ends within its own block.
            Schedule(plugin, 3, 0x90, uint8_t(36 + block % 48), 100);
            Schedule(plugin, 9, 0xE0, 0, step);
            Schedule(plugin, 20, 0x80, uint8_t(36 + block % 48), 0);
            plugin.SetParameterFromHost(5, valueRow, (block % 100) / 100.0);
            // Block sizes run from 64 to 255 and stay below the maximum of 256 given to Start.
            adapter.Process(64 + block % 192);
        },
        1500);
    int32_t edits = 0;
    // Blocks run until the edits stop, so that every edit meets them.
    while (edits == 0 || audio.GetBlockCount() < 1500) {
        {
            // Adding, naming, resolving and removing happen under one hold of the item lock, so
            // the edit is a single step for whoever else takes that lock. It is released before
            // the save and the loads below.
            YScopedLock hold(glide.GetItemLock());
            YParameterLink& link = glide.AddLink();
            // A and C are also driven by the wheel and the note controller, so a parameter can
            // have several writers at the same time.
            link.SetParameterName(YString(edits % 2 ? "A" : "C"));
            link.ResolveTarget();
            // With at least four links, index 1 is neither the first link nor the one just added,
            // so both of them stay and the list remains short.
            if (glide.GetLinkCount() > 3) glide.RemoveLink(1);
        }
        YXMLItem saved(YString("Plugin"));
        YXMLStore write{YXMLStore::kWriting, &saved};
        EXPECT_TRUE(plugin.GetStateStore().StoreLock(write));
        // Even rounds load the full state and odd rounds the preset, so both kinds of load meet
        // running blocks.
        YXMLStore load{0, edits % 2 ? &preset : &state};
        EXPECT_TRUE(plugin.GetStateStore().StoreLock(load));
        ++edits;
    }
    // The audio has to stop first, so that the values below are read while nothing writes them.
    EXPECT_GE(audio.Stop(), 1500);
    EXPECT_GT(edits, 0);
    // The final values depend on how the threads happened to interleave, so only finite numbers
    // within the range can be expected.
    for (Real* target : {&plugin.a, &plugin.b, &plugin.c})
        EXPECT_TRUE(std::isfinite(target->GetValue()) && target->GetValue() >= 0 && target->GetValue() <= 1);
    // Fetched again instead of using `wheel`, which was taken before the loads replaced the
    // controllers.
    EXPECT_EQ(midi.GetController(0)->parameterName, "A");
}
