#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/midi/YMIDIController.h"
#include "plugin/midi/YMIDINoteController.h"
#include "plugin/midi/YMIDIProcessor.h"

class YArp;
class YAudioPluginBase;
class YHostParameterTable;
struct YTransportInfo;
struct YXMLStore;

// The MIDI part of a plug-in: the root of its processor tree. It passes the
// plug-in's MIDI to the registered receivers (modulators and other
// MIDI-triggered objects), keeps the note state, and follows the notes that
// the MIDI controllers listen to (the channel of the latest note-on, the
// count of held notes). Its output sends to the host.
// Threads: set-up on the UI thread with the plug-in's locks held; the
// operations on the audio thread inside the sub-block driver's MIDI
// dispatch, under the plug-in's ramp lock (attached by the owner's set-up).
class YPluginMIDI : public YMIDIProcessor, private YMIDIOutput {
public:
    static constexpr int32_t kMainControllerCount = 16;
    // Pseudo-numbers of the sources that are not control changes.
    static constexpr int32_t kAftertouchSource = 128;
    static constexpr int32_t kPitchBendSource = 129;
    static constexpr int32_t kFirstNoteSource = 130;
    static constexpr int32_t kLastNoteSource = 134;
    static constexpr int32_t kFirstMainSource = 135;

    explicit YPluginMIDI(YAudioPluginBase& plugin);

    // Makes count controllers and count note controllers with their
    // defaults, numbered from 1. UI thread, before blocks run.
    void CreateControllers(int32_t count);
    int32_t GetControllerCount() const noexcept { return int32_t(controllers.size()); }
    YMIDIController* GetController(int32_t index) const noexcept {
        return index >= 0 && index < GetControllerCount() ? controllers[size_t(index)].get() : nullptr;
    }
    YMIDINoteController* GetNoteController(int32_t index) const noexcept {
        return index >= 0 && index < int32_t(noteControllers.size()) ? noteControllers[size_t(index)].get()
                                                                     : nullptr;
    }
    // Applies source value x (0..1) of an event on channel to controller,
    // number being the source that matched: toggle, trigger (which queues
    // its own release 1024 samples on) or continuous use, then reports the
    // value to the host. A controller without a valid target changes
    // nothing. Audio thread (or the UI thread when no block runs).
    void ApplyMIDIController(YMIDIController& controller, double x, uint8_t channel, int32_t number);

    // Takes the plug-in's transport at the current sub-block. Audio thread.
    void SyncTransport(const YTransportInfo& info, double processingRate) noexcept;
    // Forgets the note channel; with the note state it is part of set-up.
    void ResetForSetup();
    // The controllers' Enabled or Controller settings or MainControllers may
    // have changed: the audio thread reads them again before the next event.
    // Any thread; the owner calls it at the first sub-block of every block
    // and after sub-blocks in which multiparameters moved.
    void MarkControllersChanged() noexcept { listenersStale.store(true, std::memory_order_relaxed); }

    // Whether a controller with channel setting (0 any, 1..16 one channel)
    // listens to an event of channel for source: 1..16 match only their
    // channel; 0 follows the latest note-on's channel when SingleChannel is
    // on, except for the note sources, which it always takes.
    bool ChannelListens(int32_t channelSetting, uint8_t channel, int32_t source) const noexcept;
    // The source that a controller's source choice stands for: "Main 1" to
    // "Main 16" read MainControllers; -1 when it matches no event.
    int32_t EffectiveSource(int32_t source) const noexcept;

    int32_t GetLastNoteChannel() const noexcept { return lastNoteChannel; }
    uint8_t GetLastNote() const noexcept { return lastNote; }
    int32_t GetHeldNoteCount() const noexcept { return heldNoteCount; }

    // The arpeggiator that played notes go to while it is enabled (not
    // owned; null for none). UI thread, blocks stopped.
    void SetArpeggiator(YArp* newArp) noexcept { arp = newArp; }
    YArp* GetArpeggiator() const noexcept { return arp; }

