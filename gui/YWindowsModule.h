#pragma once
#include <memory>

#include "io/module/YModule.h"

class YControl;
class YWindowSystem;

// A module with GUI objects: it holds a reference to the YWindows singleton
// for as long as it lives, and, once an editor asks for it, the window system
// (process-wide) and its context control, the parent through which a control
// becomes a window of its own.
// Threads: construction and destruction on any host thread; InitializeGUI
// and CloseYWindows on the GUI thread.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    // Installs the window system (the given one or a new one) and makes the
    // context control; later calls change nothing. A failure shows "Could not
    // initialize the GUI subsystem." with the reason in the warning box (the
    // first time in the process only), drops the context control and throws
    // again.
    void InitializeGUI(YWindowSystem* windowSystem = nullptr);
    // Deletes the context control. Never throws.
    void CloseYWindows() noexcept;
    YControl* GetContextControl() const noexcept { return contextControl.get(); }

private:
    std::unique_ptr<YControl> contextControl;
};
