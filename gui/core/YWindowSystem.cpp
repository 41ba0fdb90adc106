/*
 * Runs the root windows of the control tree on X11. Each root carries a YX11WindowData record as a
 * service; operations on a window find it through GetRecord and do little or nothing without it.
 * ProcessMessages runs requests queued by other threads, hands events to the input handler and
 * then paints the windows whose records have an update pending. The modal and message loops
 * alternate it with the timer hub and then wait. Initialize has to come first, since it opens the
 * display that nearly everything here needs.
 */
#include "gui/core/YWindowSystem.h"

#include "gui/core/YGUIBasics.h"
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowPainter.h"
#include "gui/core/YWindows.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YWarningBox.h"
#include "platform/Threads.h"
#include "platform/X11BackBuffer.h"
#include "platform/X11Clipboard.h"
#include "platform/X11Display.h"
#include "platform/X11DropTarget.h"
#include "platform/X11Window.h"

YX11WindowData::YX11WindowData() = default;
YX11WindowData::~YX11WindowData() = default;

namespace {

YRect FromX11(const X11Rect& r) noexcept {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

YWindowSystem::YWindowSystem() = default;

YWindowSystem::~YWindowSystem() {
    // Every window is gone by now; the connection goes with the system. A
    // host may quit after its server went unnoticed.
    X11ServerLossScope serverLoss;
    // The clipboard was built on the display, so it goes before the connection is closed.
    clipboard.reset();
    if (display) X11Display::Close();
}

// The clipboard is made at the first request. One that is not ready is kept but answered as null,
// so a later call tests it again instead of building another.
X11Clipboard* YWindowSystem::GetClipboard() {
    if (!display) return nullptr;
    if (!clipboard) clipboard = std::make_unique<X11Clipboard>(*display);
    return clipboard->IsReady() ? clipboard.get() : nullptr;
}

void YWindowSystem::ReleaseClipboard() noexcept {
    clipboard.reset();
}

YString YWindowSystem::GetDescription() {
    return YString::Static("X11 native window-system");
}

void YWindowSystem::Initialize(YWindows* windows) {
    display = X11Display::Open();
    // Thrown before anything else is set, so the display stays null and the other operations keep
    // returning early.
    if (!display) ThrowYException(YString::Static("Could not open the X display."));
    owner = windows;
    input.Connect(display, windows);
    // Whichever thread initializes the system becomes the GUI thread; Show and Hide called from
    // another one are queued.
    guiThreadId = CurrentThreadId();
    const bool hdpi = YWindows::GetGlobalSettings().hdpi;
    // 96 DPI is scale 1: 144 DPI gives 1.5, while 72 DPI would give 0.75 and is raised to 1.
    systemScale = hdpi ? std::max(display->GetDPI() / 96.0, 1.0) : 1.0;
}

int YWindowSystem::GetConnectionFd() const noexcept {
    return display ? display->ConnectionFd() : -1;
}

// A display that was never opened does not count as lost: the answer is then false.
bool YWindowSystem::IsConnectionLost() const noexcept {
    return display && display->IsLost();
}

bool YWindowSystem::OnGUIThread() const noexcept {
    return CurrentThreadId() == guiThreadId;
}

// A control without a root is taken as its own root, so a control deep in a tree reaches the
// record of the window it lies in. The answer is null before CreateNativeWindow and after
// DestroyNativeWindow, which is why callers test it.
YX11WindowData* YWindowSystem::GetRecord(const YControl& control) noexcept {
    const YControl* root = control.GetRoot() ? control.GetRoot() : &control;
    return static_cast<YX11WindowData*>(root->FindService(YX11WindowData::kTag));
}

double YWindowSystem::ScaleOf(const YControl& control) noexcept {
    YWindows* windows = YWindows::Get();
    YWindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    return system ? system->GetScaleFactor(control) : 1.0;
}

YWindowSystem* YGUIBasics::InstalledWindowSystem() noexcept {
    YWindows* windows = YWindows::Get();
    return windows ? windows->GetWindowSystem() : nullptr;
}

// Returned by reference so that callers can set and clear it. While it is set, DispatchXEvent
// turns down the events of the other windows.
YControl*& YWindowSystem::ExclusiveWindow() noexcept {
    static YControl* exclusive = nullptr;
    return exclusive;
}

// Any value but 0 makes PaintWindow paint the whole window in each software pass.
int32_t& YWindowSystem::ManualMode() noexcept {
    static int32_t mode = 0;
    return mode;
}

YRect YWindowSystem::GetMonitorWorkArea(YControl& control) {
    if (!display) return YRect{};
    YX11WindowData* record = GetRecord(control);
    if (!record || !record->window) return GetWorkAreaAtPoint(nullptr);
    X11Window::Geometry g;
    if (!X11Window::GetGeometry(*display, record->window, g)) return GetWorkAreaAtPoint(nullptr);
    // The centre of the window picks the area: a window at x 1800 with a width of 400 is looked up
    // at x 2000, not at its left edge.
    return FromX11(display->GetWorkArea(g.x + g.width / 2, g.y + g.height / 2));
}

YRect YWindowSystem::GetWorkAreaAtPoint(const YPoint* point) {
    if (!display) return YRect{};
    return FromX11(point ? display->GetWorkArea(point->x, point->y) : display->GetPrimaryWorkArea());
}

void YWindowSystem::SetInputEnabled(bool mouse, bool keyboard) {
    input.SetInputEnabled(mouse, keyboard);
}

// Builds the window in an order that later steps lean on: the record first, then the native
// window, then what is attached to that window. It throws when the connection, the service entry
// or the window cannot be had, and leaves no record on the control in these cases.
void YWindowSystem::CreateNativeWindow(YControl& control, const YString& title, bool applicationWindow,
                                       YPoint position, YPoint size, bool embedded) {
    if (!display || display->IsLost()) ThrowYException(YString::Static("Could not open the X display."));
    auto* record = new YX11WindowData;
    record->embedded = embedded;
    record->scale = systemScale;
    // Until the insertion succeeds the record belongs to this function, which deletes it on
    // failure. Afterwards it is given up through RemoveService alone.
    if (control.InsertService(YX11WindowData::kTag, 2, record) < 0) {
        delete record;
        ThrowYException(YString::Static("Sorry, your system is out of resources."));
    }
    record->type = applicationWindow ? X11Window::Type::Normal : X11Window::Type::Utility;
    // An embedded window starts at the origin whatever position was asked for, since its place is
    // the host's to choose.
    const YPoint at = embedded ? YPoint{} : position;
    const std::string utf8 = title.ToUtf8();
    // The role follows when the window is shown (ApplyRole): its kind and its
    // owner are settled by then.
    record->window = X11Window::Create(*display, at.x, at.y, size.x, size.y, record->type, 0, utf8.c_str(),
                                       OpenGLVisualForNewWindow(*display));
    if (!record->window) {
        control.RemoveService(YX11WindowData::kTag);
        const YString message = YString::Static(
            "Sorry, your system is out of resources.\n\nInformation: Could not create a window.");
        ShowWarningBoxRef(message);
        // A window-less record would leave the editor empty and its host told
        // that all went well.
        ThrowYException(message);
    }
    // From here on an event that names this window leads back to the control, through FindRecord
    // in DispatchXEvent.
    display->SetRecord(record->window, &control);
    display->CreateInputContext(record->window);
    record->presenter = std::make_unique<X11BackBuffer>(display->Handle(), record->window);
    OpenGLAttachWindow(control, *record);
}

// Takes the window apart in the reverse sense of its making, and also serves when the connection
// is lost: the local objects are released then, but nothing more is asked of the server.
void YWindowSystem::DestroyNativeWindow(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record) return;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        // The queue holds plain pointers. A request left in it would be run by RunQueuedRequests
        // on a control that may be gone by then.
        std::erase_if(queued, [&](const QueuedRequest& r) { return r.control == &control; });
    }
    if (display && record->window) {
        YMessageLoopCounter counter(loopState, false);
        // Unlinked first, so that events still arriving for the window find no control and are
        // dropped.
        display->SetRecord(record->window, nullptr);
        display->DestroyInputContext(record->window);
        // The presenter and the OpenGL side were set up on the native window, so they are released
        // while it still exists.
        record->presenter.reset();
        OpenGLReleaseWindow(*record);
        // The windows of a lost connection went with its server.
        if (!display->IsLost()) {
            if (record->customCursor) X11Window::FreeCursor(*display, record->customCursor);
            X11Window::Destroy(*display, record->window);
            display->Flush();
        }
    }
    // The steps above read the record, so it goes last.
    control.RemoveService(YX11WindowData::kTag);
}

