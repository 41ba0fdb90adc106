/*
 * Turns an envelope's sorted points into a list of segments that are looked up by their exclusive
 * right ends. Prepare holds the envelope's lock shared, copies the points, builds one segment per
 * interval plus a constant on either side, then fits the cubics that need their neighbours'
 * slopes, and finally inserts smoothing arcs around points. GetValue remembers its segment and
 * position between calls, so an evaluator serves one reader at a time there, while MapBlock keeps
 * its position in locals. On a realtime thread Prepare neither waits nor allocates; when it cannot
 * proceed it returns false and the old segments stay in use.
 */
#include "parameters/envelope/YEnvelopeEvaluator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/YException.h"
#include "parameters/envelope/YEnvelope.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

namespace YEnvelopeEvaluatorDetail {

constexpr double kFarEnd = 1.7e308;
// Marks a cubic whose slopes are not known yet; JoinSmoothSegments tests for it before asking a
// segment for its slope.
constexpr double kPlaceholderEnd = -1.7e308;
// Points no further apart than this form a jump: the interval becomes a constant and the points
// get no smoothing arc.
constexpr double kSameX = 1e-8;

// Shared hold of the envelope's lock: waits off the audio thread, one
// attempt on it.
class SharedHold {
public:
    SharedHold(YLock* lock, bool wait) : lock(lock) {
        // A null lock counts as held. After a failed attempt the member is cleared so that the
        // destructor does not release a lock it never got.
        if (lock && !lock->Acquire(wait, 0, false)) {
            this->lock = nullptr;
            failed = true;
        }
    }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;
    ~SharedHold() {
        if (lock) lock->Release(0);
    }
    bool Failed() const noexcept { return failed; }

private:
    YLock* lock;
    bool failed = false;
};

// The order of YEnvelope::Sort on point records: positive when right goes first.
int32_t Compare(const YEnvelopePoint& left, const YEnvelopePoint& right) noexcept {
    constexpr uint32_t kEndPoint = YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kFixedY;
    const double difference = left.x - right.x;
    if (difference > 1e-10) return 1;
    if (difference < -1e-10) return -1;
    // Left is tested first, so two end points at the same x keep their order in the merge, which
    // takes the right record only for a positive result.
    if ((left.flags & kEndPoint) == kEndPoint) return -1;
    if ((right.flags & kEndPoint) == kEndPoint) return 1;
    return 0;
}

double Clamp01(double amount) noexcept {
    // NaN fails the comparison and becomes 0, which means no smoothing on that side.
    return amount >= 0 ? std::min(amount, 1.0) : 0.0;
}

constexpr int32_t kScanGroup = 8;

// The smallest float at or above a bound: a float value w lies at or above
// the bound exactly when w >= this, so runs are scanned in float.
float FloatAtOrAbove(double bound) noexcept {
    constexpr double kLargest = std::numeric_limits<float>::max();
    // NaN is passed on, so later comparisons against it are false.
    if (std::isnan(bound) || bound == -std::numeric_limits<double>::infinity()) return float(bound);
    if (bound <= -kLargest) return -std::numeric_limits<float>::max();
    if (bound > kLargest) return std::numeric_limits<float>::infinity();
    float f = float(bound);
    // Rounding to float may go either way. For 0.7 the nearest float is about 0.69999999, below
    // the bound, so the next one up, about 0.70000005, is returned; for 0.1 the nearest float
    // already lies above and is kept.
    if (double(f) >= bound) return f;
    // The next float up, by its bits (the library call costs more than the
    // run it bounds): below f < bound <= largest, so f is finite.
    if (f == 0.0f) return std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    // The bit pattern of a float grows with its magnitude, so a step up adds one for positive
    // values and subtracts one for negative values.
    return std::bit_cast<float>(f > 0.0f ? bits + 1 : bits - 1);
}

} // namespace YEnvelopeEvaluatorDetail

using namespace YEnvelopeEvaluatorDetail;

// After this a realtime Prepare of up to pointCount points passes the room check, as long as Clear
// or CopyFrom has not changed the storage since.
void YEnvelopeEvaluator::Reserve(int32_t pointCount) {
    pointCount = std::max(pointCount, 0);
    // Smoothing can add one segment per point to the n + 1 of the intervals.
    // Exactly that: owners reserve once for the most their curves hold.
    MakeRoom(pointCount, 2 * pointCount + 1, true, false);
}

