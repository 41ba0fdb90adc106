/*
 * Connects the host's plug-in views to the editor windows and keeps the GUI running on the host's
 * run loop. YVST3Editor owns the windows and lends one to each view; a view embeds it, exchanges
 * sizes with its frame and gives it back when it is destroyed. The GUI is driven by timer and
 * descriptor handlers, registered per view on attach and once more for the factory's context. Size
 * changes can start on either side, so two flags in the view and a shared busy flag stop them from
 * going round in circles. Views and editor may go in either order, and each tells the other.
 */
#include "hosts/vst3/YVST3Editor.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

namespace {

// The product's GUI module, or null.
YWindowsModule* ProductModule() {
    // The cast also gives null when the module found is of another type.
    return dynamic_cast<YWindowsModule*>(
        YModuleRegistry::Find(YString::Static(YProductIdentity::kProductName)));
}

// A run loop offered by an object of the host, with one reference, or null.
vst3::Linux::IRunLoop* QueryRunLoop(vst3::FUnknown* object) {
    if (!object) return nullptr;
    void* found = nullptr;
    if (object->queryInterface(vst3::Linux::IRunLoop::iid.data(), &found) != vst3::kResultOk) return nullptr;
    return static_cast<vst3::Linux::IRunLoop*>(found);
}

} // namespace

// --- The view ---

YVST3EditorView::~YVST3EditorView() {
    // An orphaned view has already closed and has no editor to tell. Otherwise the window is
    // detached first, since ViewGone makes it available to the next view.
    if (!editor) return;
    Close();
    editor->ViewGone(this);
}

// Close still needs the window, so the pointers are cleared after it. The host may hold the view
// for longer, and the null editor is what the other methods test.
void YVST3EditorView::Orphan() noexcept {
    Close();
    editor = nullptr;
    window = nullptr;
}

void YVST3EditorView::Close() noexcept {
    // The handlers go before the window is detached, so neither the run loop nor a size change
    // reaches a view that is half closed.
    UnregisterFromRunLoop();
    if (window) window->SetSizeChangedHandler(nullptr);
    if (window && window->IsAttached())
        GuardBorder("YAudioPluginVST3Adapter::YEditor::release", [&] { window->Detach(); });
    SetFrame(nullptr);
}

vst3::tresult YVST3EditorView::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // Each interface is a base of its own and needs its own cast; FUnknown is answered through
    // IPlugView.
    if (vst3::SameUid(iid, vst3::IParameterFinder::iid))
        *object = static_cast<vst3::IParameterFinder*>(this);
    else if (vst3::SameUid(iid, vst3::IPlugViewContentScaleSupport::iid))
        *object = static_cast<vst3::IPlugViewContentScaleSupport*>(this);
    else if (vst3::SameUid(iid, vst3::IPlugView::iid) || vst3::SameUid(iid, vst3::FUnknown::iid))
        *object = static_cast<vst3::IPlugView*>(this);
    else
        return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

uint32_t YVST3EditorView::addRef() {
    return referenceCount.fetch_add(1) + 1;
}

uint32_t YVST3EditorView::release() {
    const uint32_t left = referenceCount.fetch_sub(1) - 1;
    // The destructor then closes the view and takes it off the editor's list.
    if (left == 0) delete this;
    return left;
}

vst3::tresult YVST3EditorView::isPlatformTypeSupported(vst3::FIDString type) {
    return type && std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) == 0 ? vst3::kResultTrue
                                                                               : vst3::kResultFalse;
}

// Creates the window if needed, embeds it in the host's X11 window, then starts what drives it. A
// view without an editor, a null parent or another platform type is refused before anything is
// created.
vst3::tresult YVST3EditorView::attached(void* parent, vst3::FIDString type) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::attached", vst3::kResultFalse, [&] {
        if (!editor || !type || std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) != 0 || !parent)
            return vst3::kResultFalse;
        if (!window->Create()) return vst3::kResultFalse;
        // Held to the end of the attach, so a RequestSize raised meanwhile cannot take the flag
        // and returns false instead of calling the host's frame.
        YBusyFlagGuard busy(editor->GUIBusyFlag());
        if (!window->Attach(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent))))
            return vst3::kResultFalse;
        editor->GetAdapter().RequestLatencyReport();
        RegisterOnRunLoop();
        editor->GetAdapter().StartTimer(frame);
        // The editor's own size changes (its zoom) reach this view's host.
        window->SetSizeChangedHandler([this](YPoint size) { RequestSize(size.x, size.y); });
        return vst3::kResultOk;
    });
}

