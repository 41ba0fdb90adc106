/*
 * Owns a plug-in's modulators and runs them for each audio block. SetupChannels brings their
 * number in line with the options, Setup_Locked prepares the list of modulated parameters, and
 * ProcessModulatorBlock then runs the active modulators before updating those parameters. Two
 * atomics, filled by UpdateModulatorsActive, tell the processing side whether any modulator is on
 * and which ones move nothing but meters; they have to be refreshed when a switch or a link
 * changes. Other methods pass loading, naming and shutdown on to each modulator.
 */
#include "plugin/modulators/YModulatorPlugin.h"

#include <algorithm>

#include "plugin/core/YParameterLookup.h"
#include "plugin/core/YPluginContext.h"
#include "runtime/YEvent.h"

YModulatorPlugin::YModulatorPlugin(const YModuleDescription* description)
    : YMultiParameterPlugin(description) {
    // The gain stages read modulated parameters with the plug-in's own context.
    GetBlockGain().SetModulationContext(&modulationContext);
}

YModulatorPlugin::~YModulatorPlugin() {
    // The MIDI processor is given plain pointers, so they are taken out while the modulators still
    // exist; the vector is destroyed after this body.
    for (const std::unique_ptr<YLFO>& modulator : modulators) GetMIDI().RemoveReceiver(modulator.get());
}

YLFO* YModulatorPlugin::GetModulator(int32_t index) const noexcept {
    return index >= 0 && index < GetModulatorCount() ? modulators[size_t(index)].get() : nullptr;
}

int32_t YModulatorPlugin::GetModulatorAudioAbility() const noexcept {
    return audioAbility;
}

void YModulatorPlugin::CreateModulators(int32_t count) {
    count = std::max(0, count);
    // Shrinks from the end, so the remaining modulators keep their indices. Each one leaves the
    // MIDI receivers before it is destroyed.
    while (GetModulatorCount() > count) {
        GetMIDI().RemoveReceiver(modulators.back().get());
        modulators.pop_back();
    }
    while (GetModulatorCount() < count) {
        // The current count becomes the new modulator's index, so it has to be read before the
        // push.
        auto modulator = std::make_unique<YLFO>(this, GetModulatorCount());
        modulator->CreateShapeAndEnvelopeParameters();
        GetMIDI().AddReceiver(modulator.get());
        modulators.push_back(std::move(modulator));
    }
    // Rebuilt in full, because the list may still refer to modulators destroyed above. The order
    // follows the indices that SetActive uses.
    modulationSources.Clear();
    for (const std::unique_ptr<YLFO>& modulator : modulators) modulationSources.Add(*modulator);
}

void YModulatorPlugin::PrepareModulation() {
    YModulationDriftSettings& drift = modulationSources.Drift();
    const YPluginContext& context = Context();
    drift.inhibited = context.targetsInactive != 0;
    drift.amount = YPluginStatics::DefaultModulationContext().analogDriftScale;
    // Falls back to 44100 as long as no sample rate is configured; likewise the block limit below
    // is at least 1.
    drift.sampleRate = configuration.processingSampleRate > 0 ? configuration.processingSampleRate : 44100.0;
    modulationContext.Prepare(modulationSources, std::max(GetProcessingBlockLimit(), int32_t(1)));

    modulatedParameters.clear();
    for (const auto& entry : GetHostTable().GetEntries()) {
        YModulatableParameter* parameter = entry->GetModulatable();
        // Collects each parameter once, even if several host entries lead to it, so that
        // UpdateBlockValues runs once per block for it.
        if (parameter && parameter->GetModulationTarget() &&
            std::find(modulatedParameters.begin(), modulatedParameters.end(), parameter) ==
                modulatedParameters.end()) {
            parameter->PrepareForAudioThreadWrites();
            modulatedParameters.push_back(parameter);
        }
    }
}

