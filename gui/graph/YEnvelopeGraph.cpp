/*
 * Connects an envelope to the pixels of a graph editor. UpdateMapping turns the envelope's ranges,
 * the plot rectangle and the view into scales and offsets; the hit tests, the cursor choice and
 * the pixel conversions all read that stored mapping, so it has to be refreshed when the view or
 * the envelope changes. Hit tests hold the envelope's lock shared and prepare the common evaluator
 * again where they need curve values. Changes are announced by advancing the envelope's counter
 * and then calling its listeners.
 */
#include "gui/graph/YEnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/core/YInputEvent.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace {

namespace pf = YEnvelopePointFlags;

// These are the flags of the point's type, from the type table, not the flags stored in the point
// itself.
uint8_t PointTypeFlags(const YEnvelopePoint& point) {
    return GetEnvelopePointType(point.type).flags;
}

} // namespace

// Cuts toward zero, so 12.9 gives 12 and -0.7 gives 0. NaN fails the first comparison and lands on
// the lower limit with the far negative values.
int32_t YEnvelopeGraph::TruncatedPixel(double pixel) noexcept {
    if (!(pixel > -1e9)) return -1000000000;
    if (!(pixel < 1e9)) return 1000000000;
    return int32_t(pixel);
}

// Halves go up: 12.5 gives 13 and -0.5 gives 0. Limits and NaN are handled as in TruncatedPixel.
int32_t YEnvelopeGraph::NearestPixel(double pixel) noexcept {
    if (!(pixel > -1e9)) return -1000000000;
    if (!(pixel < 1e9)) return 1000000000;
    return int32_t(std::floor(pixel + 0.5));
}

// A point fixed in one direction can still be moved in the other, so only both fixed flags
// together rule out editing.
bool YEnvelopeGraph::IsEditable(const YEnvelopePoint& p) noexcept {
    return !(p.flags & pf::kLocked) && (p.flags & (pf::kFixedX | pf::kFixedY)) != (pf::kFixedX | pf::kFixedY);
}

bool YEnvelopeGraph::IsDeletable(const YEnvelopePoint& p) noexcept {
    return !(p.flags & (pf::kFixedX | pf::kFixedY | pf::kLocked));
}

// One shared instance, built on the first call, so it can be used whatever the order of static
// initialisation.
YEnvelopeGraphMenuHooks& YEnvelopeGraphMenuHooks::Global() noexcept {
    static YEnvelopeGraphMenuHooks hooks;
    return hooks;
}

YEnvelopeGraph::YEnvelopeGraph() {
    UnitMarksX.SetIntegerRangePlain(0, 10, 1);
    UnitMarksY.SetIntegerRangePlain(0, 10, 1);
    // The evaluator is prepared from the envelope, so the envelope has to exist first.
    CreateOwnEnvelope();
    evaluator.Prepare(*envelope, true, false);
}

YEnvelopeGraph::~YEnvelopeGraph() {
    // The editor may still hold the marks lock pointer and the unit marks.
    if (owner) {
        // Each pointer is cleared only if it still leads to this graph; another graph may have put
        // its own there.
        if (owner->marksLock == &marksLock) owner->marksLock = nullptr;
        if (owner->marksXOverride == &UnitMarksX) owner->marksXOverride = nullptr;
        if (owner->marksYOverride == &UnitMarksY) owner->marksYOverride = nullptr;
    }
    if (envelopeFlags & kOwnsEnvelope) delete envelope;
    envelope = nullptr;
    evaluator.Clear();
}

void YEnvelopeGraph::CreateOwnEnvelope() {
    SetEnvelope(new YEnvelope(), true);
}

void YEnvelopeGraph::SetEnvelope(YEnvelope* newEnvelope, bool own) {
    // Attaching the same envelope again only changes who owns it. Without this early return an
    // owned envelope would be deleted and then kept in use. With own, flags of 0x3E become 0x3F,
    // and a later call without own turns them back to 0x3E.
    if (newEnvelope == envelope) {
        envelopeFlags = uint8_t(own ? envelopeFlags | kOwnsEnvelope : envelopeFlags & ~kOwnsEnvelope);
        return;
    }
    if (envelopeFlags & kOwnsEnvelope) delete envelope;
    envelope = newEnvelope;
    envelopeFlags = uint8_t(own ? envelopeFlags | kOwnsEnvelope : envelopeFlags & ~kOwnsEnvelope);
}

