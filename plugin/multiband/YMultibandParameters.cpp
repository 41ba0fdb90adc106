/*
 * Holds the adjustable values of a multiband module and turns them into the settings a crossover
 * is built from. The constructor gives the module-wide values their ranges; Create then names
 * them, registers them with the owner and makes the per-band parameters, so the band accessors
 * have nothing to return before it has run. ResetBands and SpreadEdges place the band edges, which
 * are held as decimal logarithms of Hz. FillCrossoverSettings copies the current values into a
 * YCrossoverSettings, while ShowEdgesFor deals with how the edges are displayed.
 */
#include "plugin/multiband/YMultibandParameters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "parameters/YParameter.h"
#include "plugin/multiband/YMultibandText.h"

// The position in the list is the choice's index, so the first eleven must stay in the order of
// YCrossoverMode; the reserved names fill indices 11 to 13.
const char* const YMultibandParameters::kTypeNames[kTypeCount] = {
    "Analog",   "Analog LP", "Linear-phase",    "Hybrid", "Level",      "Panorama",   "Mid/Side",
    "Parallel", "Spectrum",  "Tonal/Transient", "Serial", "Reserved 2", "Reserved 3", "Reserved 4"};
const char* const YMultibandParameters::kSlopeNames[kSlopeCount] = {
    "6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};

namespace YMultibandParametersDetail {

// The constructor hands the choice parameters the address of a list pointer, which an array name
// cannot supply, hence these two named pointers. Both are constant-initialized, so they are valid
// even for a module constructed during static initialization.
const char* const* const kTypeList = YMultibandParameters::kTypeNames;
const char* const* const kSlopeList = YMultibandParameters::kSlopeNames;

// Default edges in Hz by band count.
const double kDefaultEdges[7][5] = {
    {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000}};

using YMultibandText::Numbered;
using YMultibandText::Text;

// Every value is stored by the module's Store under its own key, so none is
// stored as a parameter value: "~" as the unit's key.
YString NoStoredKey() {
    return Text("~");
}

// The default goes into the member value before registration. A null caption leaves the caption
// untouched, and a null help text registers an empty one.
void SetupValue(YParameterOwner& owner, YRangedParameter& p, double def, const char* name,
                const char* caption = nullptr, const char* help = nullptr) {
    p.Member().SetDefault(def);
    YParameter::SetupReal(p, &owner, Text(name), NoStoredKey(), help ? Text(help) : YString());
    if (caption) p.SetCaption(Text(caption));
}

// The module's dry/wet and gains that its options ask for.
void CreateModuleValues(YMultibandParameters& p, YParameterOwner& owner, const YMultibandSettings& settings,
                        bool child) {
    using S = YMultibandSettings;
    // With a separate dry value present this one carries the wet share alone, so its name changes
    // from "Dry/Wet" to "Wet".
    if (settings.Has(S::kHasDryWet))
        SetupValue(owner, p.DryWet(), 1.0, settings.Has(S::kHasDryWet2) ? "Wet" : "Dry/Wet");
    if (settings.Has(S::kHasDryWet2)) SetupValue(owner, p.DryWet2(), child ? 0.0 : 1.0, "Dry");
    if (settings.Has(S::kHasInputGain))
        SetupValue(owner, p.InputGain(), 0.0, "Input gain", "Input",
                   "<name>Input gain</name> defines the power modification applied to the incoming signal, "
                   "before it is split into bands.");
    if (settings.Has(S::kHasOutputGain))
        SetupValue(owner, p.OutputGain(), 0.0, "Output gain", "Output",
                   "<name>Output gain</name> defines the power modification applied to the output signal, "
                   "right after it is summed from the bands.");
    if (settings.Has(S::kHasTempGain))
        SetupValue(
            owner, p.TempGain(), 0.0, "Temporary gain", nullptr,
            "<name>Temp gain</name> defines a temporary power modification applied to the input signal "
            "and then reversed on the output. You can achieve the same effect by setting "
            "<reference>Input gain</reference> to a value <value>G</value> and <reference>Output "
            "gain</reference> to value <value>-G</value>.");
}

// The crossover's choices and shape values.
void CreateCrossoverValues(YMultibandParameters& p, YParameterOwner& owner) {
    const YString none;
    YParameter::SetupChoice(p.CrossoverType(), &owner, Text("Crossover type"), NoStoredKey(), none, 0);
    // Index 3 is "24dB/oct", the same start as in the constructor and in YCrossoverSettings.
    YParameter::SetupChoice(p.AnalogMode(), &owner, Text("Crossover analog mode"), NoStoredKey(), none, 3);
    SetupValue(owner, p.LevelSlope(), 0.5, "Level crossover slope", "Level slope");
    SetupValue(owner, p.LevelValue(), 0.0, "Level crossover value", "Level");
    SetupValue(owner, p.Tone(), 0.0, "Crossover tone", "Tone");
    SetupValue(owner, p.Smoothing(), 0.0, "Crossover smoothing", "Smoothing");
    SetupValue(owner, p.TransientRelease(), 0.05, "Crossover transient release", "Transient release");
    SetupValue(owner, p.TransientResolution(), 0.05, "Crossover transient resolution",
               "Transient resolution");
    SetupValue(owner, p.SpectralResolution(), 0.5, "Crossover spectral resolution", "Spectral resolution");
    p.LevelSlope().SetVersion(92000);
    p.LevelValue().SetVersion(92000);
    p.CrossoverType().SetVersion(110000);
    p.AnalogMode().SetVersion(110000);
    // Host and editor values of these reach the crossover at once.
    for (YRangedParameter* shape : p.ShapeParameters()) {
        // The level slope keeps the version set above and does not get the immediate option; the
        // other five shape values get both here.
        if (shape == &p.LevelSlope()) continue;
        shape->SetVersion(110000);
        shape->SetOption(YParameterFlags::kImmediate, true);
    }
}

// The bands' values, registered in the order hosts number them: gains,
// edges, panoramas, then mute and bypass band by band. Fixed bands are the
// module's own: hosts automate none of them.
void CreateBandValues(YMultibandParameters& p, YParameterOwner& owner, bool fixed) {
    const YString none;
    const int32_t n = p.BandCount();
    // Gains, edges and panoramas each need a loop of their own, since merging them would change
    // the registration order. Three bands give gains 1 to 3, limits 1 and 2, panoramas 1 to 3,
    // then mute 1, bypass 1, mute 2 and so on.
    for (int32_t i = 0; i < n; ++i)
        SetupValue(owner, p.BandGain(i), 0.0, Numbered("Band gain ", i + 1).ToUtf8().c_str());
    for (int32_t i = 0; i < p.EdgeCount(); ++i) {
        YCrossoverLimitParameter& edge = p.BandEdge(i);
        // All edges register with the same default, about 2.643 for 440 Hz; positions that suit
        // the band count come from ResetBands or SpreadEdges.
        SetupValue(owner, edge, std::log10(440.0), Numbered("Band limit ", i + 1).ToUtf8().c_str());
        edge.SetOption(YParameterFlags::kFineStep, true);
    }
    for (int32_t i = 0; i < n; ++i) {
        YPanningParameter& pan = p.BandPanorama(i);
        SetupValue(owner, pan, 0.0, Numbered("Band panorama ", i + 1).ToUtf8().c_str());
        pan.SetOption(YParameterFlags::kOptionBit7, false);
    }
    for (int32_t i = 0; i < n; ++i) {
        YBoolParameter& mute = p.BandMute(i);
        YBoolParameter& bypass = p.BandBypass(i);
        YParameter::SetupSwitch(mute, &owner, Numbered("Band mute ", i + 1), NoStoredKey(), none, false, 0,
                                0);
        YParameter::SetupSwitch(bypass, &owner, Numbered("Band bypass ", i + 1), NoStoredKey(), none, false,
                                0, 0);
        // Band switches are the editor's, not the host's.
        for (YBoolParameter* q : {&mute, &bypass}) {
            q->SetOption(YParameterFlags::kAutomatable, false);
            q->SetOption(YParameterFlags::kOptionBit7, false);
        }
    }
    if (fixed)
        for (int32_t i = 0; i < n; ++i) {
            p.BandGain(i).SetOption(YParameterFlags::kAutomatable, false);
            p.BandPanorama(i).SetOption(YParameterFlags::kAutomatable, false);
            // The last band has no edge above it.
            if (i + 1 < n) p.BandEdge(i).SetOption(YParameterFlags::kAutomatable, false);
        }
}

} // namespace YMultibandParametersDetail

using namespace YMultibandParametersDetail;

// The literal counts 14 and 8 must match kTypeCount and kSlopeCount. The band lists start empty,
// so BandCount and EdgeCount return 0 until Create.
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
    CreateModuleValues(*this, owner, settings, child);
    CreateCrossoverValues(*this, owner);
    const int32_t n = bandCount;
    // Clearing destroys the band parameters of an earlier call, so references obtained from
    // BandGain and the like must not be kept across Create.
    bandGains.clear();
    bandPanoramas.clear();
    bandMutes.clear();
    bandBypasses.clear();
    bandEdges.clear();
    // Each parameter is allocated on its own, so its address stays the same while the vectors
    // grow. One band makes no edge.
    for (int32_t i = 0; i < n; ++i) {
        bandGains.push_back(std::make_unique<YDecibelParameter>(YValueCell<double>(0.0), -24.0, 24.0));
        bandPanoramas.push_back(std::make_unique<YPanningParameter>(YValueCell<double>(0.0), -1.0, 1.0));
        bandMutes.push_back(std::make_unique<YBoolParameter>());
        bandBypasses.push_back(std::make_unique<YBoolParameter>());
        if (i + 1 < n) bandEdges.push_back(std::make_unique<YCrossoverLimitParameter>());
    }
    // Must follow the loop: the registration takes its counts from BandCount and EdgeCount.
    CreateBandValues(*this, owner, settings.Has(YMultibandSettings::kFixedBands));
}