void YModulatorPlugin::UpdateModulatorsActive() {
    bool any = false;
    uint64_t meterOnly = 0;
    for (int32_t i = 0; i < GetModulatorCount(); ++i) {
        YLFO& modulator = *modulators[size_t(i)];
        any = any || modulator.IsSwitchedOn();
        // Bit i stands for modulator i: with 0 and 2 feeding only meters the mask is 5. A
        // modulator from index 64 on has no bit and is treated as feeding sound, which also keeps
        // the shift in range.
        if (i < 64 && FeedsMetersOnly(modulator)) meterOnly |= uint64_t(1) << i;
    }
    // Both stores are relaxed, so a reader may briefly see one new and one old value.
    meterOnlyModulators.store(meterOnly, std::memory_order_relaxed);
    modulatorsActive.store(any, std::memory_order_relaxed);
}

bool YModulatorPlugin::FeedsMetersOnly(YLFO& modulator) {
    // Never waits on a real-time thread: a busy list counts as feeding sound.
    YScopedLock hold(modulator.GetItemLock(), !YIsRealtimeEventThread(), 1);
    if (!hold.Holds()) return false;
    bool any = false;
    for (int32_t l = 0; l < modulator.GetLinkCount(); ++l) {
        YParameterLink& link = *modulator.GetParameterLink(l);
        if (!link.IsEnabled()) continue;
        const YAutomatable* target = link.GetTarget();
        bool meter = false;
        for (int32_t m = 0; m < GetMultiParameters().GetCount() && !meter; ++m) {
            YMultiParameter& multi = *GetMultiParameters().Get(m);
            meter = multi.GetMode() == YMultiParameter::kMeter && target == &multi.GetValueParameter();
        }
        // One enabled link to anything but a meter decides the answer.
        if (!meter) return false;
        any = true;
    }
    // False without any enabled link, so such a modulator does not count as feeding meters only.
    return any;
}

bool YModulatorPlugin::HasRunningModulators() {
    if (!AreModulatorsActive() || GetModulatorCount() == 0) return false;
    if (!MeterOnlyWait()) return true;
    const uint64_t meterOnly = meterOnlyModulators.load(std::memory_order_relaxed);
    // While meters wait, a modulator counts only if it is on and its bit is clear. With the mask
    // at 5 and only 0 and 2 on, nothing is running.
    for (int32_t i = 0; i < GetModulatorCount(); ++i)
        if (modulators[size_t(i)]->IsSwitchedOn() && !(i < 64 && (meterOnly >> i) & 1)) return true;
    return false;
}

bool YModulatorPlugin::SyncModulatorPhase(int32_t group, double& phase, double& rate,
                                          int32_t samples) noexcept {
    // Group 0 is none; the second context is the one shared with children.
    if (group <= 0) return false;
    // Groups count from 1 here and from 0 in the context, so group 1 becomes 0.
    return Context().SyncModulatorPhase(group - 1, phase, rate, samples);
}

void YModulatorPlugin::SetupChannels() {
    YMultiParameterPlugin::SetupChannels();
    // Compared first, so an unchanged count keeps the existing modulators and their settings.
    if (options.modulatorCount != GetModulatorCount()) CreateModulators(options.modulatorCount);
    // A child's modulators in side-chain mode listen to a bus of their own,
    // which the parent routes like any module's second input.
    YProcessingConfiguration& c = configuration;
    if (!(options.kindFlags1 & YPluginOptions::Kind1::kModule) && c.inputBusCount == 1 &&
        GetModulatorCount() > 0 && (options.optionFlagsH & YPluginOptions::H::kModulatorSideChain) &&
        GetParent()) {
        modulatorSideChain = true;
        c.inputBusCount = 2;
        c.reservedCount = 2;
        // Published after both counts are set, so that the layout includes the second bus.
        c.PublishBlockLayout();
    }
}

void YModulatorPlugin::Setup_Locked() {
    YMultiParameterPlugin::Setup_Locked();
    UpdateModulatorsActive();
    PrepareModulation();
    for (const std::unique_ptr<YLFO>& modulator : modulators) {
        modulator->Setup();
        // A run with no samples, no channels and null inputs, right after Setup; ProcessBlock has
        // to accept that.
        modulator->ProcessBlock(nullptr, 0, 0);
    }
}