void YEnvelopeGraph::GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY) {
    if (!envelope) return YGraph::GetRange(minimumX, maximumX, minimumY, maximumY);
    minimumX = envelope->GetMinX();
    maximumX = envelope->GetMaxX();
    minimumY = envelope->GetMinY();
    maximumY = envelope->GetMaxY();
}

void YEnvelopeGraph::OnViewChanged(YGraphEditor& editor) {
    UpdateMapping(editor);
    RefreshUnitMarks(editor);
}

bool YEnvelopeGraph::SaveToXML(YXMLItem& item) {
    if (!envelope) return false;
    YXMLStore store{YXMLStore::kWriting, &item};
    envelope->Store(store, true);
    return true;
}

void YEnvelopeGraph::LoadFromXML(YXMLItem& item) {
    if (!envelope) return;
    YXMLStore store{0, &item};
    envelope->Store(store, true);
}

bool YEnvelopeGraph::SavePreset(YXMLItem& preset) {
    if (!envelope) return true;
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    YXMLStore store{YXMLStore::kWriting, &preset};
    envelope->Store(store, false);
    // The ranges are saved with the points so that a reader with other ranges can convert them.
    const double range[4] = {envelope->GetMinX(), envelope->GetMaxX(), envelope->GetMinY(),
                             envelope->GetMaxY()};
    const char* const keys[4] = {"minx", "maxx", "miny", "maxy"};
    for (int32_t i = 0; i < 4; ++i) {
        YVariant v;
        v.SetDouble(range[i]);
        preset.SetAttribute(YHashedString(keys[i]), v);
    }
    return true;
}

bool YEnvelopeGraph::LoadPreset(YXMLItem& preset) {
    if (!envelope) return true;
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        YXMLStore store{0, &preset};
        envelope->Store(store, true);
    }
    // Announced after the block above has released the exclusive hold, so that listeners can take
    // the lock themselves.
    NotifyAllChanged();
    return true;
}

int32_t YEnvelopeGraph::Scaled(YGraphEditor& editor, int32_t length) const {
    // Lengths stay unscaled while the editor has no style.
    const YStyleBase* style = editor.GetStyle();
    return style ? style->ScaleX(length) : length;
}

// --- Mapping ---

void YEnvelopeGraph::UpdateMapping(YGraphEditor& editor) {
    if (!envelope) return;
    Mapping& m = mapping;
    m.minX = envelope->GetMinX();
    m.maxX = envelope->GetMaxX();
    m.minY = envelope->GetMinY();
    m.maxY = envelope->GetMaxY();
    const YRect& plot = editor.GetPlotRect();
    const double rangeX = m.maxX - m.minX, rangeY = m.maxY - m.minY;
    // Each axis follows the editor's zoom only if its flag is set; otherwise the full range fills
    // the plot. With range 0 to 1, a followed view of 0.25 to 0.75 and a plot from 10 to 210, the
    // start is 0.25, the span 0.5 and the scale 200 / 0.5 = 400, so value 0.5 lies at (0.5 - 0.25)
    // * 400 + 10 = 110.
    const bool followX = flags & kFollowViewX, followY = flags & kFollowViewY;
    const double startX = followX ? m.minX + editor.ViewStartX() * rangeX : m.minX;
    const double spanX = followX ? (editor.ViewEndX() - editor.ViewStartX()) * rangeX : rangeX;
    const double startY = followY ? m.minY + editor.ViewStartY() * rangeY : m.minY;
    const double spanY = followY ? (editor.ViewEndY() - editor.ViewStartY()) * rangeY : rangeY;
    // The height is negative on purpose: pixels grow downward while values grow upward, and the
    // smallest visible value sits at y2. With y1 = 0, y2 = 100 and range 0 to 1, value 0.25 lies
    // at 0.25 * -100 + 100 = 75.
    const double width = double(plot.x2) - plot.x1, height = double(plot.y1) - plot.y2;
    // A one-pixel plot or an empty span maps nothing: the scales stay 0 and
    // the hit tests find nothing (see Usable).
    const bool usableX = width > 0 && spanX > 0 && std::isfinite(spanX);
    const bool usableY = height < 0 && spanY > 0 && std::isfinite(spanY);
    m.offsetX = -startX;
    m.pixelX = plot.x1;
    m.scaleX = usableX ? width / spanX : 0;
    m.invScaleX = usableX ? spanX / width : 0;
    m.offsetY = -startY;
    m.pixelY = plot.y2;
    m.scaleY = usableY ? height / spanY : 0;
    m.invScaleY = usableY ? spanY / height : 0;
    // These refer to the full range, not to the visible part, because snapping works on the full
    // range. A value of 0 switches snapping off in PixelToX and PixelToY.
    m.invRangeX = rangeX > 0 ? 1 / rangeX : 0;
    m.invRangeY = rangeY > 0 ? 1 / rangeY : 0;
}

