/*
 * Turns mouse, touch and key events on the graph's editor into edits of the envelope. OnEvent
 * picks the PointerState of the event's pointer; a left press stores in it what was hit, moves go
 * to the matching drag method, and the release announces the change. Drawing and erasing leave the
 * state's index at -1 and work as sweeps between the last and the current mouse column. Points and
 * selection flags are changed under the envelope's exclusive hold, which the methods release
 * before they notify, open the menu or call another method that takes it.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gui/core/YInputEvent.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"

namespace {

namespace pf = YEnvelopePointFlags;
namespace edits = YEnvelopeEdits;
constexpr int32_t kEnvelopeKeyA = 0x41, kEnvelopeKeyDelete = 0x2E;

bool IsLockedPoint(const YEnvelopePoint& p) {
    return (p.flags & pf::kLocked) != 0;
}

// Assigns only finite values: a degenerate drag keeps the old one.
void SetIfFinite(double& target, double value) {
    if (std::isfinite(value)) target = value;
}

// Takes coordinates relative to the editor; the right and bottom edges already count as outside.
bool InsideEditor(const YControl& control, int32_t x, int32_t y) {
    const YPoint extent = control.GetEffectiveSize();
    return x >= 0 && y >= 0 && x < extent.x && y < extent.y;
}

} // namespace

void YEnvelopeGraph::Repaint(YGraphEditor& editor) {
    editor.InvalidateControl();
}

// An index of -1 means that no object is being dragged. Clearing Changed also drops a pending
// announcement, so a new gesture doesn't report the previous one.
void YEnvelopeGraph::ResetPointer(PointerState& state, YPoint last) {
    state.index = -1;
    state.kind = kPoint;
    state.Changed = false;
    state.last = last;
    state.Fine = false;
}

// A pointer number out of range falls on the nearest existing state.
void YEnvelopeGraph::ResetPointer(int32_t pointer) {
    ResetPointer(pointers[size_t(std::clamp(pointer, 0, kPointers - 1))], {});
}

// Reports the envelope as a whole. OnEvent calls it when a button is released and Changed is set.
void YEnvelopeGraph::Announce(PointerState&) {
    NotifyAllChanged();
}

// Returns 1 when the event was used and 0 when it is left to others. Without an envelope nothing
// is handled, which lets the methods called from here use envelope unchecked.
int32_t YEnvelopeGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    if (!envelope) return 0;
    const int32_t pointer = std::clamp(event.TouchPoint, 0, kPointers - 1);
    // Pointers above 0 ask the hit tests for their wide variant.
    const bool wide = pointer > 0;
    PointerState& state = pointers[size_t(pointer)];
    const int32_t x = event.X - editor.totalPosition.x, y = event.Y - editor.totalPosition.y;
    const uint8_t keys = event.Modifiers;
    const bool ctrl = keys & kModifierCtrl, shift = keys & kModifierShift;

    switch (event.Type) {
    case kLeftDown:
        return OnLeftDown(editor, state, x, y, keys, wide);
    case kMouseMove:
        return OnMove(editor, state, x, y, keys, wide);
    case kLeftUp: {
        // No object was held: either a sweep has ended, which only Changed can tell, or nothing
        // happened at all.
        if (state.index < 0) {
            if (!state.Changed) return 0;
            Announce(state);
            return 1;
        }
        const bool band = state.kind == kRectangle;
        state.index = -1;
        if (band) {
            auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
            // With Shift the earlier selection stays and the band adds to it.
            if (!shift) edits::DeselectAll(*envelope);
            // The band may have been pulled in any direction, so its corners are put in order
            // first. They are envelope values, not pixels, and compare directly with the points.
            const double x0 = std::min(SelectionRect[0], SelectionRect[2]);
            const double x1 = std::max(SelectionRect[0], SelectionRect[2]);
            const double y0 = std::min(SelectionRect[1], SelectionRect[3]);
            const double y1 = std::max(SelectionRect[1], SelectionRect[3]);
            SelectionRect[0] = x0, SelectionRect[2] = x1, SelectionRect[1] = y0, SelectionRect[3] = y1;
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                YEnvelopePoint& p = envelope->GetPoint(i);
                // The tolerance keeps points on the band's edge despite rounding: an edge at 0.3
                // still takes a point stored as 0.30000000000000004. Locked points are selected as
                // well.
                if (x0 <= p.x + 1e-10 && p.x <= x1 + 1e-10 && y0 <= p.y + 1e-10 && p.y <= y1 + 1e-10)
                    p.flags |= pf::kSelected;
            }
        }
        Repaint(editor);
        if (state.Changed) Announce(state);
        return 1;
    }
    case kRightDown:
        ResetPointer(state, {});
        // A plain right press does nothing yet; the menu opens on release. With Ctrl it starts
        // erasing.
        if (!ctrl) return 0;
        state.last = {x, y};
        EraseSweep(editor, pointer, x, x);
        return 1;
    case kMiddleDown:
        state.last = {x, y};
        DrawSweep(editor, pointer, x, y, x);
        return 1;
    case kRightUp:
        // Ctrl or Shift at the release suppresses the menu, so that an erasing sweep doesn't end
        // with one.
        if (ctrl || shift) {
            if (!state.Changed) return 0;
            Announce(state);
            return 1;
        }
        return OnRightUp(editor, x, y, wide);
    case kMiddleUp:
        if (!state.Changed) return 0;
        Announce(state);
        return 1;
    case kLeftDoubleClick:
        return OnDoubleClick(editor, state, x, y, wide);
    case kMouseWheel:
        // Wheel turns with a modifier are left unhandled for others to use.
        if (keys & (kModifierCtrl | kModifierAlt | kModifierShift)) return 0;
        return OnWheel(editor, x, y, event.WheelDelta);
    case kKeyUp:
        if (event.KeyCode == kEnvelopeKeyA) {
            if (!ctrl) return 0;
            {
                auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
                edits::SelectAll(*envelope);
            }
            Repaint(editor);
            return 1;
        }
        if (event.KeyCode == kEnvelopeKeyDelete) {
            {
                auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
                // With nothing selected the key stays unhandled. The count and the deletion share
                // one hold, so the selection can't change in between.
                if (edits::CountSelected(*envelope) == 0) return 0;
                edits::DeleteSelected(*envelope);
                envelope->Update();
            }
            NotifyAllChanged();
            Repaint(editor);
            return 1;
        }
        return 0;
    case kFocusOut:
        // Losing the focus ends the drags of all pointers; points moved so far keep their new
        // places.
        for (PointerState& each : pointers) ResetPointer(each, {});
        Repaint(editor);
        return 0;
    default:
        return 0;
    }
}

// Decides what the drag will act on, in the order point, curvature handle, smoothing handle, line
// and, where nothing matches, a selection band. An object that was hit but may not be edited falls
// through to the next test.
int32_t YEnvelopeGraph::OnLeftDown(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y,
                                   uint8_t keys, bool wide) {
    ResetPointer(state, {x, y});
    if (!InsideEditor(editor, x, y)) return 0;
    // The pointer number is recovered from the state's place in the array, so state must be an
    // element of pointers and not a copy.
    const int32_t pointer = int32_t(&state - pointers.data());
    if ((keys & kModifierCtrl) || envelope->view.drawingMode) {
        // The index is still -1 from the reset, which is how OnMove knows to go on sweeping.
        // Passing x as the last column gives the sweep a width around the press.
        DrawSweep(editor, pointer, x, y, x);
        return 1;
    }
    bool deselect = false;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
        bool left = false;
        const int32_t point = HitTestPoint(editor, wide, x, y);
        int32_t found = -1;
        if (point >= 0 && IsEditable(envelope->GetPoint(point))) {
            // Pressing one of several selected points drags them all; pressing any other point
            // clears the selection and drags that one alone. With points 1, 2 and 3 selected, a
            // press on 2 moves three points, a press on 5 moves only 5.
            const bool group =
                (envelope->GetPoint(point).flags & pf::kSelected) && edits::CountSelected(*envelope) > 1;
            state.kind = group ? kSelection : kPoint;
            state.index = point;
            deselect = !group;
        } else if ((found = HitTestCurvatureHandle(editor, wide, x, y)) >= 0 &&
                   !IsLockedPoint(envelope->GetPoint(found))) {
            state.kind = kCurvature;
            state.index = found;
        } else if ((found = HitTestSmoothing(editor, wide, x, y, left)) >= 0 &&
                   !IsLockedPoint(envelope->GetPoint(found))) {
            state.kind = left ? kSmoothingLeft : kSmoothingRight;
            // The line runs from the found point to the next one. DragLine moves both ends, so
            // neither may be locked.
            state.index = found;
        } else if ((found = HitTestLine(editor, wide, x, y)) >= 0 &&
                   !IsLockedPoint(envelope->GetPoint(found)) &&
                   !IsLockedPoint(envelope->GetPoint(found + 1))) {
            state.kind = kLine;
            state.index = found;
        } else {
            state.kind = kRectangle;
            // The band has no point; 0 only marks the drag as active, since OnMove and the release
            // treat a negative index as no drag.
            state.index = 0;
            const double vx = PixelToX(editor, x, false), vy = PixelToY(editor, y, false);
            // Both corners start at the press. OnMove then moves only the second one, elements 2
            // and 3.
            SelectionRect[0] = SelectionRect[2] = vx;
            SelectionRect[1] = SelectionRect[3] = vy;
            deselect = !(keys & kModifierShift);
        }
    }
    // The selection flags change only under the exclusive hold.
    if (deselect) {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        edits::DeselectAll(*envelope);
    }
    if (state.kind == kRectangle) Repaint(editor);
    return 1;
}

int32_t YEnvelopeGraph::OnMove(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys,
                               bool) {
    // Repaints even if nothing is dragged and the move is reported as unhandled.
    Repaint(editor);
    const int32_t pointer = int32_t(&state - pointers.data());
    const bool ctrl = keys & kModifierCtrl;
    if (state.index < 0) {
        // A button counts as held when either the editor's own flag or the event's modifiers say
        // so.
        const bool leftHeld = editor.Has(YControlFlag::LeftPressed) || (keys & kModifierLeft);
        const bool middleHeld = editor.Has(YControlFlag::MiddlePressed) || (keys & kModifierMiddle);
        const bool rightHeld = editor.Has(YControlFlag::RightPressed) || (keys & kModifierRight);
        if (middleHeld || (leftHeld && (envelope->view.drawingMode || ctrl))) {
            // The sweep covers the columns since the last move, so a fast motion leaves no gaps.
            // That is why last is updated after the call and not before.
            DrawSweep(editor, pointer, x, y, state.last.x);
        } else if (rightHeld && ctrl) {
            EraseSweep(editor, pointer, x, state.last.x);
        } else {
            return 0;
        }
        state.last = {x, y};
        return 1;
    }
    // Set anew by the drag method on each move, so pressing or releasing the modifier during a
    // drag changes the precision at once.
    state.Fine = false;
    switch (state.kind) {
    case kRectangle:
        SelectionRect[2] = PixelToX(editor, x, false);
        SelectionRect[3] = PixelToY(editor, y, false);
        break;
    case kCurvature:
        DragCurvature(editor, state, x, y, keys);
        break;
    case kLine:
        DragLine(editor, state, x, y, keys);
        break;
    case kSmoothingLeft:
    case kSmoothingRight:
        DragSmoothing(editor, state, x);
        break;
    case kPoint:
    case kSelection:
        MovePoints(editor, state, x, y, keys);
        break;
    default:
        break;
    }
    if (state.Fine) {
        // Fine motion is measured from last, the spot the cursor is put back to. A move reported
        // at that very spot carries no motion, so the cursor isn't placed again.
        if (x != state.last.x || y != state.last.y) {
            // The pointer stays where the fine motion began; the value follows the motion.
            state.last = editor.SetCursorPosition(state.last, {x, y}, pointer > 0);
        }
    } else {
        state.last = {x, y};
    }
    return 1;
}

// Changes the curvature of the interval that starts at the dragged point, either by the distance
// moved or by following the mouse, and copies the result to the rest of the selection.
void YEnvelopeGraph::DragCurvature(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y,
                                   uint8_t keys) {
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        // The curvature belongs to the interval up to the next point, so the last point has none
        // to drag.
        if (state.index < 0 || state.index + 1 >= envelope->GetPointCount()) return;
        YEnvelopePoint& p = envelope->GetPoint(state.index);
        const YEnvelopePoint& q = envelope->GetPoint(state.index + 1);
        const double dx = state.last.x - x, dy = state.last.y - y;
        const uint8_t t = GetEnvelopePointType(p.type).flags;
        const bool fine = keys & (kModifierCtrl | kModifierShift);
        if (fine || (t & YEnvelopePointType::kHandleOnCurve)) {
            // Change per pixel: 40 pixels give 0.2 of the range from -1 to 1, or 0.02 in fine
            // motion.
            const double factor = fine ? 0.0005 : 0.005;
            state.Fine = fine;
            if (t & YEnvelopePointType::kUsesCx) p.cx += dx * factor;
            // The sign depends on the slope: moving up raises c on a falling or flat interval and
            // lowers it on a rising one.
            if (t & YEnvelopePointType::kUsesC) p.c += (p.y >= q.y ? dy : -dy) * factor;
        } else {
            // The handle follows the mouse; a zero-width or flat interval keeps the old value.
            const double mx = PixelToX(editor, x, false), my = PixelToY(editor, y, false);
            if ((t & YEnvelopePointType::kUsesCx) && q.x != p.x)
                SetIfFinite(p.cx, 2 * (mx - p.x) / (q.x - p.x) - 1);
            if ((t & YEnvelopePointType::kUsesC) && q.y != p.y)
                SetIfFinite(p.c, 2 * (my - p.y) / (q.y - p.y) - 1);
        }
        p.c = std::clamp(p.c, -1.0, 1.0);
        p.cx = std::clamp(p.cx, -1.0, 1.0);
        // The others take the same values, not the same change, so curvatures that differed within
        // the selection become equal. Locked points are passed over.
        if ((p.flags & pf::kSelected) && edits::CountSelected(*envelope) > 1) {
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                YEnvelopePoint& other = envelope->GetPoint(i);
                if (&other == &p || !(other.flags & pf::kSelected) || IsLockedPoint(other)) continue;
                other.c = p.c;
                other.cx = p.cx;
            }
        }
    }
    NotifyPointerChange(state);
}

// Moves both ends of a line vertically by one offset, which keeps its slope unless one of them is
// fixed or locked.
void YEnvelopeGraph::DragLine(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys) {
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        if (state.index < 0 || state.index + 1 >= envelope->GetPointCount()) return;
        double d = 0;
        if (keys & kModifierCtrl) {
            state.Fine = true;
            const double rangeY = envelope->GetMaxY() - envelope->GetMinY();
            // Fine motion scales with the visible part of the range when the graph follows the
            // view, so zooming in makes it finer. With a span of 1, ten pixels up add 0.001.
            const double span =
                (flags & kFollowViewY) ? (editor.ViewEndY() - editor.ViewStartY()) * rangeY : rangeY;
            d = (state.last.y - y) * 0.0001 * span;
        } else {
            // Prepared again on each move, because the previous one changed the points.
            evaluator.Prepare(*envelope, true, false);
            const double vx = PixelToX(editor, x, envelope->view.snapToGridX);
            // The offset that brings the line to the mouse: if the line has the value 0.5 under a
            // mouse at 0.7, both ends rise by 0.2.
            d = PixelToY(editor, y, envelope->view.snapToGridY) - evaluator.GetValue(vx);
        }
        if (std::isfinite(d)) {
            for (int32_t i : {state.index, state.index + 1}) {
                YEnvelopePoint& p = envelope->GetPoint(i);
                // An end that can't move stays where it is, and the line tilts.
                if (!(p.flags & (pf::kFixedY | pf::kLocked))) p.y += d;
            }
        }
        envelope->Validate();
    }
    NotifyPointerChange(state);
}

void YEnvelopeGraph::DragSmoothing(YGraphEditor& editor, PointerState& state, int32_t x) {
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        if (state.index < 0 || state.index >= envelope->GetPointCount()) return;
        YEnvelopePoint& p = envelope->GetPoint(state.index);
        double l = p.x, r = p.x;
        // Both bounds start at the point itself, which stands for no room on that side.
        GetSmoothingBounds(state.index, l, r);
        const double mx = PixelToX(editor, x, false);
        const bool leftSide = state.kind == kSmoothingLeft;
        const double bound = leftSide ? l : r;
        // A zero-size bound keeps the old value.
        if (bound != p.x) {
            // The share of the way from the point to the bound. With p.x = 4 and a left bound of
            // 2, a mouse at 3.5 gives -0.5 / -2 = 0.25. Both signs turn on the right side, so one
            // formula serves both; a mouse beyond the point gives a negative share, clamped to 0.
            const double v = (mx - p.x) / (bound - p.x);
            if (std::isfinite(v)) {
                const double limited = std::clamp(v, 0.0, 1.0);
                if (leftSide) {
                    p.smoothX1 = limited;
                } else {
                    p.smoothX2 = limited;
                }
                // With locked sides the dragged side sets the other one too.
                if (p.flags & pf::kLockSides) p.smoothX1 = p.smoothX2 = limited;
            }
        }
        if ((p.flags & pf::kSelected) && edits::CountSelected(*envelope) > 1) {
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                YEnvelopePoint& other = envelope->GetPoint(i);
                if (&other == &p || !(other.flags & pf::kSelected) || IsLockedPoint(other)) continue;
                // Both sides are copied, including the one that wasn't dragged.
                other.smoothX1 = p.smoothX1;
                other.smoothX2 = p.smoothX2;
            }
        }
    }
    NotifyPointerChange(state);
}

// Moves the dragged point, or the whole selection by the distance the dragged point has to go. The
// dragged point w is the reference: the mouse position and the limits apply to it, and the others
// follow with the same offset.
void YEnvelopeGraph::MovePoints(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y,
                                uint8_t keys) {
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        if (state.index < 0 || state.index >= envelope->GetPointCount()) return;
        YEnvelopePoint* w = &envelope->GetPoint(state.index);
        if (IsEditable(*w)) {
            std::vector<YEnvelopePoint*> moving;
            if (state.kind == kPoint) {
                moving.push_back(w);
            } else {
                for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                    if (envelope->GetPoint(i).flags & pf::kSelected) moving.push_back(&envelope->GetPoint(i));
                }
            }
            const double minX = envelope->GetMinX(), maxX = envelope->GetMaxX();
            const double minY = envelope->GetMinY(), maxY = envelope->GetMaxY();
            // Shortens a step so that the reference point stops at the edge of its range: at 0.9
            // with a step of 0.3 and an upper limit of 1, only 0.1 remains.
            auto limit = [](double value, double delta, double low, double high) {
                if (value + delta > high) return high - value;
                if (value + delta < low) return low - value;
                return delta;
            };
            // Applies one offset to the moving points, leaving out locked ones and those fixed on
            // this axis. A non-finite offset moves nothing.
            auto shift = [&](double delta, uint32_t blocked, bool horizontal) {
                if (!std::isfinite(delta)) return;
                for (YEnvelopePoint* p : moving) {
                    if (p->flags & (blocked | pf::kLocked)) continue;
                    (horizontal ? p->x : p->y) += delta;
                }
            };
            if (keys & (kModifierCtrl | kModifierShift)) {
                state.Fine = true;
                YRectF visible;
                GetVisibleRange(visible, editor);
                if (!(w->flags & pf::kFixedX)) {
                    // One pixel is a ten-thousandth of the visible width, so the precision grows
                    // with the zoom.
                    const double dx = (visible.x2 - visible.x1) * (x - state.last.x) * 0.0001;
                    shift(limit(w->x, dx, minX, maxX), pf::kFixedX, true);
                }
                if (!(w->flags & pf::kFixedY)) {
                    // The operands are reversed against the horizontal case because pixel rows
                    // grow downwards.
                    const double dy = (visible.y2 - visible.y1) * (state.last.y - y) * 0.0001;
                    shift(limit(w->y, dy, minY, maxY), pf::kFixedY, false);
                }
            } else {
                // Alt snaps to the grid on both axes even where snapping is switched off.
                const bool alt = keys & kModifierAlt;
                const bool snapX = alt || envelope->view.snapToGridX,
                           snapY = alt || envelope->view.snapToGridY;
                if (!(w->flags & pf::kFixedX)) {
                    const double to = PixelToX(editor, x, snapX);
                    if (state.kind == kPoint) {
                        SetIfFinite(w->x, to);
                    } else {
                        // The target is limited before the offset is taken. With the reference at
                        // 2 and the mouse at 3.5, each movable point goes 1.5 to the right.
                        shift(std::clamp(to, minX, maxX) - w->x, pf::kFixedX, true);
                    }
                }
                if (!(w->flags & pf::kFixedY)) {
                    const double to = PixelToY(editor, y, snapY);
                    if (state.kind == kPoint) {
                        SetIfFinite(w->y, to);
                    } else {
                        shift(std::clamp(to, minY, maxY) - w->y, pf::kFixedY, false);
                    }
                }
            }
            envelope->Validate();
            // The point may have a new place in the list after being moved past a neighbour, so it
            // is looked up by address. Without this the next move would drag whatever point now
            // has the old index.
            state.index = -1;
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                if (&envelope->GetPoint(i) == w) state.index = i;
            }
        }
    }
    NotifyPointerChange(state);
}

// Collects the points the menu will act on. Unlike the left press it doesn't pass over locked
// points, so the menu can be opened on them and its Locked box reached.
int32_t YEnvelopeGraph::OnRightUp(YGraphEditor& editor, int32_t x, int32_t y, bool wide) {
    std::vector<YEnvelopePoint*> list;
    bool insert = true;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
        int32_t found = -1;
        bool left = false;
        if (envelope->view.drawingMode) {
            // In drawing mode no object is looked for; the menu gets the selection wherever the
            // click lands.
            CollectSelection(list);
        } else if ((found = HitTestPoint(editor, wide, x, y)) >= 0) {
            YEnvelopePoint& p = envelope->GetPoint(found);
            // A click on one of several selected points means the group, a click on any other
            // point that point alone.
            if ((p.flags & pf::kSelected) && edits::CountSelected(*envelope) > 1) {
                CollectSelection(list);
            } else {
                list.push_back(&p);
            }
            // There is already a point under the mouse, so the menu is opened without permission
            // to insert one.
            insert = false;
        } else if ((found = HitTestCurvatureHandle(editor, wide, x, y)) >= 0) {
            list.push_back(&envelope->GetPoint(found));
        } else if ((found = HitTestSmoothing(editor, wide, x, y, left)) >= 0) {
            list.push_back(&envelope->GetPoint(found));
        } else if ((found = HitTestLine(editor, wide, x, y)) >= 0) {
            list.push_back(&envelope->GetPoint(found));
            // A line stands for both of its end points.
            list.push_back(&envelope->GetPoint(found + 1));
        } else {
            CollectSelection(list);
        }
    }
    // The menu runs its own loop: no lock is held across it.
    ShowMenu(editor, {x, y}, list, insert);
    return 1;
}

int32_t YEnvelopeGraph::OnDoubleClick(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y,
                                      bool wide) {
    if (!InsideEditor(editor, x, y)) return 0;
    const int32_t pointer = int32_t(&state - pointers.data());
    // Has to come before the hold below, since it takes the exclusive hold itself. It returns
    // false for a point that may not be deleted, and the click then goes on to the handles.
    if (DeletePointAt(editor, pointer, x, y)) {
        NotifyAllChanged();
        return 1;
    }
    int32_t changed = -1;
    bool insert = false;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        bool left = false;
        int32_t found = HitTestCurvatureHandle(editor, wide, x, y);
        if (found >= 0 && !IsLockedPoint(envelope->GetPoint(found))) {
            // A double click on a handle puts it back to neutral: here both curvature values,
            // below both smoothing sides.
            envelope->GetPoint(found).c = envelope->GetPoint(found).cx = 0;
            changed = found;
        } else if ((found = HitTestSmoothing(editor, wide, x, y, left)) >= 0 &&
                   !IsLockedPoint(envelope->GetPoint(found))) {
            envelope->GetPoint(found).smoothX1 = envelope->GetPoint(found).smoothX2 = 0;
            changed = found;
        } else {
            edits::DeselectAll(*envelope);
            insert = true;
        }
    }
    // Done after the block because InsertPoint takes the hold itself. A click on the line puts the
    // new point on the curve.
    if (insert) {
        InsertPoint(editor, pointer, x, y, 0, true);
        return 1;
    }
    Repaint(editor);
    NotifyPointChanged(changed);
    return 1;
}

int32_t YEnvelopeGraph::OnWheel(YGraphEditor& editor, int32_t x, int32_t y, int32_t delta) {
    if (envelope->view.drawingMode) return 0;
    bool left = false;
    const int32_t hit = HitTestSmoothing(editor, false, x, y, left);
    if (hit < 0) return 0;
    int32_t selected = 0;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        selected = edits::CountSelected(*envelope);
        // The wheel changes the whole selection only when the point it hit belongs to it;
        // otherwise just the hit point changes.
        const bool group = selected > 0 && (envelope->GetPoint(hit).flags & pf::kSelected);
        // A wheel notch is 120 units: 240 gives 2 and -120 gives -1. Smaller deltas from finer
        // wheels count as one full notch in their direction, and 0 as none.
        const int32_t notches = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        const double step = 0.05 * notches;
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
            YEnvelopePoint& p = envelope->GetPoint(i);
            if (group ? !(p.flags & pf::kSelected) : i != hit) continue;
            p.smoothX1 = std::clamp(p.smoothX1 + step, 0.0, 1.0);
            // With locked sides the right side takes the left one's result, already clamped, so
            // the two can't drift apart.
            p.smoothX2 = (p.flags & pf::kLockSides) ? p.smoothX1 : std::clamp(p.smoothX2 + step, 0.0, 1.0);
        }
    }
    NotifyPointChanged(selected < 2 ? hit : -1);
    Repaint(editor);
    return 1;
}

// --- The edits ---

void YEnvelopeGraph::InsertPoint(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y,
                                 int32_t direction, bool onCurve) {
    // direction is the last column minus the current one, negative for a sweep to the right and 0
    // for a single click; it decides which neighbour may be dropped. onCurve asks for a point on
    // the existing line. A full envelope stays as it is.
    if (!envelope || envelope->GetPointCount() >= MaxPoints) return;
    PointerState& state = pointers[size_t(std::clamp(pointer, 0, kPointers - 1))];
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        const double vx = PixelToX(editor, x, envelope->view.snapToGridX);
        if (!std::isfinite(vx)) return;
        const int32_t count = envelope->GetPointCount();
        // The place of the new point in the ordered list: before the first point further right, or
        // at the end if there is none. For points at 0, 1, 1 and 3, a new one at 1 gets h = 3.
        int32_t h = count;
        for (int32_t i = 0; i < count; ++i) {
            if (envelope->GetPoint(i).x > vx) {
                h = i;
                break;
            }
        }
        double vy;
        // Taking the curve's own value keeps the envelope's height at that spot. Where the Y grid
        // is on, the grid decides instead.
        if (onCurve && !envelope->view.snapToGridY && HitTestLine(editor, false, x, y) >= 0) {
            vy = evaluator.GetValue(vx);
        } else {
            vy = PixelToY(editor, y, envelope->view.snapToGridY);
        }
        if (!std::isfinite(vy)) return;

        YEnvelopePoint& added = envelope->AddPoint(vx, vy);
        added.flags = 0x8C;
        added.c = added.cx = added.smoothX1 = added.smoothX2 = 0;
        added.type = 1;
        added.smoothingType = 0;
        // AddPoint appended it: the model of its neighbours is read from the old list.
        const int32_t model = h > 0 ? h - 1 : (count > 0 ? 0 : -1);
        if (model >= 0) {
            const YEnvelopePoint& from = envelope->GetPoint(model);
            // Only these three flags come from the model; its lock, fixing and selection are not
            // passed on.
            constexpr uint32_t kCopied = pf::kLockSides | pf::kProportional | pf::kIntegralCurvature;
            added.type = from.type;
            added.flags = (added.flags & ~kCopied) | (from.flags & kCopied);
        }
        YEnvelopePoint* identity = &added;
        // AddPoint appends: the stable sort puts the point after its equals, at h.
        envelope->Sort();
        envelope->Update();

        state.kind = kPoint;
        state.index = -1;
        // Sorting has moved the point, so its index is found through its address.
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
            if (&envelope->GetPoint(i) == identity) state.index = i;
        }
        const int32_t index = state.index;
        if (index >= 0) {
            // A neighbour that lies on the straight line just drawn goes.
            auto onLine = [&](int32_t middle, double ax, double ay, double bx, double by) {
                const YEnvelopePoint& m = envelope->GetPoint(middle);
                const double mx = PixelOfX(m.x), my = PixelOfY(m.y);
                if (bx == ax) return false;
                const double lineY = ay + (by - ay) * (mx - ax) / (bx - ax);
                return std::fabs(my - lineY) < 0.5;
            };
            const int32_t n = envelope->GetPointCount();
            // Sweeping right, the point drawn just before lies to the left; it can go if it adds
            // nothing between its own left neighbour and the new point. This keeps a straight
            // stroke from leaving a point per move.
            if (direction < 0 && index >= 2) {
                const YEnvelopePoint& a = envelope->GetPoint(index - 2);
                if (onLine(index - 1, PixelOfX(a.x), PixelOfY(a.y), x, y)) {
                    envelope->RemovePoint(index - 1, false, true);
                    // The removed point stood before the new one, whose index drops by one. In the
                    // other direction the removed point stands after it and the index holds.
                    state.index = index - 1;
                }
            } else if (direction > 0 && index < n - 2) {
                const YEnvelopePoint& b = envelope->GetPoint(index + 2);
                if (onLine(index + 1, x, y, PixelOfX(b.x), PixelOfY(b.y)))
                    envelope->RemovePoint(index + 1, false, true);
            }
        }
    }
    Repaint(editor);
    NotifyPointerChange(state);
}

// Returns true only if a point was removed. An envelope at its least number of points refuses
// before any hit test.
bool YEnvelopeGraph::DeletePointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    if (!envelope || envelope->GetPointCount() <= MinPoints) return false;
    PointerState& state = pointers[size_t(std::clamp(pointer, 0, kPointers - 1))];
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        const int32_t hit = HitTestPoint(editor, pointer > 0, x, y);
        if (hit < 0 || !IsDeletable(envelope->GetPoint(hit))) return false;
        envelope->RemovePoint(hit, false, true);
        envelope->Update();
    }
    NotifyPointerChange(state);
    Repaint(editor);
    return true;
}

// Draws at height y across the columns passed since lastX: points there are removed or brought to
// that height, and a new point is inserted if none took it.
void YEnvelopeGraph::DrawSweep(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t lastX) {
    if (!envelope) return;
    PointerState& state = pointers[size_t(std::clamp(pointer, 0, kPointers - 1))];
    const int32_t w = Scaled(editor, 3);
    bool insert = false;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        int32_t lo, hi;
        // The range begins just past the last column, which spares the point placed there, and
        // reaches w beyond the mouse. With w = 3, going from 10 to 20 covers 11 to 23, and going
        // back from 20 to 10 covers 7 to 19.
        if (lastX < x) {
            lo = lastX + 1, hi = x + w;
        } else if (lastX == x) {
            lo = x - w, hi = x + w;
        } else {
            lo = x - w, hi = lastX - 1;
        }
        const bool snapX = envelope->view.snapToGridX;
        if (snapX) {
            // With the X grid on, the ends move to the pixels of their grid positions, one pixel
            // further out, so that a point on such a grid line is caught despite rounding.
            lo = TruncatedPixel(PixelOfX(PixelToX(editor, lo, true))) - 1;
            hi = TruncatedPixel(PixelOfX(PixelToX(editor, hi, true))) + 1;
        }
        const int32_t first = NearestPixel(PixelOfX(envelope->GetMinX())),
                      last = NearestPixel(PixelOfX(envelope->GetMaxX()));
        lo = std::clamp(lo, first, last);
        hi = std::clamp(hi, first, last);
        const double vy = PixelToY(editor, y, envelope->view.snapToGridY);
        bool moved = false;
        for (int32_t i = 0; i < envelope->GetPointCount();) {
            YEnvelopePoint& p = envelope->GetPoint(i);
            const int32_t column = TruncatedPixel(PixelOfX(p.x));
            if (column >= lo && column <= hi) {
                // On the X grid points stay and only change height, since the drawing reuses the
                // grid positions. Off the grid they make way for the new point.
                if (IsDeletable(p) && !snapX) {
                    envelope->RemovePoint(i, false, true);
                    // The next point has moved to index i, so i must not advance.
                    continue;
                }
                if (!(p.flags & pf::kFixedY) && std::isfinite(vy)) {
                    p.y = vy;
                    moved = true;
                }
            }
            ++i;
        }
        envelope->Update();
        envelope->RemoveDuplicates();
        // A point that took the height makes a new one needless. The insertion waits until the
        // hold has ended.
        insert = !moved && envelope->GetPointCount() < MaxPoints;
    }
    if (insert) {
        InsertPoint(editor, pointer, x, y, lastX - x, false);
        // InsertPoint leaves the new point's index in the state. Cleared here, or the next move
        // would drag that point instead of drawing on.
        state.index = -1;
    }
    NotifyPointerChange(state);
    Repaint(editor);
}

// Removes the deletable points in the columns passed since lastX; the others keep both position
// and height.
void YEnvelopeGraph::EraseSweep(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t lastX) {
    if (!envelope) return;
    PointerState& state = pointers[size_t(std::clamp(pointer, 0, kPointers - 1))];
    const int32_t w = Scaled(editor, 3);
    bool removed = false;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        int32_t lo, hi;
        if (lastX < x) {
            lo = lastX + 1, hi = x + w;
        } else if (lastX == x) {
            lo = x, hi = x + w;
        } else {
            lo = x - w, hi = lastX - 1;
        }
        for (int32_t i = 0; i < envelope->GetPointCount();) {
            const YEnvelopePoint& p = envelope->GetPoint(i);
            const int32_t column = TruncatedPixel(PixelOfX(p.x));
            if (column >= lo && column <= hi && IsDeletable(p)) {
                envelope->RemovePoint(i, false, true);
                removed = true;
                // The index stays, as the following point has moved into this place.
                continue;
            }
            ++i;
        }
        envelope->Update();
    }
    // Sweeping over empty columns reports no change.
    if (removed) NotifyPointerChange(state);
    Repaint(editor);
}
