/*
 * Edits a whole envelope in place, walking its points by index through the envelope's own
 * interface. The scaling and moving edits refresh the cache before they advance the counter, so an
 * evaluator that rebuilds for the new count finds the cache already matching the points. The y
 * stretch and the selection changes do neither, which leaves that step to the caller.
 */
#include "parameters/envelope/YEnvelopeEdits.h"

#include <algorithm>
#include <cmath>

#include "parameters/envelope/YEnvelope.h"

namespace YEnvelopeEdits {

void ScaleX(YEnvelope& envelope, double factor, bool withRange) {
    if (withRange) envelope.SetXRange(envelope.GetMinX() * factor, envelope.GetMaxX() * factor);
    for (int32_t i = 0; i < envelope.GetPointCount(); i++) envelope.GetPoint(i).x *= factor;
    envelope.RefreshCache();
    envelope.BumpChangeCounter();
}

void ScaleY(YEnvelope& envelope, double factor, bool withRange) {
    if (withRange) envelope.SetYRange(envelope.GetMinY() * factor, envelope.GetMaxY() * factor);
    for (int32_t i = 0; i < envelope.GetPointCount(); i++) envelope.GetPoint(i).y *= factor;
    envelope.RefreshCache();
    envelope.BumpChangeCounter();
}

void Offset(YEnvelope& envelope, double deltaX, double deltaY, bool withRange) {
    if (withRange) {
        envelope.SetXRange(envelope.GetMinX() + deltaX, envelope.GetMaxX() + deltaX);
        envelope.SetYRange(envelope.GetMinY() + deltaY, envelope.GetMaxY() + deltaY);
    }
    for (int32_t i = 0; i < envelope.GetPointCount(); i++) {
        YEnvelopePoint& point = envelope.GetPoint(i);
        point.x += deltaX;
        point.y += deltaY;
    }
    envelope.RefreshCache();
    envelope.BumpChangeCounter();
}

void NormalizeY(YEnvelope& envelope, bool keepFirst) {
    const int32_t count = envelope.GetPointCount();
    if (count < 2) return;
    double lo = envelope.GetPoint(0).y, hi = envelope.GetPoint(0).y;
    for (int32_t i = 0; i < count; i++) {
        lo = std::min(lo, envelope.GetPoint(i).y);
        hi = std::max(hi, envelope.GetPoint(i).y);
    }
    // A flat curve has no height to stretch and would divide by nearly zero; written as a
    // negation, the test also stops on NaN.
    if (!(lo < hi - 1e-10)) return;
    const double minY = envelope.GetMinY();
    const double scale = (envelope.GetMaxY() - minY) / (hi - lo);
    for (int32_t i = 0; i < count; i++) {
        YEnvelopePoint& point = envelope.GetPoint(i);
        if (keepFirst) {
            if (i > 0) point.y = (point.y + (minY - lo)) * scale;
        } else {
            // With a y range of 0 to 1 and points at 0.2, 0.4 and 0.6, scale is 2.5 and the points
            // land on 0, 0.5 and 1.
            point.y = (point.y - lo) * scale + minY;
        }
    }
}

int32_t CountSelected(const YEnvelope& envelope) noexcept {
    int32_t selected = 0;
    for (int32_t i = 0; i < envelope.GetPointCount(); i++)
        if (envelope.GetPoint(i).flags & YEnvelopePointFlags::kSelected) selected++;
    return selected;
}

void SelectAll(YEnvelope& envelope) noexcept {
    for (int32_t i = 0; i < envelope.GetPointCount(); i++)
        envelope.GetPoint(i).flags |= YEnvelopePointFlags::kSelected;
}

void DeselectAll(YEnvelope& envelope) noexcept {
    for (int32_t i = 0; i < envelope.GetPointCount(); i++)
        envelope.GetPoint(i).flags &= ~YEnvelopePointFlags::kSelected;
}

void DeleteSelected(YEnvelope& envelope) {
    constexpr uint32_t kMask =
        YEnvelopePointFlags::kSelected | YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kFixedY;
    // Runs from the end because a removal shifts the points after it. Flags 0x10 match the mask
    // test, while 0x11 (selected and fixed in x) do not; kLocked is outside the mask and does not
    // keep a point.
    for (int32_t i = envelope.GetPointCount() - 1; i >= 0; i--)
        if ((envelope.GetPoint(i).flags & kMask) == YEnvelopePointFlags::kSelected)
            envelope.RemovePoint(i, false, true);
}

bool IsConstantY(const YEnvelope& envelope, double value) noexcept {
    // The negated test makes a NaN y count as different from value.
    for (int32_t i = 0; i < envelope.GetPointCount(); i++)
        if (!(std::fabs(envelope.GetPoint(i).y - value) < 1e-10)) return false;
    return true;
}

} // namespace YEnvelopeEdits
