/*
 * Moves the tuner settings between the record and an XML item, with Store handling both directions
 * in one pass. Plain fields go through helpers that take a key, a default and sometimes limits.
 * The accuracy switch, the mode and the pair of frequency limits need steps of their own, which
 * depend on the direction.
 */
#include "dsp/YPitchDetectionSettings.h"

#include <cmath>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

constexpr double kDefaultMin = 20.0;
constexpr double kDefaultMax = 1000.0;
// Static names: the keys keep the text they are made from.
constexpr const char* kNoteKeys[YPitchDetectionSettings::kStringCount] = {"Note0", "Note1", "Note2", "Note3",
                                                                          "Note4", "Note5", "Note6", "Note7"};

} // namespace

int32_t YPitchDetectionSettings::FindMode(const YString& text) {
    static YKeywordTable<kModeCount> modes(kModeNames);
    return modes.Find(text);
}

void YPitchDetectionSettings::Store(YXMLStore& store) {
    using namespace YAttributeStore;
    const bool writing = store.IsWriting();
    Real(store, "BaseFrequency", BaseFrequency, 440.0, 400.0, 480.0);
    if (writing) {
        if (HighAccuracy) Set(*store.item, "HighAccuracy", BoolValue(true));
    } else {
        // A stored record without the key was written with it off.
        const YVariant* stored = Find(*store.item, "HighAccuracy");
        HighAccuracy = stored && stored->GetBool();
    }
    Real(store, "MinFrequency", MinFrequency, kDefaultMin);
    Real(store, "MaxFrequency", MaxFrequency, kDefaultMax);
    // The limits are judged as a pair once both are read: 500 and 300 would pass singly, yet
    // together they bring back 20 and 1000. The negated test also catches NaN, which fails each
    // comparison.
    if (!writing && !(MinFrequency >= 1.0 && MinFrequency < MaxFrequency)) {
        MinFrequency = kDefaultMin;
        MaxFrequency = kDefaultMax;
    }
    Real(store, "Stabilization", Stabilization, 0.1, 0.0, 1e300);
    if (writing) {
        // An index outside the table is written as the first mode's name, so kNames is never read
        // out of bounds.
        const int32_t mode =
            PitchDetectionMode >= 0 && PitchDetectionMode < kModeCount ? PitchDetectionMode : 0;
        Set(*store.item, "PitchDetectionMode", TextValue(YString::Static(kModeNames[mode])));
    } else {
        const YVariant* stored = Find(*store.item, "PitchDetectionMode");
        // A missing key and an unknown keyword both give -1, which ends as mode 0.
        const int32_t mode = stored ? FindMode(stored->GetString()) : -1;
        PitchDetectionMode = mode >= 0 ? mode : 0;
    }
    for (int32_t i = 0; i < kStringCount; i++) Int(store, kNoteKeys[i], Note[i], kDefaultNotes[i], -1, 127);
    Real(store, "LevelThreshold", LevelThreshold, 0.0316227766016838);
    Real(store, "MinAverageLevel", MinAverageLevel, 0.01);
    Int(store, "HarmonicCount", HarmonicCount, 4, 2, 8);
    Real(store, "MaxHarmonicDeviation", MaxHarmonicDeviation, 0.05);
    Bool(store, "TunerEnabled", TunerEnabled, true);
    Bool(store, "PolyTunerEnabled", PolyTunerEnabled, true);
}