// The scale kept per window counts only with the hdpi setting on. Otherwise, and for a control
// that has no window yet, the answer is the system's scale.
double YWindowSystem::GetScaleFactor(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (YWindows::GetGlobalSettings().hdpi && record) return record->scale;
    return systemScale;
}

void YWindowSystem::UpdateDPI(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!YWindows::GetGlobalSettings().hdpi || !record || !display) return;
    // A scale given by the host goes before the display's and is taken as it is, even below 1.
    // Without one, the DPI decides as in Initialize, with 1 as the least.
    const double s = record->hostScale > 0 ? record->hostScale : std::max(display->GetDPI() / 96.0, 1.0);
    if (std::abs(s - record->scale) < 1e-10) return;
    const double old = record->scale;
    // Stored before Rescale: should the rescaling resize the window, SetSize comes back to
    // UpdateDPI, which then finds no difference and returns instead of scaling twice.
    record->scale = s;
    YControl* root = control.GetRoot();
    root->Rescale(old, s);
}

void YWindowSystem::SetHostScale(YControl& control, double factor) {
    if (YX11WindowData* record = GetRecord(control)) {
        // 0 stands for "no host scale". Zero, negative, infinite and NaN factors all end there,
        // which brings the display's DPI back into force.
        record->hostScale = factor > 0 && std::isfinite(factor) ? factor : 0.0;
        UpdateDPI(control);
    }
}