void YEnvelopeGraph::RefreshUnitMarks(YGraphEditor& editor) {
    if (!envelope) return;
    // A lock already in the editor is kept, so that everyone who changes its marks uses the same
    // one.
    if (!editor.marksLock) editor.marksLock = &marksLock;
    YScopedLock hold(*editor.marksLock);
    const int32_t unitsX = envelope->view.overrideUnitsX, unitsY = envelope->view.overrideUnitsY;
    // Counts from 3 to 100 replace the editor's marks: 12 gives marks 1 to 12. Any other count,
    // such as 2, takes the replacement away.
    if (unitsX >= 3 && unitsX <= 100) {
        UnitMarksX.SetIntegerRangePlain(1, unitsX, 1);
        editor.marksXOverride = &UnitMarksX;
    } else {
        editor.marksXOverride = nullptr;
    }
    if (unitsY >= 3 && unitsY <= 100) {
        UnitMarksY.SetIntegerRangePlain(1, unitsY, 1);
        editor.marksYOverride = &UnitMarksY;
    } else {
        editor.marksYOverride = nullptr;
    }
}

double YEnvelopeGraph::PixelToX(YGraphEditor& editor, double pixel, bool snap) {
    // The inverse of PixelOfX: with a view starting at 0.25, a plot starting at 10 and 0.0025
    // units per pixel, pixel 110 gives 100 * 0.0025 + 0.25 = 0.5. Pixels outside the plot give
    // values outside the view, as nothing is clamped here.
    double x = (pixel - mapping.pixelX) * mapping.invScaleX - mapping.offsetX;
    if (snap && mapping.invRangeX > 0) {
        // The editor snaps positions from 0 to 1 over the whole range, so the value is converted
        // there and back. In a range of 0 to 4, 1.1 becomes 0.275; if that snaps to 0.25, the
        // result is 1.
        const double t = editor.SnapX((x - mapping.minX) * mapping.invRangeX);
        x = mapping.minX + (mapping.maxX - mapping.minX) * t;
    }
    return x;
}

double YEnvelopeGraph::PixelToY(YGraphEditor& editor, double pixel, bool snap) {
    double y = (pixel - mapping.pixelY) * mapping.invScaleY - mapping.offsetY;
    if (snap && mapping.invRangeY > 0) {
        const double t = editor.SnapY((y - mapping.minY) * mapping.invRangeY);
        y = mapping.minY + (mapping.maxY - mapping.minY) * t;
    }
    return y;
}

// Needs an attached envelope. It reads the ranges and the view directly, so it does not depend on
// a current mapping.
void YEnvelopeGraph::GetVisibleRange(YRectF& range, YGraphEditor& editor) {
    const bool followX = flags & kFollowViewX, followY = flags & kFollowViewY;
    const double vx0 = followX ? editor.ViewStartX() : 0, vx1 = followX ? editor.ViewEndX() : 1;
    const double vy0 = followY ? editor.ViewStartY() : 0, vy1 = followY ? editor.ViewEndY() : 1;
    const double minX = envelope->GetMinX(), rangeX = envelope->GetMaxX() - minX;
    const double minY = envelope->GetMinY(), rangeY = envelope->GetMaxY() - minY;
    range = {minX + vx0 * rangeX, minY + vy0 * rangeY, minX + vx1 * rangeX, minY + vy1 * rangeY};
}

