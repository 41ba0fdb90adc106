/*
 * Turns stage settings into a level curve over sample positions and reads it per voice, with
 * tremolo and a release scaled to the level at note end. Changed settings are marked, and Update
 * rebuilds the shared curve and the template voice under the lock. CopyTemplate gives a voice
 * those stage times and segments, StartVoice picks its start position, and Advance returns a level
 * and moves on. On the audio thread the lock is only tried, and a busy lock leaves earlier results
 * in use. A new tempo goes through ApplyTempo, which rebuilds the curve when stage times follow
 * the tempo.
 */
#include "plugin/generator/YADSR.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/YKeywordTable.h"
#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YModulatorList.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelopeEdits.h"

namespace YADSRDetail {

// One absolute tolerance for seconds, sample positions and setting values alike, so it hides
// rounding errors and is far below a sample.
constexpr double kEpsilon = 1e-10;

// The key doubles as the attribute name in saved settings, so changing it makes older saves read
// as the default. The limits are applied when a value is read or used, not when it is set.
struct SettingInfo {
    const char* key;
    double byDefault;
    double min;
    double max;
};

// Indexed by YADSR::Setting.
constexpr SettingInfo kSettings[YADSR::kSettingCount] = {
    {"Delay", 0, 0, 10},        {"Attack", 0.01, 0, 10},
    {"Hold", 0, 0, 10},         {"Decay", 0.01, 0, 10},
    {"Release", 0.05, 0, 10},   {"TremoloFadeIn", 0, 0, 10},
    {"Sustain", 0.5, 0, 1},     {"HoldLevel", 1, 0, 1},
    {"Smoothing", 0, 0, 1},     {"Tremolo", 0, 0, 1},
    {"AttackShape", 0, -1, 1},  {"DecayShape", 0, -1, 1},
    {"ReleaseShape", 0, -1, 1}, {"TremoloRate", 0.7781512503836436, -2, 2},
};

// The position in this list is the stored choice, and ApplyTempo computes with it: after "Off",
// straight and triplet entries must alternate, two for each entry of kNoteValues.
const char* const kTempoSyncNames[YADSR::kTempoSyncCount] = {
    "Off",   "32",   "32 T",   "16",   "16 T",   "8",     "8 T",   "4",     "4 T",
    "2",     "2 T",  "1",      "1 T",  "1/2",    "1/2 T", "1/4",   "1/4 T", "1/8",
    "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64",  "1/64 T"};
// The position is the mode m of the snapping functions: 1 is straight, 2 to 4 pick a triplet
// length, 5 to 7 a fixed grid. Saves hold the text, so renaming an entry affects old saves.
const char* const kADSRTempoSyncNames[YADSR::kADSRTempoSyncCount] = {"Off",
                                                                     "Straight",
                                                                     "Straight & Triplets (4)",
                                                                     "Straight & Triplets (8)",
                                                                     "Straight & Triplets (16)",
                                                                     "1/16",
                                                                     "1/8",
                                                                     "1/4"};
YKeywordTable<YADSR::kTempoSyncCount> tempoSyncNames(kTempoSyncNames);
YKeywordTable<YADSR::kADSRTempoSyncCount> adsrTempoSyncNames(kADSRTempoSyncNames);

// Note values of TempoSync, in bars of 4/4.
constexpr double kNoteValues[12] = {1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1, 2, 4, 8, 16, 32, 64};

// NaN needs its own case because std::clamp would pass it through; it becomes the default.
// Infinities go to the limit on their side.
double Clamp(double value, const SettingInfo& info) noexcept {
    return std::isfinite(value) ? std::clamp(value, info.min, info.max)
                                : (std::isnan(value) ? info.byDefault : (value > 0 ? info.max : info.min));
}

void StoreNumber(YXMLItem& item, bool writing, const SettingInfo& info, double& value) {
    const YHashedString name(info.key);
    if (writing) {
        // A value at its default is left out, which is why a missing attribute must read back as
        // the default. NaN fails this comparison too and so is not written.
        if (std::fabs(value - info.byDefault) >= kEpsilon) {
            YVariant number;
            number.SetDouble(value);
            item.SetAttribute(name, number);
        }
        return;
    }
    // GetAttribute takes no name: it relies on the HasAttribute call just before it, so the two
    // must stay together.
    value = item.HasAttribute(name) ? Clamp(item.GetAttribute().GetDouble(), info) : info.byDefault;
}

// The atomic is loaded before the branch because, when writing, the local variant hides the
// parameter of the same name.
void StoreBool(YXMLItem& item, bool writing, const char* key, std::atomic<bool>& flag, bool byDefault) {
    const YHashedString name(key);
    const bool value = flag.load(std::memory_order_relaxed);
    if (writing) {
        if (value != byDefault) {
            YVariant flag;
            flag.SetInt8(value ? 1 : 0);
            item.SetAttribute(name, flag);
        }
        return;
    }
    flag.store(item.HasAttribute(name) ? item.GetAttribute().GetBool() : byDefault,
               std::memory_order_relaxed);
}

// Choice 0 and values outside the table are not written, and a missing attribute reads as 0. On
// reading, a negative result from the lookup also becomes 0.
template <int32_t N>
void StoreChoice(YXMLItem& item, bool writing, const char* key, std::atomic<int32_t>& choice,
                 YKeywordTable<N>& table) {
    const YHashedString name(key);
    const int32_t value = choice.load(std::memory_order_relaxed);
    if (writing) {
        if (value > 0 && value < N) {
            YVariant text;
            text.SetText(YString::Static(table.Keyword(value)));
            item.SetAttribute(name, text);
        }
        return;
    }
    choice.store(item.HasAttribute(name) ? std::max(table.Find(item.GetAttribute().GetString()), 0) : 0,
                 std::memory_order_relaxed);
}

// Halves d while t < d, then doubles it while t - eps > d: the shortest
// power-of-two multiple or fraction of d that is not shorter than t.
double PowerOfTwoAbove(double t, double d) noexcept {
    while (t < d) d *= 0.5;
    while (t - kEpsilon > d) d *= 2;
    // With t 0.3 and d 0.5, the first loop stops at 0.25 and the second goes back up to 0.5. d
    // must be finite and above zero: halving infinity or doubling zero would never end.
    return d;
}

// At a beat of 0.5 s, modes 2, 3 and 4 give about 0.667, 0.333 and 0.167 s. Callers also use half
// of this length as the base for powers of two.
double TripletBar(int32_t m, double b) noexcept {
    return m == 2 ? b * 1.3333333333333333 : m == 3 ? b * 0.6666666666666666 : b * 0.3333333333333333;
}

// At a beat of 0.5 s the grid is 0.125 s for mode 5, 0.25 s for mode 6 and 0.5 s for mode 7.
double GridUnit(int32_t m, double b) noexcept {
    return m == 5 ? b / 4 : m == 6 ? b / 2 : b;
}

// A tempo of zero gives an infinite beat, which would keep the halving loops running for ever;
// negative and NaN beats are refused as well.
bool IsBeat(double b) noexcept {
    return b > 0 && std::isfinite(b);
}

// What a default tremolo shape writes, from one default generator that the
// envelopes of every instance share; held under its mutex, as instances may
// save on other threads. Off the audio thread.
void WriteDefaultShape(YXMLStore& store) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> hold(mutex);
    static YSignalGenerator generator;
    generator.Store(store);
}

} // namespace YADSRDetail

