/*
 * Builds the caption items of one preset collection and turns their clicks into calls on the
 * collection, the clipboard or the callbacks the editor installs. Items and bar point at each
 * other: adding an item sets both directions, and an item's destructor, the bar's destructor and
 * the presets button's Destroyed event each take the links apart. A click passes the item's owner
 * control to a handler, which does its work and, after a preset load, refreshes the caption and
 * closes the preset window.
 */
#include "editor/presets/YPresetsBar.h"

#include <algorithm>

#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "parameters/YCurrentPreset.h"
#include "presets/YPresetManager.h"

YPresetBarItem::YPresetBarItem(const YString& itemId, const YString& itemCaption)
    : YSwitchItem(itemId, itemCaption, nullptr, false) {
    isSwitch = false;
}

YPresetBarItem::~YPresetBarItem() {
    // Null when the bar went first, or when the presets button's destruction already released the
    // items; the list then needs no update.
    if (bar) bar->Forget(this);
}

YPresetsButton::YPresetsButton(YPresetManager* owner, const YString& itemId, const YString& itemCaption)
    : YPresetBarItem(itemId, itemCaption), Collection(owner) {}

YPresetsButton::~YPresetsButton() {
    YPresetsButtonRecord record{nullptr, this};
    // Runs the handlers at once, while the button is still whole. The bar's handler clears the bar
    // pointer, so the base destructor that follows skips Forget.
    Destroyed.ExecuteImmediately(record);
}

YPresetsBar::YPresetsBar(YPresetManager& owner, YPresetClipboard& board)
    : collection(owner), clipboard(board) {}

YPresetsBar::~YPresetsBar() {
    // The click closures capture the bar, so they are emptied along with the back pointer; a
    // listed item clicked later then does nothing.
    for (YPresetBarItem* item : barItems) {
        item->bar = nullptr;
        item->click = nullptr;
    }
}

void YPresetsBar::AddItem(YPresetBarItem* item) {
    item->bar = this;
    barItems.push_back(item);
}

void YPresetsBar::Forget(YPresetBarItem* item) {
    // Reached from the item's base destructor, so only the address is compared and nothing of the
    // item is read. An item that isn't listed leaves the list unchanged.
    barItems.erase(std::remove(barItems.begin(), barItems.end(), item), barItems.end());
    if (item == presetsButton) presetsButton = nullptr;
}

void YPresetsBar::OnPresetsButtonDestroyed(YPresetsButtonRecord*) {
    // The editor that showed the bar is going: every item goes with it.
    for (YPresetBarItem* item : barItems) item->bar = nullptr;
    // From here on UpdatePresetCaption returns at once, because it needs this button.
    presetsButton = nullptr;
    barItems.clear();
    barItems.shrink_to_fit();
}

YPresetBarItem* YPresetsBar::MakeItem(YControl& parent, const char* id, int32_t icon, uint8_t orderKey,
                                      const char* help, std::function<bool(YControl&)> handler) {
    auto* item = new YPresetBarItem(YString::Static(id), YString());
    item->icon = icon;
    item->orderKey = orderKey;
    item->help = YString::Static(help);
    // An empty handler must not be wrapped: the closure would count as a set click and throw when
    // called. CreateRandomButton passes an empty one when not asked to connect.
    if (handler)
        item->click = [handler = std::move(handler)](YSwitchItem& clicked) {
            // The handler's result is dropped here; an item without an owner ignores the click.
            if (clicked.owner) handler(*clicked.owner);
        };
    AddItem(item);
    parent.AttachItem(item);
    return item;
}

YString YPresetsBar::CurrentCaption() const {
    YPresetManager& manager = collection;
    const YString& name = manager.GetCurrentPreset().name;
    return name.IsEmpty() ? manager.defaultCaption : name;
}

