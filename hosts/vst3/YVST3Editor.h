#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/YPluginEditorWindow.h"
#include "hosts/vst3/YVST3Interfaces.h"

class YAudioPluginVST3Adapter;
class YVST3Editor;

class YVST3RunLoopHandler;

// A VST3 plug-in view of the adapter: embeds an editor window into the
// host's X11 window ("X11EmbedWindowID"), reports and negotiates its size
// and content scale, passes keys on and tells the host which parameter lies
// under a point. Every view the host asks for has an editor window of its
// own, lent by the adapter's editor, which keeps the window for the next
// view when this one goes; and its own plug frame, run-loop handler and
// flags that keep size requests from echoing between host and plug-in.
// The view deletes itself with its last reference; an adapter that goes
// first leaves it answering neutrally.
// Threads: the host's UI thread; addRef and release from any thread.
class YVST3EditorView final : public vst3::IPlugView,
                              public vst3::IPlugViewContentScaleSupport,
                              public vst3::IParameterFinder {
public:
    YVST3EditorView(YVST3Editor* editor, YPluginEditorWindow* window) noexcept
        : editor(editor), window(window) {}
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

    // The plug-in's request for another editor size, passed to this view's
    // frame; true when handled (passed on, or left out because a host
    // resize is under way or the host's own size is being applied).
    bool RequestSize(int32_t width, int32_t height);
    // Whether the run loop took the view's handler (after attached).
    bool IsDrivenByRunLoop() const noexcept { return runLoop != nullptr; }
    YPluginEditorWindow* GetWindow() const noexcept { return window; }
    vst3::IPlugFrame* GetFrame() const noexcept { return frame; }
    // The adapter's editor goes: the view lets its window, frame and run
    // loop go and answers neutrally from now on.
    void Orphan() noexcept;

private:
    ~YVST3EditorView();
    // Takes the handler off the run loop, detaches the window and drops the
    // frame.
    void Close() noexcept;
    void SetFrame(vst3::IPlugFrame* newFrame);
    // Registers the handler on the factory's host context's run loop, else
    // the component's host context's, else the frame's; a run loop that
    // refuses it is reported.
    void RegisterOnRunLoop();
    void UnregisterFromRunLoop() noexcept;

    std::atomic<uint32_t> referenceCount{1};
    YVST3Editor* editor;
    YPluginEditorWindow* window;
    vst3::IPlugFrame* frame = nullptr;
    vst3::Linux::IRunLoop* runLoop = nullptr;
    YVST3RunLoopHandler* handler = nullptr;
    bool handlerOnFd = false;
    bool hostResizeEnabled = true;
    bool hostResizeInProgress = false;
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

// The editor side of the VST3 adapter: the views the host holds and the
// plug-in's editor windows they show, one window per live view. A window
// outlives its view and serves the next one, so closing and reopening the
// editor finds it as it was.
// Threads: the host's UI thread.
class YVST3Editor {
public:
    // The interval of the run-loop timer that drives the GUI's timers.
    static constexpr vst3::Linux::TimerInterval kTimerInterval = 10;

    explicit YVST3Editor(YAudioPluginVST3Adapter& adapter) noexcept : adapter(adapter) {}
    ~YVST3Editor();
    YVST3Editor(const YVST3Editor&) = delete;
    YVST3Editor& operator=(const YVST3Editor&) = delete;

    // createView: for "editor", a new view with a window no other view
    // shows, when the GUI can start; else null.
    vst3::IPlugView* CreateView(vst3::FIDString name);
    void ViewGone(YVST3EditorView* view) noexcept;
    // Puts the adapter's timer on a run loop that stays when a view's frame
    // may go: another view's frame, else what the adapter finds itself.
    void RestartAdapterTimer(const YVST3EditorView* leaving) noexcept;
    // The plug-in's request for another editor size, passed to every view;
    // true when a view handled it.
    bool ChangeEditorSize(int32_t width, int32_t height);

    YAudioPluginVST3Adapter& GetAdapter() noexcept { return adapter; }
    // Held while a view attaches; size requests meanwhile are refused.
    std::atomic<int32_t>& GUIBusyFlag() noexcept { return guiBusy; }
    int32_t ViewCount() const noexcept { return int32_t(views.size()); }
    // A view the host holds (the first), or null.
    vst3::IPlugView* GetAnyView() const noexcept;
    // The parameter under a point of the window.
    vst3::tresult FindParameter(const YPluginEditorWindow& window, int32_t x, int32_t y, vst3::ParamID& id);

private:
    YAudioPluginVST3Adapter& adapter;
    std::vector<std::unique_ptr<YPluginEditorWindow>> windows;
    std::vector<YVST3EditorView*> views;
    std::atomic<int32_t> guiBusy{0};
};
