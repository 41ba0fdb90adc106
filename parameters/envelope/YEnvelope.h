#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YEnvelopePoint.h"
#include "core/YString.h"
#include "parameters/envelope/YEnvelopeEdits.h"
#include "parameters/envelope/YEnvelopeView.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

struct YXMLStore;

// Flag bits of an envelope point (the low byte of YEnvelopePoint::flags).
namespace YEnvelopePointFlags {
// Validate never moves the point; DeleteSelected keeps it.
constexpr uint32_t kFixedX = 0x01;
// DeleteSelected keeps it; with kFixedX an end point, first among equal x.
constexpr uint32_t kFixedY = 0x02;
// SmoothX2 follows SmoothX1.
constexpr uint32_t kLockSides = 0x04;
// The smoothing area is symmetric, sized by the nearer neighbour.
constexpr uint32_t kProportional = 0x08;
constexpr uint32_t kSelected = 0x10;
// Held in place like kFixedX; the point automation leaves it alone.
constexpr uint32_t kLocked = 0x40;
// Stairs, pulses, teeth, triangles and waves come in whole numbers.
constexpr uint32_t kIntegralCurvature = 0x80;
} // namespace YEnvelopePointFlags

// What a point type (the shape of the segment right of a point) takes.
struct YEnvelopePointType {
    // Uses the point's cx.
    static constexpr uint8_t kUsesCx = 0x01;
    // Uses the point's c.
    static constexpr uint8_t kUsesC = 0x02;
    // The envelope graph draws a curvature handle on the curve.
    static constexpr uint8_t kHandleOnCurve = 0x04;

    const char* name;
    uint8_t flags;
    const char* description;
};

constexpr int32_t kEnvelopePointTypeCount = 13;
// Types 0 .. 12, "Mode 1" to "Sines"; the table lives as long as the program.
const YEnvelopePointType& GetEnvelopePointType(int32_t type) noexcept;
// The readout text of a point's curvature ("-25%", "50% x -50%", "16 stairs");
// empty for types without a curvature.
YString GetEnvelopeCurvatureText(const YEnvelopePoint& point);

// Writes or reads one point in the store's item (a "Point" item of an
// envelope); reading holds the values to ranges as YEnvelope::Store says.
void StoreEnvelopePoint(YXMLStore& store, YEnvelopePoint& point);

// Argument of YEnvelope::OnPointChanged: the editor that changed the points
// and the point, -1 for several or all.
struct YEnvelopePointChangeRecord {
    YPendingEventQueue* postedTo = nullptr;
    void* sender = nullptr;
    void* reserved = nullptr;
    int32_t pointIndex = -1;
};

class YEnvelope;

// Argument of YEnvelope::OnChangedPosted.
struct YEnvelopeChangeRecord {
    YPendingEventQueue* postedTo = nullptr;
    void* reserved = nullptr;
    YEnvelope* envelope = nullptr;
};

// The framework's curve: control points sorted by x inside an x and a y
// range, each choosing the shape of the segment to its right. Transfer
// curves, follower and modulator shapes and generator waveforms are such
// envelopes; YEnvelopeEvaluator turns one into something fast to evaluate,
// and YEnvelopeEdits holds the editors' whole-envelope edits.
// Every change of points or ranges advances the change counter, which the
// evaluators compare with the value of their last rebuild.
// Threads: not thread-safe by itself. An owner that shares it with the audio
// thread sets the lock: editors hold it exclusively around changes, loading
// holds it exclusively, saving and the evaluators' Prepare shared. The
// counter may be read from any thread.
class YEnvelope {
public:
    // Options bits.
    // The first 32 points are driven by automation through the cache.
    static constexpr uint8_t kAutomatedPoints = 0x01;
    // Set by default and copied; no effect on the model.
    static constexpr uint8_t kDefaultOption = 0x02;
    // The ranges are part of the stored form.
    static constexpr uint8_t kStoreRanges = 0x04;
    // Set by default: an automated point refreshes the cache later.
    static constexpr uint8_t kDeferCacheRefresh = 0x08;

    // Points kept in the cache for the automation.
    static constexpr int32_t kCachedPoints = 32;
    // Most points an envelope takes from a stored form; editors stay far below.
    static constexpr int32_t kMaxStoredPoints = 4096;

    YEnvelope();
    ~YEnvelope();
    YEnvelope(const YEnvelope&) = delete;
    YEnvelope& operator=(const YEnvelope&) = delete;

    // A deep copy of source's points, ranges and options (without
    // kAutomatedPoints), with a fresh counter; the lock and the events stay.
    YEnvelope& CopyFrom(const YEnvelope& source);