void YModulatorPlugin::ProcessModulatorBlock(float* const* inputs, int32_t sampleCount) {
    modulationContext.BeginBlock();
    modulationSources.Drift().enabled = IsAnalogDriftOn();
    const bool any = AreModulatorsActive();
    const uint64_t waiting = MeterOnlyWait() ? meterOnlyModulators.load(std::memory_order_relaxed) : 0;
    const int32_t channels = configuration.processingChannelCount;
    for (int32_t i = 0; i < GetModulatorCount(); ++i) {
        YLFO& modulator = *modulators[size_t(i)];
        const bool on = any && modulator.IsSwitchedOn() && !(i < 64 && (waiting >> i) & 1);
        // Told for inactive modulators too, so that the context does not keep them active from an
        // earlier block.
        modulationContext.SetActive(i, on);
        if (on) modulator.ProcessBlock(inputs, sampleCount, channels);
    }
    // Comes after the loop, once every active modulator has processed this block.
    for (YModulatableParameter* parameter : modulatedParameters) parameter->UpdateBlockValues();
}

bool YModulatorPlugin::DoModulatorsHearAudio() {
    for (const std::unique_ptr<YLFO>& modulator : modulators)
        if (modulator->IsSwitchedOn() && modulator->HearsInput()) return true;
    return false;
}

void YModulatorPlugin::ProcessUpdate() {
    YMultiParameterPlugin::ProcessUpdate();
    for (const std::unique_ptr<YLFO>& modulator : modulators) modulator->ProcessUpdate();
}

void YModulatorPlugin::ResetBeforeLoad(bool preset) {
    YMultiParameterPlugin::ResetBeforeLoad(preset);
    for (const std::unique_ptr<YLFO>& modulator : modulators) modulator->ClearLinks();
}

bool YModulatorPlugin::ModulatorHasSettings(int32_t index) {
    YLFO* modulator = GetModulator(index);
    return modulator && modulator->HasEnabledLink();
}

void YModulatorPlugin::StoreModulatorSettings(int32_t index, YXMLStore& store) {
    if (YLFO* modulator = GetModulator(index)) modulator->StoreSettings(store);
}

void YModulatorPlugin::StoreModulatorValues(int32_t index, YXMLStore& store) {
    if (YLFO* modulator = GetModulator(index)) modulator->StoreParameters(store);
}

void YModulatorPlugin::ResetModulator(int32_t index) {
    YLFO* modulator = GetModulator(index);
    if (!modulator) return;
    // Runs first, so that the two flags cleared below have the last word.
    modulator->DefineParameters();
    // Without links it moves nothing: neither its link ranges nor its shape
    // are worth offering, whatever the plug-in held before.
    modulator->parameterRangesEnabled = false;
    modulator->GetSettings().oscillator.generator.assignable = false;
}

int32_t YModulatorPlugin::GetLinkOwnerCount() {
    return YMultiParameterPlugin::GetLinkOwnerCount() + GetModulatorCount();
}

YTargetLinkOwner* YModulatorPlugin::GetLinkOwner(int32_t index) {
    const int32_t multiCount = YMultiParameterPlugin::GetLinkOwnerCount();
    // The base class's owners come first. If it has 3, index 4 is modulator 1; an index past the
    // last modulator gives null.
    if (index < multiCount) return YMultiParameterPlugin::GetLinkOwner(index);
    return GetModulator(index - multiCount);
}

void YModulatorPlugin::RefreshNames() {
    YMultiParameterPlugin::RefreshNames();
    for (const std::unique_ptr<YLFO>& modulator : modulators) modulator->RegisterParameters(GetHostTable());
}

bool YModulatorPlugin::ReinitializeParameters() {
    // The loop goes on after the first change, because every modulator has to be initialised;
    // ShutdownLinkOwners works the same way.
    bool changed = YMultiParameterPlugin::ReinitializeParameters();
    for (const std::unique_ptr<YLFO>& modulator : modulators)
        if (modulator->Initialize()) changed = true;
    return changed;
}

bool YModulatorPlugin::ShutdownLinkOwners() {
    bool dropped = YMultiParameterPlugin::ShutdownLinkOwners();
    for (const std::unique_ptr<YLFO>& modulator : modulators)
        if (modulator->Shutdown()) dropped = true;
    return dropped;
}

void YModulatorPlugin::RestartArpeggiatorModulators() noexcept {
    for (const std::unique_ptr<YLFO>& modulator : modulators)
        if (modulator->GetSettings().arpReset) modulator->Retrigger();
}