bool YEnvelopeEvaluator::HasRoomFor(int32_t pointCount) const noexcept {
    pointCount = std::max(pointCount, 0);
    auto fits = [](const auto& array, int32_t need) { return need <= std::max(array.Capacity(), 8); };
    // Assumes that every point is smoothed, so it can say no where Prepare would still succeed.
    // Five points ask for 11 segments, more than the 8 held inline.
    return fits(pointCopies, pointCount) && fits(sortScratch, pointCount) &&
           fits(smoothRequests, pointCount) && fits(segments, 2 * pointCount + 1);
}

bool YEnvelopeEvaluator::MakeRoom(int32_t pointCount, int32_t segmentCount, bool mayAllocate, bool roundUp) {
    // Up to 8 records live inside the object and never allocate.
    auto heapNeeded = [](const auto& array, int32_t need) { return need > std::max(array.Capacity(), 8); };
    // All four arrays are checked before one of them grows, so a refusal leaves the previous
    // segments usable.
    if (!mayAllocate && (heapNeeded(pointCopies, pointCount) || heapNeeded(sortScratch, pointCount) ||
                         heapNeeded(smoothRequests, pointCount) || heapNeeded(segments, segmentCount)))
        return false;
    auto grow = [roundUp](auto& array, int32_t need) {
        need = std::max(need, 8);
        // With roundUp a need of 20 becomes a capacity of 32, so a curve that gains points one by
        // one does not reallocate at each step.
        if (array.Capacity() < need)
            array.SetCapacity(need > 8 && roundUp ? int32_t(std::bit_ceil(uint32_t(need))) : need);
    };
    grow(pointCopies, pointCount);
    grow(sortScratch, pointCount);
    grow(smoothRequests, pointCount);
    grow(segments, segmentCount);
    return true;
}

// Returns true only when the segments were rebuilt. False covers a busy lock, an unchanged
// envelope and, on a realtime thread, an invalid type or too little room.
bool YEnvelopeEvaluator::Prepare(const YEnvelope& source, bool livePoints, bool force) {
    const bool realtime = YIsRealtimeEventThread();
    SharedHold hold(source.GetLock(), !realtime);
    if (hold.Failed()) return false; // busy: the previous segments serve on

    // The read position restarts even when the segments turn out to be current, so the next
    // GetValue searches from the first segment.
    index = 0;
    lastX = source.GetMinX();
    minX = source.GetMinX();
    maxX = source.GetMaxX();
    // Read before the points, so a change counted after this still differs from the snapshot and
    // leads to another rebuild.
    const uint32_t counter = source.GetChangeCounter();
    if (!force && IsCurrentAt(source, counter)) return false;

    const int32_t n = source.GetPointCount();
    const bool fromCache = !livePoints && (source.options & YEnvelope::kAutomatedPoints);
    int32_t smoothed = 0;
    for (int32_t i = 0; i < n; i++) {
        const YEnvelopePoint& point = source.GetPoint(i);
        // The amounts must come from the same place CopyPoints takes them, or the segment count
        // reserved below could be too small. The type is read from the point itself because
        // CopyPoints does not take it from the cache.
        const YEnvelopePoint& shape =
            fromCache && i < YEnvelope::kCachedPoints ? source.GetCachedPoint(i) : point;
        if (std::fabs(shape.smoothX1) >= 1e-5 || std::fabs(shape.smoothX2) >= 1e-5) smoothed++;
        if (i + 1 < n && (point.type < 0 || point.type >= kEnvelopePointTypeCount)) {
            if (realtime) return false;
            ThrowYException(YString("Invalid control point type."), YException::kData);
        }
    }
    // Each smoothed point can add one arc: 10 points with 3 smoothed need 14 segments.
    if (!MakeRoom(n, n + 1 + smoothed, !realtime, true)) return false;

    // Recorded only after all checks have passed, so a refused rebuild is tried again at the next
    // call.
    counterSnapshot = counter;
    envelope = &source;
    segments.RemoveAll();
    smoothRequests.RemoveAll();
    if (n == 0) {
        segments.Add().MakeConstant((source.GetMinY() + source.GetMaxY()) / 2, kFarEnd);
        return true;
    }
    if (n == 1) {
        segments.Add().MakeConstant(source.GetPoint(0).y, kFarEnd);
        return true;
    }
    // The order matters. The cubics need the finished segments beside them, and the requests hold
    // segment numbers that the arcs inserted by the last step would shift.
    CopyPoints(source, livePoints);
    BuildSegments();
    JoinSmoothSegments();
    SmoothAroundPoints();
    return true;
}

