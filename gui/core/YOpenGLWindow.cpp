#include "gui/core/YOpenGLWindow.h"

#include <memory>

#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/module/YWarningBox.h"

const X11Window::Visual* OpenGLVisualForNewWindow(X11Display& display) noexcept {
    if (YWindows::GetGlobalSettings().enable == 0) return nullptr;
    return GLWindowVisual(display);
}

void OpenGLAttachWindow(YControl& root, YX11WindowData& record) {
    YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    if (settings.enable == 0 || !record.window) return;
    if (!record.openGLDrawer) record.openGLDrawer = std::make_unique<YDrawerOpenGL>();
    YDrawerOpenGL& drawer = *record.openGLDrawer;
    if (GLWindowSetup(drawer, record.window)) {
        OpenGLWindowBringUp(root, drawer);
        return;
    }
    // A server that went away is no lack of GPU resources: the window
    // system's loss handling speaks for it.
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem(); system && system->IsConnectionLost())
        return;
    // Raised and caught as the window system does with every failure it
    // reports; the settings file keeps its value.
    GuardBorder("YWindowSystem::CreateNativeWindow", [&] {
        try {
            ThrowYException(drawer.GetErrorText(), YException::kGraphics);
        } catch (const YException& failure) {
            settings.enable = 0;
            YString text = YString::Static(
                "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. "
                "Please consider buying a modern graphics card. If this occurs commonly, use software "
                "settings "
                "to disable GPU acceleration permanently.\n\nInformation: ");
            text.Append(failure.GetMessage());
            ShowWarningBoxRef(text);
        }
    });
}

void OpenGLWindowBringUp(YControl& root, YDrawerOpenGL& drawer) {
    root.SetWindowPainter(std::make_unique<OpenGLWindowPainter>());
    const bool full = GLWindowBringUp(drawer, YWindows::GetGlobalSettings().enable);
    root.Set(YControlFlag::RepaintWholeWindow, full);
}

YDrawerOpenGL* OpenGLDrawerOf(YX11WindowData& record) noexcept {
    YDrawerOpenGL* drawer = record.openGLDrawer.get();
    return drawer && drawer->HasContext() ? drawer : nullptr;
}

void OpenGLPaintWindow(YControl& root, YX11WindowData& record) {
    YDrawerOpenGL& drawer = *record.openGLDrawer;
    const YPoint shown = root.GetEffectiveSize();
    // Invalidations made while the window repainted fully were kept as "the
    // whole window", not as rectangles: the paint after such a time is full
    // as well, even when the framebuffer kept its frame.
    const bool recordedWhole = root.Has(YControlFlag::RepaintWholeWindow);
    const bool fresh = GLBeginPaint(drawer, shown.x, shown.y, 1.0, 1.0);
    const bool full = fresh || recordedWhole;
    root.SetPaintWhole(full);
    if (YWindowPainter* painter = root.GetWindowPainter()) {
        painter->SetDrawer(&drawer);
        root.PerformPaintDispatch();
        painter->SetDrawer(nullptr);
    }
    // What reaches the screen: everything after a full paint, else what was
    // painted (the root's rectangle holds its controls' areas) and what the
    // server asked to have drawn again.
    YRect changed = record.updateRegion;
    if (full)
        changed = YRect{0, 0, shown.x - 1, shown.y - 1};
    else if (root.paintPending)
        changed = YGUIBasics::Union(changed, root.paintRect);
    record.updatePending = false;
    record.updateRegion = YRect{};
    record.shownVeil = OpenGLShadeColour(root, record);
    GLEndPaint(drawer, record.shownVeil, &changed);
    // With a framebuffer that keeps the frame, what changes from now on is
    // collected as rectangles.
    root.Set(YControlFlag::RepaintWholeWindow, drawer.GetFramebufferObject() == 0);
    // The first frame at a new size may have gone into a back buffer of the
    // old size (its rows shifted by the difference): paint it once more.
    if (drawer.NeedsWholeFrame()) root.InvalidateControl();
}

bool OpenGLScreenShot(YWindowSystem& system, YControl& root, YX11WindowData& record, YBitmap& bitmap) {
    YDrawerOpenGL* drawer = OpenGLDrawerOf(record);
    if (!drawer) return false;
    for (int32_t pass = 0; pass < 2; ++pass) {
        // The frame is read at the end of the second paint, before its swap.
        if (pass == 1) drawer->CaptureNextFrame(&bitmap);
        root.InvalidateControl();
        root.FlushPendingRepaint();
        system.InvalidateRect(root, nullptr);
        system.UpdateWindow(root);
    }
    const bool captured = !drawer->IsCapturePending();
    drawer->CaptureNextFrame(nullptr);
    return captured;
}

void OpenGLReleaseWindow(YX11WindowData& record) noexcept {
    if (record.openGLDrawer) record.openGLDrawer->ReleaseContext();
}

uint32_t OpenGLShadeColour(YControl& root, const YX11WindowData& record) {
    const bool inactive = !root.Has(YControlFlag::WindowFocused) &&
                          (YWindows::GetGlobalSettings().enablePluginKeyboardInput || !record.embedded);
    if (!inactive && !YWindowSystem::HasVisibleOwnedWindow(root)) return 0;
    return YWindowSystem::StyleVeilColour(root);
}