void YEnvelopeGraph::CollectSelection(std::vector<YEnvelopePoint*>& list) {
    list.clear();
    if (!envelope) return;
    const int32_t n = envelope->GetPointCount();
    for (int32_t i = 0; i < n; ++i) {
        if (envelope->GetPoint(i).flags & pf::kSelected) list.push_back(&envelope->GetPoint(i));
    }
    // An empty selection means the whole envelope: with five points and two selected the list has
    // two entries, with none selected all five. The entries lead to the envelope's own points, so
    // writing through them edits it.
    if (!list.empty()) return;
    for (int32_t i = 0; i < n; ++i) list.push_back(&envelope->GetPoint(i));
}

// --- Notification ---

void YEnvelopeGraph::NotifyPointChanged(int32_t index) {
    if (!envelope) return;
    // The counter goes first, so a listener that compares it already sees the new state.
    envelope->BumpChangeCounter();
    YEnvelopePointChangeRecord record;
    // Lets a listener tell this graph's own edits from those of others.
    record.sender = this;
    record.pointIndex = index;
    envelope->OnPointChanged.ExecuteImmediately(record);
}

void YEnvelopeGraph::NotifyAllChanged() {
    NotifyPointChanged(-1);
}

void YEnvelopeGraph::NotifyPointerChange(PointerState& state) {
    if (!envelope) return;
    // The edit is counted at once, but the listeners are not called; Changed records that an
    // announcement is still due.
    if (!(envelopeFlags & kNotifyImmediately)) {
        envelope->BumpChangeCounter();
        state.Changed = true;
        return;
    }
    if (state.kind == kLine || YEnvelopeEdits::CountSelected(*envelope) < 2) {
        NotifyPointChanged(state.index);
        if (state.kind == kLine) NotifyPointChanged(state.index + 1);
        return;
    }
    // Indices first: a handler may change the points.
    std::vector<int32_t> selected;
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
        if (envelope->GetPoint(i).flags & pf::kSelected) selected.push_back(i);
    }
    for (int32_t i : selected) NotifyPointChanged(i);
}

// --- Hit tests ---

int32_t YEnvelopeGraph::HitTestPoint(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    // With a scale of 0 every point would fall on the same pixel and could be hit by mistake.
    if (!envelope || mapping.scaleX == 0 || mapping.scaleY == 0) return -1;
    const int32_t tolerance = Scaled(editor, 6) * (wide ? 2 : 1);
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    // The area around a point is a square, and where several overlap the lowest index wins.
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
        const YEnvelopePoint& p = envelope->GetPoint(i);
        if (std::abs(TruncatedPixel(PixelOfX(p.x)) - x) <= tolerance &&
            std::abs(TruncatedPixel(PixelOfY(p.y)) - y) <= tolerance)
            return i;
    }
    return -1;
}

// Gives the handle between point interval and the next one, so interval may be at most the point
// count minus 2. The evaluator must already be prepared for the same envelope, because handles
// that lie on the curve take their height from it.
void YEnvelopeGraph::ComputeCurvatureHandle(const YEnvelope& on, YEnvelopeEvaluator& with, int32_t interval,
                                            double& x, double& y) {
    const YEnvelopePoint& p = on.GetPoint(interval);
    const YEnvelopePoint& q = on.GetPoint(interval + 1);
    if (PointTypeFlags(p) & YEnvelopePointType::kHandleOnCurve) {
        // On a nearly vertical interval one x stands for many heights, so the handle goes halfway
        // between the two points instead of being evaluated.
        if (std::fabs(p.x - q.x) >= 1e-5) {
            x = (p.x + q.x) / 2;
            y = with.GetValue(x);
        } else {
            x = p.x;
            y = (p.y + q.y) / 2;
        }
        return;
    }
    // The curvatures place the handle between the two points: -1 is at the left one, 0 in the
    // middle and 1 at the right one. With x from 0 to 4 and cx = 0.5 it lies at (0.5 * 0 + 1.5 *
    // 4) / 2 = 3.
    x = ((1 - p.cx) * p.x + (1 + p.cx) * q.x) / 2;
    y = ((1 - p.c) * p.y + (1 + p.c) * q.y) / 2;
}

