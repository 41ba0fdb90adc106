/*
 * Edits two values at once with a handle on a plane: the base control's value is X and its maximum
 * is Y. Input in OnEvent changes the values, mostly through the base's SetNormalized and StepBy,
 * and painting computes the handle's place back from them through GetDisplayPosition. From three
 * points on, that place also gives each point a morph weight, shown as a line to the handle. Mode
 * flags choose a square or circular pad and the direction of Y, while display flags hold the
 * names, the tooltip and the state of a running drag. Painting and input share GetPadRect, so
 * pixels and pointer positions agree.
 */
#include "gui/controls/YXYPad.h"

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YMorphWeights.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

namespace {

// At or below this, the heaviest weight counts as zero and PaintPoints does not divide by it.
constexpr double kTiny = 1e-10;
// The least number of pixels for a drag over the full range. On a pad 50 pixels wide the pointer
// still travels 200, which keeps small pads from being too coarse.
constexpr int32_t kMinimumTravel = 200;

const char* const kHalfText =
    "If the mouse cursor is in the lower/right half of the XY pad, only X value will be "
    "edited. If it is in the upper/left half, only Y value will be edited.";

} // namespace

// Converts the x, y pairs of the overload that takes a double array into points. The count is
// clamped before that call because the local buffer holds only kMaxPoints pairs; the caller's
// array needs room for the clamped count.
void ComputeMorphPointPositions(int32_t count, YPointF* positions) {
    double xy[2 * YXYPad::kMaxPoints];
    count = std::clamp(count, 0, int32_t(YXYPad::kMaxPoints));
    ::ComputeMorphPointPositions(count, xy);
    for (int32_t i = 0; i < count; ++i) positions[i] = {xy[2 * i], xy[2 * i + 1]};
}

// The same conversion for the weights. The positions are optional: with null, none are asked for
// and none are copied. The weights array needs room for the clamped count.
void ComputeMorphWeights(int32_t count, YPointF at, double* weights, YPointF* positions, double exponent) {
    count = std::clamp(count, 0, int32_t(YXYPad::kMaxPoints));
    double xy[2 * YXYPad::kMaxPoints];
    ::ComputeMorphWeights(count, at.x, at.y, weights, positions ? xy : nullptr, exponent);
    if (positions)
        for (int32_t i = 0; i < count; ++i) positions[i] = {xy[2 * i], xy[2 * i + 1]};
}

YXYPad::YXYPad(YControl* parent, const YString& controlId, const YString& xTitle, YValueBase* x,
               const YString& yTitle, YValueBase* y, bool ownX, bool ownY, int32_t pointCount)
    : YValueControl(parent, controlId, x, ownX), xName(xTitle), yName(yTitle) {
    controlType = 5;
    // X and Y are independent: X may lie above Y. The flag goes in before
    // Y does, so that no value text swaps them.
    valueFlags |= kKeepInverted;
    // Y takes the base's slot for an interval's upper end, so each base edit called with ofMaximum
    // set works on Y.
    maximum = y;
    if (ownY) valueFlags |= kOwnsMaximum;
    Refresh();
    layoutPlacement = 0;
    Set(YControlFlag::LayoutSaveRatioX);
    Set(YControlFlag::LayoutSaveRatioY);
    Clear(YControlFlag::StyleBit01);
    SetPointCount(pointCount);
}

void YXYPad::SetPointCount(int32_t count) {
    count = std::clamp(count, 0, int32_t(kMaxPoints));
    // An unchanged count leaves labels, colours and mode flags as the owner set them. Without this
    // exit, a repeated call would overwrite the colours.
    if (count == GetPointCount()) return;
    // Four points are the corners of a square pad; any other count makes the pad circular.
    modeFlags = count == 4 ? uint8_t(modeFlags & ~kCircular) : uint8_t(modeFlags | kCircular);
    cornerLabels.resize(size_t(count), YLabelRef(YString(), yc::kSingleLineText));
    colors.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        YColor c;
        // Hues are spread evenly: 4 points get 0, 0.25, 0.5 and 0.75. With no points the loop does
        // not run, so nothing is divided by zero.
        c.FromHSVReal(float(i) / float(count), 0.5f, 0.5f);
        // Full alpha marks the colour as set; PaintPoints falls back to the text colour when a
        // point's alpha is 0.
        colors[size_t(i)] = c.GetValue() | 0xFF000000u;
    }
    InvalidateControl();
}

