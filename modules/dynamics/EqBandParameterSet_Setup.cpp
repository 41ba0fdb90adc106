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
    static const char* const* const first = names.data();
    return &first;
}

// Name, caption, version mark and options of one band parameter after its set-up.
struct Finish {
    const EqBandParameterSet& set;

    template <typename P>
    void operator()(P& parameter, const char* caption, int32_t version, uint32_t option) {
        parameter.caption = YString::Static(caption);
        parameter.SetVersion(std::max(set.versionMark, version));
        parameter.SetOption(YAutomatable::kAutomatable, set.automatable);
        if (option) parameter.SetOption(option, true);
    }
};

// The range, then the default with the value and current value at it.
template <typename P> void SetRangeAndDefault(P& parameter, double min, double max, double defaultValue) {
    auto& value = parameter.Member();
    value.SetRange(std::min(min, max), std::max(min, max));
    value.SetDefault(defaultValue);
    if (value.GetValue() != defaultValue) value.SetValue(defaultValue);
}

} // namespace EqBandParameterSetSetupDetail

void EqBandParameterSet::CreateBandParameters(EqualizerProcessor& processor, const YString& newName) {
    using namespace EqBandParameterSetSetupDetail;
    owner = &processor;
    if (!newName.IsEmpty()) name = newName;
    const int32_t count = processor.bandCount;
    const YString keep = YString::Static("~");
    const YString none;
    constexpr uint32_t kSmooth = YAutomatable::kFineStep;
    constexpr uint32_t kImmediate = YAutomatable::kImmediate;
    Finish finish{*this};
    for (int32_t n = 1; n <= count; n++) {
        YString number = YString::Static(" ");
        number.Append(YString::FromInteger(n));
        const auto named = [&number](const char* base) {
            YString text = YString::Static(base);
            text.Append(number);
            return text;
        };
        groups.push_back(std::make_unique<EqBandParameters>());
        EqBandParameters& g = *groups.back();

        YParameter::SetupSwitch(*g.enable, nullptr, named("Enable"), keep, none, true, 0, 0);
        finish(*g.enable, "Enable", 0, 0);

        SetRangeAndDefault(*g.frequency, kEqMinFrequencyLog, kEqMaxFrequencyLog,
                           kEqMinFrequencyLog + (kEqMaxFrequencyLog - kEqMinFrequencyLog) * n / (count + 1));
        YParameter::SetupReal(*g.frequency, nullptr, named("Frequency"), keep, none);
        finish(*g.frequency, "Frequency", 0, kSmooth);

        SetRangeAndDefault(*g.gain, -24, 24, 0);
        YParameter::SetupReal(*g.gain, nullptr, named("Gain"), keep, none);
        finish(*g.gain, "Gain", 0, kSmooth);

        // The width keeps the range, steps and default it was built with.
        YParameter::SetupReal(*g.q, nullptr, named("Q"), keep, none);
        finish(*g.q, "Q", 0, kSmooth);

        g.type->Member().SetItems(BandTypeList(), EqBandItem::kTypeCount);
        YParameter::SetupChoice(*g.type, nullptr, named("Type"), keep, none, 0);
        finish(*g.type, "Type", 0, 0);

        SetRangeAndDefault(*g.harmonics, -1, 1, 0);
        YParameter::SetupReal(*g.harmonics, nullptr, named("Harmonics"), keep, none);
        finish(*g.harmonics, "Harmonics", 0, kImmediate);

        SetRangeAndDefault(*g.harmonicsSemitones, 1, 48, 12);
        YParameter::SetupReal(*g.harmonicsSemitones, nullptr, named("Harmonics semitones"), keep, none);
        finish(*g.harmonicsSemitones, "Semitones", 0, kImmediate);

        SetRangeAndDefault(*g.dynamics, -24, 24, 0);
        YParameter::SetupReal(*g.dynamics, nullptr, named("Dynamics"), keep, none);
        finish(*g.dynamics, "Dynamics", 0, kSmooth);

        SetRangeAndDefault(*g.attack, 0, 1, 0);
        YParameter::SetupReal(*g.attack, nullptr, named("Attack"), keep, none);
        finish(*g.attack, "Attack", 0, kImmediate);

        SetRangeAndDefault(*g.release, 0, 10, 0);
        YParameter::SetupReal(*g.release, nullptr, named("Release"), keep, none);
        finish(*g.release, "Release", 0, kImmediate);

        SetRangeAndDefault(*g.rmsLength, 0, 1, 0.002);
        YParameter::SetupReal(*g.rmsLength, nullptr, named("RMS Length"), keep, none);
        finish(*g.rmsLength, "RMS Length", kDetectorVersion, kImmediate);

        SetRangeAndDefault(*g.peakHold, 0, 1, 0.002);
        YParameter::SetupReal(*g.peakHold, nullptr, named("Peak hold"), keep, none);
        finish(*g.peakHold, "Peak hold", kDetectorVersion, kImmediate);

        SetRangeAndDefault(*g.threshold, 0, 1, 0);
        YParameter::SetupReal(*g.threshold, nullptr, named("Threshold"), keep, none);
        finish(*g.threshold, "Threshold", 0, kImmediate);

        SetRangeAndDefault(*g.levelGain, -24, 24, 0);
        YParameter::SetupReal(*g.levelGain, nullptr, named("Level gain"), keep, none);
        finish(*g.levelGain, "Level gain", kDetectorVersion, kImmediate);

        // The link keeps its range and steps; only its default is set.
        {
            YValue& link = g.linkChannels->Member();
            link.SetDefault(1);
            if (link.GetValue() != 1) link.SetValue(1);
        }
        YParameter::SetupReal(*g.linkChannels, nullptr, named("Link channels"), keep, none);
        finish(*g.linkChannels, "Link channels", kDetectorVersion, kImmediate);

        SetRangeAndDefault(*g.detectorDelay, 0, 1, 0);
        YParameter::SetupReal(*g.detectorDelay, nullptr, named("Detector delay"), keep, none);
        finish(*g.detectorDelay, "Detector delay", kDetectorVersion, kImmediate);

        SetRangeAndDefault(*g.transient, 0, 1, 0);
        YParameter::SetupReal(*g.transient, nullptr, named("Transient"), keep, none);
        finish(*g.transient, "Transient", kTransientVersion, kImmediate);

        g.SetOwner(&processor);
    }
}

void EqBandParameterSet::AddParameters(YHostParameterTable& table) {
    RegisterParameters(table);
}
