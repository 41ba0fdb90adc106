#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YArp.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YPluginMIDI.h"

// A plug-in with multiparameters: it owns their list and fills the plug-in
// core's hooks with them: the state passes, the compact value block, the
// table maintenance (link owners, value parameters, re-application), set-up
// and the per-sub-block movement. The product's plug-ins derive from it.
// Threads: as YAudioPlugin; PrepareSubBlock on the audio thread.
class YMultiParameterPlugin : public YAudioPlugin {
public:
    explicit YMultiParameterPlugin(const YModuleDescription* description = nullptr)
        : YAudioPlugin(description) {
        midi.SetFilter(&triggerFilter);
    }

    YMultiParameterList& GetMultiParameters() noexcept { return multiParameters; }
    // The MIDI part; modulators and other MIDI-triggered objects join its
    // receivers on the UI thread.
    YPluginMIDI& GetMIDI() noexcept { return midi; }
    const YPluginMIDI& GetMIDI() const noexcept { return midi; }
    // The arpeggiator, made by SetupChannels when the options' F flags ask
    // for one; null otherwise.
    YArp* GetArpeggiator() noexcept { return arp.get(); }
    // The faults of the last state load that the load itself could not
    // report (link expressions that did not parse), one per line; the links
    // stayed trivial. UI thread.
    const YString& GetLoadReport() const noexcept { return loadReport; }
    // Which multiparameter parameters hosts see and their version tags; set
    // by the plug-in class before its table is built.
    YMultiParameterHostOptions& GetHostOptions() noexcept { return hostOptions; }

    // --- Bypass and the editor ---
    // A change also marks the controls that hide on bypass for the next
    // GUI tick: it may come on the audio thread, which only sets a flag.
    bool SetBypass(bool on) override;
    // After the core's updates: when the bypass changed since the last tick
    // (also through a state load), the multiparameters that hide on bypass
    // update their controls. UI thread.
    void ProcessUpdate() override;

    // --- Creation and set-up ---
    // Creates options.multiParameterCount multiparameters when the options
    // mark them created, and the arpeggiator (replacing one made before)
    // when they ask for it.
    void SetupChannels() override;
    void Setup_Locked() override;
    // The multiparameters move, then the arpeggiator plays the sub-block.
    void PrepareSubBlock(int32_t sampleCount) override;
    // Whether a link expression reads a meter multiparameter's value. Audio thread.
    bool MetersHaveDependents() noexcept;
    // Before the block's MIDI: controller settings edited since the last
    // block apply from its first event.
    void PreProcess(float* const* inputs, float* const* outputs, int32_t sampleCount) override;
    // Clock, held keys and pending note-offs of the arpeggiator start over.
    void ResetArpeggiator() override;
    // One due event into the MIDI part, at the current sub-block's transport.
    void ProcessMIDIEvent(int32_t offset, const uint8_t* event) override;
    void ResetMIDINotes() override { midi.ResetAll(); }

    // --- State hooks ---
    void BeforeStateLoad() override;
    void ResetBeforeLoad(bool preset) override;
    int32_t GetMultiParameterObjectCount() const override { return multiParameters.GetCount(); }
    bool MultiParameterHasSettings(int32_t index) override;
    void StoreMultiParameterSettings(int32_t index, YXMLStore& store) override;
    void StoreMultiParameterValues(int32_t index, YXMLStore& store) override;
    void ResetMultiParameter(int32_t index) override;
    void RegisterMultiParameterControls() override;
    void GetMultiParameterValues(double* values) override;
    void ApplyCompactMultiParameterValues(const double* values, int32_t count, bool preset) override;
    // The MIDI part's controllers; a fault ends the pass quietly and keeps
    // what was loaded before it.
    void StoreControllers(YXMLStore& store) override;
    bool HasArpeggiator() const override { return arp != nullptr; }
    void StoreArpeggiator(YXMLStore& store) override;
    // The parameter lock's entries as "Parameter" elements in the stored
    // form of parameter links: the row's name, the remembered value as
    // "Value" and the lock switch as "ParameterEnabled". Reading replaces
    // the list; a name that no row has stays, without a target.
    void StoreParamLockEntries(YXMLStore& store) override;
    // Every entry looks its row up again by name.
    void ResolveParamLockTargets() override;
    // The lock list's own preset: only the entries. Loading replaces the
    // list under the ramp lock and logs the replaced names. UI thread.
    void StoreParamLockPreset(YXMLStore& store);

    // --- Table hooks ---
    // After the plug-in's own rows: every multiparameter's rows, in order,
    // the arpeggiator's, then the controllers'.
    void RefreshNames() override;
    // Empties the table, then every multiparameter creates or destroys its
    // link range parameters; true when any did.
    bool ReinitializeParameters() override;
    // Every multiparameter's Shutdown.
    bool ShutdownLinkOwners() override;
    int32_t GetLinkOwnerCount() override { return multiParameters.GetCount(); }
    // The links and the locked parameters (the core's), then the MIDI
    // controllers and note controllers.
    int32_t IsModulationTarget(YAutomatable* parameter) override;
    void CollectModulationTargets(std::vector<const YAutomatable*>& targets) override;
    // After a rebuild the links (the core's) and then the MIDI controllers
    // and note controllers find their rows again by name.
    void UpdateChildren() override;
    YTargetLinkOwner* GetLinkOwner(int32_t index) override { return multiParameters.Get(index); }
    int32_t GetMultiParameterValueCount() override { return multiParameters.GetCount(); }
    YAutomatable* GetMultiParameterValue(int32_t index) override;
    // Applies it forced, and the host is told its value again; a
    // multiparameter that controls other multiparameters is left alone.
    void ReapplyMultiParameter(int32_t index) override;

    // The MIDI parts of the children that receive this plug-in's MIDI join
    // the receivers of its own, after its modulators. UI thread, the
    // processing lock held.
    void OnMIDIReceiversChanged() override;

protected:
    // The arpeggiator is about to play its first step: the modulators that
    // follow it restart. Audio thread; nothing here.
    virtual void RestartArpeggiatorModulators() noexcept {}

private:
    // What the owner's MIDI part asks before an event reaches this plug-in's:
    // the triggers of the processor that holds it as a module, when there
    // is one. Audio thread.
    class TriggerFilter final : public YMIDIFilter {
    public:
        explicit TriggerFilter(YAudioPlugin& owner) : plugin(owner) {}
        bool AcceptNote(const YMIDINoteEvent& event) override;
        bool AcceptController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                              double value) override;
        bool AcceptSustain(int32_t offset, double beat, uint8_t channel, bool down, double value) override;

    private:
        YAudioPlugin& plugin;
    };

    YMultiParameterList multiParameters;
    YPluginMIDI midi{*this};
    TriggerFilter triggerFilter{*this};
    // The children's MIDI parts among midi's receivers.
    std::vector<YMIDIProcessorBase*> childMIDI;
    // After midi: it goes first, and midi's pointer to it with it.
    std::unique_ptr<YArp> arp;
    YString loadReport;
    YMultiParameterHostOptions hostOptions;
    std::atomic<bool> bypassChanged{false};
    // The bypass state the controls show. UI thread.
    bool bypassShown = false;
};
