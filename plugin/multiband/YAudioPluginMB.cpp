#include "plugin/multiband/YAudioPluginMB.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "kernels/VecFloatArray.h"

namespace YAudioPluginMBDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}
YString Numbered(const char* text, int32_t number) {
    return Text((std::string(text) + std::to_string(number)).c_str());
}

const char* const kTypeItems[] = {"Analog",   "Analog LP",  "Linear-phase", "Hybrid",    "Level",
                                  "Panorama", "Mid/Side",   "Parallel",     "Spectrum",  "Tonal/Transient",
                                  "Serial",   "Reserved 2", "Reserved 3",   "Reserved 4"};
const char* const* const kTypeList = kTypeItems;
const char* const kSlopeItems[] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                                   "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};
const char* const* const kSlopeList = kSlopeItems;
// The old name of "Parallel".
const char* const kDisabledItems[] = {"Disabled"};

// Default edges in Hz by band count.
const double kDefaultEdges[7][5] = {
    {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000}};

constexpr double kDecibelToLog = 0.11512925464970228;

double DecibelGain(double dB) {
    return std::exp(dB * kDecibelToLog);
}

// Case-insensitive index of text among count names; -1 when none.
int32_t FindName(const YString& text, const char* const* names, int32_t count) {
    const std::string t = text.ToUtf8();
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names[i];
        if (t.size() != std::strlen(name)) continue;
        bool same = true;
        for (size_t k = 0; k < t.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(t[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        if (same) return i;
    }
    return -1;
}

const YXMLAttribute* Find(YXMLStore& store, const YString& key) {
    return store.item->FindAttribute(YHashedString().Assign(key));
}

void Write(YXMLStore& store, const YString& key, const YVariant& value) {
    store.item->SetAttribute(YHashedString().Assign(key), value);
}

// A plain value under key: written when it differs from the default; read,
// held to the range (a value that is not a number reads as the default).
void StoreReal(YXMLStore& store, const YString& key, YRangedParameter& p) {
    YValue& v = p.Member();
    if (store.IsWriting()) {
        if (std::fabs(v.GetValue() - v.GetDefault()) >= 1e-10) {
            YVariant value;
            value.SetDouble(v.GetValue());
            Write(store, key, value);
        }
        return;
    }
    double x = v.GetDefault();
    if (const YXMLAttribute* a = Find(store, key)) x = a->GetValue().GetDouble();
    if (!std::isfinite(x)) x = v.GetDefault();
    v.SetValue(std::clamp(x, v.GetMin(), v.GetMax()));
    p.SyncCurrentValue();
}

// A switch kept in a member: written when it differs from fallback, read as
// fallback when missing.
void StoreFlag(YXMLStore& store, const YString& key, bool& flag, bool fallback) {
    if (store.IsWriting()) {
        if (flag != fallback) {
            YVariant value;
            value.SetInt8(flag ? 1 : 0);
            Write(store, key, value);
        }
        return;
    }
    const YXMLAttribute* a = Find(store, key);
    flag = a ? a->GetValue().GetBool() : fallback;
}

void StoreSwitch(YXMLStore& store, const YString& key, YBoolParameter& p) {
    bool on = p.IsOn();
    StoreFlag(store, key, on, p.GetDefault());
    if (!store.IsWriting()) p.SetOn(on);
}

// dst = src times the gain ramp g0 + i d, a constant gain, or a copy.
void GainRamp(const float* src, float* dst, int32_t n, float g0, float d) noexcept {
    if (!src || !dst) return;
    if (std::fabs(d) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * (g0 + float(i) * d);
    } else if (std::fabs(g0 - 1.0f) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * g0;
    } else if (src != dst) {
        std::memcpy(dst, src, size_t(n) * sizeof(float));
    }
}

// Zeroes samples that are not finite, so that one bad block latches nothing
// in a band plug-in or the sum.
void Sanitize(float* x, int32_t n) noexcept {
    if (VecAllAbsWithin(x, n, FLT_MAX)) return;
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
}

} // namespace YAudioPluginMBDetail

using namespace YAudioPluginMBDetail;

YAudioPluginMB::YAudioPluginMB(const YModuleDescription* description)
    : YModulatorPlugin(description), dryWetParameter(YValueCell<double>(1.0), 0.0, 1.0),
      dryWet2Parameter(YValueCell<double>(1.0), 0.0, 1.0),
      inputGainParameter(YValueCell<double>(0.0), -24.0, 24.0),
      outputGainParameter(YValueCell<double>(0.0), -24.0, 24.0),
      tempGainParameter(YValueCell<double>(0.0), -24.0, 24.0),
      levelSlopeParameter(YValueCell<double>(0.5), 0.0, 1.0),
      levelValueParameter(YValueCell<double>(0.0), 0.0, 1.0),
      toneParameter(YValueCell<double>(0.0), -12.0, 12.0),
      smoothingParameter(YValueCell<double>(0.0), 0.0, 1.0),
      spectralResolutionParameter(YValueCell<double>(0.5), 0.0, 1.0),
      transientResolutionParameter(YValueCell<double>(0.05), 0.0, 0.2),
      transientReleaseParameter(YValueCell<double>(0.05), 0.0, 1.0),
      crossoverTypeParameter(YValueCell<int32_t>(0), &kTypeList, 14),
      analogModeParameter(YValueCell<int32_t>(3), &kSlopeList, 8),
      crossover(std::make_unique<YMultibandCrossover>()) {
    crossoverBuildRequest.ConnectHandler(this, &YAudioPluginMB::OnCrossoverBuildRequested);
    tapSignal.SetChannelCount(2);
}

YAudioPluginMB::~YAudioPluginMB() {
    GuardBorder("YAudioPluginMB::~YAudioPluginMB", [&] { ClearParameters(); });
    masterPlugin.reset();
    bandPlugins.clear();
    FreeSpareCrossovers(true);
}

void YAudioPluginMB::CreateParameters() {
    YModulatorPlugin::CreateParameters();
    const YString none;
    const YString out = Text("~");
    // Every value is stored by Store under its own key, so none is stored as
    // a parameter value.
    auto real = [&](YRangedParameter& p, double def, const char* name, const char* caption = nullptr,
                    const char* help = nullptr) {
        p.Member().SetDefault(def);
        YParameter::SetupReal(p, this, Text(name), out, help ? Text(help) : none);
        if (caption) p.SetCaption(Text(caption));
    };
    // Host and editor values of these reach the crossover at once.
    auto immediate = [](YAutomatable& p) { p.SetOption(YAutomatable::kImmediate, true); };
    if (mbOptions & kHasDryWet) real(dryWetParameter, 1.0, (mbOptions & kHasDryWet2) ? "Wet" : "Dry/Wet");
    if (mbOptions & kHasDryWet2) real(dryWet2Parameter, IsChild() ? 0.0 : 1.0, "Dry");
    if (mbOptions & kHasInputGain)
        real(inputGainParameter, 0.0, "Input gain", "Input",
             "<name>Input gain</name> defines the power modification applied to the incoming signal, before "
             "it "
             "is split into bands.");
    if (mbOptions & kHasOutputGain)
        real(outputGainParameter, 0.0, "Output gain", "Output",
             "<name>Output gain</name> defines the power modification applied to the output signal, right "
             "after "
             "it is summed from the bands.");
    if (mbOptions & kHasTempGain)
        real(tempGainParameter, 0.0, "Temporary gain", nullptr,
             "<name>Temp gain</name> defines a temporary power modification applied to the input signal and "
             "then "
             "reversed on the output. You can achieve the same effect by setting <reference>Input "
             "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
             "<value>-G</value>.");
    YParameter::SetupChoice(crossoverTypeParameter, this, Text("Crossover type"), out, none, 0);
    YParameter::SetupChoice(analogModeParameter, this, Text("Crossover analog mode"), out, none, 3);
    crossoverTypeParameter.changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverTypeChanged);
    analogModeParameter.changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverTypeChanged);
    real(levelSlopeParameter, 0.5, "Level crossover slope", "Level slope");
    real(levelValueParameter, 0.0, "Level crossover value", "Level");
    real(toneParameter, 0.0, "Crossover tone", "Tone");
    real(smoothingParameter, 0.0, "Crossover smoothing", "Smoothing");
    real(transientReleaseParameter, 0.05, "Crossover transient release", "Transient release");
    real(transientResolutionParameter, 0.05, "Crossover transient resolution", "Transient resolution");
    real(spectralResolutionParameter, 0.5, "Crossover spectral resolution", "Spectral resolution");
    levelSlopeParameter.SetVersion(92000);
    levelValueParameter.SetVersion(92000);
    for (YAutomatable* p : {static_cast<YAutomatable*>(&crossoverTypeParameter),
                            static_cast<YAutomatable*>(&analogModeParameter)})
        p->SetVersion(110000);
    for (YRangedParameter* p :
         {static_cast<YRangedParameter*>(&toneParameter), static_cast<YRangedParameter*>(&smoothingParameter),
          static_cast<YRangedParameter*>(&transientReleaseParameter),
          static_cast<YRangedParameter*>(&transientResolutionParameter),
          static_cast<YRangedParameter*>(&spectralResolutionParameter)}) {
        p->SetVersion(110000);
        immediate(*p);
    }
    for (YRangedParameter* p :
         {static_cast<YRangedParameter*>(&levelSlopeParameter),
          static_cast<YRangedParameter*>(&toneParameter), static_cast<YRangedParameter*>(&smoothingParameter),
          static_cast<YRangedParameter*>(&transientReleaseParameter),
          static_cast<YRangedParameter*>(&transientResolutionParameter),
          static_cast<YRangedParameter*>(&spectralResolutionParameter)})
        p->changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverShapeChanged);

    const int32_t n = int32_t(bandPlugins.size());
    bandGainParameters.clear();
    bandPanoramaParameters.clear();
    bandMuteParameters.clear();
    bandBypassParameters.clear();
    bandEdgeParameters.clear();
    for (int32_t i = 0; i < n; ++i) {
        bandGainParameters.push_back(
            std::make_unique<YDecibelParameter>(YValueCell<double>(0.0), -24.0, 24.0));
        bandPanoramaParameters.push_back(
            std::make_unique<YPanningParameter>(YValueCell<double>(0.0), -1.0, 1.0));
        bandMuteParameters.push_back(std::make_unique<YBoolParameter>());
        bandBypassParameters.push_back(std::make_unique<YBoolParameter>());
        if (i + 1 < n) bandEdgeParameters.push_back(std::make_unique<YCrossoverLimitParameter>());
    }
    // Registered in the order hosts number them: gains, edges, panoramas,
    // then mute and bypass band by band.
    for (int32_t i = 0; i < n; ++i)
        real(*bandGainParameters[size_t(i)], 0.0, Numbered("Band gain ", i + 1).ToUtf8().c_str());
    for (int32_t i = 0; i + 1 < n; ++i) {
        YCrossoverLimitParameter& edge = *bandEdgeParameters[size_t(i)];
        real(edge, std::log10(440.0), Numbered("Band limit ", i + 1).ToUtf8().c_str());
        edge.SetOption(YAutomatable::kFineStep, true);
        edge.changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverShapeChanged);
    }
    for (int32_t i = 0; i < n; ++i) {
        YPanningParameter& pan = *bandPanoramaParameters[size_t(i)];
        real(pan, 0.0, Numbered("Band panorama ", i + 1).ToUtf8().c_str());
        pan.SetOption(YAutomatable::kOptionBit7, false);
    }
    for (int32_t i = 0; i < n; ++i) {
        YBoolParameter& mute = *bandMuteParameters[size_t(i)];
        YBoolParameter& bypass = *bandBypassParameters[size_t(i)];
        YParameter::SetupSwitch(mute, this, Numbered("Band mute ", i + 1), out, none, false, 0, 0);
        YParameter::SetupSwitch(bypass, this, Numbered("Band bypass ", i + 1), out, none, false, 0, 0);
        // Band switches are the editor's, not the host's.
        for (YBoolParameter* p : {&mute, &bypass}) {
            p->SetOption(YAutomatable::kAutomatable, false);
            p->SetOption(YAutomatable::kOptionBit7, false);
        }
        bypass.changed.ConnectHandler(this, &YAudioPluginMB::OnBandBypassChanged);
    }

    if (mbOptions & kFixedBands) {
        // Fixed bands are the module's own: hosts automate none of them.
        for (int32_t i = 0; i < n; ++i) {
            bandGainParameters[size_t(i)]->SetOption(YAutomatable::kAutomatable, false);
            bandPanoramaParameters[size_t(i)]->SetOption(YAutomatable::kAutomatable, false);
            if (i + 1 < n) bandEdgeParameters[size_t(i)]->SetOption(YAutomatable::kAutomatable, false);
        }
        SetBandCount(n);
        for (int32_t i = 1; i < n; ++i) {
            YValue& v = bandEdgeParameters[size_t(i - 1)]->Member();
            v.SetValue(std::clamp(std::log10(20.0) + 3.0 * i / n, v.GetMin(), v.GetMax()));
            bandEdgeParameters[size_t(i - 1)]->SyncCurrentValue();
        }
    } else {
        SetBandCount(defaultBandCount);
    }
    for (auto& band : bandPlugins) AttachChild(band.get(), true);
    if (masterPlugin) AttachChild(masterPlugin.get(), true);
    if (!bandPlugins.empty())
        configuration.inputBusCount =
            std::max(configuration.inputBusCount, bandPlugins[0]->GetConfiguration().inputBusCount);
    if (!bandPlugins.empty() && bandPlugins[0]->GetTapSignal().IsPassed()) tapSignal.SetPassed(true);
    // The analyzer offers the input (and the side-chain when there is one)
    // and draws its level scale on the second axis.
    const bool sideChain = configuration.inputBusCount >= 2;
    analyzer.source.store(sideChain ? 3 : 2);
    uint8_t flags = analyzer.flags.load();
    flags &= uint8_t(~(YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kInputSource |
                       YSpectrumAnalyzer::kLevelScaleFirst | YSpectrumAnalyzer::kLevelScaleSecond));
    flags |= YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kLevelScaleSecond;
    if (sideChain) flags |= YSpectrumAnalyzer::kSideChainSource;
    analyzer.flags.store(flags);
    analyzer.alpha = analyzer.defaultAlpha = 0.3f;
    analyzer.setUpWhenWatched = true;
}

