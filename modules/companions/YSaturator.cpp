/*
 * Saturates a block in three stages: PlanBlock settles the ramps, switches and shape into the
 * shared block plan, ProcessCore runs the samples through the steps the plan names, and
 * PublishLevels turns the peak into meter signals and a display level. Both audio entries share
 * that core; ProcessWithBuffers wraps it in per-sample gain and mix. CreateParameters must fix the
 * variant before PrepareProcessing sizes the state, scratch and meters that the blocks rely on.
 * Changed compander values travel the other way: a block asks for a rebuild, and ProcessUpdate
 * carries it out under the locks.
 */
#include "modules/companions/YSaturator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/YHashedString.h"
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

} // namespace YSaturatorDetail

// The magnitudes' bit patterns order as their values, and integers vectorise.
float YSaturator::LargestMagnitude(const float* x, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t bits;
        std::memcpy(&bits, x + i, sizeof bits);
        // Clearing the sign bit gives the magnitude: -0.5 is 0xbf000000 and becomes 0x3f000000,
        // the pattern of 0.5.
        bits &= 0x7fffffff;
        largest = bits > largest ? bits : largest;
    }
    // 0x7f800000 is the pattern of infinity and the larger ones are NaNs, so one such sample
    // anywhere makes the result infinite.
    if (largest >= 0x7f800000) return std::numeric_limits<float>::infinity();
    float value;
    std::memcpy(&value, &largest, sizeof value);
    return value;
}

YSaturator::YSaturator(const YModuleDescription* description) : YAudioPlugin(description) {
    using namespace YSaturatorDetail;
    if (description) creationName = description->name;
    SetNames(Text("YSaturator"), Text("Distortion"));
    // The older name of the module, under which old states find it.
    names.descriptionName = names.descriptionId = Text("YLimiter");
    variant.drummer = creationName.FindNoCase(Text("YDrummer"), 0) >= 0;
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
    YAudioPlugin::CreateParameters();
    const bool modulation = IsModulationMode();
    // The variant decides which parameters exist, so it has to be settled before they are created
    // and before the compander's handler is connected.
    variant =
        YSaturatorVariant::Of(modulation, GetParent(), names.displayName, creationName,
                              (options.optionFlagsA & YPluginOptions::A::kShortIds) != 0, variant.drummer);
    const bool wide = (options.optionFlagsA & YPluginOptions::A::kWideRange) != 0;
    parameters.Create(*this, variant,
                      wide ? YSaturatorParameters::kWideGainRange : YSaturatorParameters::kNarrowGainRange);
    // A new Attack rebuilds the compander before the next blocks.
    if (variant.hasCompander)
        parameters.CompanderAttack().changed.ConnectHandler(this, &YSaturator::AskCompanderRebuild);
    if (modulation)
        if (YModulatorList* sources = FindModulationSources(*this))
            for (YRangedParameter* p : parameters.Modulated()) p->EnableModulation(*sources);
    shapeEnabled.store(true, std::memory_order_relaxed);
}

void YSaturator::Store(YXMLStore& store) {
    YAudioPlugin::Store(store);
    if (!variant.drummer || !variant.normal || !store.item) return;
    // States saved before the input gain's range was doubled hold half the gain.
    const YHashedString key("halfgain");
    // The attribute marks the state as already using the full range, so that reading it back does
    // not double the gain.
    if (store.IsWriting()) {
        YVariant value;
        value.SetInt(0);
        store.item->SetAttribute(key, value);
        return;
    }
    if (store.item->HasAttribute(key) && store.item->GetAttribute().GetInt() == 0) return;
    YDecibelParameter& inputGain = parameters.InputGain();
    const double gain = inputGain.GetValue();
    if (std::fabs(gain) < YSaturatorRamps::kUnchanged) return;
    // A stored gain of 3 becomes 6, unless the parameter's range ends earlier.
    const double doubled = std::clamp(2.0 * gain, inputGain.Member().GetMin(), inputGain.Member().GetMax());
    inputGain.Member().SetValue(doubled);
    // The current value, the parameter's ramp start and the block ramps move along, or the next
    // block would glide from the half gain.
    inputGain.SyncCurrentValue();
    inputGain.SyncRampStart();
    ramps.SetGain(doubled);
}

