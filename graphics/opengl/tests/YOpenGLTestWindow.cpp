/*
 * Opens an X display, creates and maps a window and sets up a GL context on it; the destructor
 * undoes this, context first and display last. A failed step returns early with ready still false,
 * so the destructor tests display and window before using them. The picture helpers at the end
 * work on bitmaps alone.
 */
#include "graphics/opengl/tests/YOpenGLTestWindow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "graphics/YPNGImage.h"
#include "graphics/opengl/YOpenGLTexture.h"
#include "platform/X11Window.h"
#include "testing/YTestPaths.h"

YOpenGLTestWindow::YOpenGLTestWindow(int32_t w, int32_t h, int32_t enable) : width(w), height(h) {
    display = X11Display::Open();
    if (!display) return;
    GetOpenGLProcessState().nonPowerOfTwo = true;
    window = X11Window::Create(*display, 0, 0, w, h, X11Window::Type::Normal, 0, "OpenGL test",
                               GLWindowVisual(*display));
    if (!window) return;
    X11Window::Map(*display, window);
    display->Sync();
    ready = GLWindowSetup(drawer, window);
    if (ready) GLWindowBringUp(drawer, enable);
}

YOpenGLTestWindow::~YOpenGLTestWindow() {
    // The context goes before the window it draws to; the display closes last because Destroy and
    // Sync still use it.
    drawer.ReleaseContext();
    if (display && window) X11Window::Destroy(*display, window);
    GLGlobalTeardown();
    GetOpenGLProcessState().nonPowerOfTwo = true;
    if (display) {
        display->Sync();
        X11Display::Close();
    }
}

YBitmap YOpenGLTestWindow::ReadScreen() const {
    YBitmap shot(width, height);
    display->Sync();
    X11Window::ReadPixels(*display, window, 0, 0, width, height, shot.GetPixels());
    return shot;
}

void SaveTestScreenshot(const YBitmap& picture, const std::string& name) {
    SaveBitmapAsPNG(picture, YString::FromUtf8(YTestScreenshotPath(name + ".png")));
}

YPictureDifference ComparePictures(const YBitmap& a, const YBitmap& b, const YRect& r) {
    YPictureDifference d;
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int32_t worst = 0;
            // Shifts 0, 8 and 16 leave alpha out. 0xFF102030 against 0xFF10282C differs by 4, 8
            // and 0, so worst is 8.
            for (int32_t shift = 0; shift < 24; shift += 8)
                worst =
                    std::max(worst, std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)));
            if (worst > 0) ++d.differing;
            // Strictly greater, so among equal maxima the first in row order keeps its position.
            if (worst > d.largest) {
                d.largest = worst;
                d.x = x;
                d.y = y;
            }
        }
    return d;
}