void YXYPad::ShowMorphPoints(int32_t count) {
    SetPointCount(count);
    // Replaces axis names and tooltip by corner labels. PaintNames draws these only for four
    // points, so other counts show no labels.
    displayFlags = uint8_t((displayFlags & ~(kTooltip | kTooltipNames | kAxisNames)) | kCornerLabels);
    modeFlags &= uint8_t(~kAxes);
}

// The area the handle moves in. It is the client area unless the names are both shown and placed
// outside; then a strip is cut at the left for Y's name and at the bottom for X's, each only if
// that name has text.
YRect YXYPad::GetPadRect() {
    YRect r = clientRect;
    if ((displayFlags & (kAxisNames | kNamesOutside)) == (kAxisNames | kNamesOutside)) {
        YFont* font = GetFont();
        // A font height of 11.2 gives a strip of 12 pixels plus the scaled gap.
        const int32_t strip = (font ? int32_t(std::ceil(font->height)) : 0) + GetStyleInstance().ScaleY(1);
        if (!yName.IsEmpty()) r.x1 += strip;
        if (!xName.IsEmpty()) r.y2 -= strip;
    }
    return r;
}

YPointF YXYPad::PullIntoCircle(YPointF p) const {
    if (!(modeFlags & kCircular)) return p;
    // Moves the centre to 0 and the range to -1..1, where the circle has radius 1. The corner (1,
    // 1) has v = 2 and is scaled by 0.707, which gives about (0.854, 0.854); a point inside keeps
    // its place.
    double px = 2 * p.x - 1, py = 2 * p.y - 1;
    const double v = px * px + py * py;
    if (v > 1) {
        const double s = 1 / std::sqrt(v);
        px *= s;
        py *= s;
    }
    return {(px + 1) / 2, (py + 1) / 2};
}

YPointF YXYPad::GetDisplayPosition() const {
    // Negative coordinates stand for "no position"; GetHandlePosition tests x for them.
    if (!value || !maximum) return {-1, -1};
    const double x = value->GetNormalized();
    // Display positions run from the top down, so with Y-up a normalized 1 becomes 0, the top
    // edge. The pull below affects only what is shown and weighed; the values stay as they are.
    const double y = (modeFlags & kYUp) ? 1 - maximum->GetNormalized() : maximum->GetNormalized();
    return PullIntoCircle({x, y});
}

YPointF YXYPad::GetHandlePosition() {
    const YPointF p = GetDisplayPosition();
    if (p.x < 0) return p;
    const YRect r = GetPadRect();
    // Truncated just as in Paint, so the reported place is the painted one.
    return {r.x1 + std::trunc(r.Width() * p.x), r.y1 + std::trunc(r.Height() * p.y)};
}

std::vector<double> YXYPad::GetWeights() const {
    std::vector<double> weights(static_cast<size_t>(GetPointCount()));
    // With one or two points the weights stay at zero, one per point. Unlike those in PaintPoints,
    // the weights here are not rescaled to the heaviest.
    if (GetPointCount() >= 3)
        ComputeMorphWeights(GetPointCount(), GetDisplayPosition(), weights.data(), nullptr, *morphExponent);
    return weights;
}

// --- Painting ---

void YXYPad::ReleaseStyleData() {
    YValueControl::ReleaseStyleData();
    // The mask was rendered with the style's font. PaintNames renders it again when it finds the
    // mask without a size.
    yNameMask.Free();
}