// Acts on attaching alone; a call with attach false changes nothing. An owner without a native
// window leaves the parent at 0, the value that stands for no host in SetHostParent too.
void YWindowSystem::AttachToOwner(YControl& control, YControl* ownerControl, bool attach) {
    if (!attach || !display) return;
    YX11WindowData* record = GetRecord(control);
    if (!record) return;
    unsigned long parent = 0;
    if (ownerControl && ownerControl->Has(YControlFlag::HasNativeWindow))
        if (YX11WindowData* ownerRecord = GetRecord(*ownerControl)) parent = ownerRecord->window;
    X11Window::Reparent(*display, record->window, parent);
    UpdateDPI(control);
}

bool YWindowSystem::SetHostParent(YControl& control, unsigned long host) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return false;
    bool ok = true;
    {
        YMessageLoopCounter counter(loopState, false);
        ok = X11Window::Reparent(*display, record->window, host);
    }
    record->hostParent = ok ? host : 0;
    // Embedding is not undone here: a later call with host 0 clears hostParent but leaves embedded
    // set, so SetPosition goes on refusing to move the window.
    record->embedded = record->embedded || host != 0;
    UpdateDPI(control);
    return ok;
}

unsigned long YWindowSystem::GetHandle(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    return record ? record->window : 0;
}

bool YWindowSystem::IsVisible(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    return record && record->window && record->mapped;
}

void YWindowSystem::SetTitle(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    YMessageLoopCounter counter(loopState, false);
    const std::string utf8 = control.GetCaption().ToUtf8();
    X11Window::SetTitle(*display, record->window, utf8.c_str());
}

void YWindowSystem::SetPosition(YControl& control, YPoint point) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    // An embedded window stays where its host put it.
    if (record->embedded || record->hostParent) return;
    {
        YMessageLoopCounter counter(loopState, false);
        MoveNative(*record, point);
    }
    control.position = point;
    UpdateDPI(control);
}

void YWindowSystem::SetSize(YControl& control, const YRect& r) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    // The rectangle's corners are both inside it, hence the + 1: x1 = 10 and x2 = 109 make a width
    // of 100.
    const int32_t width = r.x2 - r.x1 + 1, height = r.y2 - r.y1 + 1;
    {
        YMessageLoopCounter counter(loopState, false);
        // An embedded window takes the new size but not the new place.
        if (!record->embedded && !record->hostParent) MoveNative(*record, {r.x1, r.y1});
        X11Window::Resize(*display, record->window, width, height);
        // A request that changes nothing may get no answer: only a few stay.
        if (record->requestedSizes.size() >= 8) record->requestedSizes.erase(record->requestedSizes.begin());
        record->requestedSizes.push_back({width, height});
    }
    UpdateDPI(control);
}

