#include "editor/YPluginEditorWindow.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/YException.h"
#include "editor/YEditorServices.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginStatusControl.h"
#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YWarningBox.h"
#include "platform/X11Display.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginConfiguration.h"
#include "plugin/core/YPluginContext.h"

namespace {

// The editor of a window without a plug-in source: a plain background.
class YPlainEditorRoot : public YControl {
public:
    static constexpr uint32_t kBackground = 0xFF2B2F36;

    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, kBackground, YMixingMode::Copy);
    }
    void AdjustMinimalSize(YPoint& size) override {
        size = {std::max(size.x, YPluginEditorWindow::kMinimalWidth),
                std::max(size.y, YPluginEditorWindow::kMinimalHeight)};
    }
};

// Whether the GUI's X server went away: the editor then opens no more.
bool ConnectionLost() noexcept {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return system && system->IsConnectionLost();
}

// The same, with a round trip first: a server that went while no window of
// the editor was open (so that nothing met the broken connection) is found
// before an editor is built for it. The first time says so.
bool ConnectionFoundLost() noexcept {
    if (!ConnectionLost())
        if (X11Display* display = X11Display::Current()) display->Sync();
    if (!ConnectionLost()) return false;
    static bool said = false;
    if (!std::exchange(said, true))
        GuardBorder("YPluginEditorWindow::Create", [] {
            ShowWarningBox(
                YString::Static("The editor cannot open: the connection to the X server (the display) is "
                                "lost. Audio goes on; the editor opens again in a new session."));
        });
    return true;
}

// Passes the window system's tick to the plug-ins' status controls while
// any editor window is open in a host: one connection for all of them, so
// that each control hears each tick once.
class YPluginTickForwarder : public YEventReceiver {
public:
    static YPluginTickForwarder& Get() {
        static YPluginTickForwarder forwarder;
        return forwarder;
    }
    void Acquire() {
        ++users;
        // The window system may have been made anew since the last editor.
        if (YWindows* windows = YWindows::Get()) {
            windows->timerEvent.Disconnect(this);
            windows->timerEvent.ConnectHandler(this, &YPluginTickForwarder::OnTick);
        }
    }
    void Release() noexcept {
        if (users > 0 && --users == 0)
            if (YWindows* windows = YWindows::Get()) windows->timerEvent.Disconnect(this);
    }

private:
    void OnTick(YTimerRecord* record) {
        YGUITickRecord tick;
        tick.postedTo = record ? record->postedTo : nullptr;
        YPluginGUITick::TickEvent().ExecuteImmediately(tick);
    }
    int32_t users = 0;
};

// The editor window as the plug-in core sizes it; a size set here also goes
// to the host through the status control.
class YEditorWindowLink : public YEditorWindow {
public:
    YEditorWindowLink(YPluginEditorWindow& window, YPluginStatusControl* status) noexcept
        : window(window), status(status) {}
    double GetScaleFactor() const override {
        return window.GetRoot() ? YWindowSystem::ScaleOf(*window.GetRoot()) : 1.0;
    }
    int32_t GetWidth() const override { return window.GetHostSize().x; }
    int32_t GetHeight() const override { return window.GetHostSize().y; }
    int32_t GetWorkAreaWidth() const override { return WorkArea().x; }
    int32_t GetWorkAreaHeight() const override { return WorkArea().y; }
    void SetSize(int32_t width, int32_t height) override {
        window.SetSize(width, height);
        const YPoint size = window.GetHostSize();
        if (status) status->OnEditorSizeChanged(size.x, size.y);
    }
    // A size set from the plug-in is not grown back to the minimal one.
    void ClearFlags(uint8_t mask) override {
        if ((mask & kSizeFlag) && window.GetRoot()) window.GetRoot()->Clear(YControlFlag::GrowToMinimal);
    }

private:
    YPoint WorkArea() const {
        YControl* root = window.GetRoot();
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        const YRect rect = root && system ? system->GetMonitorWorkArea(*root) : YRect{};
        const YPoint area{int32_t(rect.Width()), int32_t(rect.Height())};
        // Without a monitor to ask, the window keeps any size.
        return {area.x > 0 ? area.x : INT32_MAX, area.y > 0 ? area.y : INT32_MAX};
    }
    YPluginEditorWindow& window;
    YPluginStatusControl* status;
};

} // namespace

YPluginEditorWindow::~YPluginEditorWindow() {
    X11ServerLossScope serverLoss;
    GuardBorder("YPluginEditorWindow::~YPluginEditorWindow", [&] {
        if (attached) Detach();
        if (!root) return;
        if (YAudioPlugin* plugin = source ? source->GetEditorPlugin() : nullptr) plugin->BeforeEditorClose();
        root.reset();
    });
}