void YXYPad::PaintNames(YDrawer& drawer, const YRect& pad, uint32_t color) {
    YFont* font = drawer.GetFont(fontIndex);
    // Without a font the corner labels below are left out too.
    if (!font) return;
    if (displayFlags & kAxisNames) {
        if (!yName.IsEmpty() && (yNameMask.GetWidth() == 0 || yNameMask.GetHeight() == 0))
            font->RenderToAlphaMask(yName, yNameMask, true);
        const YRect& client = clientRect;
        const bool outside = (displayFlags & kNamesOutside) != 0;
        // Rectangle edges are inclusive, so the outside strip starts one pixel below the pad.
        // Inside, the names lie over the pad with a margin of 2.
        YRect xStrip = outside ? YRect{pad.x1, pad.y2 + 1, client.x2, client.y2}
                               : YRect{pad.x1 + 2, pad.y1 + 2, pad.x2 - 2, pad.y2 - 2};
        drawer.AlignedTextOut(*font, xStrip, xName, 22, color, YMixingMode::AlphaBlend);
        const YRect yStrip = outside ? YRect{client.x1, client.y1, pad.x1 - 1, pad.y2}
                                     : YRect{pad.x1 + 2, pad.y1 + 2, pad.x2 - 2, pad.y2 - 2};
        // The target is cut to the mask's size, with -1 for the inclusive edge, and to the strip's
        // own end, so a long name does not run past it.
        if (!yName.IsEmpty())
            drawer.AlphaMask({yStrip.x1, yStrip.y1, std::min(yStrip.x2, yStrip.x1 + yNameMask.GetWidth() - 1),
                              std::min(yStrip.y2, yStrip.y1 + yNameMask.GetHeight() - 1)},
                             &yNameMask, {0, 0}, color, YMixingMode::AlphaBlend);
    }
    if (!(displayFlags & kCornerLabels) || GetPointCount() != 4) return;
    // Label i at the corner of point i: top left, top right, bottom left, bottom right.
    for (int32_t i = 0; i < 4; ++i) {
        YLabelContent& content = YLabelContent::WritableOf(cornerLabels[size_t(i)]);
        int32_t w = 0, h = 0;
        content.Measure(drawer, w, h);
        // Bit 0 of the index picks the right side, bit 1 the bottom. The +1 again comes from
        // inclusive edges: with x2 = 99 a label 20 wide covers 80 to 99.
        const int32_t left = (i & 1) ? pad.x2 - w + 1 : pad.x1;
        const int32_t top = (i & 2) ? pad.y2 - h + 1 : pad.y1;
        content.Paint(drawer, {left, top, left + w - 1, top + h - 1}, nullptr, 255);
    }
}

void YXYPad::PaintGrid(YDrawer& drawer, uint32_t color, const YRect& r) {
    const int32_t w = int32_t(r.Width()), h = int32_t(r.Height());
    // Lines at the quarters, with the last one just outside the right edge; the horizontal ones
    // below end just above the top edge. Vertical lines count from the left and horizontal ones
    // from the bottom, so pixels lost in rounding end up at the right and the top.
    for (int32_t x : {r.x1, r.x1 + w / 4, r.x1 + w / 2, r.x1 + 3 * w / 4, r.x2 + 1})
        drawer.FillRectangle({x, r.y1, x, r.y2}, color, YMixingMode::AlphaBlend);
    for (int32_t y : {r.y2, r.y2 - h / 4, r.y2 - h / 2, r.y2 - 3 * h / 4, r.y1 - 1})
        drawer.FillRectangle({r.x1, y, r.x2, y}, color, YMixingMode::AlphaBlend);
}

