/*
 * Builds the equalizer's parameters and ties them to an engine: the band set, the dry/wet ratio,
 * the shift, and a frequency and slope pair for each pass filter. SetupDryWet and SetupShift hand
 * on the stored owner, which SetupBands assigns, while the pass filter set-up takes its engine as
 * an argument and can run again to replace its parameters. Changes of the ratio, the shift and the
 * pass filters all end in OnParameterChanged, which raises one shared flag.
 */
#include <algorithm>
#include <array>

#include "dsp/YHarmonics.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "modules/dynamics/YZestraComp.h"

namespace EqualizerProcessorParametersDetail {

using namespace YDynamicsParameterSetup;

// The version marks of the parameters that later versions brought.
constexpr int32_t kShiftVersion = 150200;
constexpr int32_t kSlopeVersion = 140200;
// The slope choices start at "HP 12" and "LP 12".
constexpr int32_t kDefaultSlope = 2;

// The slope choices list the keywords the settings store ("Off", "HP 6" ..).
template <const char* (*Name)(int32_t)> const char* const* const* SlopeList() {
    // Each Name gets its own instantiation, so the high-pass and low-pass tables are separate and
    // each is filled once, on first use.
    static const std::array<const char*, EqualizerProcessor::kSlopeCount> names = [] {
        std::array<const char*, EqualizerProcessor::kSlopeCount> list{};
        for (int32_t i = 0; i < EqualizerProcessor::kSlopeCount; i++) list[size_t(i)] = Name(i);
        return list;
    }();
    // The caller receives the address of this pointer, so it has to be static like the array; the
    // address of an ordinary local would dangle after the return.
    static const char* const* const first = names.data();
    return &first;
}

constexpr char kDryWetHelp[] =
    "<name>Dry/Wet</name> defines ratio between dry and wet signals. At 100% the equalizer applies its "
    "bands fully, at 0% it leaves the signal as it is. In the normal mode the ratio scales the peak and "
    "shelf filters, while the other filters stay at 100% unless the ratio is 0%, which bypasses the "
    "equalizer.";
constexpr char kShiftHelp[] =
    "<name>Shift</name> lets you pitch shift all bands by specified number of semitones. The band points "
    "stay where they are, only the resulting EQ shape moves.";

// The suffix keeps the identifiers of several equalizers apart: base "Depth" with suffix "2" gives
// "Depth2", and an empty suffix leaves the base alone.
YString Id(const char* base, const YString& suffix) {
    YString id = Text(base);
    id.Append(suffix);
    return id;
}

} // namespace EqualizerProcessorParametersDetail

// The owner and the count are stored first because UpdateBandList reads bandCount and gives the
// bands this processor as their owner. The band parameters are created before that call, since it
// ends by binding them to the bands.
void EqualizerProcessor::SetupBands(YZestraComp& engine, int32_t count) {
    owner = &engine;
    bandCount = count;
    bandParameters.CreateBandParameters(*this, YString());
    // Without force, bands that already match the count keep their values; only the copies, the
    // graph's points and the bindings are renewed.
    UpdateBandList(false);
    for (std::vector<double>& gains : bandStates.bandGains) std::fill(gains.begin(), gains.end(), 0.0);
    gainsReported = false;
    engine.GetHostTable().AddParameterSet(&bandParameters, false);
}

void EqualizerProcessor::SetupDryWet() {
    using namespace EqualizerProcessorParametersDetail;
    // The last three numbers are minimum, maximum and default, so the ratio starts at 1, the 100%
    // of the help text.
    SetupRanged(dryWetParameter, owner, Text("Dry/Wet"), Id("Depth", idSuffix), Text(kDryWetHelp), 0, 1, 1);
    dryWetParameter.SetOption(YParameterFlags::kFineStep, true);
    dryWetParameter.changed.ConnectHandler(this, &EqualizerProcessor::OnParameterChanged);
}

void EqualizerProcessor::SetupShift() {
    using namespace EqualizerProcessorParametersDetail;
    // The range is in semitones, two octaves each way, and the default 0 leaves the shape where
    // the bands put it.
    SetupRanged(shiftParameter, owner, Text("Shift"), Id("Shift", idSuffix), Text(kShiftHelp), -24, 24, 0);
    shiftParameter.SetVersion(kShiftVersion);
    shiftParameter.changed.ConnectHandler(this, &EqualizerProcessor::OnParameterChanged);
}

