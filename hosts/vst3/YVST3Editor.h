#pragma once
#include <atomic>
#include <cstdint>

#include "editor/YPluginEditorWindow.h"
#include "hosts/vst3/YVST3Interfaces.h"

class YAudioPluginVST3Adapter;
class YVST3Editor;

// The VST3 plug-in view of the adapter: embeds the plug-in's editor window
// into the host's X11 window ("X11EmbedWindowID"), reports and negotiates
// its size and content scale, passes keys on and tells the host which
// parameter lies under a point. It does not own the editor window, which
// belongs to the adapter's editor and survives closing and reopening views.
// The view deletes itself with its last reference; an adapter that goes
// first leaves it answering neutrally.
// Threads: the host's UI thread; addRef and release from any thread.
class YVST3EditorView final : public vst3::IPlugView,
                              public vst3::IPlugViewContentScaleSupport,
                              public vst3::IParameterFinder {
public:
    explicit YVST3EditorView(YVST3Editor* editor) noexcept : editor(editor) {}
    YVST3EditorView(const YVST3EditorView&) = delete;
    YVST3EditorView& operator=(const YVST3EditorView&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult onFocus(vst3::TBool) override { return vst3::kResultFalse; }
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override { return vst3::kResultOk; }
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;
    vst3::tresult setContentScaleFactor(float factor) override;
    vst3::tresult findParameter(int32_t xPos, int32_t yPos, vst3::ParamID& resultTag) override;

    // The adapter's editor goes: the view answers neutrally from now on.
    void Orphan() noexcept { editor = nullptr; }

private:
    ~YVST3EditorView();

    std::atomic<uint32_t> referenceCount{1};
    YVST3Editor* editor;
};

// The timer and file-descriptor handler that the editor registers on the
// host's run loop: both run the GUI (X events, timers, paints).
class YVST3RunLoopHandler final : public vst3::Linux::ITimerHandler, public vst3::Linux::IEventHandler {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references; }
    // Deletes the handler with its last reference.
    uint32_t release() override;
    void onTimer() override;
    void onFDIsSet(vst3::Linux::FileDescriptor fd) override;

private:
    std::atomic<uint32_t> references{1};
};

// The GUI's driver on the run loop of the factory's host context, so that
// the GUI's timers (its tick among them) run while no editor is open: a
// timer registered when the host gives the context, taken off when it gives
// another one or the factory goes.
// Threads: the host's UI thread.
class YVST3ContextRunLoop {
public:
    static constexpr vst3::Linux::TimerInterval kTimerInterval = 10;

    // Registers on the context's run loop (none: only detaches); a run loop
    // that refuses the timer is reported.
    static void Attach(vst3::FUnknown* context);
    static void Detach() noexcept;
    // The run loop in use with one more reference, or null.
    static vst3::Linux::IRunLoop* Acquire() noexcept;
};

// The editor side of the VST3 adapter: the plug-in's editor window, the view
// the host holds, its plug frame, the host's run loop with the GUI's handler
// on it, and the flags that keep size requests from echoing between host and
// plug-in.
// Threads: the host's UI thread.
class YVST3Editor {
public:
    // The interval of the run-loop timer that drives the GUI's timers.
    static constexpr vst3::Linux::TimerInterval kTimerInterval = 10;

    explicit YVST3Editor(YAudioPluginVST3Adapter& adapter);
    ~YVST3Editor();
    YVST3Editor(const YVST3Editor&) = delete;
    YVST3Editor& operator=(const YVST3Editor&) = delete;

    // createView: a view for "editor" when the GUI can start, else null.
    vst3::IPlugView* CreateView(vst3::FIDString name);
    void ViewGone(YVST3EditorView* view) noexcept;
    // The plug-in's request for another editor size; true when handled.
    bool ChangeEditorSize(int32_t width, int32_t height);

    YAudioPluginVST3Adapter& GetAdapter() noexcept { return adapter; }
    YPluginEditorWindow& GetWindow() noexcept { return window; }
    vst3::IPlugFrame* GetFrame() const noexcept { return frame; }
    void SetFrame(vst3::IPlugFrame* newFrame);
    // Whether the run loop took the handler (after attached).
    bool IsDrivenByRunLoop() const noexcept { return runLoop != nullptr; }

    // The view's operations that need the editor's state.
    vst3::tresult Attach(void* parent, vst3::FIDString type);
    vst3::tresult Remove();
    vst3::tresult ApplyHostSize(const vst3::ViewRect& rect);
    vst3::tresult SetContentScale(YVST3EditorView* view, float factor);
    vst3::tresult FindParameter(int32_t x, int32_t y, vst3::ParamID& id);

private:
    // Registers the handler on the factory's host context's run loop, else
    // the component's host context's, else the frame's; a run loop that
    // refuses it is reported.
    void RegisterOnRunLoop();
    void UnregisterFromRunLoop() noexcept;

    YAudioPluginVST3Adapter& adapter;
    YPluginEditorWindow window;
    YVST3EditorView* view = nullptr;
    vst3::IPlugFrame* frame = nullptr;
    vst3::Linux::IRunLoop* runLoop = nullptr;
    YVST3RunLoopHandler* handler = nullptr;
    bool handlerOnFd = false;
    std::atomic<int32_t> guiBusy{0};
    bool hostResizeEnabled = true;
    bool hostResizeInProgress = false;
};
