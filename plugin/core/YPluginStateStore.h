#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YGlobalSettings.h"

class YAudioPlugin;
class YSectionParameter;
struct YXMLStore;

// The state store of a plug-in: the locked entries of every save and load
// from outside the plug-in (StoreLock, StoreGroupLock), the steps of
// StoreLock and YAudioPlugin::Store beyond the plug-in's own parameters
// (the locked run of a load, the multiparameter and modulator passes with
// the host table rebuilt between them, the controllers, the arpeggiator and
// the locked-parameter list), the compact host state, the processing options and
// MIDI control sources as the plug-in keeps them, a child's state inside its
// parent's tree, the error report of a load, and what the store keeps of
// the state itself: the MIDI control sources and the modulators' switch.
// Threads: the UI thread; a load runs inside StoreLock's locks.
class YPluginStateStore {
public:
    // "Version" of the states this plug-in writes.
    static constexpr int32_t kStateVersion = 133120;

    explicit YPluginStateStore(YAudioPlugin& plugin);
    YPluginStateStore(const YPluginStateStore&) = delete;
    YPluginStateStore& operator=(const YPluginStateStore&) = delete;

    // What a load does to the undo history: a host's state starts it
    // afresh; settings the user pastes or loads are a step of it, which
    // the caller stored before.
    enum class UndoHistory { kReset, kKeep };

    // The locked store through which every save and load of a complete or
    // partial state from outside the plug-in goes. A load holds the lock
    // owner's locks exclusively (blocks pass the dry signal meanwhile),
    // echoes no value to the host while it runs, keeps the locked
    // parameters, resets the notes and (unless asked to keep it) the undo
    // history and then sends every changed value to the host; a save takes
    // no lock and changes nothing. False when the store failed: a
    // YException's message goes to error, and a failed load puts back the
    // state from before it. UI thread.
    bool StoreLock(YXMLStore& store, YString* error = nullptr, UndoHistory history = UndoHistory::kReset);
    // The plug-in's StoreGroup from outside (a panel's preset): the store's
    // tree is marked as a preset; a load holds the lock owner's locks as
    // StoreLock does, puts the group back as it was when it fails, sets the
    // plug-in up again after it and sends the loaded values to the host.
    // False when it failed: a YException's message goes to error, any other
    // exception is reported as a system exception. UI thread.
    bool StoreGroupLock(YSectionParameter& section, YXMLStore& store, YString* error = nullptr);

    // Refuses (YException) a host chunk's or a settings file's tree that is
    // not this plug-in's state; the load asks before anything changes.
    // Every tree passes unless the plug-in installs its test. UI thread.
    void CheckTree(const YXMLItem& root) const {
        if (treeCheck) treeCheck(root);
    }
    std::function<void(const YXMLItem& root)> treeCheck;

    // The state as it is, which a load that fails half-way puts back; none
    // when it cannot be written. Taken before the load takes its locks.
    void CaptureRollback(std::optional<YXMLItem>& snapshot);
    // StoreLock's steps with the locks of a load held (top is the top-level
    // plug-in); the restoring steps run whatever the store did, and a failed
    // load puts snapshot back.
    bool RunLocked(YAudioPlugin& top, YXMLStore& store, YString* error, std::optional<YXMLItem>& snapshot,
                   UndoHistory history = UndoHistory::kReset);
    // Store's step for the modulation state: the multiparameters and
    // modulators in two passes, the controllers, the arpeggiator and the
    // locked-parameter list.
    void StoreModulation(YXMLStore& store, bool preset);
    // The store marker, the global settings, the processing options and the
    // multiparameter values as one binary "MP" value.
    void StoreCompactState(YXMLStore& store);
    // This child's state inside its parent's tree; a child in a preset is
    // stored completely.
    bool StoreChildState(YXMLStore& store);
    // The global settings (the channel mode and surround settings, bypass,
    // the global switches, the oversampling choices, then the MIDI control
    // sources), the MIDI control sources alone, and the processing options.
    void StoreGlobalSettings(YXMLStore& store);
    void StoreMIDIControlSources(YXMLStore& store);
    void StoreProcessingOptions(YXMLStore& store);

    // The root element of the host chunk: the name with everything but ASCII
    // letters and digits removed, followed by "settings".
    static YString GetStateRootName(const YString& pluginName);
    // Collects an error met while a state is loaded (the report lives in the
    // context's second and third texts: text and title); every load of a
    // top-level plug-in starts a new report.
    void AppendErrorReport(const YString& message, const YString& title);
    const YString& GetErrorReport() noexcept;
    const YString& GetErrorReportTitle() noexcept;

    YMIDIControlSources& GetMIDIControlSources() noexcept { return midiControlSources; }
    bool GetModulatorsEnabled() const noexcept { return modulatorsEnabled != 0; }
    void SetModulatorsEnabled(bool on) noexcept { modulatorsEnabled = on ? 1 : 0; }

private:
    void MultiParameterPass(YXMLStore& store, bool values);
    void ModulatorPass(YXMLStore& store, bool values);
    // Between the two passes of a load the host table is rebuilt.
    void RebuildTable(bool reading);
    bool HasParamLockList() const;
    void StoreParamLock(YXMLStore& store);
    // No store of an ancestor is running, so this load is the one that tells the host.
    bool IsOutermostStore(const YAudioPlugin& top) const;
    YGlobalSettingsAccess GlobalAccess();
    YProcessingOptionsAccess ProcessingAccess();

    YAudioPlugin& plugin;
    YMIDIControlSources midiControlSources;
    // "Enabled" of the stored modulators.
    uint8_t modulatorsEnabled = 0;
};
