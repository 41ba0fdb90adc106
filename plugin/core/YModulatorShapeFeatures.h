#pragma once

// Which parts of a modulator's waveform shape become parameters: a plug-in
// offers them all unless a product's description says otherwise.
struct YModulatorShapeFeatures {
    bool stepSequencer = true;
    bool customShape = true;
    bool shapeTransformations = true;
    bool shapeHarmonics = true;
    // The 64 harmonic levels and phases (with the harmonics generator).
    bool harmonics = true;

    bool operator==(const YModulatorShapeFeatures&) const = default;
};