void YEnvelopeEvaluator::CopyPoints(const YEnvelope& source, bool livePoints) {
    const int32_t n = source.GetPointCount();
    pointCopies.RemoveAll();
    for (int32_t i = 0; i < n; i++) pointCopies.Add(source.GetPoint(i));
    if (livePoints || !(source.options & YEnvelope::kAutomatedPoints)) return;
    const int32_t cached = std::min(n, YEnvelope::kCachedPoints);
    bool unsorted = false;
    for (int32_t i = 0; i < cached; i++) {
        YEnvelopePoint& copy = pointCopies[i];
        const YEnvelopePoint& fromCache = source.GetCachedPoint(i);
        // Type, cx, flags and smoothing type stay those of the point itself; the cache supplies
        // just these five values.
        copy.x = fromCache.x;
        copy.y = fromCache.y;
        copy.c = fromCache.c;
        copy.smoothX1 = fromCache.smoothX1;
        copy.smoothX2 = fromCache.smoothX2;
        if (i > 0 && copy.x < pointCopies[i - 1].x) unsorted = true;
    }
    // The last cached point may have moved past the first point that is not automated, a pair the
    // loop above does not compare.
    if (n > cached && pointCopies[cached].x < pointCopies[cached - 1].x) unsorted = true;
    if (unsorted) SortCopies();
}

void YEnvelopeEvaluator::SortCopies() {
    // Stable bottom-up merge sort through the scratch records reserved with the copies.
    const int32_t n = pointCopies.Count();
    sortScratch.RemoveAll();
    for (int32_t i = 0; i < n; i++) sortScratch.Add(pointCopies[i]);
    YEnvelopePoint* source = pointCopies.Data();
    YEnvelopePoint* target = sortScratch.Data();
    // Each pass merges sorted runs of width records from source into target, then swaps the two.
    // On a tie the left record is taken, which keeps the sort stable.
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t left = 0; left < n; left += 2 * width) {
            const int32_t middle = std::min(left + width, n);
            const int32_t end = std::min(left + 2 * width, n);
            int32_t i = left, j = middle, k = left;
            while (i < middle && j < end)
                target[k++] = Compare(source[i], source[j]) > 0 ? source[j++] : source[i++];
            while (i < middle) target[k++] = source[i++];
            while (j < end) target[k++] = source[j++];
        }
        std::swap(source, target);
    }
    // After an odd number of passes the result lies in the scratch records: five points take
    // widths 1, 2 and 4, so it is copied back.
    if (source != pointCopies.Data()) std::copy(source, source + n, pointCopies.Data());
}

