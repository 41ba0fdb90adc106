#pragma once
#include <cstdint>

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/software/YPixelBlend.h"

// The drawer over one YBitmap, for windows that draw without OpenGL and for
// off-screen pictures. Every primitive is a dispatcher: argument checks, the
// mode check, then one instance per mode with the whole pixel loop, inside
// an exception border. A target without 32-bit pixels, and sources without
// them (indexed, or a size announced before loading), draw nothing. The
// blits, fills, outlines, text and lines, and the shapes (rounded
// rectangles, circles, polygons, polylines and graphs), each have a source
// of their own (YDrawerToYBitmap_*.cpp). The style access returns neutral
// results until the GUI styles exist.
// Threads: the GUI thread that paints; the drawer lives on its stack.
class YDrawerToYBitmap : public YDrawer {
public:
    explicit YDrawerToYBitmap(YBitmap* target = nullptr, uint8_t state = 0) noexcept
        : target(target), state(state) {}

    // Blends the colour into pixel (x, y) with a = ((colour alpha + 1) x
    // coverage) >> 8. Modes 1 to 26 but 12; no bounds test.
    template <int Mode>
    static void PlotPixel(const uint32_t& colour, YBitmap& bitmap, int32_t x, int32_t y,
                          int32_t coverage) noexcept {
        static_assert(Mode >= 1 && Mode <= 26 && Mode != 12);
        const uint32_t a = YPixelBlend::EffectiveAlpha(colour >> 24, uint32_t(coverage));
        if constexpr (Mode == 10 || Mode == 11) {
            uint32_t copy = (colour & 0x00FFFFFFu) | a << 24;
            MixColor<Mode>(&bitmap.At(x, y), copy);
        } else {
            YPixelBlend::Blend<Mode>(bitmap.At(x, y), colour, a);
        }
    }

    // Blends a source sample with the colour's alpha as the opacity; leaves
    // the effective alpha in the sample's alpha byte. Modes 2 and 4 to 9.
    template <int Mode>
    static void BlendSample(const uint32_t& colour, YBitmap& bitmap, int32_t x, int32_t y,
                            uint32_t& sample) noexcept {
        static_assert(Mode == 2 || (Mode >= 4 && Mode <= 9));
        const uint32_t a = YPixelBlend::EffectiveAlpha(sample >> 24, colour >> 24);
        sample = (sample & 0x00FFFFFFu) | a << 24;
        YPixelBlend::Blend<Mode>(bitmap.At(x, y), sample, a);
    }

    // CopyS (10) and CopyV (11): recolours the caller's word (alpha = the
    // effective alpha, kept) and mixes it into the pixel.
    template <int Mode> static void MixColor(uint32_t* pixel, uint32_t& colour) noexcept {
        static_assert(Mode == 10 || Mode == 11);
        colour = (colour & 0xFF000000u) | YPixelBlend::Recolour<Mode>(*pixel, colour);
        YPixelBlend::MixColour(*pixel, colour, colour >> 24);
    }

    // The instances other primitives share (text draws each glyph through
    // AlphaMask<Mode>, polylines each segment through Line<Mode> and
    // LineF<Mode>), for modes 1 to 26. Each cuts its work to the bitmap's clip
    // rectangle; LineF<Mode> draws nothing for a point that is not finite.
    template <int Mode>
    static void AlphaMask(YBitmap& bitmap, YRect r, const YAlphaMask& mask, YPoint position,
                          const uint32_t& colour) noexcept;
    template <int Mode>
    static void Line(YBitmap& bitmap, YPoint from, YPoint to, const uint32_t* colour) noexcept;
    template <int Mode>
    static void LineF(YBitmap& bitmap, YPointF from, YPointF to, const uint32_t& colour) noexcept;

    int32_t GetWidth() override;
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
    void SetState(uint8_t newState) override;
    YRect GetClipRect() override;
    void SetClipRect(YRect r) override;
    void PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                YMixingMode mode) override;
    void BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                YMixingMode mode) override;
    void AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position, const uint32_t& colour,
                   YMixingMode mode) override;
    using YDrawer::StretchBlt;
    void StretchBlt(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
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

    YBitmap* GetTarget() const noexcept { return target; }

private:
    // A graph whose colour changes along or down it, one column at a time.
    void PaintGraphColumns(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                           const YColorGradient& colours, YMixingMode mode, const YPoint& origin);
    YBitmap* target;
    int32_t lineCounter = 0;
    uint8_t state;
};
