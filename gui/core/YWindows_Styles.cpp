/*
 * Keeps the registry of styles that modules share, each counted by referenceCount and listed in
 * styles. A module gets a style from FindOrCreateStyle, which reuses one that matches its
 * settings, or from MakeStyleUnique, which splits off a copy; DropStyle gives the reference back
 * and deletes the style with the last one. Changes to the count and the list happen under the
 * registry's windows lock. The rest gives the global scale and finds and writes the settings file.
 */
#include <atomic>
#include <cmath>
#include <memory>

#include "core/YException.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

// Falls back to 1.0 without a singleton or window system, and for a zero, negative, NaN or
// infinite system scale, so callers can divide by the result.
double YWindows::GetGlobalScale() noexcept {
    YWindows* windows = Get();
    YWindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    const double scale = system ? system->GetSystemScale() : 1.0;
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

namespace {

std::atomic<YWindows::StyleMaker> styleMaker{nullptr};

} // namespace

// Returns the maker that was set before, so a caller can put it back; null returns MakeStyle to
// plain YStyleBase objects.
YWindows::StyleMaker YWindows::SetStyleMaker(StyleMaker maker) noexcept {
    return styleMaker.exchange(maker);
}

std::unique_ptr<YStyleBase> YWindows::MakeStyle() {
    const StyleMaker maker = styleMaker.load();
    return maker ? maker() : std::make_unique<YStyleBase>();
}

void YWindows::RegisterStyle(YStyleBase* style) {
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    style->referenceCount.fetch_add(1);
    styles.Add(style);
}

void YWindows::DropStyle(YStyleBase* style) {
    if (!style) return;
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    // fetch_sub gives the count before the subtraction: from 2, 1 remains and the style stays;
    // from 1, 0 remains and it is unlisted and deleted.
    if (style->referenceCount.fetch_sub(1) - 1 > 0) return;
    YGUIBasics::RemoveFirst(styles, style);
    delete style;
}

YStyleBase* YWindows::FindOrCreateStyle(YWindowsModule& module, const YXMLItem& settings) {
    // Held through search and loading, so two threads with equal settings cannot both make a
    // style. RegisterStyle and DropStyle take it again on this thread, so it has to be re-entrant.
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    for (YStyleBase* style : styles)
        if (style->MatchesSettings(settings)) {
            style->referenceCount.fetch_add(1);
            return style;
        }
    YStyleBase* made = MakeStyle().release();
    RegisterStyle(made);
    made->ownerModule = &module;
    try {
        made->LoadSettings(settings);
        made->LoadDefinition(&module);
    } catch (...) {
        DropStyle(made);
        throw;
    }
    return made;
}

YStyleBase* YWindows::MakeStyleUnique(YStyleBase* style) {
    if (!style) return nullptr;
    // Runs before the count is looked at, so windows using the style are reset even when the same
    // style comes back.
    for (int32_t i = 0; i < windows.Count(); ++i)
        if (windows[i]->GetStyle() == style) windows[i]->ResetForStyleChange();
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    if (style->referenceCount.load() < 2) return style;
    YStyleBase* clone = style->Clone().release();
    RegisterStyle(clone);
    clone->ownerModule = style->ownerModule;
    // The caller's reference moves from the shared style to the clone, which RegisterStyle has
    // already counted.
    style->referenceCount.fetch_sub(1);
    try {
        YXMLItem settings;
        style->StoreSettings(settings);
        clone->LoadSettings(settings);
        clone->LoadDefinition(style->ownerModule);
    } catch (...) {
        // The caller keeps the shared style, so its reference comes back;
        // a caller left holding a style without its reference would delete
        // it from under the other modules.
        style->referenceCount.fetch_add(1);
        DropStyle(clone);
        throw;
    }
    return clone;
}

void YWindows::UpdateStyle(YStyleBase* style) noexcept {
    // Lowered while the windows are updated and raised by the same amount afterwards; the two must
    // stay paired.
    MessagePumpPermission().fetch_sub(1);
    GuardBorder("YWindows::UpdateStyle", [&] {
        for (int32_t i = 0; i < windows.Count(); ++i) {
            YControl* window = windows[i];
            if (window->GetStyle() == style)
                window->InvalidateMinimalSize();
            else
                window->UpdateLayout();
        }
    });
    MessagePumpPermission().fetch_add(1);
}

YString YWindows::GetStyleSettingsPath(const YWindowsModule& module, bool perProduct) {
    const YString name = YString::Static("StyleSettingsV13.cfg");
    return perProduct ? YModule::GetDataPath_File_User(module, name, false)
                      : YModule::GetDataPath_File_User(name, false);
}

void YWindows::SaveStyleSettings(YWindowsModule& module, int32_t perProduct) {
    // A negative perProduct follows the module's own setting, 0 picks the common file, and other
    // values the module's file.
    const bool own = perProduct < 0 ? module.perProductStyleSettings : perProduct != 0;
    YXMLItem item;
    module.StoreStyleConfiguration(item);
    YXMLDocument::SaveToTextFile(item, GetStyleSettingsPath(module, own), false);
}