// Segment i spans points i - 1 and i, with a constant before the first point and another after the
// last. The later steps rely on this numbering: segment f ends at point f and segment f + 1 starts
// there.
void YEnvelopeEvaluator::BuildSegments() {
    const int32_t n = pointCopies.Count();
    segments.Add().MakeConstant(pointCopies[0].y, pointCopies[0].x);
    for (int32_t i = 1; i < n; i++) {
        const YEnvelopePoint& p0 = pointCopies[i - 1];
        const YEnvelopePoint& p1 = pointCopies[i];
        YEnvelopeSegment& segment = segments.Add();
        // Holds the left value up to the jump; as ends are exclusive, x at the jump already
        // belongs to the next segment. The negation sends NaN positions here too.
        if (!(std::fabs(p1.x - p0.x) > kSameX)) {
            segment.MakeConstant(p0.y, p1.x);
            continue;
        }
        // These repeating shapes are chosen before the equal-height test below, so they are built
        // even when both points have the same y.
        switch (p0.type) {
        case 8:
            segment.MakeStairs(p0.x, p0.y, p1.x, p1.y, p0.c, p0.flags);
            continue;
        case 9:
            segment.MakePulses(p0.x, p0.y, p1.x, p1.y, p0.c, p0.flags);
            continue;
        case 10:
            segment.MakeSaw(p0.x, p0.y, p1.x, p1.y, p0.c, p0.flags);
            continue;
        case 11:
            segment.MakeTriangles(p0.x, p0.y, p1.x, p1.y, p0.c, p0.flags);
            continue;
        case 12:
            segment.MakeSines(p0.x, p0.y, p1.x, p1.y, p0.c, p0.flags);
            continue;
        default:
            break;
        }
        const uint8_t typeFlags = GetEnvelopePointType(p0.type).flags;
        if (!(typeFlags & (YEnvelopePointType::kUsesC | YEnvelopePointType::kUsesCx))) {
            SmoothRequest& request = smoothRequests.Add();
            request.segment = i;
            request.type = p0.type;
            // Neighbour numbers are held inside the list, so at the borders a point stands in for
            // its missing neighbour: for i = 1 the four are 0, 0, 1 and 2.
            const int32_t at[4] = {std::max(i - 2, 0), i - 1, i, std::min(i + 1, n - 1)};
            for (int32_t k = 0; k < 4; k++) {
                request.x[k] = pointCopies[at[k]].x;
                request.y[k] = pointCopies[at[k]].y;
            }
            // Reserves the slot so that segment numbers stay equal to point numbers; the slope on
            // the right needs a segment that does not exist yet.
            segment.MakeConstant(p0.y, kPlaceholderEnd);
            continue;
        }
        if (std::fabs(p0.y - p1.y) < 1e-10) {
            segment.MakeConstant(p0.y, p1.x);
            continue;
        }
        const bool curved = ((typeFlags & YEnvelopePointType::kUsesCx) && std::fabs(p0.cx) >= 1e-10) ||
                            ((typeFlags & YEnvelopePointType::kUsesC) && std::fabs(p0.c) >= 1e-10);
        // A curvature near zero gives a straight line, whichever of the types below was chosen.
        if (!curved) {
            segment.MakeLinear(p0.x, p0.y, p1.x, p1.y);
            continue;
        }
        const double w = p1.x - p0.x, dy = p1.y - p0.y;
        switch (p0.type) {
        case 0:
            segment.MakeQuadratic(p0.x, p0.y, p1.x, p1.y, p0.c);
            break;
        case 1:
            segment.MakeQuartic(p0.x, p0.y, p1.x, p1.y, p0.c);
            break;
        case 2:
            segment.MakePower(p0.x, p0.y, p1.x, p1.y, p0.c);
            break;
        case 3:
            // Maps cx and c from -1..1 onto the box between the two points. From (0, 0) to (4, 2),
            // cx 0.5 and c -0.5 put the control point at (3, 0.5).
            segment.MakeBezier(p0.x, p0.y, p0.x + (p0.cx + 1) / 2 * w, p0.y + (p0.c + 1) / 2 * dy, p1.x,
                               p1.y);
            break;
        case 4:
            segment.MakeDoubleQuartic(p0.x, p0.y, p1.x, p1.y, p0.c);
            break;
        default:
            segment.MakeDoublePower(p0.x, p0.y, p1.x, p1.y, p0.c);
            break;
        }
    }
    segments.Add().MakeConstant(pointCopies[n - 1].y, kFarEnd);
}

