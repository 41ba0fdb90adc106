/*
 * Reads and writes a modulator's settings as XML attributes, with one set of functions for both
 * directions: each helper asks the store whether it is writing, then either emits the member or
 * replaces it. StoreSettings handles the shape, the mode and the groups that belong to the mode,
 * while StoreParameters handles the on/off switch and the links. The mode has to be settled first,
 * because it decides which groups are stored; on a read, groups the mode does not use go back to
 * defaults through their Reset methods. Sub-elements are opened through a scoped wrapper, so
 * destruction order matters.
 */
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YParameterLink.h"
#include "plugin/midi/YValueStore.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YHostSync.h"
#include "plugin/modulators/YLFO.h"
#include "plugin/modulators/YModulatorPlugin.h"

namespace {

// Removes an element that ended up without attributes and sub-elements.
void DropIfEmpty(YXMLStore& parent, YXMLStore& child) {
    // The null test lets this run twice on the same child: StoreSettings drops "MIDIReset" itself,
    // and the SubStore destructor may come here again afterwards.
    if (child.item && child.item->GetAttributeCount() == 0 && child.item->GetSubItemCount() == 0) {
        parent.item->SubItems().Unlink(child.item, false);
        child.item = nullptr;
    }
}

// A sub-element fetched or added in both directions. One that a read had to
// add is taken out again, so that a load never leaves empty elements in the
// tree it read (the plug-in keeps that tree).
class SubStore : public YXMLStore {
public:
    SubStore(YXMLStore& parent, const char* name) : parent(parent) {
        // The child takes over the parent's flags, so that it works in the same mode as the
        // parent.
        flags = parent.flags;
        const YString text = YString::ConstructAnsi(name);
        // Asked before GetOrAddSubItem, after which the element exists in either case and the
        // answer would be lost.
        added = !parent.item->HasSubItem(text);
        item = &parent.item->GetOrAddSubItem(text);
    }
    // A copy would run the destructor's removal a second time on the same element.
    SubStore(const SubStore&) = delete;
    SubStore& operator=(const SubStore&) = delete;
    // Nested stores end innermost first, so an added "Meters2" is already gone when its
    // "AudioEnvelope" is tested for being empty. An element that was in the tree before stays,
    // even when empty, and a write keeps what it added.
    ~SubStore() {
        if (added && !IsWriting()) DropIfEmpty(parent, *this);
    }

private:
    // Held by reference: the parent store must outlive this one, because the destructor still
    // unlinks from it.
    YXMLStore& parent;
    bool added = false;
};

// Compares without regard to case, for the letters A to Z only; other bytes must match exactly.
// Both texts must also end together: "LINEAR" equals "linear", but "line" does not, since the
// keyword still has characters left.
bool SameText(const YString& text, const char* keyword) {
    const std::string bytes = text.ToUtf8();
    size_t i = 0;
    for (; keyword[i] && i < bytes.size(); ++i) {
        char a = bytes[i], b = keyword[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return !keyword[i] && i == bytes.size();
}

// An enumeration as the text of its value, always written; an empty or
// unknown text reads 0, an absent key the given value.
void StoreEnum(YXMLStore& store, const char* key, int32_t& value, const char* const* texts, int32_t count,
               int32_t absent) {
    const YHashedString hashed = YHashedString::Copied(key);
    if (store.IsWriting()) {
        YVariant text;
        // The clamp keeps a value outside the enumeration from indexing past the texts; it is
        // written as the nearest valid one. There must be at least one text.
        text.SetText(YString::ConstructAnsi(texts[std::clamp(value, 0, count - 1)]));
        store.item->SetAttribute(hashed, text);
        return;
    }
    if (!store.item->HasAttribute(hashed)) {
        value = absent;
        return;
    }
    // GetAttribute takes no key, so it depends on the HasAttribute call just before it. Keep the
    // two together, with no other lookup on the element in between.
    const YString text = store.item->GetAttribute().GetString();
    // Index 0 is both the first text and the result for no match, so the search can start at 1.
    value = 0;
    for (int32_t i = 1; i < count; ++i)
        if (SameText(text, texts[i])) value = i;
}

void StoreBool(YXMLStore& store, const char* key, bool& value, bool defaultValue) {
    StoreBoolValue(store, YString::ConstructAnsi(key), value, defaultValue);
}

// An integer with a default, held to low .. high when read.
void StoreInt(YXMLStore& store, const char* key, int32_t& value, int32_t defaultValue, int32_t low,
              int32_t high) {
    StoreIntValue(store, YString::ConstructAnsi(key), value, defaultValue);
    // std::clamp needs low <= high. That matters where the upper bound is computed, as for
    // "FeedbackChannel", whose limit is the plug-in's channel count.
    if (!store.IsWriting()) value = std::clamp(value, low, high);
}

// Here the caller fixes the stored default, so it can differ from the parameter's own one.
// Changing such a number changes what an element without the attribute loads as.
void StoreReal(YXMLStore& store, const char* key, YRangedParameter& parameter, double defaultValue) {
    StoreRealValue(store, YString::ConstructAnsi(key), parameter, defaultValue);
}

// A parameter's own default as its stored default.
void StoreReal(YXMLStore& store, const char* key, YRangedParameter& parameter) {
    StoreReal(store, key, parameter, parameter.Member().GetDefault());
}

void StoreSwitch(YXMLStore& store, const char* key, YBoolParameter& parameter) {
    // The switch is reached only through IsOn and SetOn, so a local carries the value; it goes
    // back only on a read, and a write leaves the parameter untouched.
    bool on = parameter.IsOn();
    StoreBool(store, key, on, parameter.GetDefault());
    if (!store.IsWriting()) parameter.SetOn(on);
}

void StoreInteger(YXMLStore& store, const char* key, YIntValueParameter& parameter) {
    YIntValue& member = parameter.Member();
    int32_t value = member.GetValue();
    // Default and limits come from the parameter itself, so narrowing its range also narrows what
    // a stored value can load as.
    StoreInt(store, key, value, member.GetDefault(), member.GetMin(), member.GetMax());
    if (!store.IsWriting()) member.SetValue(value);
}

// A frequency stored as log10 of Hz; read back snapped to an end within
// 1e-4 of it (in the stored form) and held to the range.
void StoreLogFrequency(YXMLStore& store, const char* key, YRangedParameter& parameter) {
    YValue& member = parameter.Member();
    const YHashedString hashed = YHashedString::Copied(key);
    if (store.IsWriting()) {
        // Compared in Hz, before the conversion. A value at its default leaves no attribute, and
        // the read then falls back to the same default.
        if (std::fabs(member.GetValue() - member.GetDefault()) < 1e-10) return;
        YVariant stored;
        // 1000 Hz is stored as 3. The value must be above zero for the logarithm to be finite.
        stored.SetDouble(std::log10(member.GetValue()));
        store.item->SetAttribute(hashed, stored);
        return;
    }
    double value = member.GetDefault();
    if (store.item->HasAttribute(hashed)) {
        const double stored = store.item->GetAttribute().GetDouble();
        // An infinite or undefined stored number keeps the default set above.
        if (std::isfinite(stored)) {
            value = std::pow(10.0, stored);
            // Rounding in the stored text would otherwise miss the end. With a minimum of 20 Hz,
            // whose logarithm is about 1.30103, a stored 1.3010 is only 0.00003 away and gives
            // exactly 20 instead of about 19.9986.
            if (std::fabs(stored - std::log10(member.GetMin())) < 1e-4) value = member.GetMin();
            if (std::fabs(stored - std::log10(member.GetMax())) < 1e-4) value = member.GetMax();
        }
    }
    // Also catches an overflow of the power: a stored 400 becomes infinity and ends at the
    // maximum.
    value = std::clamp(value, member.GetMin(), member.GetMax());
    member.SetValue(value);
    parameter.SetCurrentValue(value);
}

// The choice by the text of its item, written when not the default; an
// unknown text loads the first item.
void StoreChoice(YXMLStore& store, const char* key, YChoiceParameter& parameter, const char* const* texts,
                 int32_t count) {
    YChoiceValue& member = parameter.Member();
    const YHashedString hashed = YHashedString::Copied(key);
    const int32_t defaultIndex = member.GetDefaultIndex();
    if (store.IsWriting()) {
        const int32_t index = member.GetIndex();
        // An index without a text is left out like the default, so it loads as the default later.
        if (index == defaultIndex || index < 0 || index >= count) return;
        YVariant text;
        text.SetText(YString::ConstructAnsi(texts[index]));
        store.item->SetAttribute(hashed, text);
        return;
    }
    int32_t index = defaultIndex;
    if (store.item->HasAttribute(hashed)) {
        const YString text = store.item->GetAttribute().GetString();
        // An attribute that is present but unknown gives item 0, while a missing attribute keeps
        // the default index. The texts must therefore stand in the order of the choice's steps.
        index = 0;
        for (int32_t i = 0; i < count; ++i)
            if (SameText(text, texts[i])) {
                index = i;
                break;
            }
    }
    member.SelectStep(std::clamp(index, 0, count - 1));
    member.Clamp();
}

void ResetReal(YRangedParameter& parameter) {
    YValue& member = parameter.Member();
    // Uses the parameter's own default, held to its range, and sets the member and the current
    // value together so that the two agree.
    const double value = std::clamp(member.GetDefault(), member.GetMin(), member.GetMax());
    member.SetValue(value);
    parameter.SetCurrentValue(value);
}

void ResetInteger(YIntValueParameter& parameter) {
    YIntValue& member = parameter.Member();
    member.SetValue(std::clamp(member.GetDefault(), member.GetMin(), member.GetMax()));
}

// The times of the mode's detector: the gate's in "MIDI Envelope", else the follower's.
YFollowerSettings DetectionTimes(YLFO& lfo) {
    YFollowerSettings times;
    const bool midi = lfo.GetSettings().mode == YLFO::kMIDIEnvelope;
    YLFO::EnvelopeGroup& envelope = lfo.GetSettings().envelope;
    YLFO::FollowerGroup& follower = lfo.GetSettings().follower;
    times.Attack = (midi ? envelope.detectorAttack : follower.attack).GetValue();
    times.Release = (midi ? envelope.detectorRelease : follower.release).GetValue();
    times.RMSLength = (midi ? envelope.rmsLength : follower.rmsLength).GetValue();
    times.PeakHold = (midi ? envelope.detectorHold : follower.hold).GetValue();
    times.ReleaseTimeMode = midi ? envelope.releaseTimeMode : follower.releaseTimeMode;
    return times;
}

// The oscillator's "Frequency". The stored default is 0.1, not the
// parameter's 1.0; read unclamped, but a value that is not finite loads that
// default.
void StoreFrequency(YXMLStore& store, YFrequencyParameter& frequency) {
    YValue& member = frequency.Member();
    const YHashedString key = YHashedString::Copied("Frequency");
    if (store.IsWriting()) {
        // Measured against 0.1, not the parameter's default: an oscillator at 1.0 is therefore
        // written, as it would otherwise load as 0.1.
        if (std::fabs(member.GetValue() - 0.1) >= 1e-10) {
            YVariant stored;
            stored.SetDouble(member.GetValue());
            store.item->SetAttribute(key, stored);
        }
    } else {
        double value = store.item->HasAttribute(key) ? store.item->GetAttribute().GetDouble() : 0.1;
        if (!std::isfinite(value)) value = 0.1;
        member.SetValue(value);
    }
    // Runs in both directions. The current value is taken from the member first, and only then is
    // the ramp start synchronised.
    frequency.SetCurrentValue(member.GetValue());
    frequency.SyncRampStart();
}

// The level follower's settings in the "Envelope" element.
void StoreFollower(YXMLStore& env, YLFO::FollowerGroup& f) {
    StoreReal(env, "LFOModulation", f.lfoModulation, 0);
    StoreReal(env, "Attack", f.attack, 0.01);
    StoreReal(env, "Release", f.release, 0.1);
    StoreEnum(env, "ReleaseTimeMode", f.releaseTimeMode, YLFOTexts::kReleaseTimeModeTexts,
              YLFO::kReleaseTimeModeCount, YLFO::kManual);
    StoreReal(env, "Hold", f.hold, 0);
    StoreReal(env, "RMSLength", f.rmsLength, 0.01);
    StoreReal(env, "Delay", f.delay, 0);
    StoreBool(env, "Project", f.project, true);
    StoreReal(env, "PhaseShift", f.phase, 0.75);
    StoreReal(env, "IntervalSize", f.intervalSize, 0.5);
    StoreBool(env, "Maximize", f.maximize, false);
    StoreEnum(env, "FollowerMode", f.followerMode, YLFOTexts::kFollowerModeTexts, YLFO::kFollowerModeCount,
              YLFO::kLinear);
    StoreReal(env, "LevelMin", f.levelMin, -50);
    StoreReal(env, "LevelMax", f.levelMax, 0);
    StoreReal(env, "Threshold", f.threshold, 0.025);
    {
        // The braces end "Meters2" here, so that an element a read had to add is removed before
        // the band-pass settings are handled.
        SubStore meters(env, "Meters2");
        f.meters.Store(meters);
    }
    StoreLogFrequency(env, "BandPassMin", f.bandpassMin);
    StoreLogFrequency(env, "BandPassMax", f.bandpassMax);
    StoreReal(env, "BandPassQ", f.bandpassQ, 0.7071067811865476);
}

// The envelope mode's "MIDIEnvelope" and "AudioEnvelope" elements; the gate's
// settings with audio (ability 1 or 2).
void StoreEnvelope(YXMLStore& store, YLFO::EnvelopeGroup& e, int32_t ability) {
    SubStore midiEnvelope(store, "MIDIEnvelope");
    e.envelope.Store(midiEnvelope);
    StoreEnum(midiEnvelope, "ActionOn", e.actionOn, YLFOTexts::kGateActionTexts, YLFO::kGateActionCount,
              YLFO::kStartSingle);
    StoreEnum(midiEnvelope, "ActionOff", e.actionOff, YLFOTexts::kGateActionTexts, YLFO::kGateActionCount,
              YLFO::kStopSingle);
    // Channel 0 is allowed besides 1 to 16, so the range has 17 values; the note limits below
    // cover 0 to 127.
    StoreInt(midiEnvelope, "MIDIChannel", e.midiChannel, 0, 0, 16);
    StoreInt(midiEnvelope, "MIDINoteMin", e.midiNoteMin, 0, 0, 127);
    StoreInt(midiEnvelope, "MIDINoteMax", e.midiNoteMax, 127, 0, 127);
    SubStore audio(store, "AudioEnvelope");
    StoreReal(audio, "LFOModulation", e.lfoModulation, 0);
    StoreSwitch(audio, "Trigger", e.trigger);
    // Without audio these attributes are neither written nor read, and the members keep what they
    // hold. EnvelopeGroup::Reset leaves out the same members when its audio argument is false, so
    // the two lists must change together.
    if (ability >= 1) {
        StoreEnum(audio, "Threshold", e.source, YLFOTexts::kEnvelopeSourceTexts, YLFO::kEnvelopeSourceCount,
                  YLFO::kSourceAudio);
        StoreReal(audio, "ThresholdOn", e.thresholdOn);
        StoreReal(audio, "ThresholdOff", e.thresholdOff);
        StoreReal(audio, "Attack", e.detectorAttack);
        StoreReal(audio, "Release", e.detectorRelease);
        StoreEnum(audio, "ReleaseTimeMode", e.releaseTimeMode, YLFOTexts::kReleaseTimeModeTexts,
                  YLFO::kReleaseTimeModeCount, YLFO::kManual);
        StoreReal(audio, "Hold", e.detectorHold);
        StoreReal(audio, "RMSLength", e.rmsLength);
        StoreLogFrequency(audio, "BandPassMin", e.bandpassMin);
        StoreLogFrequency(audio, "BandPassMax", e.bandpassMax);
        StoreReal(audio, "BandPassQ", e.bandpassQ, 0.7071067811865476);
    }
    StoreBool(audio, "Project", e.project, true);
    StoreReal(audio, "PhaseShift", e.phase, 0.75);
    StoreReal(audio, "IntervalSize", e.intervalSize, 0.5);
    // Declared after the audio store and thus destroyed before it, which lets an added
    // "AudioEnvelope" that stays empty be removed as well.
    SubStore meters(audio, "Meters2");
    e.meters.Store(meters);
}

// The random mode's "Random" element.
void StoreRandom(YXMLStore& store, YLFO::RandomGroup& r) {
    SubStore rnd(store, "Random");
    StoreReal(rnd, "LFOModulation", r.lfoModulation, 0);
    StoreReal(rnd, "Speed", r.speed, 0);
    StoreReal(rnd, "Smoothness", r.smoothness, 1);
    StoreEnum(rnd, "Mode", r.randomMode, YLFOTexts::kRandomModeTexts, YLFO::kRandomModeCount, YLFO::kSmooth);
    StoreBool(rnd, "SyncToLFO", r.syncToLFO, false);
    StoreBool(rnd, "EachTargetDifferent", r.eachTargetDifferent, false);
    StoreBool(rnd, "Project", r.project, true);
    StoreReal(rnd, "PhaseShift", r.phase, 0.75);
    StoreReal(rnd, "IntervalSize", r.intervalSize, 0.5);
    StoreBool(rnd, "TrueRandom", r.trueRandom, false);
}

// The pitch mode's "Pitch" element.
void StorePitch(YXMLStore& store, YLFO::PitchGroup& p) {
    SubStore pt(store, "Pitch");
    StoreReal(pt, "LFOModulation", p.lfoModulation, 0);
    StoreInteger(pt, "ShiftOctaves", p.shiftOctaves);
    StoreInteger(pt, "ShiftSemitones", p.shiftSemitones);
    StoreReal(pt, "ShiftCents", p.shiftCents, 0);
    // The four frequency limits go through StoreReal, so unlike the band-pass limits they are
    // stored as the parameter holds them, without a conversion to log10.
    StoreReal(pt, "MinFrequency", p.minFrequency, 1.3010299956639813);
    StoreReal(pt, "MaxFrequency", p.maxFrequency, 4.301029995663981);
    StoreReal(pt, "MinFrequencyRec", p.minRecognizedFrequency, 1.6989700043360187);
    StoreReal(pt, "MaxFrequencyRec", p.maxRecognizedFrequency, 4.301029995663981);
    // The count must equal the number of texts in the table: StoreChoice indexes it up to this
    // bound.
    StoreChoice(pt, "PitchDetectionMode", p.detectionMode, YLFOTexts::kPitchDetectionModeTexts, 3);
    StoreReal(pt, "Stabilization", p.stabilization, 0);
    StoreReal(pt, "Speed", p.speed, 1);
    StoreReal(pt, "Threshold", p.threshold, 0);
    StoreReal(pt, "Accuracy", p.accuracy, 0.8);
    StoreInteger(pt, "FFTSize", p.fftSize);
    StoreBool(pt, "AutoTuneEnable", p.autoTuneEnable, false);
    StoreReal(pt, "AutoTuneSpeed", p.autoTuneSpeed, 0.5);
    StoreReal(pt, "AutoTuneDepth", p.autoTuneDepth, 0.5);
}

} // namespace

void YLFO::FollowerGroup::Reset() {
    FollowerGroup& f = *this;
    // The members have different types derived from YRangedParameter, while a braced list needs a
    // single element type; hence the casts. The list holds pointers, so the members themselves are
    // reset.
    for (YRangedParameter* p :
         {static_cast<YRangedParameter*>(&f.lfoModulation), static_cast<YRangedParameter*>(&f.attack),
          static_cast<YRangedParameter*>(&f.release), static_cast<YRangedParameter*>(&f.hold),
          static_cast<YRangedParameter*>(&f.rmsLength), static_cast<YRangedParameter*>(&f.delay),
          static_cast<YRangedParameter*>(&f.phase), &f.intervalSize,
          static_cast<YRangedParameter*>(&f.levelMin), static_cast<YRangedParameter*>(&f.levelMax),
          static_cast<YRangedParameter*>(&f.threshold), static_cast<YRangedParameter*>(&f.bandpassMin),
          static_cast<YRangedParameter*>(&f.bandpassMax), &f.bandpassQ})
        ResetReal(*p);
    f.releaseTimeMode = kManual;
    f.project = true;
    f.maximize = false;
    f.followerMode = kLinear;
}

void YLFO::EnvelopeGroup::Reset(bool audio) {
    EnvelopeGroup& e = *this;
    e.actionOn = kStartSingle;
    e.actionOff = kStopSingle;
    ResetReal(e.lfoModulation);
    e.trigger.SetOn(e.trigger.GetDefault());
    // Follows the condition for audio in StoreEnvelope: without audio the detector's settings are
    // not stored, and they are not reset either.
    if (audio) {
        e.source = kSourceAudio;
        for (YRangedParameter* p :
             {static_cast<YRangedParameter*>(&e.thresholdOn), static_cast<YRangedParameter*>(&e.thresholdOff),
              static_cast<YRangedParameter*>(&e.detectorAttack),
              static_cast<YRangedParameter*>(&e.detectorRelease),
              static_cast<YRangedParameter*>(&e.detectorHold), static_cast<YRangedParameter*>(&e.rmsLength),
              static_cast<YRangedParameter*>(&e.bandpassMin), static_cast<YRangedParameter*>(&e.bandpassMax),
              &e.bandpassQ})
            ResetReal(*p);
        e.releaseTimeMode = kManual;
    }
    e.project = true;
    ResetReal(e.phase);
    ResetReal(e.intervalSize);
}

void YLFO::RandomGroup::Reset() {
    RandomGroup& r = *this;
    for (YRangedParameter* p : {static_cast<YRangedParameter*>(&r.lfoModulation), &r.speed,
                                static_cast<YRangedParameter*>(&r.smoothness)})
        ResetReal(*p);
    r.randomMode = kSmooth;
    r.syncToLFO = r.eachTargetDifferent = false;
    r.project = true;
    ResetReal(r.phase);
    ResetReal(r.intervalSize);
    r.trueRandom = false;
}

void YLFO::PitchGroup::Reset() {
    PitchGroup& p = *this;
    // The parameters are spread over separate calls and loops because integers, choices and ranged
    // values each need their own way of resetting.
    ResetReal(p.lfoModulation);
    ResetInteger(p.shiftOctaves);
    ResetInteger(p.shiftSemitones);
    for (YRangedParameter* r : {&p.shiftCents, static_cast<YRangedParameter*>(&p.minFrequency),
                                static_cast<YRangedParameter*>(&p.maxFrequency),
                                static_cast<YRangedParameter*>(&p.minRecognizedFrequency),
                                static_cast<YRangedParameter*>(&p.maxRecognizedFrequency)})
        ResetReal(*r);
    // The same pair of calls as at the end of StoreChoice, so a reset and a load of the default
    // leave the choice in the same state.
    p.detectionMode.Member().SelectStep(p.detectionMode.Member().GetDefaultIndex());
    p.detectionMode.Member().Clamp();
    for (YRangedParameter* r :
         {static_cast<YRangedParameter*>(&p.stabilization), static_cast<YRangedParameter*>(&p.speed),
          static_cast<YRangedParameter*>(&p.threshold), static_cast<YRangedParameter*>(&p.accuracy)})
        ResetReal(*r);
    p.autoTuneEnable = false;
    ResetReal(p.autoTuneSpeed);
    ResetReal(p.autoTuneDepth);
}

void YLFO::StoreSettings(YXMLStore& store) {
    // The helpers below use the item without a test, so a store without an element has to end
    // here.
    if (!store.item) return;
    const bool writing = store.IsWriting();
    const int32_t ability = GetAudioAbility();

    StoreFrequency(store, settings.oscillator.frequency);
    StoreBool(store, "RestoreWhenDisabled", settings.restoreWhenDisabled, false);
    StoreInt(store, "PhaseSyncGroup", settings.oscillator.phaseSyncGroup, 0, 0, 4);
    // Has to precede every block that tests the mode. An element without the attribute loads as
    // kNormal, an unknown text as the first mode.
    StoreEnum(store, "Mode", settings.mode, YLFOTexts::kModeTexts, kModeCount, kNormal);
    if (ability == 2) StoreSwitch(store, "SideChain", settings.sideChain);

    {
        SubStore reset(store, "MIDIReset");
        YMIDIResetSettings::Store(reset);
        // The flag is stored beside the MIDI reset rule, but only for a plug-in that has an
        // arpeggiator; without one it keeps its value.
        if (plugin && plugin->HasArpeggiator()) StoreBool(reset, "ArpReset", settings.arpReset, false);
        // The destructor removes only elements added by a read. This call works in both
        // directions, so a write with every reset setting at its default leaves no empty
        // "MIDIReset". It clears the item, and the destructor then does nothing.
        DropIfEmpty(store, reset);
    }

    if (ability >= 1) {
        // Opened whatever the mode, since besides the follower it also holds "Advanced" and
        // "FeedbackChannel".
        SubStore env(store, "Envelope");
        if (!writing) {
            const YHashedString enabled = YHashedString::Copied("Enabled");
            // When present, this attribute overrules the "Mode" read above: true gives kEnvelope,
            // and false gives kNormal even if "Mode" named the random mode. It has to be settled
            // before the first test of the mode below.
            if (env.item->HasAttribute(enabled))
                settings.mode = env.item->GetAttribute().GetBool() ? kEnvelope : kNormal;
        }
        // The pattern for all mode groups: the active one is stored in either direction, an
        // inactive one is left out of a write and reset by a read. Without the reset, settings
        // from before the load would survive in it.
        if (settings.mode == kEnvelope) {
            StoreFollower(env, settings.follower);
        } else if (!writing) {
            settings.follower.Reset();
        }
        if (settings.mode == kEnvelope || settings.mode == kMIDIEnvelope) {
            // These three go on the modulator's own element, not on "Envelope"; only the
            // detector's advanced settings are nested in there.
            StoreReal(store, "PitchModulation", settings.detection.pitchModulation, 0);
            StoreReal(store, "TransientModulation", settings.detection.transientModulation, 0);
            StoreEnum(store, "TransientMode", settings.detection.transientMode,
                      YLFOTexts::kTransientModeTexts, kTransientModeCount, kEnhanced);
            SubStore advanced(env, "Advanced");
            settings.detection.StoreSettings(advanced, plugin, DetectionTimes(*this));
        } else if (!writing) {
            ResetReal(settings.detection.pitchModulation);
            ResetReal(settings.detection.transientModulation);
            settings.detection.transientMode = kEnhanced;
            // Counts where the plug-in has no feedback channels; where it has them, the read below
            // sets the channel anyway.
            if (settings.mode == kPitch) settings.feedbackChannel = 0;
            settings.detection.ResetSettings();
        }
        if (plugin && plugin->HasModulatorFeedbackChannels())
            StoreInt(env, "FeedbackChannel", settings.feedbackChannel, 0, 0,
                     plugin->GetModulatorFeedbackChannelCount());
    }

    if (settings.mode == kMIDIEnvelope) {
        // ReserveEnvelope comes after this call on a read, so that it works with the envelope just
        // loaded.
        StoreEnvelope(store, settings.envelope, ability);
        // A load holds the plug-in's processing lock.
        if (!writing) ReserveEnvelope();
    } else if (!writing) {
        settings.envelope.Reset(GetAudioAbility() > 0);
    }

    if (settings.mode == kRandom) {
        StoreRandom(store, settings.random);
    } else if (!writing) {
        settings.random.Reset();
    }

    if (ability >= 1) {
        if (settings.mode == kPitch) {
            StorePitch(store, settings.pitch);
        } else if (!writing) {
            settings.pitch.Reset();
        }
    }

    {
        SubStore signal(store, "Signal");
        // The generator is part of the oscillator, while hostSync is reached through a pointer
        // that is not tested, so it must be set before settings are stored.
        settings.oscillator.generator.Store(signal);
        SubStore sync(store, "Sync");
        settings.oscillator.hostSync->Store(sync);
    }

    StoreBool(store, "ParameterRangesEnabled", parameterRangesEnabled, true);
    // The default of true holds only if the element has at least one "Parameter" sub-element. With
    // neither the attribute nor such an element, the flag ends up false.
    if (!writing && parameterRangesEnabled && !store.item->HasSubItem(YString("Parameter")))
        parameterRangesEnabled = false;
}

void YLFO::StoreLinkExtras(YParameterLink& link, YXMLStore& store) {
    const YHashedString key = YHashedString::Copied("ValueBackup");
    if (store.IsWriting()) {
        // -1 marks a link without a saved value; it is not written, and a missing attribute reads
        // as -1 again.
        if (std::fabs(link.savedTargetValue + 1) < 1e-10) return;
        YVariant stored;
        stored.SetDouble(link.savedTargetValue);
        store.item->SetAttribute(key, stored);
        return;
    }
    // Only a number from 0 to 1 is taken over: 0.5 stays, while 1.5 or an undefined value becomes
    // -1 and so counts as none.
    double value = store.item->HasAttribute(key) ? store.item->GetAttribute().GetDouble() : -1;
    // A normalized value or none.
    link.savedTargetValue = std::isfinite(value) && value >= 0 && value <= 1 ? value : -1;
}

void YLFO::DetectionGroup::StoreSettings(YXMLStore& store, YModulatorPlugin* plugin,
                                         const YFollowerSettings& times) {
    // Saving a follower mode whose unit does not exist yet makes it.
    if (!detector) detector.Reset(new YFollowerDetector(plugin));
    // The detector exists from here on in both directions. It receives the times as a separate
    // copy, because they belong to the follower or the gate and not to this group.
    detector->StoreAdvanced(store, times);
}

bool YLFO::HasEnabledLink() {
    // Held until the return, so that the count and the links cannot change during the scan. The
    // plug-in's ModulatorHasSettings rests on this answer: a modulator without an enabled link
    // counts as having no settings.
    YScopedLock lock(GetItemLock(), true, 1);
    for (int32_t i = 0; i < GetLinkCount(); ++i)
        if (GetParameterLink(i)->IsEnabled()) return true;
    return false;
}

void YLFO::StoreParameters(YXMLStore& store) {
    if (!store.item) return;
    bool on = settings.enabledParameter.IsOn();
    StoreBool(store, "Enabled", on, false);
    if (!store.IsWriting()) {
        settings.enabledParameter.SetOn(on);
        // The plug-in keeps a summary of which modulators are on, and it has to be computed again
        // after the switch changes.
        if (plugin) plugin->UpdateModulatorsActive();
    }
    StoreLinks(store);
}

void YLFO::StoreLinks(YXMLStore& store) {
    // The qualified name reaches the base class; without it the method would call itself.
    YParameterLinkOwner::StoreLinks(store);
}