void YWindowSystem::PublishSizeLimits(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display || !record->window) return;
    const YPoint minimal = control.minimalSize;
    const double scale = GetScaleFactor(control);
    // Gives the least size for an axis that cannot be resized, 0 for one without a bound, and
    // otherwise the scaled bound, never below the least size. At scale 1.5 a bound of 800 gives
    // 1200, while a bound of 100 with a least size of 200 gives 200. The least size goes in
    // unscaled.
    auto maximal = [&](int32_t bound, int32_t least, bool resizable) {
        if (!resizable) return least;
        return bound == YControl::kNoBound ? 0 : std::max(least, int32_t(double(bound) * scale));
    };
    const int32_t maxWidth = maximal(control.maximalSize.x, minimal.x, control.Has(YControlFlag::ResizableX));
    const int32_t maxHeight =
        maximal(control.maximalSize.y, minimal.y, control.Has(YControlFlag::ResizableY));
    X11Window::SetSizeLimits(*display, record->window, minimal.x, minimal.y, maxWidth,
                             maxWidth > 0 && maxHeight == 0 ? YControl::kNoBound : maxHeight);
}

void YWindowSystem::MoveNative(YX11WindowData& record, YPoint at) {
    X11Window::Move(*display, record.window, at.x, at.y);
    // A window manager carries the move out in its own time: until the
    // server or the manager answers, the window is where it was asked to be.
    record.requestedPosition = at;
    record.movePending = true;
}

YRect YWindowSystem::GetWindowRect(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display || !record->window) return YRect{};
    YMessageLoopCounter counter(loopState, false);
    X11Window::Geometry g;
    if (!X11Window::GetGeometry(*display, record->window, g)) return YRect{};
    // Only the place is replaced by the one asked for; the size is still what the server reports.
    if (record->movePending) {
        g.x = record->requestedPosition.x;
        g.y = record->requestedPosition.y;
    }
    // Back to corners that both lie inside: x 100 with a width of 300 spans 100 to 399.
    return {g.x, g.y, g.x + g.width - 1, g.y + g.height - 1};
}

void YWindowSystem::Maximize(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display || record->maximized) return;
    record->maximized = true;
    // Read before the move below. Once MoveNative has run, GetWindowRect answers the new place,
    // and Restore would have nothing to go back to.
    record->savedRect = GetWindowRect(control);
    const YRect area = GetMonitorWorkArea(control);
    YMessageLoopCounter counter(loopState, false);
    MoveNative(*record, {area.x1, area.y1});
    X11Window::Resize(*display, record->window, area.x2 - area.x1 + 1, area.y2 - area.y1 + 1);
}

void YWindowSystem::Restore(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display || !record->maximized) return;
    record->maximized = false;
    const YRect r = record->savedRect;
    // Without a usable saved rectangle only the flag is cleared, and the window keeps its place
    // and size.
    if (r.IsEmpty()) return;
    YMessageLoopCounter counter(loopState, false);
    MoveNative(*record, {r.x1, r.y1});
    X11Window::Resize(*display, record->window, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
}

void YWindowSystem::Minimize(YControl& control) {
    // Embedded and undecorated windows have no icon to become.
    Hide(control);
}

bool YWindowSystem::IsMaximized(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    return record && record->maximized;
}

// Minimize hides a window instead of making it an icon, so there is no such state to report.
bool YWindowSystem::IsIconic(const YControl&) {
    return false;
}

void YWindowSystem::Show(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    // Another thread does not map the window itself. It queues the root and wakes the loop, and
    // the next ProcessMessages calls Show again on the GUI thread.
    if (!OnGUIThread()) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            queued.push_back({control.GetRoot(), true});
        }
        display->Wake();
        return;
    }
    YMessageLoopCounter counter(loopState, false);
    // The role is settled while the window is still unmapped; showing a window that is already
    // mapped leaves its role alone.
    if (!record->mapped) ApplyRole(control, *record);
    X11Window::Map(*display, record->window);
    record->mapped = true;
    display->Flush();
}

void YWindowSystem::ApplyRole(YControl& control, YX11WindowData& record) {
    if (record.embedded || record.hostParent) return;
    // Menus and other popups are no windows of a window manager's: no
    // frame, no title, exactly where they are put.
    const X11Window::Type type = control.controlType == 23 ? X11Window::Type::PopupMenu : record.type;
    // Transient for the owner's top-level window: the host's window that
    // holds an embedded owner.
    unsigned long transientFor = 0;
    if (control.ownerWindow)
        if (YX11WindowData* ownerRecord = GetRecord(*control.ownerWindow); ownerRecord && ownerRecord->window)
            transientFor = ownerRecord->embedded || ownerRecord->hostParent
                               ? X11Window::ClientTopLevelOf(*display, ownerRecord->window)
                               : ownerRecord->window;
    // Both the type and the owner are compared, so a window shown again under another owner gets
    // its role set anew, while an unchanged one sends nothing to the server.
    if (record.roleApplied && type == record.appliedType && transientFor == record.appliedTransientFor)
        return;
    X11Window::SetRole(*display, record.window, type, transientFor);
    record.roleApplied = true;
    record.appliedType = type;
    record.appliedTransientFor = transientFor;
}

