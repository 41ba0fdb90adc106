#include "hosts/vst3/YVST3Editor.h"

#include <cstring>

#include "core/YException.h"
#include "gui/YControl.h"
#include "gui/YWindowsModule.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

namespace {

// The product's GUI module, or null.
YWindowsModule* ProductModule() {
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
    if (editor) editor->ViewGone(this);
}

vst3::tresult YVST3EditorView::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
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
    if (left == 0) delete this;
    return left;
}

vst3::tresult YVST3EditorView::isPlatformTypeSupported(vst3::FIDString type) {
    return type && std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) == 0 ? vst3::kResultTrue
                                                                               : vst3::kResultFalse;
}

vst3::tresult YVST3EditorView::attached(void* parent, vst3::FIDString type) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::attached", vst3::kResultFalse,
                       [&] { return editor ? editor->Attach(parent, type) : vst3::kResultFalse; });
}

vst3::tresult YVST3EditorView::removed() {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::removed", vst3::kResultFalse,
                       [&] { return editor ? editor->Remove() : vst3::kResultFalse; });
}

vst3::tresult YVST3EditorView::onKeyDown(char16_t key, int16_t keyCode, int16_t) {
    if (!editor) return vst3::kResultFalse;
    return editor->GetWindow().SendHostKey(key, keyCode, true) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult YVST3EditorView::onKeyUp(char16_t key, int16_t keyCode, int16_t) {
    if (!editor) return vst3::kResultFalse;
    return editor->GetWindow().SendHostKey(key, keyCode, false) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult YVST3EditorView::getSize(vst3::ViewRect* size) {
    if (!size) return vst3::kInvalidArgument;
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::getSize", vst3::kResultFalse, [&] {
        if (!editor || !editor->GetWindow().Create()) return vst3::kResultOk;
        const YPoint s = editor->GetWindow().GetHostSize();
        *size = {0, 0, s.x < 5 ? 0 : s.x, s.y < 5 ? 0 : s.y};
        return vst3::kResultOk;
    });
}

vst3::tresult YVST3EditorView::onSize(vst3::ViewRect* newSize) {
    if (!newSize) return vst3::kInvalidArgument;
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::onSize", vst3::kResultFalse,
                       [&] { return editor ? editor->ApplyHostSize(*newSize) : vst3::kResultFalse; });
}

vst3::tresult YVST3EditorView::setFrame(vst3::IPlugFrame* frame) {
    if (!editor) return vst3::kResultFalse;
    editor->SetFrame(frame);
    return vst3::kResultOk;
}

vst3::tresult YVST3EditorView::checkSizeConstraint(vst3::ViewRect* rect) {
    if (!rect || !editor || !editor->GetWindow().Exists()) return vst3::kResultFalse;
    const YPoint s = editor->GetWindow().ConstrainSize({rect->right - rect->left, rect->bottom - rect->top});
    rect->right = rect->left + s.x;
    rect->bottom = rect->top + s.y;
    return vst3::kResultOk;
}

vst3::tresult YVST3EditorView::setContentScaleFactor(float factor) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::setContentScaleFactor", vst3::kResultFalse,
                       [&] { return editor ? editor->SetContentScale(this, factor) : vst3::kResultFalse; });
}

vst3::tresult YVST3EditorView::findParameter(int32_t xPos, int32_t yPos, vst3::ParamID& resultTag) {
    return GuardBorder("YAudioPluginVST3Adapter::YEditor::findParameter", vst3::kResultFalse, [&] {
        return editor ? editor->FindParameter(xPos, yPos, resultTag) : vst3::kResultFalse;
    });
}

// --- The run-loop handler ---

vst3::tresult YVST3RunLoopHandler::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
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
    YPluginEditorWindow::RunGUI();
}

void YVST3RunLoopHandler::onFDIsSet(vst3::Linux::FileDescriptor) {
    YPluginEditorWindow::RunGUI();
}

// --- The factory context's run loop ---

namespace {
vst3::Linux::IRunLoop* contextLoop = nullptr;
YVST3RunLoopHandler* contextHandler = nullptr;
} // namespace