// Undoes attached but keeps the window, the frame and the editor, so the view can be attached
// again.
vst3::tresult YVST3EditorView::removed() {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::removed", vst3::kResultFalse, [&] {
        if (!editor) return vst3::kResultFalse;
        UnregisterFromRunLoop();
        // Passing this view leaves its own frame out of the choice, as the host may be about to
        // take that frame away.
        editor->RestartAdapterTimer(this);
        window->SetSizeChangedHandler(nullptr);
        if (window->Exists()) window->Detach();
        return vst3::kResultOk;
    });
}

vst3::tresult YVST3EditorView::onKeyDown(char16_t key, int16_t keyCode, int16_t) {
    if (!editor) return vst3::kResultFalse;
    // The result tells the host whether the editor used the key. The modifiers argument is
    // ignored.
    return window->SendHostKey(key, keyCode, true) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult YVST3EditorView::onKeyUp(char16_t key, int16_t keyCode, int16_t) {
    if (!editor) return vst3::kResultFalse;
    return window->SendHostKey(key, keyCode, false) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult YVST3EditorView::getSize(vst3::ViewRect* size) {
    if (!size) return vst3::kInvalidArgument;
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::getSize", vst3::kResultFalse, [&] {
        // Hosts may ask for the size before attaching, so the window is created here if needed.
        if (!editor || !window->Create()) return vst3::kResultOk;
        // A side under 5 is reported as 0: a window of 4 by 300 gives 0 by 300.
        const YPoint s = window->GetHostSize();
        *size = {0, 0, s.x < 5 ? 0 : s.x, s.y < 5 ? 0 : s.y};
        return vst3::kResultOk;
    });
}

vst3::tresult YVST3EditorView::onSize(vst3::ViewRect* newSize) {
    if (!newSize) return vst3::kInvalidArgument;
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::onSize", vst3::kResultFalse, [&] {
        if (!editor || !window->Exists() || !window->IsAttached()) return vst3::kResultFalse;
        // SetSize can fire the size-changed handler, which ends in RequestSize. With this flag
        // off, RequestSize reports success without sending the host's own size back to it.
        hostResizeEnabled = false;
        window->SetSize(newSize->right - newSize->left, newSize->bottom - newSize->top);
        hostResizeEnabled = true;
        // Runs the GUI at once, without waiting for the next timer tick.
        YPluginEditorWindow::RunGUI();
        return vst3::kResultOk;
    });
}

vst3::tresult YVST3EditorView::setFrame(vst3::IPlugFrame* newFrame) {
    if (!editor) return vst3::kResultFalse;
    SetFrame(newFrame);
    return vst3::kResultOk;
}

// The view owns one reference to its frame. The new frame is referenced before the old one is
// released, and null just drops the old one.
void YVST3EditorView::SetFrame(vst3::IPlugFrame* newFrame) {
    if (newFrame == frame) return;
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
}

vst3::tresult YVST3EditorView::checkSizeConstraint(vst3::ViewRect* rect) {
    if (!rect || !editor || !window->Exists()) return vst3::kResultFalse;
    // The top left corner stays and the other two edges move. For a rect from 10, 20 to 910, 620
    // the window is asked about 900 by 600; if it allows 800 by 600, right becomes 810 and bottom
    // stays 620.
    const YPoint s = window->ConstrainSize({rect->right - rect->left, rect->bottom - rect->top});
    rect->right = rect->left + s.x;
    rect->bottom = rect->top + s.y;
    return vst3::kResultOk;
}

// Scales the window, then asks the host to resize the view to match. Needs a frame, so it is
// refused before setFrame.
vst3::tresult YVST3EditorView::setContentScaleFactor(float factor) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::setContentScaleFactor", vst3::kResultFalse, [&] {
        if (!editor || !window->Exists() || !frame) return vst3::kResultFalse;
        window->SetContentScale(double(factor));
        const YPoint s = window->GetHostSize();
        vst3::ViewRect rect{0, 0, s.x, s.y};
        // While the host handles resizeView, a nested RequestSize returns true at once and does
        // not start another resize.
        hostResizeInProgress = true;
        frame->resizeView(this, &rect);
        hostResizeInProgress = false;
        return vst3::kResultOk;
    });
}

vst3::tresult YVST3EditorView::findParameter(int32_t xPos, int32_t yPos, vst3::ParamID& resultTag) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::findParameter", vst3::kResultFalse, [&] {
        return editor ? editor->FindParameter(*window, xPos, yPos, resultTag) : vst3::kResultFalse;
    });
}

