#pragma once
#include <functional>

#include "editor/YSystemPresetClipboard.h"
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

class YControl;
class YXMLItem;

// The preset collection of one generator window (the editor, its advanced
// settings): the caption's Random button, presets bar and clipboard bar,
// the preset window, and a client that names a preset and hands the item
// to the owner's store.
// Threads: the GUI thread.
class YGeneratorPresetBars final : public YPresetClient {
public:
    // Writes (writing) or reads the owner's settings on the item; a read
    // returns whether something was applied.
    using Store = std::function<bool(YXMLItem& item, bool writing)>;

    // The items go onto owner's caption; owner must outlive this.
    YGeneratorPresetBars(YControl& owner, const char* presetType, Store store);
    ~YGeneratorPresetBars() override;

    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
    // A YException of the store is shown in an error box over the owner
    // and the preset counts as not loaded.
    bool LoadPreset(YXMLItem& preset) override;
    void RandomizeSettings() override {
        if (randomize) randomize();
    }

    // A "Presets" button's click: with Ctrl a random preset, else the preset
    // window at control; false when the collection holds no presets.
    bool OnPresetsButton(YControl& control);
    // A "Randomize" button's click: new settings mixed from the presets.
    bool OnRandomizeButton();

    YPresetManager& GetCollection() noexcept { return collection; }
    YPresetsBar& GetBar() noexcept { return bar; }

    // The client's step after random settings were mixed (may be empty).
    std::function<void()> randomize;

private:
    Store store;
    YSystemPresetClipboard clipboard;
    YPresetManager collection;
    YPresetsBar bar{collection, clipboard};
    YPresetWindowHolder window;
};