namespace EqualizerProcessorParametersDetail {

// The frequency and slope of one pass filter, registered with the engine.
template <typename P>
void SetupPassFilter(EqualizerProcessor& equalizer, YZestraComp& engine, std::unique_ptr<P>& frequency,
                     std::unique_ptr<YChoiceParameter>& slope, bool high, const YString& suffix) {
    // Each filter defaults to the end of the range where it is off: the high-pass to the lowest
    // frequency, the low-pass to the highest.
    const double defaultLog = high ? kEqMinFrequencyLog : kEqMaxFrequencyLog;
    // The parameters of an earlier set-up leave the engine's list first.
    std::vector<YAutomatable*> kept;
    // The make_unique assignments below destroy the earlier objects, and the engine's list holds
    // plain pointers, so the old entries must go before that. On a first set-up both pointers are
    // null and match no registered parameter.
    for (YAutomatable* p : engine.GetOwnParameters())
        if (p != frequency.get() && p != slope.get()) kept.push_back(p);
    // The list is rebuilt only if something was left out. With 10 entries of which 2 belong to
    // this filter, 8 are added back in their former order.
    if (kept.size() != engine.GetOwnParameters().size()) {
        engine.ClearOwnParameters();
        for (YAutomatable* p : kept) engine.AddOwnParameter(p);
    }
    frequency = std::make_unique<P>(YValueCell<double>(defaultLog), kEqMinFrequencyLog, kEqMaxFrequencyLog);
    frequency->Member().SetWord(Text("Off"));
    // The low-pass draws its value bar from the top, where it is off.
    frequency->Member().SetOrigin(high ? 0 : 1);
    slope = std::make_unique<YChoiceParameter>(YValueCell<int32_t>(kDefaultSlope),
                                               high ? SlopeList<&EqualizerProcessor::HighPassSlopeName>()
                                                    : SlopeList<&EqualizerProcessor::LowPassSlopeName>(),
                                               EqualizerProcessor::kSlopeCount);
    SetupRanged(*frequency, &engine, Text(high ? "High-pass" : "Low-pass"),
                Id(high ? "High-pass" : "Low-pass", suffix),
                Text(high ? "<name>High-pass</name> controls the high-pass filter frequency. Specify 20Hz to "
                            "disable it."
                          : "<name>Low-pass</name> controls the low-pass filter frequency. Specify 20kHz to "
                            "disable it."),
                kEqMinFrequencyLog, kEqMaxFrequencyLog, defaultLog);
    frequency->SetOption(YParameterFlags::kFineStep, true);
    // The handler belongs to the equalizer, which also owns the parameter through its unique_ptr;
    // the engine is only the parameter's owner for listing.
    frequency->changed.ConnectHandler(&equalizer, &EqualizerProcessor::OnParameterChanged);
    YParameter::SetupChoice(
        *slope, &engine, Text(high ? "High-pass type" : "Low-pass type"),
        Id(high ? "HPType" : "LPType", suffix),
        Text(high ? "<name>High-pass type</name> controls the slope of the high-pass filter."
                  : "<name>Low-pass type</name> controls the slope of the low-pass filter."),
        kDefaultSlope);
    // Stored only with the equaliser's settings ("HighPassType", "LowPassType").
    slope->SetOption(YParameterFlags::kStored, false);
    slope->SetVersion(kSlopeVersion);
    slope->changed.ConnectHandler(&equalizer, &EqualizerProcessor::OnParameterChanged);
}

} // namespace EqualizerProcessorParametersDetail

void EqualizerProcessor::SetupHighPass(YZestraComp& engine, const YString& suffix) {
    EqualizerProcessorParametersDetail::SetupPassFilter(*this, engine, highPassParameter,
                                                        highPassTypeParameter, true, suffix);
    // These plain pointers must be fetched again after every set-up, because the objects they
    // pointed to before are gone. StoreSettings reads them and skips the filter while the
    // frequency pointer is null.
    highPassFrequency = highPassParameter.get();
    highPassType = highPassTypeParameter.get();
}

void EqualizerProcessor::SetupLowPass(YZestraComp& engine, const YString& suffix) {
    EqualizerProcessorParametersDetail::SetupPassFilter(*this, engine, lowPassParameter, lowPassTypeParameter,
                                                        false, suffix);
    // Refreshed for the same reason as the high-pass pair.
    lowPassFrequency = lowPassParameter.get();
    lowPassType = lowPassTypeParameter.get();
}

void EqualizerProcessor::OnParameterChanged(YParameterEventRecord* /*record*/) {
    // Nothing is recalculated in the event itself. The record is ignored, so the flag doesn't tell
    // which parameter moved, and several changes before it is consumed merge into one update.
    updatePending.store(true);
}
