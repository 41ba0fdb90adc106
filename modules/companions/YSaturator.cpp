#include "modules/companions/YSaturator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/YHashedString.h"
#include "dsp/YGainCurveBuilder.h"
#include "dsp/YMeanLevelRatio.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "kernels/VecFloatArray.h"
#include "modules/companions/YModulationSources.h"
#include "modules/companions/YSampleGuard.h"
#include "runtime/YLock.h"

namespace YSaturatorDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A help text kept in the global text registry under name.
YString Named(const char* name) {
    return YGlobalRegistry::Get().GetExpandedText(Text(name));
}

const char* const kModeItems[] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",   "Clip 1",
                                  "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"};
const char* const* const kModeList = kModeItems;
constexpr int32_t kModeCount = 10;
constexpr int32_t kDisabledMode = 9;

constexpr double kUnchanged = 1e-10;
constexpr uint32_t kCompanderColour = 0xff7f5d00;
constexpr int32_t kClipTagBand = 712;
constexpr int32_t kClipTagStandalone = 110000;
constexpr int32_t kClipAtEndTag = 140400;
constexpr int32_t kInputGainTagBand = 90000;
constexpr int32_t kHarmonicsTag = 6;
constexpr int32_t kCompanderTag = 140500;

// 10^(v / 20).
double Decibels(double v) {
    return std::exp(v * 0.11512925464970228);
}

} // namespace YSaturatorDetail

// The magnitudes' bit patterns order as their values, and integers vectorise.
float YSaturator::LargestMagnitude(const float* x, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t bits;
        std::memcpy(&bits, x + i, sizeof bits);
        bits &= 0x7fffffff;
        largest = bits > largest ? bits : largest;
    }
    if (largest >= 0x7f800000) return std::numeric_limits<float>::infinity();
    float value;
    std::memcpy(&value, &largest, sizeof value);
    return value;
}

namespace YSaturatorDetail {

bool SameName(const YString& a, const char* b) {
    const YString other = Text(b);
    return a.Length() == other.Length() && a.CompareIgnoreAccents(0, other, 0, a.Length()) == 0;
}

} // namespace YSaturatorDetail

YRatioParameter::YRatioParameter(double initial, double min, double max)
    : YRangedParameterOf(std::make_unique<YRatioValue>(YValueCell<double>(initial), min, max)) {}

YSaturator::YSaturator(const YModuleDescription* description)
    : YAudioPlugin(description), ceiling(YValueCell<double>(0.0), -kWideGainRange, 0.0),
      inputGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      outputGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      dryWet(YValueCell<double>(1.0), 0.0, 1.0), threshold(YValueCell<double>(1e-40), 1e-40, 1.0),
      evenHarmonics(YValueCell<double>(0.5), 0.0, 5.0),
      mode(YValueCell<int32_t>(0), &YSaturatorDetail::kModeList, YSaturatorDetail::kModeCount),
      harmonicsGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      second(YValueCell<double>(0.0), -1.0, 1.0), third(YValueCell<double>(0.0), -1.0, 1.0),
      fourth(YValueCell<double>(0.0), -1.0, 1.0), fifth(YValueCell<double>(0.0), -1.0, 1.0),
      companderDryWet(YValueCell<double>(1.0), 0.0, 1.0),
      companderOutput(YValueCell<double>(0.0), -20.0, 20.0),
      companderThreshold(YValueCell<double>(0.1), double(0.01f), 1.0), companderRatio(20.0, 1.0, 20.0),
      companderAttack(YValueCell<double>(0.01), 0.0, 1.0),
      companderRelease(YValueCell<double>(0.1), 0.001, 10.0) {
    using YSaturatorDetail::Text;
    if (description) creationName = description->name;
    SetNames(Text("YSaturator"), Text("Distortion"));
    // The older name of the module, under which old states find it.
    names.descriptionName = names.descriptionId = Text("YLimiter");
    drummer = creationName.FindNoCase(Text("YDrummer"), 0) >= 0;
    options.multiParameterCount = 0;
    // The saturator makes gain-reduction meter signals.
    GetMeterSignals().SetMeterBit(true);
}

