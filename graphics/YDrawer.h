#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/YColorGradient.h"
#include "graphics/YGeometry.h"
#include "graphics/YMixingMode.h"

class YAlphaMask;
class YBitmap;
class YFont;

// The pen of the line operations. The software drawer draws one-pixel lines
// and does not read the width; the OpenGL drawer does.
struct YLinePen {
    uint32_t colour = 0xFF000000u;
    int32_t width = 1;
    YMixingMode mode = YMixingMode::AlphaBlend;
};

// How a source rectangle fills a destination: the words of the keyword
// table FindBitmapLayout reads ("Stretch", "HPattern", "VPattern",
// "Pattern", "Disabled").
namespace YBitmapLayout {
constexpr uint8_t Stretch = 0;
constexpr uint8_t HPattern = 1;
constexpr uint8_t VPattern = 2;
constexpr uint8_t Pattern = 3;
constexpr uint8_t Disabled = 4;
} // namespace YBitmapLayout
// The layout of a word, case ignored; -1 for an unknown one.
int32_t FindBitmapLayout(const YString& word);

// A control's background and border: fill (plain or a two-colour
// gradient), border width, corner shape. An alpha of 0 means no border or
// no fill; a gradient colour equal to the fill colour means a plain fill.
struct YFrameDescription {
    YRect rect;
    YMixingMode borderMode = YMixingMode::AlphaBlend;
    YMixingMode fillMode = YMixingMode::AlphaBlend;
    int32_t borderWidth = 1;
    int32_t cornerSize = 0;
    uint32_t borderColor = 0;
    uint32_t fillColor = 0;
    uint32_t gradientColor = 0;
    int32_t gradientType = 0;
    int32_t cornerType = 0;
};
// The words of "cornertype" (0 "Normal" to 10 "Triangle exterior") and
// "gradienttype" (0 "Vertical" to 7 "Horizontal double inverted"); -1 for
// an unknown word.
int32_t FindFrameCornerType(const YString& word);
int32_t FindGradientType(const YString& word);

// Alignment flags of every AlignedTextOut and of the text layout.
namespace YTextAlign {
constexpr uint8_t kCentre = 0x01;
constexpr uint8_t kRight = 0x02;
constexpr uint8_t kJustify = 0x03;
constexpr uint8_t kBottom = 0x04;
constexpr uint8_t kVerticalCentre = 0x08;
constexpr uint8_t kSingleLine = 0x10;
} // namespace YTextAlign

