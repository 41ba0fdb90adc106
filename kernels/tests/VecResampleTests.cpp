#include "kernels/VecResample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecResampleTestsDetail {

using YKernels::Build;

// The builds of the resampling read, the tilt and their direct routines.
struct Kernels {
    const char* name;
    Build build;
    decltype(&YKernels::Sse2::VecResampleRead) resampleRead;
    decltype(&YKernels::Sse2::VecDecibelToGain) decibelToGain;
    decltype(&YKernels::Sse2::VecReadAtPositions) readAtPositions;
    decltype(&YKernels::Sse2::VecPowScaleChunk) powScaleChunk;
};

#define VEC_RESAMPLE_BUILD(build, ns)                                                                        \
    Kernels {                                                                                                \
        KernelBuildName(build), build, &YKernels::ns::VecResampleRead, &YKernels::ns::VecDecibelToGain,      \
            &YKernels::ns::VecReadAtPositions, &YKernels::ns::VecPowScaleChunk                               \
    }

// Runs body with the builds of each build this processor can run.
template <typename Body> void ForEachBuild(Body body) {
    ForEachKernelBuild([&](Build build) {
        body(build == Build::Avx512 ? VEC_RESAMPLE_BUILD(build, Avx512)
             : build == Build::Avx2 ? VEC_RESAMPLE_BUILD(build, Avx2)
                                    : VEC_RESAMPLE_BUILD(build, Sse2));
    });
}

constexpr double kOne = 4294967296.0; // one sample in 32.32 fixed point
constexpr float kGuard = -777.25f;
constexpr int kGuardCount = 8;

// A destination with guard values on both sides, to catch stray writes.
class Guarded {
public:
    explicit Guarded(int count) : values(std::max(count, 0) + 2 * kGuardCount, kGuard) {}
    float* data() { return values.data() + kGuardCount; }
    float operator[](int i) const { return values[kGuardCount + i]; }
    bool GuardsIntact() const {
        for (int i = 0; i < kGuardCount; ++i)
            if (values[i] != kGuard || values[values.size() - 1 - i] != kGuard) return false;
        return true;
    }
    bool Untouched() const {
        return std::all_of(values.begin(), values.end(), [](float v) { return v == kGuard; });
    }

private:
    std::vector<float> values;
};

// A source of exactly sourceLength samples plus the padding the kernel may
// read, allocated to the sample, so that the address sanitizer catches any
// read beyond it. source()[-1] is the front padding.
class PaddedSource {
public:
    explicit PaddedSource(const std::vector<float>& withPadding) : samples(withPadding) {}
    static PaddedSource Random(int sourceLength, uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<float> samples(sourceLength + kResamplePaddingBefore + kResamplePaddingAfter);
        for (float& s : samples) s = value(random);
        return PaddedSource(samples);
    }
    const float* source() const { return samples.data() + kResamplePaddingBefore; }
    int length() const { return int(samples.size()) - kResamplePaddingBefore - kResamplePaddingAfter; }
    // Sample k of the source, k from -1 to length + 1.
    double at(int64_t k) const { return samples[k + kResamplePaddingBefore]; }

private:
    std::vector<float> samples;
};

double CatmullRom(double s0, double s1, double s2, double s3, double f) {
    const double c1 = (s2 - s0) / 2, c2 = s0 - 2.5 * s1 + 2 * s2 - 0.5 * s3;
    const double c3 = (s3 - s0) / 2 + 1.5 * (s1 - s2);
    return s1 + f * (c1 + f * (c2 + f * c3));
}

double ReadAt(const PaddedSource& s, int64_t position) {
    const int64_t k = position >> 32;
    const double f = double(uint32_t(position)) / kOne;
    return CatmullRom(s.at(k - 1), s.at(k), s.at(k + 1), s.at(k + 2), f);
}