void YEnvelopeEvaluator::JoinSmoothSegments() noexcept {
    for (const SmoothRequest& request : smoothRequests) {
        const int32_t k = request.segment;
        const double* x = request.x;
        const double* y = request.y;
        double m1 = 0, m2 = 0;
        // Type 7 takes the mean of the slopes on both sides of a point: heights 0, 1 and 4 at x 0,
        // 1 and 2 give (1 + 3) / 2 = 2 in the middle. The distance tests prevent division by
        // nearly zero and leave the slope 0 where a border point stands in for its own neighbour.
        if (request.type == 7) {
            // A point that is not above the lower of its neighbours stays flat.
            if (std::fabs(x[0] - x[1]) >= 1e-6 && std::fabs(x[1] - x[2]) >= 1e-6 &&
                y[1] - 1e-10 > std::min(y[0], y[2]))
                m1 = ((y[1] - y[0]) / (x[1] - x[0]) + (y[2] - y[1]) / (x[2] - x[1])) / 2;
            if (std::fabs(x[1] - x[2]) >= 1e-6 && std::fabs(x[2] - x[3]) >= 1e-6 &&
                y[2] - 1e-10 > std::min(y[1], y[3]))
                m2 = ((y[2] - y[1]) / (x[2] - x[1]) + (y[3] - y[2]) / (x[3] - x[2])) / 2;
        } else {
            // Requests run from left to right, so the segment before is already final. If the one
            // after is still a placeholder, this cubic ends flat, and a following cubic that takes
            // its slope from here starts flat as well, which keeps the join smooth.
            m1 = segments[k - 1].SlopeLeft(x[1]);
            const YEnvelopeSegment& next = segments[k + 1];
            m2 = next.end == kPlaceholderEnd ? 0 : next.SlopeRight(x[2]);
        }
        segments[k].MakeCubic(x[1], y[1], m1, x[2], y[2], m2);
    }
}

void YEnvelopeEvaluator::SmoothAroundPoints() noexcept {
    const int32_t n = pointCopies.Count();
    zeroFromX = kFarEnd;
    bool later = false; // a later point or value is not zero
    // Runs from the last point to the first: an arc goes in at f + 1, so segments f and below keep
    // their numbers for the points still to come.
    for (int32_t f = n - 1; f >= 0; f--) {
        const YEnvelopePoint& point = pointCopies[f];
        const double xf = point.x;
        if ((f + 1 < n && std::fabs(pointCopies[f + 1].x - xf) <= kSameX) ||
            (f > 0 && std::fabs(xf - pointCopies[f - 1].x) <= kSameX))
            continue;
        bool nonZero = later || std::fabs(point.y) >= 1e-10;
        if (!nonZero) zeroFromX = xf;
        later = nonZero;
        if (!(std::fabs(point.smoothX1) >= 1e-5 || std::fabs(point.smoothX2) >= 1e-5)) continue;

        // Amounts beyond 0..1 would reach past the neighbours' half-way points.
        const double s1 = Clamp01(point.smoothX1);
        const double s2 =
            Clamp01((point.flags & YEnvelopePointFlags::kLockSides) ? point.smoothX1 : point.smoothX2);
        double left, right;
        if (point.flags & YEnvelopePointFlags::kProportional) {
            // Half the distance to the nearer neighbour is used on both sides. With neighbours at
            // 0 and 10 and the point at 4, the area is 2 to 6; without the flag it is 2 to 7.
            double d = kFarEnd;
            if (f > 0) d = std::min(d, (xf - pointCopies[f - 1].x) / 2);
            if (f < n - 1) d = std::min(d, (pointCopies[f + 1].x - xf) / 2);
            left = xf - d;
            right = xf + d;
        } else {
            left = f > 0 ? (pointCopies[f - 1].x + xf) / 2 : 0;
            right = f < n - 1 ? (xf + pointCopies[f + 1].x) / 2 : 0;
            // An end point has a neighbour on one side only, so the other border mirrors it. At
            // least two points exist here, so the mirrored value has been computed.
            if (f == 0) left = 2 * xf - right;
            if (f == n - 1) right = 2 * xf - left;
        }
        // The amounts move the arc's ends from the point towards the borders: with left 2, the
        // point at 4 and s1 0.5, the arc starts at 3. Borders lie at most half-way to a neighbour
        // on that side, so neighbouring arcs do not overlap.
        const double a = xf + (left - xf) * s1;
        const double b = xf + (right - xf) * s2;
        if (!(b - a > 0)) continue;
        const double p = segments[f].Value(a);
        const double q = segments[f + 1].Value(b);
        // If both arc ends and the point have the same height there is nothing to round off.
        if (!(std::fabs(p - q) >= 1e-10 || std::fabs(p - point.y) >= 1e-10)) continue;
        const double t = segments[f].SlopeLeft(a);
        const double r = segments[f + 1].SlopeRight(b);

        YEnvelopeSegment arc;
        if (point.smoothingType == 0) {
            // Distance from a to where the two end tangents cross. With a = 0, b = 2, p = q = 0
            // and slopes 1 and -1 it is -2 / -2 = 1, so the control point is (1, 1). Parallel
            // tangents get a distance that fails the next test.
            const double d = std::fabs(t - r) >= 1e-10 ? (p - q + (b - a) * r) / (r - t) : kFarEnd;
            // The crossing must lie strictly between the arc's ends, otherwise a cubic with the
            // same end slopes is used.
            if (d >= 1e-10 && d <= (b - a) - 1e-10)
                arc.MakeBezier(a, p, a + d, p + t * d, b, q);
            else
                arc.MakeCubic(a, p, t, b, q, r);
        } else if (point.smoothingType == 1) {
            arc.MakeCubic(a, p, t, b, q, r);
        } else {
            continue; // an unknown smoothing inserts nothing
        }
        segments.InsertAt(std::min(f + 1, segments.Count()), arc);

        nonZero = nonZero || std::fabs(q) >= 1e-10;
        if (!nonZero) zeroFromX = b;
        later = nonZero;
        // The left segment now stops where the arc starts. The right one needs no change, because
        // lookup goes by ends and the arc covers everything up to b.
        segments[f].end = a;
    }
}

