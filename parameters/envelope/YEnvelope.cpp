/*
 * Keeps an envelope's points as heap objects in an ordered list, together with a fixed-size cache
 * of the first points and an atomic change counter. Removed points can move to a spare list, from
 * which AddPoint takes them again, so a curve can be rebuilt without allocating. Adding or
 * removing a point touches neither the order, the cache nor the counter; after a series of edits,
 * Update clamps and orders the points, refreshes the cache and then advances the counter. Reading
 * a value goes through an evaluator prepared from the envelope.
 */
#include "parameters/envelope/YEnvelope.h"
#include "core/YRandom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace YEnvelopeDetail {

constexpr double kSameX = 1e-10;
// Validate never pushes a point with either of these flags sideways; its neighbours give way
// instead.
constexpr uint32_t kHeldInPlace = YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kLocked;
constexpr uint32_t kEndPoint = YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kFixedY;

// The index is the point's type, so the order must stay: GetEnvelopeCurvatureText switches on the
// same numbers, 8 to 12 being Stairs to Sines.
const YEnvelopePointType kPointTypes[kEnvelopePointTypeCount] = {
    {"Mode 1", 0x06, "Fastest, minimal curvature freedom."},
    {"Mode 2", 0x06, "Fast, average curvature freedom."},
    {"Mode 3", 0x06, "Very slow, very high curvature freedom."},
    {"Free 1", 0x03, "Normal speed, curvature adjustable in both axes."},
    {"Double 1", 0x06, "Double curved shape."},
    {"Double 2", 0x06, "Double curved shape with high curvature."},
    {"Smooth 1", 0x04, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Smooth 2", 0x04, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Stairs", 0x02, "Stairs-like image, curvature controls the number of stairs."},
    {"Pulses", 0x02, "Pulses, curvature controls the number of pulses."},
    {"Saw", 0x02, "Saw, curvature controls the number of saw teeth."},
    {"Triangles", 0x02, "Triangles, curvature controls the number of triangles."},
    {"Sines", 0x02, "Sines, curvature controls the number of waves."},
};

const YEnvelopePointType kNoType = {"", 0, ""};

YEnvelopePoint DefaultPoint() noexcept {
    return YEnvelopePoint(0, 0);
}

std::array<YEnvelopePoint, YEnvelope::kCachedPoints> DefaultCache() noexcept {
    return {DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(),
            DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(),
            DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(),
            DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(),
            DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(), DefaultPoint(),
            DefaultPoint(), DefaultPoint()};
}

// The point order of Sort: positive when right goes before left.
int32_t ComparePoints(const YEnvelopePoint* left, const YEnvelopePoint* right) noexcept {
    const double difference = left->x - right->x;
    if (difference > kSameX) return 1;
    if (difference < -kSameX) return -1;
    // Within 1e-10 in x, a point fixed in both axes goes before one that is not. If both are, the
    // left one stays first, which keeps their order.
    if ((left->flags & kEndPoint) == kEndPoint) return -1;
    if ((right->flags & kEndPoint) == kEndPoint) return 1;
    return 0;
}

// Half-way cases go to the even neighbour, as the readout has always shown them.
int64_t Nearest(double value) noexcept {
    if (!std::isfinite(value)) return 0;
    // The clamp keeps the value inside the range of int64_t, where the conversion is defined. 2.5
    // gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(std::clamp(value, -1e15, 1e15)));
}

} // namespace YEnvelopeDetail

const YEnvelopePointType& GetEnvelopePointType(int32_t type) noexcept {
    if (type < 0 || type >= kEnvelopePointTypeCount) return YEnvelopeDetail::kNoType;
    return YEnvelopeDetail::kPointTypes[type];
}