    // --- The plug-in's own operations ---
    // With the arpeggiator enabled a played note goes to it; with its
    // Channel at 1..16 the note also passes through the plug-in, with
    // "Off" the plug-in only hears the arpeggiator's notes.
    void ProcessNotePerform(YMIDINoteEvent& event, bool deliver) override;
    // With the arpeggiator enabled it sees the real pedal; with its Channel
    // "Off" the receivers only see the pedal released (the arpeggiator's
    // notes are theirs to hold).
    void PerformSustain(int32_t offset, double beat, uint8_t channel, bool down, double value) override;
    // Follows the note-on channel, drives the controllers of the note
    // sources 130..134 and, with note controllers on, counts held notes
    // (not held at 0: unbalanced note-offs drive it below) and drives the
    // note controllers.
    void ProcessNote(const YMIDINoteEvent& event) override;
    // The receivers, then the controllers listening to source 128.
    void ProcessAftertouch(const YMIDINoteEvent& event) override;
    // The receivers, then the controllers listening to source 129, then,
    // while notes are held, the key-mode note controllers at the last key.
    void ProcessPitchBend(int32_t offset, double beat, uint8_t channel, double bend) override;
    // The base handling (receivers, volume, pan, pedals), then the
    // controllers listening to the number; always true.
    bool ProcessMIDIController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                               double value) override;

    // --- State and table. UI thread, inside the plug-in's state store and table rebuilds ---
    // The switches as attributes of the plug-in's settings item, the MIDI
    // controllers under "Controllers" ("Controller" + position) and the
    // note controllers under "NoteControllers" ("NoteController" +
    // position); only controllers with a target are written. A preset load
    // with DoNotLoadFromPresets on keeps the MIDI controllers and their
    // settings and only looks their targets up again.
    void StoreControllers(YXMLStore& store);
    // Before a load: every MIDI controller is reset unless a preset is loaded
    // while DoNotLoadFromPresets is on; every note controller is reset.
    void ResetForLoad(bool preset);
    // The parameters of the first 32 controllers under "MIDI controllers"
    // and of the first 32 note controllers under "MIDI note controllers",
    // none automatable.
    void AddControllerParameters(YHostParameterTable& table);
    static constexpr int32_t kTableControllerCount = 32;
    // Every MIDI controller and note controller looks its row up again by
    // name (a name found under a former form takes the row's; an empty one
    // has no row). After table rebuilds and protected preset loads.
    void ResolveTargets();
    // Whether a MIDI controller or a note controller targets the parameter
    // (through its row of the plug-in's table). UI thread.
    bool TargetsParameter(const YAutomatable* parameter) const;
    // Adds every parameter that TargetsParameter answers true for.
    void CollectTargets(std::vector<const YAutomatable*>& targets) const;

    bool controllersEnabled = true;
    bool doNotLoadFromPresets = false;
    bool noteControllersEnabled = false;
    bool singleChannel = true;
    int32_t mainControllers[kMainControllerCount] = {1,   2,   11,  135, 135, 135, 135, 135,
                                                     135, 135, 135, 135, 135, 135, 135, 135};

private:
    // YMIDIOutput: the host's MIDI output at the current sub-block.
    void SendMIDI(int32_t offset, const uint8_t* message) override;

    // Applies every listening controller of source to x.
    void DriveControllers(int32_t source, double x, uint8_t channel);
    // Rebuilds listeners from the controllers when they are marked changed
    // or the caller is not the audio thread. Never allocates.
    void RefreshListeners() noexcept;
    // Note controllers: a note event by mode, or a bend for the key modes.
    void DriveNoteControllers(const YMIDINoteEvent& event);
    void BendNoteControllers(uint8_t channel, double bend);
    // Sets row index of the host table to y and reports it; nothing for an
    // index outside the table. direct: at once, else ramped.
    void SetTarget(int32_t index, double y, bool direct);

    // The enabled arpeggiator, or null.
    YArp* ActiveArpeggiator() const noexcept;

    YAudioPluginBase& plugin;
    YArp* arp = nullptr;
    std::vector<std::unique_ptr<YMIDIController>> controllers;
    // The enabled controllers that match some source, chained per effective
    // source in list order, so that an event visits only its own listeners.
    // Capacity: every controller.
    struct Listener {
        int32_t channel;
        int32_t position;
        int32_t next;
        YMIDIController* controller;
    };
    std::vector<Listener> listeners;
    // Per effective source, the first listener's place in listeners; -1 none.
    int32_t firstListener[kFirstMainSource] = {};
    std::atomic<bool> listenersStale{true};
    // Every controller's Enabled and Controller parameter, sorted: a value
    // sent to one of them may change who listens.
    std::vector<const YAutomatable*> listeningSettings;
    std::vector<std::unique_ptr<YMIDINoteController>> noteControllers;
    int32_t lastNoteChannel = -1;
    uint8_t lastNote = 0;
    int32_t heldNoteCount = 0;
};
