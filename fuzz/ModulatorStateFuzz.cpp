// Reads a plug-in state with modulators ("LFOs": settings of every mode,
// (re)trigger settings, waveform, host synchronisation, the follower's
// advanced settings, links) from hostile bytes into a started
// plug-in, then processes a block. Whatever the tree says, the load fails
// only with a YException, the loaded settings stay within their ranges, the
// block's output and the link target stay finite, and the state written
// after the load reads back and writes to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzAllocationStacks.h"
#include "fuzz/FuzzTree.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace ModulatorStateFuzzDetail {

constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0.5), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// Two modulators with the side-chain and feedback channels in use, and one
// target that short fuzz texts can name. Each host row costs every load its
// share of the table rebuild, so the set-up has one or two of each kind of
// row where more would only repeat them: the first modulator makes every
// waveform part a parameter and the second none (both forms of the
// waveform's load stay in reach), with two MIDI controllers and one
// multiparameter.
struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 2;
        options.midiControllerCount = 2;
        options.multiParameterCount = 1;
        AllowModulatorFeedbackChannels(true);
    }
    void SetupChannels() override {
        if (GetModulatorCount() == 0) {
            CreateModulators(1);
            options.modulatorShapeFeatures = {.stepSequencer = false,
                                              .customShape = false,
                                              .shapeTransformations = false,
                                              .shapeHarmonics = false,
                                              .harmonics = false};
        }
        YModulatorPlugin::SetupChannels();
    }
    Real a{this, "A"};
};

struct Instance {
    Instance() {
        plugin = new Plugin;
        Check(host.Start(plugin, 48000, 2, 2, kBlock));
    }
    YTestHostAdapter host;
    Plugin* plugin = nullptr;
};

bool Read(Plugin& plugin, YXMLItem& tree) {
    YXMLStore store{0, &tree};
    try {
        return plugin.GetStateStore().StoreLock(store);
    } catch (...) {
        std::abort();
    }
}

void Write(Plugin& plugin, YXMLItem& tree) {
    YXMLStore store{YXMLStore::kWriting, &tree};
    Check(plugin.GetStateStore().StoreLock(store));
}

void CheckInRange(const YRangedParameter& parameter) {
    const YValue& member = parameter.Member();
    Check(parameter.GetValue() >= member.GetMin() && parameter.GetValue() <= member.GetMax());
}

void CheckRanges(YLFO& lfo) {
    const YLFO::Settings& settings = lfo.GetSettings();
    Check(settings.mode >= 0 && settings.mode < YLFO::kModeCount);
    Check(std::isfinite(settings.oscillator.frequency.GetValue()));
    Check(settings.oscillator.phaseSyncGroup >= 0 && settings.oscillator.phaseSyncGroup <= 4);
    Check(settings.feedbackChannel >= 0 && settings.feedbackChannel <= YFeedbackChannels::kChannelCount);
    Check(lfo.channel >= 0 && lfo.channel <= 16);
    Check(lfo.minNote >= 0 && lfo.maxNote <= 127);
    Check(lfo.YMIDIResetSettings::phase >= 0 && lfo.YMIDIResetSettings::phase <= 1);
    Check(settings.envelope.midiChannel >= 0 && settings.envelope.midiChannel <= 16);
    Check(settings.envelope.midiNoteMin >= 0 && settings.envelope.midiNoteMax <= 127);
    Check(settings.envelope.actionOn >= 0 && settings.envelope.actionOn < YLFO::kGateActionCount);
    Check(settings.pitch.fftSize.GetValue() >= YLFO::PitchGroup::kMinFFTSize &&
          settings.pitch.fftSize.GetValue() <= YLFO::PitchGroup::kMaxFFTSize);
    for (const YRangedParameter* parameter :
         {static_cast<const YRangedParameter*>(&settings.follower.attack),
          static_cast<const YRangedParameter*>(&settings.follower.levelMin),
          static_cast<const YRangedParameter*>(&settings.follower.bandpassMin),
          static_cast<const YRangedParameter*>(&settings.envelope.thresholdOn),
          static_cast<const YRangedParameter*>(&settings.envelope.bandpassMax),
          static_cast<const YRangedParameter*>(&settings.random.speed),
          static_cast<const YRangedParameter*>(&settings.pitch.minFrequency),
          static_cast<const YRangedParameter*>(&settings.pitch.shiftCents)})
        CheckInRange(*parameter);
    const YHostSync& sync = *settings.oscillator.hostSync;
    Check(sync.length.GetIndex() >= 0 && sync.length.GetIndex() < YHostSync::kLengthCount);
    Check(sync.type.GetIndex() >= 0 && sync.type.GetIndex() < YHostSync::kTypeCount);
    Check(sync.count.GetValue() >= 1 && sync.count.GetValue() <= YHostSync::kMaxCount);
    Check(std::isfinite(sync.GetSyncRate()) && sync.GetSyncRate() > 0);
    CheckInRange(sync.phase);
    if (const YFollowerDetector* unit = settings.detection.detector.Get()) {
        const YFollowerSettings& s = unit->GetSettings();
        for (double time : {s.Attack, s.Release, s.ReleaseMin, s.PeakHold, s.RMSLength})
            Check(time >= 0 && time <= YFollowerSettings::kLongestTime);
        Check(s.AttackMode >= 0 && s.AttackMode < YFollowerSettings::kShapeCount);
        Check(s.ReleaseMode >= 0 && s.ReleaseMode < YFollowerSettings::kShapeCount);
        Check(unit->sideChainMinF >= 20 && unit->sideChainMaxF <= 20000);
        Check(unit->sideChainGain >= 0 && unit->sideChainGain <= 1000);
    }
    for (int32_t i = 0; i < lfo.GetLinkCount(); ++i) {
        const double backup = lfo.GetParameterLink(i)->savedTargetValue;
        Check(backup == -1 || (backup >= 0 && backup <= 1));
    }
}