void YVST3ContextRunLoop::Attach(vst3::FUnknown* context) {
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

void YVST3ContextRunLoop::Detach() noexcept {
    if (!contextLoop) return;
    contextLoop->unregisterTimer(contextHandler);
    contextHandler->release();
    contextHandler = nullptr;
    contextLoop->release();
    contextLoop = nullptr;
}

vst3::Linux::IRunLoop* YVST3ContextRunLoop::Acquire() noexcept {
    if (contextLoop) contextLoop->addRef();
    return contextLoop;
}

// --- The editor ---

YVST3Editor::YVST3Editor(YAudioPluginVST3Adapter& owner) : adapter(owner), window(ProductModule()) {}

YVST3Editor::~YVST3Editor() {
    UnregisterFromRunLoop();
    if (view) view->Orphan();
    SetFrame(nullptr);
}

vst3::IPlugView* YVST3Editor::CreateView(vst3::FIDString name) {
    if (!name || std::strcmp(name, "editor") != 0) return nullptr;
    // A GUI that cannot start gives no view at all, so hosts fall back to
    // their own parameter view.
    if (!window.Create()) return nullptr;
    if (view) view->Orphan();
    view = new YVST3EditorView(this);
    return view;
}

void YVST3Editor::ViewGone(YVST3EditorView* gone) noexcept {
    if (view != gone) return;
    view = nullptr;
    UnregisterFromRunLoop();
    adapter.StartTimer();
    if (window.IsAttached())
        GuardBorder("YAudioPluginVST3Adapter::YEditor::release", [&] { window.Detach(); });
    SetFrame(nullptr);
}

void YVST3Editor::SetFrame(vst3::IPlugFrame* newFrame) {
    if (newFrame == frame) return;
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
}

vst3::tresult YVST3Editor::Attach(void* parent, vst3::FIDString type) {
    if (!type || std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) != 0 || !parent)
        return vst3::kResultFalse;
    if (!window.Create()) return vst3::kResultFalse;
    YBusyFlagGuard busy(guiBusy);
    if (!window.Attach(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent))))
        return vst3::kResultFalse;
    adapter.RequestLatencyReport();
    RegisterOnRunLoop();
    adapter.StartTimer(frame);
    return vst3::kResultOk;
}

vst3::tresult YVST3Editor::Remove() {
    UnregisterFromRunLoop();
    adapter.StartTimer();
    if (window.Exists()) window.Detach();
    return vst3::kResultOk;
}

vst3::tresult YVST3Editor::ApplyHostSize(const vst3::ViewRect& rect) {
    if (!window.Exists() || !window.IsAttached()) return vst3::kResultFalse;
    hostResizeEnabled = false;
    window.SetSize(rect.right - rect.left, rect.bottom - rect.top);
    hostResizeEnabled = true;
    YPluginEditorWindow::RunGUI();
    return vst3::kResultOk;
}

vst3::tresult YVST3Editor::SetContentScale(YVST3EditorView* fromView, float factor) {
    if (!window.Exists() || !frame) return vst3::kResultFalse;
    window.SetContentScale(double(factor));
    const YPoint s = window.GetHostSize();
    vst3::ViewRect rect{0, 0, s.x, s.y};
    hostResizeInProgress = true;
    frame->resizeView(fromView, &rect);
    hostResizeInProgress = false;
    return vst3::kResultOk;
}

vst3::tresult YVST3Editor::FindParameter(int32_t x, int32_t y, vst3::ParamID& id) {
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

bool YVST3Editor::ChangeEditorSize(int32_t width, int32_t height) {
    if (hostResizeInProgress) return true;
    if (!window.Exists()) return false;
    YBusyFlagGuard busy(guiBusy);
    if (!busy.Taken() || !frame || !view) return false;
    hostResizeInProgress = true;
    if (hostResizeEnabled) {
        vst3::ViewRect rect{0, 0, width, height};
        frame->resizeView(view, &rect);
    }
    hostResizeInProgress = false;
    return true;
}

void YVST3Editor::RegisterOnRunLoop() {
    if (runLoop) return;
    // A host context's run loop keeps running while no editor is open.
    vst3::Linux::IRunLoop* loop = YVST3ContextRunLoop::Acquire();
    if (!loop) loop = QueryRunLoop(adapter.GetHostContext());
    if (!loop) loop = QueryRunLoop(frame);
    if (!loop) return;
    auto* made = new YVST3RunLoopHandler;
    if (loop->registerTimer(made, kTimerInterval) != vst3::kResultOk) {
        ShowWarningBox(
            YString::Static("The host's run loop refused the editor's timer: the editor will not update."));
        made->release();
        loop->release();
        return;
    }
    const int fd = YPluginEditorWindow::GetConnectionFd();
    handlerOnFd = fd >= 0 && loop->registerEventHandler(made, fd) == vst3::kResultOk;
    runLoop = loop;
    handler = made;
}

void YVST3Editor::UnregisterFromRunLoop() noexcept {
    if (!runLoop) return;
    runLoop->unregisterTimer(handler);
    if (handlerOnFd) runLoop->unregisterEventHandler(handler);
    handlerOnFd = false;
    handler->release();
    handler = nullptr;
    runLoop->release();
    runLoop = nullptr;
}
