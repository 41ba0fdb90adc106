/*
 * Ties waveform-shape parameters to the generator that renders the shape. Setting a normalized
 * value goes through the base class first, then marks the generator and posts its change event;
 * synchronising the current value makes the generator commit its pending settings, at once or at
 * the end of an open YSyncBatch pass. The stepped variants add snapping to a step, and the custom
 * shape cache keeps its own copy of curve points.
 */
#include "parameters/YShapeParameter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "parameters/YWaveformMorphValue.h"

namespace YShapeParameterDetail {

std::atomic<YShapePositionFormatter> positionFormatter{nullptr};

// The cache's points before the first refresh.
template <size_t... Index>
std::array<YEnvelopePoint, sizeof...(Index)> BlankPoints(std::index_sequence<Index...>) {
    return {((void)Index, YEnvelopePoint(0.0, 0.0))...};
}

} // namespace YShapeParameterDetail

void SetShapePositionFormatter(YShapePositionFormatter formatter) noexcept {
    YShapeParameterDetail::positionFormatter.store(formatter);
}

YString FormatShapePosition(double position) {
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // installs a formatter in between.
    const YShapePositionFormatter formatter = YShapeParameterDetail::positionFormatter.load();
    return formatter ? formatter(position) : YString();
}

void NotifyShapeGenerator(YShapeGeneratorHook* generator) {
    if (!generator) return;
    generator->renderNeeded.store(1, std::memory_order_relaxed);
    generator->tablesRecompute.store(0, std::memory_order_relaxed);
    YShapeChangeRecord record;
    record.generator = generator;
    generator->changeEvent.PostUnlessPending(record);
}

// --- YShapeParameter ---

YShapeParameter::YShapeParameter(const YValueCell<double>& source, double min, double max,
                                 const YSmallString& format)
    : YRangedParameter(source, min, max, format) {}

void YShapeParameter::SetNormalized(double x) {
    YRangedParameter::SetNormalized(x);
    NotifyShapeGenerator(generator);
}

void YShapeParameter::SyncCurrentValue() {
    YRangedParameter::SyncCurrentValue();
    if (generator) generator->CommitPendingInPass();
}

// --- YSteppedParameter ---

YSteppedParameter::YSteppedParameter(const YValueCell<double>& source, double min, double max, double step,
                                     const YSmallString& format)
    : YRangedParameter(source, min, max, format) {
    SetStep(step);
}

void YSteppedParameter::SetStep(double newStep) noexcept {
    // NaN fails the comparison and infinity the second test; a step of 0 is the mark by which
    // Clamp skips snapping.
    if (newStep > 0 && std::isfinite(newStep)) {
        step = newStep;
        reciprocal = 1 / newStep;
    } else {
        step = 0;
        reciprocal = 0;
    }
}

void YSteppedParameter::Clamp() {
    YValue& member = Member();
    double v = member.GetValue();
    if (step > 0 && std::isfinite(v)) {
        // With step 0.25 the reciprocal is 4, so 0.4 becomes floor(1.6 + 0.5) = 2 steps, or 0.5.
        v = std::floor(v * reciprocal + 0.5) * step;
        member.SetValue(v);
    }
    // The range is applied after snapping because rounding can leave it: with step 0.4 and max 1,
    // a value of 1 snaps to 1.2 and is brought back to 1, which is no multiple of the step.
    const double low = member.GetMin(), high = member.GetMax();
    if (v > high)
        member.SetValue(high);
    else if (!(v >= low)) // also a value that is not a number
        member.SetValue(low);
}

YString YSteppedParameter::NormalizedToText(double x) const {
    return YWaveformMorphValue::TextOf(15 * x);
}

// --- YSteppedShapeParameter ---

void YSteppedShapeParameter::SetNormalized(double x) {
    YSteppedParameter::SetNormalized(x);
    NotifyShapeGenerator(generator);
}

void YSteppedShapeParameter::SyncCurrentValue() {
    YSteppedParameter::SyncCurrentValue();
    if (generator) generator->CommitPendingInPass();
}

// --- YCustomShapeCache ---

YCustomShapeCache::YCustomShapeCache()
    : points(YShapeParameterDetail::BlankPoints(std::make_index_sequence<kCapacity>())) {}

void YCustomShapeCache::Refresh(const YEnvelopePoint* const* curvePoints, int32_t count) noexcept {
    if (!curvePoints || count <= 0) return;
    // Entries past the copied ones keep their earlier contents: 5 points replace entries 0 to 4
    // only.
    const int32_t copied = std::min(count, kCapacity);
    for (int32_t i = 0; i < copied; ++i)
        std::memcpy(static_cast<void*>(&points[size_t(i)]), curvePoints[i], sizeof(YEnvelopePoint));
}
