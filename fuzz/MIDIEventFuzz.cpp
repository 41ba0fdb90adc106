// Loads a plug-in's MIDI controllers, note controllers and arpeggiator from
// hostile bytes, then plays hostile MIDI into it with the arpeggiator on. The input is a two-byte length n,
// n bytes of settings tree (text or YBX) and then events of four bytes each
// (a sample offset and three message bytes). Whatever the bytes say, the
// load keeps every setting in its range, the controlled parameters stay
// finite and within 0..1, every generated note ends, and once
// written and read back the controllers and the arpeggiator write the same
// trees again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"

namespace MIDIEventFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// Eight controllers of each kind, two multiparameters and three targets
// named as short fuzz texts can.
struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.multiParameterCount = 2;
        options.midiControllerCount = 8;
        options.optionFlagsF |= YPluginOptions::F::kCreatesArpeggiator;
        options.CreateMultiParameters(2);
        Initialize();
        SetupChannels();
        RebuildParameterList(true);
    }
    Real a{this, "A"};
    Real b{this, "B"};
    Real c{this, "C"};
};

void Write(Plugin& plugin, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    plugin.GetMIDI().StoreControllers(store);
}

bool Read(Plugin& plugin, YXMLItem& item) {
    YXMLStore store{0, &item};
    try {
        plugin.GetMIDI().StoreControllers(store);
    } catch (const YException&) {
        return false;
    } catch (...) {
        std::abort();
    }
    return true;
}

bool StoreArp(Plugin& plugin, YXMLItem& item, uint8_t flags) {
    YXMLStore store{flags, &item};
    try {
        plugin.GetArpeggiator()->Store(store);
    } catch (const YException&) {
        return false;
    } catch (...) {
        std::abort();
    }
    return true;
}

void CheckArp(const YArp& arp) {
    Check(arp.steps.GetValue() >= 1 && arp.steps.GetValue() <= 32);
    Check(arp.octaves.GetValue() >= 1 && arp.octaves.GetValue() <= 5);
    Check(arp.sequenceLength.GetValue() >= 1 && arp.sequenceLength.GetValue() <= 32);
    Check(arp.bank.GetValue() >= 1 && arp.bank.GetValue() <= YArp::kBankCount);
    Check(arp.channel.GetValue() >= 0 && arp.channel.GetValue() <= 16);
    Check(arp.rate.GetIndex() >= 0 && arp.rate.GetIndex() < YArp::kRateCount);
    for (double v :
         {arp.noteLength.GetValue(), arp.shuffle.GetValue() / 2, (arp.tempo.GetValue() - 10) / 3190})
        Check(v >= 0 && v <= 1);
}

void CheckRanges(Plugin& plugin) {
    YPluginMIDI& midi = plugin.GetMIDI();
    for (int32_t i = 0; i < midi.GetControllerCount(); ++i) {
        const YMIDIController& c = *midi.GetController(i);
        Check(c.controller.GetIndex() >= 0 && c.controller.GetIndex() < YMIDIController::kSourceCount);
        Check(c.channel >= 0 && c.channel <= 16);
        Check(c.fullRange >= 0 && c.fullRange <= YMIDIController::kValueToMaxValue);
        for (double v : {c.value.GetValue(), c.maxValue.GetValue(), c.range.GetValue()})
            Check(v >= 0 && v <= 1);
        const YMIDINoteController& n = *midi.GetNoteController(i);
        Check(n.mode >= 0 && n.mode < YMIDINoteController::kModeCount);
        Check(n.channel >= 0 && n.channel <= 16);
        for (int32_t key : {n.note, n.noteMin, n.noteMax}) Check(key >= 0 && key <= 127);
        Check(n.shift.GetValue() >= -48 && n.shift.GetValue() <= 48);
    }
}

