#pragma once
#include <cstdint>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "platform/X11Display.h"

// A mapped X window drawn by a YDrawerOpenGL of its own, for the drawer's
// tests under Xvfb with Mesa's llvmpipe: it sets the window up and brings it
// up with an "Enable" setting, paints frames and keeps them (read from the
// back buffer before the swap), and reads the window as the screen shows it
// (XGetImage). The process-wide GL state is torn down with it, so that each
// test starts from none.
// Threads: the test's thread.
class YOpenGLTestWindow {
public:
    YOpenGLTestWindow(int32_t width, int32_t height, int32_t enable = 1);
    ~YOpenGLTestWindow();
    YOpenGLTestWindow(const YOpenGLTestWindow&) = delete;
    YOpenGLTestWindow& operator=(const YOpenGLTestWindow&) = delete;

    // Whether the set-up gave the drawer a context.
    bool IsReady() const noexcept { return ready; }
    YDrawerOpenGL& Drawer() noexcept { return drawer; }
    X11Display& Display() const noexcept { return *display; }
    unsigned long Window() const noexcept { return window; }
    // Whether the last Paint had to paint everything.
    bool WasFullPaint() const noexcept { return fullPaint; }

    // One paint cycle over the whole window (or a logical size of its own);
    // returns its frame.
    template <typename Draw> YBitmap Paint(Draw&& draw, uint32_t shade = 0, YPoint size = {}) {
        YBitmap frame;
        fullPaint = GLBeginPaint(drawer, size.x ? size.x : width, size.y ? size.y : height, 1.0, 1.0);
        draw(static_cast<YDrawer&>(drawer));
        drawer.CaptureNextFrame(&frame);
        GLEndPaint(drawer, shade);
        return frame;
    }
    // A paint cycle that tells which part of the window it changed.
    template <typename Draw> void PaintPart(Draw&& draw, const YRect& changed) {
        fullPaint = GLBeginPaint(drawer, width, height, 1.0, 1.0);
        draw(static_cast<YDrawer&>(drawer));
        GLEndPaint(drawer, 0, &changed);
    }
    // The window's pixels on the screen, alpha 255.
    YBitmap ReadScreen() const;

private:
    X11Display* display = nullptr;
    unsigned long window = 0;
    int32_t width, height;
    YDrawerOpenGL drawer;
    bool ready = false;
    bool fullPaint = false;
};

// Writes the picture to build/screenshots/<name>.png for a person to see.
void SaveTestScreenshot(const YBitmap& picture, const std::string& name);
// The largest difference of one channel (alpha not counted) between two
// pictures of one size inside r, and where it is.
struct YPictureDifference {
    int32_t largest = 0;
    int32_t x = -1, y = -1;
    int64_t differing = 0;
};
YPictureDifference ComparePictures(const YBitmap& a, const YBitmap& b, const YRect& r);