YAudioPlugin* YSaturator::Create(const YModuleDescription* description) {
    auto* module = new YSaturator(description);
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

void YSaturator::CreateParameters() {
    using namespace YSaturatorDetail;
    YAudioPlugin::CreateParameters();

    // The variant: which parent the module serves decides its parameter set.
    const bool modulation = IsModulationMode();
    bool standalone = true, satMB = false, limMB = false, ceilingVariant = false;
    if (modulation) {
        ownDisplay = true;
    } else {
        const YAudioPlugin* parent = GetParent();
        auto parentIs = [parent](const char* name) {
            return parent && SameName(parent->GetNames().displayName, name);
        };
        satMB = parentIs("YSaturatorMB");
        limMB = parentIs("YLimiterMB");
        ceilingVariant = limMB || parentIs("YPeakforge");
        standalone = !(satMB || ceilingVariant) && SameName(names.displayName, "YSaturator");
        ownDisplay = standalone || SameName(creationName, "YSaturatorMB");
    }
    // Inherited from the parent: inside the product the ids are the short ones.
    const bool shortIdOption = (options.optionFlagsA & YPluginOptions::A::kShortIds) != 0;
    normal = !ceilingVariant;
    clipParameters = satMB || standalone || shortIdOption;
    hasCompander = (satMB || standalone) && !limMB;
    const bool shortIds = standalone || shortIdOption;
    const double d =
        (options.optionFlagsA & YPluginOptions::A::kWideRange) ? kWideGainRange : kNarrowGainRange;
    ceiling.Member().SetRange(-d, 0.0);
    for (YRangedParameter* gain : {&inputGain, &outputGain, &harmonicsGain}) gain->Member().SetRange(-d, d);

    auto real = [this](YRangedParameter& p, double def, const char* name, const char* id,
                       const YString& help) {
        p.Member().SetDefault(def);
        p.Member().SetValue(def);
        YParameter::SetupReal(p, this, Text(name), Text(id), help);
    };
    auto section = [this](YSectionParameter& s, const char* name, const char* id, const char* help) {
        YParameter::SetupSwitchedSection(s, this, Text(name), Text(id), Text(help), 0, false);
    };

    if (ceilingVariant) {
        real(
            ceiling, 0.0, "Ceiling", "OutputGain",
            "<name>Ceiling</name> defines the gain applied to the output after the saturation, hence this is "
            "the maximal level that the output can reach.");
    } else {
        real(inputGain, 0.0, "Gain", shortIds ? "Gain" : "GainIn",
             "<name>Input gain</name> defines the input gain.");
        if (satMB) inputGain.SetVersion(kInputGainTagBand);
        real(outputGain, 0.0, "Output gain", "OutputGain",
             "<name>Output gain</name> defines the gain applied to the output.");
    }
    real(dryWet, ceilingVariant ? 0.2 : 1.0, "Dry/Wet", "depth",
         "<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% "
         "means "
         "no processing at all.");
    real(threshold, 1e-40, "Threshold", "threshold",
         "<name>Threshold</name> determines the minimal signal level above which the effect starts to apply. "
         "By lowering the threshold you increase loudness and also distortion.");
    real(
        evenHarmonics, 0.5, "Even harmonics", "evenharmonics",
        "<name>Analog</name> determines the amount of even harmonics added to the signal in addition to the "
        "main saturation, which is typical for analogue saturation. The amount of the harmonics is dependent "
        "on the saturation signal, unlike the full harmonic control in the <reference>Harmonics</reference> "
        "panel, which is completely independent of the actual saturation processing.");
    if (ceilingVariant) mode.Member().SetItems(&kModeList, kModeCount - 1);
    YParameter::SetupChoice(mode, this, Text("Mode"), Text("mode"),
                            Text(ceilingVariant
                                     ? "<name>Mode</name> defines the limiting shape."
                                     : "<name>Mode</name> defines the limiting shape. When disabled the "
                                       "whole saturation unit is disabled leaving only the harmonics "
                                       "processor."),
                            0);
    if (clipParameters) {
        const int32_t clipTag = drummer ? 0 : satMB ? kClipTagBand : standalone ? kClipTagStandalone : 0;
        YParameter::SetupSwitch(clip, this, Text("Enable clipping"), Text("Clip"),
                                Text("<name>Enable clipping</name> activates the clipper performed after the "
                                     "saturation and before the harmonics generator."),
                                true, clipTag, 0);
        clip.SetVersion(clipTag);
        // A key of its own: sharing "Clip" with the switch above made their stored values collide.
        YParameter::SetupSwitch(
            clipAtEnd, this, Text("Clipping at the end"), Text("ClipAtEnd"),
            Text("<name>Clipping at the end</name> makes the optional clipping performed at "
                 "the end of the signal chain as opposed to after saturation."),
            false, kClipAtEndTag, 0);
        clipAtEnd.SetVersion(kClipAtEndTag);
    }
    if (normal) {
        YParameter::SetupSwitch(
            antialiasing, this, Text("Antialiasing"), Text("Antialiasing"),
            Text("<name>Antialiasing</name> activates the integrated antialiasing system which "
                 "lowers the level of aliasing without the need for oversampling."),
            true, 0, 0);
        antialiasing.SetOptions(antialiasing.GetOptions() & ~YParameterFlags::kAutomatable);
        section(
            harmonics, "Harmonics", "Harmonics",
            "<name>Harmonics panel</name> provides a generator of additional harmonics. This processing is "
            "applied after the saturation. It is well-known phenomenon, that transistors and digital shaping "
            "devices generate only odd harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog "
            "devices create even harmonics (2nd, 4th) too.");
        real(harmonicsGain, 0.0, "Gain", shortIds ? "HGain" : "Gain",
             "<name>Gain</name> defines the input gain when the harmonics control is enabled. It may come in "
             "handy as the character of each harmonic depends on the input level and also the clipper being "
             "the "
             "last module in the plugin could cause hard digital distortion if overdriven by generated "
             "harmonics.");
        real(second, 0.0, "2nd", "H2",
             "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.");
        real(third, 0.0, "3rd", "H3",
             "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.");
        real(fourth, 0.0, "4th", "H4",
             "<name>4th</name> controls the amount of 4th harmonic typical for tubes.");
        real(fifth, 0.0, "5th", "H5",
             "<name>5th</name> controls the amount of 5th harmonic typical for transistors.");
        for (YParameter* p : {static_cast<YParameter*>(&harmonics), static_cast<YParameter*>(&harmonicsGain),
                              static_cast<YParameter*>(&second), static_cast<YParameter*>(&third),
                              static_cast<YParameter*>(&fourth), static_cast<YParameter*>(&fifth)})
            p->SetVersion(kHarmonicsTag);
    }
    if (hasCompander) {
        section(
            compander, "Compander", "EnableCompander",
            "<name>Compander panel</name> controls the integrated compander dynamics section, which works "
            "like this: a compressor processes the input so that the levels are more stable for the "
            "saturation section and afterwards the compressor effect is undone. This feature greatly "
            "improves the saturation stability and produces sort of analogue behaviour, which is generally "
            "dynamic.");
        compander.Display().color = kCompanderColour;
        real(companderDryWet, 1.0, "Dry/Wet", "CompanderDryWet", Named("Comp_DryWet"));
        real(companderOutput, 0.0, "Output", "CompanderOutput",
             "<name>Output gain</name> defines the power modification applied to the output signal. The "
             "compressor generally lowers the level, it is reasonable to amplify the output, so that the "
             "saturator can produce the desired effect. Since the gain is undone by the compander output, it "
             "mostly controls the amount of saturation actually.");
        real(companderThreshold, 0.1, "Threshold", "CompanderThreshold", Named("D_Threshold"));
        real(companderRatio, 20.0, "Ratio", "CompanderRatio", Named("D_Ratio"));
        real(companderAttack, 0.01, "Attack", "CompanderAttack", Named("D_Attack"));
        // A new Attack rebuilds the compander before the next blocks.
        companderAttack.changed.ConnectHandler(this, &YSaturator::OnCompanderAttackChanged);
        real(companderRelease, 0.1, "Release", "CompanderRelease", Named("D_Release"));
        for (YParameter* p :
             {static_cast<YParameter*>(&compander), static_cast<YParameter*>(&companderDryWet),
              static_cast<YParameter*>(&companderOutput), static_cast<YParameter*>(&companderThreshold),
              static_cast<YParameter*>(&companderRatio), static_cast<YParameter*>(&companderAttack),
              static_cast<YParameter*>(&companderRelease)})
            p->SetVersion(kCompanderTag);
    }
    if (modulation)
        if (YModulatorList* sources = FindModulationSources(*this))
            for (YRangedParameter* p : ModulatedParameters()) p->EnableModulation(*sources);
    shapeEnabled.store(true, std::memory_order_relaxed);
}

void YSaturator::Store(YXMLStore& store) {
    YAudioPlugin::Store(store);
    if (!drummer || !normal || !store.item) return;
    // States saved before the input gain's range was doubled hold half the gain.
    const YHashedString key("halfgain");
    if (store.IsWriting()) {
        YVariant value;
        value.SetInt(0);
        store.item->SetAttribute(key, value);
        return;
    }
    if (store.item->HasAttribute(key) && store.item->GetAttribute().GetInt() == 0) return;
    const double gain = inputGain.GetValue();
    if (std::fabs(gain) < YSaturatorDetail::kUnchanged) return;
    const double doubled = std::clamp(2.0 * gain, inputGain.Member().GetMin(), inputGain.Member().GetMax());
    inputGain.Member().SetValue(doubled);
    inputGain.SyncCurrentValue();
    inputGain.SyncRampStart();
    lastGain = doubled;
    lastGainLinear = YSaturatorDetail::Decibels(doubled);
}

YSaturator::CompanderKey YSaturator::CurrentCompanderKey() const noexcept {
    CompanderKey key;
    if (!hasCompander || !compander.IsOn()) return key;
    const double t = companderThreshold.GetCurrentValue();
    key.on = true;
    key.attack = companderAttack.GetCurrentValue();
    key.release = companderRelease.GetCurrentValue();
    key.threshold = t * t;
    key.ratio = companderRatio.GetCurrentValue();
    key.output = companderOutput.GetCurrentValue();
    key.mix = companderDryWet.GetCurrentValue();
    key.rate = configuration.processingSampleRate;
    return key;
}

void YSaturator::RebuildCompander() {
    built = CurrentCompanderKey();
    if (!built.on) return;
    YTransferFollowerSettings settings;
    settings.SetDefaults();
    settings.SampleRate = built.rate;
    settings.Attack = built.attack;
    settings.Release = built.release;
    settings.Threshold = built.threshold;
    settings.Depth = built.mix;
    settings.OutputGain = YSaturatorDetail::Decibels(built.output);
    settings.GainFactor = 0.5;
    YGainCurveProcessor processor;
    processor.threshold = built.threshold;
    processor.ratio =
        std::fabs(built.ratio - 20.0) < YSaturatorDetail::kUnchanged ? kInfiniteRatio : built.ratio;
    processor.range = 96;
    BuildGainCurveFromDb(&processor, 1, settings.Curve, 0, true);
    follower.Setup(settings);
    for (int32_t c = 0; c < own.detectorCount; ++c) own.detectors[size_t(c)].Configure(follower);
}

void YSaturator::SizeState(State& state, int32_t channels) {
    channels = std::max(channels, int32_t(1));
    state.channels.assign(size_t(channels), WaveshaperChannelState{});
    state.detectors = std::make_unique<YTransferChannel[]>(size_t(channels));
    state.detectorCount = channels;
    if (built.on)
        for (int32_t c = 0; c < channels; ++c) state.detectors[size_t(c)].Configure(follower);
}

void YSaturator::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
    const int32_t channels = std::max(configuration.processingChannelCount, int32_t(1));
    blockLimit = std::max(GetProcessingBlockLimit(), int32_t(1));
    SizeState(own, channels);
    RebuildCompander();
    // The meter windows exist whenever the meter bit may be set, so that
    // switching the meters on never allocates on the audio thread.
    // Every set-up starts them empty; the same count keeps their memory.
    const int32_t windows = IsModulationMode() ? 0 : channels;
    if (windows != windowCount) {
        windowCount = windows;
        inputWindows = windowCount ? std::make_unique<YRMSWindow[]>(size_t(windowCount)) : nullptr;
        outputWindows = windowCount ? std::make_unique<YRMSWindow[]>(size_t(windowCount)) : nullptr;
    }
    const double length = 0.1 * configuration.processingSampleRate;
    for (int32_t c = 0; c < windowCount; ++c)
        for (YRMSWindow* window : {&inputWindows[size_t(c)], &outputWindows[size_t(c)]}) {
            window->SetLength(length);
            window->Reset();
        }
    reduction.assign(size_t(windowCount) * size_t(blockLimit), 0.0f);
    reductionPointers.assign(size_t(windowCount), nullptr);
    for (int32_t c = 0; c < windowCount; ++c)
        reductionPointers[size_t(c)] = reduction.data() + size_t(c) * size_t(blockLimit);
    scratch.assign(size_t(channels) * size_t(blockLimit), 0.0f);
    scratchPointers.assign(size_t(channels), nullptr);
    for (int32_t c = 0; c < channels; ++c)
        scratchPointers[size_t(c)] = scratch.data() + size_t(c) * size_t(blockLimit);
    lastMix = dryWet.GetCurrentValue();
    lastGain = inputGain.GetCurrentValue();
    lastGainLinear = YSaturatorDetail::Decibels(lastGain);
    lastEven = evenHarmonics.GetCurrentValue();
}