void YAudioPluginMB::SetBandCount(int32_t n) {
    const int32_t plugins = std::max(int32_t(bandPlugins.size()), int32_t(1));
    n = std::clamp(n, int32_t(1), plugins);
    for (int32_t i = 0; i + 1 < n && i < int32_t(bandEdgeParameters.size()); ++i) {
        YValue& v = bandEdgeParameters[size_t(i)]->Member();
        const double hz = n <= kMaxBands ? kDefaultEdges[n][i] : 1000.0;
        v.SetValue(std::clamp(std::log10(hz), v.GetMin(), v.GetMax()));
        bandEdgeParameters[size_t(i)]->SyncCurrentValue();
    }
    for (int32_t i = 0; i < n && i < int32_t(bandGainParameters.size()); ++i) {
        bandGainParameters[size_t(i)]->Member().SetValue(0.0);
        bandGainParameters[size_t(i)]->SyncCurrentValue();
        bandPanoramaParameters[size_t(i)]->Member().SetValue(0.0);
        bandPanoramaParameters[size_t(i)]->SyncCurrentValue();
        bandMuteParameters[size_t(i)]->SetOn(false);
        bandBypassParameters[size_t(i)]->SetOn(false);
    }
    bandCount = n;
}

void YAudioPluginMB::Shutdown() {
    YModulatorPlugin::Shutdown();
    if (masterPlugin) masterPlugin->Shutdown();
    for (auto& band : bandPlugins) band->Shutdown();
}

// A change on the audio thread (host automation inside a block) only raises
// the pending flag: the block follows it in place or asks the UI thread.
void YAudioPluginMB::OnCrossoverTypeChanged(YParameterEventRecord*) {
    if (YIsRealtimeEventThread())
        crossoverReinitPending.store(true);
    else
        RebuildCrossover();
}

void YAudioPluginMB::OnCrossoverShapeChanged(YParameterEventRecord*) {
    switch (YIsRealtimeEventThread() ? int32_t(kAnalog) : GetCrossoverMode()) {
    case kAnalogLP:
    case kLinearPhase:
    case kHybrid:
    case kSpectrum:
    case kTonalTransient:
        // Designs the audio thread may not run.
        RebuildCrossover();
        break;
    default:
        crossoverReinitPending.store(true);
    }
}