// Refused while the view has no existing window or frame, or while another call holds the busy
// flag.
bool YVST3EditorView::RequestSize(int32_t width, int32_t height) {
    // Tested before the busy flag: a nested call from resizeView would find the flag taken by the
    // outer call and report failure.
    if (hostResizeInProgress) return true;
    if (!editor || !window->Exists()) return false;
    YBusyFlagGuard busy(editor->GUIBusyFlag());
    if (!busy.Taken() || !frame) return false;
    hostResizeInProgress = true;
    if (hostResizeEnabled) {
        vst3::ViewRect rect{0, 0, width, height};
        frame->resizeView(this, &rect);
    }
    hostResizeInProgress = false;
    return true;
}

// Whichever source answers, the loop comes with a reference of its own, which is kept in runLoop
// until UnregisterFromRunLoop. A set runLoop means the view is already registered.
void YVST3EditorView::RegisterOnRunLoop() {
    if (runLoop) return;
    // A host context's run loop keeps running while no editor is open.
    vst3::Linux::IRunLoop* loop = YVST3ContextRunLoop::Acquire();
    if (!loop) loop = QueryRunLoop(editor->GetAdapter().GetHostContext());
    if (!loop) loop = QueryRunLoop(frame);
    if (!loop) return;
    auto* made = new YVST3RunLoopHandler;
    // The timer is essential, so its refusal gives up both the handler and the loop and leaves the
    // view unregistered.
    if (loop->registerTimer(made, YVST3Editor::kTimerInterval) != vst3::kResultOk) {
        ShowWarningBox(
            YString::Static("The host's run loop refused the editor's timer: the editor will not update."));
        made->release();
        loop->release();
        return;
    }
    // The descriptor only lets X events run the GUI sooner. Without one, or when the host refuses
    // it, the timer still runs the GUI every 10 ms.
    const int fd = YPluginEditorWindow::GetConnectionFd();
    handlerOnFd = fd >= 0 && loop->registerEventHandler(made, fd) == vst3::kResultOk;
    runLoop = loop;
    handler = made;
}

// The handler leaves the loop before its reference is given up, and the loop is released last. The
// null runLoop turns a second call, such as Close after removed, into nothing.
void YVST3EditorView::UnregisterFromRunLoop() noexcept {
    if (!runLoop) return;
    runLoop->unregisterTimer(handler);
    if (handlerOnFd) runLoop->unregisterEventHandler(handler);
    handlerOnFd = false;
    handler->release();
    handler = nullptr;
    runLoop->release();
    runLoop = nullptr;
}

// --- The run-loop handler ---

vst3::tresult YVST3RunLoopHandler::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // FUnknown is answered through ITimerHandler, so both handler interfaces lead to one identity.
    if (vst3::SameUid(iid, vst3::Linux::ITimerHandler::iid) || vst3::SameUid(iid, vst3::FUnknown::iid))
        *object = static_cast<vst3::Linux::ITimerHandler*>(this);
    else if (vst3::SameUid(iid, vst3::Linux::IEventHandler::iid))
        *object = static_cast<vst3::Linux::IEventHandler*>(this);
    else
        return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

