/*
 * Lets links and the host move a curve's points through normalized parameters. Each parameter
 * holds an index and forwards to its slot, which splits it into point and attribute and converts
 * between 0..1 and the curve's ranges. SetNormalized writes a cached point and leaves the live one
 * alone, while SetNormalizedChecked writes the live point, normally rebuilds the cache and posts a
 * change record. OnCurveChanged carries edits of the curve back to the parameters. Setup comes
 * before RegisterParameters, which does nothing without a curve and lists only parameters already
 * made.
 */
#include "plugin/modulators/YModulatorSlot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/YValueText.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/generator/YSignalGenerator.h"
#include "plugin/modulators/YGeneratorParameters.h"

namespace YModulatorSlotDetail {

// Holds the curve's lock for writing (or reading, mode 0) while in scope;
// on the audio thread the lock is only tried.
class CurveLock {
public:
    CurveLock(YEnvelope& curve, int32_t mode) : lock(curve.GetLock()), mode(mode) {
        // A curve without a lock counts as held, so callers test Held() alone. The first argument
        // lets other threads wait while the realtime thread gives up at once.
        held = !lock || lock->Acquire(!YIsRealtimeEventThread(), mode, false);
    }
    ~CurveLock() {
        if (lock && held) lock->Release(mode);
    }
    // A copy would release the same lock a second time.
    CurveLock(const CurveLock&) = delete;
    CurveLock& operator=(const CurveLock&) = delete;
    bool Held() const noexcept { return held; }

private:
    YLock* lock;
    int32_t mode;
    bool held;
};

// "Point 1 X", "Point 1 Y", "Point 1 curvature", "Point 1 smoothness",
// "Point 2 X", ...: attribute k % 4 of point k / 4 + 1.
YString PointName(int32_t k) {
    static const char* const kAttributes[4] = {" X", " Y", " curvature", " smoothness"};
    YString text("Point ");
    text.Append(YString::FromInteger(k / 4 + 1));
    text.Append(YString::ConstructAnsi(kAttributes[k % 4]));
    return text;
}

double Clamp01(double v) noexcept {
    // The finite test comes first because std::clamp hands a NaN back unchanged. An infinity also
    // becomes 0, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// The normalized value of attribute a of point p in curve's ranges.
double Read(const YEnvelope& curve, const YEnvelopePoint& p, int32_t a) noexcept {
    switch (a) {
    case YModulatorSlot::kX: {
        // A range of zero width would divide by zero, so every point then reads as 0.
        const double span = curve.GetMaxX() - curve.GetMinX();
        return span != 0 ? Clamp01((p.x - curve.GetMinX()) / span) : 0;
    }
    case YModulatorSlot::kY: {
        const double span = curve.GetMaxY() - curve.GetMinY();
        return span != 0 ? Clamp01((p.y - curve.GetMinY()) / span) : 0;
    }
    case YModulatorSlot::kCurvature:
        // Maps the signed curvature -1..1 to 0..1, the inverse of 2 * v - 1 in Write: -0.5 reads
        // as 0.25.
        return p.c * 0.5 + 0.5;
    default:
        return p.smoothX1;
    }
}

// Writes attribute a of point i from v into target (the live point or its
// cached copy); x stays between the live neighbours.
void Write(YEnvelope& curve, YEnvelopePoint& target, int32_t i, int32_t a, double v) noexcept {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0, 1.0);
    // Flags and neighbours come from the live points even when target is a cached copy, so a ramp
    // is held by the curve as last edited, not by other ramps in progress.
    const uint32_t f = curve.GetPoint(i).flags;
    if (f & YEnvelopePointFlags::kLocked) return;
    switch (a) {
    case YModulatorSlot::kX: {
        if (f & YEnvelopePointFlags::kFixedX) return;
        double x = curve.GetMinX() + (curve.GetMaxX() - curve.GetMinX()) * v;
        // The tiny gap keeps the x values strictly ascending. With neighbours at 0.2 and 0.6 in a
        // 0..1 range, v = 0.9 lands just below 0.6. The upper neighbour is applied last and wins
        // if the two are too close for both gaps.
        if (i > 0) x = std::max(x, curve.GetPoint(i - 1).x + 1e-10);
        if (i + 1 < curve.GetPointCount()) x = std::min(x, curve.GetPoint(i + 1).x - 1e-10);
        target.x = x;
        break;
    }
    case YModulatorSlot::kY:
        if (f & YEnvelopePointFlags::kFixedY) return;
        target.y = curve.GetMinY() + (curve.GetMaxY() - curve.GetMinY()) * v;
        break;
    case YModulatorSlot::kCurvature:
        target.c = 2 * v - 1;
        break;
    default:
        // Both smoothness values are set together; Read returns only the first of them.
        target.smoothX1 = target.smoothX2 = v;
        break;
    }
}

const YString kSlotUnstored("~");

} // namespace YModulatorSlotDetail

using namespace YModulatorSlotDetail;