// Rounds t, in seconds, up to a length that fits the beat b. Zero, negative and NaN times give 0;
// without a valid mode or beat, t comes back unchanged. In mode 1 with a beat of 0.5 s, 0.3 s
// becomes 0.5 s.
double YADSRSnapTime(double t, int32_t m, double b) noexcept {
    using namespace YADSRDetail;
    if (!(t > 0)) return 0;
    if (m <= 0 || m >= YADSR::kADSRTempoSyncCount || !IsBeat(b) || !std::isfinite(t)) return t;
    // In mode 5 with a beat of 0.5 s, 0.3 s is 2.4 grid units, rounded up to 3, or 0.375 s.
    if (m >= 5) return std::ceil(t / GridUnit(m, b)) * GridUnit(m, b);
    if (m >= 2) {
        const double w = TripletBar(m, b);
        // In mode 2 with a beat of 0.5 s, w is 0.667 s: 0.6 s becomes w, and 0.3 s becomes w / 2,
        // or 0.333 s. Longer times drop to the straight lengths below, so 0.7 s becomes 1 s.
        if (t <= w + kEpsilon) return t - kEpsilon > w / 2 ? w : PowerOfTwoAbove(t, w / 2);
    }
    return PowerOfTwoAbove(t, b);
}

// Length in seconds of the flat stretch between decay end and release point: 0.05 s when unsynced,
// otherwise a length on the beat that is not noticeably shorter.
double YADSRSustainSegment(int32_t m, double b) noexcept {
    using namespace YADSRDetail;
    if (m <= 0 || m >= YADSR::kADSRTempoSyncCount || !IsBeat(b)) return 0.05;
    if (m >= 5) return std::ceil(0.05 / GridUnit(m, b)) * GridUnit(m, b);
    // Ends at the smallest power-of-two relative of d that reaches 0.05. From 0.5 it halves to
    // 0.03125, then doubles once to 0.0625. The slightly lower second limit stops rounding from
    // doubling a value that is already 0.05.
    auto fit = [](double d) {
        while (d > 0.05) d *= 0.5;
        while (d < 0.0499999999) d *= 2;
        return d;
    };
    if (m == 1) return fit(b);
    const double w = TripletBar(m, b);
    // Half the triplet length is preferred; w itself serves when its half is too short. With a
    // beat of 0.1 s in mode 3, w is 0.067 s and its half 0.033 s, so w is returned.
    if (w + kEpsilon >= 0.05) return w / 2 >= 0.0499999999 ? fit(w / 2) : w;
    return fit(b);
}