bool YPluginEditorWindow::Create() {
    X11ServerLossScope serverLoss;
    if (ConnectionFoundLost()) return false;
    if (root) return ShowEditorWindow(false);
    if (!module) return false;
    return GuardBorder("YPluginEditorWindow::Create", false, [&] {
        if (source) {
            if (!source->SetupEditorResources(*module)) return false;
        } else {
            module->InitializeGUI();
        }
        InstallEditorServices();
        std::unique_ptr<YControl> made;
        if (source) {
            try {
                source->PrepareEditorImages();
                auto panel = std::make_unique<YPluginEditorPanel>(module->GetContextControl(),
                                                                  YString::Static("Editor"), *source);
                if (source->GetGUIDescription())
                    panel->LoadGUIDescription();
                else
                    panel->LoadBackground(YString::Static("plugin"));
                made = std::move(panel);
            } catch (const YException&) {
                // Contents that cannot be built leave the editor closed; the
                // next request tries again.
                return false;
            }
        } else {
            made = std::make_unique<YPlainEditorRoot>(module->GetContextControl(), YString::Static("Editor"));
            made->size = {kPlainEditorWidth, kPlainEditorHeight};
        }
        made->Clear(YControlFlag::GrowToMinimal);
        // The editor lives in the host's window: the host places it, and its
        // place is not the editor's to keep.
        made->Clear(YControlFlag::MoveToScreenCenter);
        made->Clear(YControlFlag::AutoSaveState);
        // Only the host closes its window: closed on Escape, the editor left
        // the host's window blank (a host that only hides it never asks for
        // a new one).
        made->Clear(YControlFlag::CloseOnEscape);
        root = std::move(made);
        // Sized before its native window is made, so that every drawing
        // path starts at the editor's size.
        if (YPluginEditorPanel* panel = GetPanel()) panel->ApplyFirstSize();
        FitToScreen();
        return ShowEditorWindow(false);
    });
}

void YPluginEditorWindow::FitToScreen() {
    // A child plug-in's editor lives inside its parent's, which is fitted.
    YAudioPlugin* plugin = source ? source->GetEditorPlugin() : nullptr;
    if (!plugin || plugin->GetParent() || !module->fitToScreen) return;
    module->fitFlag = 1;
    // The height keeps room for the host's own bars around the editor.
    if (YPluginConfiguration::AllowsStyleChangeToFit())
        module->EnsureWindowFitsTheScreen(*root, true, {0, 50});
}

bool YPluginEditorWindow::ShowEditorWindow(bool topLevel) {
    X11ServerLossScope serverLoss;
    if (!root || ConnectionLost()) return false;
    if (!root->Has(YControlFlag::HasNativeWindow)) root->RecreateNativeWindow(topLevel, !topLevel);
    return root->Has(YControlFlag::HasNativeWindow);
}

bool YPluginEditorWindow::HasNativeWindow() const noexcept {
    return root && root->Has(YControlFlag::HasNativeWindow);
}

YPluginEditorPanel* YPluginEditorWindow::GetPanel() const noexcept {
    return dynamic_cast<YPluginEditorPanel*>(root.get());
}

bool YPluginEditorWindow::Attach(unsigned long hostWindow) {
    X11ServerLossScope serverLoss;
    if (!root || ConnectionLost()) return false;
    if (!ShowEditorWindow(false)) return false;
    root->HideWindow();
    if (!root->SetHostParent(hostWindow)) return false;
    attached = true;
    root->ShowWindow();
    MarkShown(true);
    RunGUI();
    return true;
}

void YPluginEditorWindow::MarkShown(bool shown) noexcept {
    YAudioPlugin* plugin = source ? source->GetEditorPlugin() : nullptr;
    if (!plugin || shown == markedShown) return;
    markedShown = shown;
    YPluginEditorState& state = plugin->GetEditor().GetEditorState();
    // A host may hold several views of one plug-in: the editor counts as
    // shown until the last of them closes.
    state.shownWindows += shown ? 1 : -1;
    const bool any = state.shownWindows > 0;
    if (shown) {
        GuardBorder("YPluginEditorWindow::MarkShown", [&] {
            // The product's panel is the status control; other editors get a plain one.
            YPluginStatusControl* status = GetPanel();
            if (!status) {
                statusControl =
                    std::make_unique<YPluginStatusControl>(nullptr, YString(), &plugin->GetEditor());
                status = statusControl.get();
            }
            windowLink = std::make_unique<YEditorWindowLink>(*this, status);
            state.window = windowLink.get();
            YPluginTickForwarder::Get().Acquire();
        });
    } else {
        YPluginTickForwarder::Get().Release();
        if (state.window == windowLink.get()) state.window = nullptr;
        windowLink.reset();
        statusControl.reset();
    }
    state.guiShown.store(any);
    plugin->FirstContext().editorShown.store(any ? 1 : 0);
}

void YPluginEditorWindow::Detach() {
    X11ServerLossScope serverLoss;
    if (!root) return;
    attached = false;
    MarkShown(false);
    if (root->Has(YControlFlag::HasNativeWindow)) {
        GuardBorder("YPluginEditorWindow::Detach", [&] {
            if (YAudioPlugin* plugin = source ? source->GetEditorPlugin() : nullptr)
                plugin->BeforeEditorClose();
            root->OnRootWindowClosing();
        });
        root->HideWindow();
        root->SetHostParent(0);
        root->DestroyNativeWindow();
    }
    RunGUI();
}

