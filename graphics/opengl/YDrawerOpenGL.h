#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/YString.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "platform/GLXContext.h"
#include "platform/X11BackBuffer.h"
#include "platform/X11Window.h"

class YOpenGLTexture;

// A grow-only scratch array of plain elements in 32-byte aligned storage:
// the capacity becomes the next power of two at or above the count asked
// for, and the storage is never shrunk, so steady drawing allocates nothing.
template <typename T> class YGLScratch {
public:
    YGLScratch() noexcept = default;
    YGLScratch(const YGLScratch&) = delete;
    YGLScratch& operator=(const YGLScratch&) = delete;
    ~YGLScratch() { Free(); }

    // Makes room for n elements and sets the count; the contents are not kept.
    T* Size(int32_t n) {
        if (n > capacity) {
            int32_t c = 1;
            while (c < n) c <<= 1;
            void* block = std::aligned_alloc(32, (size_t(c) * sizeof(T) + 31) & ~size_t(31));
            if (!block) throw std::bad_alloc();
            std::free(data);
            data = static_cast<T*>(block);
            capacity = c;
        }
        count = n;
        return data;
    }
    void Free() noexcept {
        std::free(data);
        data = nullptr;
        capacity = count = 0;
    }
    T* Data() noexcept { return data; }
    T& operator[](int32_t i) noexcept { return data[i]; }
    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return capacity; }

private:
    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

// The steps of the window set-up, for the error texts and for tests that
// make one of them fail on purpose.
enum class YGLSetupStep : int32_t {
    None = 0,
    Library,      // "Error opening OpenGL library. "
    GlobalDevice, // "Error creating global device context. "
    PixelFormat,  // "Error retrieving OpenGL pixel format. "
    GlobalFormat, // "Error initializing global device context. "
    GlobalContext,
    WindowFormat, // "Error initializing OpenGL pixel format. "
    Context,
    Join, // "Error joining OpenGL context to global. "
};

// The drawer that paints a native window through OpenGL, one per window,
// beside the window's software drawer: its own GLX context shares one
// namespace of textures with the process's global context, so every image is
// uploaded once for all windows (YOpenGLTexture). A paint cycle runs from
// GLBeginPaint to GLEndPaint with the context current; with an off-screen
// framebuffer object the previous frame survives and only invalid controls
// are painted again, without one every paint starts from black. Drawing
// coordinates are logical pixels, an integer naming a pixel's centre. Mixing
// modes: Modulate, Copy, Invert, Add and Subtract have blend functions of
// their own, every other value (None included) blends by alpha. Every
// drawing operation ends at its own exception border.
// Threads: the GUI thread. A context is current only inside a paint cycle,
// a screenshot, the bring-up and the teardown, and each puts back the context
// that was current before it.
class YDrawerOpenGL : public YDrawer {
public:
    static constexpr int32_t kMaskCacheSize = 64;

    YDrawerOpenGL() noexcept;
    ~YDrawerOpenGL() override;

    bool HasContext() const noexcept { return context != nullptr; }
    // The message of the last failed GLWindowSetup.
    const YString& GetErrorText() const noexcept { return errorText; }
    unsigned long GetWindow() const noexcept { return window; }
    uint32_t GetFramebufferObject() const noexcept { return framebuffer; }
    uint32_t GetFramebufferTexture() const noexcept { return framebufferTexture; }
    YPoint GetFramebufferTextureSize() const noexcept { return framebufferTextureSize; }
    bool IsScaled() const noexcept { return scaled; }
    bool IsScissorDirty() const noexcept { return scissorDirty; }
    int32_t GetStripVertexCount() const noexcept { return stripVertexCount; }
    // Framebuffer objects made and deleted by every drawer of the process.
    static int64_t FramebuffersAlive() noexcept;

    // Binds the framebuffer object and gives its texture the size the
    // logical size needs: 0 no framebuffer object (none, or it became
    // incomplete and is gone), 1 kept with its content, 2 new and empty.
    int32_t EnsureFramebufferSize();
    // Reads the window's back buffer at the pixel size into the bitmap (row 0
    // the top, alpha 255). Meant for the end of a paint, before the swap:
    // GLEndPaint calls it for the bitmap of CaptureNextFrame. 0 after an
    // exception, 1 otherwise.
    int32_t GetScreenShot(YBitmap& bitmap);
    // The next GLEndPaint reads its finished frame into target before the
    // swap (null: none); afterwards target is null again.
    void CaptureNextFrame(YBitmap* target) noexcept { screenShotTarget = target; }
    bool IsCapturePending() const noexcept { return screenShotTarget != nullptr; }
    // Whether the paint cycle that just ended swapped the first frame of a
    // new window size. The GL (Mesa's among them) may give the window's back
    // buffer its new size only at that swap, so that frame can show rows of
    // the old size, shifted by the difference: the caller presents a whole
    // frame once more.
    bool NeedsWholeFrame() const noexcept { return sizeSettling; }
    // Deletes the framebuffer object and its texture with the context
    // current, then the context and the window's drawable; harmless twice.
    void ReleaseContext() noexcept;

