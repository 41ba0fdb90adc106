#pragma once
#include <memory>

#include "hosts/aax/YAAXInterfaces.h"

class YAudioPluginAAXAdapter;
class YPluginEditorWindow;

// The AAX editor view: the plug-in's editor window, embedded into the X11
// window of the host's view container. The view finds its adapter when the
// host hands over the effect (CreateViewContents) and registers there, so
// that the adapter's gestures and size requests reach the container; the
// contents stay while the host takes the view out of its container and go
// with the view. Without an X server the view has no contents and answers
// no size. Threads: the host's main thread, which is the GUI thread.
class YAAXGUI final : public aax::EffectGUI {
public:
    YAAXGUI();
    ~YAAXGUI() override;

    // Height and width of the editor as offered to hosts;
    // AAX_ERROR_NULL_OBJECT before the view has its adapter or contents.
    aax::Result GetViewSize(aax::Point* size) const override;
    // No Linux host has a run loop to give the editor: the host's view
    // timer runs its GUI.
    aax::Result TimerWakeup() override;

    YAudioPluginAAXAdapter* GetAdapter() const noexcept { return adapter; }
    // The editor window, null before the view has its adapter.
    YPluginEditorWindow* GetWindow() const noexcept { return window.get(); }
    aax::IViewContainer* GetContainer() const noexcept { return GetViewContainer(); }
    // The adapter is going: the contents go with its plug-in.
    void AdapterGone() noexcept;

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    YAudioPluginAAXAdapter* adapter = nullptr;
    std::unique_ptr<YPluginEditorWindow> window;
};

// The framework's GUI creation entry (8-bit text): a new view without an
// adapter, or null.
YAAXGUI* YAAXDispatchCreateGUI(const char* productName);