void YWindowSystem::Hide(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    // As in Show, the request is left to the GUI thread, and the suppression times below are set
    // only when it runs there.
    if (!OnGUIThread()) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            queued.push_back({control.GetRoot(), false});
        }
        display->Wake();
        return;
    }
    {
        YMessageLoopCounter counter(loopState, false);
        X11Window::Unmap(*display, record->window);
        record->mapped = false;
        display->Flush();
    }
    if (owner) {
        // Marks the 100 milliseconds after a hide: hidden at 5000, the span runs from 5000 to
        // 5100. The times are the GUI clock's, so they can only be compared with YTimerHub::Now.
        const int64_t now = YTimerHub::Now();
        owner->inputSuppressionFrom = now;
        owner->inputSuppressionUntil = now + 100;
    }
}

bool YWindowSystem::Focus(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return false;
    YMessageLoopCounter counter(loopState, false);
    // Passing false gives a pointer grab up before the focus moves, and the flag is cleared along
    // with it.
    X11Window::GrabPointer(*display, record->window, false);
    record->captured = false;
    // With plug-in keyboard input switched off, a window marked NoActivate is raised but gets no
    // focus. Under a host it is the host's window that is raised.
    if (!YWindows::GetGlobalSettings().enablePluginKeyboardInput && control.Has(YControlFlag::NoActivate)) {
        X11Window::Raise(*display, record->hostParent ? record->hostParent : record->window);
        return false;
    }
    // Focusing the window that has the focus would only bring its focus
    // event back, and with it another activation.
    if (X11Window::FocusedWindow(*display) == record->window) return true;
    if (X11Window::Focus(*display, record->window)) return true;
    // A window manager maps a window in its own time: the focus follows
    // once the window can take it.
    record->focusWhenViewable = record->mapped;
    return false;
}

YControl* YWindowSystem::GetForegroundControl() {
    if (!owner) return nullptr;
    for (YControl* window : owner->Windows())
        if (window->Has(YControlFlag::WindowFocused)) return window;
    return nullptr;
}

void YWindowSystem::RunQueuedRequests() {
    std::vector<QueuedRequest> requests;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        // The requests are swapped out and run with the lock released, so other threads can go on
        // queueing and code reached from Show or Hide can take the lock. They run in the order
        // they came: a show followed by a hide ends hidden.
        requests.swap(queued);
    }
    for (const QueuedRequest& r : requests) {
        if (r.show)
            Show(*r.control);
        else
            Hide(*r.control);
    }
}

// One pass of the loop: wake, queued requests, events, painting. Returns the number of events
// taken, which also counts those that DispatchXEvent turned down.
int32_t YWindowSystem::ProcessMessages() {
    if (!display || YWindows::MessagePumpPermission() <= 0) return 0;
    if (display->IsLost()) {
        DropWindowsOfLostConnection();
        return 0;
    }
    int32_t handled = 0;
    {
        YMessageLoopCounter counter(loopState, false);
        // Taken before the queue is emptied. A request that arrives later brings a wake of its
        // own, so the next wait does not sleep through it.
        display->TakeWake();
        RunQueuedRequests();
        X11Event event;
        // At most 1024 events are taken in one pass, so that a steady stream of them cannot hold
        // up painting and timers. The rest wait for the next call.
        while (handled < 1024 && display->NextEvent(event)) {
            DispatchXEvent(event);
            ++handled;
        }
    }
    // The connection can also break while events are handled, so it is tested again before
    // anything is painted.
    if (display->IsLost()) {
        DropWindowsOfLostConnection();
        return handled;
    }
    // Painting comes after the events, so that the areas several of them invalidated are joined
    // into one paint.
    PaintPendingWindows();
    display->Flush();
    return handled;
}