YString GetEnvelopeCurvatureText(const YEnvelopePoint& point) {
    using YEnvelopeDetail::Nearest;
    switch (point.type) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5: {
        YString text = YString::FromInteger(Nearest(point.c * 100));
        text.Append(u'%');
        return text;
    }
    case 3: {
        YString text = YString::FromInteger(Nearest(point.cx * 100));
        text.Append(YString("% x "));
        text.Append(YString::FromInteger(Nearest(point.c * 100)));
        text.Append(u'%');
        return text;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        static const char* const kOne[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
        static const char* const kMany[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
        // The count grows with the square of the curvature: c = 0.5 gives 64 * 0.25 = 16. With the
        // integral flag halves round up, so 2.5 reads as 3; without it they go to the even number,
        // so 2.5 reads as 2.
        const double n = 64 * point.c * point.c;
        const int64_t count = (point.flags & YEnvelopePointFlags::kIntegralCurvature)
                                  ? std::max<int64_t>(int64_t(std::floor(std::min(n, 1e15) + 0.5)), 1)
                                  : Nearest(std::max(n, 0.5));
        // A count of 0 also lands here: n is raised to at least 0.5, which Nearest turns into 0,
        // and the text still says one.
        if (count < 2) return YString::Static(kOne[point.type - 8]);
        YString text = YString::FromInteger(count);
        text.Append(YString::Static(kMany[point.type - 8]));
        return text;
    }
    // The Smooth types 6 and 7, and any number outside the table, have no curvature to show.
    default:
        return YString();
    }
}

// --- YEnvelope ---

YEnvelope::YEnvelope() : cache(YEnvelopeDetail::DefaultCache()) {
    SeedChangeCounter();
}

YEnvelope::~YEnvelope() {
    RemoveAllPoints();
    // The spare list owns its points just as the main list does, and RemoveAllPoints does not
    // touch it.
    for (YEnvelopePoint* point : sparePoints) delete point;
}

void YEnvelope::SeedChangeCounter() noexcept {
    // Seeds stay in 1 .. 0x7FFFFFFF: an advance sends the upper half to 0,
    // and a counter at 0 makes every Prepare rebuild, on every audio block.
    const uint32_t seed = GlobalRandom.NextRaw() & 0x7FFFFFFFu;
    changeCounter.store(seed == 0 ? 1 : seed, std::memory_order_release);
}

void YEnvelope::BumpChangeCounter() noexcept {
    const uint32_t counter = changeCounter.load(std::memory_order_relaxed);
    // The signed comparison lets 0 to 0x7FFFFFFF count on, while 0xFFFFFFFF wraps to 0. The rest
    // of the upper half is reset: 0x7FFFFFFF goes to 0x80000000, then to 0, then to 1.
    changeCounter.store(int32_t(counter) >= -1 ? counter + 1 : 0, std::memory_order_release);
}

void YEnvelope::SetChangeCounter(uint32_t value) noexcept {
    changeCounter.store(value, std::memory_order_release);
}

void YEnvelope::RefreshCache() noexcept {
    // Points beyond kCachedPoints are not cached, and entries past the current count keep their
    // former contents, so the cache is meaningful only together with the count.
    const int32_t count = std::min(points.Count(), kCachedPoints);
    for (int32_t i = 0; i < count; i++) cache[size_t(i)] = *points[i];
}

YEnvelope& YEnvelope::CopyFrom(const YEnvelope& source) {
    // Recycling the points first would empty the source as well, so a self-copy only clears the
    // automated mark and reseeds the counter.
    if (&source == this) {
        options &= uint8_t(~kAutomatedPoints);
        SeedChangeCounter();
        return *this;
    }
    RecyclePoints();
    const int32_t count = source.points.Count();
    if (count > 8 && points.Capacity() < count) points.SetCapacity(int32_t(std::bit_ceil(uint32_t(count))));
    for (int32_t i = 0; i < count; i++) {
        const YEnvelopePoint& from = *source.points[i];
        // AddPoint supplies the storage, from the spares if there are some; the assignment then
        // brings over the remaining fields.
        AddPoint(from.x, from.y) = from;
    }
    minX = source.minX;
    maxX = source.maxX;
    minY = source.minY;
    maxY = source.maxY;
    view = source.view;
    constexpr uint8_t kCopied = kDefaultOption | kStoreRanges | kDeferCacheRefresh;
    // Three option bits come from the source, the automated mark is cleared, and the other bits of
    // this envelope stay.
    options = uint8_t((options & ~(kCopied | kAutomatedPoints)) | (source.options & kCopied));
    assignable = true;
    // The source's cache is taken as it stands, not rebuilt from the points, so a cache that lags
    // behind its points is copied in that state.
    cache = source.cache;
    SeedChangeCounter();
    return *this;
}

// Appends at the end whatever x is, so the caller has to restore the order afterwards. The
// reference outlives a growth of the list, which moves only pointers.
YEnvelopePoint& YEnvelope::AddPoint(double x, double y) {
    if (!sparePoints.IsEmpty()) {
        YEnvelopePoint* reused = sparePoints[sparePoints.Count() - 1];
        // Added before it leaves the spares: if the list cannot grow and throws, the point still
        // has an owner.
        points.Add(reused);
        sparePoints.RemoveAt(sparePoints.Count() - 1, false);
        *reused = YEnvelopePoint(x, y);
        return *reused;
    }
    auto point = std::make_unique<YEnvelopePoint>(x, y);
    points.Add(point.get());
    return *point.release();
}

// The index must be valid, as it is not checked here; RemovePoint is the variant that checks and
// throws.
void YEnvelope::ErasePoint(int32_t index) {
    delete points[index];
    points.RemoveAt(index, true);
}

void YEnvelope::RemovePoint(int32_t index, bool detach, bool shrink) {
    if (index < 0 || index >= points.Count())
        ThrowYException(YString("Index out of range."), YException::kBadArgument);
    // With detach the point survives and belongs to the caller, who must already hold its pointer,
    // since nothing is returned.
    if (!detach) delete points[index];
    points.RemoveAt(index, shrink);
}

void YEnvelope::RemoveAllPoints() noexcept {
    for (YEnvelopePoint* point : points) delete point;
    points.Free();
}

// Prepares for a total of count points, spares included. With 5 points in use and 3 spare, a count
// of 20 makes both capacities at least 32 and creates 12 more spares.
void YEnvelope::ReservePoints(int32_t count) {
    if (count <= 0) return;
    const int32_t storage = int32_t(std::bit_ceil(uint32_t(count)));
    if (points.Capacity() < storage) {
        // The array moves: readers (the audio side's evaluator) walk it under
        // a shared hold.
        auto hold = YScopedLock::IfAny(lock, true, 1);
        points.SetCapacity(storage);
    }
    if (sparePoints.Capacity() < storage) sparePoints.SetCapacity(storage);
    while (points.Count() + sparePoints.Count() < count) {
        auto point = std::make_unique<YEnvelopePoint>(0, 0);
        sparePoints.Add(point.get());
        // Ownership is released only after Add has succeeded, so a throwing Add leaks nothing.
        point.release();
    }
}

void YEnvelope::RecyclePoints() noexcept {
    const int32_t count = points.Count();
    if (count > 0 && sparePoints.Capacity() - sparePoints.Count() < count) {
        // The first recycle of a larger envelope sizes the spare list; when
        // that cannot grow the points go as RemoveAllPoints would.
        try {
            // Room for all points is made before the first one moves. The loop below then adds
            // within capacity, which matters because an exception leaving this noexcept function
            // would end the program.
            sparePoints.SetCapacity(int32_t(std::bit_ceil(uint32_t(sparePoints.Count() + count))));
        } catch (...) {
            for (YEnvelopePoint* point : points) delete point;
            points.RemoveAll();
            return;
        }
    }
    for (YEnvelopePoint* point : points) sparePoints.Add(point);
    points.RemoveAll();
}

void YEnvelope::SetLine(double y0, double y1) {
    RemoveAllPoints();
    // Advanced here and again at the end, so a count read during the rebuild differs from the
    // final one and whatever was built under it shows as outdated.
    BumpChangeCounter();
    constexpr uint32_t kLineFlags = YEnvelopePoint::kStyleFlags | YEnvelopePointFlags::kFixedX;
    AddPoint(minX, y0).flags = kLineFlags;
    AddPoint(maxX, y1).flags = kLineFlags;
    RefreshCache();
    BumpChangeCounter();
}

void YEnvelope::Sort() {
    const int32_t count = points.Count();
    if (count < 2) return;
    // Already in order (the common case of a rebuilt curve): nothing to move.
    bool ordered = true;
    for (int32_t i = 1; i < count && ordered; ++i)
        ordered = YEnvelopeDetail::ComparePoints(points[i - 1], points[i]) <= 0;
    if (ordered) return;
    // A merge sort with its buffer on the heap: the edit and load paths may
    // allocate, and a large stack buffer would not fit every thread's stack.
    auto scratch = std::make_unique<YEnvelopePoint*[]>(size_t(count));
    // The scratch buffer is allocated before anything moves, so a failed allocation leaves the
    // order as it was.
    YEnvelopePoint** source = points.Data();
    YEnvelopePoint** target = scratch.get();
    // Runs of width points are merged in pairs, and the two buffers swap roles after each pass. On
    // a tie the left point is taken, so equal points keep their order, which matters for vertical
    // steps made of points at the same x.
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t left = 0; left < count; left += 2 * width) {
            const int32_t middle = std::min(left + width, count);
            const int32_t end = std::min(left + 2 * width, count);
            int32_t i = left, j = middle, k = left;
            while (i < middle && j < end)
                target[k++] =
                    YEnvelopeDetail::ComparePoints(source[i], source[j]) > 0 ? source[j++] : source[i++];
            while (i < middle) target[k++] = source[i++];
            while (j < end) target[k++] = source[j++];
        }
        std::swap(source, target);
    }
    // After an odd number of passes the result lies in the scratch buffer. Five points take widths
    // 1, 2 and 4, three passes, and are copied back.
    if (source != points.Data()) std::memcpy(points.Data(), source, size_t(count) * sizeof(YEnvelopePoint*));
}