void YAudioPluginMB::OnCrossoverBuildRequested(YCrossoverBuildEvent*) {
    // A set-up since the request built what it asked for.
    if (!crossoverBuildAsked.load(std::memory_order_acquire)) return;
    // A host value that changes the crossover's latency (a change of type
    // inside a block) changes the whole plug-in's: as on the UI thread, the
    // plug-in is set up again and reports it, with this crossover in effect.
    // The latency is the built one's: once handed over, the audio thread may
    // take the crossover and rebuild it in place at any time.
    const int32_t latency = BuildCrossoverAside();
    if (latency < 0 || latency == crossoverLatency.load()) return;
    GuardBorder("YAudioPluginMB::OnCrossoverBuildRequested", [&] {
        YAudioPlugin& top = GetTopLevel();
        // As a load does, the set-up starts just after a block ended, so
        // that the next block finds the locks free.
        top.GetBlockRoad().dryBlockFade.WaitForBlockEnd();
        top.GetBlockRoad().latencyTracker.UpdateLatency(top);
    });
}

void YAudioPluginMB::OnBandBypassChanged(YParameterEventRecord*) {
    road.latencyTracker.Request();
}

const YValue* YAudioPluginMB::EdgeDisplayOf(int32_t mode) const noexcept {
    switch (mode) {
    case kLevel:
    case kSpectrum:
        return &levelDisplayValue;
    case kPanorama:
        return &panoramaDisplayValue;
    case kMidSide:
    case kParallel:
    case kTonalTransient:
    case kSerial:
        return &plainDisplayValue;
    default:
        return nullptr;
    }
}

YCrossoverSettings YAudioPluginMB::CurrentCrossoverSettings() const noexcept {
    YCrossoverSettings s;
    s.type = crossoverTypeParameter.GetIndex();
    s.slope = analogModeParameter.GetIndex();
    s.bandCount = std::clamp(std::min(bandCount, int32_t(bandPlugins.size())), int32_t(1), kMaxBands);
    for (int32_t j = 0; j + 1 < s.bandCount && j < int32_t(bandEdgeParameters.size()); ++j)
        s.edges[j] = bandEdgeParameters[size_t(j)]->GetCurrentValue();
    s.sampleRate = configuration.sampleRate;
    s.inputBusCount = configuration.inputBusCount;
    s.channelStride = std::max(configuration.channelStride, int32_t(1));
    s.channelCount = std::clamp(configuration.processingChannelCount, int32_t(1), s.channelStride);
    s.maxBlockSize = std::max(scratchBlock, int32_t(1));
    s.levelSlope = levelSlopeParameter.GetCurrentValue();
    s.tone = toneParameter.GetCurrentValue();
    s.smoothing = smoothingParameter.GetCurrentValue();
    s.transientResolution = transientResolutionParameter.GetCurrentValue();
    s.transientRelease = transientReleaseParameter.GetCurrentValue();
    s.spectralResolution = spectralResolutionParameter.GetCurrentValue();
    return s;
}

namespace YAudioPluginMBDetail {

bool SameSettings(const YCrossoverSettings& a, const YCrossoverSettings& b) noexcept {
    if (a.type != b.type || a.slope != b.slope || a.bandCount != b.bandCount ||
        a.sampleRate != b.sampleRate || a.inputBusCount != b.inputBusCount ||
        a.channelCount != b.channelCount || a.channelStride != b.channelStride ||
        a.maxBlockSize != b.maxBlockSize || a.levelSlope != b.levelSlope || a.tone != b.tone ||
        a.smoothing != b.smoothing || a.transientResolution != b.transientResolution ||
        a.transientRelease != b.transientRelease || a.spectralResolution != b.spectralResolution)
        return false;
    for (int32_t j = 0; j + 1 < a.bandCount && j < YCrossoverSettings::kMaxBands - 1; ++j)
        if (a.edges[j] != b.edges[j]) return false;
    return true;
}

// The parts of the settings that come from the set-up, not the parameters.
bool SameLayout(const YCrossoverSettings& a, const YCrossoverSettings& b) noexcept {
    return a.sampleRate == b.sampleRate && a.inputBusCount == b.inputBusCount &&
           a.channelCount == b.channelCount && a.channelStride == b.channelStride &&
           a.maxBlockSize == b.maxBlockSize;
}

// The modes whose build designs kernels or plans transforms: milliseconds of
// work, too long to hold the locks for in a load.
bool NeedsDesign(const YCrossoverSettings& s) noexcept {
    switch (s.type) {
    case YAudioPluginMB::kAnalogLP:
    case YAudioPluginMB::kLinearPhase:
    case YAudioPluginMB::kHybrid:
    case YAudioPluginMB::kSpectrum:
    case YAudioPluginMB::kTonalTransient:
        return s.bandCount >= 2;
    default:
        return false;
    }
}

} // namespace YAudioPluginMBDetail

void YAudioPluginMB::PublishCrossover() noexcept {
    crossoverBuilt = true;
    crossoverMode.store(crossover->Mode());
    crossoverLatency.store(crossover->Latency());
}

void YAudioPluginMB::ShowEdgesFor(int32_t mode) {
    const YValue* display = EdgeDisplayOf(mode);
    for (auto& edge : bandEdgeParameters)
        if (edge->GetDisplayValue() != display) edge->SetDisplayValue(display);
}

void YAudioPluginMB::FreeSpareCrossovers(bool prepared) noexcept {
    delete retiredCrossover.exchange(nullptr);
    if (prepared) delete preparedCrossover.exchange(nullptr);
}

void YAudioPluginMB::RebuildCrossover() {
    BuildCrossoverAside();
}

int32_t YAudioPluginMB::BuildCrossoverAside() {
    int32_t latency = -1;
    GuardBorder("YAudioPluginMB::RebuildCrossover", [&] {
        std::lock_guard<std::mutex> one(buildMutex);
        FreeSpareCrossovers(false);
        // A block's request carries the settings it read; the values it
        // follows move on the audio thread, so they are not read here then.
        const YCrossoverSettings settings =
            crossoverBuildAsked.load(std::memory_order_acquire) ? askedSettings : CurrentCrossoverSettings();
        crossoverBuildAsked.store(false, std::memory_order_release);
        crossoverReinitPending.store(false);
        auto next = std::make_unique<YMultibandCrossover>();
        next->Build(settings, false);
        ShowEdgesFor(next->Mode());
        latency = next->Latency();
        // One the audio thread has not taken yet is outdated by this one.
        delete preparedCrossover.exchange(next.release());
    });
    return latency;
}

void YAudioPluginMB::FollowCrossoverParameters() noexcept {
    const YCrossoverSettings wanted = CurrentCrossoverSettings();
    // A crossover built on the UI thread: taken when its layout is the
    // set-up's and there is room to put the one it replaces aside.
    if (crossoverBuilt && !retiredCrossover.load() && preparedCrossover.load()) {
        std::unique_ptr<YMultibandCrossover> next(preparedCrossover.exchange(nullptr));
        if (next && SameLayout(next->Settings(), wanted)) {
            next->ContinueFrom(*crossover);
            std::swap(next, crossover);
            const int32_t latency = crossoverLatency.load();
            PublishCrossover();
            if (latency != crossover->Latency()) road.latencyTracker.Request();
        }
        retiredCrossover.store(next.release());
    }
    const bool pending = crossoverReinitPending.exchange(false);
    if (!pending && crossoverBuilt && SameSettings(wanted, crossover->Settings())) return;
    if (crossoverBuilt && crossover->CanBuildInPlace(wanted)) {
        GuardBorder("YAudioPluginMB::FollowCrossoverParameters", [&] {
            crossover->Build(wanted, false);
            crossoverMode.store(crossover->Mode());
        });
        return;
    }
    // Designs and mode switches allocate: the UI thread builds them while
    // the blocks go on with the crossover in effect.
    if (!crossoverBuildAsked.load(std::memory_order_acquire)) {
        askedSettings = wanted;
        crossoverBuildAsked.store(true, std::memory_order_release);
        YRealtimeEventScope realtime;
        crossoverBuildRequest.PostUnlessPending(YCrossoverBuildEvent{});
    }
}

int32_t YAudioPluginMB::BusSlots(int32_t buses) const noexcept {
    return std::max(buses, int32_t(0)) * std::max(configuration.channelStride, int32_t(1));
}