// What every control paints and measures through: the drawing area's size,
// style access, drawing state, clip rectangle and the primitives. Rectangles
// and points come by value or const reference and colours by reference: an
// operation works on its own copies and never changes the caller's. Mode 0
// and modes above 26 draw nothing. The software drawer, the OpenGL drawer
// and the forwarding proxies implement it; a drawer owns nothing it points to.
// Threads: the GUI thread that paints.
class YDrawer {
public:
    YDrawer() noexcept = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;
    virtual ~YDrawer() = default;

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // True when bitmaps are drawn from textures of the drawer's own, so that
    // a bitmap whose pixels were freed after its upload still draws.
    virtual bool DrawsFromTextures() { return false; }
    virtual YAlphaMask* GetIconMask(int32_t index) = 0;
    virtual YBitmap* GetMessageIcon(int32_t kind) = 0;
    virtual YFont* GetFont(int32_t index) = 0;
    virtual uint32_t GetColor(int32_t index) = 0;
    virtual uint32_t ApplyStateToColor(const uint32_t& colour) = 0;
    virtual int32_t GetMetric(int32_t index) = 0;
    virtual int32_t ScaleX(int32_t size) = 0;
    virtual int32_t ScaleY(int32_t size) = 0;
    virtual uint8_t GetState() = 0;
    virtual void SetState(uint8_t state) = 0;
    virtual YRect GetClipRect() = 0;
    virtual void SetClipRect(YRect r) = 0;
    virtual void PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                        YMixingMode mode) = 0;
    virtual void BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                        YMixingMode mode) = 0;
    virtual void AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position, const uint32_t& colour,
                           YMixingMode mode) = 0;
    virtual void StretchBlt(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                            YMixingMode mode) = 0;
    // The real destination: each corner to the nearest integer, halves to
    // even, then the first StretchBlt. A corner that is not finite or
    // rounds beyond 32 bits draws nothing.
    virtual void StretchBlt(YRectF destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                            YMixingMode mode);
    // The second forms of AlphaMask and BitBlt: the first forms with copies
    // of the rectangle (and colour), so a proxy's first forms apply.
    virtual void AlphaMaskCopying(YRect destination, const YAlphaMask* mask, YPoint position,
                                  const uint32_t& colour, YMixingMode mode);
    virtual void BitBltCopying(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                               YMixingMode mode);
    virtual void StretchBltH(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                             YMixingMode mode) = 0;
    virtual void StretchBltV(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                             YMixingMode mode) = 0;
    virtual void RotatedBlt(YRect destination, const YBitmap* source, YRect sourceRect, float angle,
                            uint8_t opacity, YMixingMode mode) = 0;
    virtual void StretchBltArc(YRect destination, const YBitmap* source, YRect sourceRect, double firstAngle,
                               double secondAngle, uint8_t opacity, YMixingMode mode) = 0;
    // The rectangle arrives already moved by the drawer's offset (see the
    // non-virtual text helper of the label painters); proxies pass it on.
    virtual void AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment,
                                const uint32_t& colour, YMixingMode mode) = 0;
    virtual void LineTo(const YPoint& point, const YLinePen& pen) = 0;
    virtual void Line(const YPoint& from, const YPoint& to, const YLinePen& pen) = 0;
    virtual void LineToF(const YPointF& point, const YLinePen& pen) = 0;
    virtual void LineF(const YPointF& from, const YPointF& to, const YLinePen& pen) = 0;
    virtual void EndLine() = 0;
    virtual void Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) = 0;
    // direction 1: left to right; any other: top to bottom.
    virtual void FillRectangleGradient(YRect r, const uint32_t& first, const uint32_t& second,
                                       int32_t direction, YMixingMode mode) = 0;
    virtual void RoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void FillRoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void Circle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void FillCircle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& colour, YMixingMode mode) = 0;
    virtual void PolyLine(const YPoint* points, int32_t count, const YLinePen& pen, const YPoint& origin) = 0;
    virtual void PolyLineF(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                           const YPoint& origin) = 0;
    virtual void FillPolygon(const YPoint* points, int32_t count, const uint32_t& colour, YMixingMode mode,
                             const YPoint& origin) = 0;
    virtual void FillPolygonF(const YAlignedArray<YPointF, 32>& points, const uint32_t& colour,
                              YMixingMode mode, const YPoint& origin) = 0;
    virtual void PaintHorizontalPolyLine(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                                         const YPoint& origin) = 0;
    virtual void PaintHorizontalGraph(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                                      const YColorGradient* colours, YMixingMode mode,
                                      const YPoint& origin) = 0;
    virtual void PaintHorizontalIntervalGraph(const YAlignedArray<YPointF, 32>& first,
                                              const YAlignedArray<YPointF, 32>& second,
                                              const uint32_t& colour, YMixingMode mode,
                                              const YPoint& origin) = 0;
    // The colour word unchanged, no blending, inside the clip rectangle only.
    virtual void SetPixel(const YPoint& point, const uint32_t& colour) = 0;

    // The text helper of painters: moves r (the caller's rectangle) by the
    // drawer's offset, draws an inverted contrast shadow one pixel right and
    // down for fonts of 11 pixels and more when the drawer has a shadow
    // strength, then the text, through the virtual AlignedTextOut. Exceptions
    // stop here.
    void AlignedTextOut(const YFont& font, YRect& r, const YString& text, uint8_t alignment,
                        const uint32_t& colour, YMixingMode mode) noexcept;

    // An image at its display size scaled down (never up, aspect kept) to
    // fit r, placed by flags: 4 fill the width, else 1 left, 2 right, else
    // centred; 0x20 fill the height, else 8 top, 0x10 bottom, else centred.
    // A display width below 0 means the source's size. Returns the rectangle
    // drawn into, or the empty rectangle when nothing fits.
    YRect PaintBitmapToFit(YRect r, const YBitmap* bitmap, YRect source, uint8_t flags, uint8_t opacity,
                           YMixingMode mode, YPoint displaySize);
    YRect PaintMaskToFit(YRect r, YAlphaMask* mask, YRect source, uint8_t flags, const uint32_t& colour,
                         YMixingMode mode, YPoint displaySize);

    // Painting helpers over the virtual operations, for every drawer.
    // The whole bitmap stretched to a size about a centre.
    void StretchBltCentered(YPoint centre, const YBitmap* bitmap, int32_t width, int32_t height,
                            uint8_t opacity, YMixingMode mode);
    // The bitmap fitted to the width; its last extensionRows rows (or, with
    // none, a fill in colour) cover the rest of the rectangle below it. An
    // empty bitmap draws nothing.
    void PaintBitmapExtended(YRect r, const YBitmap* bitmap, int32_t extensionRows, const uint32_t& colour,
                             uint8_t opacity, YMixingMode mode);
    // Stretched or tiled by a YBitmapLayout; layouts with bit 2 draw nothing,
    // others above 3 throw "Invalid bitmap layout flags specified for processing.".
    void PaintBitmapByLayout(YRect r, const YBitmap* bitmap, YRect source, uint8_t layout, uint8_t opacity,
                             YMixingMode mode);
    // A nine-slice image whose borders keep their size or scale (limited so
    // both fit); returns the scale used.
    double PaintBitmapBorderScaled(YRect r, const YBitmap* bitmap, YRect source, YPoint borders,
                                   uint8_t centre, uint8_t topBottom, uint8_t leftRight, uint8_t opacity,
                                   YMixingMode mode, double scale);

    // Frames from their description, over the virtual operations.
    void PaintFrame(const YFrameDescription& frame);
    void FillGradient(YRect r, const uint32_t& first, const uint32_t& second, int32_t gradientType,
                      YMixingMode mode);
    // Two mirrored halves: direction 2 splits top and bottom, others left and right.
    void FillSplitGradient(YRect r, const uint32_t& first, const uint32_t& second, int32_t direction,
                           YMixingMode mode);
    void PaintFrameSideBars(const YFrameDescription& frame, int32_t inset, bool left, bool right);
    void PaintFrameTopBottomBars(const YFrameDescription& frame, int32_t inset, bool top, bool bottom);

    // The drawer that a forwarding implementation passes operations to.
    YDrawer* inner = nullptr;
    YPoint offset;
    int32_t widthOverride = 0;
    int32_t heightOverride = 0;
    uint8_t textShadowStrength = 0;
};

// Narrows a drawer's clip rectangle for the time of a painter and puts the
// saved one back once, also when an exception leaves the painter.
class YClipRectGuard {
public:
    YClipRectGuard(YDrawer* drawer, const YRect& r, bool intersect);
    ~YClipRectGuard() { Restore(); }
    YClipRectGuard(const YClipRectGuard&) = delete;
    YClipRectGuard& operator=(const YClipRectGuard&) = delete;

    // Narrows again, from the same saved rectangle; an empty result only sets
    // the empty flag.
    void SetRect(const YRect& r, bool intersect);
    void Restore();
    // Set when the rectangle to paint into does not meet the clip rectangle.
    bool IsEmpty() const noexcept { return empty; }

private:
    YDrawer* drawer;
    YRect saved;
    bool empty = false;
    bool armed = false;
};