void YSaturator::RebuildCompander() {
    compander.Rebuild(
        YSaturatorCompander::CurrentKey(parameters, variant.hasCompander, configuration.processingSampleRate),
        own.detectors.get(), own.detectorCount);
}

void YSaturator::SizeState(State& state, int32_t channels) {
    channels = std::max(channels, int32_t(1));
    state.channels.assign(size_t(channels), WaveshaperChannelState{});
    state.detectors = std::make_unique<YTransferChannel[]>(size_t(channels));
    state.detectorCount = channels;
    compander.Configure(state.detectors.get(), channels);
}

void YSaturator::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
    const int32_t channels = std::max(configuration.processingChannelCount, int32_t(1));
    blockLimit = std::max(GetProcessingBlockLimit(), int32_t(1));
    // The state comes first, because RebuildCompander hands its detectors to the new follower.
    SizeState(own, channels);
    RebuildCompander();
    // The meter windows exist only for a reader; every set-up starts them empty.
    meters.Prepare(IsModulationMode() ? 0 : channels, blockLimit, configuration.processingSampleRate,
                   children.AreMeterSignalsRead());
    scratch.assign(size_t(channels) * size_t(blockLimit), 0.0f);
    scratchPointers.assign(size_t(channels), nullptr);
    // The pointers are set after the assign, which may move the storage. With a limit of 512,
    // channel 1 starts at sample 512.
    for (int32_t c = 0; c < channels; ++c)
        scratchPointers[size_t(c)] = scratch.data() + size_t(c) * size_t(blockLimit);
    // Starting the glides at the present values keeps the first block from sliding in from an
    // older setting.
    ramps.Start(parameters.DryWet().GetCurrentValue(), parameters.InputGain().GetCurrentValue(),
                parameters.EvenHarmonics().GetCurrentValue());
}

void YSaturator::PrepareMeterFeeds() {
    if (road.meterSignals.IsMeterBitSet() && !IsModulationMode()) meters.Make();
}

void YSaturator::ProcessUpdate() {
    YAudioPlugin::ProcessUpdate();
    if (variant.ownDisplay && IsLevelWatched()) {
        // The level marker repaints with the level the blocks measured.
        YPluginEventRecord record;
        record.plugin = this;
        Events().levelChanged.ExecuteImmediately(record);
    }
    if (!compander.TakeRebuildRequest()) return;
    // The values are read with the block held off: the audio thread writes them.
    YScopedLock parameterLock(GetTopLevel().Locks().GetParameterLock());
    // The parameter lock is taken before the processing and ramp locks; the scopes release them in
    // reverse order.
    YScopedLock processing(locks.GetProcessingLock(), true, 1);
    YScopedLock ramp(locks.GetRampLock(), true, 1);
    // Checked again under the locks, since a set-up may have rebuilt the follower after the
    // request, or the values may have gone back.
    if (!compander.IsBuiltFrom(YSaturatorCompander::CurrentKey(parameters, variant.hasCompander,
                                                               configuration.processingSampleRate)))
        RebuildCompander();
}

void YSaturator::AskCompanderRebuild(YParameterEventRecord*) {
    // The event may fire on the audio thread (host automation): only ask.
    compander.AskRebuild();
    // Raised after the request is set, so the ProcessUpdate that follows finds it. PlanBlock calls
    // this method with a null record, which must therefore stay unread.
    Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
}

double YSaturator::GetOversampledClipLevel() {
    return variant.normal ? -1.0 : YSaturatorRamps::ToLinear(parameters.Ceiling().GetCurrentValue());
}

