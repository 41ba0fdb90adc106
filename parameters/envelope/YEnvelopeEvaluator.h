#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YEnvelopePoint.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeSegment.h"

// The prepared form of one envelope for one user and thread: a row of
// segments ordered by x, rebuilt by Prepare only when the envelope's change
// counter or identity changed, and evaluated by a cached segment search
// (GetValue) or by blocks through the curve kernels (FillRamp, MapBlock).
// Every user of an envelope owns one evaluator per envelope and thread; the
// owner releases it before the envelope goes away.
// Threads: all members on the owning thread. On the audio thread (marked by
// YRealtimeEventScope) Prepare only tries the envelope's lock and keeps its
// segments when the lock is busy, the point types are broken or the storage
// reserved at set-up (Reserve) is too small; it allocates nothing and
// throws nothing there. Lookups take no lock.
class YEnvelopeEvaluator {
public:
    YEnvelopeEvaluator() = default;
    ~YEnvelopeEvaluator() { Clear(); }
    YEnvelopeEvaluator(const YEnvelopeEvaluator&) = delete;
    YEnvelopeEvaluator& operator=(const YEnvelopeEvaluator&) = delete;

    // Sizes the storage for envelopes of up to pointCount points, so that the
    // audio thread can rebuild without allocating. Set-up and UI thread.
    void Reserve(int32_t pointCount);
    // Whether the storage is as Reserve(pointCount) sized it or larger.
    bool HasRoomFor(int32_t pointCount) const noexcept;

    // Rebuilds the segments when the envelope changed since the last rebuild
    // (or with force) and returns true then. livePoints reads the points
    // themselves, never the automation cache. Off the audio thread a point
    // type outside 0..12 throws YException "Invalid control point type." and
    // leaves the previous segments.
    bool Prepare(const YEnvelope& envelope, bool livePoints = false, bool force = false);
    // True when Prepare would keep the segments: they were built from this
    // envelope at its present change counter (a counter at 0 never is).
    // Takes no lock and leaves the lookup state alone.
    bool IsCurrent(const YEnvelope& source) const noexcept {
        return IsCurrentAt(source, source.GetChangeCounter());
    }

    // The value at x; moves the cached segment index. 0 without segments.
    double GetValue(double x) noexcept;
    // out[i] = the value at x0 + i * dx, segment by segment through the
    // kernels; a step that is not positive and finite looks each value up.
    void FillRamp(float* out, double x0, double dx, int32_t count) noexcept;
    // out[k] = the value at values[k], handing runs of values that fall into
    // one segment to that segment's kernel. out may be values.
    void MapBlock(float* out, const float* values, int32_t count) const noexcept;

    // Frees the storage and forgets the envelope, so that the next Prepare rebuilds.
    void Clear() noexcept;
    void Release() noexcept { Clear(); }
    // The segments and the lookup state of another evaluator; the next
    // Prepare rebuilds. Allocates; not for the audio thread.
    void CopyFrom(const YEnvelopeEvaluator& other);
    // The same without allocating, for an envelope with the other's points:
    // false, changing nothing, when the storage reserved here is too small.
    // The next Prepare rebuilds. Any thread that owns both.
    bool CopySegmentsFrom(const YEnvelopeEvaluator& other) noexcept;

    int32_t GetSegmentCount() const noexcept { return segments.Count(); }
    const YEnvelopeSegment& GetSegment(int32_t index) const noexcept { return segments[index]; }
    // The x from which the curve stays 0 to the end; 1.7e308 when it does not end at 0.
    double GetZeroFromX() const noexcept { return zeroFromX; }
    double GetMinX() const noexcept { return minX; }
    double GetMaxX() const noexcept { return maxX; }
    double GetLastX() const noexcept { return lastX; }
    int32_t GetIndex() const noexcept { return index; }

private:
    struct SmoothRequest {
        int32_t segment;
        int32_t type;
        double x[4];
        double y[4];
    };

    // False when the storage cannot take the points and segments without an
    // allocation that the calling thread may not make. roundUp grows to the
    // next power of two, for envelopes that keep gaining points.
    bool MakeRoom(int32_t pointCount, int32_t segmentCount, bool mayAllocate, bool roundUp);
    bool IsCurrentAt(const YEnvelope& source, uint32_t counter) const noexcept {
        return counter != 0 && counter == counterSnapshot && &source == envelope;
    }
    void CopyPoints(const YEnvelope& envelope, bool livePoints);
    void SortCopies();
    void BuildSegments();
    void JoinSmoothSegments() noexcept;
    void SmoothAroundPoints() noexcept;

    YSmallBufferArray<YEnvelopePoint, 8, true> pointCopies;
    YSmallBufferArray<YEnvelopePoint, 8, true> sortScratch;
    YSmallBufferArray<SmoothRequest, 8, true> smoothRequests;
    YSmallBufferArray<YEnvelopeSegment, 8, true> segments;
    uint32_t counterSnapshot = 0xFFFFFFFFu;
    const YEnvelope* envelope = nullptr;
    double lastX = 0;
    int32_t index = 0;
    double minX = 0;
    double maxX = 1;
    double zeroFromX = 1.7e308;
};

// Gain-curve callbacks of the DSP objects: the value at x divided by x, from
// the first or the second of two evaluators placed one after the other. An x
// within 1e-12 of 0 counts as 1e-12.
double GetValueOverX(YEnvelopeEvaluator* pair, double x) noexcept;
double GetValueOverXSecond(YEnvelopeEvaluator* pair, double x) noexcept;
