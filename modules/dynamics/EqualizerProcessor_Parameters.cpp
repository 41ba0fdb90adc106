#include <algorithm>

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
constexpr int32_t kSlopeCount = 12;

const char* const kHighPassSlopeItems[kSlopeCount] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                                      "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const* const kHighPassSlopeList = kHighPassSlopeItems;
const char* const kLowPassSlopeItems[kSlopeCount] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                                     "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};
const char* const* const kLowPassSlopeList = kLowPassSlopeItems;

constexpr char kDryWetHelp[] =
    "<name>Dry/Wet</name> defines ratio between dry and wet signals. At 100% the equalizer applies its "
    "bands fully, at 0% it leaves the signal as it is. In the normal mode the ratio scales the peak and "
    "shelf filters, while the other filters stay at 100% unless the ratio is 0%, which bypasses the "
    "equalizer.";
constexpr char kShiftHelp[] =
    "<name>Shift</name> lets you pitch shift all bands by specified number of semitones. The band points "
    "stay where they are, only the resulting EQ shape moves.";

YString Id(const char* base, const YString& suffix) {
    YString id = Text(base);
    id.Append(suffix);
    return id;
}

} // namespace EqualizerProcessorParametersDetail

void EqualizerProcessor::SetupBands(YZestraComp& engine, int32_t count) {
    owner = &engine;
    bandCount = count;
    bandParameters.CreateBandParameters(*this, YString());
    UpdateBandList(false);
    for (std::vector<double>& gains : bandStates.bandGains) std::fill(gains.begin(), gains.end(), 0.0);
    gainsReported = false;
    engine.GetHostTable().AddParameterSet(&bandParameters, false);
}

void EqualizerProcessor::SetupDryWet() {
    using namespace EqualizerProcessorParametersDetail;
    SetupRanged(dryWetParameter, owner, Text("Dry/Wet"), Id("Depth", idSuffix), Text(kDryWetHelp), 0, 1, 1);
    dryWetParameter.SetOption(YAutomatable::kFineStep, true);
    dryWetParameter.changed.ConnectHandler(this, &EqualizerProcessor::OnParameterChanged);
}

void EqualizerProcessor::SetupShift() {
    using namespace EqualizerProcessorParametersDetail;
    SetupRanged(shiftParameter, owner, Text("Shift"), Id("Shift", idSuffix), Text(kShiftHelp), -24, 24, 0);
    shiftParameter.SetVersion(kShiftVersion);
    shiftParameter.changed.ConnectHandler(this, &EqualizerProcessor::OnParameterChanged);
}

namespace EqualizerProcessorParametersDetail {

// The frequency and slope of one pass filter, registered with the engine.
template <typename P>
void SetupPassFilter(EqualizerProcessor& equalizer, YZestraComp& engine, std::unique_ptr<P>& frequency,
                     std::unique_ptr<YChoiceParameter>& slope, bool high, const YString& suffix) {
    const double defaultLog = high ? kEqMinFrequencyLog : kEqMaxFrequencyLog;
    // The parameters of an earlier set-up leave the engine's list first.
    std::vector<YAutomatable*> kept;
    for (YAutomatable* p : engine.GetOwnParameters())
        if (p != frequency.get() && p != slope.get()) kept.push_back(p);
    if (kept.size() != engine.GetOwnParameters().size()) {
        engine.ClearOwnParameters();
        for (YAutomatable* p : kept) engine.AddOwnParameter(p);
    }
    frequency = std::make_unique<P>(YValueCell<double>(defaultLog), kEqMinFrequencyLog, kEqMaxFrequencyLog);
    frequency->Member().SetWord(Text("Off"));
    // The low-pass draws its value bar from the top, where it is off.
    frequency->Member().SetOrigin(high ? 0 : 1);
    slope = std::make_unique<YChoiceParameter>(YValueCell<int32_t>(kDefaultSlope),
                                               high ? &kHighPassSlopeList : &kLowPassSlopeList, kSlopeCount);
    SetupRanged(*frequency, &engine, Text(high ? "High-pass" : "Low-pass"),
                Id(high ? "High-pass" : "Low-pass", suffix),
                Text(high ? "<name>High-pass</name> controls the high-pass filter frequency. Specify 20Hz to "
                            "disable it."
                          : "<name>Low-pass</name> controls the low-pass filter frequency. Specify 20kHz to "
                            "disable it."),
                kEqMinFrequencyLog, kEqMaxFrequencyLog, defaultLog);
    frequency->SetOption(YAutomatable::kFineStep, true);
    frequency->changed.ConnectHandler(&equalizer, &EqualizerProcessor::OnParameterChanged);
    YParameter::SetupChoice(
        *slope, &engine, Text(high ? "High-pass type" : "Low-pass type"),
        Id(high ? "HPType" : "LPType", suffix),
        Text(high ? "<name>High-pass type</name> controls the slope of the high-pass filter."
                  : "<name>Low-pass type</name> controls the slope of the low-pass filter."),
        kDefaultSlope);
    slope->SetVersion(kSlopeVersion);
    slope->changed.ConnectHandler(&equalizer, &EqualizerProcessor::OnParameterChanged);
}

} // namespace EqualizerProcessorParametersDetail

void EqualizerProcessor::SetupHighPass(YZestraComp& engine, const YString& suffix) {
    EqualizerProcessorParametersDetail::SetupPassFilter(*this, engine, highPassParameter,
                                                        highPassTypeParameter, true, suffix);
    highPassFrequency = highPassParameter.get();
    highPassType = highPassTypeParameter.get();
}

void EqualizerProcessor::SetupLowPass(YZestraComp& engine, const YString& suffix) {
    EqualizerProcessorParametersDetail::SetupPassFilter(*this, engine, lowPassParameter, lowPassTypeParameter,
                                                        false, suffix);
    lowPassFrequency = lowPassParameter.get();
    lowPassType = lowPassTypeParameter.get();
}

void EqualizerProcessor::OnParameterChanged(YParameterEventRecord* /*record*/) {
    updatePending.store(true);
}