float YSaturator::ProcessChunk(State& state, int32_t channel, const float* in, float* out, int32_t m,
                               int32_t offset, float* reductionOut) noexcept {
    alignas(32) float gain[kChunk];
    const YSaturatorBlock& b = block;
    // The shaper's input: the compressed signal in out, or the input itself.
    const float* source = in;
    if (b.compander) {
        // The follower takes the squared input and replaces it in place with gain factors.
        VecMultiply3(gain, in, in, m, 1.0f);
        compander.Follower().ProcessChannel(state.detectors[size_t(channel)], gain, m);
        // The undo divides by it: floored, and a gain that is not a number counts as the floor.
        constexpr float kFloor = YSaturatorCompander::kSmallestGain;
        for (int32_t i = 0; i < m; ++i) gain[i] = gain[i] >= kFloor ? gain[i] : kFloor;
        VecMultiply3(out, in, gain, m, 1.0f);
        source = out;
    }
    // Measured before the shaper overwrites out; with the compander on it is the peak of the
    // compressed signal.
    const float peak = b.peak ? LargestMagnitude(source, m) : 0.0f;
    if (b.shaping) {
        const float* const sources[1] = {source};
        float* const channels[1] = {out};
        // The plan's ramps count from the start of the block, so each run asks for its values at
        // its own offset.
        const int32_t k = offset;
        shaper.Process(&state.channels[size_t(channel)], sources, channels, m, 1, b.ramp, b.MixAt(k),
                       YSaturatorBlock::StepAt(b.mixStep, b.mixLeft, k), b.GainAt(k),
                       YSaturatorBlock::StepAt(b.gainStep, b.gainLeft, k), b.EvenAt(k),
                       YSaturatorBlock::StepAt(b.evenStep, b.evenLeft, k));
        if (b.clamp) VecClamp(out, out, m, -1.0f, 1.0f);
    } else if (source != out) {
        // With neither compander nor shaper nothing has reached out yet, and the later steps work
        // on it in place.
        std::memcpy(out, source, sizeof(float) * size_t(m));
    }
    if (b.harmonics) harmonicsShaper.Process(out, m);
    // Undoes the compression: a sample of 0.8 taken down by 0.25 to 0.2 comes back as 0.8 if the
    // shaper left it alone.
    if (b.compander)
        for (int32_t i = 0; i < m; ++i) out[i] /= gain[i];
    // Output level over input level, each a moving mean of the magnitude.
    if (reductionOut) meters.Measure(channel, in, float(b.gainStart), out, reductionOut, m);
    // This clip has to follow the undo, which can lift samples past full scale again.
    if (b.clampAtEnd) VecClamp(out, out, m, -1.0f, 1.0f);
    return peak;
}

inline bool YSaturator::FollowControls(int32_t n, bool modulated, int32_t shape) noexcept {
    YSaturatorBlock& b = block;
    b.Reset();
    ramps.SetGlideLength(configuration.controlGridLength);
    YSaturatorParameters& p = parameters;
    // When the transport has just started the ramps jump to the present values, so that no glide
    // from before the start is heard.
    if (configuration.processingFlags.load(std::memory_order_relaxed) &
        YProcessingConfiguration::ProcessingFlags::kTransportStarted)
        ramps.Start(p.DryWet().GetCurrentValue(), p.InputGain().GetCurrentValue(),
                    p.EvenHarmonics().GetCurrentValue());
    // Ramps of the values that moved since the last block.
    if (!modulated)
        ramps.RampMixAndGain(b, p.DryWet().GetCurrentValue(), p.InputGain().GetCurrentValue(), variant.normal,
                             n);
    // The ceiling variant shapes in every mode; the normal one stops at "Disabled", and then the
    // even harmonics do not glide, because the return below skips RampEven.
    b.shaping = !variant.normal || shape < YSaturatorParameters::kDisabledMode;
    return !b.shaping || ramps.RampEven(b, p.EvenHarmonics().GetCurrentValue(), n);
}

inline void YSaturator::PlanShape(int32_t shape, bool still) noexcept {
    shapeEnabled.store(shape < YSaturatorParameters::kDisabledMode, std::memory_order_relaxed);
    if (!block.shaping) return;
    const double even = parameters.EvenHarmonics().GetCurrentValue();
    // Antialiasing needs even harmonics that are both steady and practically zero; the ceiling
    // variant then uses it without asking the switch.
    const bool antialiased = still && even < 1e-5 && (!variant.normal || parameters.Antialiasing().IsOn());
    const double t = parameters.Threshold().GetCurrentValue();
    // The threshold goes in squared: 0.5 reaches the shaper as 0.25.
    shaper.SetShape(shape, t * t, true, antialiased);
}