// --- YADSR ---

YADSR::YADSR() {
    // Rendered here, on the thread that makes envelopes, never on the audio thread.
    YSignalGenerator::DefaultTable();
    for (int32_t i = 0; i < kSettingCount; ++i) {
        pending.numbers[i] = YADSRDetail::kSettings[i].byDefault;
        active.Put(i, pending.numbers[i]);
    }
    // The curves share the envelope's own lock, so holding it covers the settings and the curves
    // together.
    shapeCurve.SetLock(&lock);
    customAttack.SetLock(&lock);
    customRelease.SetLock(&lock);
    ResetCustomCurves();
    // The stage times stay at -1e50 until the first Update; the curve's
    // points are made here so that audio-thread rebuilds reuse them.
    YADSRVoice scratch;
    BuildEnvelope(scratch, shapeCurve, active.numbers);
    shapeCurve.RecyclePoints();
    BuildEnvelope(scratch, noteCurve, active.numbers);
    noteCurve.RecyclePoints();
    // Settings that a host ramp or link moves on the audio thread can add
    // stages (delay, hold, decay, a silent sustain): room for all of them.
    shapeCurve.ReservePoints(kMostShapedPoints);
    noteCurve.ReservePoints(kMostShapedPoints);
}

YADSR::~YADSR() = default;

// Made on first use, which allocates. tremoloStore owns the generator, while tremoloShape
// publishes the pointer with release order so that TremoloAt, loading it with acquire, sees a
// fully built object.
YSignalGenerator& YADSR::GetTremoloShape() {
    if (!tremoloStore) {
        tremoloStore = std::make_unique<YSignalGenerator>();
        tremoloShape.store(tremoloStore.get(), std::memory_order_release);
    }
    return *tremoloStore;
}

// This and the three lookups below do not check the index: it must be from 0 to kSettingCount - 1.
const char* YADSR::SettingKey(int32_t setting) noexcept {
    return YADSRDetail::kSettings[setting].key;
}
double YADSR::SettingDefault(int32_t setting) noexcept {
    return YADSRDetail::kSettings[setting].byDefault;
}
double YADSR::SettingMin(int32_t setting) noexcept {
    return YADSRDetail::kSettings[setting].min;
}
double YADSR::SettingMax(int32_t setting) noexcept {
    return YADSRDetail::kSettings[setting].max;
}

// Stores the value as given in both copies; BuildEnvelope and ApplyTempo clamp it later. The curve
// itself does not change until the next Update.
void YADSR::SetValue(int32_t setting, double value) noexcept {
    pending.numbers[setting] = value;
    active.Put(setting, value);
    MarkSettingsChanged();
}

void YADSR::SetSampleRate(double rate) noexcept {
    // An invalid rate becomes 0, which makes the stage lengths zero samples and the tremolo rate
    // 0; the lower limits of one sample keep later divisions valid.
    sampleRate = rate > 0 && std::isfinite(rate) ? rate : 0;
    MarkSettingsChanged();
}

// Both curves run over 0 to 1 and are stretched to real lengths in BuildEnvelope. The attack ends
// at 0.5 while the release starts at 1, which works because the release is scaled to meet the
// attack's last level.
void YADSR::ResetCustomCurves() {
    customAttack.RemoveAllPoints();
    customAttack.SetXRange(0, 1);
    customAttack.AddPoint(0, 0);
    customAttack.AddPoint(0.5, 1);
    customAttack.AddPoint(1, 0.5);
    customAttack.Update();
    customRelease.RemoveAllPoints();
    customRelease.SetXRange(0, 1);
    customRelease.AddPoint(0, 1);
    customRelease.AddPoint(1, 0);
    customRelease.Update();
}

