/*
 * Ties a module to the YWindows singleton by a counted reference and makes its context control on
 * demand. The constructor takes the reference, InitializeGUI needs the singleton to exist, and the
 * destructor gives the reference back last.
 */
#include "gui/YWindowsModule.h"

#include <atomic>

#include "core/YException.h"
#include "gui/YControl.h"
#include "gui/YWindowSystem.h"
#include "gui/YWindows.h"
#include "io/module/YWarningBox.h"

namespace {
// A host that asks again and again for an editor that cannot open is told once.
std::atomic<bool> failureReported{false};
} // namespace

YWindowsModule::YWindowsModule() {
    YWindows::AddModuleReference();
}

YWindowsModule::~YWindowsModule() {
    // The context control goes first, while the module still holds its reference to the singleton.
    CloseYWindows();
    YWindows::ReleaseModuleReference();
}

void YWindowsModule::InitializeGUI(YWindowSystem* windowSystem) {
    try {
        YWindows* windows = YWindows::Get();
        if (!windows) ThrowYException(YString::Static("The GUI singleton does not exist."));
        windows->SetWindowSystem(windowSystem);
        if (!contextControl) {
            contextControl = std::make_unique<YControl>(nullptr, YString::Static("Context"));
            contextControl->SetModule(this);
            contextControl->Set(YControlFlag::ContextRecord);
        }
    } catch (const YException& error) {
        // The exchange sets the flag and reads its old value in one step, so of several failing
        // threads just one shows the box.
        if (!failureReported.exchange(true)) {
            YString text = YString::Static("Could not initialize the GUI subsystem.\n\nError: ");
            text.Append(error.GetMessage());
            ShowWarningBoxRef(text);
        }
        // Drops a control that was only partly set up, so a later call starts afresh.
        contextControl.reset();
        throw;
    }
}

void YWindowsModule::CloseYWindows() noexcept {
    GuardBorder("YWindowsModule::CloseYWindows", [&] { contextControl.reset(); });
}
