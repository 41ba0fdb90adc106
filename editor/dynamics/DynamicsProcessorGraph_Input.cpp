#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "runtime/YLock.h"

namespace DynamicsProcessorGraphInputDetail {

constexpr double kDefaultWidth = 0.8746168546108438;
constexpr double kStep = 0.005, kFineStep = 0.0005;
constexpr int32_t kCursorMove = 9, kCursorVerticalResize = 11, kCursorHorizontalResize = 12,
                  kCursorHidden = 13;

bool Inside(const YGraphEditor& editor, YPoint p) {
    return p.x >= 0 && p.y >= 0 && p.x <= editor.size.x - 1 && p.y <= editor.size.y - 1;
}

} // namespace DynamicsProcessorGraphInputDetail

int32_t DynamicsProcessorGraph::SelectedCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < BandCount(); ++i) count += Band(i).selected ? 1 : 0;
    return count;
}

void DynamicsProcessorGraph::RaiseChanged(int32_t band) {
    DynamicsGraphRecord record{nullptr, this, band};
    BandChanged.ExecuteImmediately(record);
}

void DynamicsProcessorGraph::Report(PointerRecord& record, int32_t band) {
    if (behaviourFlags & kImmediateNotify)
        RaiseChanged(band);
    else if (band >= 0 && band < 256)
        record.changed.set(size_t(band));
}

void DynamicsProcessorGraph::WarpBack(YGraphEditor& editor, PointerRecord& record, YPoint at,
                                      int32_t pointer) {
    if (at == record.lastPosition) return;
    // Where the window system refuses the warp the pointer stays where it is,
    // and the next move is measured from there.
    record.lastPosition = editor.SetCursorPosition(record.lastPosition, at, pointer > 0);
}

