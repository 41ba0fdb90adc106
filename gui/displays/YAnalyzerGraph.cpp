/*
 * Carries a spectrum from its source to display levels, and picks how those levels are read for
 * the current zoom. UpdateSpectrum fetches, weights, optionally decays and runs the display chain;
 * normalizing and ComputeLevels are separate calls. NormalizeSpectrum scales the linear spectrum,
 * so it has to run before ComputeLevels to show in the levels. ChooseSampler sets the function and
 * half width that Sample then uses on those levels.
 */
#include "gui/displays/YAnalyzerGraph.h"

#include <algorithm>
#include <cmath>

#include "dsp/YSpectrumAnalyzerCore.h"

YAnalyzerGraph::YAnalyzerGraph() {
    colourIndex = 1;
    ownColour = 0x00FFFFFFu;
    alphaFactor = 1.0f;
    flags = kDefaultFlags;
}

void YAnalyzerGraph::ApplyDisplayChain() {
    YAnalyzerDisplayView::ApplyDisplayChain(spectrum);
}

void YAnalyzerGraph::NormalizeSpectrum() {
    const bool norm = GetNormalize();
    // A null normalizeAbove0 counts as on, unlike a null normalize, which counts as off.
    const bool above = normalizeAbove0 ? *normalizeAbove0 : true;
    if (!norm && !above) return;
    float reference = 0;
    if (peakMax && (!usePeakMax || *usePeakMax))
        reference = std::isfinite(*peakMax) ? *peakMax : 0.0f;
    else
        reference = FiniteMaximum(spectrum, kPoints);
    if (norm || (above && reference > 1.0f)) {
        // Reference 4 gives k 0.25 and, with normalize on, 0.5 gives 2. The lower limit of 1e-4
        // keeps a silent spectrum from dividing by zero and holds k to 10000.
        const float k = float(1.0 / std::max(double(reference), 1e-4));
        for (float& v : spectrum) v *= k;
    }
}

float YAnalyzerGraph::UpdateSpectrum() {
    if (decay) {
        float local[kPoints] = {};
        GetSpectrum(local);
        if (analyzer) analyzer->ApplyPrefilter(local);
        // A broken decay shows each spectrum alone.
        const double d = std::isfinite(*decay) ? std::clamp(*decay, 0.0, 1.0) : 0.0;
        // A decay of 0.25 keeps half of the sum per update: a steady input of 1 reads 1, 1.5, 1.75
        // and tends to 2.
        const float k = float(std::sqrt(d));
        for (int32_t i = 0; i < kPoints; ++i) {
            float v = decayed[i] * k + local[i];
            // A non-finite frame must not stay in the sum for ever.
            if (!std::isfinite(v)) v = 0;
            // The sum is stored before the chain runs on spectrum, so tilt and gain do not build
            // up from update to update.
            decayed[i] = v;
            spectrum[i] = v;
        }
    } else {
        GetSpectrum(spectrum);
        if (analyzer) analyzer->ApplyPrefilter(spectrum);
    }
    ApplyDisplayChain();
    return FiniteMaximum(spectrum, kPoints);
}

double YAnalyzerGraph::GetFloordB() const noexcept {
    if (!analyzer) return kDefaultFloordB;
    const double f = analyzer->floordB;
    // ComputeLevels divides by this value, so a floor at or close to 0 is refused along with a
    // positive one.
    return std::isfinite(f) && f < -1e-3 ? f : kDefaultFloordB;
}

void YAnalyzerGraph::ComputeLevels() {
    std::copy(std::begin(spectrum), std::end(spectrum), levels);
    ConvertToDecibels(levels, kPoints);
    const float f = float(GetFloordB());
    // Maps the floor to 0 and 0 dB to 1: with a floor of -80, k is 0.0125 and -20 dB gives 60 *
    // 0.0125 = 0.75.
    const float k = -1.0f / f;
    for (float& v : levels) {
        const float l = (v - f) * k;
        // NaN fails both tests and becomes 0.
        v = l > 0.0f ? (l < 1.0f ? l : 1.0f) : 0.0f;
    }
}

void YAnalyzerGraph::ChooseSampler(double span, int64_t width) noexcept {
    // Spectrum points per pixel. With span 1, a width of 1024 gives 1 and interpolates, 512 gives
    // 2 and takes the larger of a pair, so narrow peaks are not skipped between pixels.
    const double p = width > 0 && std::isfinite(span) ? span * 1024.0 / double(width) : 0.0;
    samplerOffset = 0;
    if (p <= 1.0) {
        sampler = SampleSpectrumLinear;
        samplerHalfWidth = -1;
    } else if (p <= 3.0) {
        sampler = SampleSpectrumPair;
        samplerHalfWidth = 0;
    } else {
        sampler = SampleSpectrumSpan;
        // The limit keeps the cast in range and still reaches across the whole array. At p 5.12
        // the half width is 2, so five bins are searched.
        samplerHalfWidth = int32_t(std::min(p, 2048.0)) / 2;
    }
}

uint32_t BlendPalette(const uint32_t* colours, double level) noexcept {
    const double w = std::isfinite(level) ? std::clamp(level * 5.0, 0.0, 4.0) : 0.0;
    // At most 3, so that j + 1 stays within five colours. Level 0.5 gives w 2.5, j 2 and f 128;
    // from level 0.8 up the last colour shows unmixed.
    const int32_t j = std::min(int32_t(w), 3);
    const int32_t f = int32_t(std::nearbyint(float((w - j) * 255.0)));
    // The ends return the colour itself, because the shift by 8 divides by 256 and would darken
    // it: 255 * 255 >> 8 is 254.
    if (f <= 0) return colours[j];
    if (f >= 255) return colours[j + 1];
    const uint32_t c0 = colours[j], c1 = colours[j + 1];
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
        result |= ((b * uint32_t(f) + a * uint32_t(255 - f)) >> 8) << shift;
    }
    return result;
}
