#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/core/YFeedbackChannels.h"
#include "plugin/midi/YMultiParameterPlugin.h"
#include "plugin/modulators/YLFO.h"

// A plug-in with modulators: it owns their list and fills the plug-in
// core's hooks with them: creation (options.modulatorCount), set-up, the
// modulator step of every sub-block, the state rows of "LFOs" and the
// modulators' links, the phase records of phase-sync groups and the link
// owner table. It is also the modulator owner of its modulated parameters:
// the modulators are the sources of their YModulationTargets, evaluated with
// the plug-in's own modulation context. The modular plug-ins derive from it.
// Threads: as YAudioPlugin; ProcessModulatorBlock, SyncModulatorPhase and
// UpdateModulatorsActive's flag reads on the audio thread.
class YModulatorPlugin : public YMultiParameterPlugin {
public:
    explicit YModulatorPlugin(const YModuleDescription* description = nullptr);
    ~YModulatorPlugin() override;

    int32_t GetModulatorCount() const noexcept { return int32_t(modulators.size()); }
    // Null outside 0 .. count - 1.
    YLFO* GetModulator(int32_t index) const noexcept;
    // True while at least one modulator is enabled; the block skips the
    // modulator step otherwise.
    bool AreModulatorsActive() const noexcept { return modulatorsActive.load(std::memory_order_relaxed); }
    // Recounts the enabled modulators and finds those that feed meters
    // only; the Enabled switches' handler and set-up call it.
    void UpdateModulatorsActive();
    // The plug-in's side-chain capability that modulators see: 0 no audio
    // input, 1 main input, 2 main and side-chain input.
    int32_t GetModulatorAudioAbility() const noexcept;
    // Set by the plug-in before its modulators are made; 2 until then.
    void SetModulatorAudioAbility(int32_t ability) noexcept { audioAbility = ability; }
    // A child that is not a module and has modulators takes a side-chain bus
    // for them when it has only the main input (SetupChannels).
    bool HasModulatorSideChain() const noexcept { return modulatorSideChain; }
    // Whether modulators may analyse a feedback channel of the modular
    // engine, and how many there are ("FeedbackChannel" 1 .. count).
    bool HasModulatorFeedbackChannels() const noexcept { return feedbackChannelsAllowed; }
    void AllowModulatorFeedbackChannels(bool on) noexcept { feedbackChannelsAllowed = on; }
    int32_t GetModulatorFeedbackChannelCount() const noexcept { return YFeedbackChannels::kChannelCount; }
    // Keeps the modulators of phase-sync group (1 .. 4) on one phase and
    // rate across the plug-ins sharing the context: the group's first caller
    // in a block keeps its phase, later ones adopt it. True when the caller's
    // rate differed from the group's. False and nothing changed for group 0
    // or a group out of range. Audio thread, no lock.
    bool SyncModulatorPhase(int32_t group, double& phase, double& rate, int32_t samples) noexcept;

    // The analog-drift switch of the plug-in and its children (shared
    // through the context). UI thread; it takes effect with the next block.
    void SetAnalogDrift(bool on) noexcept { Context().analogDrift.store(on, std::memory_order_relaxed); }
    bool IsAnalogDriftOn() noexcept { return Context().analogDrift.load(std::memory_order_relaxed); }

    // The sources that modulated parameters of the plug-in refer to (the
    // modulators in index order) and the context they are evaluated with.
    YModulatorList& GetModulationSources() noexcept { return modulationSources; }
    YModulationContext& GetModulationContext() noexcept { return modulationContext; }
    // The parameters whose block values the modulator step records, found at
    // set-up. Audio thread after set-up.
    int32_t GetModulatedParameterCount() const noexcept { return int32_t(modulatedParameters.size()); }

    // --- Creation and set-up ---
    void SetupChannels() override;
    void Setup_Locked() override;
    // A new block of the modulation context with the analog-drift switch as
    // it stands, every active modulator on the sub-block's input, then the
    // block values of the modulated parameters.
    // Audio thread.
    void ProcessModulatorBlock(float* const* inputs, int32_t sampleCount) override;
    // Enabled modulators run, but one whose every enabled link moves a
    // meter multiparameter's value only while the meters are read (a reader
    // attached to the meter signals here or at an ancestor): nothing else
    // hears it, and a plug-in whose modulators all wait so keeps neither a
    // control grid nor awake for them.
    bool HasRunningModulators() override;
    bool HasSwitchedOnModulators() override { return AreModulatorsActive() && GetModulatorCount() > 0; }
    // Whether a switched-on modulator's mode listens to the plug-in's input.
    bool DoModulatorsHearAudio() override;
    void ProcessUpdate() override;
    // The plug-in's names, then every modulator's parameters.
    void RefreshNames() override;
    // The multiparameters' reinitialisation, then every modulator's.
    bool ReinitializeParameters() override;
    // The multiparameters' shutdown, then every modulator's.
    bool ShutdownLinkOwners() override;

    // --- State hooks ---
    void ResetBeforeLoad(bool preset) override;
    int32_t GetModulatorObjectCount() const override { return GetModulatorCount(); }
    bool ModulatorHasSettings(int32_t index) override;
    void StoreModulatorSettings(int32_t index, YXMLStore& store) override;
    void StoreModulatorValues(int32_t index, YXMLStore& store) override;
    void ResetModulator(int32_t index) override;

    // --- Table hooks: the multiparameters first, then the modulators ---
    int32_t GetLinkOwnerCount() override;
    YTargetLinkOwner* GetLinkOwner(int32_t index) override;

protected:
    // Every modulator with "ArpReset" on starts its phase over.
    void RestartArpeggiatorModulators() noexcept override;
    // Makes count modulators (count below 0 makes none); UI thread.
    void CreateModulators(int32_t count);

private:
    // The drift settings from the plug-in's context, the context sized for
    // the processing's largest block and the modulated parameters collected.
    // UI thread with processing kept out.
    void PrepareModulation();
    // Whether every enabled link of modulator (at least one) targets the
    // value of a multiparameter in meter mode. UI thread.
    bool FeedsMetersOnly(YLFO& modulator);
    // Whether the modulators that feed meters only sit this block out.
    bool MeterOnlyWait() const noexcept {
        return meterOnlyModulators.load(std::memory_order_relaxed) != 0 && !children.AreMeterSignalsRead();
    }

    std::vector<std::unique_ptr<YLFO>> modulators;
    YModulatorList modulationSources;
    YModulationContext modulationContext;
    std::vector<YModulatableParameter*> modulatedParameters;
    std::atomic<bool> modulatorsActive{false};
    // Bit i: modulator i moves meter values only (the first 64 modulators).
    std::atomic<uint64_t> meterOnlyModulators{0};
    int32_t audioAbility = 2;
    bool modulatorSideChain = false;
    bool feedbackChannelsAllowed = false;
};
