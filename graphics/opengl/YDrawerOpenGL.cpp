// The drawer object, the paint cycle, the scissor and blend state every
// drawing operation starts with, and screenshots.
#include "graphics/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "graphics/opengl/YOpenGLBlend.h"
#include "graphics/opengl/YOpenGLTexture.h"

void ApplyMixingModeBlend(YMixingMode mode) noexcept {
    switch (mode) {
    case YMixingMode::Modulate:
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    case YMixingMode::Copy:
        glBlendFunc(GL_ONE, GL_ZERO);
        break;
    case YMixingMode::Invert:
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        break;
    case YMixingMode::Add:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case YMixingMode::Subtract:
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

void SendColour(uint32_t colour) noexcept {
    glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour), GLubyte(colour >> 24));
}

YDrawerOpenGL::YDrawerOpenGL() noexcept = default;

YDrawerOpenGL::~YDrawerOpenGL() {
    ReleaseContext();
}

void YDrawerOpenGL::MakeCurrent() noexcept {
    if (!context || current) return;
    current = GLX::MakeCurrent(*display, drawable, context, saved);
}

void YDrawerOpenGL::RestoreCurrent() noexcept {
    if (!current) return;
    GLX::RestoreCurrent(*display, saved);
    current = false;
}

int32_t YDrawerOpenGL::GetWidth() {
    return pixelWidth;
}
int32_t YDrawerOpenGL::GetHeight() {
    return pixelHeight;
}

// The style queries: controls ask the painter's drawer in front of this one,
// which answers them itself; the bare drawer has no style of its own.
YAlphaMask* YDrawerOpenGL::GetIconMask(int32_t) {
    return nullptr;
}
YBitmap* YDrawerOpenGL::GetMessageIcon(int32_t) {
    return nullptr;
}
YFont* YDrawerOpenGL::GetFont(int32_t) {
    return nullptr;
}
uint32_t YDrawerOpenGL::GetColor(int32_t) {
    return 0xFF000000u;
}
uint32_t YDrawerOpenGL::ApplyStateToColor(const uint32_t& colour) {
    return colour;
}
int32_t YDrawerOpenGL::GetMetric(int32_t) {
    return 0;
}
int32_t YDrawerOpenGL::ScaleX(int32_t size) {
    return size;
}
int32_t YDrawerOpenGL::ScaleY(int32_t size) {
    return size;
}
uint8_t YDrawerOpenGL::GetState() {
    return state;
}
void YDrawerOpenGL::SetState(uint8_t value) {
    state = value;
}

