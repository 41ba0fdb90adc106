/*
 * Holds the edits that can be applied to an envelope's points, such as spreading, mirroring,
 * flagging, removing or replacing them. Nearly all of them pass a lambda to Run, which applies it
 * under the envelope's lock, sorts and updates as the given order asks, and afterwards notifies
 * the graph and redraws the editor. A selection is a list of pointers to the envelope's own
 * points, so the lambdas write straight into the envelope. InsertAt is the exception and calls the
 * graph directly.
 */
#include "gui/graph/YEnvelopePointCommands.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YRandom.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"

namespace YEnvelopePointCommands {

namespace pf = YEnvelopePointFlags;

// Runs in two stages. The edit, Sort and Update share one hold of the lock; if any of them throws,
// the function returns before afterEdit and the notification. A YException ends the command
// silently, anything else is reported under context. An edit that returns early without changing
// anything still goes on to the second stage.
void Run(YEnvelopeGraph& graph, YGraphEditor* editor, Order order,
         const std::function<void(YEnvelope&)>& edit, const char* context,
         const std::function<void()>& afterEdit) {
    YEnvelope* envelope = graph.GetEnvelope();
    if (!envelope) return;
    try {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        edit(*envelope);
        if (order != Order::kNone) envelope->Sort();
        if (order == Order::kSortAndUpdate) envelope->Update();
    } catch (const YException&) {
        return;
    } catch (...) {
        ReportSystemException(context);
        return;
    }
    // The lock object ended with the first try block, so the callback and the listeners run
    // without this hold. The editor may be null, in which case only the graph is notified.
    try {
        if (afterEdit) afterEdit();
        graph.NotifyAllChanged();
        if (editor) editor->InvalidateControl();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(context);
    }
}

void Distribute(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points) {
    Run(
        graph, editor, Order::kSort,
        [&](YEnvelope&) {
            const size_t n = points.size();
            // With two points or fewer there is nothing between the ends to move, and an empty
            // selection has no front or back to read.
            if (n <= 2) return;
            const double first = points.front()->x, last = points.back()->x;
            // The end points stay and the others are spaced evenly between them: four points from
            // 0 to 0.9 put the inner two at 0.3 and 0.6.
            for (size_t i = 1; i + 1 < n; ++i)
                points[i]->x = (double(i) * (last - first)) * (1.0 / double(n - 1)) + first;
        },
        "YEnvelopeGraphMenu::OnDistribute");
}

void Randomize(YEnvelopeGraph& graph, YGraphEditor* editor) {
    Run(
        graph, editor, Order::kSortAndUpdate,
        [&](YEnvelope& envelope) {
            // The random offset is scaled to a tenth of the Y range. For a range of 0 to 2 the
            // step is 0.2, so a random value of 0.5 raises the point by 0.1. This goes over the
            // whole envelope, not a selection.
            const double step = (envelope.GetMaxY() - envelope.GetMinY()) * 0.1;
            for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
                YEnvelopePoint& p = envelope.GetPoint(i);
                if (p.flags & pf::kFixedY) continue;
                p.y = GlobalRandom.NextSigned() * step + p.y;
            }
        },
        "YEnvelopeGraphMenu::OnRandomize");
}

void MirrorX(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points,
             const std::function<void()>& afterEdit) {
    Run(
        graph, editor, Order::kSortAndUpdate,
        [&](YEnvelope& envelope) {
            for (YEnvelopePoint* p : points) {
                // Reflects about the middle of the range: in 0 to 10, x = 3 becomes 7. This
                // reverses the order of the moved points, which is why the command asks Run to
                // sort.
                if (!(p->flags & pf::kFixedX)) p->x = envelope.GetMaxX() - p->x + envelope.GetMinX();
            }
            // Fixed ends cannot trade places, so they trade values instead. Points (0, 1), (3, 5),
            // (10, 2) with both ends fixed become (0, 2), (7, 5), (10, 1), a full mirror image.
            if (points.size() > 1 && (points.front()->flags & pf::kFixedX) &&
                (points.back()->flags & pf::kFixedX))
                std::swap(points.front()->y, points.back()->y);
        },
        "YEnvelopeGraphMenu::OnInvertX", afterEdit);
}

void MirrorY(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope& envelope) {
            for (YEnvelopePoint* p : points) {
                // The same reflection in Y: in -1 to 1, 0.25 becomes -0.25. No x changes, so no
                // sort is needed.
                if (!(p->flags & pf::kFixedY)) p->y = envelope.GetMaxY() - p->y + envelope.GetMinY();
            }
        },
        "YEnvelopeGraphMenu::OnInvertY");
}