inline void YSaturator::PlanBlock(int32_t channels, int32_t n, bool modulated) noexcept {
    YSaturatorBlock& b = block;
    const int32_t shape = ShapeIndex();
    // This resets the plan, so it has to run before any other field of it is filled in.
    const bool still = FollowControls(n, modulated, shape);
    // The compander runs with the follower last built; changed values ask the UI thread for a new one.
    b.compander = compander.IsOn();
    if (variant.hasCompander && !compander.IsBuiltFrom(YSaturatorCompander::CurrentKey(
                                    parameters, true, configuration.processingSampleRate)))
        AskCompanderRebuild(nullptr);
    b.watched = variant.ownDisplay && IsLevelWatched();
    b.meters = !modulated && AreMeterSignalsOn() && meters.Fits(channels, n);
    // Means left from before a pause would show stale levels.
    if (b.meters && !metersRan) meters.Restart();
    metersRan = b.meters;
    b.peak = b.watched || b.meters;
    PlanShape(shape, still);
    const bool clipParameters = variant.clipParameters;
    const bool clipOn = !clipParameters || parameters.Clip().IsOn();
    const bool atEnd = clipParameters && parameters.ClipAtEnd().IsOn() && !modulated;
    // At full mix without even harmonics the clamp is left out; at a mix of 0.7 the dry share can
    // exceed full scale, so it runs.
    b.clamp = !atEnd && clipOn &&
              (std::fabs(b.mixStart - 1.0) >= YSaturatorRamps::kUnchanged || b.evenStart > 1e-5);
    b.clampAtEnd = atEnd && clipOn;
    b.harmonics = variant.normal && parameters.Harmonics().IsOn();
    if (b.harmonics) {
        harmonicsShaper.drive = YSaturatorRamps::ToLinear(parameters.HarmonicsGain().GetCurrentValue());
        // The first level stays at 1.0 and the others follow the mix: Second at 0.4 with a mix of
        // 0.5 gives 0.2.
        harmonicsShaper.harmonicLevels = {1.0, parameters.Second().GetCurrentValue() * b.mixStart,
                                          parameters.Third().GetCurrentValue() * b.mixStart,
                                          parameters.Fourth().GetCurrentValue() * b.mixStart,
                                          parameters.Fifth().GetCurrentValue() * b.mixStart};
    }
}

inline float YSaturator::ShapeAllChannels(State& state, const float* const* inputs, float* const* outputs,
                                          int32_t channels, int32_t n) noexcept {
    const YSaturatorBlock& b = block;
    float peak = 0;
    // Taken before the shaper runs, in case the outputs share buffers with the inputs.
    if (b.peak)
        for (int32_t c = 0; c < channels; ++c) peak = std::max(peak, LargestMagnitude(inputs[c], n));
    // The block's start values suffice because ProcessCore comes here only when no ramp ends
    // before n.
    shaper.Process(state.channels.data(), inputs, outputs, n, channels, b.ramp, b.mixStart, b.mixStep,
                   b.gainStart, b.gainStep, b.evenStart, b.evenStep);
    for (int32_t c = 0; c < channels; ++c) {
        if (b.clamp) VecClamp(outputs[c], outputs[c], n, -1.0f, 1.0f);
        if (b.harmonics) harmonicsShaper.Process(outputs[c], n);
        if (b.clampAtEnd) VecClamp(outputs[c], outputs[c], n, -1.0f, 1.0f);
    }
    return peak;
}

inline void YSaturator::PublishLevels(float peak, int32_t channels, int32_t n) noexcept {
    const YSaturatorBlock& b = block;
    // Non-finite input counts as full scale.
    const double u = b.gainStart * (std::isfinite(peak) ? double(peak) : 1.0);
    if (b.meters) {
        // A peak above full scale limits every reduction value to 1/u.
        if (u >= 1.0) meters.Limit(channels, n, float(1.0 / u));
        GetBlockRoad().SetMeterSignals(meters.Reductions(), n, channels);
    }
    if (b.watched) {
        // Weighs the new block 0.8 and the old level 0.2: a level of 0.5 and a block at 1.0 give
        // 0.9.
        double level = 0.8 * u + (1.0 - 0.8) * smoothedLevel.load(std::memory_order_relaxed);
        // A non-finite level would otherwise feed itself into every later block.
        if (!std::isfinite(level)) level = 0;
        smoothedLevel.store(level, std::memory_order_relaxed);
    }
}

