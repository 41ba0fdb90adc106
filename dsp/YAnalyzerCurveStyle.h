#pragma once
#include <cstdint>

#include "core/YKeywordTable.h"

struct YXMLStore;

// The look of one analyzer curve, stored in the curve's settings item: keys
// equal to their defaults are not written, missing keys load the defaults.
// Threads: the thread that stores the owner's settings.
struct YAnalyzerCurveStyle {
    // Writes or reads "Fill", "Line" (held to 0..1), "LineWidth" (1..64),
    // the three flags and the two colours.
    void Store(YXMLStore& store);

    float fill = 1.0f;
    float line = 1.0f;
    int32_t lineWidth = 1;
    bool peaks = false;
    bool showColorValues = false;
    bool showColorValuesFill = false;
    uint32_t color0 = 0;
    uint32_t color1 = 0;
    uint32_t defaultColor0 = 0;
    uint32_t defaultColor1 = 0;
};

// Display spectra have this many points.
constexpr int32_t kDisplaySpectrumPoints = 1024;

// Writes the 1024 values as the item's own value (4096 bytes, little-endian
// floats) or reads them back; another length of 4 bytes or more is stretched
// to 1024 points, a shorter one leaves the values alone. Values read that
// are not finite become 0.
void StoreSpectrumValues(float* values, YXMLStore& store);
// Stretches count values (count >= 1) linearly to the 1024 of destination;
// source and destination may be the same array when it holds 1024 values.
void ResampleSpectrumTo1024(float* source, int32_t count, float* destination);
// "Color0" .. "Color4": writing always writes all five; reading leaves a
// colour whose key is missing alone.
void StoreSonogramPalette(uint32_t* colors, YXMLStore& store);
// The window type names, "Rectangular" .. "Kaiser", in type order.
YKeywordTable<9>& GetWindowTypeNames();
