/*
 * Turns mouse, wheel and focus events into edits of the band records. OnEvent packs each event
 * into an Input and hands it to one handler: a press notes in that pointer's record which band or
 * handle is held, a move changes it, and the left release clears the record and raises the pending
 * changes. Handle drags and relative point drags are measured from the record's lastPosition, so a
 * step that applies a movement also advances that position or has the pointer warped back to it.
 * Band values are written under the records' lock and announced after it is released.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gui/core/YStyleBase.h"
#include "gui/graph/YBandRecordGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YLock.h"

namespace YBandRecordGraphInputDetail {

constexpr double kResetWidth = 0.8746168546108438;
// Change per dragged pixel on a 0 to 1 scale: a full sweep takes 200 pixels, or 2000 with Ctrl.
// The fine step also serves as the Ctrl wheel notch and as the fraction of an axis range that a
// point moves per pixel with Ctrl.
constexpr double kStep = 0.005, kFineStep = 0.0005;
constexpr int32_t kCursorMove = 9, kCursorArrowUpDown = 11, kCursorArrowLeftRight = 12, kCursorHollow = 13;

// Both far edges are inclusive pixels: with a width of 100, x = 99 is inside and x = 100 is not.
bool Inside(const YGraphEditor& editor, YPoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= editor.size.x - 1 && p.y <= editor.size.y - 1;
}

} // namespace YBandRecordGraphInputDetail

int32_t YBandRecordGraph::SelectedCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < BandCount(); ++i) count += Record(i).selected ? 1 : 0;
    return count;
}

// Lists the bands that an edit of this one carries along. It is empty unless at least two bands
// were selected when the event arrived. The band itself is left out, so callers can edit it first
// and pass the resulting change on without applying it twice.
std::vector<int32_t> YBandRecordGraph::OthersSelected(const Input& in, int32_t band) const {
    std::vector<int32_t> list;
    if (in.group)
        for (int32_t i = 0; i < BandCount(); ++i)
            if (i != band && Record(i).selected) list.push_back(i);
    return list;
}

void YBandRecordGraph::SelectOnly(int32_t band) {
    for (int32_t i = 0; i < BandCount(); ++i) Record(i).selected = i == band;
}

// Puts the pointer back after a drag that left lastPosition alone, so the next move is measured
// from the same spot and a long drag is not cut short at the screen edge.
void YBandRecordGraph::WarpCursor(const Input& in) {
    if (in.at == in.record.lastPosition) return;
    // Where the window system refuses the warp the pointer stays where it
    // is, and the next move is measured from there.
    in.record.lastPosition = in.editor.SetCursorPosition(in.record.lastPosition, in.at, in.pointer > 0);
}

int32_t YBandRecordGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    const int32_t pointer = event.TouchPoint;
    // This check must come before pointers[pointer] is bound below. The behaviour setting can
    // lower the number of pointers but cannot raise it above kMaxPointers.
    if (!records || pointer < 0 || pointer >= std::min(behaviour.pointers, kMaxPointers)) return 0;
    const YPoint at{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    // The group flag is taken here, before a handler touches the selection, so it describes the
    // selection as the event found it.
    const Input in{editor,
                   event,
                   pointers[pointer],
                   pointer,
                   at,
                   YBandRecordGraphInputDetail::Inside(editor, at),
                   SelectedCount() >= 2};
    switch (event.Type) {
    case kLeftDown:
        return OnLeftDown(in);
    case kRightDown:
        return OnRightDown(in);
    case kRightUp:
        return OnRightUp(in);
    case kLeftUp:
        return OnLeftUp(in);
    case kLeftDoubleClick:
        return OnDoubleClick(in);
    case kMouseMove:
        return OnMove(in);
    case kMouseWheel:
        return OnWheel(in);
    // Drops the drags of all pointers, not just the event's own, because their releases may never
    // arrive here.
    case kFocusOut:
        for (PointerRecord& r : pointers) r = PointerRecord{};
        return 0;
    default:
        return 0;
    }
}

// Markers are tried first, then width handles, then dynamic handles, so where they overlap the
// earlier kind takes the press. The record is cleared beforehand, which leaves at most one of its
// three band fields set. A press in empty space returns 0 even though it clears the selection.
int32_t YBandRecordGraph::OnLeftDown(const Input& in) {
    PointerRecord& record = in.record;
    // The side flag is carried across the reset because DragWidth and DragDynamicGain read it to
    // choose the sign of the movement.
    const bool side = record.grabbedSide;
    record = PointerRecord{};
    record.grabbedSide = side;
    if (!in.inside) return 0;
    const YPoint at = in.at;
    if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
        record.draggedBand = b;
        record.lastPosition = at;
        if (listenTarget) *listenTarget = b;
        // Read before the selection changes, since it decides both the new selection and whether
        // OnPointSelected runs. A plain press on a selected band keeps the whole selection,
        // otherwise a group could not be dragged. Shift toggles, so on a selected band it
        // deselects and OnPointSelected stays silent.
        const bool wasSelected = Record(b).selected;
        if (in.event.Modifiers & kModifierShift)
            Record(b).selected = !wasSelected;
        else if (!wasSelected)
            SelectOnly(b);
        YBandPointRecord argument{nullptr, this, b};
        OnPointClicked.Post(argument);
        RaiseChanged(b);
        YBandPointPress press{nullptr, this, b, in.event};
        OnPointPressed.ExecuteImmediately(press);
        if (!wasSelected) OnPointSelected.ExecuteImmediately(argument);
        in.editor.InvalidateControl();
        return 1;
    }
    // Kind 0 is the width handle and kind 1 the dynamic handle. The second hit test runs only if
    // the first finds nothing.
    for (int32_t kind = 0; kind < 2; ++kind) {
        const int32_t b = kind == 0 ? HitWidthHandle(in.editor, in.pointer, at.x, at.y)
                                    : HitDynamicHandle(in.editor, in.pointer, at.x, at.y);
        if (b < 0) continue;
        (kind == 0 ? record.widthHandleBand : record.dynamicHandleBand) = b;
        record.lastPosition = at;
        if (listenTarget) *listenTarget = b;
        // A handle of a selected band leaves the selection alone, so dragging it changes the whole
        // group.
        if (!Record(b).selected) {
            SelectOnly(b);
            in.editor.InvalidateControl();
        }
        YBandPointPress press{nullptr, this, b, in.event};
        (kind == 0 ? OnWidthHandlePressed : OnDynamicHandlePressed).ExecuteImmediately(press);
        return 1;
    }
    // Empty space: the selection goes, and a rubber band may start.
    bool anyEnabled = false;
    for (int32_t i = 0; i < BandCount(); ++i) {
        // The record is a view, not a copy: its members are assigned through a const local, and
        // the writes reach the stored band. Code that needs an old value must copy it into a plain
        // variable first.
        const YBandRecord band = Record(i);
        band.selected = false;
        anyEnabled = anyEnabled || band.enabled;
    }
    if ((displayOptions & kRubberBandSelect) &&
        !(in.event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift))) {
        // With no enabled band there is nothing to catch, because DragRubberBand selects enabled
        // bands only.
        record.rubberBand = anyEnabled;
        // Both corners start at the press. They are kept in graph units and turned back into
        // pixels when painted.
        rubberX1 = rubberX2 = XOf(at.x);
        rubberY1 = rubberY2 = YOf(at.y);
    }
    record.lastPosition = at;
    in.editor.InvalidateControl();
    return 0;
}

// Only remembers the band under the press, in the same marker, width, dynamic order as the left
// button; OnRightUp does the work. Any drag this pointer had in progress is dropped.
int32_t YBandRecordGraph::OnRightDown(const Input& in) {
    in.record = PointerRecord{};
    rightClickBand = -1;
    if (!in.inside) return 0;
    rightClickBand = HitPoint(in.at.x, in.at.y);
    if (rightClickBand >= 0) return 1;
    rightClickBand = HitWidthHandle(in.editor, in.pointer, in.at.x, in.at.y);
    if (rightClickBand < 0) rightClickBand = HitDynamicHandle(in.editor, in.pointer, in.at.x, in.at.y);
    return rightClickBand >= 0 ? 1 : 0;
}

// A release on the pressed band's marker asks for its menu; on its width or
// dynamic-gain handle it resets that value.
int32_t YBandRecordGraph::OnRightUp(const Input& in) {
    using namespace YBandRecordGraphInputDetail;
    // Copied first, because the next line may clear the member. The range check after it also
    // covers bands that disappeared between press and release.
    const int32_t r = rightClickBand;
    if (behaviour.rightReleaseEndsClick) rightClickBand = -1;
    if (!in.inside || r < 0 || r >= BandCount()) return 0;
    if (HitPoint(in.at.x, in.at.y) == r) {
        YBandPointRecord argument{nullptr, this, r};
        OnPointMenu.Post(argument);
        return 1;
    }
    const bool width = HitWidthHandle(in.editor, in.pointer, in.at.x, in.at.y) == r;
    const bool dynamic = !width && HitDynamicHandle(in.editor, in.pointer, in.at.x, in.at.y) == r;
    // The press was on a band but the release is not on the same one: nothing changes, yet the
    // event still counts as handled.
    if (!width && !dynamic) return 1;
    // The pressed band leads the list, so it is reset even when no group is selected.
    std::vector<int32_t> bands{r};
    for (int32_t i : OthersSelected(in, r)) bands.push_back(i);
    {
        YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
        for (int32_t i : bands) {
            if (width)
                Record(i).width = kResetWidth;
            else
                Record(i).dynamicGain = 0.0;
        }
        if (dynamic || behaviour.clampAfterWidthReset) ClampPoints();
    }
    // Raised after the lock's scope has closed, so handlers do not run inside this hold.
    for (int32_t i : bands) RaiseChanged(i);
    in.editor.InvalidateControl();
    return 1;
}

int32_t YBandRecordGraph::OnLeftUp(const Input& in) {
    PointerRecord& record = in.record;
    const bool changed = record.IsDragging();
    if (changed) in.editor.InvalidateControl();
    // The listened band, the changed mask and the dragging state are all read before the resets
    // below, which would wipe them.
    const int32_t listened = listenTarget ? *listenTarget : -1;
    const std::bitset<256> mask = record.changed;
    if (listenTarget) *listenTarget = -1;
    if (temporaryListenTarget) *temporaryListenTarget = false;
    record = PointerRecord{};
    bool raised = false;
    // The mask holds 256 bits and test() throws beyond them, so bands from 256 on are not visited.
    // The listened band is raised even if it never moved, because the press alone set it.
    for (int32_t i = 0; i < std::min(BandCount(), 256); ++i)
        if (mask.test(size_t(i)) || i == listened) {
            RaiseChanged(i);
            raised = true;
        }
    return changed || raised ? 1 : 0;
}

// On a marker the band switches on or off; on a handle its value resets; in
// empty space the nearest disabled band comes.
int32_t YBandRecordGraph::OnDoubleClick(const Input& in) {
    using namespace YBandRecordGraphInputDetail;
    // The press that came before may have started a drag; clearing it keeps later moves from
    // dragging that band.
    in.record = PointerRecord{};
    if (!in.inside) return 0;
    const YPoint at = in.at;
    if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
        const std::vector<int32_t> rest = OthersSelected(in, b);
        {
            YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
            const YBandRecord band = Record(b);
            band.enabled = !band.enabled;
            // The others take the new state of the pressed band and are not toggled one by one. If
            // that band goes from on to off, a band that was already off stays off.
            for (int32_t i : rest) Record(i).enabled = band.enabled;
        }
        YBandPointRecord argument{nullptr, this, b};
        OnPointEnabled.ExecuteImmediately(argument);
        for (int32_t i : rest) NotifyChanged(in.record, true, i);
        in.editor.InvalidateControl();
        return 1;
    }
    // Unlike the right-button reset, this changes only the band under the pointer and leaves the
    // rest of the group alone.
    for (int32_t kind = 0; kind < 2; ++kind) {
        const int32_t b = kind == 0 ? HitWidthHandle(in.editor, in.pointer, at.x, at.y)
                                    : HitDynamicHandle(in.editor, in.pointer, at.x, at.y);
        if (b < 0) continue;
        {
            YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
            if (kind == 0)
                Record(b).width = kResetWidth;
            else
                Record(b).dynamicGain = 0.0;
        }
        RaiseChanged(b);
        in.editor.InvalidateControl();
        return 1;
    }
    return PlaceNearestDisabledBand(in);
}

// Bands are never created: with none disabled nothing happens.
int32_t YBandRecordGraph::PlaceNearestDisabledBand(const Input& in) {
    const double x = XOf(in.at.x), y = YOf(in.at.y);
    int32_t nearest = -1;
    double best = 0;
    // Compares squared distances in graph units, which gives the same order as true distances
    // without a square root. The strict comparison keeps the lowest index on a tie.
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        if (band.enabled) continue;
        const double d = (band.x - x) * (band.x - x) + (band.y - y) * (band.y - y);
        if (nearest < 0 || d < best) nearest = i, best = d;
    }
    if (nearest < 0) return 0;
    {
        YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
        const YBandRecord band = Record(nearest);
        // The limits are ordered first because an axis may run from high to low, and std::clamp is
        // undefined when its lower bound exceeds the upper one.
        band.x = std::clamp(x, std::min(minimumX, maximumX), std::max(minimumX, maximumX));
        band.y = std::clamp(y, std::min(minimumY, maximumY), std::max(minimumY, maximumY));
        records->ResetPlacedBand(nearest);
        band.enabled = true;
    }
    // Moving on after the double click moves the placed band.
    in.record.draggedBand = nearest;
    // OnDoubleClick has just cleared the record, so without this the first move would be measured
    // from a stale position and the band would jump.
    in.record.lastPosition = in.at;
    if (listenTarget) *listenTarget = nearest;
    YBandPointRecord argument{nullptr, this, nearest};
    OnPointEnabled.ExecuteImmediately(argument);
    in.editor.InvalidateControl();
    return 1;
}

// The wheel over a marker steps its width.
int32_t YBandRecordGraph::OnWheel(const Input& in) {
    using namespace YBandRecordGraphInputDetail;
    if ((in.event.Modifiers & kModifierAlt) || !in.inside || BandCount() <= 0) return 0;
    const int32_t b = HitPoint(in.at.x, in.at.y);
    if (b < 0 || !Record(b).hasWidth) return 0;
    const int32_t delta = in.event.WheelDelta;
    // Large deltas are divided and truncated, small ones count as one notch by sign: 240 gives 2,
    // 180 gives 1, and -30 gives -1.
    const int32_t notches = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
    YStyleBase& style = in.editor.GetStyleInstance();
    // The same near and far distances that Paint uses for the handles, so one notch moves a
    // symmetric handle by about one pixel. With a span of 40 the step is 0.025. The minimum of 1
    // prevents a division by zero.
    const int32_t span = std::max(style.ScaleX(markerRadius + 50) - style.ScaleX(markerRadius + 10), 1);
    const double step = (in.event.Modifiers & kModifierCtrl) ? kFineStep : 1.0 / span;
    const std::vector<int32_t> rest = OthersSelected(in, b);
    {
        YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
        const YBandRecord band = Record(b);
        const double before = band.width;
        band.width = std::clamp(before + notches * step, 0.0, 1.0);
        // Taken after clamping, so the group follows what the band really did: from 0.95, a step
        // of 0.1 stops at 1.0 and the others get 0.05.
        const double change = band.width - before;
        for (int32_t i : rest) Record(i).width = std::clamp(Record(i).width + change, 0.0, 1.0);
        ClampPoints();
    }
    NotifyChanged(in.record, true, b);
    for (int32_t i : rest) NotifyChanged(in.record, true, i);
    in.editor.InvalidateControl();
    return 1;
}

// A move drags what the pointer's record holds: a dynamic gain, a width, a
// point or a rubber band.
int32_t YBandRecordGraph::OnMove(const Input& in) {
    using namespace YBandRecordGraphInputDetail;
    PointerRecord& record = in.record;
    const int32_t n = BandCount();
    const int32_t b = record.dynamicHandleBand >= 0 ? record.dynamicHandleBand
                      : record.widthHandleBand >= 0 ? record.widthHandleBand
                                                    : record.draggedBand;
    // Bands may have been removed during the drag, so the held index is checked before Record is
    // called.
    if (b >= n) return 0;
    if (b < 0) {
        if (record.rubberBand) return DragRubberBand(in);
        // Keeps the position current while nothing is held.
        record.lastPosition = in.at;
        return 0;
    }
    const double step = (in.event.Modifiers & kModifierCtrl) ? kFineStep : kStep;
    const std::vector<int32_t> rest = OthersSelected(in, b);
    // Handle drags keep this true: they never advance lastPosition and rely on the warp below,
    // without which each move would apply the whole travel again. DragPoint decides for itself.
    bool warp = true;
    {
        YScopedLock hold = YScopedLock::IfAny(records->Lock(), true, 1);
        if (record.dynamicHandleBand >= 0)
            DragDynamicGain(in, b, rest, step);
        else if (record.widthHandleBand >= 0)
            DragWidth(in, b, rest, step);
        else
            warp = DragPoint(in, b, rest, step);
        ClampPoints();
    }
    NotifyChanged(record, true, b);
    for (int32_t i : rest) NotifyChanged(record, true, i);
    in.editor.InvalidateControl();
    if (warp) WarpCursor(in);
    return 1;
}

// Maps the gain from -24..24 onto 0..1, moves it there and maps it back. With grabbedSide set,
// moving up raises the gain; without it, moving down does. Example: gain 12 gives f = 0.25; ten
// rows up with grabbedSide set make moved = -10, so at step 0.005 v is 0.8, the gain 14.4 and the
// change 2.4.
void YBandRecordGraph::DragDynamicGain(const Input& in, int32_t b, const std::vector<int32_t>& rest,
                                       double step) {
    const PointerRecord& record = in.record;
    const YBandRecord band = Record(b);
    const double f = band.dynamicGain / 48;
    const int32_t moved =
        record.grabbedSide ? in.at.y - record.lastPosition.y : record.lastPosition.y - in.at.y;
    const double v = std::clamp(0.5 + f - moved * step, 0.0, 1.0);
    band.dynamicGain = 48 * v - 24;
    // Worked out from f, which still holds the old gain; the band's own field was overwritten just
    // above.
    const double change = (v - 0.5 - f) * 48;
    for (int32_t i : rest) Record(i).dynamicGain = std::clamp(Record(i).dynamicGain + change, -24.0, 24.0);
}

void YBandRecordGraph::DragWidth(const Input& in, int32_t b, const std::vector<int32_t>& rest, double step) {
    const PointerRecord& record = in.record;
    const YBandRecord band = Record(b);
    const int32_t moved =
        record.grabbedSide ? in.at.x - record.lastPosition.x : record.lastPosition.x - in.at.x;
    // Copied because the next statement overwrites the field it came from. With a width of 0.5,
    // moved = -20 and step 0.005, the result is 0.4 with kWidthHandleBySide and 0.6 without it.
    const double before = band.width;
    // One-sided handles: moving outwards always widens the band.
    band.width = std::clamp(
        (handleOptions & kWidthHandleBySide) ? before + moved * step : before - moved * step, 0.0, 1.0);
    const double change = band.width - before;
    for (int32_t i : rest) Record(i).width = std::clamp(Record(i).width + change, 0.0, 1.0);
}

// Shift keeps x, Alt keeps y, Ctrl moves finely with the pointer put back;
// Alt+Shift on a band with a width takes x from the pointer and the width
// from the rows. The other selected bands move by the same amounts.
bool YBandRecordGraph::DragPoint(const Input& in, int32_t b, const std::vector<int32_t>& rest, double step) {
    using namespace YBandRecordGraphInputDetail;
    PointerRecord& record = in.record;
    const YPoint at = in.at;
    const bool ctrl = in.event.Modifiers & kModifierCtrl, alt = in.event.Modifiers & kModifierAlt,
               shift = in.event.Modifiers & kModifierShift;
    const YBandRecord band = Record(b);
    // Copies of the old values; the differences passed to the rest of the group are taken against
    // them at the end.
    const double x0 = band.x, y0 = band.y, w0 = band.width;
    const double lowX = std::min(minimumX, maximumX), highX = std::max(minimumX, maximumX);
    const double lowY = std::min(minimumY, maximumY), highY = std::max(minimumY, maximumY);
    bool warp = false;
    if (alt && shift && band.hasWidth) {
        // Here x is absolute and jumps to the pointer's column, while the width changes by the
        // rows travelled since the last move.
        band.x = std::clamp(XOf(at.x), lowX, highX);
        const int32_t up = record.lastPosition.y - at.y;
        band.width = std::clamp(band.width + (behaviour.altShiftUpWidens ? up : -up) * step, 0.0, 1.0);
        if (temporaryListenTarget) *temporaryListenTarget = true;
        warp = ctrl;
        // Only the row has to advance for the width, since x does not depend on lastPosition; the
        // behaviour flag decides whether the column advances too.
        if (!warp)
            record.lastPosition = behaviour.altShiftFollowsPointer ? at : YPoint{record.lastPosition.x, at.y};
    } else if (alt && shift && behaviour.altShiftFollowsPointer) {
        // No width to change: the point stays where it is.
        if (temporaryListenTarget) *temporaryListenTarget = false;
        record.lastPosition = at;
    } else {
        if (temporaryListenTarget) *temporaryListenTarget = false;
        if (ctrl) {
            // When the graph follows the view, the fine step shrinks with the visible part. With a
            // range of 100 and a view extent of 0.25, one pixel moves x by 100 * 0.0005 * 0.25 =
            // 0.0125.
            const double zx = (flags & kFollowViewX) ? in.editor.ViewEndX() - in.editor.ViewStartX() : 1;
            const double zy = (flags & kFollowViewY) ? in.editor.ViewEndY() - in.editor.ViewStartY() : 1;
            if (!shift) band.x += (maximumX - minimumX) * kFineStep * zx * (at.x - record.lastPosition.x);
            if (!alt) band.y += (maximumY - minimumY) * kFineStep * zy * (record.lastPosition.y - at.y);
            warp = true;
        } else {
            // Relative movement keeps the offset between pointer and marker, so a marker grabbed
            // off centre does not jump.
            if (!shift) band.x += (at.x - record.lastPosition.x) * inverseScaleX;
            if (!alt) band.y += (at.y - record.lastPosition.y) * inverseScaleY;
            // Advances even when the clamp below stops the band, so turning back from a limit
            // moves it at once. With Alt and Shift both held neither axis moved, and the position
            // stays.
            if (!(alt && shift)) record.lastPosition = at;
        }
        band.x = std::clamp(band.x, lowX, highX);
        band.y = std::clamp(band.y, lowY, highY);
    }
    // Taken after clamping, so when the dragged band stops at a limit the others stop with it and
    // the spacing is kept.
    const double dx = band.x - x0, dy = band.y - y0, dw = band.width - w0;
    for (int32_t i : rest) {
        const YBandRecord other = Record(i);
        // The others' x and y are not limited here; OnMove calls ClampPoints straight afterwards,
        // still under the lock.
        other.x += dx;
        other.y += dy;
        other.width = std::clamp(other.width + dw, 0.0, 1.0);
    }
    return warp;
}

// Selects the enabled bands inside the rectangle, with a little tolerance.
int32_t YBandRecordGraph::DragRubberBand(const Input& in) {
    rubberX2 = XOf(in.at.x);
    rubberY2 = YOf(in.at.y);
    const double x1 = std::min(rubberX1, rubberX2) - 1e-10, x2 = std::max(rubberX1, rubberX2) + 1e-10;
    const double y1 = std::min(rubberY1, rubberY2) - 1e-10, y2 = std::max(rubberY1, rubberY2) + 1e-10;
    // The selection is rebuilt on each move, so a band that falls outside a shrinking rectangle is
    // deselected again.
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        band.selected = band.enabled && band.x >= x1 && band.x <= x2 && band.y >= y1 && band.y <= y2;
    }
    in.editor.InvalidateControl();
    in.record.lastPosition = in.at;
    return 1;
}

// Tests in the order of a press: marker, width handle, dynamic handle. Only pointer 0 is asked
// about a drag, and -1 means nothing was hit.
int32_t YBandRecordGraph::GetMouseCursor(YGraphEditor& editor, YPoint at, void*) {
    using namespace YBandRecordGraphInputDetail;
    if (pointers[0].IsDragging()) return kCursorHollow;
    if (HitPoint(at.x, at.y) >= 0) return kCursorMove;
    const int32_t reach = HandleReach(editor);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const YBandRecord band = Record(i);
        // Accepts the whole strip beside the marker, as high as the marker and as far as the reach
        // on both sides, not just the end tick.
        if (band.enabled && band.hasWidth && std::abs(HitRow(band) - at.y) <= scaledMarkerRadius &&
            std::abs(HitColumn(band) - at.x) <= reach)
            return kCursorArrowLeftRight;
    }
    // No pointer is pressing here, so -1 is passed in place of a pointer index.
    if (HitDynamicHandle(editor, -1, at.x, at.y) >= 0) return kCursorArrowUpDown;
    return -1;
}

void YBandRecordGraph::GetHelp(YXMLItem& list) {
    // These texts restate the modifier rules of OnLeftDown, DragPoint, OnDoubleClick and OnWheel;
    // a change to those rules has to be repeated here.
    static const char* const kItems[] = {
        ("<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. "
         "Hold <control>Ctrl</control> for more precision. Hold <control>Shift</control> to keep the X "
         "coordinate fixed and move just with Y. Hold <control>Alt</control> to keep the Y coordinate fixed "
         "and move just with X. Hold <control>Alt + Shift</control> to control the X coordinate and point "
         "width."),
        "<control>Left mouse button double-click</control> enables or disables the point.",
        ("<control>Shift and left mouse button click</control> on a point adds the point to the selection, "
         "which is highlighted by a circle around the point. It then lets you drag and change the parameters "
         "of all points in the selection at once."),
        ("<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for "
         "more accuracy.")};
    for (const char* text : kItems)
        list.AddSubItem(YString("controlitem")).Value().SetText(YString::FromUtf8(text));
}

// GetHelp does not add this entry. The graph itself only posts OnPointMenu on a right release, so
// what the menu offers depends on whoever handles that event.
void YBandRecordGraph::AddRightButtonHelp(YXMLItem& list) {
    list.AddSubItem(YString("controlitem"))
        .Value()
        .SetText(
            YString("<control>Right mouse button</control> can be used to change filter type of a band."));
}