// The resampling read in double: positions in 32.32 fixed point, each counted
// while its successor stays within the length.
std::vector<double> ReferenceRead(const PaddedSource& s, int count, double start, double step) {
    std::vector<double> out(count, 0.0);
    const int64_t fixedStep = int64_t(step * kOne), limit = int64_t(s.length() * kOne);
    int64_t position = int64_t(start * kOne);
    for (int i = 0; i < count && position + fixedStep <= limit && position < limit; ++i) {
        out[i] = ReadAt(s, position);
        position += fixedStep;
    }
    return out;
}

TEST(VecResampleTests, IndexRampCountsPositionsWhoseSuccessorStaysWithinTheLimit) {
    const int64_t one = int64_t(1) << 32;
    struct Case {
        int count;
        int64_t start, step, limit;
        int valid;
        int64_t next;
        int written;
    };
    const Case cases[] = {
        {5, 0, one, 3 * one, 3, 4 * one, 4},                   // the fourth position is written, not counted
        {4, one / 2, one / 4, 100 * one, 4, one / 2 + one, 4}, // never stops
        {3, 5 * one, one, 2 * one, 0, 6 * one, 1},             // starts past the limit
        {0, 7, 1, 100, 0, 7, 0},
        {-3, 7, 1, 100, -3, 7, 0},
        // An overflowing position passes every limit.
        {4, INT64_MAX - one, 2 * one, INT64_MAX, 0, 0, 1},
        // Long ramps, stopping inside a later run of positions or never.
        {200, -57 * one, one, INT64_MAX - 60 * one, 200, 143 * one, 200},
        {200, 0, one, 150 * one, 150, 151 * one, 151},
        {200, 0, one, 200 * one, 200, 200 * one, 200},
        {130, 0, -one, 0, 130, -130 * one, 130},
        {130, one, -one / 2, 0, 0, one / 2, 1},
        {300, INT64_MAX - 150 * one, one, INT64_MAX, 150, 0, 151},
    };
    for (auto* ramp : {&YKernels::Sse2::VecIndexRamp, VecIndexRamp.Get()}) {
        for (const Case& c : cases) {
            std::vector<int64_t> positions(std::max(c.count, 0) + 8, -1);
            int valid = 12345;
            const int64_t next = ramp(positions.data(), c.count, c.start, c.step, c.limit, &valid);
            EXPECT_EQ(valid, c.valid) << c.count << " " << c.start;
            if (c.next != 0) {
                EXPECT_EQ(next, c.next) << c.count << " " << c.start;
            }
            for (int i = 0; i < int(positions.size()); ++i)
                EXPECT_EQ(positions[i], i < c.written ? c.start + i * c.step : -1) << c.count << " at " << i;
        }
    }
    // Every level runs the one build.
    EXPECT_EQ(VecIndexRamp.Get(), &YKernels::Sse2::VecIndexRamp);
}

TEST(VecResampleTests, ResampleReadInterpolatesAndZeroesPastTheLimit) {
    struct Case {
        int count, sourceLength;
        double start, step;
    };
    const Case cases[] = {
        {67, 100, 0.0, 1.0},
        {67, 40, 0.0, 1.0},
        {17, 100, 3.25, 0.5},
        {100, 300, 0.0, 0.37},
        {67, 50, 1.5, 0.999},
        {33, 100, 0.1, 1.73},
        {1, 10, 0.75, 2.0},
        {3, 10, 8.5, 0.25},
        {40, 30, 20.0, 0.75},
        {9, 5, 4.0, 0.0},
        {9, 5, 4.5, 0.0},
        {9, 5, 5.0, 0.0},
        {12, 20, 0.0, 1.0 + 1.0 / 1024},
        {3000, 1200, 0.5, 0.37},
    };
    ForEachBuild([&](const Kernels& k) {
        for (const Case& c : cases) {
            const PaddedSource source = PaddedSource::Random(c.sourceLength, c.count + c.sourceLength);
            const std::vector<double> expected = ReferenceRead(source, c.count, c.start, c.step);
            Guarded out(c.count);
            k.resampleRead(out.data(), c.count, source.source(), c.sourceLength, c.start, c.step);
            for (int i = 0; i < c.count; ++i)
                EXPECT_NEAR(out[i], expected[i], 2e-6) << k.name << " count " << c.count << " start "
                                                       << c.start << " step " << c.step << " at " << i;
            EXPECT_TRUE(out.GuardsIntact()) << k.name << c.count;
        }
    });
}