YPoint YPluginEditorWindow::GetHostSize() const noexcept {
    return root ? root->GetEffectiveSize() : YPoint{};
}

YPoint YPluginEditorWindow::GetMinimalSize() const noexcept {
    if (!root) return {};
    if (GetPanel()) return {std::max(root->minimalSize.x, 1), std::max(root->minimalSize.y, 1)};
    return {std::max(root->minimalSize.x, kMinimalWidth), std::max(root->minimalSize.y, kMinimalHeight)};
}

YPoint YPluginEditorWindow::ConstrainSize(YPoint proposed) const noexcept {
    const YPoint minimal = GetMinimalSize();
    const YPoint atLeast{std::max(proposed.x, minimal.x), std::max(proposed.y, minimal.y)};
    const YPluginEditorPanel* panel = GetPanel();
    if (!panel) return atLeast;
    const YPoint fitted = panel->FitSizeToAspect(atLeast);
    return {std::max(fitted.x, minimal.x), std::max(fitted.y, minimal.y)};
}

void YPluginEditorWindow::SetSize(int32_t width, int32_t height) {
    X11ServerLossScope serverLoss;
    if (!root) return;
    const YPoint size = ConstrainSize({width, height});
    root->SetSize(size.x, size.y);
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (system && root->Has(YControlFlag::HasNativeWindow))
        system->SetSize(*root, {0, 0, size.x - 1, size.y - 1});
    root->InvalidateControl();
}

void YPluginEditorWindow::SetContentScale(double factor) {
    X11ServerLossScope serverLoss;
    if (!root) return;
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem()) system->SetHostScale(*root, factor);
}

int32_t YPluginEditorWindow::KeyCodeOfVirtualKey(int32_t virtualKey) noexcept {
    switch (virtualKey) {
    case 1:
        return 8;
    case 2:
        return 9;
    case 4:
    case 19:
        return 13;
    case 6:
        return 27;
    case 7:
        return 32;
    case 8:
    case 16:
        return 34;
    case 9:
        return 35;
    case 10:
        return 36;
    case 11:
        return 37;
    case 12:
        return 38;
    case 13:
        return 39;
    case 14:
        return 40;
    case 15:
        return 33;
    case 18:
        return 42;
    case 21:
        return 45;
    case 22:
        return 46;
    case 23:
        return 47;
    default:
        return 0;
    }
}

bool YPluginEditorWindow::SendHostKey(char16_t character, int32_t virtualKey, bool down) {
    X11ServerLossScope serverLoss;
    if (!root) return false;
    return GuardBorder("ProcessVSTKeyDown", false, [&] {
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        const uint8_t modifiers = system ? system->GetModifierKeys() : 0;
        const YPoint at = system ? system->GetCursorClientPos(*root) : YPoint{};
        int32_t keyCode = 0;
        bool used = false;
        if (character == 13 || character == 8) {
            keyCode = character;
        } else {
            if (character == 0) {
                keyCode = KeyCodeOfVirtualKey(virtualKey);
                if (keyCode == 0) return false;
                if (keyCode == 32) character = 32;
            }
            if (character != 0) {
                static constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
                const bool shift = (modifiers & kModifierShift) != 0;
                if (shift && character >= u'a' && character <= u'z')
                    character = char16_t(character - 32);
                else if (shift && character >= u'0' && character <= u'9')
                    character = kShiftedDigits[character - u'0'];
                else if (!shift && character >= u'A' && character <= u'Z')
                    character = char16_t(character + 32);
                if (down) {
                    YInputEvent input;
                    input.Control = root.get();
                    input.Type = kChar;
                    input.X = at.x;
                    input.Y = at.y;
                    input.Modifiers = modifiers;
                    input.Character = character;
                    used = root->DispatchEvent(input) != 0;
                }
                char16_t upper =
                    character >= u'a' && character <= u'z' ? char16_t(character - 32) : character;
                if (!((upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9'))) return used;
                keyCode = upper;
            }
        }
        YInputEvent key;
        key.Control = root.get();
        key.Type = down ? kKeyDown : kKeyUp;
        key.X = at.x;
        key.Y = at.y;
        key.Modifiers = modifiers;
        key.KeyCode = keyCode;
        return root->DispatchEvent(key) != 0 || used;
    });
}

void YPluginEditorWindow::RunGUI() {
    X11ServerLossScope serverLoss;
    GuardBorder("YPluginEditorWindow::RunGUI", [] {
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        if (system) system->ProcessMessages();
        YTimerHub::Get().Run();
        if (system) system->ProcessMessages();
    });
}

int YPluginEditorWindow::GetConnectionFd() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return system ? system->GetConnectionFd() : -1;
}