void YAudioPluginMB::Setup_Locked() {
    GuardBorder("YAudioPluginMB::Setup_Locked", [&] {
        YModulatorPlugin::Setup_Locked();
        sideChainActive = false;
        crossoverReinitPending.store(false);
        for (auto& band : bandPlugins) {
            band->GetConfiguration().hostMaxBlockSize = GetProcessingBlockLimit();
            CopyProcessingSetup(*band, true);
        }
        if (masterPlugin) {
            masterPlugin->GetConfiguration().hostMaxBlockSize = GetProcessingBlockLimit();
            CopyProcessingSetup(*masterPlugin, true);
        }
        scratchBlock = std::clamp(GetProcessingBlockLimit(), int32_t(1), kMaxChunk);
        const int32_t slots =
            BusSlots(configuration.inputBusCount) + 2 * BusSlots(configuration.outputBusCount) + 2;
        scratch.assign(size_t(slots) * size_t(scratchBlock), 0.0f);
        pointerScratch.assign(size_t(slots), nullptr);
        const size_t pairBands = std::min(bandPlugins.size(), size_t(kMaxBands));
        bandPairScratch.assign(pairBands >= 2 ? 2 * pairBands * size_t(scratchBlock) : 0, 0.0f);
        for (size_t k = 0; k < 2 * size_t(kMaxBands); ++k)
            bandPairs[k] = k < 2 * pairBands && !bandPairScratch.empty()
                               ? bandPairScratch.data() + k * size_t(scratchBlock)
                               : nullptr;
        bandPairsReady = false;
        // The set-up path may allocate: the crossover is built here, silent,
        // unless one was built for these settings aside. A design that the
        // set-ups of a state load ask for is built off the load's locks
        // instead (its caller serves the request before it returns, as a
        // VST3 component does, or the next UI tick does) and taken by the
        // set-up that its new latency brings or at a block start; until then
        // the blocks go on with the crossover in effect.
        const YCrossoverSettings settings = CurrentCrossoverSettings();
        const bool inLoad = GetTopLevel().GetHostTable().GetParamLock().GetLoadNesting() > 0;
        std::unique_ptr<YMultibandCrossover> ready(preparedCrossover.exchange(nullptr));
        FreeSpareCrossovers(false);
        if (ready && SameSettings(ready->Settings(), settings)) {
            crossover = std::move(ready);
            crossoverBuildAsked.store(false);
        } else if (inLoad && crossoverBuilt && SameLayout(crossover->Settings(), settings) &&
                   NeedsDesign(settings)) {
            askedSettings = settings;
            crossoverBuildAsked.store(true, std::memory_order_release);
            crossoverBuildRequest.PostUnlessPending(YCrossoverBuildEvent{});
        } else {
            crossover->Build(settings, true);
            crossoverBuildAsked.store(false);
        }
        ready.reset();
        PublishCrossover();
        ShowEdgesFor(crossover->Mode());
        lastLevelValue = levelValueParameter.GetCurrentValue();
        ReserveBandDelays();
        InitMultiBandLatencyCompensation();
        for (auto& set : {&alignmentDelays, &dryDelays})
            for (auto& lines : *set)
                for (auto& line : lines) line.Clear();
        lastInputGain = inputGainParameter.GetCurrentValue();
        lastOutputGain = outputGainParameter.GetCurrentValue();
        lastTempGain = tempGainParameter.GetCurrentValue();
        lastDryWet = dryWetParameter.GetCurrentValue();
        lastDryWet2 = dryWet2Parameter.GetCurrentValue();
        for (int32_t i = 0; i < int32_t(bandGainParameters.size()) && i < kMaxBands; ++i) {
            lastBandGain[i] = bandGainParameters[size_t(i)]->GetCurrentValue();
            lastBandPan[i] = bandPanoramaParameters[size_t(i)]->GetCurrentValue();
        }
        analyzer.ownerLock = &Locks().GetRampLock();
        analyzer.Setup(configuration.sampleRate, true);
    });
}

void YAudioPluginMB::UpdateMaxBlockSize() {
    GuardBorder("YAudioPluginMB::UpdateMaxBlockSize", [&] {
        YModulatorPlugin::UpdateMaxBlockSize();
        int32_t size = configuration.internalMaxBlockSize;
        if (masterPlugin) size = std::min(size, masterPlugin->GetConfiguration().hostMaxBlockSize);
        for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i)
            size = std::min(size, bandPlugins[size_t(i)]->GetConfiguration().hostMaxBlockSize);
        configuration.internalMaxBlockSize = std::max(size, int32_t(1));
    });
}

void YAudioPluginMB::UpdateActivity() {
    YModulatorPlugin::UpdateActivity();
    InitMultiBandLatencyCompensation();
    bool side = false;
    if (configuration.inputBusCount >= 2) {
        if (masterPlugin && (!(mbOptions2 & kMasterSwitchable) || masterEnabled))
            side = masterPlugin->GetConfiguration().inputBusCount >= 2;
        for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i)
            side = side || bandPlugins[size_t(i)]->GetConfiguration().inputBusCount >= 2;
        // A modulator that listens to the side-chain needs it split as well.
        if (AreModulatorsActive())
            for (int32_t i = 0; i < GetModulatorCount() && !side; ++i) {
                const YLFO& modulator = *GetModulator(i);
                side = modulator.IsSwitchedOn() && modulator.sideChain.IsOn();
            }
    }
    sideChainActive = side;
}

int32_t YAudioPluginMB::GetBandLatency(int32_t band) {
    if (band < 0 || band >= int32_t(bandPlugins.size())) return 0;
    if (band < int32_t(bandBypassParameters.size()) && bandBypassParameters[size_t(band)]->IsOn()) return 0;
    return std::max(bandPlugins[size_t(band)]->GetLatency(), int32_t(0));
}

int32_t YAudioPluginMB::GetProcessingLatency() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i)
        total = serial ? total + GetBandLatency(i) : std::max(total, GetBandLatency(i));
    if (masterPlugin && masterEnabled) total += masterPlugin->GetLatency();
    return total + GetCrossoverLatency();
}

int32_t YAudioPluginMB::GetSleepHoldLength() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i) {
        const int32_t hold = bandPlugins[size_t(i)]->GetSleepHoldLength();
        total = serial ? total + hold : std::max(total, hold);
    }
    if (masterPlugin && masterEnabled) total += masterPlugin->GetSleepHoldLength();
    return total + GetCrossoverLatency();
}

int32_t YAudioPluginMB::GetTailLength() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i) {
        const int32_t tail = bandPlugins[size_t(i)]->GetTailLength();
        if (tail < 0) return -1;
        total = serial ? total + tail : std::max(total, tail);
    }
    if (masterPlugin) {
        const int32_t tail = masterPlugin->GetTailLength();
        if (tail < 0) return -1;
        total += tail;
    }
    if (bandCount >= 2) {
        switch (GetCrossoverMode()) {
        case kAnalogLP:
        case kLinearPhase:
        case kHybrid:
        case kSpectrum:
        case kTonalTransient:
            total += 2 * GetCrossoverLatency();
            break;
        case kAnalog:
            total += 4096;
            break;
        default:
            break;
        }
    }
    return total;
}

void YAudioPluginMB::RefreshNames() {
    YModulatorPlugin::RefreshNames();
    if (masterPlugin) children.AddChildParameters(*masterPlugin, masterName, false);
    if (mbOptions & kFixedBands) return;
    for (int32_t i = 0; i < int32_t(bandPlugins.size()); ++i)
        children.AddChildParameters(*bandPlugins[size_t(i)], Numbered("Band ", i + 1), false);
}

bool YAudioPluginMB::IsHostParameterActive(int32_t row) {
    const std::string name = GetHostTable().GetParameterRowName(row).ToUtf8();
    if (name.rfind("Band ", 0) != 0) return true;
    size_t k = 5;
    bool negative = false;
    if (k < name.size() && name[k] == '-') {
        negative = true;
        ++k;
    }
    int64_t number = 0;
    while (k < name.size() && std::isdigit(static_cast<unsigned char>(name[k])) && number < 1000000)
        number = number * 10 + (name[k++] - '0');
    if (negative) number = -number;
    return bandCount >= number;
}

void YAudioPluginMB::AutomateParameter(int32_t index, double value) {
    YModulatorPlugin::AutomateParameter(index, value);
    // Stops the re-entry of the linked rows below on this thread only; a
    // linking pass on another thread runs on its own.
    thread_local bool linking = false;
    if (linking || !linkBands.load()) return;
    const std::string name = GetHostTable().GetParameterRowName(index).ToUtf8();
    if (name.size() < 6 || name.rfind("Band ", 0) != 0) return;
    const char c = name[5];
    if (c < '1' || c - '1' >= bandCount) return;
    linking = true;
    try {
        for (int32_t i = 0; i < bandCount; ++i) {
            if (c - '1' == i) continue;
            std::string other = name;
            other[5] = char('1' + i);
            const int32_t row = GetHostTable().FindParameter(Text(other.c_str()));
            YAutomatable* target = row >= 0 ? GetHostTable().GetParameter(row) : nullptr;
            if (!target) continue;
            target->SetNormalizedChecked(value);
            if (auto* q = dynamic_cast<YParameter*>(target)) q->SetState(true, false, true);
        }
    } catch (...) {
        linking = false;
        throw;
    }
    linking = false;
}

