#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "product/YPluginCreationInfo.h"
#include "product/YPluginDescription.h"
#include "product/YXXX1Plugin.h"

class YException;
class YModule;
class YXMLItem;
struct YXMLStore;

// The product: a modular plug-in built from two embedded descriptions. The
// first (options and editor layout) is read at construction; the second (the
// module chain, the multiparameters and their links) is loaded as the
// modular settings at initialisation. Its own state is small: bypass, the
// oversampling choice, the A/B snapshots of the public multiparameters, the
// editor size, preset names and the settings of the stored modules; the
// chain itself comes from the description every time.
// This is the product without its editor (CustomPlugin adds it), which
// command-line tools make to read and write its states and presets.
// Threads: built, initialised, stored and destroyed on the host's UI thread;
// the core takes its locks around state loads.
class CustomPluginCore : public YXXX1Plugin {
public:
    // Loads the first description; a damaged one throws.
    explicit CustomPluginCore(const YPluginCreationInfo& info);
    ~CustomPluginCore() override;

    // The core's initialisation, then the module chain from the second
    // description, bypass off, the stored modules and the preset scopes.
    void Initialize() override;
    // The product's state (see the class comment); while the contents are
    // being loaded, the modular engine's whole state instead. A YException
    // ends the store and reaches the caller, so that a failed load puts the
    // previous state back.
    void Store(YXMLStore& store) override;
    // Refuses a host chunk's tree with a key the product's states never
    // hold: a preset's values or "Presets", or an element that is not "a",
    // "b" or one of the stored modules (another product's state).
    // The state store's test of every tree it loads.
    void CheckStateTree(const YXMLItem& root) const;
    // The modular engine's store of the complete contents (module chain,
    // multiparameters, modulators), bypassing the product's own state.
    void StoreContents(YXMLStore& store);
    // StoreContents under the plug-in's locks, as StoreLock stores the
    // product's state: how the second description is loaded. UI thread.
    bool StoreContentsLock(YXMLStore& store, YString* error = nullptr);
    // The counts, buses and oversampling range from the description.
    void CreateParameters() override;
    // The multiparameters, then "ignoremultiparameters".
    void SetupChannels() override;
    // The first "publicmulti" multiparameters are automatable, no other
    // parameter is.
    void SelectAutomatableParameters() override;
    // With "CeilingParam", the linear gain of that parameter's level (the
    // start of its one-sample gain ramp); otherwise the core's rule. Audio
    // thread.
    double GetOversampledClipLevel() override;

    YPluginDescription& GetDescription() noexcept { return *description; }
    int32_t GetPublicMulti() const { return std::max(0, description->GetOption("publicmulti", 0)); }

    // --- A/B comparison ---
    // The public multiparameters' values into the active slot; the first
    // capture also fills the other slot.
    void CaptureSnapshot();
    // The active slot's values, clamped, onto the public multiparameters;
    // toHost sends them to the host as automation (a switch of slots, not a
    // load, which sends every value once it is done).
    void ApplySnapshot(bool toHost);
    void SyncABSwitches();
    // Saves the current values, switches to slot (0 = A, 1 = B) and applies it.
    void SelectSnapshot(int32_t slot);

    // The oversampling factor 2^choice to the plug-in core.
    void ApplyOversamplingChoice();

    // --- Preset IDs (scopes) and the A/B slots' current presets ---
    // The index of a preset ID, case and accents ignored; throws "Unknown preset ID.".
    uint32_t FindPresetID(const YString& id) const;
    // The current preset's name and subfolder of an ID in the active slot.
    YString& GetCurrentPresetName(const YString& id);
    YString& GetCurrentPresetFolder(const YString& id);
    // Both the "a" and the "b" button toggle, whichever slot is active.
    void ToggleCompareSlot();
    // The active slot's values and current presets into the other slot.
    void CopyCompareSlot();
    // An undo step, then random values for the ID's multiparameters.
    void RandomizePresetID(const YString& id, bool smallSteps);