// Two instances made once and reused: making and destroying a plug-in costs
// far more than a load. An accepted state is followed by a load of the state
// a fresh instance writes, so that nothing of it is left for the next input;
// a refused one leaves the instance as it was. Most inputs load to a state
// an earlier one already led to, and the round trip from a fresh instance
// depends on the written state alone: each written state makes its round
// trip once (a finding still reproduces from its input alone).
struct Shared {
    Shared() {
        YXMLItem tree(YString("Plugin"));
        Write(*first.plugin, tree);
        YMemoryStream bytes;
        YXMLDocument::Save(tree, bytes, true);
        fresh.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    }
    void Reset(Instance& instance) {
        YXMLItem tree;
        LoadFuzzTree(fresh.data(), fresh.size(), tree);
        Check(Read(*instance.plugin, tree));
    }
    // True for a written state whose round trip ran before.
    bool SeenBefore(const YXMLItem& written) {
        YMemoryStream bytes;
        YXMLDocument::Save(written, bytes, false);
        const std::string_view text(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
        return !roundTripped.insert(std::hash<std::string_view>{}(text)).second;
    }
    Instance first, second;
    // Kept as bytes: the process ends without destroying this.
    std::vector<uint8_t> fresh;
    std::unordered_set<size_t> roundTripped;
};

Shared& Instances() {
    // Never destroyed: the process ends with it.
    static Shared* shared = new Shared;
    return *shared;
}

} // namespace ModulatorStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ModulatorStateFuzzDetail;
    SetWarningBoxHook(&Quiet);
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    Shared& shared = Instances();
    Instance& first = shared.first;
    const bool loaded = Read(*first.plugin, tree);
    for (int32_t i = 0; i < first.plugin->GetModulatorCount(); ++i)
        CheckRanges(*first.plugin->GetModulator(i));
    for (int32_t c = 0; c < 2; ++c)
        for (float& sample : first.host.Input(c)) sample = 0.25f;
    first.host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : first.host.Output(c)) Check(std::isfinite(sample));
    Check(std::isfinite(first.plugin->a.GetValue()) && std::isfinite(first.plugin->a.GetCurrentValue()));
    if (!loaded) return 0;

    YXMLItem written(YString("Plugin"));
    Write(*first.plugin, written);
    if (shared.SeenBefore(written)) {
        shared.Reset(first);
        return 0;
    }
    Instance& second = shared.second;
    shared.Reset(second);
    Check(Read(*second.plugin, written));
    YXMLItem again(YString("Plugin"));
    Write(*second.plugin, again);
    // The modulators' own state saves as it was loaded; their links' targets
    // move with each instance's phase and random draws.
    const bool withModulators = written.HasSubItem(YString("LFOs"));
    YXMLItem* writtenModulators = withModulators ? &written.GetSubItem() : nullptr;
    Check(again.HasSubItem(YString("LFOs")) == withModulators);
    if (withModulators) Check(writtenModulators->Compare(again.GetSubItem()) == 0);
    shared.Reset(first);
    return 0;
}