void YAudioPluginMB::ResetOversampling() {
    YModulatorPlugin::ResetOversampling();
    auto reset = [&](YAudioPlugin& member) {
        if (!IsOversamplingReady()) return;
        member.ResetOversampling();
        if (!member.IsOversamplingReady()) SetOversamplingReady(false);
    };
    for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i) reset(*bandPlugins[size_t(i)]);
    if (masterPlugin && masterEnabled) reset(*masterPlugin);
}

void YAudioPluginMB::AcceptTapSignal(YAudioPlugin* child, const float* const* buffers, int32_t sampleCount,
                                     int32_t channelCount) {
    int32_t band = -1;
    for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i)
        if (bandPlugins[size_t(i)].get() == child) band = i;
    if (band < 0 || band >= int32_t(bandMuteParameters.size()) || !tapSignal.IsPassed() || sampleCount <= 0)
        return;
    const int32_t m = std::min(tapSignal.GetChannelCount(), channelCount);
    if (m <= 0 || tapSignal.GetBufferCount() < m) return;
    const bool silent = bandMuteParameters[size_t(band)]->IsOn() || child->GetBuiltIns().bypass.IsOn();
    for (int32_t c = 0; c < m; ++c) {
        // A buffer too short for the block at its place ends the channels.
        float* tap = tapSignal.GetWindow(c, GetSubBlockPosition(), sampleCount);
        if (!tap) break;
        const float* given = buffers ? buffers[c] : nullptr;
        if (band == 0) {
            if (given && !silent)
                std::copy_n(given, sampleCount, tap);
            else
                std::fill_n(tap, sampleCount, 0.0f);
        } else if (given && !silent) {
            for (int32_t i = 0; i < sampleCount; ++i) tap[i] += given[i];
        }
    }
}

void YAudioPluginMB::CollectPlugins(std::vector<YAudioPlugin*>& list) {
    list.push_back(this);
    if (masterPlugin) list.push_back(masterPlugin.get());
    for (auto& band : bandPlugins) list.push_back(band.get());
}

// --- Latency compensation ---

void YAudioPluginMB::ReserveBandDelays() {
    const int32_t lines =
        std::max(configuration.inputBusCount, int32_t(1)) * std::max(configuration.channelStride, int32_t(1));
    int32_t longest = 0;
    for (int32_t i = 0; i < int32_t(bandPlugins.size()); ++i)
        longest = std::max(longest, std::max(bandPlugins[size_t(i)]->GetLatency(), int32_t(0)));
    for (BandDelays* set : {&alignmentDelays, &dryDelays}) {
        set->resize(bandPlugins.size());
        for (auto& band : *set) {
            band.resize(size_t(lines));
            for (auto& line : band) {
                line.Reserve(std::max(longest, int32_t(1)));
                line.SetLength(0);
            }
        }
    }
    for (int32_t& l : appliedLatency) l = 0;
    alignmentInUse = dryInUse = false;
}

void YAudioPluginMB::InitMultiBandLatencyCompensation() noexcept {
    if (!(mbOptions2 & kBandLatencyDelays)) return;
    GuardBorder("YAudioPluginMB::InitMultiBandLatencyCompensation", [&] {
        const int32_t n = std::min(bandCount, int32_t(alignmentDelays.size()));
        int32_t latency[kMaxBands] = {};
        int32_t high = 0, low = 0;
        bool changed = false;
        for (int32_t i = 0; i < n; ++i) {
            latency[i] = GetBandLatency(i);
            high = i == 0 ? latency[i] : std::max(high, latency[i]);
            low = i == 0 ? latency[i] : std::min(low, latency[i]);
            changed = changed || latency[i] != appliedLatency[i];
        }
        const bool align = n >= 2 && high != low;
        const bool dry = (mbOptions & kHasDryWet) && (high != 0 || low != 0);
        if (!changed && align == alignmentInUse && dry == dryInUse) return;
        for (int32_t i = 0; i < n; ++i) {
            appliedLatency[i] = latency[i];
            // Lengths beyond the room reserved at set-up wait for the next set-up.
            for (auto& line : alignmentDelays[size_t(i)])
                line.SetLength(align ? std::min(high - latency[i], line.GetReservedLength()) : 0);
            for (auto& line : dryDelays[size_t(i)])
                line.SetLength(dry ? std::min(latency[i], line.GetReservedLength()) : 0);
        }
        alignmentInUse = align;
        dryInUse = dry;
    });
}

int32_t YAudioPluginMB::GetAlignmentDelay(int32_t band) const noexcept {
    if (!alignmentInUse || band < 0 || band >= int32_t(alignmentDelays.size()) ||
        alignmentDelays[size_t(band)].empty())
        return 0;
    const YDelayLine& line = alignmentDelays[size_t(band)][0];
    return line.IsBypassed() ? 0 : line.GetLength();
}

int32_t YAudioPluginMB::GetDryDelay(int32_t band) const noexcept {
    if (!dryInUse || band < 0 || band >= int32_t(dryDelays.size()) || dryDelays[size_t(band)].empty())
        return 0;
    const YDelayLine& line = dryDelays[size_t(band)][0];
    return line.IsBypassed() ? 0 : line.GetLength();
}

// --- State ---

void YAudioPluginMB::Store(YXMLStore& store) {
    const bool writing = store.IsWriting();
    // Analog mode by name; an unknown or missing name gives "24dB/oct".
    {
        const YString key = Text("CrossoverMode");
        if (writing) {
            YVariant v;
            v.SetText(Text(kSlopeItems[std::clamp(analogModeParameter.GetIndex(), int32_t(0), int32_t(7))]));
            Write(store, key, v);
        } else {
            const YXMLAttribute* a = Find(store, key);
            const int32_t index = a ? FindName(a->GetValue().GetString(), kSlopeItems, 8) : -1;
            analogModeParameter.Member().SelectStep(index < 0 ? 3 : index);
        }
    }
    {
        const YString key = Text("CrossoverType");
        if (writing) {
            YVariant v;
            v.SetText(
                Text(kTypeItems[std::clamp(crossoverTypeParameter.GetIndex(), int32_t(0), int32_t(13))]));
            Write(store, key, v);
        } else if (const YXMLAttribute* a = Find(store, key)) {
            const YString text = a->GetValue().GetString();
            int32_t index = FindName(text, kTypeItems, 14);
            if (FindName(text, kDisabledItems, 1) == 0) index = kParallel;
            crossoverTypeParameter.Member().SelectStep(index < 0 ? 0 : index);
        } else {
            auto flag = [&](const char* k) {
                const YXMLAttribute* f = Find(store, Text(k));
                return f && f->GetValue().GetBool();
            };
            const bool linear = flag("LinearPhaseCrossover"), fixedQ = flag("LinearPhaseCrossoverFixedQ");
            int32_t index = kAnalog;
            if (flag("CrossoverDisabled"))
                index = kParallel;
            else if (flag("CrossoverLevel"))
                index = kLevel;
            else if (linear)
                index = fixedQ ? kHybrid : kLinearPhase;
            crossoverTypeParameter.Member().SelectStep(index);
        }
    }
    StoreFlag(store, Text("DryWetAffectsInputGain"), dryWetAffectsInputGain, false);
    StoreFlag(store, Text("DryWetAffectsInputPan"), dryWetAffectsInputPan, true);
    StoreFlag(store, Text("MBDryWetAffectsInputGain"), mbDryWetAffectsInputGain,
              (mbOptions2 & kDefaultMBDryWetAffectsInputGain) != 0);
    StoreFlag(store, Text("MBDryWetAffectsOutputGain"), mbDryWetAffectsOutputGain,
              (mbOptions2 & kDefaultMBDryWetAffectsOutputGain) != 0);
    StoreFlag(store, Text("FilterSideChain"), filterSideChain, true);
    StoreFlag(store, Text("CollapsedBandEditor"), collapsedBandEditor, false);
    StoreFlag(store, Text("CollapsedMultiBandMeters"), collapsedMultiBandMeters, true);
    StoreReal(store, Text("CrossoverLevelSlope"), levelSlopeParameter);
    StoreReal(store, Text("CrossoverLevelValue"), levelValueParameter);
    StoreReal(store, Text("CSSpectralResolution"), spectralResolutionParameter);
    StoreReal(store, Text("CSSlope"), toneParameter);
    StoreReal(store, Text("CSSmoothing"), smoothingParameter);
    StoreReal(store, Text("CSTransientResolution"), transientResolutionParameter);
    StoreReal(store, Text("CSTransientRelease"), transientReleaseParameter);
    {
        const YString name = Text("CrossoverAnalyzer2");
        if (writing || store.item->FindSubItem(name)) {
            YXMLStore sub{store.flags, &store.item->GetOrAddSubItem(name)};
            analyzer.Store(sub);
        }
    }
    if (!(mbOptions & kFixedBands)) {
        const YString key = Text("Link");
        if (writing) {
            YVariant v;
            v.SetInt8(linkBands.load() ? 1 : 0);
            Write(store, key, v);
        } else if (const YXMLAttribute* a = Find(store, key)) {
            linkBands.store(a->GetValue().GetBool());
        }
        StoreBandCount(store);
    }
    if (mbOptions & kHasDryWet) {
        StoreReal(store, Text("DryWet"), dryWetParameter);
        StoreFlag(store, Text("DryWet0"), dryWetPinnedDry, false);
        StoreFlag(store, Text("DryWet100"), dryWetPinnedWet, false);
    }
    if (mbOptions & kHasDryWet2) {
        StoreReal(store, Text("DryWet2"), dryWet2Parameter);
        StoreFlag(store, Text("DryWet20"), dryWet2PinnedDry, false);
        StoreFlag(store, Text("DryWet2100"), dryWet2PinnedWet, false);
    }
    if (mbOptions & kHasInputGain) StoreReal(store, Text("InputGain"), inputGainParameter);
    if (mbOptions & kHasOutputGain) StoreReal(store, Text("OutputGain"), outputGainParameter);
    if (mbOptions & kHasTempGain) StoreReal(store, Text("TempGain"), tempGainParameter);
    if (mbOptions2 & kMasterSwitchable) StoreFlag(store, Text("MasterEnabled"), masterEnabled, true);
    const uint8_t subFlags = uint8_t(store.flags & (YXMLStore::kWriting | YXMLStore::kShortKeys));
    if (masterPlugin) {
        YXMLStore sub{subFlags, &store.item->GetOrAddSubItem(Text("master"))};
        masterPlugin->GetStateStore().StoreChildState(sub);
    }
    if (writing || store.item->FindSubItem(Text("band0"))) {
        for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i) {
            YXMLStore sub{subFlags, &store.item->GetOrAddSubItem(Numbered("band", i))};
            bandPlugins[size_t(i)]->GetStateStore().StoreChildState(sub);
        }
    } else if (!bandPlugins.empty()) {
        // An older single-band state: band 0 reads the whole item.
        bandCount = 1;
        YXMLStore sub{subFlags, store.item};
        bandPlugins[0]->GetStateStore().StoreChildState(sub);
    }
    YModulatorPlugin::Store(store);
}