    int32_t GetWidth() override;
    bool DrawsFromTextures() override { return true; }
    int32_t GetHeight() override;
    YAlphaMask* GetIconMask(int32_t index) override;
    YBitmap* GetMessageIcon(int32_t kind) override;
    YFont* GetFont(int32_t index) override;
    uint32_t GetColor(int32_t index) override;
    uint32_t ApplyStateToColor(const uint32_t& colour) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t size) override;
    int32_t ScaleY(int32_t size) override;
    uint8_t GetState() override;
    void SetState(uint8_t state) override;
    YRect GetClipRect() override;
    void SetClipRect(YRect r) override;
    void PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                YMixingMode mode) override;
    void BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                YMixingMode mode) override;
    void AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position, const uint32_t& colour,
                   YMixingMode mode) override;
    void StretchBlt(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                    YMixingMode mode) override;
    void StretchBlt(YRectF destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                    YMixingMode mode) override;
    void StretchBltH(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                     YMixingMode mode) override;
    void StretchBltV(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                     YMixingMode mode) override;
    void RotatedBlt(YRect destination, const YBitmap* source, YRect sourceRect, float angle, uint8_t opacity,
                    YMixingMode mode) override;
    void StretchBltArc(YRect destination, const YBitmap* source, YRect sourceRect, double firstAngle,
                       double secondAngle, uint8_t opacity, YMixingMode mode) override;
    using YDrawer::AlignedTextOut;
    void AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment, const uint32_t& colour,
                        YMixingMode mode) override;
    void LineTo(const YPoint& point, const YLinePen& pen) override;
    void Line(const YPoint& from, const YPoint& to, const YLinePen& pen) override;
    void LineToF(const YPointF& point, const YLinePen& pen) override;
    void LineF(const YPointF& from, const YPointF& to, const YLinePen& pen) override;
    void EndLine() override;
    void Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) override;
    void FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) override;
    void FillRectangleGradient(YRect r, const uint32_t& first, const uint32_t& second, int32_t direction,
                               YMixingMode mode) override;
    void RoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) override;
    void FillRoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) override;
    void Circle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) override;
    void FillCircle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& colour, YMixingMode mode) override;
    void PolyLine(const YPoint* points, int32_t count, const YLinePen& pen, const YPoint& origin) override;
    void PolyLineF(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                   const YPoint& origin) override;
    void FillPolygon(const YPoint* points, int32_t count, const uint32_t& colour, YMixingMode mode,
                     const YPoint& origin) override;
    void FillPolygonF(const YAlignedArray<YPointF, 32>& points, const uint32_t& colour, YMixingMode mode,
                      const YPoint& origin) override;
    void PaintHorizontalPolyLine(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                                 const YPoint& origin) override;
    void PaintHorizontalGraph(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                              const YColorGradient* colours, YMixingMode mode, const YPoint& origin) override;
    void PaintHorizontalIntervalGraph(const YAlignedArray<YPointF, 32>& first,
                                      const YAlignedArray<YPointF, 32>& second, const uint32_t& colour,
                                      YMixingMode mode, const YPoint& origin) override;
    void SetPixel(const YPoint& point, const uint32_t& colour) override;

    // The quarter-arc offsets of the rounded shapes into the arc buffers:
    // with θ_i = i (π/2) / (n + 1), i = 1..n, A = s sin θ, B = s cos θ, or
    // from the corner A = s - s cos θ, B = s - s sin θ.
    void ComputeArcOffsets(double scale, int32_t count, bool fromCorner);
    const double* GetArcA() noexcept { return arcA.Data(); }
    const double* GetArcB() noexcept { return arcB.Data(); }
    // One normal per point of a line into the normal buffer: the segment
    // normals, the unit bisector at interior points (the incoming normal
    // where the line turns back), times scale. Points are (x, y) pairs.
    void ComputeVertexNormals(const YPointF* points, int32_t count, double scale);
    const YPointF* GetNormals() noexcept { return normals.Data(); }
    // Vertices that the last vertex-array primitive sent (tests).
    int32_t GetLastArrayVertexCount() const noexcept { return lastArrayVertices; }
    const YAlphaMask& GetCornerMask(int32_t radius) const noexcept { return cornerMasks[radius - 1]; }
    const YAlphaMask& GetDiscMask(int32_t radius) const noexcept { return discMasks[radius - 1]; }