void YSaturator::ProcessCore(State& state, const float* const* inputs, float* const* outputs, int32_t n,
                             bool modulated) noexcept {
    // A state sized for fewer channels limits the block, so no detector or channel state is read
    // past its end.
    const int32_t channels = std::min(configuration.processingChannelCount, state.Count());
    PlanBlock(channels, n, modulated);
    const YSaturatorBlock& b = block;
    float peak = 0;
    // A ramp that ends inside the block cuts its chunks there.
    if (b.shaping && !b.compander && !b.meters && b.NextRampEnd(0) >= n) {
        peak = ShapeAllChannels(state, inputs, outputs, channels, n);
    } else {
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t done = 0, m = 0; done < n; done += m) {
                // With a ramp ending at sample 600 and none after it, a block of 2500 runs as 600,
                // 1024 and 876. NextRampEnd must lie beyond done, or the loop would stand still.
                m = std::min({kChunk, n - done, b.NextRampEnd(done) - done});
                float* r = b.meters ? meters.Reduction(c) + done : nullptr;
                peak =
                    std::max(peak, ProcessChunk(state, c, inputs[c] + done, outputs[c] + done, m, done, r));
            }
    }
    PublishLevels(peak, channels, n);
    // The shaper's output is finite and bounded; what bypasses it may not be.
    if (!b.shaping || b.compander)
        for (int32_t c = 0; c < channels; ++c) ZeroNonFinite(outputs[c], n);
}

void YSaturator::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return;
    YBlockGain& g = GetBlockGain();
    if (!RunsCore(own, n, false)) {
        g.CopyChannels(inputs, outputs, n);
        return;
    }
    // In modulation mode gain and mix are applied per sample around the saturation.
    if (IsModulationMode()) {
        ProcessWithBuffers(nullptr, nullptr, inputs, outputs, n);
        return;
    }
    ProcessCore(own, inputs, outputs, n, false);
    // The closing gain scales the clipped signal, so in the ceiling variant full scale lands on
    // the ceiling.
    g.ApplyGainRamp(variant.normal ? parameters.OutputGain() : parameters.Ceiling(), outputs, n, 1.0);
}

void YSaturator::FollowControlsAsleep(int32_t n) {
    const bool modulated = IsModulationMode();
    // The same test as for a processed block, so a plug-in that sleeps through n samples wakes
    // with its glides where processing would have left them.
    if (n > 0 && RunsCore(own, n, modulated)) FollowControls(n, modulated, ShapeIndex());
}

size_t YSaturator::ConstructProcessingState(void* memory) {
    // With null memory the call only reports the size; otherwise the caller supplies suitably
    // aligned storage of that size and keeps owning it.
    if (memory) new (memory) State();
    return sizeof(State);
}

void YSaturator::DestroyProcessingState(void* state) noexcept {
    // Ends the object's life without freeing its memory, which belongs to the caller.
    if (state) static_cast<State*>(state)->~State();
}

bool YSaturator::PrepareProcessingState(void* state) {
    if (state) SizeState(*static_cast<State*>(state), configuration.processingChannelCount);
    return true;
}

void YSaturator::PrepareModulatedBlock() noexcept {
    for (YRangedParameter* p : parameters.Modulated())
        if (p->GetModulationTarget()) p->UpdateBlockValues();
}

int32_t YSaturator::ProcessWithBuffers(YModularBlockContext* context, ProcessingState* state,
                                       float* const* inputs, float* const* outputs, int32_t n) {
    if (n <= 0) return 0;
    YBlockGain& g = GetBlockGain();
    State& s = state ? *static_cast<State*>(state) : own;
    if (!RunsCore(s, n, true)) {
        g.CopyChannels(inputs, outputs, n);
        return 0;
    }
    YModulationContext* voice = context ? context->modulation : nullptr;
    constexpr int32_t kAll = 2147483647;
    float* const* gained = scratchPointers.data();
    // The ceiling variant applies no input gain here, but its signal still moves into scratch,
    // which the core reads in both cases.
    if (variant.normal)
        g.ApplyDecibelGain(voice, parameters.InputGain(), inputs, gained, n, 1.0f, kAll);
    else
        g.CopyChannels(inputs, gained, n);
    ProcessCore(s, gained, outputs, n, true);
    g.ApplyDecibelGain(voice, variant.normal ? parameters.OutputGain() : parameters.Ceiling(), outputs,
                       outputs, n, 1.0f, kAll);
    // Mixed last against the ungained input, so neither gain touches the dry share.
    g.ApplyDryWetMix(voice, parameters.DryWet(), inputs, outputs, n, false);
    return 0;
}
