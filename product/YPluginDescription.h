#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

class YAudioPlugin;

// One module whose own settings are part of the product's state: its
// instance name and its plug-in (owned by the modular engine's processor).
struct YStoredModule {
    YString id;
    YAudioPlugin* plugin = nullptr;
    // Its settings are also part of presets.
    bool presets = true;
};

// One preset scope: scope 0 (empty name) is the whole product; further
// scopes name multiparameters (0-based) and modules of their own.
struct YPresetScope {
    YString name;
    YString folderA, folderB;
    YString presetNameA, presetNameB;
    std::vector<int32_t> multiParameters;
    std::vector<YStoredModule> modules;
};

// The product's first description and what the product keeps beside it:
// the A/B snapshots of its public multiparameters, the oversampling choice,
// the stored modules and the preset scopes. Every option is an attribute or
// sub-item of the root item "plugin", looked up without regard to case.
// Threads: the UI thread (construction, state loads and saves).
class YPluginDescription {
public:
    // Scope 0 with preset names "INIT".
    YPluginDescription();

    // The tree of the description; loaded by the product's constructor.
    YXMLItem& GetTree() noexcept { return tree; }
    const YXMLItem& GetTree() const noexcept { return tree; }
    // An attribute of the root as an integer (its text read as a number),
    // or fallback when absent.
    int32_t GetOption(const char* name, int32_t fallback) const;
    bool HasOption(const char* name) const;

    // Appends a scope with empty folders and preset names "INIT".
    YPresetScope& AddPresetScope(const YString& name);

    // "publicmulti": the snapshots sized to it and zeroed; "maxoversampling":
    // the highest oversampling choice.
    void ApplyOptions();

    // The number of halvings of "maxoversampling" (absent: 8): 2 and 3 give
    // 1, 4 to 7 give 2, 8 to 15 give 3, 16 to 31 give 4; below 2 gives 0.
    static int32_t OversamplingChoiceLimit(int32_t maxOversampling) noexcept;

    // 0 = slot A, 1 = slot B.
    uint8_t activeSnapshot = 0;
    std::vector<double> snapshots[2];
    // Mirror the active slot for the editor's A and B buttons (0 or 1).
    YBoolValue switchA{YValueCell<uint8_t>(0), 0, 1};
    YBoolValue switchB{YValueCell<uint8_t>(0), 0, 1};
    // What the editor's oversampling switch shows and sets: 0 .. the
    // highest choice the description allows (3 until ApplyOptions); the
    // factor is 2 to this power.
    YIntValue oversamplingChoice{YValueCell<int32_t>(0), 0, 3};
    // Whether the editor can be resized (its size is then stored).
    bool resizable = true;
    std::vector<YStoredModule> storedModules;
    std::vector<YPresetScope> scopes;
    // Raised by the first snapshot capture and every successful store.
    bool slotsInitialised = false;

private:
    YXMLItem tree;
};