void YAudioPluginMB::StoreBandCount(YXMLStore& store) {
    const YString key = Text("BandCount");
    if (store.IsWriting()) {
        if (bandCount != 1) {
            YVariant v;
            v.SetInt(bandCount);
            Write(store, key, v);
        }
    } else {
        const YXMLAttribute* a = Find(store, key);
        const int32_t plugins = std::max(int32_t(bandPlugins.size()), int32_t(1));
        bandCount = a ? std::clamp(a->GetValue().GetInt(), int32_t(1), plugins) : 1;
    }
    for (int32_t i = 0; i + 1 < bandCount && i < int32_t(bandEdgeParameters.size()); ++i)
        StoreReal(store, Numbered("Limit", i), *bandEdgeParameters[size_t(i)]);
    for (int32_t i = 0; i < bandCount && i < int32_t(bandGainParameters.size()); ++i) {
        StoreReal(store, Numbered("Gain", i), *bandGainParameters[size_t(i)]);
        StoreReal(store, Numbered("Pan", i), *bandPanoramaParameters[size_t(i)]);
        StoreSwitch(store, Numbered("Mute", i), *bandMuteParameters[size_t(i)]);
        StoreSwitch(store, Numbered("Bypass", i), *bandBypassParameters[size_t(i)]);
    }
}

// --- Block processing ---

void YAudioPluginMB::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    GuardBorder("YAudioPluginMB::ProcessBasicPlugin", [&] {
        // Every path that changes a crossover parameter (host, editor, load)
        // is seen here, whether or not it fired the change handler.
        FollowCrossoverParameters();
        if (n <= 0 || !outputs || scratchBlock < 1 || bandPlugins.empty()) return;
        const int32_t inSlots = BusSlots(configuration.inputBusCount);
        const int32_t outSlots = BusSlots(configuration.outputBusCount);
        float* in[64];
        float* out[64];
        if (inSlots > 64 || outSlots > 64) return;
        // The bands' tap and meter signals of each chunk land at the chunk's place.
        const int32_t start = GetSubBlockPosition();
        for (int32_t done = 0; done < n; done += scratchBlock) {
            const int32_t m = std::min(scratchBlock, n - done);
            for (int32_t i = 0; i < inSlots; ++i) in[i] = inputs && inputs[i] ? inputs[i] + done : nullptr;
            for (int32_t i = 0; i < outSlots; ++i) out[i] = outputs[i] ? outputs[i] + done : nullptr;
            SetSubBlockPosition(start + done);
            ProcessChunk(inputs ? in : nullptr, out, m);
        }
        SetSubBlockPosition(start);
    });
}

void YAudioPluginMB::ProcessChunk(float* const* inputs, float* const* outputs, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t inSlots = BusSlots(configuration.inputBusCount);
    const int32_t outSlots = BusSlots(configuration.outputBusCount);
    const int32_t mode = GetCrossoverMode();
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));

    FeedAnalyzerInput(inputs, n);
    blockInputs = inputs;

    // Gains by the smoothing rule.
    Gains g;
    auto smooth = [&](double current, double& last, double& start, double& end) {
        start = std::fabs(current - last) < 1e-10 ? current : last;
        end = current;
        last = current;
    };
    double outStart = outputGainFactor, outEnd = outputGainFactor;
    if (mbOptions & kHasInputGain) {
        double s, e;
        smooth(inputGainParameter.GetCurrentValue(), lastInputGain, s, e);
        g.inputStart = DecibelGain(s);
        g.inputEnd = DecibelGain(e);
    }
    if (mbOptions & kHasOutputGain) {
        double s, e;
        smooth(outputGainParameter.GetCurrentValue(), lastOutputGain, s, e);
        outStart *= DecibelGain(s);
        outEnd *= DecibelGain(e);
    }
    if (mbOptions & kHasTempGain) {
        double s, e;
        smooth(tempGainParameter.GetCurrentValue(), lastTempGain, s, e);
        g.inputStart *= DecibelGain(s);
        g.inputEnd *= DecibelGain(e);
        outStart *= std::exp(-tempGainFactor * s * kDecibelToLog);
        outEnd *= std::exp(-tempGainFactor * e * kDecibelToLog);
    }
    auto mix = [&](YRangedParameter& p, double& last, bool pinWet, bool pinDry, float& start, float& step,
                   bool& ramping) {
        if (pinWet || pinDry) {
            start = pinWet ? 1.0f : 0.0f;
            step = 0;
            ramping = false;
            last = p.GetCurrentValue();
            return;
        }
        double s, e;
        smooth(std::clamp(double(p.GetCurrentValue()), 0.0, 1.0), last, s, e);
        start = float(s);
        step = float((e - s) / n);
        ramping = std::fabs(e - s) >= 1e-10;
    };
    if (mbOptions & kHasDryWet) {
        mix(dryWetParameter, lastDryWet, dryWetPinnedWet, dryWetPinnedDry, g.wetStart, g.wetStep,
            g.wetRamping);
        g.wetEnd = g.wetStart + float(n) * g.wetStep;
        if (mbOptions & kHasDryWet2)
            mix(dryWet2Parameter, lastDryWet2, dryWet2PinnedWet, dryWet2PinnedDry, g.dryStart, g.dryStep,
                g.dryRamping);
    }

    // Scratch: sums, band inputs, band outputs.
    float* base = scratch.data();
    float** sum = pointerScratch.data();
    float** bandIn = sum + outSlots;
    float** bandOut = bandIn + inSlots;
    for (int32_t s = 0; s < outSlots; ++s) {
        sum[s] = s % stride < channels ? base + size_t(s) * size_t(scratchBlock) : nullptr;
        if (sum[s]) std::memset(sum[s], 0, size_t(n) * sizeof(float));
    }
    for (int32_t s = 0; s < inSlots; ++s)
        bandIn[s] = s % stride < channels ? base + size_t(outSlots + s) * size_t(scratchBlock) : nullptr;
    for (int32_t s = 0; s < outSlots; ++s)
        bandOut[s] =
            s % stride < channels ? base + size_t(outSlots + inSlots + s) * size_t(scratchBlock) : nullptr;

    // "Level": the level curve in dB from "Level crossover value", ramped
    // across the block when it moved.
    levelCurve = nullptr;
    if (mode == kLevel && bands >= 2) {
        float* curve = base + (scratch.size() - 2 * size_t(scratchBlock));
        const double current = levelValueParameter.GetCurrentValue();
        if (std::fabs(current - lastLevelValue) < 1e-10) {
            const double v = std::max(current * current, 1e-4);
            std::fill_n(curve, n, float(8.685889638065037 * std::log(v)));
        } else {
            const double step = (current - lastLevelValue) / n;
            for (int32_t i = 0; i < n; ++i) {
                const float v = float(lastLevelValue + i * step);
                curve[i] = 8.6858892f * std::log(std::max(v * v, 1e-4f));
            }
        }
        lastLevelValue = current;
        levelCurve = curve;
    }

    float* const* result = sum;
    if (bands <= 1) {
        float* const* target = masterPlugin ? sum : outputs;
        SplitBand(g, 0, inputs, bandIn, n, true);
        ProcessBand(g, 0, bandIn, target, target, n);
        result = target;
    } else if (mode == kSerial) {
        for (int32_t b = 0; b < bands; ++b) {
            SplitBand(g, b, b == 0 ? inputs : outputs, bandIn, n, b == 0);
            ProcessBand(g, b, bandIn, outputs, outputs, n);
        }
        result = outputs;
    } else {
        bandPairsReady = SplitMainPair(inputs, bandIn, n);
        for (int32_t b = 0; b < bands; ++b) {
            SplitBand(g, b, inputs, bandIn, n, true);
            ProcessBand(g, b, bandIn, bandOut, sum, n);
        }
        bandPairsReady = false;
    }

    // Output gain, fading to unity as the mix goes dry.
    if (std::fabs(outStart - 1) >= 1e-10 || std::fabs(outEnd - 1) >= 1e-10) {
        if ((mbOptions & kHasDryWet) && mbDryWetAffectsOutputGain) {
            outStart = outStart * g.wetStart + (1 - g.wetStart);
            outEnd = outEnd * g.wetEnd + (1 - g.wetEnd);
        }
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s])
                GainRamp(result[s], result[s], n, float(outStart), float((outEnd - outStart) / n));
    }
    if (masterPlugin && (!(mbOptions2 & kMasterSwitchable) || masterEnabled)) {
        YAudioPlugin::ProcessBlock(masterPlugin.get(), result, outputs, n, GetTransport().GetInfo());
    } else if (result != outputs) {
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s] && outputs[s])
                std::memcpy(outputs[s], result[s], size_t(n) * sizeof(float));
    }
    for (int32_t s = 0; s < outSlots; ++s)
        if (s % stride < channels && outputs[s]) Sanitize(outputs[s], n);
    FeedAnalyzerOutput(outputs, n);
}