void YXYPad::PaintPoints(YDrawer& drawer, const YRect& pad, YPoint handle, uint32_t c, bool perPoint) {
    const int32_t n = GetPointCount();
    if (n < 3) return;
    YPointF positions[kMaxPoints];
    double weights[kMaxPoints];
    // Positions and weights come from one call for the displayed place, so the lines match the
    // painted handle.
    ComputeMorphWeights(n, GetDisplayPosition(), weights, positions, *morphExponent);
    const double heaviest = *std::max_element(weights, weights + n);
    // Scales the heaviest weight to 1, so its line has its colour's full opacity: 0.5, 0.25, 0.25
    // become 1, 0.5, 0.5. The test avoids a division by zero.
    if (heaviest > kTiny)
        for (int32_t i = 0; i < n; ++i) weights[i] /= heaviest;
    const bool circular = (modeFlags & kCircular) != 0;
    const int32_t radius = GetStyleInstance().ScaleX(6);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t own = perPoint && (colors[size_t(i)] >> 24) ? colors[size_t(i)] : c;
        const YPoint p{pad.x1 + int32_t(std::lround(positions[i].x * pad.Width())),
                       pad.y1 + int32_t(std::lround(positions[i].y * pad.Height()))};
        if (circular) drawer.FillCircle(p, radius, own, YMixingMode::AlphaBlend);
        if (weights[i] < 1e-5) continue;
        // The weight sets the line's opacity: 0.5 with a colour alpha of 200 gives 100. Lines that
        // would be invisible are skipped.
        const uint32_t a = uint32_t(std::clamp(weights[i] * double(own >> 24), 0.0, 255.0));
        if (a == 0) continue;
        drawer.Line(p, handle, YLinePen{yc::WithAlpha(own, a), 1, YMixingMode::AlphaBlend});
    }
}

void YXYPad::Paint(YDrawer& drawer) {
    const int32_t n = GetPointCount();
    // Nothing is painted, not even the handle, without both values and at least three points.
    if (!value || !maximum || n < 3) return;
    const uint32_t c = drawer.GetColor(1);
    const uint32_t alpha = c >> 24;
    YStyleBase& style = GetStyleInstance();
    const YRect pad = GetPadRect();
    const YPointF at = GetDisplayPosition();
    const YPoint handle{pad.x1 + int32_t(std::trunc(at.x * pad.Width())),
                        pad.y1 + int32_t(std::trunc(at.y * pad.Height()))};
    const bool circular = (modeFlags & kCircular) != 0;
    if (!circular) {
        if (modeFlags & kAxes) {
            const YLinePen pen{c, 1, YMixingMode::AlphaBlend};
            const int32_t arrow = style.ScaleX(2);
            // dx and dy point from the tip back along the axis. For a tip at the top, (0, 1) with
            // arrow = 2 gives strokes to 2 left and 2 down, and 2 right and 2 down.
            const auto head = [&](YPoint tip, int32_t dx, int32_t dy) {
                // Two short strokes back from the tip, across the axis.
                drawer.Line(tip, {tip.x + dx * arrow - dy * arrow, tip.y + dy * arrow - dx * arrow}, pen);
                drawer.Line(tip, {tip.x + dx * arrow + dy * arrow, tip.y + dy * arrow + dx * arrow}, pen);
            };
            // An origin at zero puts the axes on the left and bottom edges with one head each; any
            // other origin gives a cross with heads at all four ends.
            if (axisOrigin.x < 1e-10 && axisOrigin.y < 1e-10) {
                drawer.FillRectangle({pad.x1, pad.y1, pad.x1, pad.y2}, c, YMixingMode::AlphaBlend);
                drawer.FillRectangle({pad.x1, pad.y2, pad.x2, pad.y2}, c, YMixingMode::AlphaBlend);
                head({pad.x1, pad.y1}, 0, 1);
                head({pad.x2, pad.y2}, -1, 0);
            } else {
                // Axes crossing at the origin, across the whole pad.
                const int32_t ox = pad.x1 + int32_t(std::lround(axisOrigin.x * pad.Width()));
                // The origin is given in Y's own direction and must be flipped like the value:
                // 0.25 with Y-up lies at 0.75 from the top.
                const double oy = (modeFlags & kYUp) ? 1 - axisOrigin.y : axisOrigin.y;
                const int32_t oyPixel = pad.y1 + int32_t(std::lround(oy * pad.Height()));
                drawer.FillRectangle({ox, pad.y1, ox, pad.y2}, c, YMixingMode::AlphaBlend);
                drawer.FillRectangle({pad.x1, oyPixel, pad.x2, oyPixel}, c, YMixingMode::AlphaBlend);
                head({ox, pad.y1}, 0, 1);
                head({ox, pad.y2}, 0, -1);
                head({pad.x1, oyPixel}, 1, 0);
                head({pad.x2, oyPixel}, -1, 0);
            }
        }
        // The grid is fainter than the axes: an alpha of 255 gives 5 * 256 / 32 = 40.
        PaintGrid(drawer, yc::WithAlpha(c, 5 * (alpha + 1) / 32), pad);
        PaintNames(drawer, pad, c);
    } else {
        const YPoint centre{(pad.x1 + pad.x2) / 2, (pad.y1 + pad.y2) / 2};
        drawer.Circle(centre, std::min(int32_t(pad.Width()), int32_t(pad.Height())) / 2,
                      yc::WithAlpha(c, (alpha + 1) * 50 / 256), YMixingMode::AlphaBlend);
    }
    PaintPoints(drawer, pad, handle, c, true);
    // Drawn after the points so that the handle covers the ends of their lines.
    drawer.FillCircle(handle, style.ScaleX(4), c, YMixingMode::AlphaBlend);
    if (displayFlags & kTooltip) {
        YString text;
        if (displayFlags & kTooltipNames) {
            text = xName;
            text.Append(YString::Static(" = "));
        }
        text.Append(value->GetDisplayText());
        text.Append(YString::Static("\n"));
        if (displayFlags & kTooltipNames) {
            text.Append(yName);
            text.Append(YString::Static(" = "));
        }
        text.Append(maximum->GetDisplayText());
        if (YFont* font = drawer.GetFont(fontIndex)) {
            // Away from the handle: above it in the lower half, below it in the upper.
            const int32_t fh = int32_t(std::ceil(font->height));
            const int32_t middle = (pad.y1 + pad.y2) / 2, reach = style.ScaleX(4) * 4;
            const bool lower = handle.y >= middle;
            // On a pad from 0 to 200 with the handle in the lower half and a reach of 16, the text
            // gets rows 0 to 84. The max and min keep at least 5/4 of the font height on a low
            // pad.
            YRect r = lower ? YRect{pad.x1, pad.y1, pad.x2, std::max(pad.y1 + 5 * fh / 4, middle - reach)}
                            : YRect{pad.x1, std::min(pad.y2 - 5 * fh / 4, middle + reach), pad.x2, pad.y2};
            drawer.AlignedTextOut(*font, r, text, lower ? 5 : 1, yc::WithAlpha(c, (alpha + 1) * 150 / 256),
                                  YMixingMode::AlphaBlend);
        }
    }
}