double YEnvelopeEvaluator::GetValue(double x) noexcept {
    const int32_t count = segments.Count();
    if (count == 0) return 0;
    int32_t i = std::min(index, count - 1);
    // Going back, the nearest earlier segment that ends at or before x is found and the one after
    // it is taken. With ends 1, 2 and 3, x = 1.5 gives segment 1. NaN also comes here and ends up
    // in segment 0.
    if (!(x >= lastX)) {
        int32_t found = 0;
        for (int32_t j = i - 1; j >= 0; j--) {
            if (segments[j].end <= x) {
                found = j + 1;
                break;
            }
        }
        i = found;
    }
    while (i < count - 1 && x >= segments[i].end) i++;
    index = i;
    lastX = x;
    return segments[i].Value(x);
}

void YEnvelopeEvaluator::FillRamp(float* out, double x0, double dx, int32_t count) noexcept {
    if (count <= 0) return;
    const int32_t segmentCount = segments.Count();
    if (segmentCount == 0) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    if (!(dx > 0) || !std::isfinite(dx) || !std::isfinite(x0)) {
        // Segments are walked forwards only; any other step looks each value up.
        for (int32_t i = 0; i < count; i++) out[i] = float(GetValue(x0 + i * dx));
        return;
    }
    int32_t s = 0;
    while (s < segmentCount - 1 && !(segments[s].end > x0)) s++;
    double x = x0;
    int32_t remaining = count;
    while (remaining > 0) {
        int32_t piece = remaining;
        bool next = false;
        if (s < segmentCount - 1) {
            // Counts the samples strictly before the segment's end. From 0 in steps of 0.3 an end
            // at 1 gives 4 samples: 0, 0.3, 0.6 and 0.9.
            const double steps = std::ceil((segments[s].end - x) / dx);
            // Compared as double before the conversion, since a distant end may give more steps
            // than an int32_t holds.
            if (steps < double(piece)) {
                // The last step may have passed a short segment entirely; the negative count
                // becomes 0 and the loop moves on.
                piece = int32_t(std::max(steps, 0.0));
                next = true;
            }
        }
        segments[s].FillRamp(out, x, dx, piece);
        x += piece * dx;
        out += piece;
        remaining -= piece;
        if (!next) break;
        s++;
    }
    lastX = x;
}

