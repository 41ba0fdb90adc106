#pragma once
#include <cstdint>

// How the envelope editor shows and edits one envelope: its neutral line,
// units that replace the owner's, grid snapping and the drawing mode. Copied
// with the envelope; all but the neutral line are stored.
// Threads: the UI thread.
struct YEnvelopeView {
    // The neutral line of the editors; not stored.
    double baseY = 0;
    int32_t overrideUnitsX = 0;
    int32_t overrideUnitsY = 0;
    bool snapToGridX = false;
    bool snapToGridY = false;
    bool drawingMode = false;
};