// --- Input ---

bool YXYPad::InYHalf(YPoint at) {
    const YRect r = GetPadRect();
    // True above the falling-left diagonal through the upper right corner. On a pad of 200 by 200,
    // (50, 50) gives 50 < 150, the Y half; (150, 150) gives 150 < 50, the X half. Callers pass the
    // result on as ofMaximum, so true must mean Y.
    return (at.y - r.y1) < (r.x2 - at.x);
}

// Applies the pointer's movement since the last step, not its position, so the handle does not
// jump to the pointer when a drag begins. OnEvent calls it only with both values present.
void YXYPad::DragTo(YPoint at, const YInputEvent& event) {
    double dx = dragReference.x - at.x, dy = dragReference.y - at.y;
    // Fine mode: a fifth of the movement.
    if ((event.Modifiers & kModifierCtrl) || (event.Modifiers & kModifierMiddle)) {
        dx *= 0.2;
        dy *= 0.2;
    }
    const YRect pad = GetPadRect();
    const double w = std::max(int32_t(pad.Width()), kMinimumTravel),
                 h = std::max(int32_t(pad.Height()), kMinimumTravel);
    double x = value->GetNormalized(), y = maximum->GetNormalized();
    // The difference is reference minus pointer: 50 pixels to the right on a pad 200 wide give dx
    // = -50 and raise X by 0.25. Upward movement makes dy positive, which raises Y only with Y-up.
    if (!(displayFlags & kLockX)) x -= dx / w;
    if (!(displayFlags & kLockY)) y += ((modeFlags & kYUp) ? dy : -dy) / h;
    if (modeFlags & kCircular) {
        // Y's display runs the other way with Y-up: pull in display terms.
        const double shownY = (modeFlags & kYUp) ? 1 - y : y;
        const YPointF p = PullIntoCircle({x, shownY});
        x = p.x;
        y = (modeFlags & kYUp) ? 1 - p.y : p.y;
    }
    // Each call runs the change event, X first, so the first handler run still sees the old Y.
    SetNormalized(x);
    SetNormalized(y, true);
    // The returned position becomes the reference for the next step; without it the same movement
    // would be applied again.
    if (at != dragReference) dragReference = SetCursorPosition(dragReference, at, event.TouchPoint != 0);
}