uint32_t YVST3RunLoopHandler::release() {
    const uint32_t left = references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

void YVST3RunLoopHandler::onTimer() {
    // RunGUI needs no view, so the handler holds no pointer to one and can outlive it if the host
    // keeps a reference.
    YPluginEditorWindow::RunGUI();
}

void YVST3RunLoopHandler::onFDIsSet(vst3::Linux::FileDescriptor) {
    YPluginEditorWindow::RunGUI();
}

// --- The factory context's run loop ---

namespace {
// Set together and cleared together, each with one reference held here.
vst3::Linux::IRunLoop* contextLoop = nullptr;
YVST3RunLoopHandler* contextHandler = nullptr;
} // namespace

void YVST3ContextRunLoop::Attach(vst3::FUnknown* context) {
    // Done first, so the old context's timer goes even when the new context is null or offers no
    // run loop.
    Detach();
    vst3::Linux::IRunLoop* loop = QueryRunLoop(context);
    if (!loop) return;
    auto* made = new YVST3RunLoopHandler;
    if (loop->registerTimer(made, kTimerInterval) != vst3::kResultOk) {
        ShowWarningBox(YString::Static(
            "The host's run loop refused the GUI's timer: the GUI runs only while an editor is open."));
        made->release();
        loop->release();
        return;
    }
    contextLoop = loop;
    contextHandler = made;
}

// Does nothing when no loop is attached, so Attach can call it freely.
void YVST3ContextRunLoop::Detach() noexcept {
    if (!contextLoop) return;
    contextLoop->unregisterTimer(contextHandler);
    contextHandler->release();
    contextHandler = nullptr;
    contextLoop->release();
    contextLoop = nullptr;
}

vst3::Linux::IRunLoop* YVST3ContextRunLoop::Acquire() noexcept {
    // The extra reference belongs to the caller, which lets a view keep the loop after Detach has
    // dropped this one.
    if (contextLoop) contextLoop->addRef();
    return contextLoop;
}

// --- The editor ---

YVST3Editor::~YVST3Editor() {
    // Views are orphaned before the member windows are destroyed, since they still point to them.
    // Orphan does not call back into ViewGone, so the list stays unchanged during the loop.
    for (YVST3EditorView* view : views) view->Orphan();
    views.clear();
}

vst3::IPlugView* YVST3Editor::CreateView(vst3::FIDString name) {
    if (!name || std::strcmp(name, "editor") != 0) return nullptr;
    YPluginEditorWindow* free = nullptr;
    // The search does not stop at the first match, so of several free windows the last one is
    // taken.
    for (const std::unique_ptr<YPluginEditorWindow>& window : windows)
        if (std::none_of(views.begin(), views.end(),
                         [&](const YVST3EditorView* view) { return view->GetWindow() == window.get(); }))
            free = window.get();
    if (!free) {
        windows.push_back(std::make_unique<YPluginEditorWindow>(
            ProductModule(), dynamic_cast<YPluginEditorSource*>(adapter.GetPlugin())));
        free = windows.back().get();
    }
    // A GUI that cannot start gives no view at all, so hosts fall back to
    // their own parameter view.
    if (!free->Create()) {
        // A new window that failed to start is dropped, so repeated attempts do not pile up
        // windows.
        if (free == windows.back().get() && !free->Exists()) windows.pop_back();
        return nullptr;
    }
    // The view's first reference goes to the host. The list holds plain pointers without
    // references, and the view's destructor removes its entry through ViewGone.
    views.push_back(new YVST3EditorView(this, free));
    return views.back();
}

void YVST3Editor::ViewGone(YVST3EditorView* gone) noexcept {
    views.erase(std::remove(views.begin(), views.end(), gone), views.end());
    RestartAdapterTimer(gone);
}

// Takes the first other view that has a frame. With none, StartTimer gets null and the adapter
// looks for a run loop itself.
void YVST3Editor::RestartAdapterTimer(const YVST3EditorView* leaving) noexcept {
    vst3::IPlugFrame* other = nullptr;
    for (const YVST3EditorView* view : views)
        if (view != leaving && view->GetFrame()) {
            other = view->GetFrame();
            break;
        }
    adapter.StartTimer(other);
}

bool YVST3Editor::ChangeEditorSize(int32_t width, int32_t height) {
    bool handled = false;
    // RequestSize calls the host, which may open or close views and so change the list; the loop
    // therefore walks a copy.
    for (YVST3EditorView* view : std::vector<YVST3EditorView*>(views))
        handled = view->RequestSize(width, height) || handled;
    return handled;
}

// Finds the deepest control at the point and asks it for its parameter service. The parameter's
// index in the plug-in's editor becomes the VST3 ID; id is left alone on failure.
vst3::tresult YVST3Editor::FindParameter(const YPluginEditorWindow& window, int32_t x, int32_t y,
                                         vst3::ParamID& id) {
    YControl* root = window.GetRoot();
    YAudioPlugin* plugin = adapter.GetPlugin();
    if (!root || !plugin) return vst3::kResultFalse;
    YControl* control = root->FindDeepestChildAt({x, y}, true);
    const auto* parameter =
        control ? static_cast<const YAutomatable*>(control->FindService(MakeServiceTag("PARA"))) : nullptr;
    if (!parameter) return vst3::kResultFalse;
    const int32_t index = plugin->GetEditor().GetParameterIndex(parameter);
    if (index < 0 || index >= plugin->GetEditor().GetParameterCount()) return vst3::kResultFalse;
    id = vst3::ParamID(index);
    return vst3::kResultOk;
}

// No reference is added, so the pointer is good only while the host holds the view.
vst3::IPlugView* YVST3Editor::GetAnyView() const noexcept {
    return views.empty() ? nullptr : static_cast<vst3::IPlugView*>(views.front());
}