    // --- Preset files (".preset", text XML) ---
    // documents/<company>/<name>[/@<id>]; the user's folder is seeded from
    // the machine-wide one the first time and created. UI thread.
    YString GetPresetFolder(const YString& id, bool machineWide);
    // Refuses names and subfolders that could leave the preset folder.
    YString GetPresetFilePath(const YString& subfolder, const YString& name, const YString& id);
    void SavePresetTree(YXMLItem& tree, const YString& id);
    // Refuses, before anything changes, a tree with an attribute that is not
    // a stored multiparameter's number of the ID, a value that is not a
    // number, or an element that is not one of the ID's store entries (or
    // "Presets"): another product's preset, or a state.
    void LoadPresetTree(YXMLItem& tree, const YString& id);
    // Writes the file, then makes it the ID's current preset.
    void SavePresetFile(const YString& subfolder, const YString& name, const YString& id);
    // Reads a preset file from any path and applies it; nothing changes when
    // the file cannot be read.
    void LoadPresetFile(const YString& path, const YString& id);
    // Loads a file of the ID's folder and only then makes it current.
    void LoadPreset(const YString& subfolder, const YString& name, const YString& id);
    void LoadCurrentPreset(const YString& id);
    // The description's "presetfolders" (1 when absent) and "presetfoldersshow".
    bool GetPresetFolders() const;
    bool GetPresetFoldersShow() const;
    // -1 or +1 through the ID's preset files, wrapping. A file that cannot
    // be loaded is skipped for the next in the step's direction, each file
    // tried once, and one warning line names the first skipped and why;
    // when none loads, the current preset stays.
    void StepPreset(int32_t step, const YString& id);
    // Where machine-wide preset folders lie (<install prefix>/share); tests
    // point it elsewhere.
    static void SetMachinePresetRoot(const YString& root);

    // The editor's size as stored ("EditorSize2"), held to 0..kMaxEditorSize;
    // 0 stores no size, and the editor opens at its default zoom.
    int32_t GetEditorWidth() const noexcept { return editorWidth; }
    int32_t GetEditorHeight() const noexcept { return editorHeight; }
    static constexpr int32_t kMaxEditorSize = 16384;

protected:
    std::unique_ptr<YPluginDescription> description;
    // The product's module, which outlives the plug-in (its GlobalConfiguration.xml).
    const YModule* module = nullptr;
    // Written by the editor's arrangement, read by stores on any thread.
    std::atomic<int32_t> editorWidth{1800};
    std::atomic<int32_t> editorHeight{380};

private:
    void CheckPresetTree(const YXMLItem& tree, uint32_t k) const;
    // Whether a state's attribute is one of the keys the product stores.
    bool IsStateKey(const YString& key) const;
    // A stepped public multiparameter plays its default on the nearest of
    // its steps: its default, and its value while at the default, move
    // there, so that hosts, presets and both A/B slots hold the step it plays.
    void PlaceDefaultsOnSteps();
    // The public multiparameters' present values onto their links, as a
    // state load applies its snapshot.
    void ApplyPublicValuesToLinks();
    // v, clamped, onto the storable public multiparameter at index and,
    // unless it is a randomizing trigger (which a load never fires) or it
    // controls other multiparameters, refreshed and applied to its links;
    // toHost sends the value to the host and the editor as an edit.
    void ApplyPublicValue(int32_t index, double v, bool toHost);
    // What the description's automation groups let the product and its
    // modules offer: the parts of its modulators' shapes and whether their
    // curve points are listed, and the dynamics module's follower curves as
    // targets.
    void ApplyAutomationGroups();
    // "ignoremultiparameters": every multiparameter is storable but those
    // listed (1-based), which are kept out of state and presets. Throws
    // "Incorrect ignore multiparameters settings." for a number outside the
    // multiparameters.
    void ApplyIgnoredMultiParameters();
    // "CeilingParam": the named host parameter caps the output after
    // oversampling; throws "Ceiling parameter has not been found.".
    void FindCeilingParameter();
    // Writes a slot's snapshot, or takes the values read before the load
    // changed anything.
    void StoreSnapshot(YXMLStore& store, const char* name, int32_t slot, std::vector<double>* read);
    // The snapshot sub-item name of item read whole: its values, with the
    // multiparameters' defaults for those it lacks. A damaged value throws,
    // so that the load is refused before it changes anything.
    std::vector<double> ReadSnapshot(const YXMLItem& item, const char* name);
    void StoreModuleStates(YXMLStore& store);
    void LoadStoredModules();
    void LoadPresetScopes();
    YPresetScope& ScopeOf(const YString& id);

    bool storingContents = false;
    // "resetonpreset": a preset applies with the blocks kept out, and the
    // plug-in starts afresh with it.
    bool resetOnPreset = false;
    // The parameter "CeilingParam" names, or null.
    YAutomatable* ceilingParameter = nullptr;
};

// What every product plug-in needs before the first is made: the modules
// its chain names and the preset groups; once per process, any thread.
void RegisterProductModules();
// A YException of a product plug-in's construction, shown as "Could not
// create plugin {0}.\n\nError: {1}" through the non-blocking warning box.
void ShowPluginCreationError(const YPluginCreationInfo& info, const YException& e);
// The product without its editor, for command-line tools: made and reported
// as CreateCustomPlugin makes the product. Threads: the caller's UI thread.
CustomPluginCore* CreateCustomPluginCore(const YPluginCreationInfo& info);