// --- YModulatorSlotParameter ---

void YModulatorSlotParameter::SetNormalized(double x) {
    slot->SetNormalized(index, x);
    NotifyChanged();
}

void YModulatorSlotParameter::PrepareForAudioThreadWrites() {
    slot->PrepareForAudioThreadWrites();
}

bool YModulatorSlotParameter::SetNormalizedChecked(double x) {
    const bool existed = slot->SetNormalizedChecked(index, x);
    NotifyHost(x);
    return existed;
}

double YModulatorSlotParameter::GetNormalized() const {
    return slot->GetNormalized(index);
}
double YModulatorSlotParameter::GetValueNormalized() const {
    return slot->GetCurrentNormalized(index);
}
void YModulatorSlotParameter::SyncCurrentValue() {
    slot->RefreshCache();
}
YString YModulatorSlotParameter::GetNameText(bool) const {
    return slot->GetNameText(index);
}
YString YModulatorSlotParameter::GetText() const {
    return slot->GetText(index);
}
YString YModulatorSlotParameter::NormalizedToText(double x) const {
    return slot->NormalizedToText(index, x);
}
double YModulatorSlotParameter::TextToNormalized(const YString& text) const {
    return slot->TextToNormalized(index, text);
}

// --- YModulatorSlot ---

YModulatorSlot::YModulatorSlot(int32_t maxPoints, int32_t automatablePoints) noexcept
    : maxPoints(std::clamp(maxPoints, 1, kMaxPoints)), automatablePoints(std::max(automatablePoints, 0)) {}

YModulatorSlot::~YModulatorSlot() = default;

void YModulatorSlot::Setup(YEnvelope& newCurve, const YString& newName, bool acm) {
    curve = &newCurve;
    name = newName;
    if (!connected) {
        curve->OnPointChanged.ConnectHandler(this, &YModulatorSlot::OnCurveChanged);
        connected = true;
    }
    // The curve and name must be in place by now: UpdateParameters decides from the curve whether
    // parameters exist.
    UpdateParameters(acm);
}

bool YModulatorSlot::UpdateParameters(bool acm) {
    acmOn = acm;
    if (curve && (curve->assignable || acm)) {
        // Existing parameters are kept and only get their names, version and options again, so
        // pointers given to a host table stay good while the curve remains assignable.
        if (parameters.empty()) {
            parameters.reserve(size_t(4 * maxPoints));
            for (int32_t k = 0; k < 4 * maxPoints; ++k)
                parameters.push_back(std::make_unique<YModulatorSlotParameter>(*this, k));
        }
        for (auto& p : parameters) {
            p->SetNames(nullptr, GetNameText(p->GetIndex()), kSlotUnstored, YString());
            p->SetVersion(version);
            // Indices count attributes, hence the factor 4: with 5 automatable points, indices 0
            // to 19 qualify and index 20, the sixth point's X, does not.
            p->SetOption(YParameterFlags::kAutomatable, automatable && p->GetIndex() < 4 * automatablePoints);
        }
        return true;
    }
    // The result tells the caller whether parameters exist or have just been deleted. False means
    // that there was nothing before and is nothing now.
    if (parameters.empty()) return false;
    parameters.clear();
    return true;
}

void YModulatorSlot::RegisterParameters(YHostParameterTable& table) {
    if (!curve) return;
    // Set even when the slot has no parameters to list, and never cleared here.
    curve->options |= YEnvelope::kAutomatedPoints;
    for (auto& p : parameters)
        table.RegisterParameter(p.get(), name, version, p->HasOption(YParameterFlags::kAutomatable) ? 1 : 0,
                                true);
}

void YModulatorSlot::SetNormalized(int32_t k, double v) noexcept {
    if (!HasParameter(k) || !curve) return;
    CurveLock hold(*curve, 1);
    if (!hold.Held()) return;
    const int32_t i = k / 4;
    // The slot may have more parameters than the curve has points, so an index can be valid while
    // its point is absent; such a write is ignored. The second test bounds the access to the
    // cache.
    if (i < curve->GetPointCount() && i < kMaxPoints) {
        Write(*curve, curve->GetCachedPoint(i), i, k % 4, v);
        curve->BumpChangeCounter();
    }
}

// Returns true when the point exists, even if its flags made Write leave the value as it was.
bool YModulatorSlot::SetNormalizedChecked(int32_t k, double v) {
    if (!HasParameter(k) || !curve) return false;
    {
        // The inner block ends the lock before the change record is posted. An early return from
        // it posts nothing.
        CurveLock hold(*curve, 1);
        const int32_t i = k / 4;
        if (!hold.Held() || i >= curve->GetPointCount()) return false;
        Write(*curve, curve->GetPoint(i), i, k % 4, v);
        // With a deferred refresh both the cache and the counter stay untouched, yet the change
        // record is still posted.
        if (!(curve->options & YEnvelope::kDeferCacheRefresh)) {
            curve->RefreshCache();
            curve->BumpChangeCounter();
        }
    }
    YEnvelopeChangeRecord record;
    record.envelope = curve;
    curve->OnChangedPosted.PostUnlessPending(record);
    return true;
}

