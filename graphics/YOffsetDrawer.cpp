/*
 * Presents another drawer with its origin moved, so that code can paint in local coordinates at
 * some place on the inner drawer's surface. Drawing methods such as Line, FillRectangle and the
 * blits add the offset to their positions and pass the call on, while GetClipRect takes the offset
 * off again. Fonts, colours, metrics, state and clipping stay with the inner drawer, so changes to
 * them made here are changes to it.
 */
#include "graphics/YOffsetDrawer.h"

// The inner drawer is called without a null check, so it must exist and must stay alive while this
// one is in use. A width or height of 0 means that the size is derived from the inner drawer.
YOffsetDrawer::YOffsetDrawer(YDrawer* innerDrawer, YPoint moveBy, int32_t width, int32_t height) noexcept {
    inner = innerDrawer;
    offset = moveBy;
    widthOverride = width;
    heightOverride = height;
}

// Both corners move by the same amount, so the size stays: with offset (50, 20), {0, 0, 100, 40}
// becomes {50, 20, 150, 60}. The sums are 32-bit, so coordinates plus offset must stay in that
// range.
YRect YOffsetDrawer::Moved(const YRect& r) const noexcept {
    return YRect{r.x1 + offset.x, r.y1 + offset.y, r.x2 + offset.x, r.y2 + offset.y};
}
YPoint YOffsetDrawer::Moved(const YPoint& p) const noexcept {
    return YPoint{p.x + offset.x, p.y + offset.y};
}
// The whole-number offset is added in reals, which keeps the fraction: x 1.5 with offset 50 gives
// 51.5.
YPointF YOffsetDrawer::Moved(const YPointF& p) const noexcept {
    return YPointF{p.x + offset.x, p.y + offset.y};
}

int32_t YOffsetDrawer::GetWidth() {
    // Without an override this is what remains to the right of the moved origin: an inner width of
    // 800 and an offset of 50 give 750. The result is not clamped, so an offset beyond the inner
    // width gives a negative number, and a negative offset gives more than the inner width.
    return widthOverride != 0 ? widthOverride : inner->GetWidth() - offset.x;
}
bool YOffsetDrawer::DrawsFromTextures() {
    return inner->DrawsFromTextures();
}
int32_t YOffsetDrawer::GetHeight() {
    // Chosen independently of the width, so one can be fixed while the other follows the inner
    // drawer.
    return heightOverride != 0 ? heightOverride : inner->GetHeight() - offset.y;
}
YAlphaMask* YOffsetDrawer::GetIconMask(int32_t index) {
    // Index lookups involve no position and pass through, so a YLabelImage resolved with this
    // drawer gets the inner drawer's icon.
    return inner->GetIconMask(index);
}
YBitmap* YOffsetDrawer::GetMessageIcon(int32_t kind) {
    return inner->GetMessageIcon(kind);
}
YFont* YOffsetDrawer::GetFont(int32_t index) {
    return inner->GetFont(index);
}
uint32_t YOffsetDrawer::GetColor(int32_t index) {
    return inner->GetColor(index);
}
uint32_t YOffsetDrawer::ApplyStateToColor(const uint32_t& colour) {
    // The inner drawer receives a reference to this local copy, which ends with the call, so it
    // must not keep the reference. The same holds for the colours of the drawing methods below.
    const uint32_t copy = colour;
    return inner->ApplyStateToColor(copy);
}
int32_t YOffsetDrawer::GetMetric(int32_t index) {
    // A metric is a distance, not a position, so the offset must not be added; YLabelImage::Gap
    // relies on this for its spacing.
    return inner->GetMetric(index);
}
int32_t YOffsetDrawer::ScaleX(int32_t size) {
    // Scales a length, so it too is independent of the offset.
    return inner->ScaleX(size);
}
int32_t YOffsetDrawer::ScaleY(int32_t size) {
    return inner->ScaleY(size);
}
uint8_t YOffsetDrawer::GetState() {
    return inner->GetState();
}
void YOffsetDrawer::SetState(uint8_t state) {
    // Nothing is saved here: the new state remains on the inner drawer until someone sets another.
    inner->SetState(state);
}

