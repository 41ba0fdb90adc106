#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YString.h"
#include "graphics/YBitmap.h"
#include "graphics/YGeometry.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YX11InputDelivery.h"
#include "platform/X11Window.h"
#include "runtime/YLock.h"

class X11BackBuffer;
class X11Clipboard;
class X11Display;
class YDrawerOpenGL;
struct X11Event;
class YWindows;

// The per-window record of the window system, in the root control's service
// data under "W3WD" (owned): the X11 window, the host window it is embedded
// in, its scale factor, the back buffer that the software drawer paints and
// its presenter, the update region collected from exposes and invalidations
// (painted once the event queue is drained), and the state of double-click
// synthesis.
class YX11WindowData : public YControlService {
public:
    static constexpr uint32_t kTag = MakeServiceTag("W3WD");

    YX11WindowData();
    ~YX11WindowData() override;

    unsigned long window = 0;
    unsigned long hostParent = 0;
    // The kind the window was made as, and the role last given to the
    // window manager (ApplyRole).
    X11Window::Type type = X11Window::Type::Normal;
    bool roleApplied = false;
    X11Window::Type appliedType = X11Window::Type::Normal;
    unsigned long appliedTransientFor = 0;
    double scale = 1.0;
    // The scale the host gave (IPlugViewContentScaleSupport); 0 when none.
    double hostScale = 0.0;
    YRect savedRect;
    bool maximized = false;
    bool embedded = false;
    bool mapped = false;
    YBitmap backBuffer;
    YDrawerToYBitmap softwareDrawer{&backBuffer};
    std::unique_ptr<X11BackBuffer> presenter;
    // The OpenGL drawer of a window set up for OpenGL (YOpenGLWindow.h).
    std::unique_ptr<YDrawerOpenGL> openGLDrawer;
    // Inclusive, window coordinates.
    YRect updateRegion;
    bool updatePending = false;
    // Paints of the window so far (software or OpenGL), which tests and
    // probes read to tell a window at rest from one that paints.
    uint64_t paints = 0;
    // An embedded window found inside a hidden host window: its paints wait
    // until an expose, or until the server says it is seen again when asked
    // at unseenCheckDue (YTimerHub::Now).
    bool unseen = false;
    bool exposedSinceUnseen = false;
    int64_t unseenCheckDue = 0;
    // The last press, for double clicks.
    YX11PressHistory lastPress;
    // The buttons (modifier bits 0x01, 0x02, 0x04) whose press reached the
    // controls and whose release has not come yet.
    uint8_t clickButtons = 0;
    unsigned long customCursor = 0;
    const void* customCursorImage = nullptr;
    // Sizes asked of the server whose configure answers have not come yet.
    std::vector<YPoint> requestedSizes;
    // The screen position last asked for, until the server or a window
    // manager reports where the window is: a manager that redirects the
    // move leaves the server's geometry behind for a while.
    YPoint requestedPosition;
    bool movePending = false;
    // The pointer is grabbed for the window.
    bool captured = false;
    // The focus was asked for while the window was not viewable yet (a
    // window manager still mapping it): it goes there once it is.
    bool focusWhenViewable = false;
    // The window takes file drops (XDND).
    bool dropAware = false;
    // The window manager asked to close the window while it was shown as a
    // window: its modal loop ends (the WM_USER message of other systems).
    bool closeRequested = false;
    // The veil the screen shows over the window (alpha 0: none), and for
    // the software drawer the veiled copy of the back buffer that is
    // presented while it lasts: the back buffer itself stays unveiled, so
    // that partial paints never darken it twice.
    uint32_t shownVeil = 0;
    YBitmap veiledBuffer;
};

// The one native window system of the process, on X11: creates and embeds
// the native window of each root control, runs the window procedure
// (DispatchXEvent), which hands X events to its input delivery, keeps every
// window's scale factor, paints windows through the software drawer into
// their back buffers and puts the updated parts on screen, and runs the
// message loops of the tools and of modal windows. Controls reach native
// windows only through it, passing a window's root control.
// Threads: the GUI thread that called Initialize for everything, except
// Show and Hide, which other threads may call: they queue the request and
// wake the GUI thread, so that no Xlib call runs elsewhere.
class YWindowSystem {
public:
    // How often the server is asked whether a hidden embedded window with
    // paints waiting is seen again.
    static constexpr int64_t kUnseenCheckMilliseconds = 250;