void YSaturator::ProcessUpdate() {
    YAudioPlugin::ProcessUpdate();
    if (ownDisplay && IsLevelWatched()) {
        // The level marker repaints with the level the blocks measured.
        YPluginEventRecord record;
        record.plugin = this;
        Events().levelChanged.ExecuteImmediately(record);
    }
    if (!rebuildWanted.exchange(false, std::memory_order_acq_rel)) return;
    // The values are read with the block held off: the audio thread writes them.
    YScopedLock parameters(GetTopLevel().Locks().GetParameterLock());
    YScopedLock processing(locks.GetProcessingLock(), true, 1);
    YScopedLock ramp(locks.GetRampLock(), true, 1);
    if (!(CurrentCompanderKey() == built)) RebuildCompander();
}

void YSaturator::OnCompanderAttackChanged(YParameterEventRecord*) {
    // The event may fire on the audio thread (host automation): only ask.
    rebuildWanted.store(true, std::memory_order_release);
    Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
}

double YSaturator::GetOversampledClipLevel() {
    return normal ? -1.0 : YSaturatorDetail::Decibels(ceiling.GetCurrentValue());
}

float YSaturator::ProcessChunk(State& state, int32_t channel, const float* in, float* out, int32_t m,
                               int32_t offset, float* reductionOut) noexcept {
    alignas(32) float gain[kChunk];
    const Block& b = block;
    // The shaper's input: the compressed signal in out, or the input itself.
    const float* source = in;
    if (b.compander) {
        VecMultiply3(gain, in, in, m, 1.0f);
        follower.ProcessChannel(state.detectors[size_t(channel)], gain, m);
        // The undo divides by it: floored, and a gain that is not a number counts as the floor.
        for (int32_t i = 0; i < m; ++i)
            gain[i] = gain[i] >= kSmallestCompanderGain ? gain[i] : kSmallestCompanderGain;
        VecMultiply3(out, in, gain, m, 1.0f);
        source = out;
    }
    const float peak = b.peak ? LargestMagnitude(source, m) : 0.0f;
    if (b.shaping) {
        const float* const sources[1] = {source};
        float* const channels[1] = {out};
        const double k = double(offset);
        shaper.Process(&state.channels[size_t(channel)], sources, channels, m, 1, b.ramp,
                       b.mixStart + k * b.mixStep, b.mixStep, b.gainStart + k * b.gainStep, b.gainStep,
                       b.evenStart + k * b.evenStep, b.evenStep);
        if (b.clamp) VecClamp(out, out, m, -1.0f, 1.0f);
    } else if (source != out) {
        std::memcpy(out, source, sizeof(float) * size_t(m));
    }
    if (b.harmonics) harmonicsShaper.Process(out, m);
    if (b.compander)
        for (int32_t i = 0; i < m; ++i) out[i] /= gain[i];
    // Output level over input level, each a moving mean of the magnitude.
    if (reductionOut)
        YMeanLevelRatio::Process(inputWindows[size_t(channel)], outputWindows[size_t(channel)], in,
                                 float(b.gainStart), out, reductionOut, m);
    if (b.clampAtEnd) VecClamp(out, out, m, -1.0f, 1.0f);
    return peak;
}