void YADSR::Store(YXMLStore& store) {
    using namespace YADSRDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    // Held to the end of the function, including the Update call and the settingsLoaded handlers,
    // so the lock must let its own thread take it again.
    YScopedLock hold(lock);
    double* values = pending.numbers;
    StoreNumber(item, writing, kSettings[kAttack], values[kAttack]);
    StoreNumber(item, writing, kSettings[kRelease], values[kRelease]);
    StoreBool(item, writing, "CustomShape", switches.customShape, false);
    StoreBool(item, writing, "ImmediateRelease", switches.immediateRelease, true);
    // CustomShape has to be read before this test, as it decides which part of the item is used.
    // In custom mode the other stage settings are neither written nor read and keep their present
    // values.
    if (switches.customShape) {
        const char* const keys[2] = {"EnvelopeAttack", "EnvelopeRelease"};
        YEnvelope* const curves[2] = {&customAttack, &customRelease};
        for (int32_t i = 0; i < 2; ++i) {
            // A curve missing from a read keeps its points.
            YXMLItem* sub = writing ? &item.AddSubItem(YString::Static(keys[i]))
                                    : item.FindSubItem(YString::Static(keys[i]));
            if (!sub) continue;
            YXMLStore curveStore{store.flags, sub};
            curves[i]->Store(curveStore, true);
        }
    } else {
        for (int32_t setting : {kDelay, kHold, kHoldLevel, kDecay, kAttackShape, kDecayShape, kReleaseShape,
                                kSustain, kSmoothing})
            StoreNumber(item, writing, kSettings[setting], values[setting]);
        if (!writing) ResetCustomCurves();
    }
    for (int32_t setting : {kTremolo, kTremoloRate, kTremoloFadeIn})
        StoreNumber(item, writing, kSettings[setting], values[setting]);
    StoreBool(item, writing, "TremoloInDecayStage", switches.tremoloInDecayStage, false);
    StoreBool(item, writing, "TremoloInReleaseStage", switches.tremoloInReleaseStage, false);
    StoreBool(item, writing, "TremoloRandomPhase", switches.tremoloRandomPhase, false);
    StoreBool(item, writing, "TremoloBySustain", switches.tremoloBySustain, false);
    StoreChoice(item, writing, "TempoSync", switches.tempoSync, tempoSyncNames);
    StoreChoice(item, writing, "ADSRTempoSync", switches.adsrTempoSync, adsrTempoSyncNames);
    // Missing, the tremolo shape reads an empty item: the generator's defaults.
    const YString shapeKey = YString::Static("TremoloShape");
    YXMLItem* shapeItem = writing ? &item.AddSubItem(shapeKey) : item.FindSubItem(shapeKey);
    YXMLItem empty;
    YXMLStore shapeStore{uint8_t(store.flags & 0x03), shapeItem ? shapeItem : &empty};
    // A shape never made is the default one: a default generator writes it,
    // and an empty item leaves it as it is.
    if (tremoloStore || (!writing && shapeItem))
        GetTremoloShape().Store(shapeStore);
    else if (writing)
        YADSRDetail::WriteDefaultShape(shapeStore);
    // The sub-item had to exist before the generator could write into it; if nothing was written,
    // it is removed again so that a default shape leaves no trace in the save.
    if (writing && shapeItem->GetAttributeCount() == 0 && shapeItem->GetSubItemCount() == 0)
        item.SubItems().Unlink(shapeItem, false);
    CommitPendingSettings();
    if (!writing) {
        MarkSettingsChanged();
        // Runs after the change mark is set, as a successful rebuild clears it and a refused one
        // must leave it. It also comes before the handlers, so they find the new curve.
        Update();
        YParameterEventRecord record;
        settingsLoaded.ExecuteImmediately(record);
    }
}

// Keeps the tremolo in about one case in three and otherwise turns it off. The curve does not
// depend on the tremolo depth, so clearing the template's flag is enough and no rebuild is
// requested.
void YADSR::AfterRandomPreset() noexcept {
    const uint64_t raw = GlobalRandom.NextUInt();
    if (raw % 3 == 0) return;
    pending.numbers[kTremolo] = 0;
    active.Put(kTremolo, 0);
    templateVoice.tremoloOn = false;
}