int32_t YXYPad::OnEvent(YInputEvent& event) {
    // The cases below use both values without further tests, so a pad lacking either leaves the
    // event to the base.
    if (!value || !maximum) return YValueControl::OnEvent(event);
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const bool ctrl = (event.Modifiers & kModifierCtrl) != 0;
    const bool alt = (event.Modifiers & kModifierAlt) != 0;
    const bool shift = (event.Modifiers & kModifierShift) != 0;
    const bool textEntry = (valueFlags & kTextEntry) != 0;
    switch (event.Type) {
    case kLeftDown:
        displayFlags &= uint8_t(~kDragging);
        // Shift is kept for the text entry, which opens on release; no drag may start here, or the
        // release would end that drag instead.
        if (textEntry && shift) return 1;
        displayFlags = uint8_t((displayFlags | kDragging) & ~(kLockX | kLockY));
        dragReference = at;
        // Kept for Escape and Backspace, which restore both values during the drag.
        savedX = value->GetNormalized();
        savedY = maximum->GetNormalized();
        // Alt pressed in the Y half locks X, so only Y moves, and the other way round. The half is
        // tested once, at the press, and holds for the whole drag even when the pointer crosses
        // the diagonal.
        if (alt) displayFlags |= InYHalf(at) ? kLockX : kLockY;
        return 1;
    case kRightDown:
    case kRightDoubleClick:
        return 1;
    case kLeftUp:
        if (Has(YControlFlag::LeftPressed) && (displayFlags & kDragging))
            displayFlags &= uint8_t(~kDragging);
        else if (textEntry && shift)
            EnterValueDialog(InYHalf(at));
        return 1;
    case kRightUp:
        displayFlags &= uint8_t(~kDragging);
        if (ctrl) {
            // Ctrl resets both values; with Alt as well, only the one whose half the pointer is
            // in.
            if (!alt || !InYHalf(at)) value->ResetToDefault();
            if (!alt || InYHalf(at)) maximum->ResetToDefault();
        }
        ExecuteOnChange(*this);
        Refresh();
        return 1;
    case kLeftDoubleClick:
        displayFlags &= uint8_t(~kDragging);
        if (textEntry) {
            EnterValueDialog(InYHalf(at));
            return 1;
        }
        break;
    case kMouseMove:
        if (!(displayFlags & kDragging)) break;
        DragTo(at, event);
        return 1;
    case kMouseWheel: {
        if (event.Modifiers & yc::kCtrlAltShift) break;
        // One wheel notch is 120. A delta of 240 gives 2, which makes 8 value steps; a smaller
        // delta such as 30 would divide to 0, so it counts as one notch in its direction.
        int32_t steps = event.WheelDelta / 120;
        if (std::abs(event.WheelDelta) < 120)
            steps = event.WheelDelta > 0 ? 1 : event.WheelDelta < 0 ? -1 : 0;
        StepBy(4 * steps, InYHalf(at));
        return 1;
    }
    case kKeyDown:
        switch (event.KeyCode) {
        case yc::kKeyEscape:
        case yc::kKeyBackspace:
            if (!(displayFlags & kDragging)) break;
            // Set on the value objects directly, not through the control's SetNormalized, so that
            // one change event follows when both are back and no handler sees a half-restored
            // pair.
            value->SetNormalized(savedX);
            maximum->SetNormalized(savedY);
            Refresh();
            ExecuteOnChange(*this);
            return 1;
        case yc::kKeyEnd:
            // Home and End have no axis of their own, so the half under the pointer decides which
            // value goes to its end.
            SetNormalized(1, InYHalf(at));
            return 1;
        case yc::kKeyHome:
            SetNormalized(0, InYHalf(at));
            return 1;
        case yc::kKeyLeftArrow:
            // Arrows move by 10 steps, or by 1 with Ctrl; left and right edit X, up and down edit
            // Y.
            StepBy(ctrl ? -1 : -10);
            return 1;
        case yc::kKeyRightArrow:
            StepBy(ctrl ? 1 : 10);
            return 1;
        case yc::kKeyUpArrow:
            StepBy(ctrl ? 1 : 10, true);
            return 1;
        case yc::kKeyDownArrow:
            StepBy(ctrl ? -1 : -10, true);
            return 1;
        default:
            break;
        }
        break;
    case kKeyUp:
        switch (event.KeyCode) {
        case yc::kKeyEscape:
        case yc::kKeyBackspace:
            if (displayFlags & kDragging) return 1;
            break;
        case yc::kKeyEnd:
        case yc::kKeyHome:
        case yc::kKeyLeftArrow:
        case yc::kKeyRightArrow:
        case yc::kKeyUpArrow:
        case yc::kKeyDownArrow:
            // The releases belonging to presses handled above are consumed too, so the base does
            // not get half of a key stroke.
            return 1;
        default:
            break;
        }
        break;
    case kFocusOut:
        // Losing the focus ends the drag but keeps the values reached; the base still gets the
        // event.
        displayFlags &= uint8_t(~kDragging);
        break;
    default:
        break;
    }
    return YValueControl::OnEvent(event);
}