// Mixes the bits of each x in list order, so both moved and reordered points count. The y values
// play no part.
uint64_t YEnvelope::HashX() const noexcept {
    uint64_t hash = 0;
    for (const YEnvelopePoint* point : points)
        hash = (hash - 0x123456789ull) ^ std::bit_cast<uint64_t>(point->x);
    return hash;
}

void YEnvelope::Validate() {
    using YEnvelopeDetail::kHeldInPlace;
    const bool automated = options & kAutomatedPoints;
    const uint64_t hashBefore = automated ? HashX() : 0;
    const int32_t count = points.Count();
    bool unsorted = false;
    for (int32_t i = 0; i < count; i++) {
        YEnvelopePoint& point = *points[i];
        // The argument order matters for NaN: std::min returns its first argument when the
        // comparison is false, so a NaN x becomes maxX, and likewise a NaN y becomes maxY.
        point.x = std::max(minX, std::min(maxX, point.x));
        point.y = std::max(minY, std::min(maxY, point.y));
        if (i > 0 && point.x < points[i - 1]->x) unsorted = true;
    }
    if (count >= 2) {
        // The forward pass raises each movable point to at least the x of the one before, or 1e-10
        // past it if that one is held. Free points at 0.7 and 0.5 both end at 0.7.
        for (int32_t i = 1; i < count; i++) {
            YEnvelopePoint& point = *points[i];
            if (point.flags & kHeldInPlace) continue;
            const YEnvelopePoint& before = *points[i - 1];
            const double bound = before.x + ((before.flags & kHeldInPlace) ? 1e-10 : 0.0);
            point.x = std::max(bound, point.x);
        }
        // The backward pass does the reverse and has the last word: a free point at 0.7 in front
        // of a held one at 0.5 is pulled to just below 0.5.
        for (int32_t i = count - 2; i >= 0; i--) {
            YEnvelopePoint& point = *points[i];
            if (point.flags & kHeldInPlace) continue;
            const YEnvelopePoint& after = *points[i + 1];
            const double bound = after.x - ((after.flags & kHeldInPlace) ? 1e-10 : 0.0);
            point.x = std::min(bound, point.x);
        }
    }
    // The passes leave held points where they are, so those that are out of order among themselves
    // can only be put right by reordering.
    if (unsorted) Sort();
    // Compares with the hash taken on entry, so an automated envelope refreshes its cache only
    // when clamping, pushing or sorting altered the x values.
    if (automated && HashX() != hashBefore) RefreshCache();
}