// Returns whether the curve was rebuilt. On false the change mark is still set, so a later call
// can try again.
bool YADSR::Update() {
    const bool realtime = YIsRealtimeEventThread();
    if (!lock.Acquire(!realtime, 1, false)) return false;
    bool rebuilt = false;
    // A custom curve with more points than any before would allocate.
    const bool wouldGrow =
        switches.customShape && (customAttack.GetPointCount() + customRelease.GetPointCount() > builtPoints ||
                                 customRelease.GetPointCount() > builtReleasePoints);
    // Only the audio thread refuses a curve that may outgrow earlier ones; on another thread it is
    // built, which raises the recorded sizes.
    if (!(realtime && wouldGrow)) {
        // Cleared before the values are loaded: a setting changed during the load sets the mark
        // again and is picked up by the next Update. Clearing afterwards could lose that change.
        ClearSettingsChanged();
        double values[kSettingCount];
        for (int32_t i = 0; i < kSettingCount; ++i) values[i] = active.Load(i);
        BuildEnvelope(templateVoice, shapeCurve, values);
        templateVoice.evaluator.Prepare(shapeCurve);
        rebuilt = true;
    }
    // Passing the present tempo makes ApplyTempo see no change, so it refreshes the tremolo rates
    // without calling Update again.
    if (rebuilt) ApplyTempo(templateVoice, tempo);
    lock.Release(1);
    return rebuilt;
}

// Fills the voice's stage ends, in samples, and the curve's points. At 48000 Hz with default
// settings and no sync, attack ends at 480, decay at 960, the release point is 3360 and the
// release ends at 5760.
void YADSR::BuildEnvelope(YADSRVoice& voice, YEnvelope& curve, const double* values) {
    using namespace YADSRDetail;
    double v[kSettingCount];
    for (int32_t i = 0; i < kSettingCount; ++i) v[i] = Clamp(values[i], kSettings[i]);
    const double r = sampleRate;
    const int32_t m = switches.adsrTempoSync;
    const double beat = 60 / tempo;
    auto snap = [&](double t) { return m != 0 ? YADSRSnapTime(t, m, beat) : t; };
    const double releaseLength = snap(v[kRelease]) * r;
    const double attackLength = snap(v[kAttack]) * r;
    if (switches.customShape) {
        voice.delayEnd = 0;
        // At least one sample, so that stretching the attack curve never squeezes its points onto
        // one position.
        voice.attackEnd = voice.holdEnd = voice.decayEnd = std::max(attackLength, 1.0);
        voice.releasePoint = voice.decayEnd + 0.05 * r;
        voice.releaseEnd = voice.releasePoint + releaseLength;
        curve.RecyclePoints();
        curve.CopyFrom(customAttack);
        curve.ScaleX(voice.attackEnd, true);
        curve.SetXRange(0, voice.releaseEnd);
        releaseScratch.RecyclePoints();
        releaseScratch.CopyFrom(customRelease);
        releaseScratch.ScaleX(releaseLength, true);
        releaseScratch.Offset(voice.releasePoint, 0, true);
        const int32_t attackCount = curve.GetPointCount();
        const int32_t releaseCount = releaseScratch.GetPointCount();
        builtReleasePoints = std::max(builtReleasePoints, releaseCount);
        if (attackCount > 0 && releaseCount > 0) {
            const double first = releaseScratch.GetPoint(0).y;
            const double last = curve.GetPoint(attackCount - 1).y;
            // Makes the release start where the attack ends: with the default curves the factor is
            // 0.5 / 1. If either level is almost zero the release is left alone, as the factor
            // would explode or flatten it.
            if (first >= 1e-5 && last >= 1e-5) releaseScratch.ScaleY(last / first, false);
        }
        for (int32_t i = 0; i < releaseCount; ++i) {
            const YEnvelopePoint& source = releaseScratch.GetPoint(i);
            YEnvelopePoint& point = curve.AddPoint(source.x, source.y);
            // Copies the whole point, with its shape values and flags, over the one just added;
            // the fixed-position flags are then cleared on the copy.
            point = source;
            point.flags &= ~(YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kFixedY);
        }
        curve.Update();
    } else {
        voice.delayEnd = snap(v[kDelay]) * r;
        voice.attackEnd = voice.delayEnd + attackLength;
        // A hold that is switched on lasts at least a thousandth of the attack; one set to zero
        // adds no length and, below, no point.
        const double holdLength =
            v[kHold] > kEpsilon ? std::max(attackLength * 0.001, snap(v[kHold]) * r) : 0;
        voice.holdEnd = voice.attackEnd + holdLength;
        voice.decayEnd = std::max(voice.holdEnd + snap(v[kDecay]) * r, 1.0);
        voice.releasePoint = voice.decayEnd + (m != 0 ? YADSRSustainSegment(m, beat) : 0.05) * r;
        voice.releaseEnd = voice.releasePoint + releaseLength;
        curve.RecyclePoints();
        const double smoothing = v[kSmoothing];
        auto add = [&](double x, double y, double c, double s1, double s2) {
            YEnvelopePoint& point = curve.AddPoint(x, y);
            point.c = c;
            point.smoothX1 = s1;
            point.smoothX2 = s2;
            point.flags &= ~uint32_t(0x0C);
        };
        add(0, 0, -v[kAttackShape], 0, 0);
        if (voice.delayEnd > 0) add(voice.delayEnd, 0, -v[kAttackShape], smoothing, smoothing);
        add(voice.attackEnd, 1, v[kDecayShape], smoothing, smoothing);
        if (voice.attackEnd < voice.holdEnd - kEpsilon)
            add(voice.holdEnd, v[kHoldLevel], v[kDecayShape], smoothing, smoothing);
        // With sustain and hold level both at 1 the decay would be flat, so its point is left out.
        if (std::fabs(v[kSustain] - 1) >= kEpsilon || std::fabs(v[kHoldLevel] - 1) >= kEpsilon)
            add(voice.decayEnd, v[kSustain], 0, smoothing, 0);
        // Sits just before the release point so that the next line can place a different level at
        // the release point itself.
        add(voice.releasePoint - kEpsilon, v[kSustain], v[kReleaseShape], 0, 0);
        // Advance scales the release by the level at the release point, which a silent sustain
        // would make zero. The 0.5 gives it something to scale: a note released at 0.8 during its
        // decay gets 0.8 / 0.5 = 1.6 and fades from 0.8.
        if (v[kSustain] < 1e-5) add(voice.releasePoint, 0.5, v[kReleaseShape], 0, 0);
        add(voice.releaseEnd, 0, 0, 0, 0);
        curve.SetXRange(0, voice.releaseEnd);
        curve.BumpChangeCounter();
    }
    builtPoints = std::max(builtPoints, curve.GetPointCount());
    voice.tremoloOn = v[kTremolo] > 1e-5;
    voice.releaseRate = 1 / std::max(releaseLength, 1.0);
}