void YEnvelopeGraph::GetCurvatureHandle(int32_t interval, double& x, double& y) {
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    // Prepared on each call, under the lock, since the points may have changed since the last one.
    evaluator.Prepare(*envelope, true, false);
    ComputeCurvatureHandle(*envelope, evaluator, interval, x, y);
}

int32_t YEnvelopeGraph::HitTestCurvatureHandle(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    if (!envelope || mapping.scaleX == 0 || mapping.scaleY == 0) return -1;
    const int32_t tolerance = Scaled(editor, 4) * (wide ? 2 : 1);
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    evaluator.Prepare(*envelope, true, false);
    for (int32_t i = 0; i + 1 < envelope->GetPointCount(); ++i) {
        // Types that use neither curvature value have no handle to drag.
        if (!(PointTypeFlags(envelope->GetPoint(i)) &
              (YEnvelopePointType::kUsesCx | YEnvelopePointType::kUsesC)))
            continue;
        double hx, hy;
        ComputeCurvatureHandle(*envelope, evaluator, i, hx, hy);
        if (std::abs(TruncatedPixel(PixelOfX(hx)) - x) <= tolerance &&
            std::abs(TruncatedPixel(PixelOfY(hy)) - y) <= tolerance)
            return i;
    }
    return -1;
}

int32_t YEnvelopeGraph::HitTestLine(YGraphEditor& editor, bool wide, int32_t x, int32_t y) {
    if (!envelope || mapping.scaleX == 0 || mapping.scaleY == 0) return -1;
    const int32_t tolerance = Scaled(editor, 2) * (wide ? 2 : 1);
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    evaluator.Prepare(*envelope, true, false);
    // The curve is evaluated at the pointer's column without snapping, and only the vertical
    // distance counts. On a steep stretch the pointer must therefore be close to the curve's
    // height in just that column.
    const double vx = (x - mapping.pixelX) * mapping.invScaleX - mapping.offsetX;
    const double v = evaluator.GetValue(vx);
    if (std::abs(TruncatedPixel(PixelOfY(v)) - y) > tolerance) return -1;
    const int32_t segment = envelope->FindSegment(vx);
    return segment >= 0 && segment < envelope->GetPointCount() - 1 ? segment : -1;
}

// Finds how far smoothing can reach on each side of a point. The envelope must have at least two
// points, since an end point derives its open side from its only neighbour.
void YEnvelopeGraph::GetSmoothingRange(const YEnvelope& on, int32_t index, double& left, double& right) {
    const int32_t n = on.GetPointCount();
    const YEnvelopePoint& p = on.GetPoint(index);
    const double x = p.x;
    if (!(p.flags & pf::kProportional)) {
        if (index > 0) left = (on.GetPoint(index - 1).x + x) / 2;
        if (index + 1 < n) right = (x + on.GetPoint(index + 1).x) / 2;
        // The end points mirror the side computed just above, so these lines must come after it.
        // With points at x = 0, 4 and 10, point 1 gets 2 to 7, while point 0 gets 2 on the right
        // and therefore -2 on the left.
        if (index == 0) left = 2 * x - right;
        if (index + 1 == n) right = 2 * x - left;
    } else {
        // A proportional point takes the smaller distance for both sides: point 4 between 0 and 10
        // gets 2 to 6. The huge number stands for an absent neighbour, so the minimum picks the
        // side that exists.
        const double toLeft = index > 0 ? (x - on.GetPoint(index - 1).x) / 2 : 1.7e308;
        const double toRight = index + 1 < n ? (on.GetPoint(index + 1).x - x) / 2 : 1.7e308;
        const double w = std::min(toLeft, toRight);
        left = x - w;
        right = x + w;
    }
}

void YEnvelopeGraph::GetSmoothingBounds(int32_t index, double& left, double& right) {
    // A single point has no neighbours to measure against and gets an empty range at its own x.
    left = right = envelope->GetPoint(index).x;
    if (envelope->GetPointCount() >= 2) GetSmoothingRange(*envelope, index, left, right);
}

