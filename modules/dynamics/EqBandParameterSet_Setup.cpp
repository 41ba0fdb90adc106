/*
 * Builds one parameter group per band and gives each parameter its numbered name, caption, range,
 * default, version mark and options. Two local helpers carry most of the work: one names a real
 * parameter and finishes it, the other sets range and default first and then calls it. The values
 * land in the parameters' own cells, and BindToBands later points them at the band items. It
 * relies on the owner stored here.
 */
#include <algorithm>
#include <array>

#include "dsp/YHarmonics.h"
#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqBandParameterSet.h"
#include "modules/dynamics/EqualizerProcessor.h"

namespace EqBandParameterSetSetupDetail {

// The version marks of the parameters that later versions brought.
constexpr int32_t kDetectorVersion = 120000;
constexpr int32_t kTransientVersion = 150000;

// The band type names as the Type choice lists them.
const char* const* const* BandTypeList() {
    static const std::array<const char*, EqBandItem::kTypeCount> names = [] {
        std::array<const char*, EqBandItem::kTypeCount> list{};
        for (int32_t i = 0; i < EqBandItem::kTypeCount; i++) list[size_t(i)] = EqBandItem::TypeName(i);
        return list;
    }();
    // The choice is handed the address of this pointer, so both the pointer and the name array are
    // static and outlive each call.
    static const char* const* const first = names.data();
    return &first;
}

// Name, caption, version mark and options of one band parameter after its set-up.
struct Finish {
    const EqBandParameterSet& set;

    template <typename P>
    void operator()(P& parameter, const char* caption, int32_t version, uint32_t option) {
        parameter.caption = YString::Static(caption);
        // The later mark wins: a set marked 130000 leaves Transient at 150000 but raises Gain from
        // 0 to 130000.
        parameter.SetVersion(std::max(set.versionMark, version));
        parameter.SetOption(YParameterFlags::kAutomatable, set.automatable);
        if (option) parameter.SetOption(option, true);
    }
};

// The range, then the default with the value and current value at it.
template <typename P> void SetRangeAndDefault(P& parameter, double min, double max, double defaultValue) {
    // The range goes first because a group is built with placeholder ranges: the semitones start
    // at 0..1, and their default of 12 fits only once the range is 1..48.
    auto& value = parameter.Member();
    value.SetRange(std::min(min, max), std::max(min, max));
    value.SetDefault(defaultValue);
    // Threshold, for one, is built at 1 and is moved to its default of 0 here.
    if (value.GetValue() != defaultValue) value.SetValue(defaultValue);
}

} // namespace EqBandParameterSetSetupDetail

void EqBandParameterSet::CreateBandParameters(EqualizerProcessor& processor, const YString& newName) {
    using namespace EqBandParameterSetSetupDetail;
    owner = &processor;
    // An empty name leaves the set's present name in place.
    if (!newName.IsEmpty()) name = newName;
    const int32_t count = processor.bandCount;
    const YString keep = YString::Static("~");
    const YString none;
    constexpr uint32_t kSmooth = YParameterFlags::kFineStep;
    constexpr uint32_t kImmediate = YParameterFlags::kImmediate;
    Finish finish{*this};
    for (int32_t n = 1; n <= count; n++) {
        YString number = YString::Static(" ");
        number.Append(YString::FromInteger(n));
        // Builds "Gain 3" from "Gain" for band 3. The caption stays without the number.
        const auto named = [&number](const char* base) {
            YString text = YString::Static(base);
            text.Append(number);
            return text;
        };
        // A real parameter's set-up under its numbered name, then its caption,
        // version and option; the ranged form first sets its range and default.
        const auto real = [&](auto& p, const char* base, const char* caption, int32_t version,
                              uint32_t option) {
            YParameter::SetupReal(p, nullptr, named(base), keep, none);
            finish(p, caption, version, option);
        };
        const auto ranged = [&](auto& p, double min, double max, double defaultValue, const char* base,
                                const char* caption, int32_t version, uint32_t option) {
            SetRangeAndDefault(p, min, max, defaultValue);
            real(p, base, caption, version, option);
        };
        groups.push_back(std::make_unique<EqBandParameters>());
        EqBandParameters& g = *groups.back();

        YParameter::SetupSwitch(*g.enable, nullptr, named("Enable"), keep, none, true, 0, 0);
        finish(*g.enable, "Enable", 0, 0);

        // Spreads the bands evenly on the logarithmic scale, clear of both ends: three bands sit
        // at 1/4, 2/4 and 3/4 of the range. The division is done in double, as the range is
        // multiplied by n first.
        ranged(*g.frequency, kEqMinFrequencyLog, kEqMaxFrequencyLog,
               kEqMinFrequencyLog + (kEqMaxFrequencyLog - kEqMinFrequencyLog) * n / (count + 1), "Frequency",
               "Frequency", 0, kSmooth);
        ranged(*g.gain, -24, 24, 0, "Gain", "Gain", 0, kSmooth);

        // The width keeps the range, steps and default it was built with.
        real(*g.q, "Q", "Q", 0, kSmooth);

        // The items are in place before SetupChoice selects entry 0, "Peak".
        g.type->Member().SetItems(BandTypeList(), EqBandItem::kTypeCount);
        YParameter::SetupChoice(*g.type, nullptr, named("Type"), keep, none, 0);
        finish(*g.type, "Type", 0, 0);

        ranged(*g.harmonics, -1, 1, 0, "Harmonics", "Harmonics", 0, kImmediate);
        ranged(*g.harmonicsSemitones, 1, 48, 12, "Harmonics semitones", "Semitones", 0, kImmediate);
        ranged(*g.dynamics, -24, 24, 0, "Dynamics", "Dynamics", 0, kSmooth);
        ranged(*g.attack, 0, 1, 0, "Attack", "Attack", 0, kImmediate);
        ranged(*g.release, 0, 10, 0, "Release", "Release", 0, kImmediate);
        ranged(*g.rmsLength, 0, 1, 0.002, "RMS Length", "RMS Length", kDetectorVersion, kImmediate);
        ranged(*g.peakHold, 0, 1, 0.002, "Peak hold", "Peak hold", kDetectorVersion, kImmediate);
        ranged(*g.threshold, 0, 1, 0, "Threshold", "Threshold", 0, kImmediate);
        ranged(*g.levelGain, -24, 24, 0, "Level gain", "Level gain", kDetectorVersion, kImmediate);

        // The link keeps its range and steps; only its default is set.
        {
            YValue& link = g.linkChannels->Member();
            // The link was built at 0, so its value has to be moved to the new default as well.
            link.SetDefault(1);
            if (link.GetValue() != 1) link.SetValue(1);
        }
        real(*g.linkChannels, "Link channels", "Link channels", kDetectorVersion, kImmediate);

        ranged(*g.detectorDelay, 0, 1, 0, "Detector delay", "Detector delay", kDetectorVersion, kImmediate);
        ranged(*g.transient, 0, 1, 0, "Transient", "Transient", kTransientVersion, kImmediate);

        // Comes last: until now each parameter's owner was null, so nothing done during the set-up
        // could mark the equaliser as changed.
        g.SetOwner(&processor);
    }
}

void EqBandParameterSet::AddParameters(YHostParameterTable& table) {
    // The call is virtual, so a derived set that overrides RegisterParameters also changes what
    // the host table receives.
    RegisterParameters(table);
}