double YADSR::SetTempo(YADSRVoice& voice, double newTempo) noexcept {
    if (&voice != &templateVoice) return ApplyTempo(voice, newTempo);
    // Rebuilds on the UI thread write the template too: under the lock,
    // tried on the audio thread, whose next block calls again when busy.
    if (!lock.Acquire(!YIsRealtimeEventThread(), 1, false)) return 1;
    const double fadeInRate = ApplyTempo(voice, newTempo);
    lock.Release(1);
    return fadeInRate;
}

double YADSR::ApplyTempo(YADSRVoice& voice, double newTempo) noexcept {
    using namespace YADSRDetail;
    if (std::fabs(newTempo - tempo) >= kEpsilon) {
        // Stored before Update, because BuildEnvelope derives the beat from it and the nested
        // ApplyTempo must find it unchanged.
        tempo = newTempo;
        if (switches.adsrTempoSync != 0) Update();
        YADSRTempoRecord record;
        record.envelope = this;
        tempoChanged.PostUnlessPending(record);
    }
    if (!voice.tremoloOn) {
        voice.tremoloRate = 0;
        voice.tremoloDepth = 0;
        voice.fadeInRate = 1;
        voice.releaseRate = 1;
        return 1;
    }
    const double r = sampleRate;
    const double rateSetting = voice.perNote ? voice.noteTremoloRate : active.Load(kTremoloRate);
    const double depth = voice.perNote ? voice.noteTremolo : active.Load(kTremolo);
    const double sustain = voice.perNote ? voice.noteSustain : active.Load(kSustain);
    double fadeIn = voice.perNote ? voice.noteTremoloFadeIn : active.Load(kTremoloFadeIn);
    double rate = 0;
    if (r > 0) {
        const int32_t sync = switches.tempoSync;
        if (newTempo >= 0 && sync > 0 && sync < kTempoSyncCount) {
            const int32_t k = sync - 1;
            // Gives tremolo cycles per 4/4 bar, with odd k for triplets. Choice 16, "1/4 T", has k
            // 15, so 4 * 1.5 = 6 cycles; at 120 beats per minute a bar lasts 2 s, which makes 3
            // cycles a second.
            const double f = kNoteValues[k / 2] * (k % 2 == 1 ? 1.5 : 1);
            rate = f * newTempo / (240 * r);
        } else {
            // The setting is a power of ten in Hz: the default 0.778 means 6 Hz, and the limits -2
            // and 2 mean 0.01 and 100 Hz. Dividing by the sample rate gives cycles per sample.
            rate = std::exp(Clamp(rateSetting, kSettings[kTremoloRate]) * 2.302585092994046) / r;
        }
    }
    voice.tremoloRate = std::isfinite(rate) ? rate : 0;
    voice.tremoloDepth = Clamp(depth, kSettings[kTremolo]) *
                         (switches.tremoloBySustain ? Clamp(sustain, kSettings[kSustain]) : 1);
    fadeIn = Clamp(fadeIn, kSettings[kTremoloFadeIn]);
    // A random phase can start anywhere in the shape, so at least 20 ms of fade-in keeps the
    // tremolo from entering with a jump.
    if (switches.tremoloRandomPhase) fadeIn = std::max(fadeIn, 0.02);
    voice.fadeInRate = 1 / std::max(fadeIn * r, 1.0);
    return voice.fadeInRate;
}

