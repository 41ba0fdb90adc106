/*
 * Builds the harmonic levels and phases of a spectrum from ten shaping settings, a seed and, when
 * one is available, an analysed sample. GenerateSpectrum holds the settings to range, mixes seeded
 * random harmonics with the sample's, scales the largest level to 1 and then runs the optional
 * post steps in a fixed order. It reads the seed and the sample without locking, so
 * RenderHarmonicSpectrum takes the lock around it. Randomize changes only the edited settings and
 * the seed; committing and rendering are left to its caller.
 */
#include <algorithm>
#include <cmath>

#include "core/YRandom.h"
#include "plugin/generator/YSignalGenerator.h"

namespace YSignalGeneratorHarmonicsDetail {

constexpr int32_t kCount = YHarmonicSpectrum::kCount;
constexpr double kOn = 1e-5;

// How consonant an interval is, by its semitones above the nearest octave.
constexpr double kConsonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

double Held(double value, double lo, double hi, double fallback) noexcept {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, lo, hi);
}

// The harmonics generator's own sequence, restarted from the seed on every
// render so that the same settings always give the same spectrum.
struct Sequence {
    explicit Sequence(uint64_t seed) noexcept : x(seed * 0xABCDEF12ull * (seed + 1)) {}
    uint64_t Next() noexcept {
        x = x * 214013ull + 2531011ull;
        return x == ~uint64_t(0) ? 0 : x;
    }
    double NextUnit() noexcept { return double(Next()) * 0x1p-64; }
    uint64_t x;
};

// The ten settings, held to their ranges; NaN gives the default.
YHarmonicSpectrum HeldSettings(const YHarmonicSpectrum& s) noexcept {
    const YHarmonicSpectrum d;
    YHarmonicSpectrum h;
    h.harmonicity = Held(s.harmonicity, -1, 1, d.harmonicity);
    h.slope = Held(s.slope, -1, 1, d.slope);
    h.fullness = Held(s.fullness, 0, 1, d.fullness);
    h.fundamentalMinimum = Held(s.fundamentalMinimum, 0, 1, d.fundamentalMinimum);
    h.sampleRatio = Held(s.sampleRatio, 0, 1, d.sampleRatio);
    h.sharpen = Held(s.sharpen, -1, 1, 0);
    h.noise = Held(s.noise, 0, 1, 0);
    h.clean = Held(s.clean, 0, 1, 0);
    h.compress = Held(s.compress, 0, 1, 0);
    h.harmonize = Held(s.harmonize, 0, 1, 0);
    return h;
}

double Weight(double harmonicity, double consonance) noexcept {
    const double h = harmonicity;
    const double c = consonance;
    if (h >= 0.5) return std::pow(c, 8 * h - 3);
    if (h >= 0) return 2 * h * c + 1 - 2 * h;
    if (h > -0.5) return 2 * h * c + 1;
    return std::pow(1 - c, -3 - 8 * h);
}

} // namespace YSignalGeneratorHarmonicsDetail

void YSignalGenerator::RenderHarmonicSpectrum(YHarmonicSpectrum& spectrum) {
    YScopedLock hold(lock);
    GenerateSpectrum(spectrum);
}