// Groups neighbouring values that fall into the same segment and evaluates them in one call. The
// order of values is free, but long runs in one segment cost the least.
void YEnvelopeEvaluator::MapBlock(float* out, const float* values, int32_t count) const noexcept {
    const int32_t segmentCount = segments.Count();
    if (segmentCount == 0) {
        std::fill(out, out + std::max(count, 0), 0.0f);
        return;
    }
    const YEnvelopeSegment* segment = segments.Data();
    const int32_t last = segmentCount - 1;
    int32_t hint = 0;
    int32_t at = 0;
    while (at < count) {
        const double v = values[at];
        while (hint >= 1 && v < segment[hint - 1].end) hint--;
        // The search starts at the previous run's segment, moves back while the value lies before
        // it, then forward, so slowly changing input needs few steps.
        int32_t c = hint;
        while (c < last && v >= segment[c].end) c++;
        // The bounds are rounded up to floats so that the scan can compare floats and still split
        // exactly where the double comparison above does.
        const float lower =
            c > 0 ? FloatAtOrAbove(segment[c - 1].end) : -std::numeric_limits<float>::infinity();
        const float upper =
            c < last ? FloatAtOrAbove(segment[c].end) : std::numeric_limits<float>::infinity();
        // The first value is already placed, so a run has at least one value and the loop advances
        // even for NaN or infinity, which fail the range test.
        int32_t run = 1;
        // Whole groups first, each checked without an early exit.
        while (at + run + kScanGroup <= count) {
            const float* group = values + at + run;
            int32_t inside = 0;
            for (int32_t k = 0; k < kScanGroup; k++)
                inside += int32_t(lower <= group[k]) & int32_t(group[k] < upper);
            if (inside != kScanGroup) break;
            run += kScanGroup;
        }
        while (at + run < count) {
            const float w = values[at + run];
            if (!(lower <= w && w < upper)) break;
            run++;
        }
        segment[c].FillArray(out + at, values + at, run);
        at += run;
        hint = c;
    }
}

// Frees the storage too, so a realtime Prepare of a larger curve is refused until Reserve or a
// Prepare off that thread makes room again.
void YEnvelopeEvaluator::Clear() noexcept {
    pointCopies.Free();
    sortScratch.Free();
    smoothRequests.Free();
    segments.Free();
    envelope = nullptr;
    // BumpChangeCounter does not leave this value, so the snapshot matches no counter it produces.
    counterSnapshot = 0xFFFFFFFFu;
    index = 0;
}

void YEnvelopeEvaluator::CopyFrom(const YEnvelopeEvaluator& other) {
    if (&other == this) return;
    lastX = other.lastX;
    index = other.index;
    minX = other.minX;
    maxX = other.maxX;
    zeroFromX = other.zeroFromX;
    segments.RemoveAll();
    const int32_t count = other.segments.Count();
    // The capacity is set to fit the copied segments, rounded up to a power of two, even if it was
    // larger before; room from an earlier Reserve may be lost.
    const int32_t capacity = count > 8 ? int32_t(std::bit_ceil(uint32_t(count))) : 8;
    if (segments.Capacity() != capacity) segments.SetCapacity(capacity);
    for (const YEnvelopeSegment& segment : other.segments) segments.Add(segment);
    // The copy is tied to no envelope and no counter; it carries the curve and the read position,
    // not the point records.
    counterSnapshot = 0xFFFFFFFFu;
    envelope = nullptr;
}

bool YEnvelopeEvaluator::CopySegmentsFrom(const YEnvelopeEvaluator& other) noexcept {
    if (&other == this) return true;
    const int32_t count = other.segments.Count();
    // Tested before a member changes, so on false this evaluator keeps its own curve. Unlike
    // CopyFrom it never changes the capacity.
    if (count > std::max(segments.Capacity(), 8)) return false;
    lastX = other.lastX;
    index = other.index;
    minX = other.minX;
    maxX = other.maxX;
    zeroFromX = other.zeroFromX;
    segments.RemoveAll();
    for (const YEnvelopeSegment& segment : other.segments) segments.Add(segment);
    counterSnapshot = 0xFFFFFFFFu;
    envelope = nullptr;
    return true;
}

namespace YEnvelopeEvaluatorDetail {
double OverX(YEnvelopeEvaluator& evaluator, double x) noexcept {
    // Avoids division by zero: for a curve y = 0.5x the result at 0 is 5e-13 / 1e-12 = 0.5, the
    // slope there. Tiny negative x are moved to the positive side as well.
    if (std::fabs(x) < 1e-12) x = 1e-12;
    return evaluator.GetValue(x) / x;
}
} // namespace YEnvelopeEvaluatorDetail

double GetValueOverX(YEnvelopeEvaluator* pair, double x) noexcept {
    return OverX(pair[0], x);
}

// pair must point to at least two evaluators in a row; the lookup moves the read position of the
// second and leaves the first alone.
double GetValueOverXSecond(YEnvelopeEvaluator* pair, double x) noexcept {
    return OverX(pair[1], x);
}