float YADSR::TremoloAt(YADSRVoice& voice) noexcept {
    YSignalGenerator* shape = tremoloShape.load(std::memory_order_acquire);
    YLock* shapeLock = shape ? &shape->GetLock() : nullptr;
    // With the shape's lock busy on the audio thread, the voice repeats its last tremolo value
    // instead of waiting.
    if (shapeLock && !shapeLock->Acquire(!YIsRealtimeEventThread(), 1, false)) return voice.tremoloValue;
    const float* tremoloTable = shape ? shape->GetTable() : YSignalGenerator::DefaultTable();
    const double p = voice.tremoloPhase * kTremoloTableSize;
    const double whole = std::floor(p);
    const float f = float(p - whole);
    const int32_t i = std::clamp(int32_t(whole), 0, kTremoloTableSize - 1);
    // Reads one entry past i, so the table must hold kTremoloTableSize + 1 values.
    voice.tremoloValue = tremoloTable[i] + (tremoloTable[i + 1] - tremoloTable[i]) * f;
    if (shapeLock) shapeLock->Release(1);
    return voice.tremoloValue;
}

// Finds the attack position whose level equals the given one, so that a retriggered note can rise
// from where it is. The bisection relies on the attack rising; a custom attack that does not end
// higher than it starts returns 0.
double YADSR::MatchAttack(YADSRVoice& voice, double level) noexcept {
    auto bisect = [&](int32_t halvings) {
        double lo = voice.delayEnd;
        double hi = voice.attackEnd;
        for (int32_t i = 0; i < halvings; ++i) {
            const double mid = (lo + hi) / 2;
            (voice.evaluator.GetValue(mid) >= level ? hi : lo) = mid;
        }
        return (lo + hi) / 2;
    };
    if (switches.customShape)
        return voice.evaluator.GetValue(0) < voice.evaluator.GetValue(voice.attackEnd) ? bisect(40) : 0;
    if (std::fabs(active.Load(kAttackShape)) >= YADSRDetail::kEpsilon) return bisect(20);
    // A straight attack needs no search: level 0.5 in an attack from 0 to 480 gives position 240.
    return voice.delayEnd + level * (voice.attackEnd - voice.delayEnd);
}

void YADSR::NoteOn(YADSRVoice& voice, double offset) noexcept {
    NoteOn(voice, offset, nullptr, nullptr);
}

void YADSR::CopyTemplate(YADSRVoice& voice) noexcept {
    // A rebuild on the UI thread writes the template under the lock; on the
    // audio thread a busy lock keeps the voice's previous stage times.
    if (!lock.Acquire(!YIsRealtimeEventThread(), 1, false)) return;
    // Copies what a rebuild or tempo change derives, not the running state such as position or
    // phase. A new derived field in the voice has to be added to this list as well.
    voice.delayEnd = templateVoice.delayEnd;
    voice.attackEnd = templateVoice.attackEnd;
    voice.holdEnd = templateVoice.holdEnd;
    voice.decayEnd = templateVoice.decayEnd;
    voice.releasePoint = templateVoice.releasePoint;
    voice.releaseEnd = templateVoice.releaseEnd;
    voice.fadeInRate = templateVoice.fadeInRate;
    voice.releaseRate = templateVoice.releaseRate;
    voice.tremoloRate = templateVoice.tremoloRate;
    voice.tremoloDepth = templateVoice.tremoloDepth;
    voice.tremoloOn = templateVoice.tremoloOn;
    voice.perNote = templateVoice.perNote;
    voice.noteTremoloRate = templateVoice.noteTremoloRate;
    voice.noteTremolo = templateVoice.noteTremolo;
    voice.noteSustain = templateVoice.noteSustain;
    voice.noteTremoloFadeIn = templateVoice.noteTremoloFadeIn;
    // The same curve as the template's evaluator; on the audio thread a busy
    // lock keeps the voice's previous segments.
    voice.evaluator.Prepare(shapeCurve);
    lock.Release(1);
}

