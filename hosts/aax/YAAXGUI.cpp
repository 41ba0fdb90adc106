/*
 * Shows the plug-in's editor inside the window an AAX host supplies. Creating the contents links
 * the view to its adapter and builds the editor window; opening the container embeds that window,
 * and the host's timer then drives it. Either the view or the adapter may go first, and whichever
 * does ends the link, so a null adapter means there is nothing left to undo.
 */
#include "hosts/aax/YAAXGUI.h"

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindowsModule.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "io/module/YModule.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

namespace {

YWindowsModule* ProductModule() {
    return dynamic_cast<YWindowsModule*>(
        YModuleRegistry::Find(YString::Static(YProductIdentity::kProductName)));
}

} // namespace

YAAXGUI::YAAXGUI() = default;

YAAXGUI::~YAAXGUI() {
    GuardBorder("YAAXGUI::~YAAXGUI", [&] {
        if (!adapter) return;
        adapter->UnregisterView(this);
        // The window was built on the adapter's plug-in, so it goes before the link is dropped.
        window.reset();
        adapter = nullptr;
    });
}

// Clearing the pointer makes the destructor skip UnregisterView on an adapter that is gone.
void YAAXGUI::AdapterGone() noexcept {
    GuardBorder("YAAXGUI::AdapterGone", [&] { window.reset(); });
    adapter = nullptr;
}

aax::Result YAAXGUI::GetViewSize(aax::Point* size) const {
    if (!size) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAAXGUI::GetViewSize", aax::AAX_ERROR_NULL_OBJECT, [&] {
        if (!adapter || !window || !window->Exists()) return aax::AAX_ERROR_NULL_OBJECT;
        const YPoint shown = window->GetHostSize();
        size->vert = float(shown.y);
        size->horz = float(shown.x);
        return aax::AAX_SUCCESS;
    });
}

aax::Result YAAXGUI::TimerWakeup() {
    GuardBorder("YAAXGUI::TimerWakeup", [&] {
        if (window && window->Exists()) YPluginEditorWindow::RunGUI();
    });
    return aax::AAX_SUCCESS;
}

void YAAXGUI::CreateViewContents() {
    GuardBorder("YAAXGUI::CreateViewContents", [&] {
        // A repeated call keeps the existing window; CreateViewContainer relies on this.
        if (adapter) return;
        auto* owner = dynamic_cast<YAudioPluginAAXAdapter*>(GetEffectParameters());
        if (!owner) return;
        adapter = owner;
        adapter->RegisterView(this);
        window = std::make_unique<YPluginEditorWindow>(
            ProductModule(), dynamic_cast<YPluginEditorSource*>(adapter->GetPlugin()));
        window->Create();
    });
}

void YAAXGUI::CreateViewContainer() {
    GuardBorder("YAAXGUI::CreateViewContainer", [&] {
        CreateViewContents();
        aax::IViewContainer* container = GetViewContainer();
        if (!adapter || !window || !container) return;
        if (container->GetType() != int32_t(aax::ViewContainerType::kX11Window)) return;
        // The pointer's value is itself the X11 window id and is never dereferenced.
        const auto hostWindow = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(container->GetPtr()));
        if (!hostWindow || !window->Create()) return;
        // Embedding sizes the window: no size request goes to the host meanwhile.
        YBusyFlagGuard guard(adapter->ResizeGuard());
        // The guard lasts to the end of this scope, so attaching must stay inside it.
        window->Attach(hostWindow);
    });
}

// Detaches but keeps the window and adapter, so a reopened container can embed the same editor.
void YAAXGUI::DeleteViewContainer() {
    GuardBorder("YAAXGUI::DeleteViewContainer", [&] {
        if (adapter && window && window->Exists()) window->Detach();
    });
}

// Ensures the module first, because ProductModule only looks it up.
YAAXGUI* YAAXDispatchCreateGUI(const char* productName) {
    return GuardBorder("YAAXGUI::Create", static_cast<YAAXGUI*>(nullptr), [&] {
        YModuleRegistry::EnsureModule(YString::ConstructAnsi(productName ? productName : ""));
        return new YAAXGUI;
    });
}