double YModulatorSlot::GetNormalized(int32_t k) const noexcept {
    if (!HasParameter(k) || !curve) return 0;
    // Takes no lock. HasParameter alone bounds the index, since at most kMaxPoints points get
    // parameters and the cache has room for as many.
    return Read(*curve, curve->GetCachedPoint(k / 4), k % 4);
}

double YModulatorSlot::GetCurrentNormalized(int32_t k) const {
    if (!HasParameter(k) || !curve) return 0;
    CurveLock hold(*curve, 0);
    const int32_t i = k / 4;
    if (!hold.Held() || i >= curve->GetPointCount()) return 0;
    return Read(*curve, curve->GetPoint(i), k % 4);
}

void YModulatorSlot::RefreshCache() noexcept {
    if (curve) curve->RefreshCache();
}

YString YModulatorSlot::GetNameText(int32_t k) const {
    // A negative index would give a negative remainder and read before the start of the attribute
    // table in PointName.
    if (k < 0) return YString();
    // Every table rebuild asks for each point's names: those of the cached
    // points are made once, and a copy of a short text allocates nothing.
    // Never destroyed, as the library's other globals: a host may release an
    // instance late.
    static const auto* const names = [] {
        auto* made = new std::array<YString, 4 * kMaxPoints>;
        for (int32_t n = 0; n < 4 * kMaxPoints; ++n) (*made)[size_t(n)] = PointName(n);
        return made;
    }();
    return k < 4 * kMaxPoints ? (*names)[size_t(k)] : PointName(k);
}

YString YModulatorSlot::GetText(int32_t k) const {
    if (!HasParameter(k) || !curve) return YString();
    CurveLock hold(*curve, 0);
    const int32_t i = k / 4;
    if (!hold.Held() || i >= curve->GetPointCount()) return YString();
    const YEnvelopePoint& p = curve->GetPoint(i);
    switch (k % 4) {
    case kCurvature:
        // Curvature is shown signed, so a stored -0.5 gives the text for -0.5 although its
        // normalized value is 0.25.
        return FormatPercent(p.c);
    case kSmoothness:
        return FormatPercent(p.smoothX1);
    default:
        return FormatPercent(Read(*curve, p, k % 4));
    }
}

YString YModulatorSlot::NormalizedToText(int32_t k, double v) const {
    if (!HasParameter(k)) return YString();
    // Works from v alone and needs neither curve nor lock, so a value can be shown for a point
    // that does not exist yet.
    return FormatPercent(k % 4 == kCurvature ? 2 * v - 1 : v);
}

double YModulatorSlot::TextToNormalized(int32_t k, const YString& text) const {
    if (!HasParameter(k)) return 0;
    const double p = text.ToReal();
    // Undoes the percent texts: "-50" as curvature gives -50 * 0.005 + 0.5 = 0.25, and "50" as Y
    // gives 0.5. Nothing is clamped here; Write does that when the value is set.
    return k % 4 == kCurvature ? p * 0.005 + 0.5 : p * 0.01;
}

void YModulatorSlot::RefreshCacheLocked() {
    CurveLock hold(*curve, 1);
    if (!hold.Held()) return;
    curve->RefreshCache();
    curve->BumpChangeCounter();
}

void YModulatorSlot::OnCurveChanged(YEnvelopePointChangeRecord* record) {
    if (!curve) return;
    if (parameters.empty()) {
        RefreshCacheLocked();
        return;
    }
    // A missing record or a negative point index means that the whole curve may have changed.
    const int32_t i = record ? record->pointIndex : -1;
    auto refresh = [&](int32_t point) {
        for (int32_t a = 0; a < 4; ++a) parameters[size_t(4 * point + a)]->SetState(true, false, true);
    };
    if (i < 0) {
        // Bounded both ways: points past maxPoints have no parameters, and parameters past the
        // point count have no point.
        const int32_t n = std::min(maxPoints, curve->GetPointCount());
        for (int32_t point = 0; point < n; ++point) refresh(point);
    } else if (4 * i < GetParameterCount()) {
        // Skipped for a point beyond the slot's parameters: with maxPoints 8 there are 32
        // parameters, and point index 8 would start at 32.
        refresh(i);
    }
    if (!(curve->options & YEnvelope::kDeferCacheRefresh)) RefreshCacheLocked();
}

// --- YGeneratorModulatorSlot ---

void YGeneratorModulatorSlot::SetNormalized(int32_t k, double v) noexcept {
    YModulatorSlot::SetNormalized(k, v);
    // Marked after the base class has written, and also when that write was dropped.
    if (generator) YMarkGenerator(*generator, false);
}

void YGeneratorModulatorSlot::PrepareForAudioThreadWrites() {
    if (generator) generator->MakeLive();
}