YPresetsButton* YPresetsBar::CreatePresetsBar(YControl& parent, int32_t nameMode, bool withRandom,
                                              bool withPreviousNext) {
    showPresetName = nameMode > 0;
    auto* button = new YPresetsButton(&collection, YString::Static("Presets"), YString());
    button->icon = kIconPresets;
    button->showText = false;
    // The keys rise from 156 to 159 in the order this method makes its items.
    button->orderKey = 156;
    presetsButton = button;
    AddItem(button);
    button->Destroyed.ConnectHandler(this, &YPresetsBar::OnPresetsButtonDestroyed);
    // Set before the item is attached, so its first placement already has the name and the width
    // limits of 100 to 320.
    if (showPresetName) {
        button->caption = CurrentCaption();
        button->showText = true;
        button->maximumWidth = 320;
        button->minimumWidth = 100;
    }
    button->click = [this](YSwitchItem& clicked) {
        if (clicked.owner) OnPresetsButtonClick(*clicked.owner);
    };
    parent.AttachItem(button);
    button->help = YString::Static(
        "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage "
        "available presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.");
    // Follows the newest item so that the group ends at the right one: with previous and next but
    // no random it is Next, with neither option it is the presets button itself.
    YPresetBarItem* last = button;
    if (withPreviousNext) {
        MakeItem(parent, "Previous", kIconPrevious, 157,
                 "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.",
                 [this](YControl& c) { return LoadRelativePreset(c, -1); });
        last = MakeItem(parent, "Next", kIconNext, 158,
                        "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.",
                        [this](YControl& c) { return LoadRelativePreset(c, 1); });
    }
    if (withRandom)
        last = MakeItem(parent, "Random", kIconRandomize, 159,
                        "<name><img icon=randomize> Randomize</name> button loads a random preset.",
                        [this](YControl& c) { return LoadRandomPreset(c); });
    last->groupEnd = true;
    return presetsButton;
}

YSwitchItem* YPresetsBar::CreateRandomButton(YControl& parent, bool textCaption, bool connect) {
    std::function<bool(YControl&)> handler;
    if (connect) handler = [this](YControl& c) { return OnRandomSettingsClick(c); };
    // The item shows either text or an icon: with a text caption the icon is -1 and the caption is
    // set below.
    YPresetBarItem* item = MakeItem(
        parent, "Random", textCaption ? -1 : kIconRandomize, 166,
        "<name><img icon=randomize> Random</name> button generates random settings using the existing "
        "presets.",
        std::move(handler));
    if (textCaption) item->caption = YString::Static("Random");
    item->groupEnd = true;
    return item;
}

void YPresetsBar::CreateClipboardBar(YControl& parent) {
    MakeItem(
        parent, "Copy", kIconCopy, 165,
        "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.",
        [this](YControl& c) { return ClipboardCopy(c); });
    MakeItem(
        parent, "Paste", kIconPaste, 165,
        "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.",
        [this](YControl& c) { return ClipboardPaste(c); })
        ->groupEnd = true;
}

bool YPresetsBar::LoadRelativePreset(YControl&, int32_t delta) {
    // The collection makes the preset current only when the client took it.
    if (!collection.LoadRelativePreset(delta)) return false;
    UpdatePresetCaption();
    if (closePresetWindow) closePresetWindow();
    return true;
}

bool YPresetsBar::LoadRandomPreset(YControl&) {
    // On failure the caption stays as it is and an open preset window stays open.
    if (!collection.LoadRandomPreset()) return false;
    UpdatePresetCaption();
    if (closePresetWindow) closePresetWindow();
    return true;
}

bool YPresetsBar::OnPresetsButtonClick(YControl& control) {
    if (!collection.IsInUse()) return false;
    // Ctrl is tested before the window callback, so a random load works even when no callback is
    // set.
    if (control.GetModifierKeys() & kModifierCtrl) return LoadRandomPreset(control);
    return showPresetWindow && showPresetWindow(control);
}

bool YPresetsBar::OnRandomSettingsClick(YControl& control) {
    if (!collection.IsInUse() || !generateRandomSettings) return false;
    const bool loaded = generateRandomSettings(control);
    // A mix leaves no current preset, whether it loaded or not.
    UpdatePresetCaption();
    // Only a successful mix lays the editor out again, with the minimal size computed before the
    // layout.
    if (loaded && editorControl) {
        editorControl->ComputeMinimalSize();
        editorControl->UpdateLayout();
    }
    return loaded;
}

bool YPresetsBar::ClipboardCopy(YControl& control) {
    return collection.ClipboardCopy(clipboard, (control.GetModifierKeys() & kModifierAlt) != 0);
}

bool YPresetsBar::ClipboardPaste(YControl&) {
    if (!collection.ClipboardPaste(clipboard)) return false;
    if (editorControl) {
        editorControl->ComputeMinimalSize();
        editorControl->UpdateLayout();
    }
    return true;
}

void YPresetsBar::UpdatePresetCaption() {
    if (!presetsButton || !showPresetName) return;
    presetsButton->caption = CurrentCaption();
    const bool usable = collection.IsInUse();
    // Covers every listed item, so copy, paste and the random-settings button are switched along
    // with the preset items.
    for (YPresetBarItem* item : barItems) item->enabled = usable;
    // A new name can change the button's width and shift its neighbours, so the owner arranges its
    // items before it repaints. Before the button is attached there is nothing to arrange.
    if (YControl* owner = presetsButton->owner) {
        owner->Arrange();
        owner->InvalidateControl();
    }
}
