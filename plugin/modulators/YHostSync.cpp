/*
 * Turns a note length, type, count and modify factor into syncRate, the number of cycles per whole
 * note, and combines that with the host's tempo and position into a rate per sample and a phase.
 * Setup registers the parameters that the options ask for. UpdateSyncRate caches the result, so it
 * has to run after a setting changes and before GetSyncedRateAndPhase is used. Store, when
 * reading, and RestoreDefaults call it themselves.
 */
#include "plugin/modulators/YHostSync.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "io/xml/YXMLItem.h"
#include "parameters/YLinkParameter.h"
#include "plugin/core/YTransportInfo.h"
#include "plugin/midi/YValueStore.h"

YHostSyncBase::YHostSyncBase() = default;

YHostSyncBase::~YHostSyncBase() = default;

// The suffix tells several synchronization sections apart: "2" gives the title "Synchronization 2"
// and the key "sync2". It has to be in place before this call, since title and keys are built
// here.
void YHostSyncBase::SetupSection(YParameterOwner* owner) {
    YString name("Synchronization");
    if (!keySuffix.IsEmpty()) {
        name.Append(YString(" "));
        name.Append(keySuffix);
    }
    YParameter::SetupSwitchedSection(
        syncSection, owner, name, SuffixedKey("sync"),
        YString("<name>Synchronization panel</name> contains parameters for the to-host synchronization."), 0,
        false);
}

YString YHostSyncBase::SuffixedKey(const char* key) const {
    YString result = YString::Static(key);
    result.Append(keySuffix);
    return result;
}