    // --- Points ---
    int32_t GetPointCount() const noexcept { return points.Count(); }
    YEnvelopePoint& GetPoint(int32_t index) noexcept { return *points[index]; }
    const YEnvelopePoint& GetPoint(int32_t index) const noexcept { return *points[index]; }
    // Appends a point with the default shape; the caller calls Update (or
    // Sort) when it breaks the order.
    YEnvelopePoint& AddPoint(double x, double y);
    // Deletes the point (keeps it alive with detach, for a caller that took
    // it); with shrink the pointer storage shrinks. Throws YException
    // "Index out of range." for a bad index. Leaves the counter alone.
    void RemovePoint(int32_t index, bool detach, bool shrink);
    // Deletes every point and frees the pointer storage; leaves the counter alone.
    void RemoveAllPoints() noexcept;
    // Empties the envelope but keeps its point objects and pointer storage,
    // so that refilling it with no more points than before (AddPoint,
    // CopyFrom) allocates nothing: for owners that rebuild a curve on the
    // audio thread. Leaves the counter alone.
    void RecyclePoints() noexcept;
    // Makes point objects and storage for count points ahead of time, so
    // that an owner rebuilding a curve of up to count points on the audio
    // thread allocates nothing even the first time. UI thread.
    void ReservePoints(int32_t count);
    // Replaces the points by the line from (MinX, y0) to (MaxX, y1), both ends fixed in x.
    void SetLine(double y0, double y1);
    // Stable order by x; x within 1e-10 counts as equal, and then an end
    // point (kFixedX and kFixedY) goes first.
    void Sort();
    // Holds the points to the ranges and in order (fixed and locked points
    // stay, their free neighbours keep 1e-10 away). Leaves the counter alone.
    void Validate();
    // Validate, RefreshCache, BumpChangeCounter: the editors' step after a change.
    void Update();
    // Whole-curve edits (YEnvelopeEdits): every x or y times factor, or every
    // point moved, with withRange the ranges too; the counter advances.
    void ScaleX(double factor, bool withRange) { YEnvelopeEdits::ScaleX(*this, factor, withRange); }
    void ScaleY(double factor, bool withRange) { YEnvelopeEdits::ScaleY(*this, factor, withRange); }
    void Offset(double deltaX, double deltaY, bool withRange) {
        YEnvelopeEdits::Offset(*this, deltaX, deltaY, withRange);
    }
    // Removes each point that repeats its predecessor within 1e-10.
    void RemoveDuplicates();
    // The interval that holds x: -1 left of the first point, the point count
    // at or right of the last; 0 for no points.
    int32_t FindSegment(double x) const noexcept;
    // The envelope's value at x through a temporary evaluator (allocates for
    // large envelopes; not for the audio thread). The caller holds the lock
    // exclusively or not at all.
    double GetValueAt(double x) const;

    // Writes or reads the envelope in the store's item, taking the lock
    // (shared to write, exclusively to read, waiting for it). With update a
    // load ends with Validate, RefreshCache and a counter advance. Values
    // read are held to ranges: non-finite numbers read as 0 (ranges as their
    // defaults), unknown types as type 1, curvatures to -1..1, smoothing to
    // 0..1, and at most kMaxStoredPoints points are taken. UI or loading thread.
    void Store(YXMLStore& store, bool update);

    // --- Change counter and cache ---
    uint32_t GetChangeCounter() const noexcept { return changeCounter.load(std::memory_order_acquire); }
    // Never leaves 0xFFFFFFFF; values from 0x80000000 go to 0 (an envelope at
    // 0 makes every Prepare rebuild).
    void BumpChangeCounter() noexcept;
    // For tests and owners that restore a known state.
    void SetChangeCounter(uint32_t value) noexcept;
    // Copies the first points (up to 32) into the cache.
    void RefreshCache() noexcept;
    YEnvelopePoint& GetCachedPoint(int32_t index) noexcept { return cache[size_t(index)]; }
    const YEnvelopePoint& GetCachedPoint(int32_t index) const noexcept { return cache[size_t(index)]; }

    // --- Ranges and options ---
    double GetMinX() const noexcept { return minX; }
    double GetMaxX() const noexcept { return maxX; }
    double GetMinY() const noexcept { return minY; }
    double GetMaxY() const noexcept { return maxY; }
    // The ranges as given; no point moves (call Update).
    void SetXRange(double newMinX, double newMaxX) noexcept;
    void SetYRange(double newMinY, double newMaxY) noexcept;
    // The editor's neutral line, units, grid snapping and drawing mode.
    YEnvelopeView view;
    // The points may be offered as automation parameters.
    bool assignable = true;
    uint8_t options = kDefaultOption | kDeferCacheRefresh;

    // Not owned; null when the envelope is not shared between threads.
    void SetLock(YLock* newLock) noexcept { lock = newLock; }
    YLock* GetLock() const noexcept { return lock; }

    // Fired by the editors at once when points change.
    YEvent<YEnvelopePointChangeRecord> OnPointChanged;
    // Posted by the point automation after it changed the envelope.
    YEvent<YEnvelopeChangeRecord> OnChangedPosted;

private:
    void SeedChangeCounter() noexcept;
    // The x hash that tells Validate whether it moved an automated point.
    uint64_t HashX() const noexcept;
    // Deletes the point at index and shrinks the storage as RemovePoint does.
    void ErasePoint(int32_t index);
    void StoreWrite(YXMLStore& store);
    void StoreRead(YXMLStore& store, bool update);

    YSmallBufferArray<YEnvelopePoint*, 8, false> points;
    // Point objects that RecyclePoints kept for the next AddPoint.
    YSmallBufferArray<YEnvelopePoint*, 8, false> sparePoints;
    std::atomic<uint32_t> changeCounter{0};
    YLock* lock = nullptr;
    std::array<YEnvelopePoint, kCachedPoints> cache;
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
};
