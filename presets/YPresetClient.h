#pragma once
#include <cstdint>

#include "core/YString.h"

class YXMLItem;

// Asks the user for a new preset's name and information. The GUI's edit
// dialog implements it; without one a preset takes the proposed name.
// Threads: the UI thread.
class YPresetNamePrompt {
public:
    // False when the user cancelled; name and info hold the texts to edit.
    virtual bool AskName(YString& name, YString& info) = 0;

protected:
    ~YPresetNamePrompt() = default;
};

// The object whose settings a preset collection keeps: it names, stores and
// loads preset items; the collection never looks inside them.
// Threads: the UI thread.
class YPresetClient {
public:
    virtual ~YPresetClient() = default;
    // Whether the label of a compressed preset needs its expanded content.
    virtual bool NeedsFullPresetForName() { return false; }
    // False when the item has no "name"; else the label is the name, or
    // "Unnamed preset" when it is empty.
    virtual bool GetPresetName(YXMLItem& preset, YString& label);
    // A client whose presets are colours: true with the colour the preset
    // list shows as a swatch beside the name. The base has none.
    virtual bool GetPresetSwatch(YXMLItem&, uint32_t&) { return false; }
    // The base: quiet returns true at once; otherwise proposes the name
    // (name, else "Preset " and presetCount + 1) and the item's "info", asks
    // the prompt (false when cancelled) and sets both on the item. Clients
    // call it first and store their settings only when it returns true.
    virtual bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name);
    // Applies the item's settings; true when something was applied.
    virtual bool LoadPreset(YXMLItem& preset);
    // The step after random settings were loaded (a client may draw fully
    // random settings of its own here); nothing in the base.
    virtual void RandomizeSettings() {}

    // The prompt of every client that keeps the base SavePreset (the GUI
    // sets its dialog); null makes the proposal the name.
    static void SetNamePrompt(YPresetNamePrompt* prompt) noexcept;
    static YPresetNamePrompt* GetNamePrompt() noexcept;
};
