#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/core/YSwitchItem.h"
#include "runtime/YEvent.h"

class YControl;
class YPresetClipboard;
class YPresetManager;
class YPresetsBar;

// An item of a presets or clipboard bar. It is owned by the control it is
// attached to and leaves its bar's list when destroyed, so a bar never
// holds a pointer to an item that is gone.
class YPresetBarItem : public YSwitchItem {
public:
    YPresetBarItem(const YString& id, const YString& caption);
    ~YPresetBarItem() override;
    YPresetBarItem(const YPresetBarItem&) = delete;

    YPresetsBar* bar = nullptr;
};

struct YPresetsButtonRecord {
    YPendingEventQueue* postedTo = nullptr;
    class YPresetsButton* button = nullptr;
};

// The presets button: the current preset's name (or only the presets icon)
// and a click that opens the preset window.
class YPresetsButton : public YPresetBarItem {
public:
    YPresetsButton(YPresetManager* collection, const YString& id, const YString& caption);
    // Raises Destroyed before anything of the item is torn down.
    ~YPresetsButton() override;

    YPresetManager* Collection;
    YEvent<YPresetsButtonRecord> Destroyed;
};

// The bar items of one preset collection in an editor's caption: the
// presets button, previous, next and random preset, the random-settings
// button, and the clipboard's copy and paste. The collection itself lives
// below the GUI; this is its drawing half.
// Threads: the GUI thread.
class YPresetsBar : public YEventReceiver {
public:
    // Standard icons of the bar.
    static constexpr int32_t kIconNext = 8, kIconPrevious = 9, kIconCopy = 63, kIconPaste = 64,
                             kIconPresets = 111, kIconRandomize = 112;

    YPresetsBar(YPresetManager& collection, YPresetClipboard& clipboard);
    // Items that outlive the bar keep their buttons but lose their clicks.
    ~YPresetsBar() override;
    YPresetsBar(const YPresetsBar&) = delete;
    YPresetsBar& operator=(const YPresetsBar&) = delete;

    // The presets button (name mode above 0: with the current preset's
    // name), then previous and next, then the random preset; the last one
    // made ends the group.
    YPresetsButton* CreatePresetsBar(YControl& parent, int32_t nameMode, bool withRandom,
                                     bool withPreviousNext);
    // The button that makes new settings out of the existing presets.
    YSwitchItem* CreateRandomButton(YControl& parent, bool textCaption, bool connect);
    // Copy and paste of the settings through the clipboard.
    void CreateClipboardBar(YControl& parent);

    // The handlers of the items; control is the control whose caption
    // shows the item (its modifier keys choose the variants).
    bool LoadRelativePreset(YControl& control, int32_t delta);
    bool LoadRandomPreset(YControl& control);
    bool OnPresetsButtonClick(YControl& control);
    bool OnRandomSettingsClick(YControl& control);
    // Alt held: readable XML text instead of the compact line.
    bool ClipboardCopy(YControl& control);
    bool ClipboardPaste(YControl& control);

    // Shows the current preset's name on the presets button and enables the
    // items exactly when the collection is usable; nothing without a button
    // that shows the name.
    void UpdatePresetCaption();

    YPresetsButton* GetPresetsButton() const noexcept { return presetsButton; }
    const std::vector<YPresetBarItem*>& GetBarItems() const noexcept { return barItems; }
    bool GetShowPresetName() const noexcept { return showPresetName; }

    // The preset window of the collection: opens it, or closes it when it is
    // open (false when there is none to open); and closes it after a load
    // from the bar.
    std::function<bool(YControl& control)> showPresetWindow;
    std::function<void()> closePresetWindow;
    // Makes new settings from the presets of the randomizer folders.
    std::function<bool(YControl& control)> generateRandomSettings;
    // Laid out again after a paste changed the settings.
    YControl* editorControl = nullptr;

private:
    friend class YPresetBarItem;
    YPresetBarItem* MakeItem(YControl& parent, const char* id, int32_t icon, uint8_t orderKey,
                             const char* help, std::function<bool(YControl&)> click);
    void AddItem(YPresetBarItem* item);
    void Forget(YPresetBarItem* item);
    void OnPresetsButtonDestroyed(YPresetsButtonRecord* record);
    YString CurrentCaption() const;

    YPresetManager& collection;
    YPresetClipboard& clipboard;
    YPresetsButton* presetsButton = nullptr;
    std::vector<YPresetBarItem*> barItems;
    bool showPresetName = false;
};