void YEnvelope::Update() {
    // The order counts: the cache must copy the corrected points, and the counter comes last, so
    // its release store publishes the finished cache to a reader that acquires the new count.
    Validate();
    RefreshCache();
    BumpChangeCounter();
}

// Only neighbours are compared, so the points should be in order. Both x and y must agree, which
// keeps a vertical step, and the first point of a run is the one that stays.
void YEnvelope::RemoveDuplicates() {
    int32_t i = 1;
    while (i < points.Count()) {
        const YEnvelopePoint& before = *points[i - 1];
        const YEnvelopePoint& point = *points[i];
        if (std::fabs(before.x - point.x) < 1e-10 && std::fabs(before.y - point.y) < 1e-10) {
            // Kept for the next AddPoint when there is room, so that a curve
            // rebuilt into recycled points allocates nothing.
            YEnvelopePoint* duplicate = points[i];
            // The index stays put after a removal, so the next point is compared with the same
            // predecessor.
            points.RemoveAt(i, false);
            if (sparePoints.Count() < sparePoints.Capacity())
                sparePoints.Add(duplicate);
            else
                delete duplicate;
        } else
            i++;
    }
}

// Gives -1 before the first point and the full count, not count - 1, from the last point on. With
// points at 0, 0.5 and 1, x = 0.5 gives 1 and x = 1 gives 3.
int32_t YEnvelope::FindSegment(double x) const noexcept {
    const int32_t count = points.Count();
    for (int32_t i = 0; i < count; i++)
        if (x < points[i]->x) return i - 1;
    return count;
}

// Only stores the bounds; existing points are brought inside them by the next Validate. The same
// goes for SetYRange.
void YEnvelope::SetXRange(double newMinX, double newMaxX) noexcept {
    minX = newMinX;
    maxX = newMaxX;
}

void YEnvelope::SetYRange(double newMinY, double newMaxY) noexcept {
    minY = newMinY;
    maxY = newMaxY;
}

double YEnvelope::GetValueAt(double x) const {
    // A new evaluator is prepared on every call, so reading many positions this way repeats that
    // work each time.
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(*this, false);
    // An x equal to a segment's end belongs to the next segment. The search stops at the last one,
    // which also answers for everything beyond it, as the first does for everything before.
    int32_t i = 0;
    const int32_t last = evaluator.GetSegmentCount() - 1;
    // No segments (no points, or none could be built): as GetValue, 0.
    if (last < 0) return 0;
    while (i < last && x >= evaluator.GetSegment(i).end) i++;
    return evaluator.GetSegment(i).Value(x);
}