private:
    friend bool GLWindowSetup(YDrawerOpenGL& drawer, unsigned long window);
    friend bool GLWindowBringUp(YDrawerOpenGL& drawer, int32_t enableSetting);
    friend bool GLBeginPaint(YDrawerOpenGL& drawer, int32_t width, int32_t height, double scaleX,
                             double scaleY);
    friend void GLEndPaint(YDrawerOpenGL& drawer, uint32_t shade, const YRect* changed);

    void ApplyPendingClip() noexcept;
    void PaintGLTexture(const YRect& d, const YRect& s, const YOpenGLTexture* texture, bool tile,
                        YMixingMode mode);
    void PaintGLTexture(const YRectF& d, const YRect& s, const YOpenGLTexture* texture, YMixingMode mode);
    const YOpenGLTexture* StartTexturedBlit(const YRect& d, const YBitmap* source, YRect& s, uint8_t opacity,
                                            YMixingMode mode);
    void TiledBlit(const YRect& d, const YBitmap* source, YRect s, bool across, bool down, uint8_t opacity,
                   YMixingMode mode);
    void StripVertex(float x, float y, bool integer, int32_t ix, int32_t iy, const YLinePen& pen);
    void DrawVertexArray(uint32_t primitive, const float* vertices, int32_t count, int32_t stride = 0);
    void ThickPolyLine(const YPointF* points, int32_t count, const YLinePen& pen, const YPoint& origin);
    void MakeCurrent() noexcept;
    void RestoreCurrent() noexcept;
    void DeleteFramebuffer() noexcept;
    bool PutFramebufferPart(const YRect& part);

    X11Display* display = nullptr;
    unsigned long window = 0;
    // The window's GLX drawable: the device context of the window.
    unsigned long drawable = 0;
    void* context = nullptr;
    GLX::SavedCurrent saved;
    bool current = false;
    int32_t pixelWidth = 0, pixelHeight = 0;
    int32_t logicalWidth = 0, logicalHeight = 0;
    double scaleX = 1.0, scaleY = 1.0;
    bool scaled = false;
    YRect clip{0, 0, -1, -1};
    bool scissorDirty = false;
    int32_t stripVertexCount = 0;
    uint32_t framebuffer = 0;
    uint32_t framebufferTexture = 0;
    YPoint framebufferTextureSize;
    uint8_t state = 0;
    int32_t lastArrayVertices = 0;
    YGLScratch<double> arcA, arcB;
    YGLScratch<YPointF> normals;
    YGLScratch<float> vertices;
    YGLScratch<float> fringe;
    YGLScratch<uint32_t> colours;
    YAlphaMask cornerMasks[kMaskCacheSize];
    YAlphaMask discMasks[kMaskCacheSize];
    YString errorText;
    YBitmap* screenShotTarget = nullptr;
    uint32_t lastShade = 0;
    // The pixel size of the frame last swapped, and whether it was new.
    YPoint swappedSize;
    bool sizeSettling = false;
    // A part of the kept frame read back, and the window-sized image it is
    // put on the window from.
    YBitmap partRead, partShown;
    std::unique_ptr<X11BackBuffer> partPresenter;
};

// The GL window set-up: the process-wide GLX configuration, hidden window and
// global context on the first call, then the window's drawable and its own
// context sharing the global one's textures. False with the drawer's error
// text ("Error ... " and the reason) and no context when any step fails.
bool GLWindowSetup(YDrawerOpenGL& drawer, unsigned long window);
// The GL steps of a window's bring-up, after a successful set-up: texture
// limits, GLEW, and with enableSetting 1 (not 2) the framebuffer object when
// the GL offers one. Returns whether the window must repaint fully at every
// paint (no framebuffer object).
bool GLWindowBringUp(YDrawerOpenGL& drawer, int32_t enableSetting);
// Starts a paint cycle of the logical size; returns whether every control
// must be painted (the framebuffer is new or absent).
bool GLBeginPaint(YDrawerOpenGL& drawer, int32_t width, int32_t height, double scaleX, double scaleY);
// Ends it: the framebuffer's frame into the back buffer, the shade over the
// whole window when its alpha is not 0, the captured frame, the swap. With
// changed (window pixels) and a framebuffer that keeps the frame, only that
// part is put on the screen where the GLX can copy part of a back buffer.
void GLEndPaint(YDrawerOpenGL& drawer, uint32_t shade, const YRect* changed = nullptr);
// Destroys every texture, the global context, its hidden window and the GLX
// configuration, and gives back the X connection they held. Harmless when
// nothing was made.
void GLGlobalTeardown() noexcept;
// The visual every GL window must be created with (the GLX configuration is
// chosen on the first call); null when the server offers no GLX.
const X11Window::Visual* GLWindowVisual(X11Display& display) noexcept;
// Tests: the set-up fails at the step as if the system refused it (None: no
// forced failure).
void GLForceSetupFailure(YGLSetupStep step) noexcept;
// Whether the process-wide global context exists.
bool GLHasGlobalContext() noexcept;