void YSaturator::ProcessCore(State& state, const float* const* inputs, float* const* outputs, int32_t n,
                             bool modulated) noexcept {
    using namespace YSaturatorDetail;
    Block& b = block;
    b = Block();
    const int32_t channels = std::min(configuration.processingChannelCount, state.Count());

    // The compander runs with the follower last built; changed values ask the UI thread for a new one.
    b.compander = built.on;
    if (hasCompander && !(CurrentCompanderKey() == built)) {
        rebuildWanted.store(true, std::memory_order_release);
        Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
    }

    // Ramps of the values that moved since the last block.
    if (!modulated) {
        const double mix = dryWet.GetCurrentValue();
        b.mixStart = mix;
        if (std::fabs(mix - lastMix) >= kUnchanged) {
            b.mixStart = lastMix;
            b.mixStep = (mix - lastMix) / double(n);
            b.ramp = true;
            lastMix = mix;
        }
        if (normal) {
            const double gain = inputGain.GetCurrentValue();
            if (std::fabs(gain - lastGain) >= kUnchanged || !(lastGainLinear > 0)) {
                const double from = Decibels(lastGain);
                lastGain = gain;
                lastGainLinear = Decibels(gain);
                b.gainStart = from;
                b.gainStep = (lastGainLinear - from) / double(n);
            } else {
                b.gainStart = lastGainLinear;
            }
        }
    }

    const int32_t shape = std::clamp(mode.GetIndex(), int32_t(0), int32_t(kDisabledMode));
    const bool enabled = shape < kDisabledMode;
    shapeEnabled.store(enabled, std::memory_order_relaxed);
    b.shaping = !normal || enabled;
    const bool watched = ownDisplay && IsLevelWatched();
    b.meters = !modulated && AreMeterSignalsOn() && channels <= windowCount && n <= blockLimit;
    b.peak = watched || b.meters;
    if (b.shaping) {
        const double even = evenHarmonics.GetCurrentValue();
        b.evenStart = even;
        bool antialiased = false;
        if (std::fabs(even - lastEven) >= kUnchanged) {
            b.evenStart = lastEven;
            b.evenStep = (even - lastEven) / double(n);
            b.ramp = true;
            lastEven = even;
        } else {
            antialiased = even < 1e-5 && (!normal || antialiasing.IsOn());
        }
        const double t = threshold.GetCurrentValue();
        shaper.SetShape(shape, t * t, true, antialiased);
    }
    const bool clipOn = !clipParameters || clip.IsOn();
    const bool atEnd = clipParameters && clipAtEnd.IsOn() && !modulated;
    b.clamp = !atEnd && clipOn && (std::fabs(b.mixStart - 1.0) >= kUnchanged || b.evenStart > 1e-5);
    b.clampAtEnd = atEnd && clipOn;
    b.harmonics = normal && harmonics.IsOn();
    if (b.harmonics) {
        harmonicsShaper.drive = Decibels(harmonicsGain.GetCurrentValue());
        harmonicsShaper.harmonicLevels = {
            1.0, second.GetCurrentValue() * b.mixStart, third.GetCurrentValue() * b.mixStart,
            fourth.GetCurrentValue() * b.mixStart, fifth.GetCurrentValue() * b.mixStart};
    }

    float peak = 0;
    if (b.shaping && !b.compander && !b.meters) {
        // Without the compander and the meters no stage needs scratch: the shaper takes every channel at
        // once.
        if (b.peak)
            for (int32_t c = 0; c < channels; ++c) peak = std::max(peak, LargestMagnitude(inputs[c], n));
        shaper.Process(state.channels.data(), inputs, outputs, n, channels, b.ramp, b.mixStart, b.mixStep,
                       b.gainStart, b.gainStep, b.evenStart, b.evenStep);
        for (int32_t c = 0; c < channels; ++c) {
            if (b.clamp) VecClamp(outputs[c], outputs[c], n, -1.0f, 1.0f);
            if (b.harmonics) harmonicsShaper.Process(outputs[c], n);
            if (b.clampAtEnd) VecClamp(outputs[c], outputs[c], n, -1.0f, 1.0f);
        }
    } else {
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t done = 0; done < n; done += kChunk) {
                const int32_t m = std::min(kChunk, n - done);
                float* r = b.meters ? reductionPointers[size_t(c)] + done : nullptr;
                peak =
                    std::max(peak, ProcessChunk(state, c, inputs[c] + done, outputs[c] + done, m, done, r));
            }
    }
    // Non-finite input counts as full scale.
    const double u = b.gainStart * (std::isfinite(peak) ? double(peak) : 1.0);
    if (b.meters) {
        // A peak above full scale limits every reduction value to 1/u.
        if (u >= 1.0)
            for (int32_t c = 0; c < channels; ++c) {
                float* r = reductionPointers[size_t(c)];
                const float limit = float(1.0 / u);
                for (int32_t i = 0; i < n; ++i) r[i] = std::min(r[i], limit);
            }
        SetMeterSignals(reductionPointers.data(), n, channels);
    }
    if (watched) {
        double level = 0.8 * u + (1.0 - 0.8) * smoothedLevel.load(std::memory_order_relaxed);
        if (!std::isfinite(level)) level = 0;
        smoothedLevel.store(level, std::memory_order_relaxed);
    }
    // The shaper's output is finite and bounded; what bypasses it may not be.
    if (!b.shaping || b.compander)
        for (int32_t c = 0; c < channels; ++c) ZeroNonFinite(outputs[c], n);
}