TEST(VecResampleTests, ResampleReadAtWholeAndHalfSamples) {
    ForEachBuild([&](const Kernels& k) {
        const PaddedSource source = PaddedSource::Random(80, 3);
        // Step 1 copies the source exactly (f = 0 gives the sample at k),
        // up to the last position whose successor stays within the length.
        Guarded copy(90);
        k.resampleRead(copy.data(), 90, source.source(), 80, 0.0, 1.0);
        for (int i = 0; i < 80; ++i) EXPECT_EQ(copy[i], source.source()[i]) << k.name << " at " << i;
        for (int i = 80; i < 90; ++i) EXPECT_EQ(copy[i], 0.0f) << k.name << " at " << i;

        // Step 0.5 gives every sample and the Catmull-Rom midpoints.
        Guarded half(67);
        k.resampleRead(half.data(), 67, source.source(), 80, 0.0, 0.5);
        for (int i = 0; i < 67; ++i) {
            const int s = i / 2;
            if (i % 2 == 0) {
                EXPECT_EQ(half[i], source.at(s)) << k.name << " at " << i;
            } else {
                const double mid =
                    (-source.at(s - 1) + 9 * source.at(s) + 9 * source.at(s + 1) - source.at(s + 2)) / 16;
                EXPECT_NEAR(half[i], mid, 1e-6) << k.name << " at " << i;
            }
        }

        // Halfway between samples 0 and 1 of a ramp: the front padding holds
        // the ramp's -1.
        const PaddedSource ramp({-1, 0, 1, 2, 3, 4, 5, 6});
        float out[4] = {9, 9, 9, 9};
        k.resampleRead(out, 4, ramp.source(), ramp.length(), 0.5, 1.0);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], 0.5f + float(i)) << k.name << " at " << i;
    });
}

TEST(VecResampleTests, ResampleReadLeavesNoTraceForCountsOfZeroOrLess) {
    const PaddedSource source = PaddedSource::Random(10, 1);
    ForEachBuild([&](const Kernels& k) {
        for (int count : {0, -5}) {
            Guarded out(0);
            k.resampleRead(out.data(), count, source.source(), 10, 0.0, 1.0);
            EXPECT_TRUE(out.Untouched()) << k.name << count;
        }
    });
}

TEST(VecResampleTests, ResampleReadAboveTheStackScratchEqualsTwoShorterReads) {
    ForEachBuild([&](const Kernels& k) {
        const PaddedSource source = PaddedSource::Random(1100, 11);
        // Step 0.5 is exact in 32.32, so the second half starts where the
        // first ends; the last positions run past the limit.
        Guarded whole(2300), first(1150), second(1150);
        k.resampleRead(whole.data(), 2300, source.source(), 1100, 0.0, 0.5);
        k.resampleRead(first.data(), 1150, source.source(), 1100, 0.0, 0.5);
        k.resampleRead(second.data(), 1150, source.source(), 1100, 575.0, 0.5);
        for (int i = 0; i < 1150; ++i) {
            EXPECT_EQ(whole[i], first[i]) << k.name << " at " << i;
            EXPECT_EQ(whole[1150 + i], second[i]) << k.name << " at " << 1150 + i;
        }
        EXPECT_NE(whole[2199], 0.0f) << k.name;
        EXPECT_EQ(whole[2200], 0.0f) << k.name;
        EXPECT_TRUE(whole.GuardsIntact() && first.GuardsIntact() && second.GuardsIntact()) << k.name;
    });
}