bool YWindowSystem::DispatchXEvent(const X11Event& event) {
    if (!display) return false;
    auto* control = static_cast<YControl*>(display->FindRecord(event.window));
    if (!control) return false;
    YControl* exclusive = ExclusiveWindow();
    if (exclusive && exclusive != control) return false;
    YX11WindowData* record = GetRecord(*control);
    if (!record) return false;
    YGlobalRegistry& globals = YGlobalRegistry::Get();
    // Taken before the test below and held until the handler has returned.
    YScopedLock guiLock(globals.GetGUILock());
    try {
        // Made only as a test: it ends with the try block, before the event is handled.
        YMessageLoopCounter check(loopState, true);
    } catch (const YException&) {
        // Another thread is inside a window-system operation: a paint is
        // asked for again so that nothing stays unpainted.
        if (event.kind == X11Event::Exposed) InvalidateRect(*control, nullptr);
        return false;
    }
    GuardBorder("YWindowProc (messages)", [&] { input.HandleEvent(*control, *record, event); });
    return true;
}

void YWindowSystem::DropWindowsOfLostConnection() {
    if (!owner) return;
    // Each root keeps its control tree and forgets its native window: every
    // operation on it does nothing from now on, as for a window that could
    // not be made.
    for (YControl* window : owner->Windows())
        if (GetRecord(*window)) DestroyNativeWindow(*window);
}

void YWindowSystem::PaintPendingWindows() {
    if (!owner) return;
    RefreshVeils();
    YArray<YControl*>& windows = owner->Windows();
    // The count is read again at each step, because painting runs code of the controls, which
    // could change the list of windows.
    for (int32_t i = 0; i < windows.Count(); ++i) {
        YX11WindowData* record = GetRecord(*windows[i]);
        // An unmapped window keeps its update pending and is painted in a pass after it was shown.
        if (!record || !record->updatePending || !record->mapped) continue;
        // A host hides a closed editor by hiding its own window: ours stays
        // mapped inside it, unseen. It paints again when shown, from the
        // exposes that come then; the server is asked again only after an
        // expose or a while, not at every pass of the loop.
        if (record->embedded) {
            const int64_t now = YTimerHub::Now();
            if (record->unseen && !record->exposedSinceUnseen && now < record->unseenCheckDue) continue;
            record->unseen = !X11Window::IsMappedWithAncestors(*display, record->window);
            record->exposedSinceUnseen = false;
            // The update stays pending here, so what was invalidated while the window was unseen
            // is not lost.
            if (record->unseen) {
                record->unseenCheckDue = now + kUnseenCheckMilliseconds;
                continue;
            }
        }
        UpdateWindow(*windows[i]);
    }
}

// The control has to outlive the loop, which reads modalResult from it after each pass. That
// result is not reset here: one left over from an earlier run ends the loop before its first pass.
void YWindowSystem::RunModalLoop(YControl& control) {
    if (owner) owner->modalLoopStart = YTimerHub::Now();
    quitRequested = false;
    if (YX11WindowData* record = GetRecord(control)) record->closeRequested = false;
    // Only a close of this window ends this loop: a nested dialog's close
    // ends the nested loop alone.
    auto ended = [&] {
        // Looked up afresh for each test, since handling messages can destroy the window and the
        // record with it.
        const YX11WindowData* record = GetRecord(control);
        // A lost connection took the window with it: its loop ends too.
        return quitRequested || control.modalResult != 0 || (record && record->closeRequested) || !display ||
               display->IsLost();
    };
    while (!ended()) {
        ProcessMessages();
        YTimerHub::Get().Run();
        // Tested again before the wait, so that a result set by an event or a timer ends the loop
        // without a delay.
        if (ended()) break;
        // The wait reaches to the next timer: one due in 4 milliseconds gives 4, an overdue one
        // gives 0, and with no timer running it is 10.
        display->WaitForEvents(YTimerHub::Get().NextDueIn(10));
    }
}

// The first result wins: another one is ignored until modalResult is back at 0. The wake lets a
// waiting loop notice the result at once.
void YWindowSystem::PostUserMessage(YControl& control, int32_t result) {
    if (control.modalResult != 0) return;
    control.modalResult = result;
    if (display) display->Wake();
}

void YWindowSystem::RunMessageLoop() {
    // A Quit from before the loop started does not count.
    quitRequested = false;
    while (!quitRequested && display && !display->IsLost()) {
        ProcessMessages();
        YTimerHub::Get().Run();
        if (quitRequested) break;
        display->WaitForEvents(YTimerHub::Get().NextDueIn(100));
    }
}

// Modal loops test the same flag, so one call ends the message loop and the modal loops running
// inside it.
void YWindowSystem::Quit() {
    quitRequested = true;
    if (display) display->Wake();
}

void YWindowSystem::DrawDragFrame(YControl&, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    if (display) X11Window::InvertFrame(*display, x, y, width, height);
}

