/*
 * Ties the equaliser's parameters to the fields of its band records and reports edits. BindToBands
 * makes a set for each band, and its parameters refer straight to the record's memory, so an edit
 * lands in the band itself. After the base kind has stored a normalized value, MarkChanged raises
 * one flag for the whole list and posts onChange, and TakeChanged collects the flag. Build has to
 * come before BindToBands, which does nothing without a list, and RegisterParameters after it,
 * since it walks the sets made there.
 */
#include "dsp/YFilterBandParameters.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"
#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"

namespace YFilterBandParametersDetail {

// The type parameter works on band.type, the field SetBandCount fills with YBiquad type constants,
// so the order here has to agree with those constants.
const char* const kTypeItems[YHarmonics::kTypeCount] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf",
                                                        "LowPass",  "HighPass",   "LowPass6", "HighPass6",
                                                        "BandPass", "Notch"};
// The type parameter is given the address of a list pointer, so the pointer needs to be an object
// of its own; at namespace scope it outlives the sets.
const char* const* const kTypeItemList = kTypeItems;

} // namespace YFilterBandParametersDetail

// The mark comes after the base call, so whoever acts on it finds the new value in the band. list
// is null until BindToBands sets it, and until then nothing is marked.
void YEqBandSwitch::SetNormalized(double x) {
    YBoolParameter::SetNormalized(x);
    if (list) list->MarkChanged();
}

bool YEqBandSwitch::SetNormalizedChecked(double x) {
    const bool result = YBoolParameter::SetNormalizedChecked(x);
    if (list) list->MarkChanged();
    return result;
}

// variable is the value the user sets and glide the applied copy that follows it. Passing one
// address for both, as harmonics and semitones do, leaves no separate applied copy.
YEqBandReal::YEqBandReal(double* variable, double* glide, double min, double max, const YSmallString& format)
    : YRangedParameter(YValueCell<double>::Refer(*variable), min, max, format) {
    current = YValueCell<double>::Refer(*glide);
}

void YEqBandReal::SetNormalized(double x) {
    YRangedParameter::SetNormalized(x);
    if (list) list->MarkChanged();
}

bool YEqBandReal::SetNormalizedChecked(double x) {
    const bool result = YRangedParameter::SetNormalizedChecked(x);
    if (list) list->MarkChanged();
    return result;
}

// Snaps the bands of the whole list, not just the one this parameter belongs to.
void YEqBandReal::SyncCurrentValue() {
    YRangedParameter::SyncCurrentValue();
    if (list) list->Snap();
}

YString YEqBandFrequency::NormalizedToText(double x) const {
    // The stored value is log10 of Hz, so 3.0 is shown as 1000 Hz.
    return FormatFrequency(std::pow(10.0, Member().NormalizedToValue(x)));
}

double YEqBandFrequency::TextToNormalized(const YString& text) const {
    const double hertz = ParseFrequency(text);
    // Written as a negated comparison so that NaN is turned away too, before log10 sees it.
    if (!(hertz > 0.0) || !std::isfinite(hertz)) return 0.0;
    return std::clamp(Member().ValueToNormalized(std::log10(hertz)), 0.0, 1.0);
}

YString YEqBandWidth::NormalizedToText(double x) const {
    return YString::FromReal(EqWidthToQ(Member().NormalizedToValue(x)), 2);
}

double YEqBandWidth::TextToNormalized(const YString& text) const {
    const double q = text.ToReal();
    double width = 0.0;
    // The fourth power drops the sign, so without the limit a Q of 40 would give r = -1.0025 and
    // clamp to width 1, the wrong end of the range. Within it, Q 10.025 gives r = 0.5 and width
    // 0.0625, and Q 0.05 gives r = 1 and width 1. A Q that is not finite keeps width 0.
    if (std::isfinite(q) && q <= 20.0) {
        const double r = (20.0 - q) / 19.95;
        width = std::clamp(r * r * r * r, 0.0, 1.0);
    }
    return std::clamp(Member().ValueToNormalized(width), 0.0, 1.0);
}

void YEqBandChoice::SetNormalized(double x) {
    YChoiceParameter::SetNormalized(x);
    if (list) list->MarkChanged();
}

bool YEqBandChoice::SetNormalizedChecked(double x) {
    const bool result = YChoiceParameter::SetNormalizedChecked(x);
    if (list) list->MarkChanged();
    return result;
}

