/*
 * Shows the plug-in's editor inside a host window and reports its size as a VST2 rectangle.
 * GetRect and Open both set the plug-in as the window's source before creating the window, and
 * Open then attaches it to the host's. Open and ChangeEditorSize share one guard, so size requests
 * cannot nest.
 */
#include "hosts/vst2/YVST2Editor.h"

#include <algorithm>

#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YModule.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "product/YProductIdentity.h"

namespace {

YWindowsModule* ProductModule() {
    // Null when the module registered under the product name is of another type.
    return dynamic_cast<YWindowsModule*>(
        YModuleRegistry::Find(YString::Static(YProductIdentity::kProductName)));
}

int16_t HostSide(int32_t pixels) noexcept {
    // The rectangle's sides are 16 bits wide, so 40000 becomes 32767 instead of wrapping to a
    // negative number; 4 or less becomes 0.
    return pixels <= 4 ? int16_t(0) : int16_t(std::min(pixels, 32767));
}

// The plug-in of the effect as its editor sees it, or null.
YPluginEditorSource* SourceOf(YVST2Effect& effect) {
    const YAudioPluginInterface* adapter = dynamic_cast<YAudioPluginInterface*>(&effect);
    return adapter ? dynamic_cast<YPluginEditorSource*>(adapter->GetPlugin()) : nullptr;
}

} // namespace

YVST2Editor::YVST2Editor(YVST2Effect& owner) : effect(owner), window(ProductModule()) {}

bool YVST2Editor::GetRect(vst2::ERect** out) {
    if (!out) return false;
    return GuardBorder("YAudioPluginVSTAdapter::YEditor::getRect", false, [&] {
        window.SetSource(SourceOf(effect));
        if (!window.Create()) return false;
        const YPoint size = window.GetHostSize();
        // ERect runs top, left, bottom, right, so the height comes before the width: 800 by 600
        // gives {0, 0, 600, 800}. The host gets a pointer to this member, which the next GetRect
        // overwrites.
        rect = {0, 0, HostSide(size.y), HostSide(size.x)};
        *out = &rect;
        return true;
    });
}

bool YVST2Editor::Open(void* parent) {
    return GuardBorder("YAudioPluginVSTAdapter::YEditor::open", false, [&] {
        // The host passes its X11 window id in the pointer argument; it is a number, not an
        // address to read.
        hostWindow = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
        window.SetSource(SourceOf(effect));
        if (!hostWindow || !window.Create()) return false;
        // Taken just before Attach, so a size request raised while attaching finds the guard held
        // and returns 0.
        YBusyFlagGuard guard(resizeGuard);
        return window.Attach(hostWindow);
    });
}

void YVST2Editor::Close() {
    GuardBorder("YAudioPluginVSTAdapter::YEditor::close", [&] {
        if (window.Exists()) window.Detach();
    });
}

void YVST2Editor::Idle() {
    GuardBorder("YAudioPluginVSTAdapter::YEditor::idle", [] { YPluginEditorWindow::RunGUI(); });
}

bool YVST2Editor::Key(char16_t character, int32_t virtualKey, bool down) {
    if (!window.Exists()) return false;
    return window.SendHostKey(character, virtualKey, down);
}

int32_t YVST2Editor::ChangeEditorSize(int32_t width, int32_t height) {
    if (!window.Exists() || !window.IsAttached()) return 0;
    YBusyFlagGuard guard(resizeGuard);
    // A host may cause another size request while it handles audioMasterSizeWindow; that inner
    // call ends here.
    if (!guard.Taken()) return 0;
    // Only the host resizes its windows; one that refuses keeps its size.
    if (effect.CallHost(vst2::audioMasterSizeWindow, width, height) == 0) return 0;
    window.SetSize(width, height);
    return 1;
}