// Only records what has to be painted; the painting follows in PaintPendingWindows or
// UpdateWindow. Without a rectangle the whole window is meant.
void YWindowSystem::InvalidateRect(YControl& control, const YRect* rectangle) {
    YX11WindowData* record = GetRecord(control);
    if (!record) return;
    const YControl* root = control.GetRoot();
    const YPoint shown = root->GetEffectiveSize();
    YRect r{0, 0, shown.x - 1, shown.y - 1};
    // The control tree's window rectangle is exclusive; the update region is not.
    if (rectangle) r = {rectangle->x1, rectangle->y1, rectangle->x2 - 1, rectangle->y2 - 1};
    if (r.IsEmpty()) return;
    // The old region counts only while an update is pending; otherwise it is replaced. The union
    // is a single rectangle around both: columns 10 to 19 and 90 to 99 become 10 to 99.
    record->updateRegion = record->updatePending ? YGUIBasics::Union(record->updateRegion, r) : r;
    record->updatePending = true;
}

void YWindowSystem::UpdateWindow(YControl& control) {
    YControl* root = control.GetRoot();
    YX11WindowData* record = GetRecord(*root);
    if (!record || !record->updatePending || IsConnectionLost()) return;
    YMessageLoopCounter counter(loopState, false);
    PaintWindow(*root);
}

// With an OpenGL drawer the work goes over to OpenGLPaintWindow. Otherwise the controls paint
// through the software drawer, and only the part inside the update region is presented to the
// window.
void YWindowSystem::PaintWindow(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record) return;
    YScopedLock paintGuard(windowPaintLock);
    // As the paint does on other systems: the window takes file drops while
    // a control of it accepts files.
    const bool acceptsFiles = control.Has(YControlFlag::AcceptsFiles) && !record->embedded;
    // The server is told only when the answer changed, not at each paint.
    if (acceptsFiles != record->dropAware && display) {
        record->dropAware = acceptsFiles;
        X11DropTarget::SetAware(*display, record->window, acceptsFiles);
    }
    const YPoint shown = control.GetEffectiveSize();
    // Nothing can be shown at this size. The update is cleared so that the window is not tried
    // again at every pass.
    if (shown.x <= 0 || shown.y <= 0) {
        record->updatePending = false;
        return;
    }
    ++record->paints;
    if (OpenGLDrawerOf(*record)) {
        OpenGLPaintWindow(control, *record);
        return;
    }
    YRect r = record->updateRegion;
    // A new window, a resize or invalidations recorded as "the whole window"
    // paint everything; afterwards the back buffer keeps its pixels, so
    // only the invalid rectangles are painted again.
    bool whole = control.Has(YControlFlag::RepaintWholeWindow) || ManualMode() != 0;
    // A buffer created anew holds nothing of the earlier picture, so painting just the update
    // region would leave the rest without content.
    if (record->backBuffer.GetWidth() != shown.x || record->backBuffer.GetHeight() != shown.y) {
        record->backBuffer.Create(shown.x, shown.y);
        whole = true;
    }
    if (whole) r = {0, 0, shown.x - 1, shown.y - 1};
    // Cleared before the controls paint: what they invalidate meanwhile starts a new region for
    // the next pass instead of being wiped out afterwards.
    record->updatePending = false;
    record->updateRegion = YRect{};
    if (YWindowPainter* painter = control.GetWindowPainter()) {
        control.SetPaintWhole(whole);
        record->softwareDrawer.SetClipRect({0, 0, shown.x - 1, shown.y - 1});
        painter->SetDrawer(&record->softwareDrawer);
        control.PerformPaintDispatch();
        painter->SetDrawer(nullptr);
        // Without a painter nothing was painted, so the flag stays set for a later pass.
        if (whole) control.Clear(YControlFlag::RepaintWholeWindow);
    }
    // The region may date from before a resize: columns 0 to 799 in a window now 600 wide become 0
    // to 599, which keeps the copy inside the buffer.
    r = {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, shown.x - 1), std::min(r.y2, shown.y - 1)};
    const YBitmap& presented = PaintVeil(control, *record, r);
    if (!r.IsEmpty() && record->presenter)
        record->presenter->Present(presented.GetPixels(), shown.x, shown.y, r.x1, r.y1, r.x2 - r.x1 + 1,
                                   r.y2 - r.y1 + 1);
}