void SetFlag(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, uint32_t flag, bool on,
             const char* context) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope&) {
            // Only the bits in flag are set or cleared; a point's other flags stay as they were.
            for (YEnvelopePoint* p : points) p->flags = on ? (p->flags | flag) : (p->flags & ~flag);
        },
        context);
}

void SetType(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, int32_t type) {
    // The evaluator refuses other types; the curve would stop updating.
    if (type < 0 || type >= kEnvelopePointTypeCount) return;
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope&) {
            for (YEnvelopePoint* p : points) p->type = type;
        },
        "YEnvelopeGraphMenu::OnCurvatureChange");
}

void SetFasterSmoothing(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, bool on) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope&) {
            for (YEnvelopePoint* p : points) p->smoothingType = on ? 1 : 0;
        },
        "YEnvelopeGraphMenu::OnSmoothnessCheckChange");
}

void ClearCurvature(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope&) {
            for (YEnvelopePoint* p : points) p->cx = p->c = 0;
        },
        "YEnvelopeGraphMenu::OnClearCurvature");
}

void ClearSmoothing(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope&) {
            for (YEnvelopePoint* p : points) p->smoothX1 = p->smoothX2 = 0;
        },
        "YEnvelopeGraphMenu::OnClearSmoothing");
}

// Takes no lock and catches nothing here, so an exception from the graph reaches the caller.
void InsertAt(YEnvelopeGraph& graph, YGraphEditor& editor, YPoint at) {
    graph.InsertPoint(editor, 0, at.x, at.y, 0, false);
    graph.ResetPointer(0);
}

void ClearPoints(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, const char* context) {
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope& envelope) {
            for (YEnvelopePoint* p : points) {
                // A point fixed in either axis is kept, even when selected.
                if (p->flags & (pf::kFixedX | pf::kFixedY)) continue;
                for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
                    // RemovePoint wants an index, so the point is found by its address. The search
                    // is repeated for each point because every removal changes the indices, and it
                    // stops at the match since the count has just changed.
                    if (&envelope.GetPoint(i) != p) continue;
                    envelope.RemovePoint(i, false, true);
                    break;
                }
            }
            // The automated points' cache must follow the removal: an automated
            // envelope's curve is built from it and would still pass through
            // the removed points.
            envelope.Update();
        },
        context);
}

void FromSteps(YEnvelopeGraph& graph, YGraphEditor* editor, int32_t count, const double* values,
               const char* context) {
    constexpr int32_t kStairs = 8;
    // Between 2 and 32 steps are made, read from values[0] to values[n - 1]; of 40 values, the
    // first 32 are used.
    const int32_t n = std::clamp(count, 2, 32);
    Run(
        graph, editor, Order::kNone,
        [&](YEnvelope& envelope) {
            const int32_t old = envelope.GetPointCount();
            // These flags have to be read before the points are removed. A single old point counts
            // as the first only, so last then stays false.
            const bool first = old > 0 && (envelope.GetPoint(0).flags & pf::kFixedX);
            const bool last = old > 1 && (envelope.GetPoint(old - 1).flags & pf::kFixedX);
            envelope.RemoveAllPoints();
            envelope.BumpChangeCounter();
            const double minX = envelope.GetMinX(), maxX = envelope.GetMaxX();
            // std::clamp needs its lower bound first, so the limits are sorted in case the
            // envelope's minimum lies above its maximum.
            const double low = std::min(envelope.GetMinY(), envelope.GetMaxY());
            const double high = std::max(envelope.GetMinY(), envelope.GetMaxY());
            // Makes n + 1 points, the extra one closing the last step at maxX with the last value
            // again. Four steps over 0 to 1 give points at 0, 0.25, 0.5, 0.75 and 1, and the last
            // two both take values[3].
            for (int32_t i = 0; i <= n; ++i) {
                const double x = (double(i) * (maxX - minX)) / double(n) + minX;
                const double level = values[std::min(i, n - 1)];
                YEnvelopePoint& p =
                    envelope.AddPoint(x, std::isfinite(level) ? std::clamp(level, low, high) : low);
                p.c = 0;
                p.type = kStairs;
            }
            // Sets or clears the flag explicitly, so the new end points match the old ones
            // whatever flags AddPoint gave them.
            auto fixX = [](YEnvelopePoint& p, bool on) {
                p.flags = on ? (p.flags | pf::kFixedX) : (p.flags & ~pf::kFixedX);
            };
            fixX(envelope.GetPoint(0), first);
            fixX(envelope.GetPoint(n), last);
        },
        context);
}

} // namespace YEnvelopePointCommands