void YSaturator::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return;
    YBlockGain& g = GetBlockGain();
    if (std::min(configuration.processingChannelCount, own.Count()) <= 0) {
        g.CopyChannels(inputs, outputs, n);
        return;
    }
    // In modulation mode gain and mix are applied per sample around the saturation.
    if (IsModulationMode()) {
        ProcessWithBuffers(nullptr, nullptr, inputs, outputs, n);
        return;
    }
    ProcessCore(own, inputs, outputs, n, false);
    g.ApplyGainRamp(normal ? outputGain : ceiling, outputs, n, 1.0);
}

size_t YSaturator::ConstructProcessingState(void* memory) {
    if (memory) new (memory) State();
    return sizeof(State);
}

void YSaturator::DestroyProcessingState(void* state) noexcept {
    if (state) static_cast<State*>(state)->~State();
}

bool YSaturator::PrepareProcessingState(void* state) {
    if (state) SizeState(*static_cast<State*>(state), configuration.processingChannelCount);
    return true;
}

void YSaturator::PrepareModulatedBlock() noexcept {
    for (YRangedParameter* p : ModulatedParameters())
        if (p->GetModulationTarget()) p->UpdateBlockValues();
}

int32_t YSaturator::ProcessWithBuffers(YModularBlockContext* context, ProcessingState* state,
                                       float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return 0;
    YBlockGain& g = GetBlockGain();
    State& s = state ? *static_cast<State*>(state) : own;
    const int32_t channels = std::min(configuration.processingChannelCount, s.Count());
    if (channels <= 0 || n > blockLimit || int32_t(scratchPointers.size()) < channels) {
        g.CopyChannels(inputs, outputs, n);
        return 0;
    }
    YModulationContext* voice = context ? context->modulation : nullptr;
    constexpr int32_t kAll = 2147483647;
    float* const* gained = scratchPointers.data();
    if (normal)
        g.ApplyDecibelGain(voice, inputGain, inputs, gained, n, 1.0f, kAll);
    else
        g.CopyChannels(inputs, gained, n);
    ProcessCore(s, gained, outputs, n, true);
    g.ApplyDecibelGain(voice, normal ? outputGain : ceiling, outputs, outputs, n, 1.0f, kAll);
    g.ApplyDryWetMix(voice, dryWet, inputs, outputs, n, false);
    return 0;
}