// Two plug-ins made once and reused: making and destroying one costs far
// more than a load. Each input first loads the controllers and the
// arpeggiator a fresh plug-in writes and resets the notes, so that nothing
// of the previous input is left.
struct Shared {
    Shared() {
        YXMLItem controllers(YString("Plugin"));
        Write(first, controllers);
        freshControllers = Bytes(controllers);
        YXMLItem arp(YString("Arp"));
        StoreArp(first, arp, YXMLStore::kWriting);
        freshArp = Bytes(arp);
    }
    static std::vector<uint8_t> Bytes(const YXMLItem& tree) {
        YMemoryStream bytes;
        YXMLDocument::Save(tree, bytes, true);
        return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    }
    // arpLoaded: an arpeggiator state was read into the plug-in since its
    // last reset (its 64 banks of grids take long to read again).
    Plugin& Reset(Plugin& plugin, bool& arpLoaded) {
        YXMLItem controllers;
        LoadFuzzTree(freshControllers.data(), freshControllers.size(), controllers);
        Check(Read(plugin, controllers));
        if (arpLoaded) {
            YXMLItem arp;
            LoadFuzzTree(freshArp.data(), freshArp.size(), arp);
            Check(StoreArp(plugin, arp, 0));
            arpLoaded = false;
        }
        YArp& arp = *plugin.GetArpeggiator();
        arp.enabled.SetOn(false);
        arp.hold.SetOn(false);
        arp.Reset();
        plugin.GetMIDI().noteControllersEnabled = false;
        plugin.GetMIDI().ResetAll();
        for (Real* target : {&plugin.a, &plugin.b, &plugin.c}) {
            target->SetNormalizedChecked(0);
            target->SetNormalized(0);
        }
        return plugin;
    }
    Plugin first, second;
    bool firstArpLoaded = false, secondArpLoaded = false;
    std::vector<uint8_t> freshControllers, freshArp;
};

Shared& Plugins() {
    // Never destroyed: the process ends with it.
    static Shared* shared = new Shared;
    return *shared;
}

} // namespace MIDIEventFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace MIDIEventFuzzDetail;
    if (size < 2) return 0;
    const size_t treeSize = std::min(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    YXMLItem tree;
    LoadFuzzTree(data + 2, treeSize, tree);

    Shared& shared = Plugins();
    Plugin& plugin = shared.Reset(shared.first, shared.firstArpLoaded);
    const bool complete = Read(plugin, tree);
    CheckRanges(plugin);
    YArp& arp = *plugin.GetArpeggiator();
    YXMLItem* arpItem = tree.FindSubItem(YString("Arp"));
    shared.firstArpLoaded = arpItem != nullptr;
    const bool arpComplete = arpItem && StoreArp(plugin, *arpItem, 0);
    CheckArp(arp);
    arp.enabled.SetOn(true);

    YPluginMIDI& midi = plugin.GetMIDI();
    midi.noteControllersEnabled = true;
    YArp::Clock clock;
    int32_t count = 0;
    for (size_t at = 2 + treeSize; at + 4 <= size; at += 4) {
        const uint8_t message[3] = {data[at + 1], data[at + 2], data[at + 3]};
        plugin.ProcessMIDIEvent(data[at] & 63, message);
        // Every fourth event a sub-block of the arpeggiator, the host
        // playing or not, at a tempo from the bytes.
        if (++count % 4 == 0) {
            clock.hostPlaying = data[at] & 64;
            clock.hostTempo = 20 + data[at + 3];
            clock.hostPosition += 64 * clock.hostTempo / 60 / clock.sampleRate;
            if (data[at] & 128) clock.hostPosition -= 2;
            arp.Process(64, clock);
        }
    }
    // Long enough for the longest note (8 steps of 1/4 at 20 bpm) to end.
    arp.hold.SetOn(true);
    for (int32_t key = 0; key < 128; ++key)
        if (arp.GetHeldCount(key) > 0) {
            YMIDINoteEvent press;
            press.key = int8_t(key);
            press.kind = YMIDINoteEvent::kNoteOn;
            arp.ProcessNote(press);
        }
    clock.hostPlaying = false;
    for (int32_t i = 0; i < 400 && arp.GetPendingNoteOffCount() > 0; ++i) arp.Process(4096, clock);
    Check(arp.GetPendingNoteOffCount() == 0);
    midi.ResetAll();
    for (Real* target : {&plugin.a, &plugin.b, &plugin.c}) {
        Check(std::isfinite(target->GetValue()) && target->GetValue() >= 0 && target->GetValue() <= 1);
        Check(std::isfinite(target->GetCurrentValue()));
    }

    if (complete) {
        YXMLItem written(YString("Plugin"));
        Write(plugin, written);
        Plugin& second = shared.Reset(shared.second, shared.secondArpLoaded);
        Check(Read(second, written));
        YXMLItem again(YString("Plugin"));
        Write(second, again);
        Check(written.Compare(again) == 0);
    }
    if (arpComplete) {
        YXMLItem written(YString("Arp"));
        StoreArp(plugin, written, YXMLStore::kWriting);
        Plugin& second = shared.Reset(shared.second, shared.secondArpLoaded);
        shared.secondArpLoaded = true;
        Check(StoreArp(second, written, 0));
        YXMLItem again(YString("Arp"));
        StoreArp(second, again, YXMLStore::kWriting);
        Check(written.Compare(again) == 0);
    }
    return 0;
}