namespace YSignalGeneratorHarmonicsDetail {

// The generated spectrum mixed into m and p by share g (the part the
// analysed sample leaves); the fundamental's level is drawn from its least
// level up, each other harmonic's from its consonance, presence and slope.
void MixGenerated(const YHarmonicSpectrum& h, double g, Sequence& random, float* m, float* p) noexcept {
    float generated[kCount];
    generated[0] = float(h.fundamentalMinimum + (1 - h.fundamentalMinimum) * random.NextUnit());
    p[0] = float(p[0] * (1 - g));
    // At fullness 0, t is 1 and presence is 1201u - 1000 held to 0..1, so only draws u above about
    // 0.833 sound; at fullness 1, t is 0 and presence is u itself.
    const double t = std::pow(1 - h.fullness, 10);
    for (int32_t n = 2; n <= kCount; ++n) {
        const int32_t k = n - 1;
        // Both draws are taken for each harmonic whatever the settings, phase first and presence
        // second; another order or a skipped draw would change the spectrum a seed gives.
        p[k] = float(p[k] * (1 - g) + random.NextUnit() * g);
        const double x = 12 * std::log2(double(n));
        const double j = std::nearbyint(x);
        const double d = x - j;
        // Distance from the exact semitone lowers consonance. Harmonic 3, at 19.02 semitones,
        // keeps about 0.8; harmonic 11, at 41.51, is nearly half a semitone off and would fall
        // below 0, where Weight's fractional powers give NaN.
        const double c = std::max(kConsonance[int32_t(j) % 12] - (2 * d) * (2 * d), 0.0);
        const double w = Weight(h.harmonicity, c);
        const double presence = std::clamp(random.NextUnit() * (1 + 1200 * t) - 1000 * t, 0.0, 1.0);
        const double q = (n - 1) / double(kCount);
        const double base = h.slope < 0 ? 1 - q : q;
        // Slope 0 gives exponent 0 and a flat 1. Slope -0.5 gives 2.5, so harmonic 129, where base
        // is 0.5, gets about 0.18; a positive slope favours the high harmonics.
        const double level = std::pow(base, 10 * h.slope * h.slope);
        generated[k] = float(level * presence * w);
    }
    if (std::fabs(g - 1) >= 1e-10) {
        const float keep = float(1 - g);
        const float take = float(g);
        for (int32_t k = 0; k < kCount; ++k) m[k] = m[k] * keep + generated[k] * take;
    } else {
        std::copy(generated, generated + kCount, m);
    }
}

// A gate at threshold c with a knee from 0.9 of it.
void Clean(float c, float* m) noexcept {
    // For c = 0.5 the knee starts at 0.45: 0.475 becomes about 0.25 and 0.5 stays 0.5, so levels
    // do not jump at the threshold.
    const float knee = 0.9f * c;
    for (int32_t k = 0; k < kCount; ++k) {
        if (m[k] < knee)
            m[k] = 0;
        else if (m[k] < c)
            m[k] = (m[k] - knee) * 9.999998f;
    }
}

// Each of the lower 128 harmonics feeds its octaves by b; going down keeps
// a harmonic's own additions from feeding on themselves.
void Harmonize(double b, float* m) noexcept {
    for (int32_t k = 127; k >= 0; --k) {
        double e = m[k];
        int32_t octave = 2 * (k + 1);
        // With b = 0.5, a first harmonic at 1 adds 0.5 to harmonic 2, 0.25 to harmonic 4 and 0.125
        // to harmonic 8, and so on upwards.
        while (e >= kOn) {
            e *= b;
            m[octave - 1] += float(e);
            if (octave > 128) break;
            octave *= 2;
        }
    }
}

// Sharpen, noise, clean, compress and harmonize on the magnitudes m, each
// when on, then m held to 0..1 when any was.
void PostProcess(const YHarmonicSpectrum& h, Sequence& random, float* m) noexcept {
    bool post = false;
    if (std::fabs(h.sharpen) >= 1e-10) {
        const double e = std::pow(4.0, h.sharpen);
        for (int32_t k = 0; k < kCount; ++k) m[k] = float(std::pow(double(m[k]), e));
        post = true;
    }
    if (h.noise > kOn) {
        const float amount = float(h.noise);
        for (int32_t k = 1; k < kCount; ++k) {
            const float offset = float(2 * random.NextUnit() - 1) * amount;
            m[k] = std::clamp(m[k] + offset, 0.0f, 1.0f);
        }
        post = true;
    }
    if (h.clean > kOn) {
        Clean(float(h.clean), m);
        post = true;
    }
    if (h.compress > kOn) {
        // Maps 0 to 0, r to 1 - r and 1 to 1.
        const float r = float(0.5 - 0.499 * h.compress);
        // r runs from near 0.5, which changes little, down to 0.001 at full compress, where a
        // level of 0.001 becomes 0.999. It never reaches 0 or 1, so neither division is by 0.
        for (int32_t k = 0; k < kCount; ++k)
            m[k] = m[k] < r ? m[k] * (1 - r) / r : (m[k] - r) * r / (1 - r) + (1 - r);
        post = true;
    }
    if (h.harmonize > kOn) {
        Harmonize(h.harmonize, m);
        post = true;
    }
    if (post)
        for (int32_t k = 0; k < kCount; ++k) m[k] = std::clamp(m[k], 0.0f, 1.0f);
}

} // namespace YSignalGeneratorHarmonicsDetail