// These are the same six values that FillCrossoverSettings reads; LevelValue is in neither. The
// pointers refer to members and last as long as this object.
std::array<YRangedParameter*, YMultibandParameters::kShapeCount>
YMultibandParameters::ShapeParameters() noexcept {
    return {&levelSlope, &tone, &smoothing, &transientRelease, &transientResolution, &spectralResolution};
}

// Both loops also stop at the parameters that exist, so a larger n is harmless, and n of 0 or less
// changes nothing. For n = 3 the edges become 200 and 2000 Hz, stored as about 2.301 and 3.301.
void YMultibandParameters::ResetBands(int32_t n) {
    for (int32_t i = 0; i + 1 < n && i < EdgeCount(); ++i) {
        YValue& v = bandEdges[size_t(i)]->Member();
        // The table ends at six bands; beyond that every edge gets 1000 Hz, stored as 3.0.
        const double hz = n <= 6 ? kDefaultEdges[n][i] : 1000.0;
        v.SetValue(std::clamp(std::log10(hz), v.GetMin(), v.GetMax()));
        // SetValue writes the underlying value, whereas FillCrossoverSettings reads
        // GetCurrentValue, hence the sync after each write.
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

// Divides the three decades from 20 Hz to 20 kHz into n equal steps on the logarithmic scale. For
// n = 2 the single edge is 1.301 + 1.5 = 2.801, about 632 Hz; for n = 3 the edges are 200 and 2000
// Hz.
void YMultibandParameters::SpreadEdges(int32_t n) {
    for (int32_t i = 1; i < n && i - 1 < EdgeCount(); ++i) {
        YValue& v = bandEdges[size_t(i - 1)]->Member();
        // Starting the product with 3.0 keeps the division in floating point; i / n on its own
        // would be 0 for every edge.
        v.SetValue(std::clamp(std::log10(20.0) + 3.0 * i / n, v.GetMin(), v.GetMax()));
        bandEdges[size_t(i - 1)]->SyncCurrentValue();
    }
}

// Expects a built mode, 0 to 10: a raw type index of 11 to 13 would get null, as the frequency
// modes do, and not the serial display. The pointers refer to members of this object.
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
    // Comparing pointers skips edges that already show this way, for instance on a change from
    // Parallel to Serial, which share one display.
    for (auto& edge : bandEdges)
        if (edge->GetDisplayValue() != display) edge->SetDisplayValue(display);
}

// Sample rate, bus and channel layout and block size are left as the caller set them. The type is
// the raw index, and the edges are copied unsorted, since Build clamps and orders them for the
// frequency modes.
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