    YWindowSystem();
    virtual ~YWindowSystem();
    YWindowSystem(const YWindowSystem&) = delete;
    YWindowSystem& operator=(const YWindowSystem&) = delete;

    virtual int32_t GetKind() { return 3; }
    virtual YString GetDescription();
    // Opens the X connection and reads the screen's scale. Throws
    // "Could not open the X display." when there is no X server.
    virtual void Initialize(YWindows* owner);
    virtual YRect GetMonitorWorkArea(YControl& control);
    // The work area nearest the screen point, or the primary one (null).
    virtual YRect GetWorkAreaAtPoint(const YPoint* point);
    virtual void SetInputEnabled(bool mouse, bool keyboard);
    // Creates the window of a root control (unmapped). Throws when the
    // server refuses it, after the warning box, so that callers never keep a
    // window-less record.
    virtual void CreateNativeWindow(YControl& control, const YString& title, bool applicationWindow,
                                    YPoint position, YPoint size, bool embedded);
    virtual void DestroyNativeWindow(YControl& control);
    virtual void CheckScaleFactor(YControl& control) { UpdateDPI(control); }
    virtual double GetScaleFactor(const YControl& control);
    virtual double GetBaseScaleFactor() { return 1.0; }
    virtual void UpdateDPI(YControl& control);
    virtual void NotifyWindowReset(YControl&) {}
    virtual void AttachToOwner(YControl& control, YControl* owner, bool attach);
    // Embeds the window into a host window (0: detaches it); false when the
    // host window is gone.
    virtual bool SetHostParent(YControl& control, unsigned long host);
    virtual unsigned long GetHandle(const YControl& control);
    virtual bool IsVisible(const YControl& control);
    virtual void SetTitle(YControl& control);
    virtual void SetPosition(YControl& control, YPoint point);
    virtual void SetSize(YControl& control, const YRect& rectangle);
    virtual YRect GetWindowRect(const YControl& control);
    virtual bool BeginNativeMove(YControl&) { return false; }
    virtual void Maximize(YControl& control);
    virtual void Restore(YControl& control);
    virtual void Minimize(YControl& control);
    virtual bool IsMaximized(const YControl& control);
    virtual bool IsIconic(const YControl& control);
    virtual void Show(YControl& control);
    virtual void Hide(YControl& control);
    // Gives the window the keyboard focus; false when it cannot take it.
    virtual bool Focus(YControl& control);
    virtual YControl* GetForegroundControl();
    // Drains the X queue (at most 1024 events), runs the queued requests of
    // other threads, paints every window with an update region and flushes.
    // The number of events handled. Once the connection is lost it drops
    // every window's record without a call to the server.
    virtual int32_t ProcessMessages();
    virtual void RunModalLoop(YControl& control);
    virtual void PostUserMessage(YControl& control, int32_t result);
    virtual void RunMessageLoop();
    virtual void Quit();
    // Inverts a frame on the screen (screen coordinates); the same frame
    // drawn again goes, so the draw flag is not needed.
    virtual void DrawDragFrame(YControl& control, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool draw);
    // Adds the rectangle (right and bottom exclusive; null: the whole
    // window) to the window's update region.
    virtual void InvalidateRect(YControl& control, const YRect* rectangle);
    // Paints the window's update region now.
    virtual void UpdateWindow(YControl& control);
    virtual YDrawer* GetDrawer(YControl& control);
    virtual bool GetScreenShot(YControl& control, YBitmap& bitmap);
    virtual void SetCapture(YControl& control, bool capture);
    // An image with pixels (blue, green, red, alpha) becomes the cursor with
    // its hot spot and alpha threshold; without one, kinds 0 to 15 are the
    // system's standard cursors.
    virtual void SetCursor(YControl& control, const YBitmap* image, int32_t kind, YPoint hotSpot = {},
                           uint8_t threshold = 128);
    virtual void ResetCursor(YControl&) {}
    virtual YPoint GetCursorScreenPos();
    virtual YPoint GetCursorClientPos(const YControl& control);
    // Warps the pointer to a client point of the control's window, counted
    // from the position of the pointer event being handled (the user's moves
    // queued behind it stay the user's); false when the warp was refused.
    virtual bool SetCursorPos(YControl& control, YPoint point);
    virtual void TrackMouseLeave(YControl&, bool) {}
    virtual uint8_t GetModifierKeys();

