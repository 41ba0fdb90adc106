#pragma once
#include <cstdint>

class YEnvelope;

// Whole-envelope edits of the editors and owners, built on the envelope's
// point interface: scaling and moving every point, stretching the y values,
// the point selection, and the flat-line test.
// Threads: as the envelope's own changes (the caller holds its lock
// exclusively when it is shared).
namespace YEnvelopeEdits {

// Multiply every x (or y) by factor, with withRange the range too; then the
// cache is refreshed and the counter advanced.
void ScaleX(YEnvelope& envelope, double factor, bool withRange);
void ScaleY(YEnvelope& envelope, double factor, bool withRange);
// Moves every point (with withRange the ranges too); refreshes the cache and
// advances the counter.
void Offset(YEnvelope& envelope, double deltaX, double deltaY, bool withRange);
// Stretches the y values to fill the y range (keepFirst: the first point's
// y stays and the rest move with the same factor). Leaves the counter alone.
void NormalizeY(YEnvelope& envelope, bool keepFirst);

int32_t CountSelected(const YEnvelope& envelope) noexcept;
void SelectAll(YEnvelope& envelope) noexcept;
void DeselectAll(YEnvelope& envelope) noexcept;
// Removes the selected points that are neither kFixedX nor kFixedY.
void DeleteSelected(YEnvelope& envelope);

// True when every point lies at y = value (and for no points).
bool IsConstantY(const YEnvelope& envelope, double value) noexcept;

} // namespace YEnvelopeEdits