void YAudioPluginMB::FeedAnalyzerInput(float* const* inputs, int32_t n) noexcept {
    if ((mbOptions & kFixedBands) || !inputs || configuration.inputBusCount < 1) return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    float* const* side = configuration.inputBusCount == 2 ? inputs + configuration.channelStride : inputs;
    analyzer.FeedBeforeProcessing(inputs, side, n, channels);
}

void YAudioPluginMB::FeedAnalyzerOutput(float* const* outputs, int32_t n) noexcept {
    if ((mbOptions & kFixedBands) || configuration.inputBusCount < 1) return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    analyzer.FeedAfterProcessing(outputs, n, channels);
}

void YAudioPluginMB::SplitBand(const Gains& g, int32_t band, float* const* source, float* const* bandInputs,
                               int32_t n, bool firstOfSerial) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = GetCrossoverMode();
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    const bool serial = mode == kSerial && bands > 1;
    const int32_t buses = serial ? std::min(configuration.inputBusCount, configuration.outputBusCount)
                                 : configuration.inputBusCount;

    double gs, ge;
    {
        double& last = lastBandGain[band];
        const double current = bandGainParameters[size_t(band)]->GetCurrentValue();
        gs = DecibelGain(std::fabs(current - last) < 1e-10 ? current : last);
        ge = DecibelGain(current);
        last = current;
    }
    const double is = serial && !firstOfSerial ? 1.0 : g.inputStart;
    const double ie = serial && !firstOfSerial ? 1.0 : g.inputEnd;
    double g0 = gs * is, g1 = ge * ie;
    if ((mbOptions & kHasDryWet) && dryWetAffectsInputGain) {
        const double w0 = g.wetStart, w1 = g.wetEnd;
        if (mbDryWetAffectsInputGain) {
            g0 = (1 - w0) + gs * w0 * is;
            g1 = (1 - w1) + ge * w1 * ie;
        } else {
            g0 = is * ((1 - w0) + gs * w0);
            g1 = ie * ((1 - w1) + ge * w1);
        }
    }
    const float start = float(g0), step = float((g1 - g0) / n);

    // Parallel, serial and one band hand every band the whole signal; so
    // does a crossover not yet built for this band count, to band 0 only,
    // so that the bands still sum to the input.
    const bool split = bands >= 2 && mode != kParallel && !serial && crossover->BandCount() == bands;
    const bool whole = !split && (bands <= 1 || mode == kParallel || serial || band == 0);
    for (int32_t b = 0; b < buses; ++b) {
        if (split) {
            SplitBus(band, b, source, bandInputs, n, start, step);
            continue;
        }
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            float* dst = bandInputs[s];
            if (!dst) continue;
            const float* src = source ? source[s] : nullptr;
            if (!src || !whole)
                std::memset(dst, 0, size_t(n) * sizeof(float));
            else
                GainRamp(src, dst, n, start, step);
            Sanitize(dst, n);
        }
    }

    // Serial bands carry their outputs on; a side-chain bus beyond the
    // outputs takes the module's own side-chain input in every band.
    if (serial)
        for (int32_t b = buses; b < configuration.inputBusCount; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t s = b * stride + c;
                float* dst = bandInputs[s];
                if (!dst) continue;
                const float* src = blockInputs ? blockInputs[s] : nullptr;
                if (src)
                    GainRamp(src, dst, n, start, step);
                else
                    std::memset(dst, 0, size_t(n) * sizeof(float));
                Sanitize(dst, n);
            }

    // Alignment of the bands among themselves.
    if (!serial && alignmentInUse && band < int32_t(alignmentDelays.size())) {
        auto& lines = alignmentDelays[size_t(band)];
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const size_t k = size_t(b * channels + c);
                if (k < lines.size() && bandInputs[b * stride + c])
                    lines[k].ProcessInPlace(bandInputs[b * stride + c], n);
            }
    }

    // Band panorama: moves signal between the two channels, keeping L + R.
    if (channels == 2) {
        double& last = lastBandPan[band];
        const double current = bandPanoramaParameters[size_t(band)]->GetCurrentValue();
        double p0 = std::fabs(current - last) < 1e-10 ? current : last;
        double dp = (current - p0) / n;
        last = current;
        if ((mbOptions & kHasDryWet) && dryWetAffectsInputPan) {
            p0 *= g.wetStart;
            dp *= g.wetStart;
        }
        if (std::fabs(p0) >= 1e-10 || std::fabs(dp) >= 1e-10)
            for (int32_t b = 0; b < buses; ++b) {
                float* l = bandInputs[b * stride];
                float* r = bandInputs[b * stride + 1];
                if (!l || !r) continue;
                for (int32_t i = 0; i < n; ++i) {
                    const double p = p0 + i * dp;
                    const double x = l[i], y = r[i];
                    if (p >= 0) {
                        l[i] = float((1 - p) * x);
                        r[i] = float(y + p * x);
                    } else {
                        l[i] = float(x - p * y);
                        r[i] = float((1 + p) * y);
                    }
                }
            }
    }
}

bool YAudioPluginMB::SplitMainPair(float* const* inputs, float* const* bandInputs, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    // SplitBus's conditions for running the main pair through the filters together.
    if (GetCrossoverMode() != kAnalog || crossover->Mode() != kAnalog || bands < 2 ||
        crossover->BandCount() != bands || channels < 2 || configuration.inputBusCount < 1 || !inputs ||
        !inputs[0] || !inputs[1] || !bandInputs[0] || !bandInputs[1] || bandInputs[0] == bandInputs[1] ||
        bandInputs[0] == inputs[1] || bandInputs[1] == inputs[0] || crossover->analogStates.Count() < 2 ||
        bandPairScratch.empty() || n > scratchBlock || 2 * bands > 2 * kMaxBands || !bandPairs[2 * bands - 1])
        return false;
    return crossover->analog.ProcessBandsPair(crossover->analogStates[0], crossover->analogStates[1],
                                              inputs[0], inputs[1], bandPairs, n);
}

