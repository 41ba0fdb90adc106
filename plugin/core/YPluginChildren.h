#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "plugin/core/YPluginEvents.h"

class YAudioPlugin;
class YAutomatable;
class YTargetLinkOwner;

// The plug-in's place in a tree of plug-ins: its parent, and its children
// as its table maintenance and MIDI see them: the connection of a child's
// events to the parent's, the children whose MIDI part receives the
// parent's MIDI, the child parameters the parent's table takes, the link
// targets looked up again by name, and the reset of the shared phase
// records around each chunk of audio.
// Threads: the UI thread, except ResetOwnPhaseRecords on the audio thread;
// the receiver list changes under the processing lock, and the plug-in's
// OnMIDIReceiversChanged runs with that lock held.
class YPluginChildren : public YEventReceiver {
public:
    // The channel mode of every child.
    static constexpr int32_t kChildChannelMode = 11;

    explicit YPluginChildren(YAudioPlugin& plugin);

    // The last step of AttachChild: the child's reinitialised, parameters
    // changed, third and (with passLatencyEvents) latency-changed events
    // reach this plug-in's; with Children::kReceiveMIDI the child receives
    // this plug-in's MIDI.
    void ConnectChild(YAudioPlugin& child, bool passLatencyEvents);
    // Adds a child's host-visible parameters to this table under prefix
    // (Children::kParametersInTable); with hide none of them stays automatable.
    // Called by the parents' RefreshNames.
    void AddChildParameters(YAudioPlugin& child, const YString& prefix, bool hide);
    // Looks every named link of owner up again under the owner's lock: a
    // name found in another form takes the row's, a link without a name goes
    // out of use, and a name that no row has leaves the link as it was,
    // without a target.
    void ResolveLinkTargets(YTargetLinkOwner& owner);
    // 1 when a link in use, a controller or the locked-parameter list
    // targets the parameter (IsModulationTarget of the plug-in).
    int32_t IsModulationTarget(YAutomatable* parameter);
    // Adds every parameter for which IsModulationTarget answers 1.
    void CollectModulationTargets(std::vector<const YAutomatable*>& targets);
    // Whether anything targets the parameter, as the plug-in's
    // IsModulationTarget; while a sweep of this plug-in is open, from the
    // targets gathered when it began.
    bool IsLinkTarget(YAutomatable* parameter);
    // A sweep of the link owners under the outermost plug-in, which asks for
    // each of their optional parameters whether anything targets it: one
    // list of the targets answers them all, since a sweep changes no link.
    // Sweeps nest. UI thread, with the plug-in's locks held.
    class ModulationTargetSweep {
    public:
        explicit ModulationTargetSweep(YAudioPlugin& outermost);
        ModulationTargetSweep(const ModulationTargetSweep&) = delete;
        ModulationTargetSweep& operator=(const ModulationTargetSweep&) = delete;
        ~ModulationTargetSweep();

    private:
        YPluginChildren& children;
    };
    // The reset of the phase records around a chunk of audio: before it the
    // owner of the second context (no parent, or a second context other than
    // the parent's) resets them; after it, with G::kSynchronizePhase, every
    // plug-in does. Audio thread.
    void ResetOwnPhaseRecords(bool afterPiece) noexcept;
    // The children whose MIDI part receives this plug-in's MIDI.
    const std::vector<YAudioPlugin*>& GetMIDIReceivers() const noexcept { return midiReceivers; }
    // Removes this plug-in from its parent's MIDI receivers; Shutdown runs it.
    void DetachMIDIFromParent();
    // The plug-in this one is attached to, none for a top-level plug-in; the
    // parent's AttachChild sets it. Read on every thread.
    YAudioPlugin* GetParent() const noexcept { return parent; }
    void SetParent(YAudioPlugin* newParent) noexcept { parent = newParent; }
    // Whether a reader is attached to the meter signals of this plug-in or
    // of one of its parents, which the signals reach. Any thread.
    bool AreMeterSignalsRead() const noexcept;
    // A display that shows the plug-in's meter signals attaches while it
    // shows them and detaches when it goes. Attaching lets the plug-in and
    // every one under it make the room their meter feeds need
    // (PrepareMeterFeeds, through the meter-reader event), so that a feed
    // nobody reads has none. UI thread.
    void AttachMeterReader();
    void DetachMeterReader() noexcept;
    // A change left for a block (a crossover switch) asks this plug-in and
    // every one above it for a processed block, so that a sleeping tree
    // carries it out on silence too. Any thread; never allocates or waits.
    void RequestProcessedBlock() noexcept;

private:
    // A child's parameters-changed event runs this plug-in's at once.
    void OnChildParametersChanged(YPluginEventRecord* record);

    YAudioPlugin& plugin;
    YAudioPlugin* parent = nullptr;
    std::vector<YAudioPlugin*> midiReceivers;
    // The targets of the open sweeps, sorted; the nesting depth.
    std::vector<const YAutomatable*> sweepTargets;
    int32_t sweepDepth = 0;
};
