/*
 * Interprets pointer events as edits of the bands: selecting, dragging, resizing, resetting and
 * enabling them. A press stores in the pointer's record what it hit, OnMove applies later movement
 * to that target, and the release clears the record and raises the closing notifications. Band
 * values are edited under the owner's lock, and the notifications follow once it is released. Two
 * or more selected bands form a group whose other members follow drags, wheel turns, enabling and
 * right-click resets.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dsp/YFilterBandGraph.h"
#include "dsp/YHarmonics.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YLock.h"

namespace YBandPointGraphInputDetail {

// Must stay equal to the constant of the same name used by ResetBandParameters, or resetting a
// handle and activating a band would give different widths.
constexpr double kResetWidth = 0.8746168546108438;
// Change per pixel of movement as a share of the full range: 200 pixels sweep a width from 0 to 1,
// and with Ctrl it takes 2000.
constexpr double kStep = 0.005, kFineStep = 0.0005;
constexpr int32_t kCursorMove = 9, kCursorArrowUpDown = 11, kCursorArrowLeftRight = 12, kCursorHollow = 13;

// Tests the whole control, not just its plot, with p relative to the control. A width of 200
// accepts x from 0 to 199.
bool Inside(const YGraphEditor& editor, YPoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= editor.size.x - 1 && p.y <= editor.size.y - 1;
}

} // namespace YBandPointGraphInputDetail

int32_t YBandPointGraph::SelectedCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < BandCount(); ++i) count += Band(i).selected ? 1 : 0;
    return count;
}

// Keeps the position that SetCursorPosition returns, not at, as the reference for the next
// movement. A pointer that has not moved is left alone, so no needless cursor call is made.
void YBandPointGraph::WarpCursor(YGraphEditor& editor, PointerRecord& record, YPoint at, int32_t pointer) {
    if (at == record.lastPosition) return;
    record.lastPosition = editor.SetCursorPosition(record.lastPosition, at, pointer > 0);
}

// Returns 1 when the event was used and 0 otherwise. A return of 0 does not mean that nothing
// changed: a press on empty space clears the selection and still gives 0.
int32_t YBandPointGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    using namespace YBandPointGraphInputDetail;
    const int32_t pointer = event.TouchPoint;
    // The pointer number indexes the pointers array, so it is checked before the record is taken.
    if (!owner || pointer < 0 || pointer >= kPointers) return 0;
    PointerRecord& record = pointers[pointer];
    const YPoint at{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    const bool inside = Inside(editor, at);
    const int32_t n = BandCount();
    // Counted once, before the event changes any selection, so the group is the one that existed
    // when the event arrived.
    const bool group = SelectedCount() >= 2;
    std::vector<int32_t> notified;
    // Every other selected band of a group edit.
    const auto others = [&](int32_t b) {
        std::vector<int32_t> list;
        if (group)
            for (int32_t i = 0; i < n; ++i)
                if (i != b && Band(i).selected) list.push_back(i);
        return list;
    };
    const auto raiseChanged = [&](int32_t b) {
        YBandPointRecord argument{nullptr, this, b};
        OnPointChanged.ExecuteImmediately(argument);
    };
    switch (event.Type) {
    case kLeftDown: {
        // The reset drops what this pointer held before but saves grabbedSide, which OnMove reads
        // for the direction of a handle drag.
        const bool side = record.grabbedSide;
        record = PointerRecord{};
        record.grabbedSide = side;
        if (!inside) return 0;
        // Points are tested before handles, so a point wins where both overlap.
        if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
            record.draggedBand = b;
            record.lastPosition = at;
            if (listenTarget) *listenTarget = b;
            const bool wasSelected = Band(b).selected;
            // Shift toggles just this band. A plain press selects an unselected band alone, but
            // leaves the selection untouched when the band already belongs to it; otherwise a
            // group could never be dragged.
            if (event.Modifiers & kModifierShift) {
                Band(b).selected = !wasSelected;
            } else if (!wasSelected) {
                for (int32_t i = 0; i < n; ++i) Band(i).selected = i == b;
            }
            YBandPointRecord argument{nullptr, this, b};
            OnPointClicked.Post(argument);
            raiseChanged(b);
            YBandPointPress press{nullptr, b, event};
            OnPointPressed.ExecuteImmediately(press);
            // Judged by the state before the press, so neither pressing a selected band nor
            // removing it with Shift raises this.
            if (!wasSelected) OnPointSelected.ExecuteImmediately(argument);
            editor.InvalidateControl();
            return 1;
        }
        // Kind 0 is the width handle and kind 1 the dynamic handle, so the width handle has
        // precedence.
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t b = kind == 0 ? HitWidthHandle(editor, pointer, at.x, at.y)
                                        : HitDynamicHandle(editor, pointer, at.x, at.y);
            if (b < 0) continue;
            (kind == 0 ? record.widthHandleBand : record.dynamicHandleBand) = b;
            record.lastPosition = at;
            if (listenTarget) *listenTarget = b;
            if (!Band(b).selected) {
                for (int32_t i = 0; i < n; ++i) Band(i).selected = i == b;
                editor.InvalidateControl();
            }
            YBandPointPress press{nullptr, b, event};
            (kind == 0 ? OnWidthHandlePressed : OnDynamicHandlePressed).ExecuteImmediately(press);
            return 1;
        }
        bool anyEnabled = false;
        for (int32_t i = 0; i < n; ++i) {
            Band(i).selected = false;
            anyEnabled = anyEnabled || Band(i).enabled;
        }
        // The rectangle starts only if some band is enabled, since OnMove selects none but enabled
        // ones. Its corners are kept in graph units and can be compared with band positions
        // directly.
        if ((displayOptions & kRubberBandSelect) &&
            !(event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift))) {
            record.rubberBand = anyEnabled;
            rubberX1 = rubberX2 = XOf(at.x);
            rubberY1 = rubberY2 = YOf(at.y);
        }
        record.lastPosition = at;
        editor.InvalidateControl();
        return 0;
    }
    case kRightDown: {
        record = PointerRecord{};
        // Shared by all pointers, unlike the record. The press only notes the band; the menu or
        // the reset waits for the release.
        rightClickBand = -1;
        if (!inside) return 0;
        rightClickBand = HitPoint(at.x, at.y);
        if (rightClickBand >= 0) return 1;
        rightClickBand = HitWidthHandle(editor, pointer, at.x, at.y);
        if (rightClickBand < 0) rightClickBand = HitDynamicHandle(editor, pointer, at.x, at.y);
        return rightClickBand >= 0 ? 1 : 0;
    }
    case kRightUp: {
        const int32_t r = rightClickBand;
        // The band count may have shrunk since the press, so the remembered index is checked
        // again.
        if (!inside || r < 0 || r >= n) return 0;
        if (HitPoint(at.x, at.y) == r) {
            YBandPointRecord argument{nullptr, this, r};
            OnPointMenu.Post(argument);
            return 1;
        }
        const bool width = HitWidthHandle(editor, pointer, at.x, at.y) == r;
        const bool dynamic = !width && HitDynamicHandle(editor, pointer, at.x, at.y) == r;
        // The release has to meet the same band as the press. Elsewhere inside the control it is
        // consumed without effect.
        if (!width && !dynamic) return 1;
        std::vector<int32_t> bands{r};
        for (int32_t i : others(r)) bands.push_back(i);
        {
            // The inner block ends the hold before the notifications below, so a handler that
            // takes the lock itself does not find it held here.
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            for (int32_t i : bands) (width ? Band(i).width : Band(i).dynamicGain) = width ? kResetWidth : 0.0;
            if (dynamic) ClampPoints();
        }
        for (int32_t i : bands) raiseChanged(i);
        editor.InvalidateControl();
        return 1;
    }
    case kLeftUp: {
        const bool changed =
            record.draggedBand >= 0 || record.widthHandleBand >= 0 || record.dynamicHandleBand >= 0;
        if (changed) editor.InvalidateControl();
        bool raised = false;
        const int32_t listened = listenTarget ? *listenTarget : -1;
        // The mask and the listened band are taken out before the record and the listen targets
        // are cleared, because the loop below still needs them and handlers should already see the
        // gesture as ended.
        const std::bitset<256> mask = record.changed;
        if (listenTarget) *listenTarget = -1;
        if (temporaryListenTarget) *temporaryListenTarget = false;
        record = PointerRecord{};
        // The mask has 256 bits, which limits the loop. A band that was only pressed is raised too
        // if it was the listened one, and a band that is both changed and listened is raised once.
        for (int32_t i = 0; i < std::min(n, 256); ++i)
            if (mask.test(size_t(i)) || i == listened) {
                raiseChanged(i);
                raised = true;
            }
        return changed || raised ? 1 : 0;
    }
    case kLeftDoubleClick: {
        record = PointerRecord{};
        if (!inside) return 0;
        if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
            std::vector<int32_t> rest = others(b);
            {
                YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
                Band(b).enabled = !Band(b).enabled;
                // The others take the new state of b instead of toggling, so a mixed group ends up
                // all on or all off.
                for (int32_t i : rest) Band(i).enabled = Band(b).enabled;
            }
            YBandPointRecord argument{nullptr, this, b};
            OnPointEnabled.ExecuteImmediately(argument);
            for (int32_t i : rest) NotifyChanged(record, true, i);
            editor.InvalidateControl();
            return 1;
        }
        // Unlike the right-click reset, this one touches only the band whose handle was hit, even
        // within a group.
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t b = kind == 0 ? HitWidthHandle(editor, pointer, at.x, at.y)
                                        : HitDynamicHandle(editor, pointer, at.x, at.y);
            if (b < 0) continue;
            {
                YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
                (kind == 0 ? Band(b).width : Band(b).dynamicGain) = kind == 0 ? kResetWidth : 0.0;
            }
            raiseChanged(b);
            editor.InvalidateControl();
            return 1;
        }
        // Activation: the nearest disabled band comes to the position.
        const double x = XOf(at.x), y = YOf(at.y);
        int32_t nearest = -1;
        double best = 0;
        for (int32_t i = 0; i < n; ++i) {
            const YHarmonics& band = Band(i);
            if (band.enabled) continue;
            // Squared distance in graph units, with x and y not weighted against each other, so
            // the axis with the larger numeric span counts for more. On a tie the lower index
            // stays.
            const double d = (band.x - x) * (band.x - x) + (band.y - y) * (band.y - y);
            if (nearest < 0 || d < best) nearest = i, best = d;
        }
        // With every band already enabled there is nothing left to activate.
        if (nearest < 0) return 0;
        {
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            YHarmonics& band = Band(nearest);
            // The limits are sorted because an axis may run from high to low and std::clamp needs
            // them in order.
            band.x = std::clamp(x, std::min(minimumX, maximumX), std::max(minimumX, maximumX));
            band.y = std::clamp(y, std::min(minimumY, maximumY), std::max(minimumY, maximumY));
            // Position comes first, because this call ends with TakeOverAppliedValues and changes
            // neither the position nor enabled.
            ResetBandParameters(band);
            band.enabled = true;
        }
        // The new band counts as grabbed, so moving on with the button held drags it.
        record.draggedBand = nearest;
        record.lastPosition = at;
        if (listenTarget) *listenTarget = nearest;
        YBandPointRecord argument{nullptr, this, nearest};
        OnPointEnabled.ExecuteImmediately(argument);
        editor.InvalidateControl();
        return 1;
    }
    case kMouseMove:
        return OnMove(editor, record, event, at, pointer);
    case kMouseWheel: {
        if ((event.Modifiers & kModifierAlt) || !inside || n <= 0) return 0;
        const int32_t b = HitPoint(at.x, at.y);
        if (b < 0 || !HasWidth(Band(b).type)) return 0;
        const int32_t delta = event.WheelDelta;
        // Whole notches of 120 for large deltas, otherwise just the direction: 300 gives 2, 30
        // gives 1, -50 gives -1 and 0 gives 0.
        const int32_t notches = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        YStyleBase& style = editor.GetStyleInstance();
        // At a scale of 1 this is 40 pixels, so a notch changes the width by 0.025. The minimum of
        // 1 prevents a division by zero.
        const int32_t span = std::max(style.ScaleX(markerRadius + 50) - style.ScaleX(markerRadius + 10), 1);
        const double step = (event.Modifiers & kModifierCtrl) ? kFineStep : 1.0 / span;
        std::vector<int32_t> rest = others(b);
        {
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            const double before = Band(b).width;
            Band(b).width = std::clamp(before + notches * step, 0.0, 1.0);
            // The change after clamping is what the group receives: from 0.99 a step of 0.025
            // stops at 1, so the others gain 0.01.
            const double change = Band(b).width - before;
            for (int32_t i : rest) Band(i).width = std::clamp(Band(i).width + change, 0.0, 1.0);
            ClampPoints();
        }
        NotifyChanged(record, true, b);
        for (int32_t i : rest) NotifyChanged(record, true, i);
        editor.InvalidateControl();
        return 1;
    }
    case kFocusOut:
        for (PointerRecord& r : pointers) r = PointerRecord{};
        return 0;
    default:
        return 0;
    }
}

// Applies the movement since record.lastPosition to the target the press stored, trying the
// dynamic handle, the width handle, the point and the selection rectangle in that order. Returns 0
// when the pointer holds none of them.
int32_t YBandPointGraph::OnMove(YGraphEditor& editor, PointerRecord& record, YInputEvent& event, YPoint at,
                                int32_t pointer) {
    using namespace YBandPointGraphInputDetail;
    const int32_t n = BandCount();
    const bool ctrl = event.Modifiers & kModifierCtrl, alt = event.Modifiers & kModifierAlt,
               shift = event.Modifiers & kModifierShift;
    const double step = ctrl ? kFineStep : kStep;
    const bool group = SelectedCount() >= 2;
    std::vector<int32_t> rest;
    const int32_t b = record.dynamicHandleBand >= 0 ? record.dynamicHandleBand
                      : record.widthHandleBand >= 0 ? record.widthHandleBand
                                                    : record.draggedBand;
    // Bands may have been removed during the gesture. A value of -1 passes, as the rectangle needs
    // no band.
    if (b >= n) return 0;
    if (b >= 0 && group)
        for (int32_t i = 0; i < n; ++i)
            if (i != b && Band(i).selected) rest.push_back(i);
    // Closes a handle drag and must run after the lock's block. With warp the cursor is
    // repositioned and the result becomes the new reference; otherwise the pointer's own position
    // does.
    const auto finish = [&](bool warp) {
        NotifyChanged(record, true, b);
        for (int32_t i : rest) NotifyChanged(record, true, i);
        editor.InvalidateControl();
        if (warp)
            WarpCursor(editor, record, at, pointer);
        else
            record.lastPosition = at;
        return 1;
    };
    if (record.dynamicHandleBand >= 0) {
        {
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            YHarmonics& band = Band(b);
            // The gain range of -24 to 24 is mapped to 0 to 1 so that one step fits. A gain of 6
            // gives 0.625; 10 pixels down with grabbedSide false makes it 0.675, which is a gain
            // of 8.4, and the group gets the change of 2.4.
            const double f = band.dynamicGain / 48;
            const int32_t moved =
                record.grabbedSide ? at.y - record.lastPosition.y : record.lastPosition.y - at.y;
            const double v = std::clamp(0.5 + f - moved * step, 0.0, 1.0);
            band.dynamicGain = 48 * v - 24;
            const double change = (v - 0.5 - f) * 48;
            for (int32_t i : rest)
                Band(i).dynamicGain = std::clamp(Band(i).dynamicGain + change, -24.0, 24.0);
            ClampPoints();
        }
        return finish(true);
    }
    if (record.widthHandleBand >= 0) {
        {
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            YHarmonics& band = Band(b);
            // Counts movement to the left as positive, or to the right if grabbedSide is set. From
            // 0.4, 20 pixels to the right with grabbedSide false give 0.5, or 0.3 with
            // kWidthHandleBySide, which reverses the effect.
            const int32_t moved =
                record.grabbedSide ? at.x - record.lastPosition.x : record.lastPosition.x - at.x;
            const double before = band.width;
            band.width = std::clamp((handleOptions & kWidthHandleBySide) ? before + moved * step
                                                                         : before - moved * step,
                                    0.0, 1.0);
            const double change = band.width - before;
            for (int32_t i : rest) Band(i).width = std::clamp(Band(i).width + change, 0.0, 1.0);
            ClampPoints();
        }
        return finish(true);
    }
    if (record.draggedBand >= 0) {
        bool warp = false;
        {
            YScopedLock hold = YScopedLock::IfAny(owner->lock, true, 1);
            YHarmonics& band = Band(b);
            // Remembered so that the group can be given the difference the dragged band has really
            // made after clamping.
            const double x0 = band.x, y0 = band.y, w0 = band.width;
            const double lowX = std::min(minimumX, maximumX), highX = std::max(minimumX, maximumX);
            const double lowY = std::min(minimumY, maximumY), highY = std::max(minimumY, maximumY);
            if (alt && shift && HasWidth(band.type)) {
                // Here x is taken from the pointer's position itself, while the width follows the
                // vertical movement: 20 pixels up add 0.1 without Ctrl.
                band.x = std::clamp(XOf(at.x), lowX, highX);
                // Moving up widens the band, whichever side a handle test left.
                band.width = std::clamp(band.width + (record.lastPosition.y - at.y) * step, 0.0, 1.0);
                if (temporaryListenTarget) *temporaryListenTarget = true;
                warp = ctrl;
                if (!warp) record.lastPosition = {record.lastPosition.x, at.y};
            } else {
                if (temporaryListenTarget) *temporaryListenTarget = false;
                if (ctrl) {
                    // When the graph follows the view, the fine step shrinks with the visible
                    // share: a range of 48 moves 0.024 per pixel in full view and 0.006 when a
                    // quarter is visible.
                    const double zx = (flags & kFollowViewX) ? editor.ViewEndX() - editor.ViewStartX() : 1;
                    const double zy = (flags & kFollowViewY) ? editor.ViewEndY() - editor.ViewStartY() : 1;
                    if (!shift)
                        band.x += (maximumX - minimumX) * kFineStep * zx * (at.x - record.lastPosition.x);
                    if (!alt)
                        band.y += (maximumY - minimumY) * kFineStep * zy * (record.lastPosition.y - at.y);
                    warp = true;
                } else {
                    // Adding the movement instead of setting the position keeps the offset at
                    // which the point was grabbed, so it does not jump to the pointer. Shift holds
                    // x and Alt holds y.
                    if (!shift) band.x += (at.x - record.lastPosition.x) * inverseScaleX;
                    if (!alt) band.y += (at.y - record.lastPosition.y) * inverseScaleY;
                }
                band.x = std::clamp(band.x, lowX, highX);
                band.y = std::clamp(band.y, lowY, highY);
            }
            // Once the dragged band stops at an edge these differences become 0, so the group
            // keeps its spacing instead of being pushed on.
            const double dx = band.x - x0, dy = band.y - y0, dw = band.width - w0;
            for (int32_t i : rest) {
                Band(i).x += dx;
                Band(i).y += dy;
                Band(i).width = std::clamp(Band(i).width + dw, 0.0, 1.0);
            }
            ClampPoints();
        }
        NotifyChanged(record, true, b);
        for (int32_t i : rest) NotifyChanged(record, true, i);
        editor.InvalidateControl();
        if (warp)
            WarpCursor(editor, record, at, pointer);
        else if (!(alt && shift))
            record.lastPosition = at;
        return 1;
    }
    if (record.rubberBand) {
        rubberX2 = XOf(at.x);
        rubberY2 = YOf(at.y);
        // The corners are sorted so the rectangle can be drawn in any direction, and the small
        // margin keeps bands lying exactly on its edge inside despite rounding.
        const double x1 = std::min(rubberX1, rubberX2) - 1e-10, x2 = std::max(rubberX1, rubberX2) + 1e-10;
        const double y1 = std::min(rubberY1, rubberY2) - 1e-10, y2 = std::max(rubberY1, rubberY2) + 1e-10;
        for (int32_t i = 0; i < n; ++i) {
            YHarmonics& band = Band(i);
            // Decided afresh on each move, so a band is deselected again when the rectangle
            // shrinks away from it.
            band.selected = band.enabled && band.x >= x1 && band.x <= x2 && band.y >= y1 && band.y <= y2;
        }
        editor.InvalidateControl();
        record.lastPosition = at;
        return 1;
    }
    record.lastPosition = at;
    return 0;
}

// Picks the cursor from the first pointer's gesture, then from what lies under at, in the order
// point, width zone, dynamic handle. Returns -1 when none applies.
int32_t YBandPointGraph::GetMouseCursor(YGraphEditor& editor, YPoint at, void*) {
    using namespace YBandPointGraphInputDetail;
    const PointerRecord& mouse = pointers[0];
    if (mouse.draggedBand >= 0 || mouse.widthHandleBand >= 0 || mouse.dynamicHandleBand >= 0)
        return kCursorHollow;
    if (HitPoint(at.x, at.y) >= 0) return kCursorMove;
    const int32_t reach = editor.GetStyleInstance().ScaleX(markerRadius + 50);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YHarmonics& band = Band(i);
        // Accepts the whole strip beside the point, not just the handle: one marker radius up and
        // down and, for a markerRadius of 8 at scale 1, 58 pixels to either side.
        if (band.enabled && HasWidth(band.type) && std::abs(RowOfBand(band) - at.y) <= scaledMarkerRadius &&
            std::abs(ColumnOfBand(band) - at.x) <= reach)
            return kCursorArrowLeftRight;
    }
    if (HitDynamicHandle(editor, -1, at.x, at.y) >= 0) return kCursorArrowUpDown;
    return -1;
}

void YBandPointGraph::GetHelp(YXMLItem& list) {
    // Each parenthesised group is one entry built from adjacent literals, and a comma lost between
    // entries would silently join two of them. The texts describe the modifier keys OnEvent and
    // OnMove test, so both need changing together.
    static const char* const kItems[] = {
        ("<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. "
         "Hold "
         "<control>Ctrl</control> for more precision. Hold <control>Shift</control> to keep the X coordinate "
         "fixed and move just with Y. Hold <control>Alt</control> to keep the Y coordinate fixed and move "
         "just "
         "with X. Hold <control>Alt + Shift</control> to control the X coordinate and point width."),
        "<control>Left mouse button double-click</control> enables or disables the point.",
        ("<control>Shift and left mouse button click</control> on a point adds the point to the selection, "
         "which is highlighted by a circle around the point. It then lets you drag and change the parameters "
         "of all points in the selection at once."),
        ("<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for "
         "more "
         "accuracy.")};
    for (const char* text : kItems) {
        list.AddSubItem(YString("controlitem")).Value().SetText(YString::FromUtf8(text));
    }
}

void YFilterBandPointGraph::GetHelp(YXMLItem& list) {
    YBandPointGraph::GetHelp(list);
    list.AddSubItem(YString("controlitem"))
        .Value()
        .SetText(
            YString("<control>Right mouse button</control> can be used to change filter type of a band."));
}