void YAudioPluginMB::SplitBus(int32_t band, int32_t bus, float* const* source, float* const* bandInputs,
                              int32_t n, float start, float step) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = crossover->Mode();
    const int32_t bands = crossover->BandCount();
    const bool processed = bus == 0 || filterSideChain;
    const bool frequency = mode <= kHybrid;
    float* const* in = bandInputs + size_t(bus) * size_t(stride);
    float* const* src = source ? source + size_t(bus) * size_t(stride) : nullptr;

    // Without a side-chain in use only the main bus is filtered; the other
    // buses carry its band.
    if (frequency && bus > 0 && !sideChainActive) {
        for (int32_t c = 0; c < channels; ++c)
            if (in[c] && bandInputs[c]) std::memcpy(in[c], bandInputs[c], size_t(n) * sizeof(float));
        return;
    }
    if (mode == kSpectrum || mode == kTonalTransient) {
        bool complete = src != nullptr;
        for (int32_t c = 0; c < channels && complete; ++c) complete = src[c] && in[c];
        const int32_t k = bus == 0 ? 0 : bus;
        if (processed && complete && k < crossover->spectralSplitters.Count()) {
            crossover->spectralSplitters[k].ProcessBand(band, src, in, n);
        } else {
            for (int32_t c = 0; c < channels; ++c)
                if (in[c]) {
                    if (src && src[c])
                        std::memcpy(in[c], src[c], size_t(n) * sizeof(float));
                    else
                        std::memset(in[c], 0, size_t(n) * sizeof(float));
                }
        }
        for (int32_t c = 0; c < channels; ++c)
            if (in[c]) {
                GainRamp(in[c], in[c], n, start, step);
                Sanitize(in[c], n);
            }
        return;
    }

    // A stereo pair of the analog crossover runs through its filters in one
    // pass; the loop below then only ramps it.
    bool pairSplit = false;
    if (mode == kAnalog && processed && channels >= 2 && src && src[0] && src[1] && in[0] && in[1] &&
        in[0] != in[1] && in[0] != src[1] && in[1] != src[0] &&
        bus * stride + 1 < crossover->analogStates.Count()) {
        if (bus == 0 && bandPairsReady) {
            std::memcpy(in[0], bandPairs[2 * band], size_t(n) * sizeof(float));
            std::memcpy(in[1], bandPairs[2 * band + 1], size_t(n) * sizeof(float));
        } else {
            crossover->analog.ProcessBandPair(crossover->analogStates[bus * stride],
                                              crossover->analogStates[bus * stride + 1], band, src[0], src[1],
                                              in[0], in[1], n);
        }
        pairSplit = true;
    }
    for (int32_t c = 0; c < channels; ++c) {
        float* dst = in[c];
        if (!dst) continue;
        const float* x = src ? src[c] : nullptr;
        const int32_t slot = bus * stride + c;
        if (!x) {
            std::memset(dst, 0, size_t(n) * sizeof(float));
        } else if (mode == kAnalog) {
            if (processed && slot < crossover->analogStates.Count()) {
                if (!(pairSplit && c < 2))
                    crossover->analog.ProcessBand(crossover->analogStates[slot], band, x, dst, n);
                GainRamp(dst, dst, n, start, step);
            } else {
                GainRamp(x, dst, n, start, step);
            }
        } else {
            GainRamp(x, dst, n, start, step);
        }
        Sanitize(dst, n);
        if (!processed || !x) continue;
        if (frequency && mode != kAnalog) {
            crossover->ConvolveBand(slot, band, dst, dst, n);
        } else if (mode == kLevel && levelCurve) {
            const YLevelSplitter& levels = crossover->levelSplitter;
            if (n == 1 || levelCurve[0] == levelCurve[1]) {
                const double weight =
                    std::exp(double(float(levels.BandWeight(band, levelCurve[0]))) * kDecibelToLog);
                GainRamp(dst, dst, n, float(weight), 0.0f);
            } else {
                levels.ApplyBandWeights(band, dst, dst, n, levelCurve);
            }
        }
    }
    if ((mode == kPanorama || mode == kMidSide) && processed) {
        if (channels >= 2 && in[0] && in[1])
            crossover->stereoSplitter.ProcessBand(band, in[0], in[1], in[0], in[1], n);
        // The bands of a channel beyond the pair add up to the channel.
        for (int32_t c = 2; c < channels; ++c)
            if (in[c]) GainRamp(in[c], in[c], n, 1.0f / float(std::max(bands, int32_t(1))), 0.0f);
    }
}

void YAudioPluginMB::ProcessBypassed(float* channel, int32_t n, int32_t row) {
    GuardBorder("YAudioPluginMB::ProcessBypassed", [&] {
        if (!channel || n <= 0 || bandCount < 2 || crossover->Mode() != kAnalog || crossover->BandCount() < 2)
            return;
        // The channel of the pair; the main bus's second channel.
        const int32_t slot = std::clamp(row, int32_t(0), int32_t(1));
        if (slot >= crossover->analogStates.Count()) return;
        YCrossoverState& state = crossover->analogStates[slot];
        crossover->analog.ProcessAllpass(state, slot, channel, channel, n);
        // A non-finite sample would latch in the all-pass memories.
        if (!std::all_of(channel, channel + n, [](float x) { return std::isfinite(x); })) state.Silence();
        Sanitize(channel, n);
    });
}

void YAudioPluginMB::ProcessBand(const Gains& g, int32_t band, float* const* bandInputs,
                                 float* const* bandOutputs, float* const* sum, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = GetCrossoverMode();
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    const bool serial = mode == kSerial && bands > 1;
    const int32_t buses = std::min(configuration.inputBusCount, configuration.outputBusCount);
    const bool bypassed = bandBypassParameters[size_t(band)]->IsOn();
    const bool muted = bandMuteParameters[size_t(band)]->IsOn();
    float* dryScratch =
        pointerScratch.empty() ? nullptr : scratch.data() + (scratch.size() - size_t(scratchBlock));

    // The first band's tap signal starts the tap sum; when that band does
    // not pass one (bypassed here, or asleep), the sum starts from silence.
    if (band == 0) AcceptTapSignal(bandPlugins[0].get(), nullptr, n, channels);
    if (!bypassed) {
        YAudioPlugin::ProcessBlock(bandPlugins[size_t(band)].get(), bandInputs, bandOutputs, n,
                                   GetTransport().GetInfo());
        if (mbOptions & kHasDryWet) {
            const bool useDry = !serial && dryInUse && band < int32_t(dryDelays.size());
            const bool two = (mbOptions & kHasDryWet2) != 0;
            const bool idle = !useDry && !g.wetRamping && !two && std::fabs(g.wetStart - 1.0f) < 1e-10f;
            if (!idle)
                for (int32_t b = 0; b < buses; ++b)
                    for (int32_t c = 0; c < channels; ++c) {
                        const int32_t s = b * stride + c;
                        float* o = bandOutputs[s];
                        const float* dry = bandInputs[s];
                        if (!o || !dry) continue;
                        const size_t k = size_t(b * channels + c);
                        if (useDry && dryScratch && k < dryDelays[size_t(band)].size()) {
                            dryDelays[size_t(band)][k].Process(dry, dryScratch, n);
                            dry = dryScratch;
                        }
                        for (int32_t i = 0; i < n; ++i) {
                            const float w = g.wetStart + float(i) * g.wetStep;
                            const float d = two ? g.dryStart + float(i) * g.dryStep : 1.0f - w;
                            o[i] = w * o[i] + d * dry[i];
                        }
                    }
        }
    } else if (serial || bands <= 1) {
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t s = b * stride + c;
                if (bandOutputs[s] && bandInputs[s] && bandOutputs[s] != bandInputs[s])
                    std::memcpy(bandOutputs[s], bandInputs[s], size_t(n) * sizeof(float));
            }
    }
    if (serial) return;
    if (bands <= 1) {
        if (muted)
            for (int32_t s = 0; s < BusSlots(configuration.outputBusCount); ++s)
                if (s % stride < channels && bandOutputs[s])
                    std::memset(bandOutputs[s], 0, size_t(n) * sizeof(float));
        return;
    }
    if (muted) return;
    float* const* signal = bypassed ? bandInputs : bandOutputs;
    for (int32_t b = 0; b < configuration.outputBusCount; ++b)
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            if (b >= configuration.inputBusCount && bypassed) continue;
            if (!sum[s] || !signal[s]) continue;
            for (int32_t i = 0; i < n; ++i) sum[s][i] += signal[s][i];
        }
}
