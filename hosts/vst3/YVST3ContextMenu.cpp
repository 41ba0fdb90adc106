// The host's parameter context menu: the plug-in's items in the menu of a
// host that offers one (IComponentHandler3), and their commands.
#include "hosts/vst3/YVST3ContextMenu.h"

#include "core/YException.h"
#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Editor.h"
#include "hosts/vst3/YVST3Strings.h"
#include "io/module/YProcessSettings.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YParameterMenu.h"
#include "plugin/core/YPluginAutomation.h"

// The FUnknown answer and the IContextMenuTarget answer are the same pointer, so a host can
// compare identities. The object is also cleared on kNoInterface.
vst3::tresult YPluginContextMenuTarget::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    if (!vst3::SameUid(iid, vst3::IContextMenuTarget::iid) && !vst3::SameUid(iid, vst3::FUnknown::iid))
        return vst3::kNoInterface;
    *object = static_cast<vst3::IContextMenuTarget*>(this);
    // The pointer handed out carries a reference that the caller has to release.
    addRef();
    return vst3::kResultOk;
}

uint32_t YPluginContextMenuTarget::addRef() {
    return referenceCount.fetch_add(1) + 1;
}

uint32_t YPluginContextMenuTarget::release() {
    const uint32_t left = referenceCount.fetch_sub(1) - 1;
    // The destructor is private, so the last release is the one way this object ends.
    if (left == 0) delete this;
    return left;
}

// The tag is the command number OpenHostParameterMenu stored in the item's entry. The answer is
// kResultOk even when the adapter has no plug-in.
vst3::tresult YPluginContextMenuTarget::executeMenuItem(int32_t tag) {
    GuardBorder("YPluginContextMenuTarget::executeMenuItem", [&] {
        if (YAudioPlugin* plugin = adapter.GetPlugin())
            plugin->GetEditor().ExecuteParameterMenuCommand(index, tag);
    });
    return vst3::kResultOk;
}

bool YAudioPluginVST3Adapter::OpenHostParameterMenu(int32_t index, const YTouchGesture& gesture) {
    YAudioPlugin* plugin = GetPlugin();
    vst3::IComponentHandler* handler = GetComponentHandler();
    vst3::IPlugView* view = editor ? editor->GetAnyView() : nullptr;
    if (!plugin || !handler || !view || YProcessSettings::Get().hostIsBitwig.load()) return false;
    // The index is also used as the VST3 parameter ID below, so it has to lie within the host's
    // parameter table.
    if (index < 0 || index >= plugin->GetHostTable().GetHostParameterCount()) return false;
    // A middle press always; a right press when its modifiers agree with the
    // GUI's right-click option, as the controls' own menu reads it.
    constexpr uint8_t held = YTouchGesture::kControl | YTouchGesture::kAlt | YTouchGesture::kShift;
    // With swapRightClick off, a plain right press passes and Ctrl plus right is refused; with it
    // on, the two change places.
    const bool anyHeld = (gesture.modifiers & held) != 0;
    if (gesture.button != 2 && anyHeld != YWindows::GetGlobalSettings().swapRightClick) return false;
    void* found = nullptr;
    if (handler->queryInterface(vst3::IComponentHandler3::iid.data(), &found) != vst3::kResultOk || !found)
        return false;
    // The query returned a reference, so each exit from here on releases handler3.
    auto* handler3 = static_cast<vst3::IComponentHandler3*>(found);
    const vst3::ParamID id = vst3::ParamID(index);
    vst3::IContextMenu* menu = handler3->createContextMenu(view, &id);
    if (!menu) {
        handler3->release();
        return false;
    }
    // The target starts with one reference, held here while the items are added.
    auto* target = new YPluginContextMenuTarget(*this, index);
    YArray<YParameterMenuItem> items;
    plugin->GetEditor().GetParameterMenuItems(index, items);
    for (int32_t i = 0; i < items.Count(); ++i) {
        const YParameterMenuItem& item = items[i];
        vst3::IContextMenuItem entry{};
        // A negative command marks a separator. Its name and tag stay zero from the entry's
        // initialisation.
        if (item.command < 0) {
            entry.flags = vst3::IContextMenuItem::kIsSeparator;
        } else {
            YString text = item.text;
            CopyVST3Text(entry.name, 128, std::u16string_view(text.c_str(), size_t(text.Length())));
            entry.tag = item.command;
        }
        menu->addItem(entry, target);
    }
    // Given up before the popup: from here the menu's items keep the target alive, for as long as
    // the host needs it. If there were no items, this deletes it.
    target->release();
    menu->popup(gesture.x, gesture.y);
    menu->release();
    handler3->release();
    return true;
}