TEST(VecResampleTests, ReadAtPositionsGathersWhenPositionsAreNoRun) {
    const PaddedSource source = PaddedSource::Random(200, 5);
    std::mt19937 random(8);
    std::uniform_int_distribution<int64_t> position(0, int64_t(199 * kOne));
    // Random positions without the run shortcut (with it, a group whose
    // last index happens to be its first plus 7 would be read as a run).
    std::vector<int64_t> scattered(67);
    for (int64_t& p : scattered) p = position(random);
    // Indices 10 to 14, then 16 onwards, with the shortcut allowed: the
    // groups around the gap are no run, the later ones are.
    std::vector<int64_t> jump(16);
    for (int i = 0; i < 16; ++i) jump[i] = int64_t((10 + i + (i >= 5 ? 1 : 0)) * kOne) + 12345;

    struct Case {
        const std::vector<int64_t>* positions;
        uint8_t consecutive;
    };
    ForEachBuild([&](const Kernels& k) {
        for (const Case& c : {Case{&scattered, 0}, Case{&jump, 0}, Case{&jump, 1}}) {
            const std::vector<int64_t>& positions = *c.positions;
            const YResampleReader reader{source.source() - 1, c.consecutive};
            const int count = int(positions.size());
            Guarded out(count);
            k.readAtPositions(&reader, out.data(), positions.data(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_NEAR(out[i], ReadAt(source, positions[i]), 2e-6)
                    << k.name << " run shortcut " << int(c.consecutive) << " at " << i;
            EXPECT_TRUE(out.GuardsIntact()) << k.name;
        }
    });
}

TEST(VecResampleTests, DecibelToGainTiltsBySlopePerOctaveAbove20Hz) {
    ForEachBuild([&](const Kernels& k) {
        // Slope 0 leaves every bin as it is.
        std::vector<float> bins(1500);
        for (int i = 0; i < 1500; ++i) bins[i] = 0.5f + float(i % 7);
        std::vector<float> flat(1500);
        k.decibelToGain(flat.data(), bins.data(), 1500, 0.0, 48000.0);
        EXPECT_EQ(flat, bins) << k.name;

        // Rate 48000, 1200 bins: bin 1 lies at 20 Hz, bin 2 an octave above.
        std::vector<float> ones(1200, 1.0f);
        k.decibelToGain(ones.data(), ones.data(), 1200, 6.0, 48000.0);
        EXPECT_EQ(ones[0], 1.0f) << k.name;
        EXPECT_EQ(ones[1], 1.0f) << k.name;
        EXPECT_NEAR(ones[2], std::pow(10.0, 6.0 / 20), 1e-5) << k.name;

        // Rate 40960, 1024 bins: bin k lies at k * 20 Hz, bin 16 four octaves up.
        std::vector<float> tilt(1024, 2.0f);
        k.decibelToGain(tilt.data(), tilt.data(), 1024, 6.0, 40960.0);
        EXPECT_EQ(tilt[1], 2.0f) << k.name;
        EXPECT_NEAR(tilt[16], 2 * std::pow(10.0, 24.0 / 20), 2e-4) << k.name;
    });
}

TEST(VecResampleTests, DecibelToGainMatchesItsFormula) {
    ForEachBuild([&](const Kernels& k) {
        // 1025 and 2500 bins run more than one chunk of factors.
        for (int count : {1, 3, 17, 67, 1025, 2500}) {
            for (double slope : {4.5, -3.0}) {
                std::mt19937 random(count);
                std::uniform_real_distribution<float> value(-2.0f, 2.0f);
                std::vector<float> in(count);
                for (float& v : in) v = value(random);
                Guarded out(count);
                const double rate = 44100.0;
                k.decibelToGain(out.data(), in.data(), count, slope, rate);
                for (int i = 0; i < count; ++i) {
                    const double w = std::max(i * rate / (40.0 * count), 1.0);
                    const double expected = in[i] * std::pow(10.0, slope * std::log2(w) / 20);
                    EXPECT_NEAR(out[i], expected, 2e-6 * std::abs(expected) + 1e-30)
                        << k.name << " count " << count << " slope " << slope << " at " << i;
                }
                EXPECT_TRUE(out.GuardsIntact()) << k.name << count;
                k.decibelToGain(in.data(), in.data(), count, slope, rate);
                for (int i = 0; i < count; ++i) EXPECT_EQ(in[i], out[i]) << k.name << " in place at " << i;
            }
        }
        for (int count : {0, -5}) {
            Guarded out(0);
            k.decibelToGain(out.data(), nullptr, count, 6.0, 48000.0);
            EXPECT_TRUE(out.Untouched()) << k.name << count;
        }
    });
}

TEST(VecResampleTests, PowScaleChunkAgreesWithTheCLibrary) {
    const float infinity = std::numeric_limits<float>::infinity();
    ForEachBuild([&](const Kernels& k) {
        // 23 elements: groups of 16 and 4 in the AVX-512 build, 8, 8 and 4 in
        // the AVX2 build, then three through the C library.
        std::vector<float> w(23), src(23);
        for (int i = 0; i < 23; ++i) {
            w[i] = 0.25f + 1.7f * float(i);
            src[i] = 1.0f - 0.1f * float(i);
        }
        for (float e : {0.8f, -1.3f, 2.5f}) {
            Guarded dst(23);
            k.powScaleChunk(&e, dst.data(), src.data(), w.data(), 23);
            for (int i = 0; i < 23; ++i) {
                const float expected = src[i] * std::exp(e * std::log(std::max(w[i], 1.0f)));
                EXPECT_NEAR(dst[i], expected, 2e-6f * std::abs(expected))
                    << k.name << " e " << e << " at " << i;
            }
            EXPECT_TRUE(dst.GuardsIntact()) << k.name;
        }
        // Powers beyond the float range: e * log(w) reaching 87.3 gives
        // infinity, at or below -87.3 zero; a NaN base counts as 1.
        std::vector<float> big(23, 3.0f);
        big[2] = big[21] = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> ones(23, 1.0f), out(23);
        for (float e : {100.0f, -100.0f}) {
            k.powScaleChunk(&e, out.data(), ones.data(), big.data(), 23);
            for (int i = 0; i < 23; ++i) {
                const float expected = (i == 2 || i == 21) ? 1.0f : (e > 0 ? infinity : 0.0f);
                EXPECT_EQ(out[i], expected) << k.name << " e " << e << " at " << i;
            }
        }
    });
}

TEST(VecResampleTests, PublicPointersRunABuild) {
    const PaddedSource source = PaddedSource::Random(20, 2);
    float out[8];
    VecResampleRead(out, 8, source.source(), 20, 2.0, 1.0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], source.source()[2 + i]);
    float bins[3] = {1, 1, 1};
    VecDecibelToGain(bins, bins, 3, 6.0, 6.0 * 20); // bin i at i * 20 Hz
    EXPECT_NEAR(bins[2], std::pow(10.0, 6.0 / 20), 1e-5);
    const auto chosen = VecResampleRead.Get();
    EXPECT_TRUE(chosen == &YKernels::Sse2::VecResampleRead || chosen == &YKernels::Avx2::VecResampleRead ||
                chosen == &YKernels::Avx512::VecResampleRead);
}

#ifndef NDEBUG
TEST(VecResampleTestsDeathTest, ResampleReadRejectsPositionsBeforeThePadding) {
    const PaddedSource source = PaddedSource::Random(20, 2);
    float out[4];
    EXPECT_DEATH(VecResampleRead(out, 4, source.source(), 20, -1.0, 1.0), "");
    EXPECT_DEATH(VecResampleRead(out, 4, source.source(), 20, 10.0, -1.0), "");
}
#endif

} // namespace VecResampleTestsDetail