namespace {

const char* const kLengthLabels[] = {"128",   "64",    "32",    "16",     "8",      "4",      "2",      "1",
                                     "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};
const char* const kShortLengthLabels[] = {"64",     "32",     "16",     "8",       "4",
                                          "2",      "1",      "1 / 2",  "1 / 4",   "1 / 8",
                                          "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
// The choices are given the address of these pointers, not the arrays, so the pointers need static
// storage.
const char* const* const kLengthList = kLengthLabels;
const char* const* const kShortLengthList = kShortLengthLabels;
const char* const kTypeLabels[] = {"Straight", "Triplets", "Dotted", "Tuplets"};
const char* const* const kTypeList = kTypeLabels;

constexpr double kTypeFactors[YHostSync::kTypeCount] = {1.0, 1.5, 4.0 / 3.0, 1.25};
constexpr int32_t kEarlyVersion = 110300;
constexpr int32_t kLateVersion = 160900;
constexpr uint32_t kPanelColor = 0xFF4F6C7F;

int32_t Bounded(int32_t value, int32_t lo, int32_t hi) noexcept {
    return std::max(lo, std::min(hi, value));
}

} // namespace

YHostSync::YHostSync()
    : length(YValueCell<int32_t>(kDefaultLengthIndex), &kLengthList, kLengthCount),
      type(YValueCell<int32_t>(0), &kTypeList, kTypeCount),
      phase(YValueCell<double>(0.25), 0.0, 1.0, "{0.00}"), count(YValueCell<int32_t>(1), 1, kMaxCount),
      modify(YValueCell<double>(1.0), 0.5, 1.5, "{0.00}") {
    modify.Member().SetOrigin(0.5);
    modify.SetVersion(kEarlyVersion);
}

YHostSync::~YHostSync() = default;

// The options are read here to decide which parameters get registered, so they must be final
// before this call.
void YHostSync::Setup(YParameterOwner* owner) {
    SetupSection(owner);
    GetSyncSection().Display().color = kPanelColor;
    // Only the labels change. An index keeps its rate and its stored number, but reads one halving
    // shorter than in the long list.
    if (options & kShortLabels) length.Member().SetItems(&kShortLengthList, kLengthCount);
    YParameter::SetupChoice(length, owner, YString("Length"), SuffixedKey("synclength__"),
                            YString("<name>Length</name> defines the note length to be used."),
                            kDefaultLengthIndex);
    YParameter::SetupChoice(
        type, owner, YString("Type"), SuffixedKey("synctype"),
        YString("<name>Type</name> defines the note type, such as straight notes or triplets, to be used. "
                "Together the <reference>Length</reference> and <reference>Type</reference> determine the "
                "actual time/delay. <p><example>Example: '1/4 Straight' at 120 bpm = a delay of 500 ms, '1/4 "
                "Triplet' at 160 bpm = a delay of 281.25 ms.</example>"),
        0);
    if (options & kHasPhase)
        YParameter::SetupReal(
            phase, owner, YString("Phase"), SuffixedKey("syncphase"),
            YString("<name>Phase</name> defines the phase offset of the to-host synchronization."));
    if (options & kHasModify)
        YParameter::SetupReal(
            modify, owner, YString("Modify"), SuffixedKey("syncmodify"),
            YString("<name>Modify</name> lets you change the sync time, so that it may not be "
                    "accurate anymore. This can be very musical, since a little inaccuracy is "
                    "generally quite natural."));
    if (HasCount()) {
        SetupInteger(
            count, owner, YString("Count"), SuffixedKey("synccount"),
            YString("<name>Count</name> defines the number of the units, hence multiplies of the sync "
                    "length."),
            1);
        // The version depends on why the count is present: by its own option, or because HasCount
        // holds for another reason.
        count.SetVersion((options & kHasCount) ? kEarlyVersion : kLateVersion);
    }
    // Two or four parameters in the panel make two columns, three or five three.
    const int32_t shown =
        2 + ((options & kHasPhase) ? 1 : 0) + ((options & kHasModify) ? 1 : 0) + (HasCount() ? 1 : 0);
    GetSyncSection().Display().number = (shown % 2 == 0) ? 2 : 3;
}

void YHostSync::UpdateSyncRate() noexcept {
    const int32_t index = Bounded(length.GetIndex(), 0, kLengthCount - 1);
    // Each step away from the whole note doubles or halves the rate: two steps shorter gives 4
    // cycles per whole note, three steps longer gives 1/8, one cycle in eight whole notes.
    double factor = std::ldexp(1.0, index - kWholeNoteIndex);
    const int32_t kind = type.GetIndex();
    // Type 0 has the factor 1 and needs no step; the bounds keep a stray index from reading
    // outside the table.
    if (kind >= 1 && kind < kTypeCount) factor *= kTypeFactors[kind];
    // The count lengthens the cycle, so it divides: a quarter note with count 2 goes from 4 to 2
    // cycles per whole note. Anything below 1 counts as 1, which rules out a division by zero.
    if (HasCount()) factor /= std::max(1, count.GetValue());
    if (options & kHasModify) {
        const double m = modify.GetValue();
        // Modify scales the length, so 0.5 doubles the rate.
        if (m > 0) factor /= m;
    }
    syncRate = factor;
}

double YHostSync::GetPhaseOffset() noexcept {
    return (options & kHasPhase) ? phase.GetValue() : 0.0;
}

void YHostSync::GetSyncedRateAndPhase(const YTransportInfo& transport, double& phaseOut, double& rate,
                                      double sampleRate) const noexcept {
    // On an early return both outputs keep what the caller put in them, so they need values
    // beforehand. The negated comparisons also turn away NaN. A tempo of 0 passes and gives the
    // rate 0.
    if (!IsSyncOn() || !(transport.tempo >= 0) || !(sampleRate > 0) || syncRate < 0) return;
    // A whole note is four beats and so lasts 240 / tempo seconds. Quarter notes (syncRate 4) at
    // 120 bpm and 48000 Hz give 480 / 11520000 = 1/24000, one cycle in 24000 samples or 500 ms.
    rate = transport.tempo * syncRate / (sampleRate * 240.0);
    // The position counts quarter notes, hence the 0.25. Position 6 with syncRate 4 and offset
    // 0.25 gives 6.25: the phase isn't wrapped to 0..1. Without a usable position only the rate is
    // set.
    if (transport.position >= 0 && std::isfinite(transport.position))
        phaseOut = transport.position * 0.25 * syncRate + ((options & kHasPhase) ? phase.GetValue() : 0.0);
}

// One path serves both directions: the locals start with the present settings, a read replaces
// them, and they are applied only after the writing case has returned.
void YHostSync::Store(YXMLStore& store) {
    if (!store.item) return;
    bool on = syncSection.IsOn();
    StoreBoolValue(store, YString("Enabled"), on, false);
    // Stored as the distance from the whole note, not as the list index, so two steps shorter is 2
    // and longer notes are negative.
    int32_t lengthStored = length.GetIndex() - kWholeNoteIndex;
    StoreIntValue(store, YString("Length"), lengthStored, 0);
    int32_t kind = type.GetIndex();
    StoreIntValue(store, YString("Type"), kind, 0);
    if (options & kHasPhase) StoreRealValue(store, YString("Phase"), phase, 0.25);
    int32_t units = count.GetValue();
    if (HasCount()) StoreIntValue(store, YString("Count"), units, 1);
    if (options & kHasModify) StoreRealValue(store, YString("Modify"), modify, 1.0);
    if (store.IsWriting()) return;
    syncSection.SetOn(on);
    // What was read may lie outside the list, so it is shifted back to an index and then held to
    // the ends.
    length.Member().SelectStep(Bounded(lengthStored + kWholeNoteIndex, 0, kLengthCount - 1));
    type.Member().SelectStep(Bounded(kind, 0, kTypeCount - 1));
    if (HasCount()) count.Member().SetValue(Bounded(units, 1, kMaxCount));
    // No glide follows a load.
    phase.SyncRampStart();
    modify.SyncRampStart();
    // Comes last, since it reads the length, type, count and modify set above.
    UpdateSyncRate();
}

void YHostSync::RestoreDefaults() {
    syncSection.SetOn(false);
    length.Member().SelectStep(kDefaultLengthIndex);
    type.Member().SelectStep(0);
    count.Member().SetValue(1);
    // Both are reset whatever the options say. Value, current value and ramp start all move
    // together, so no glide from the old setting remains.
    const std::pair<YRangedParameter*, double> reals[] = {{&phase, 0.25}, {&modify, 1.0}};
    for (const auto& [real, value] : reals) {
        real->Member().SetValue(value);
        real->SetCurrentValue(value);
        real->SyncRampStart();
    }
    UpdateSyncRate();
}