int32_t DynamicsProcessorGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    using namespace DynamicsProcessorGraphInputDetail;
    const int32_t pointer = event.TouchPoint;
    if (!processor || pointer < 0 || pointer >= kPointers) return 0;
    PointerRecord& record = pointers[pointer];
    const YPoint at{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    const bool inside = Inside(editor, at);
    const int32_t n = BandCount();
    const bool several = SelectedCount() >= 2;
    YLock* lock = processor->rampLock;
    int32_t& solo = processor->listenState.listenedItem;
    const auto others = [&](int32_t b) {
        std::vector<int32_t> list;
        if (several)
            for (int32_t i = 0; i < n; ++i)
                if (i != b && Band(i).selected) list.push_back(i);
        return list;
    };
    const auto selectOnly = [&](int32_t b) {
        for (int32_t i = 0; i < n; ++i) Band(i).selected = i == b;
    };
    switch (event.Type) {
    case kLeftDown: {
        record = PointerRecord{};
        if (!inside) return 0;
        if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
            solo = b;
            const bool wasSelected = Band(b).selected;
            if (event.Modifiers & kModifierShift)
                Band(b).selected = !wasSelected;
            else if (!wasSelected)
                selectOnly(b);
            record.draggedBand = b;
            record.lastPosition = at;
            DynamicsGraphRecord argument{nullptr, this, b};
            PointClicked.Post(argument);
            RaiseChanged(b);
            DynamicsGraphPress press{nullptr, this, b, event};
            PointDragStarted.ExecuteImmediately(press);
            if (!wasSelected) SelectionChanged.ExecuteImmediately(argument);
            editor.InvalidateControl();
            return 1;
        }
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t b = kind == 0 ? HitWidthHandle(editor, pointer, at.x, at.y, true)
                                        : HitDynamicHandle(editor, pointer, at.x, at.y, true);
            if (b < 0) continue;
            solo = b;
            if (!Band(b).selected) {
                selectOnly(b);
                editor.InvalidateControl();
            }
            (kind == 0 ? record.widthHandleBand : record.dynamicHandleBand) = b;
            record.lastPosition = at;
            DynamicsGraphPress press{nullptr, this, b, event};
            (kind == 0 ? WidthDragStarted : DepthDragStarted).ExecuteImmediately(press);
            return 1;
        }
        bool anyEnabled = false;
        for (int32_t i = 0; i < n; ++i) {
            Band(i).selected = false;
            anyEnabled = anyEnabled || Band(i).enabled;
        }
        if ((behaviourFlags & kRubberBandSelect) &&
            !(event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift)) && anyEnabled) {
            record.rubberBand = true;
            rubberX1 = rubberX2 = XOf(at.x);
            rubberY1 = rubberY2 = YOf(at.y);
        }
        record.lastPosition = at;
        editor.InvalidateControl();
        return 0;
    }
    case kRightDown: {
        record = PointerRecord{};
        rightClickBand = -1;
        if (!inside) return 0;
        rightClickBand = HitPoint(at.x, at.y);
        if (rightClickBand < 0) rightClickBand = HitWidthHandle(editor, pointer, at.x, at.y, false);
        if (rightClickBand < 0) rightClickBand = HitDynamicHandle(editor, pointer, at.x, at.y, false);
        return rightClickBand >= 0 ? 1 : 0;
    }
    case kRightUp: {
        const int32_t r = rightClickBand;
        rightClickBand = -1;
        if (!inside || r < 0 || r >= n) return 0;
        if (HitPoint(at.x, at.y) == r) {
            DynamicsGraphRecord argument{nullptr, this, r};
            PointRightClicked.Post(argument);
            return 1;
        }
        const bool width = HitWidthHandle(editor, pointer, at.x, at.y, false) == r;
        const bool depth = !width && HitDynamicHandle(editor, pointer, at.x, at.y, false) == r;
        if (!width && !depth) return 1;
        std::vector<int32_t> bands{r};
        for (int32_t i : others(r)) bands.push_back(i);
        {
            YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
            for (int32_t i : bands) {
                if (width)
                    Band(i).q = kDefaultWidth;
                else
                    Band(i).dynamics.Depth = 0.0;
            }
            ClampPoints();
        }
        for (int32_t i : bands) RaiseChanged(i);
        editor.InvalidateControl();
        return 1;
    }
    case kLeftUp: {
        const bool dragged = record.IsDragging();
        if (dragged) editor.InvalidateControl();
        const int32_t soloed = solo;
        const std::bitset<256> mask = record.changed;
        solo = -1;
        processor->listenState.temporaryListen = false;
        record = PointerRecord{};
        bool reported = false;
        for (int32_t i = 0; i < std::min(n, 256); ++i)
            if (mask.test(size_t(i)) || i == soloed) {
                RaiseChanged(i);
                reported = true;
            }
        return dragged || reported ? 1 : 0;
    }
    case kLeftDoubleClick: {
        record = PointerRecord{};
        if (!inside) return 0;
        if (const int32_t b = HitPoint(at.x, at.y); b >= 0) {
            const std::vector<int32_t> rest = others(b);
            {
                YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
                Band(b).enabled = !Band(b).enabled;
                for (int32_t i : rest) Band(i).enabled = Band(b).enabled;
            }
            DynamicsGraphRecord argument{nullptr, this, b};
            BandEnabled.ExecuteImmediately(argument);
            for (int32_t i : rest) Report(record, i);
            editor.InvalidateControl();
            return 1;
        }
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t b = kind == 0 ? HitWidthHandle(editor, pointer, at.x, at.y, false)
                                        : HitDynamicHandle(editor, pointer, at.x, at.y, false);
            if (b < 0) continue;
            {
                YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
                if (kind == 0)
                    Band(b).q = kDefaultWidth;
                else
                    Band(b).dynamics.Depth = 0.0;
            }
            RaiseChanged(b);
            editor.InvalidateControl();
            return 1;
        }
        // Empty space: the nearest disabled band is placed here; bands are
        // never created, so with none disabled nothing happens.
        const double x = XOf(at.x), y = YOf(at.y);
        int32_t nearest = -1;
        double best = 0;
        for (int32_t i = 0; i < n; ++i) {
            const EqBandItem& band = Band(i);
            if (band.enabled) continue;
            const double d = (band.x - x) * (band.x - x) + (band.y - y) * (band.y - y);
            if (nearest < 0 || d < best) nearest = i, best = d;
        }
        if (nearest < 0) return 0;
        {
            YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
            EqBandItem& band = Band(nearest);
            band.Reset();
            band.enabled = true;
            band.x = x;
            band.y = y;
            ClampPoints();
            band.RefreshCopies();
        }
        record.draggedBand = nearest;
        record.lastPosition = at;
        solo = nearest;
        DynamicsGraphRecord argument{nullptr, this, nearest};
        BandEnabled.ExecuteImmediately(argument);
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
        const int32_t notches = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        int32_t near = 0, far = 0;
        HandleDistances(editor, near, far);
        const double step = (event.Modifiers & kModifierCtrl) ? kFineStep : 1.0 / std::max(far - near, 1);
        const std::vector<int32_t> rest = others(b);
        {
            YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
            const double before = Band(b).q;
            Band(b).q = std::clamp(before + notches * step, 0.0, 1.0);
            const double change = Band(b).q - before;
            for (int32_t i : rest) Band(i).q = std::clamp(Band(i).q + change, 0.0, 1.0);
            ClampPoints();
        }
        Report(record, b);
        for (int32_t i : rest) Report(record, i);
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

