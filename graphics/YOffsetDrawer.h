/*
 * Sits between painting code and a real drawer: callers use it through the YDrawer interface in
 * their own coordinates, and the picture lands elsewhere. Colours, fonts, metrics and state carry
 * no position; the drawing calls do, and the private Moved overloads supply the shifted values for
 * them. Only virtual calls can be intercepted this way, so a new virtual method in YDrawer that
 * takes coordinates needs an override here as well. Without one the base version runs and knows
 * nothing of the offset.
 */
#pragma once
#include "graphics/YDrawer.h"

// A proxy that moves every drawing coordinate by its offset and forwards to
// its inner drawer, for parts of a window. Text rectangles pass unchanged:
// the non-virtual text helper has already added the offset. The inner
// drawer must outlive the proxy.
// Threads: the GUI thread that paints.
class YOffsetDrawer : public YDrawer {
public:
    // No method replaces the offset later, so drawing at another place takes another proxy. Width
    // and height may be left out and then arrive as 0.
    YOffsetDrawer(YDrawer* innerDrawer, YPoint moveBy, int32_t width = 0, int32_t height = 0) noexcept;

    int32_t GetWidth() override;
    bool DrawsFromTextures() override;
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
    // Only the destination is a place on the drawing surface. The source rectangle, like the
    // position and sourceRect of the calls below, counts pixels inside the bitmap or mask, so the
    // offset does not concern it.
    void PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                YMixingMode mode) override;
    void BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                YMixingMode mode) override;
    void AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position, const uint32_t& colour,
                   YMixingMode mode) override;
    void StretchBlt(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                    YMixingMode mode) override;
    // The rectangle's type alone selects between this and the whole-pixel overload. Both must stay
    // declared here: overriding one of them hides the other from callers that hold a
    // YOffsetDrawer.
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
    // This override alone would hide the base's other overloads of the name, hence the using
    // declaration. Moving r here would apply the offset twice: with an offset of 100, text meant
    // for x 10 arrives as 110 and would land at 210.
    void AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment, const uint32_t& colour,
                        YMixingMode mode) override;
    // Has an end point only, so the result depends on the point an earlier call left behind. Calls
    // of one line must therefore reach the same drawer in order.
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
    // The points come with a separate origin, so a figure can be shifted through that one value
    // while the caller's const points stay as they are.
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

private:
    // The helpers return a new value and leave the caller's coordinate alone. They cover whole
    // rectangles, whole points and fractional points; a YRectF or an array of points has no
    // overload.
    YRect Moved(const YRect& r) const noexcept;
    YPoint Moved(const YPoint& p) const noexcept;
    YPointF Moved(const YPointF& p) const noexcept;
};