void YSignalGenerator::GenerateSpectrum(YHarmonicSpectrum& spectrum) const noexcept {
    using namespace YSignalGeneratorHarmonicsDetail;
    const YHarmonicSpectrum h = HeldSettings(spectrum);
    float* m = spectrum.magnitudes;
    float* p = spectrum.phases;
    double g = 1;
    if (sampleAnalysis.available) {
        std::copy(std::begin(sampleAnalysis.magnitudes), std::end(sampleAnalysis.magnitudes), m);
        std::copy(std::begin(sampleAnalysis.phases), std::end(sampleAnalysis.phases), p);
        g = 1 - h.sampleRatio;
    }
    // Must come before mixing and scaling: even at g = 1 an infinite phase times 0 would be NaN,
    // and an infinite level would become the largest and wipe out the others.
    for (int32_t k = 0; k < kCount; ++k) {
        if (!std::isfinite(m[k])) m[k] = 0;
        if (!std::isfinite(p[k])) p[k] = 0;
    }

    Sequence random(seed);
    if (std::fabs(g) >= 1e-10) MixGenerated(h, g, random, m, p);

    float largest = 0;
    for (int32_t k = 0; k < kCount; ++k) largest = std::max(largest, m[k]);
    if (largest > 1e-10f)
        for (int32_t k = 0; k < kCount; ++k) m[k] /= largest;

    // Runs after the scaling because the gate threshold and the compress curve expect levels up to
    // 1.
    PostProcess(h, random, m);
}

// An amount of practically 1 draws everything afresh, the seed included. A smaller one shifts each
// setting by a signed draw times the amount and keeps the seed, so the underlying random pattern
// stays.
void YSignalGenerator::Randomize(double amount) {
    using namespace YSignalGeneratorHarmonicsDetail;
    YHarmonicSpectrum& s = editedSpectrum;
    auto unit = [] { return GlobalRandom.NextReal(); };
    auto signedUnit = [] { return GlobalRandom.NextSigned(); };
    if (amount >= 0.9999999999) {
        s.harmonicity = 2 * std::sqrt(unit()) - 1;
        const double u = unit();
        s.slope = 2 * u * u - 1;
        s.fullness = unit();
        s.fundamentalMinimum = std::sqrt(unit());
        const uint64_t drawn = uint64_t(unit() * 4294967296.0);
        {
            // A render regenerating the active spectrum reads the seed.
            YScopedLock hold(lock);
            seed = drawn;
        }
        s.sharpen = unit() > 0.5 ? -1 : signedUnit();
        for (double* v : {&s.noise, &s.clean, &s.compress, &s.harmonize, &s.sampleRatio})
            *v = unit() > 0.5 ? 0 : unit();
        return;
    }
    // std::max would return a NaN amount unchanged, so it is tested apart; NaN and negative
    // amounts move nothing but still hold the settings to range.
    const double a = std::isnan(amount) ? 0 : std::max(amount, 0.0);
    const YHarmonicSpectrum d;
    struct Entry {
        double* value;
        double lo;
        double fallback;
    };
    const Entry entries[] = {{&s.harmonicity, -1, d.harmonicity},
                             {&s.slope, -1, d.slope},
                             {&s.fullness, 0, d.fullness},
                             {&s.fundamentalMinimum, 0, d.fundamentalMinimum},
                             {&s.sharpen, -1, 0},
                             {&s.noise, 0, 0},
                             {&s.clean, 0, 0},
                             {&s.compress, 0, 0},
                             {&s.harmonize, 0, 0},
                             {&s.sampleRatio, 0, d.sampleRatio}};
    for (const Entry& e : entries) {
        // Held before the step so that a NaN setting starts from its default, and after it so that
        // the sum stays in range: 0.95 + 0.1 ends at 1.
        const double step = signedUnit() * a;
        *e.value = Held(Held(*e.value, e.lo, 1, e.fallback) + step, e.lo, 1, e.fallback);
    }
}