void YADSR::StartVoice(YADSRVoice& voice, double offset, YModulationContext* context) noexcept {
    // A negative position is a wait: with offset 64, Advance returns 0 until 64 samples have
    // passed.
    double start = -offset;
    // A voice still sounding continues from its present level, but not when there is a delay
    // stage, which has to start from the beginning.
    if (voice.delayEnd < 1 && !voice.finished) {
        const double position = voice.position;
        if (position >= voice.releaseEnd || position <= -1e10) {
            start = -offset;
        } else if (position < voice.holdEnd) {
            start = std::max(position, -offset);
        } else {
            // A step of 0 reads the present level without moving time. It has to happen before
            // Reset, which clears the voice's running state.
            start = MatchAttack(voice, Advance(voice, 0));
        }
    }
    voice.Reset();
    voice.position = start;
    if (switches.tremoloRandomPhase)
        voice.tremoloPhase = context ? context->NextReal() : GlobalRandom.NextReal();
    else
        voice.tremoloPhase = voice.decayEnd < 1e-5 ? 0.5 : 0;
    // A fade-in shorter than two samples counts as none, and the tremolo starts at full depth.
    voice.fadeGain = voice.fadeInRate > 0.5 ? 1 : 0;
}

void YADSR::NoteOff(YADSRVoice& voice, double offset, bool releaseNow) noexcept {
    NoteOff(voice, offset, releaseNow, nullptr, nullptr);
}

// Returns the level for the position before the step and then moves the voice by dt samples. A
// negative or non-finite dt counts as 0.
double YADSR::Advance(YADSRVoice& voice, double dt) noexcept {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (voice.position < 0) {
        voice.position += dt;
        return 0;
    }
    const double y = voice.evaluator.GetValue(voice.position);
    auto stepPhase = [&] {
        const double phase = voice.tremoloPhase + voice.tremoloRate * dt;
        voice.tremoloPhase = std::isfinite(phase) ? phase - std::floor(phase) : 0;
        // A tiny negative phase can round to exactly 1 after the wrap; resetting it keeps the
        // phase below 1, as the table lookup needs.
        if (!(voice.tremoloPhase >= 0 && voice.tremoloPhase < 1)) voice.tremoloPhase = 0;
    };
    auto finish = [](double level) { return std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0; };
    if (voice.inRelease) {
        voice.position += dt;
        double level = voice.releaseScale * y;
        if (!voice.tremoloOn || !switches.tremoloInReleaseStage) return finish(level);
        level -= voice.tremoloDepth * voice.fadeGain * TremoloAt(voice);
        stepPhase();
        // If the note ends during the tremolo's fade-in, the fade-in completes first; after that
        // the tremolo fades out at the release rate.
        if (voice.fadeInRunning) {
            voice.fadeGain += voice.fadeInRate * dt;
            if (voice.fadeGain >= 1) {
                voice.fadeGain = 1;
                voice.fadeInRunning = false;
            }
        } else {
            voice.fadeGain = std::max(0.0, voice.fadeGain - voice.releaseRate * dt);
        }
        return finish(level);
    }
    bool tremolo;
    // Once past the decay end the position stands still, so the sustain lasts until a release. The
    // cap below stops a large step from running into the release part.
    if (voice.position >= voice.decayEnd) {
        tremolo = voice.tremoloOn;
    } else {
        voice.position = std::min(voice.position + dt, voice.releasePoint);
        tremolo = voice.tremoloOn && switches.tremoloInDecayStage && voice.position >= voice.holdEnd;
    }
    double m = 0;
    double level = y;
    if (tremolo) {
        m = voice.tremoloDepth * voice.fadeGain * TremoloAt(voice);
        level = y - m;
        stepPhase();
        voice.fadeGain = std::min(voice.fadeGain + voice.fadeInRate * dt, 1.0);
    }
    if (voice.released) {
        voice.releaseCountdown -= dt;
        if (voice.releaseCountdown < 0) {
            voice.inRelease = true;
            voice.position = voice.releasePoint;
            const double u = voice.evaluator.GetValue(voice.releasePoint);
            // If tremolo goes on in the release, its share m is added back here, because the
            // release branch subtracts it again. Otherwise the release starts from the level with
            // tremolo, so the output does not jump.
            const double from = switches.tremoloInReleaseStage ? level + m : level;
            voice.releaseScale = u > 1e-5 ? from / u : 1;
        }
    }
    return finish(level);
}