// The cells refer to fields of band, so the record must outlive the set and stay at its address.
// The defaults set below may write into those fields, so a caller that wants to keep the band's
// values has to save them first.
YFilterBandParameterSet::YFilterBandParameterSet(YHarmonics& band, int32_t number, int32_t count)
    : enable(YValueCell<bool>::Refer(band.enabled)),
      frequency(&band.x, &band.appliedX, kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString()),
      gain(&band.y, &band.appliedY, -24.0, 24.0, "{+0.2} dB"),
      q(&band.width, &band.appliedWidth, 0.0, 1.0, YSmallString()),
      type(YValueCell<int32_t>::Refer(band.type), &YFilterBandParametersDetail::kTypeItemList,
           YHarmonics::kTypeCount),
      harmonics(&band.harmonicsDepth, &band.harmonicsDepth, -1.0, 1.0, YSmallString()),
      semitones(&band.harmonicsSemitones, &band.harmonicsSemitones, 1.0, 48.0, "{0.2}") {
    YString suffix = YString::Static(" ");
    suffix.Append(YString::FromInteger(number));
    const auto name = [&suffix](const char* base) {
        YString text = YString::Static(base);
        text.Append(suffix);
        return text;
    };
    const YString keepName = YString::Static("~");
    YParameter::SetupSwitch(enable, nullptr, name("Enable"), keepName, YString(), true, 0, 0);
    enable.SetDefault(true);
    // The same even spacing on the log scale that SetBandCount uses for counts other than three:
    // band 2 of 4 defaults to 2/5 of the range. number counts from 1.
    frequency.Member().SetDefault(kEqMinFrequencyLog +
                                  (kEqMaxFrequencyLog - kEqMinFrequencyLog) * number / (count + 1));
    YParameter::SetupReal(frequency, nullptr, name("Frequency"), keepName, YString());
    gain.Member().SetDefault(0.0);
    // 0 dB lies halfway through -24 to 24, hence an origin of 0.5; the harmonic depth from -1 to 1
    // has its zero there too.
    gain.Member().SetOrigin(0.5);
    YParameter::SetupReal(gain, nullptr, name("Gain"), keepName, YString());
    q.Member().SetDefault(kEqDefaultWidth);
    YParameter::SetupReal(q, nullptr, name("Q"), keepName, YString());
    YParameter::SetupChoice(type, nullptr, name("Type"), keepName, YString(), 0);
    harmonics.Member().SetDefault(0.0);
    harmonics.Member().SetOrigin(0.5);
    YParameter::SetupReal(harmonics, nullptr, name("Harmonics"), keepName, YString());
    semitones.Member().SetDefault(12.0);
    YParameter::SetupReal(semitones, nullptr, name("Harmonics semitones"), keepName, YString());
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // These three are the parameters with a separate applied copy.
    for (YEqBandReal* glide : {static_cast<YEqBandReal*>(&frequency), &gain, static_cast<YEqBandReal*>(&q)})
        glide->SetOptions(glide->GetOptions() | YParameterFlags::kFineStep);
    for (YEqBandReal* immediate : {&harmonics, &semitones})
        immediate->SetOptions(immediate->GetOptions() | YParameterFlags::kImmediate);
}

// RegisterParameters hands the parameters out in this order. An index outside 0..6 gives null.
YParameter* YFilterBandParameterSet::Member(int32_t index) noexcept {
    YParameter* members[kMemberCount] = {&enable, &frequency, &gain, &q, &type, &harmonics, &semitones};
    return index >= 0 && index < kMemberCount ? members[index] : nullptr;
}

YFilterBandParameters::~YFilterBandParameters() = default;

void YFilterBandParameters::Build(YFilterBandGraph& list, const YString& newName) {
    bandList = &list;
    // An empty name leaves the earlier one in place.
    if (!newName.IsEmpty()) name = newName;
}

void YFilterBandParameters::BindToBands() {
    if (!bandList) return;
    // Bands keep their records, so existing sets stay bound and registered
    // with the host; only new bands get new sets.
    const int32_t count = std::min(bandList->BandCount(), bandList->BandRecordCount());
    if (SetCount() > count) sets.resize(size_t(count));
    for (int32_t i = SetCount(); i < count; i++) {
        YHarmonics& band = bandList->Band(i);
        // The set-ups write defaults into the band; its values stay as they were.
        const YHarmonics saved = band;
        auto set = std::make_unique<YFilterBandParameterSet>(band, i + 1, count);
        // Copies the values back into the same record, so the references the set has just taken
        // stay valid.
        band = saved;
        // list is set after construction and after the values are restored, so making a set marks
        // no change.
        set->enable.list = this;
        for (YEqBandReal* real : {static_cast<YEqBandReal*>(&set->frequency), &set->gain,
                                  static_cast<YEqBandReal*>(&set->q), &set->harmonics, &set->semitones})
            real->list = this;
        set->type.list = this;
        for (int32_t m = 0; m < YFilterBandParameterSet::kMemberCount; m++) {
            YParameter& parameter = *set->Member(m);
            // Applied to newly made sets only, so automatable has to be chosen before the first
            // BindToBands.
            if (!automatable) parameter.SetOptions(parameter.GetOptions() & ~YParameterFlags::kAutomatable);
        }
        sets.push_back(std::move(set));
    }
}

// add gets references into the sets; they hold until BindToBands drops the set or the container
// goes.
void YFilterBandParameters::RegisterParameters(const std::function<void(YParameter&, const YString&)>& add) {
    for (int32_t i = 0; i < SetCount(); i++) {
        YString bandName = YString::Static("EQ ");
        bandName.Append(YString::FromInteger(i + 1));
        const YString prefix = JoinWithDash(name, bandName);
        for (int32_t m = 0; m < YFilterBandParameterSet::kMemberCount; m++)
            add(*sets[size_t(i)]->Member(m), prefix);
    }
}

void YFilterBandParameters::MarkChanged() {
    // Stored before posting, so a receiver that calls TakeChanged finds the flag up. While an
    // event is pending further edits post nothing, and one update covers them all.
    changed.store(true);
    onChange.PostUnlessPending(YFilterBandParametersEvent{nullptr, this});
}

void YFilterBandParameters::Snap() {
    if (!bandList) return;
    // Walks the band records rather than the sets, so bands without a set are snapped too.
    for (int32_t i = 0; i < bandList->BandRecordCount(); i++) bandList->Band(i).TakeOverAppliedValues();
}
