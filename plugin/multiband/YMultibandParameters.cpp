#include "plugin/multiband/YMultibandParameters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "parameters/YParameter.h"
#include "plugin/multiband/YMultibandText.h"

const char* const YMultibandParameters::kTypeNames[kTypeCount] = {
    "Analog",   "Analog LP", "Linear-phase",    "Hybrid", "Level",      "Panorama",   "Mid/Side",
    "Parallel", "Spectrum",  "Tonal/Transient", "Serial", "Reserved 2", "Reserved 3", "Reserved 4"};
const char* const YMultibandParameters::kSlopeNames[kSlopeCount] = {
    "6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};

namespace YMultibandParametersDetail {

const char* const* const kTypeList = YMultibandParameters::kTypeNames;
const char* const* const kSlopeList = YMultibandParameters::kSlopeNames;

// Default edges in Hz by band count.
const double kDefaultEdges[7][5] = {
    {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000}};

} // namespace YMultibandParametersDetail

using namespace YMultibandParametersDetail;
using namespace YMultibandText;

YMultibandParameters::YMultibandParameters()
    : dryWet(YValueCell<double>(1.0), 0.0, 1.0), dryWet2(YValueCell<double>(1.0), 0.0, 1.0),
      inputGain(YValueCell<double>(0.0), -24.0, 24.0), outputGain(YValueCell<double>(0.0), -24.0, 24.0),
      tempGain(YValueCell<double>(0.0), -24.0, 24.0), levelSlope(YValueCell<double>(0.5), 0.0, 1.0),
      levelValue(YValueCell<double>(0.0), 0.0, 1.0), tone(YValueCell<double>(0.0), -12.0, 12.0),
      smoothing(YValueCell<double>(0.0), 0.0, 1.0), spectralResolution(YValueCell<double>(0.5), 0.0, 1.0),
      transientResolution(YValueCell<double>(0.05), 0.0, 0.2),
      transientRelease(YValueCell<double>(0.05), 0.0, 1.0),
      crossoverType(YValueCell<int32_t>(0), &kTypeList, 14),
      analogMode(YValueCell<int32_t>(3), &kSlopeList, 8) {}

void YMultibandParameters::Create(YParameterOwner& owner, const YMultibandSettings& settings,
                                  int32_t bandCount, bool child) {
    const YString none;
    const YString out = Text("~");
    // Every value is stored by the module's Store under its own key, so
    // none is stored as a parameter value.
    auto real = [&](YRangedParameter& p, double def, const char* name, const char* caption = nullptr,
                    const char* help = nullptr) {
        p.Member().SetDefault(def);
        YParameter::SetupReal(p, &owner, Text(name), out, help ? Text(help) : none);
        if (caption) p.SetCaption(Text(caption));
    };
    using S = YMultibandSettings;
    if (settings.Has(S::kHasDryWet)) real(dryWet, 1.0, settings.Has(S::kHasDryWet2) ? "Wet" : "Dry/Wet");
    if (settings.Has(S::kHasDryWet2)) real(dryWet2, child ? 0.0 : 1.0, "Dry");
    if (settings.Has(S::kHasInputGain))
        real(inputGain, 0.0, "Input gain", "Input",
             "<name>Input gain</name> defines the power modification applied to the incoming signal, before "
             "it "
             "is split into bands.");
    if (settings.Has(S::kHasOutputGain))
        real(outputGain, 0.0, "Output gain", "Output",
             "<name>Output gain</name> defines the power modification applied to the output signal, right "
             "after "
             "it is summed from the bands.");
    if (settings.Has(S::kHasTempGain))
        real(tempGain, 0.0, "Temporary gain", nullptr,
             "<name>Temp gain</name> defines a temporary power modification applied to the input signal and "
             "then "
             "reversed on the output. You can achieve the same effect by setting <reference>Input "
             "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
             "<value>-G</value>.");
    YParameter::SetupChoice(crossoverType, &owner, Text("Crossover type"), out, none, 0);
    YParameter::SetupChoice(analogMode, &owner, Text("Crossover analog mode"), out, none, 3);
    real(levelSlope, 0.5, "Level crossover slope", "Level slope");
    real(levelValue, 0.0, "Level crossover value", "Level");
    real(tone, 0.0, "Crossover tone", "Tone");
    real(smoothing, 0.0, "Crossover smoothing", "Smoothing");
    real(transientRelease, 0.05, "Crossover transient release", "Transient release");
    real(transientResolution, 0.05, "Crossover transient resolution", "Transient resolution");
    real(spectralResolution, 0.5, "Crossover spectral resolution", "Spectral resolution");
    levelSlope.SetVersion(92000);
    levelValue.SetVersion(92000);
    crossoverType.SetVersion(110000);
    analogMode.SetVersion(110000);
    // Host and editor values of these reach the crossover at once.
    for (YRangedParameter* p : ShapeParameters()) {
        if (p == &levelSlope) continue;
        p->SetVersion(110000);
        p->SetOption(YParameterFlags::kImmediate, true);
    }

    const int32_t n = bandCount;
    bandGains.clear();
    bandPanoramas.clear();
    bandMutes.clear();
    bandBypasses.clear();
    bandEdges.clear();
    for (int32_t i = 0; i < n; ++i) {
        bandGains.push_back(std::make_unique<YDecibelParameter>(YValueCell<double>(0.0), -24.0, 24.0));
        bandPanoramas.push_back(std::make_unique<YPanningParameter>(YValueCell<double>(0.0), -1.0, 1.0));
        bandMutes.push_back(std::make_unique<YBoolParameter>());
        bandBypasses.push_back(std::make_unique<YBoolParameter>());
        if (i + 1 < n) bandEdges.push_back(std::make_unique<YCrossoverLimitParameter>());
    }
    // Registered in the order hosts number them: gains, edges, panoramas,
    // then mute and bypass band by band.
    for (int32_t i = 0; i < n; ++i)
        real(*bandGains[size_t(i)], 0.0, Numbered("Band gain ", i + 1).ToUtf8().c_str());
    for (int32_t i = 0; i + 1 < n; ++i) {
        YCrossoverLimitParameter& edge = *bandEdges[size_t(i)];
        real(edge, std::log10(440.0), Numbered("Band limit ", i + 1).ToUtf8().c_str());
        edge.SetOption(YParameterFlags::kFineStep, true);
    }
    for (int32_t i = 0; i < n; ++i) {
        YPanningParameter& pan = *bandPanoramas[size_t(i)];
        real(pan, 0.0, Numbered("Band panorama ", i + 1).ToUtf8().c_str());
        pan.SetOption(YParameterFlags::kOptionBit7, false);
    }
    for (int32_t i = 0; i < n; ++i) {
        YBoolParameter& mute = *bandMutes[size_t(i)];
        YBoolParameter& bypass = *bandBypasses[size_t(i)];
        YParameter::SetupSwitch(mute, &owner, Numbered("Band mute ", i + 1), out, none, false, 0, 0);
        YParameter::SetupSwitch(bypass, &owner, Numbered("Band bypass ", i + 1), out, none, false, 0, 0);
        // Band switches are the editor's, not the host's.
        for (YBoolParameter* p : {&mute, &bypass}) {
            p->SetOption(YParameterFlags::kAutomatable, false);
            p->SetOption(YParameterFlags::kOptionBit7, false);
        }
    }
    if (settings.Has(S::kFixedBands))
        // Fixed bands are the module's own: hosts automate none of them.
        for (int32_t i = 0; i < n; ++i) {
            bandGains[size_t(i)]->SetOption(YParameterFlags::kAutomatable, false);
            bandPanoramas[size_t(i)]->SetOption(YParameterFlags::kAutomatable, false);
            if (i + 1 < n) bandEdges[size_t(i)]->SetOption(YParameterFlags::kAutomatable, false);
        }
}

std::array<YRangedParameter*, YMultibandParameters::kShapeCount>
YMultibandParameters::ShapeParameters() noexcept {
    return {&levelSlope, &tone, &smoothing, &transientRelease, &transientResolution, &spectralResolution};
}

void YMultibandParameters::ResetBands(int32_t n) {
    for (int32_t i = 0; i + 1 < n && i < EdgeCount(); ++i) {
        YValue& v = bandEdges[size_t(i)]->Member();
        const double hz = n <= 6 ? kDefaultEdges[n][i] : 1000.0;
        v.SetValue(std::clamp(std::log10(hz), v.GetMin(), v.GetMax()));
        bandEdges[size_t(i)]->SyncCurrentValue();
    }
    for (int32_t i = 0; i < n && i < BandCount(); ++i) {
        bandGains[size_t(i)]->Member().SetValue(0.0);
        bandGains[size_t(i)]->SyncCurrentValue();
        bandPanoramas[size_t(i)]->Member().SetValue(0.0);
        bandPanoramas[size_t(i)]->SyncCurrentValue();
        bandMutes[size_t(i)]->SetOn(false);
        bandBypasses[size_t(i)]->SetOn(false);
    }
}

void YMultibandParameters::SpreadEdges(int32_t n) {
    for (int32_t i = 1; i < n && i - 1 < EdgeCount(); ++i) {
        YValue& v = bandEdges[size_t(i - 1)]->Member();
        v.SetValue(std::clamp(std::log10(20.0) + 3.0 * i / n, v.GetMin(), v.GetMax()));
        bandEdges[size_t(i - 1)]->SyncCurrentValue();
    }
}

const YValue* YMultibandParameters::EdgeDisplayOf(int32_t mode) const noexcept {
    switch (mode) {
    case kCrossoverLevel:
    case kCrossoverSpectrum:
        return &levelDisplay;
    case kCrossoverPanorama:
        return &panoramaDisplay;
    case kCrossoverMidSide:
    case kCrossoverParallel:
    case kCrossoverTonalTransient:
    case kCrossoverSerial:
        return &plainDisplay;
    default:
        return nullptr;
    }
}

void YMultibandParameters::ShowEdgesFor(int32_t mode) {
    const YValue* display = EdgeDisplayOf(mode);
    for (auto& edge : bandEdges)
        if (edge->GetDisplayValue() != display) edge->SetDisplayValue(display);
}

void YMultibandParameters::FillCrossoverSettings(YCrossoverSettings& s, int32_t bandCount) const noexcept {
    s.type = crossoverType.GetIndex();
    s.slope = analogMode.GetIndex();
    s.bandCount = bandCount;
    for (int32_t j = 0; j + 1 < s.bandCount && j < EdgeCount(); ++j)
        s.edges[j] = bandEdges[size_t(j)]->GetCurrentValue();
    s.levelSlope = levelSlope.GetCurrentValue();
    s.tone = tone.GetCurrentValue();
    s.smoothing = smoothing.GetCurrentValue();
    s.transientResolution = transientResolution.GetCurrentValue();
    s.transientRelease = transientRelease.GetCurrentValue();
    s.spectralResolution = spectralResolution.GetCurrentValue();
}