    // The window procedure: one X event of one of our windows, in the
    // order lookup, exclusive window, GUI lock, loop counter, exception
    // border. False when it was not handled (no record, another window is
    // exclusive, or another thread is inside a window-system operation).
    bool DispatchXEvent(const X11Event& event);
    // Paints the window's update region into its back buffer and puts it on
    // screen (the WM_PAINT of Win32).
    void PaintWindow(YControl& control);

    // The veil over a root window: the colour of its style instance (alpha
    // 0 when it has none), and whether a window it owns, directly or through
    // other owned windows, is shown and visible.
    static uint32_t StyleVeilColour(const YControl& root) noexcept;
    static bool HasVisibleOwnedWindow(const YControl& root);
    // The veil the software drawer lays over the window now: the style's
    // while a window it owns is shown or a modal window blocks it.
    static uint32_t SoftwareVeilColour(YControl& root, const YX11WindowData& record);

    // Publishes the window's smallest and largest size to the window
    // manager (WM normal hints): the minimal size, and the maximal size in a
    // resizable direction, the minimal one in another.
    void PublishSizeLimits(YControl& control);

    // The record of a root control, or null.
    static YX11WindowData* GetRecord(const YControl& control) noexcept;
    // The scale of a root through the installed window system, 1.0 without.
    static double ScaleOf(const YControl& control) noexcept;
    // The window the manual generator captures; others get no handling.
    static YControl*& ExclusiveWindow() noexcept;
    // The manual generator's mode (0 off): while it is not 0 every paint of
    // a window paints all of it, so that captures are complete.
    static int32_t& ManualMode() noexcept;

    X11Display* GetDisplay() const noexcept { return display; }
    // The X server went away: no window can be made any more.
    bool IsConnectionLost() const noexcept;
    double GetSystemScale() const noexcept { return systemScale; }
    // The host's content scale for a window (0: none), then UpdateDPI.
    void SetHostScale(YControl& control, double factor);

    // The CLIPBOARD selection's owner of the process, made on first use;
    // null without a connection.
    X11Clipboard* GetClipboard();
    // Ends the clipboard (when the last window of the GUI closes) without
    // waiting for another program: its text goes to a clipboard manager
    // when one runs, on the clipboard's own thread, else the ownership ends.
    void ReleaseClipboard() noexcept;

    // The connection's file descriptor for the host's run loop, -1 when not
    // connected.
    int GetConnectionFd() const noexcept;

private:
    struct QueuedRequest {
        YControl* control;
        bool show;
    };
    void RunQueuedRequests();
    void PaintPendingWindows();
    // Asks a repaint of every window whose veil is to come, go or change.
    void RefreshVeils();
    // The pixels of the software window to present, the veil over them;
    // widens r to the whole window when the veil came, went or changed.
    const YBitmap& PaintVeil(YControl& root, YX11WindowData& record, YRect& r);
    void DropWindowsOfLostConnection();
    // Moves a top-level window (screen coordinates) and remembers the request.
    void MoveNative(YX11WindowData& record, YPoint at);
    // Before a top-level window is mapped: a popup (a menu) for the window
    // manager to leave alone, any other a managed window transient for its
    // owner's top-level window.
    void ApplyRole(YControl& control, YX11WindowData& record);
    bool OnGUIThread() const noexcept;

    YWindows* owner = nullptr;
    X11Display* display = nullptr;
    double systemScale = 1.0;
    uint64_t guiThreadId = 0;
    bool quitRequested = false;
    YMessageLoopCounterState loopState;
    YCriticalSection windowPaintLock;
    std::mutex queueLock;
    std::vector<QueuedRequest> queued;
    std::unique_ptr<X11Clipboard> clipboard;
    YX11InputDelivery input{*this};
};