int32_t DynamicsProcessorGraph::OnMove(YGraphEditor& editor, PointerRecord& record, const YInputEvent& event,
                                       YPoint at, int32_t pointer) {
    using namespace DynamicsProcessorGraphInputDetail;
    const int32_t n = BandCount();
    const bool ctrl = event.Modifiers & kModifierCtrl, alt = event.Modifiers & kModifierAlt,
               shift = event.Modifiers & kModifierShift;
    const double step = ctrl ? kFineStep : kStep;
    const int32_t b = record.dynamicHandleBand >= 0 ? record.dynamicHandleBand
                      : record.widthHandleBand >= 0 ? record.widthHandleBand
                                                    : record.draggedBand;
    if (b >= n) return 0;
    if (b < 0) {
        if (record.rubberBand) {
            rubberX2 = XOf(at.x);
            rubberY2 = YOf(at.y);
            const double x1 = std::min(rubberX1, rubberX2) - 1e-10, x2 = std::max(rubberX1, rubberX2) + 1e-10;
            const double y1 = std::min(rubberY1, rubberY2) - 1e-10, y2 = std::max(rubberY1, rubberY2) + 1e-10;
            for (int32_t i = 0; i < n; ++i) {
                EqBandItem& band = Band(i);
                band.selected = band.enabled && band.x >= x1 && band.x <= x2 && band.y >= y1 && band.y <= y2;
            }
            editor.InvalidateControl();
        }
        record.lastPosition = at;
        return record.rubberBand ? 1 : 0;
    }
    std::vector<int32_t> rest;
    if (SelectedCount() >= 2)
        for (int32_t i = 0; i < n; ++i)
            if (i != b && Band(i).selected) rest.push_back(i);
    bool warp = true;
    {
        YScopedLock hold = YScopedLock::IfAny(processor->rampLock, true, 1);
        EqBandItem& band = Band(b);
        if (record.dynamicHandleBand >= 0) {
            const int32_t d = record.direction ? at.y - record.lastPosition.y : record.lastPosition.y - at.y;
            const double before = 0.5 + band.dynamics.Depth / 48;
            const double w = std::clamp(before - d * step, 0.0, 1.0);
            band.dynamics.Depth = 48 * w - 24;
            for (int32_t i : rest) {
                const double other = std::clamp(0.5 + Band(i).dynamics.Depth / 48 + (w - before), 0.0, 1.0);
                Band(i).dynamics.Depth = 48 * other - 24;
            }
        } else if (record.widthHandleBand >= 0) {
            int32_t d = record.direction ? at.x - record.lastPosition.x : record.lastPosition.x - at.x;
            // In the one-sided mode moving right always widens the band.
            if (handleFlags & kWidthHandleBySide) d = -d;
            const double before = band.q;
            band.q = std::clamp(before - d * step, 0.0, 1.0);
            for (int32_t i : rest) Band(i).q = std::clamp(Band(i).q + (band.q - before), 0.0, 1.0);
        } else {
            const double x0 = band.x, y0 = band.y, q0 = band.q;
            const double lowX = std::min(minimumX, maximumX), highX = std::max(minimumX, maximumX);
            const double lowY = std::min(minimumY, maximumY), highY = std::max(minimumY, maximumY);
            if (alt && shift && HasWidth(band.type)) {
                band.x = std::clamp(XOf(at.x), lowX, highX);
                const int32_t d =
                    record.direction ? at.y - record.lastPosition.y : record.lastPosition.y - at.y;
                band.q = std::clamp(band.q - d * step, 0.0, 1.0);
                processor->listenState.temporaryListen = true;
                warp = ctrl;
            } else if (!(alt && shift)) {
                processor->listenState.temporaryListen = false;
                if (ctrl) {
                    const double fx = (flags & kFollowViewX) ? editor.ViewEndX() - editor.ViewStartX() : 1;
                    const double fy = (flags & kFollowViewY) ? editor.ViewEndY() - editor.ViewStartY() : 1;
                    if (!shift)
                        band.x += (maximumX - minimumX) * kFineStep * fx * (at.x - record.lastPosition.x);
                    if (!alt)
                        band.y += (maximumY - minimumY) * kFineStep * fy * (record.lastPosition.y - at.y);
                } else {
                    if (!shift) band.x += (at.x - record.lastPosition.x) * inverseScaleX;
                    if (!alt) band.y += (at.y - record.lastPosition.y) * inverseScaleY;
                    warp = false;
                }
                band.x = std::clamp(band.x, lowX, highX);
                band.y = std::clamp(band.y, lowY, highY);
            } else {
                // Alt+Shift on a band without a width keeps it where it is.
                processor->listenState.temporaryListen = false;
                warp = false;
            }
            const double dx = band.x - x0, dy = band.y - y0, dq = band.q - q0;
            for (int32_t i : rest) {
                Band(i).x += dx;
                Band(i).y += dy;
                Band(i).q = std::clamp(Band(i).q + dq, 0.0, 1.0);
            }
        }
        ClampPoints();
    }
    Report(record, b);
    for (int32_t i : rest) Report(record, i);
    editor.InvalidateControl();
    if (warp)
        WarpBack(editor, record, at, pointer);
    else
        record.lastPosition = at;
    return 1;
}

int32_t DynamicsProcessorGraph::GetMouseCursor(YGraphEditor& editor, YPoint at, void*) {
    using namespace DynamicsProcessorGraphInputDetail;
    if (pointers[0].IsDragging()) return kCursorHidden;
    if (HitPoint(at.x, at.y) >= 0) return kCursorMove;
    int32_t near = 0, far = 0;
    HandleDistances(editor, near, far);
    for (int32_t i = 0; i < BandCount(); ++i) {
        const EqBandItem& band = Band(i);
        if (band.enabled && HasWidth(band.type) && std::abs(RowOfBand(band) - at.y) <= handleRadius &&
            std::abs(ColumnOfBand(band) - at.x) <= far)
            return kCursorHorizontalResize;
    }
    if (HitDynamicHandle(editor, -1, at.x, at.y, false) >= 0) return kCursorVerticalResize;
    return -1;
}

void DynamicsProcessorGraph::GetHelp(YXMLItem& list) {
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
         "more accuracy."),
        "<control>Right mouse button</control> can be used to change filter type of a band."};
    for (const char* text : kItems)
        list.AddSubItem(YString("controlitem")).Value().SetText(YString::FromUtf8(text));
}