void YDrawerOpenGL::ApplyPendingClip() noexcept {
    if (!scissorDirty) return;
    scissorDirty = false;
    int64_t x1 = clip.x1, y1 = clip.y1, x2 = clip.x2, y2 = clip.y2;
    if (!framebuffer && scaled) {
        x1 = int64_t(std::rint(x1 * scaleX));
        x2 = int64_t(std::rint(x2 * scaleX));
        y1 = int64_t(std::rint(y1 * scaleY));
        y2 = int64_t(std::rint(y2 * scaleY));
    }
    const int64_t h = framebuffer ? logicalHeight : pixelHeight;
    // GL counts rows from the bottom; an empty clip gets an empty box, never
    // a negative size, which GL would refuse and keep the old box.
    const int64_t w = std::max<int64_t>(x2 - x1 + 1, 0), rows = std::max<int64_t>(y2 - y1 + 1, 0);
    const auto fit = [](int64_t v) {
        return GLint(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
    };
    glScissor(fit(x1), fit(h - y2 - 1), GLsizei(fit(w)), GLsizei(fit(rows)));
}

int32_t YDrawerOpenGL::EnsureFramebufferSize() {
    if (!framebuffer) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    YPoint needed{logicalWidth, logicalHeight};
    if (!GetOpenGLProcessState().nonPowerOfTwo) {
        const auto up = [](int32_t v) {
            if (v < 3) return std::max(v, 64);
            int32_t p = 4;
            while (p < v && p < (1 << 30)) p <<= 1;
            return std::max(p, 64);
        };
        needed = {up(needed.x), up(needed.y)};
    }
    if (needed == framebufferTextureSize) return 1;
    framebufferTextureSize = needed;
    glBindTexture(GL_TEXTURE_2D, framebufferTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, needed.x, needed.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture, 0);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return 2;
    // From now on the window paints straight into its back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DeleteFramebuffer();
    return 0;
}

bool GLBeginPaint(YDrawerOpenGL& d, int32_t width, int32_t height, double scaleX, double scaleY) {
    d.MakeCurrent();
    YOpenGLTexture::FlushTextureDeleteQueue();
    d.logicalWidth = width;
    d.logicalHeight = height;
    d.scaleX = scaleX;
    d.scaleY = scaleY;
    d.scaled = std::abs(scaleX - 1) >= 1e-10 || std::abs(scaleY - 1) >= 1e-10;
    d.pixelWidth = int32_t(std::rint(width * scaleX));
    d.pixelHeight = int32_t(std::rint(height * scaleY));
    const int32_t kept = d.EnsureFramebufferSize();
    d.clip = YRect{0, 0, width - 1, height - 1};
    d.scissorDirty = false;
    d.stripVertexCount = 0;
    const int32_t targetWidth = d.framebuffer ? width : d.pixelWidth;
    const int32_t targetHeight = d.framebuffer ? height : d.pixelHeight;
    glViewport(0, 0, targetWidth, targetHeight);
    glScissor(0, 0, targetWidth, targetHeight);
    if (!d.framebuffer) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    d.sizeSettling = false;
    return kept != 1;
}

void GLEndPaint(YDrawerOpenGL& d, uint32_t shade, const YRect* changed) {
    const YRect whole{0, 0, d.pixelWidth - 1, d.pixelHeight - 1};
    // With the frame kept, only the part that changed needs to reach the
    // screen, without a swap (which would send the whole window). A shade
    // that lies over all of it, or just went, and a frame to read need the
    // whole window.
    YRect part = whole;
    bool partial = changed && d.framebuffer && !d.scaled && (shade >> 24) == 0 && (d.lastShade >> 24) == 0 &&
                   !d.screenShotTarget;
    if (partial) {
        part = YRect{std::max(changed->x1, 0), std::max(changed->y1, 0), std::min(changed->x2, whole.x2),
                     std::min(changed->y2, whole.y2)};
        partial = part != whole;
    }
    d.lastShade = shade;
    if (partial && d.PutFramebufferPart(part)) {
        d.RestoreCurrent();
        return;
    }
    // Else through the back buffer, copied in part where the GLX can.
    partial = partial && GLX::CanCopySubBuffer(*d.display);
    if (d.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, d.pixelWidth, d.pixelHeight);
        d.clip = whole;
        d.scissorDirty = false;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_BLEND);
        if (partial) {
            glScissor(part.x1, d.pixelHeight - part.y2 - 1, int32_t(part.Width()), int32_t(part.Height()));
            glEnable(GL_SCISSOR_TEST);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glColor4ub(255, 255, 255, 255);
        glBindTexture(GL_TEXTURE_2D, d.framebufferTexture);
        const GLint filter = d.scaled ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        const float s = float(d.logicalWidth) / float(d.framebufferTextureSize.x);
        const float t = float(d.logicalHeight) / float(d.framebufferTextureSize.y);
        const float w = float(d.logicalWidth), h = float(d.logicalHeight);
        if (!partial || !part.IsEmpty()) {
            glBegin(GL_QUADS);
            glTexCoord2f(0, t);
            glVertex2f(0, 0);
            glTexCoord2f(s, t);
            glVertex2f(w, 0);
            glTexCoord2f(s, 0);
            glVertex2f(w, h);
            glTexCoord2f(0, 0);
            glVertex2f(0, h);
            glEnd();
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if ((shade >> 24) != 0) {
        // FillRectangle draws on pixel edges from pixel centres: without the
        // half-pixel translation the last row and column stayed bare.
        if (d.framebuffer) glTranslatef(0.5f, 0.5f, 0);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        d.clip = whole;
        d.scissorDirty = true;
        d.FillRectangle(whole, shade, YMixingMode::AlphaBlend);
    }
    // The back buffer holds the frame only until the swap.
    if (YBitmap* target = d.screenShotTarget) {
        d.screenShotTarget = nullptr;
        d.GetScreenShot(*target);
    }
    if (!partial) {
        glFlush();
        GLX::SwapBuffers(*d.display, d.drawable);
        const YPoint size{d.pixelWidth, d.pixelHeight};
        d.sizeSettling = size != d.swappedSize;
        d.swappedSize = size;
    } else if (!part.IsEmpty()) {
        GLX::CopySubBuffer(*d.display, d.drawable, d.pixelHeight, part.x1, part.y1, int32_t(part.Width()),
                           int32_t(part.Height()));
    }
    d.RestoreCurrent();
}

// Reads the part from the framebuffer and puts it on the window itself. A
// software GL rasterises every scene on all its threads, and drawing the
// part into the back buffer to copy it from there would be a second scene.
bool YDrawerOpenGL::PutFramebufferPart(const YRect& part) {
    if (part.IsEmpty()) return true;
    const int32_t w = int32_t(part.Width()), h = int32_t(part.Height());
    if (partRead.GetWidth() < w || partRead.GetHeight() < h)
        partRead.Create(std::max(w, partRead.GetWidth()), std::max(h, partRead.GetHeight()));
    if (partShown.GetWidth() != pixelWidth || partShown.GetHeight() != pixelHeight)
        partShown.Create(pixelWidth, pixelHeight);
    if (!partRead.GetPixels() || !partShown.GetPixels()) return false;
    if (!partPresenter) partPresenter = std::make_unique<X11BackBuffer>(display->Handle(), window);
    // The frame lies in the framebuffer's bottom rows, the last row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, partRead.GetWidth());
    glReadPixels(part.x1, logicalHeight - 1 - part.y2, w, h, GL_BGRA, GL_UNSIGNED_BYTE, partRead.GetPixels());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(partShown.GetPixels() + size_t(part.y1 + row) * size_t(pixelWidth) + size_t(part.x1),
                    partRead.GetPixels() + size_t(h - 1 - row) * size_t(partRead.GetWidth()), size_t(w) * 4);
    return partPresenter->Present(partShown.GetPixels(), pixelWidth, pixelHeight, part.x1, part.y1, w, h);
}

int32_t YDrawerOpenGL::GetScreenShot(YBitmap& bitmap) {
    return GuardBorder("YDrawerOpenGL::GetScreenShot", int32_t(0), [&] {
        bitmap.Create(pixelWidth, pixelHeight);
        const bool wasCurrent = current;
        MakeCurrent();
        YOpenGLTexture::FlushTextureDeleteQueue();
        if (framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (bitmap.GetPixels()) {
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, pixelWidth, pixelHeight, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.GetPixels());
        }
        if (!wasCurrent) RestoreCurrent();
        bitmap.SetAlpha(255);
        bitmap.FlipVertical();
        return int32_t(1);
    });
}