int32_t YXYPad::GetMouseCursor(YPoint, const YBitmap*&) {
    if (valueFlags & kTextEntry) {
        YControl* window = GetRoot();
        // The link cursor announces that a click with Shift opens the text entry, the same
        // condition OnEvent tests.
        if (window && window->Has(YControlFlag::HasNativeWindow) && (GetModifierKeys() & kModifierShift))
            return yc::kCursorLink;
    }
    return (displayFlags & kDragging) ? yc::kCursorHollow : 9;
}

void YXYPad::GetHelpEntry(YXMLItem& item) {
    YControl::GetHelpEntry(item);
    YAttributeAccess::SetText(
        item, "control",
        YString::Static("XY pad lets you edit 2 values at once using the 2 dimensions of the screen."));
    // Returns a string by value. Its c_str() is used within the same expression, so the text lives
    // until AddHelpItem returns.
    const auto withHalf = [](const char* text) { return std::string(text) + kHalfText; };
    yc::AddHelpItem(item,
                    "<control>Click and drag using the left mouse button</control> to change the values.");
    yc::AddHelpItem(item,
                    withHalf("<control>Hold Alt and click and drag using the left mouse button</control> to "
                             "change only one of the values. ")
                        .c_str());
    yc::AddHelpItem(
        item, "<control>Hold Ctrl and click and drag using the left mouse button</control>, or use "
              "<control>arrow keys</control> or <control>mouse wheel</control> to modify the values more "
              "precisely.");
    yc::AddHelpItem(item,
                    "<control>Click using the right mouse button</control> the select the default values.");
    yc::AddHelpItem(
        item, withHalf("<control>Hold Alt and click using the right mouse button</control> the select the "
                       "default value for one of the coordinates. ")
                  .c_str());
    yc::AddHelpItem(item, withHalf("<control>Home key</control> sets the minimal possible value, conversely "
                                   "<control>end key</control> sets the maximal one. ")
                              .c_str());
    yc::AddHelpItem(item,
                    "<control>Esc or Backspace keys</control> restore the original value when either one is "
                    "pressed during dragging.");
    // Text entry is described only when the flag that enables it in OnEvent is set.
    if (valueFlags & kTextEntry)
        yc::AddHelpItem(
            item, withHalf("<control>Shift + left mouse button</control> or <control>double-click using "
                           "left mouse button</control> lets you edit the values as text. You can use the "
                           "virtual keyboard or type on your computer keyboard. ")
                      .c_str());
}