int32_t YEnvelopeGraph::HitTestSmoothing(YGraphEditor& editor, bool wide, int32_t x, int32_t y, bool& left) {
    if (!envelope || mapping.scaleX == 0 || mapping.scaleY == 0) return -1;
    const int32_t rowTolerance = Scaled(editor, 6) * (wide ? 2 : 1);
    const int32_t columnTolerance = Scaled(editor, 8) * (wide ? 2 : 1);
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    if (envelope->GetPointCount() < 2) return -1;
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
        const YEnvelopePoint& p = envelope->GetPoint(i);
        if (std::abs(TruncatedPixel(PixelOfY(p.y)) - y) > rowTolerance) continue;
        double l = p.x, r = p.x;
        GetSmoothingRange(*envelope, i, l, r);
        // With locked sides the left amount governs both sides, whatever smoothX2 holds.
        const double side = (p.flags & pf::kLockSides) ? p.smoothX1 : p.smoothX2;
        // The amounts shrink the full range toward the point: for x = 4 and a range of 2 to 7, an
        // amount of 0.5 on both sides gives 3 to 5.5.
        l = p.x + (l - p.x) * p.smoothX1;
        r = p.x + (r - p.x) * side;
        const int32_t column = TruncatedPixel(PixelOfX(p.x));
        // The column tolerance keeps a point within reach even when its smoothing is 0 and the
        // range has no width.
        if (std::abs(column - x) <= columnTolerance ||
            (x >= TruncatedPixel(PixelOfX(l)) && x <= TruncatedPixel(PixelOfX(r)))) {
            // A pointer exactly on the point's column counts as the right side.
            left = x < column;
            return i;
        }
    }
    return -1;
}

// --- Cursor ---

int32_t YEnvelopeGraph::GetMouseCursor(YGraphEditor& editor, YPoint at, void*) {
    const PointerState& mouse = pointers[0];
    // During a drag the cursor follows what is being dragged, not what happens to lie under the
    // pointer.
    if (mouse.index >= 0) {
        if (mouse.Fine) return 13;
        // Indexed by DragKind, so its order must match that enumeration: kCurvature, which is 3,
        // gives 4.
        static constexpr int32_t byKind[] = {0, 9, 9, 4, 11, 12, 12};
        return mouse.kind >= 0 && mouse.kind <= 6 ? byKind[mouse.kind] : 0;
    }
    const uint8_t keys = editor.GetModifierKeys();
    if (keys & kModifierAlt) return -1;
    if (!envelope) return 0;
    if (envelope->view.drawingMode) return 6;
    // Held across all the tests, so that an index found by one still fits the points when their
    // flags are read.
    auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 0);
    auto locked = [&](int32_t i) { return (envelope->GetPoint(i).flags & pf::kLocked) != 0; };
    const int32_t point = HitTestPoint(editor, false, at.x, at.y);
    // The tests run from points over handles and smoothing to lines, and the first usable hit
    // decides. A point that cannot be edited does not end the search; the later tests still get
    // their turn.
    if (point >= 0 && IsEditable(envelope->GetPoint(point))) return 9;
    const int32_t handle = HitTestCurvatureHandle(editor, false, at.x, at.y);
    if (handle >= 0 && !locked(handle)) return 4;
    bool left = false;
    const int32_t smoothing = HitTestSmoothing(editor, false, at.x, at.y, left);
    if (smoothing >= 0 && !locked(smoothing)) return 12;
    const int32_t line = HitTestLine(editor, false, at.x, at.y);
    // Dragging a line affects both of its ends, so a lock on either one rules it out.
    if (line >= 0 && !locked(line) && !locked(line + 1)) return 11;
    return (keys & kModifierCtrl) ? 6 : 0;
}

void YEnvelopeGraph::ShowMenu(YGraphEditor& editor, YPoint at, std::vector<YEnvelopePoint*>& list,
                              bool insertAllowed) {
    auto& hook = YEnvelopeGraphMenuHooks::Global().showMenu;
    // An installed hook replaces the built-in menu completely and gets the same point list and
    // position.
    if (hook) return hook(*this, editor, at, list, insertAllowed);
    YEnvelopeGraphMenu menu(&editor, *this, at, list, insertAllowed);
    menu.ExecuteMenu();
}
