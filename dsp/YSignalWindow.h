#pragma once
#include <cstdint>

#include "dsp/YFloatArray.h"

// One analysis or design window: its values and the sum and power the frame
// processors scale by. The analyzer names the types in this order.
// Threads: no lock; Fill and Update run on the set-up path, the values are
// read on the audio thread.
class YSignalWindow {
public:
    enum Type : int32_t {
        kRectangular = 0,
        kHamming = 1,
        kHann = 2,
        kBlackman = 3,
        kCosine = 4,
        kLanczos = 5,
        kBartlett = 6,
        kGauss = 7,
        kKaiser = 8,
    };

    // Rebuilds the window for length n; with complementary set the first half
    // becomes one minus the second, so overlapped halves add up to one.
    // Throws YException "Unknown signal window type." for a type above 8 (the
    // type, length and count are kept, the values not filled).
    void Fill(int32_t n, int32_t type, bool complementary);
    // Fill, only when the type or the length differs from the stored ones.
    void Update(int32_t n, int32_t type, bool complementary);

    YFloatArray values;
    int32_t windowType = kHann;
    int32_t length = 0;
    float windowSum = 0.0f;
    float windowPower = 0.0f;
    // Stop-band attenuation in dB the Kaiser window is built for.
    double attenuation = 170.0;
};

// The modified Bessel function of the first kind, order 0, from its series
// (at most 25 terms, stopping once a term is below 1e-8 of the sum).
double BesselI0(double x);

// The two gains of crossfade law 0..7 at position x (0..1): a for the signal
// faded in, b for the one faded out. Another law leaves both untouched.
void ComputeCrossfadeGains(int32_t law, double x, float& a, float& b);