YDrawer* YWindowSystem::GetDrawer(YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record) return nullptr;
    if (YDrawer* gl = OpenGLDrawerOf(*record)) return gl;
    YDrawer& drawer = record->softwareDrawer;
    // Opened to the full size again, so that a clip left by earlier drawing does not cut off the
    // caller's.
    drawer.SetClipRect({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

bool YWindowSystem::GetScreenShot(YControl& control, YBitmap& bitmap) {
    YX11WindowData* record = GetRecord(control);
    if (!record) return false;
    if (OpenGLDrawerOf(*record)) return OpenGLScreenShot(*this, control, *record, bitmap);
    // Twice: what the first paint changed (text that measured itself, a
    // layout it settled) is painted by the second.
    for (int32_t pass = 0; pass < 2; ++pass) {
        control.InvalidateControl();
        control.FlushPendingRepaint();
        UpdateWindow(control);
    }
    // Copied from the back buffer and not from the screen, so windows lying over this one do not
    // show in it. The copy is then made fully opaque.
    bitmap.Assign(record->backBuffer);
    bitmap.SetAlpha(255);
    return true;
}

void YWindowSystem::SetCapture(YControl& control, bool capture) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    YMessageLoopCounter counter(loopState, false);
    // True only when a grab was asked for and granted; a release ends in false whatever the call
    // answers.
    record->captured = X11Window::GrabPointer(*display, record->window, capture) && capture;
}

void YWindowSystem::SetCursor(YControl& control, const YBitmap* image, int32_t kind, YPoint hotSpot,
                              uint8_t threshold) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return;
    YMessageLoopCounter counter(loopState, false);
    if (!image || !image->GetPixels()) {
        X11Window::SetStandardCursor(*display, record->window, kind);
        return;
    }
    // One custom cursor per window, built once per image.
    if (record->customCursorImage != image) {
        const unsigned long cursor =
            X11Window::CreateImageCursor(*display, image->GetPixels(), image->GetWidth(), image->GetHeight(),
                                         hotSpot.x, hotSpot.y, threshold);
        // Thrown before the old cursor is freed, so after a failure the record still holds its
        // former cursor and image.
        if (!cursor) ThrowYException(YString::Static("Could not create system cursor."));
        if (record->customCursor) X11Window::FreeCursor(*display, record->customCursor);
        record->customCursor = cursor;
        record->customCursorImage = image;
    }
    X11Window::SetCursor(*display, record->window, record->customCursor);
}

YPoint YWindowSystem::GetCursorScreenPos() {
    if (!display) return {};
    YMessageLoopCounter counter(loopState, false);
    int32_t rx = 0, ry = 0, x = 0, y = 0;
    uint8_t modifiers = 0;
    X11Window::QueryPointer(*display, display->Root(), rx, ry, x, y, modifiers);
    return {rx, ry};
}

YPoint YWindowSystem::GetCursorClientPos(const YControl& control) {
    YX11WindowData* record = GetRecord(control);
    if (!record || !display) return {};
    YMessageLoopCounter counter(loopState, false);
    int32_t rx = 0, ry = 0, x = 0, y = 0;
    uint8_t modifiers = 0;
    if (!X11Window::QueryPointer(*display, record->window, rx, ry, x, y, modifiers)) return {};
    return {x, y};
}

bool YWindowSystem::SetCursorPos(YControl& control, YPoint point) {
    YX11WindowData* record = GetRecord(control);
    if (record && display) {
        YMessageLoopCounter counter(loopState, false);
        // The pointer is where the event being handled says; the moves still
        // queued behind it are the user's and come after the warp, moved with
        // it. Outside an event it is where the server has it now.
        YPoint from;
        if (!input.GetHandledPointer(record->window, from)) from = GetCursorClientPos(control);
        if (from == point) return true;
        // A server or a grab may refuse the warp: the caller then measures
        // from where the pointer really is.
        if (!display->WarpPointerBy(point.x - from.x, point.y - from.y)) return false;
        // The handled event's pointer moves along, so a second call within the same event measures
        // from the new place and does not add the distance twice.
        input.MoveHandledPointer(record->window, point);
    }
    // With no window or no display there is nothing to move, and the answer is true as well.
    return true;
}

// The modifier state comes along with a pointer query on the root window, so it does not depend on
// which window has the focus.
uint8_t YWindowSystem::GetModifierKeys() {
    if (!display) return 0;
    int32_t rx = 0, ry = 0, x = 0, y = 0;
    uint8_t modifiers = 0;
    X11Window::QueryPointer(*display, display->Root(), rx, ry, x, y, modifiers);
    return modifiers;
}