// The inverse of the move in SetClipRect, so a rectangle read here can later be handed back to
// restore the clipping. With offset (50, 20), an inner clip of {50, 20, 150, 60} is reported as
// {0, 0, 100, 40}.
YRect YOffsetDrawer::GetClipRect() {
    const YRect r = inner->GetClipRect();
    return YRect{r.x1 - offset.x, r.y1 - offset.y, r.x2 - offset.x, r.y2 - offset.y};
}
void YOffsetDrawer::SetClipRect(YRect r) {
    // Replaces the inner drawer's clip without keeping the old one; a caller that needs it back
    // must read it first. The rectangle is not cut to the width and height overrides, which affect
    // only the reported size.
    inner->SetClipRect(Moved(r));
}

void YOffsetDrawer::PatBlt(YRect destination, const YBitmap* pattern, YRect source, uint8_t opacity,
                           YMixingMode mode) {
    // Only the destination lies on the surface. The source rectangle is in the pattern's own
    // pixels, and moving it would pick another part of the pattern.
    inner->PatBlt(Moved(destination), pattern, source, opacity, mode);
}
void YOffsetDrawer::BitBlt(YRect destination, const YBitmap* source, YPoint position, uint8_t opacity,
                           YMixingMode mode) {
    // The position refers to the source bitmap and therefore stays as given; the same goes for the
    // mask position in AlphaMask.
    inner->BitBlt(Moved(destination), source, position, opacity, mode);
}
void YOffsetDrawer::AlphaMask(YRect destination, const YAlphaMask* mask, YPoint position,
                              const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->AlphaMask(Moved(destination), mask, position, copy, mode);
}
void YOffsetDrawer::StretchBlt(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                               YMixingMode mode) {
    inner->StretchBlt(Moved(destination), source, sourceRect, opacity, mode);
}
void YOffsetDrawer::StretchBlt(YRectF destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                               YMixingMode mode) {
    // The edges are real numbers and are moved without rounding, so a destination between pixels
    // keeps its fraction.
    const YRectF moved{destination.x1 + offset.x, destination.y1 + offset.y, destination.x2 + offset.x,
                       destination.y2 + offset.y};
    inner->StretchBlt(moved, source, sourceRect, opacity, mode);
}
void YOffsetDrawer::StretchBltH(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                                YMixingMode mode) {
    inner->StretchBltH(Moved(destination), source, sourceRect, opacity, mode);
}
void YOffsetDrawer::StretchBltV(YRect destination, const YBitmap* source, YRect sourceRect, uint8_t opacity,
                                YMixingMode mode) {
    inner->StretchBltV(Moved(destination), source, sourceRect, opacity, mode);
}
void YOffsetDrawer::RotatedBlt(YRect destination, const YBitmap* source, YRect sourceRect, float angle,
                               uint8_t opacity, YMixingMode mode) {
    // A shift does not turn anything, so the angle goes through unchanged, as do the two angles of
    // StretchBltArc.
    inner->RotatedBlt(Moved(destination), source, sourceRect, angle, opacity, mode);
}
void YOffsetDrawer::StretchBltArc(YRect destination, const YBitmap* source, YRect sourceRect,
                                  double firstAngle, double secondAngle, uint8_t opacity, YMixingMode mode) {
    inner->StretchBltArc(Moved(destination), source, sourceRect, firstAngle, secondAngle, opacity, mode);
}
void YOffsetDrawer::AlignedTextOut(YFont* font, YRect r, const YString& text, uint8_t alignment,
                                   const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->AlignedTextOut(font, r, text, alignment, copy, mode);
}
void YOffsetDrawer::LineTo(const YPoint& point, const YLinePen& pen) {
    // This drawer stores no current point; the line's start is the inner drawer's business.
    // Drawing on the inner drawer directly in the middle of a line would therefore share the same
    // sequence.
    inner->LineTo(Moved(point), pen);
}
void YOffsetDrawer::Line(const YPoint& from, const YPoint& to, const YLinePen& pen) {
    inner->Line(Moved(from), Moved(to), pen);
}
void YOffsetDrawer::LineToF(const YPointF& point, const YLinePen& pen) {
    inner->LineToF(Moved(point), pen);
}
void YOffsetDrawer::LineF(const YPointF& from, const YPointF& to, const YLinePen& pen) {
    inner->LineF(Moved(from), Moved(to), pen);
}
void YOffsetDrawer::EndLine() {
    // Has no position to move, but must still be passed on, because the line in progress belongs
    // to the inner drawer.
    inner->EndLine();
}
void YOffsetDrawer::Rectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->Rectangle(Moved(r), copy, mode);
}
void YOffsetDrawer::FillRectangle(YRect r, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->FillRectangle(Moved(r), copy, mode);
}
void YOffsetDrawer::FillRectangleGradient(YRect r, const uint32_t& first, const uint32_t& second,
                                          int32_t direction, YMixingMode mode) {
    const uint32_t a = first, b = second;
    // Only the rectangle moves; both colours and the direction are independent of where it stands.
    inner->FillRectangleGradient(Moved(r), a, b, direction, mode);
}
void YOffsetDrawer::RoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    // The corner is a length, like the radius of the circles below, and takes no offset.
    inner->RoundRectangle(Moved(r), corner, copy, mode);
}
void YOffsetDrawer::FillRoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->FillRoundRectangle(Moved(r), corner, copy, mode);
}
void YOffsetDrawer::Circle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->Circle(Moved(centre), radius, copy, mode);
}
void YOffsetDrawer::FillCircle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    inner->FillCircle(Moved(centre), radius, copy, mode);
}
void YOffsetDrawer::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& colour, YMixingMode mode) {
    const uint32_t copy = colour;
    // All three corners need the same shift, or the triangle would change its shape.
    inner->FillTriangle(Moved(a), Moved(b), Moved(c), copy, mode);
}
void YOffsetDrawer::PolyLine(const YPoint* points, int32_t count, const YLinePen& pen, const YPoint& origin) {
    // The points are passed on untouched and the offset goes into the origin alone. This avoids
    // copying the array, and moving the points as well would apply the offset twice.
    inner->PolyLine(points, count, pen, Moved(origin));
}
void YOffsetDrawer::PolyLineF(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                              const YPoint& origin) {
    inner->PolyLineF(points, pen, Moved(origin));
}
void YOffsetDrawer::FillPolygon(const YPoint* points, int32_t count, const uint32_t& colour, YMixingMode mode,
                                const YPoint& origin) {
    const uint32_t copy = colour;
    inner->FillPolygon(points, count, copy, mode, Moved(origin));
}
void YOffsetDrawer::FillPolygonF(const YAlignedArray<YPointF, 32>& points, const uint32_t& colour,
                                 YMixingMode mode, const YPoint& origin) {
    const uint32_t copy = colour;
    inner->FillPolygonF(points, copy, mode, Moved(origin));
}
void YOffsetDrawer::PaintHorizontalPolyLine(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                                            const YPoint& origin) {
    inner->PaintHorizontalPolyLine(points, pen, Moved(origin));
}
void YOffsetDrawer::PaintHorizontalGraph(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                                         const YColorGradient* colours, YMixingMode mode,
                                         const YPoint& origin) {
    // The baseline goes through as given, like the curve's points; the origin alone carries the
    // offset.
    inner->PaintHorizontalGraph(curve, baseline, colours, mode, Moved(origin));
}
void YOffsetDrawer::PaintHorizontalIntervalGraph(const YAlignedArray<YPointF, 32>& first,
                                                 const YAlignedArray<YPointF, 32>& second,
                                                 const uint32_t& colour, YMixingMode mode,
                                                 const YPoint& origin) {
    const uint32_t copy = colour;
    // Both curves share one origin, so a single move keeps the interval between them intact.
    inner->PaintHorizontalIntervalGraph(first, second, copy, mode, Moved(origin));
}
void YOffsetDrawer::SetPixel(const YPoint& point, const uint32_t& colour) {
    const uint32_t copy = colour;
    inner->SetPixel(Moved(point), copy);
}
