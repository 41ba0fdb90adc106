/*
 * Checks the biquad filter kernels against a plain recursion in double precision, with the kernel
 * checks repeated for the builds that ForEachKernelBuild offers. Coefficients come from the small
 * designers, DirectStep and Series compute what the output should be, and Near compares the two
 * with a tolerance that grows with the expected value. Buffers wrapped in Guarded also show writes
 * outside their range. History lives in state records apart from the coefficients, so a test that
 * splits its input over several calls passes the same states on. A section also carries a dirty
 * flag, a block matrix and a merged record, which kernels fill in as they run, so tests that
 * compare two runs build fresh sections for each.
 */
#include "kernels/VecIIR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecIIRTestsDetail {

using YKernels::Build;

// The magnitude at which DirectStep limits an output. The clamp tests expect exactly this value,
// which both float and double hold without rounding.
constexpr double kLimit = 100000.0;
constexpr double kPi = 3.14159265358979323846;

// Divides by a0 and negates the feedback terms, so that the recursion adds all five products. For
// example a0 = 2 and a1 = -1.6 give A1 = 0.8.
YBiquad Section(double b0, double b1, double b2, double a0, double a1, double a2) {
    YBiquad s;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.A1 = -a1 / a0;
    s.A2 = -a2 / a0;
    // New coefficients have no matrix built from them yet. The flag asks a block build to make
    // one, and the kernel lowers it when that is done.
    s.dirty = 1;
    return s;
}

// Low-pass at f cycles per sample.
YBiquad LowPass(double f, double q) {
    // The gain at zero frequency is 1: the b terms sum to 2 - 2c, and so do the a terms, as alpha
    // cancels. A larger q makes alpha smaller and the resonance sharper.
    const double w = 2.0 * kPi * f, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Section((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// Peaking bell at f cycles per sample with a gain in decibels.
YBiquad Peak(double f, double q, double gainDb) {
    // The square root of the linear gain, since the bell's gain at its centre is a * a. For 6 dB,
    // a is about 1.4125 and the centre gain about 1.995.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * kPi * f, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Section(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

// With b0 = 1 and the other terms zero, the output equals the input exactly. Tests can then use
// exact comparison and see clamping or saturation without any filtering mixed in.
YBiquad PassThrough() {
    return Section(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

// A chain of low-passes and bells, different per position.
std::vector<YBiquad> Chain(int count, bool mergeAllowed) {
    // Even positions are low-passes and odd ones bells, with rising frequencies: 0.06, 0.10, 0.12,
    // 0.14 and so on. Since no two neighbours are alike, a kernel that swaps or skips sections
    // gives a different result.
    std::vector<YBiquad> sections;
    for (int k = 0; k < count; ++k)
        sections.push_back(k % 2 == 0 ? LowPass(0.06 + 0.03 * k, 0.8) : Peak(0.08 + 0.02 * k, 1.2, 4.0));
    // Only the first section gets the flag, because that is the one a cascade looks at when
    // deciding to merge. The check on count keeps an empty chain from being indexed.
    if (count > 0) sections[0].mergeAllowed = mergeAllowed;
    return sections;
}

template <typename T> std::vector<T> Random(int count, unsigned seed, double amplitude = 0.5) {
    // The generator is seeded on each call, so the same arguments give the same values and the
    // builds can be compared on identical input.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-amplitude, amplitude);
    std::vector<T> values(count);
    for (T& v : values) v = T(value(random));
    return values;
}

// The plain direct form of one section, one sample.
double DirectStep(const YBiquad& s, YBiquadState& st, double x, bool clamp = true) {
    // Reads the whole history before it is replaced below. A1 and A2 are added because Section has
    // already negated them.
    double y = s.b0 * x + s.b1 * st.x1 + s.b2 * st.x2 + s.A1 * st.y1 + s.A2 * st.y2;
    // Meant for finite sums. std::fmin returns the other operand when one is NaN, so a NaN would
    // leave here as 100000; the NaN checks look at the kernel output directly instead.
    if (clamp) y = std::fmax(-kLimit, std::fmin(kLimit, y));
    // The fields are y1, x1, y2, x2. The new record is complete before it is assigned, so the old
    // y1 and x1 move into y2 and x2. The clamped y is stored, so the limit also acts on the
    // feedback.
    st = YBiquadState{y, x, st.y1, st.x1};
    return y;
}

// The sections one after the other from silence, in double precision.
std::vector<double> Series(const std::vector<YBiquad>& sections, const std::vector<double>& in) {
    // One history per section, starting at zero and kept for the whole input. The result is
    // therefore that of one uninterrupted run, however the kernel's calls are split.
    std::vector<YBiquadState> states(sections.size());
    std::vector<double> out;
    for (double x : in) {
        // x is a copy of the input sample and is overwritten by each section, so the output of one
        // becomes the input of the next. With no sections the sample passes unchanged.
        for (size_t k = 0; k < sections.size(); ++k) x = DirectStep(sections[k], states[k], x);
        out.push_back(x);
    }
    return out;
}

// Each float converts to double exactly, so the reference filters the very values the kernel was
// given.
std::vector<double> Widen(const std::vector<float>& values) {
    return std::vector<double>(values.begin(), values.end());
}

// An array with guard elements on both sides that catch accesses outside it.
template <typename T> class Guarded {
public:
    // Fills everything with the guard value, then lays the values over the middle. Three values
    // give a storage of 19 elements, with data() at index 8.
    explicit Guarded(const std::vector<T>& values) : storage(values.size() + 2 * kGuard, kGuardValue) {
        std::copy(values.begin(), values.end(), storage.begin() + kGuard);
    }
    T* data() { return storage.data() + kGuard; }
    std::vector<T> Values() const { return std::vector<T>(storage.begin() + kGuard, storage.end() - kGuard); }
    // Compares the first eight and the last eight elements, walking inwards from both ends. Only a
    // write can change them; a stray read shows at most through a wrong result.
    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (storage[i] != kGuardValue || storage[storage.size() - 1 - i] != kGuardValue) return false;
        return true;
    }

private:
    // Eight floats are 32 bytes, the width of one AVX2 register, so a full vector written just
    // before or just after the data still lands in storage and is noticed.
    static constexpr int kGuard = 8;
    // Exactly representable in float and double, which the plain comparison in GuardsIntact relies
    // on.
    static constexpr T kGuardValue = T(1234.5);
    std::vector<T> storage;
};

// Equal within tolerance x (1 + |expected|), naming the first mismatch.
template <typename T>
testing::AssertionResult Near(const std::vector<T>& actual, const std::vector<double>& expected,
                              double tolerance) {
    // Must come first, since the loop indexes expected by the size of actual.
    if (actual.size() != expected.size()) return testing::AssertionFailure() << "sizes differ";
    // The comparison is negated so that a NaN, for which it is false, counts as a mismatch. With a
    // tolerance of 1e-6 and an expected value of 3, a difference of up to 4e-6 passes.
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance * (1.0 + std::fabs(expected[i]))))
            return testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " instead of " << expected[i];
    return testing::AssertionSuccess();
}

TEST(VecIIRTests, StageEntryMatchesTheDirectFormAcrossCalls) {
    // Counts that are no multiple of 4 end with one-sample steps in the block
    // builds, which never touch the doubles before the input.
    ForEachKernelBuild([](Build) {
        for (int count : {1, 3, 4, 5, 8, 17, 64, 67}) {
            SCOPED_TRACE(count);
            YBiquad section = Peak(0.1, 2.0, 6.0);
            // Twice count, because the kernel is called twice, each time on one half. The count
            // also serves as the seed.
            const std::vector<double> input = Random<double>(2 * count, count);
            Guarded<double> in(input);
            Guarded<double> out(std::vector<double>(2 * count, 0.0));
            YBiquadState state;
            VecBiquadStageEntry(&section, &state, in.data(), out.data(), count);
            // Continues with the state the first call left. A history stored wrongly at the end of
            // that call would show from element count onwards.
            VecBiquadStageEntry(&section, &state, in.data() + count, out.data() + count, count);
            EXPECT_TRUE(in.GuardsIntact());
            EXPECT_TRUE(out.GuardsIntact());
            EXPECT_EQ(in.Values(), input);
            // The reference runs over both halves at once, so the boundary between the calls must
            // leave no trace beyond rounding.
            EXPECT_TRUE(Near(out.Values(), Series({section}, input), 1e-12));
            YBiquadState expected;
            for (double x : input) DirectStep(section, expected, x);
            EXPECT_NEAR(state.y1, expected.y1, 1e-12);
            EXPECT_NEAR(state.y2, expected.y2, 1e-12);
            // The input history is copied from the samples, so it must match exactly. The outputs
            // above may differ in the last bits, as the block forms add their terms in another
            // order.
            EXPECT_EQ(state.x1, expected.x1);
            EXPECT_EQ(state.x2, expected.x2);
        }
    });
}

TEST(VecIIRTests, ClampsActWhereEachBuildSaysAndKeepNaN) {
    // b0 = 1 passes 1e6 straight on: the block forms and every one-sample step
    // clamp it, the SSE2 pair steps do not.
    ForEachKernelBuild([](Build build) {
        // The baseline build takes two samples at a time without a clamp, and only an odd last
        // sample goes through the clamped single step.
        const bool pairs = build == Build::Baseline;
        for (double level : {1e6, -1e6}) {
            SCOPED_TRACE(level);
            const double clamped = level > 0 ? kLimit : -kLimit;
            YBiquad section = PassThrough();
            YBiquadState state;
            // Five samples are two pairs and a single step in the baseline build, or a group of
            // four and a single step in the block builds.
            std::vector<double> in(5, level), out(5, 0.0);
            VecBiquadStageEntry(&section, &state, in.data(), out.data(), 5);
            // In the baseline build the first four outputs stay at 1e6 and the fifth is 1e5; in
            // the others all five are 1e5. The sign follows level.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], pairs && i < 4 ? level : clamped) << i;
            // The last of five samples is a single step in every build, so the stored output is
            // the limited one.
            EXPECT_EQ(state.y1, clamped);

            YBiquadState floatState;
            // Nine floats again leave one sample over: the baseline build passes the first eight
            // unclamped and limits the ninth.
            std::vector<float> samples(9, float(level));
            VecBiquadStage(&section, &floatState, samples.data(), samples.data(), 9);
            for (int i = 0; i < 9; ++i) EXPECT_EQ(samples[i], float(pairs && i < 8 ? level : clamped)) << i;

            // The cascade's per-sample path clamps in every build.
            std::vector<YBiquad> chain = {PassThrough(), PassThrough()};
            std::vector<YBiquadState> states(2);
            std::vector<float> shortBlock(3, float(level));
            // Three samples stay below the eight at which the cascade begins to work in chunks,
            // and merging is off, so this reaches the plain per-sample path.
            VecIIRCascade(chain.data(), states.data(), 2, shortBlock.data(), shortBlock.data(), 3, false);
            for (float y : shortBlock) EXPECT_EQ(y, float(clamped));
        }
        // A NaN passes every clamp, so that callers can find it in the output
        // and start afresh; a clamp to the limit would hide it in the state.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        YBiquad section = PassThrough();
        YBiquadState state;
        std::vector<double> in(5, nan), out(5, 0.0);
        VecBiquadStageEntry(&section, &state, in.data(), out.data(), 5);
        for (double y : out) EXPECT_TRUE(std::isnan(y));
        std::vector<float> samples(9, float(nan));
        YBiquadState floatState;
        VecBiquadStage(&section, &floatState, samples.data(), samples.data(), 9);
        for (float y : samples) EXPECT_TRUE(std::isnan(y));
        std::vector<YBiquad> chain = {PassThrough(), PassThrough()};
        std::vector<YBiquadState> leftStates(2), rightStates(2);
        // One channel is NaN throughout and the other a harmless constant, so any mixing of the
        // two channels shows up in the right output.
        std::vector<float> left(16, float(nan)), right(16, 0.5f);
        std::vector<YBiquad*> sections = {&chain[0], &chain[1]};
        std::vector<YBiquadState*> lefts = {&leftStates[0], &leftStates[1]},
                                   rights = {&rightStates[0], &rightStates[1]};
        VecIIRCascadeMultiStereo(sections.data(), lefts.data(), rights.data(), 2, left.data(), right.data(),
                                 left.data(), right.data(), 16);
        // The right channel must be exactly 0.5, not merely finite: the sections pass it through,
        // and the NaN next to it may not leak across.
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isnan(left[i])) << i;
            EXPECT_EQ(right[i], 0.5f) << i;
        }
    });
}

TEST(VecIIRTests, StageMatchesTheDirectFormInPlaceAndApart) {
    ForEachKernelBuild([](Build) {
        for (int count : {1, 3, 7, 8, 11, 17, 67, 300, 1000}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << count << (inPlace ? " in place" : " apart"));
                YBiquad section = LowPass(0.05, 3.0);
                // Kept apart from the guarded copy, because the in-place run overwrites that copy
                // and the reference still needs the original samples.
                const std::vector<float> input = Random<float>(count, count);
                Guarded<float> in(input);
                Guarded<float> out(std::vector<float>(count, 0.0f));
                // In place, out is not passed to the kernel at all; its guards are still checked
                // below, which costs nothing and keeps one check for both cases.
                float* destination = inPlace ? in.data() : out.data();
                YBiquadState state;
                VecBiquadStage(&section, &state, in.data(), destination, count);
                EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                const std::vector<float> result = inPlace ? in.Values() : out.Values();
                // The tolerance is far wider than in the double test, since the kernel's results
                // are rounded to float when they are stored.
                EXPECT_TRUE(Near(result, Series({section}, Widen(input)), 1e-6));
            }
        }
    });
}

TEST(VecIIRTests, CountsOfZeroOrLessTouchNothing) {
    ForEachKernelBuild([](Build) {
        for (int count : {0, -1}) {
            YBiquad section = LowPass(0.1, 0.7);
            // Four distinct values, none of them zero, so that a reset, a shift or a stored zero
            // would be visible in the fields compared below.
            YBiquadState state{0.25, 0.5, -0.25, -0.5};
            // Filled with 7 rather than 0, so that clearing the buffer would be noticed as well as
            // filtering it.
            Guarded<float> floats(std::vector<float>(4, 7.0f));
            Guarded<double> doubles(std::vector<double>(4, 7.0));
            Guarded<double> doublesOut(std::vector<double>(4, 7.0));
            VecBiquadStage(&section, &state, floats.data(), floats.data(), count);
            // The count comes back as it was given, so a call with -1 returns -1.
            EXPECT_EQ(VecBiquadFloat(&section, &state, floats.data(), floats.data(), count, 1.0), count);
            VecBiquadStageEntry(&section, &state, doubles.data(), doublesOut.data(), count);
            // With no samples the recursion does not advance, so the starting value 0.75 is
            // returned as the final one.
            EXPECT_EQ(VecOnePoleStage(floats.data(), floats.data(), count, 0.5, 0.5, 0.75), 0.75);
            std::vector<YBiquad> chain = Chain(3, true);
            std::vector<YBiquadState> states(3);
            VecIIRCascade(chain.data(), states.data(), 3, floats.data(), floats.data(), count, true);
            EXPECT_EQ(floats.Values(), std::vector<float>(4, 7.0f));
            EXPECT_EQ(doublesOut.Values(), std::vector<double>(4, 7.0));
            EXPECT_EQ(state.y1, 0.25);
            EXPECT_EQ(state.x2, -0.5);
            // Merging was both asked for and allowed, yet a call with nothing to filter must not
            // create the merged record, as that would also reset the pair's states.
            EXPECT_EQ(chain[0].merged, nullptr);
        }
    });
}

TEST(VecIIRTests, ChangedCoefficientsTakeEffectFromTheNextSample) {
    ForEachKernelBuild([](Build build) {
        const std::vector<float> input = Random<float>(128, 5);
        YBiquad section = LowPass(0.1, 0.7);
        YBiquad changed = Peak(0.2, 1.0, -6.0);
        YBiquadState state;
        std::vector<float> out(128);
        VecBiquadStage(&section, &state, input.data(), out.data(), 64);
        // The baseline build filters a single section straight from its coefficients, so nothing
        // is expected there about the flag or the matrix.
        if (build != Build::Baseline) {
            EXPECT_EQ(section.dirty, 0);
            ASSERT_NE(section.blockMatrix, nullptr);
            // Aligned 256-bit loads need an address that is a multiple of 32 bytes.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(section.blockMatrix) % 32, 0u);
        }
        // The fields are set one by one on purpose. Assigning the whole section would also drop
        // its matrix, and the case here is a section that already has one built from the old
        // coefficients.
        section.b0 = changed.b0;
        section.b1 = changed.b1;
        section.b2 = changed.b2;
        section.A1 = changed.A1;
        section.A2 = changed.A2;
        // Whoever writes coefficients has to raise the flag, since the first call lowered it. The
        // matrix still describes the low-pass at this point.
        section.dirty = 1;
        VecBiquadStage(&section, &state, input.data() + 64, out.data() + 64, 64);
        if (build != Build::Baseline) {
            EXPECT_EQ(section.dirty, 0);
        }

        // One history runs through the change, just as the kernel's state does. Only the
        // coefficients switch at sample 64, so old outputs go on feeding the new recursion.
        YBiquadState reference;
        std::vector<double> expected;
        for (int i = 0; i < 128; ++i)
            expected.push_back(DirectStep(i < 64 ? LowPass(0.1, 0.7) : changed, reference, input[i]));
        EXPECT_TRUE(Near(out, expected, 1e-6));
    });
}

TEST(VecIIRTests, BlockMatricesHoldTheRecursionOverFourSamples) {
    // Entry (r, j): output r of the recursion run over one group when column
    // j's quantity is 1 and every other is 0.
    const YBiquad a = Peak(0.1, 2.0, 6.0), b = LowPass(0.2, 0.9);
    // Calls the two matrix builders by their own names instead of through the chosen build, so the
    // SSE2 one is tested too, although its filter loop does without a matrix.
    for (Build build : {Build::Baseline, Build::Avx2}) {
        // A build the processor lacks has to be skipped, as its instructions could not be
        // executed.
        if (!YKernels::CanRun(build)) continue;
        SCOPED_TRACE(KernelBuildName(build));
        YBiquad section = a;
        (build == Build::Avx2 ? YKernels::Avx2::VecBiquadBlockMatrix
                              : YKernels::Sse2::VecBiquadBlockMatrix)(&section);
        EXPECT_EQ(section.dirty, 0);
        ASSERT_NE(section.blockMatrix, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(section.blockMatrix) % 32, 0u);
        // Six columns of four rows, stored column after column, so entry (r, j) lies at 4 * j + r
        // and the matrix has 24 entries.
        for (int j = 0; j < 6; ++j) {
            // Columns y[n-2], y[n-1], p0..p3 of the all-pole recursion.
            double y[6] = {j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0};
            for (int r = 0; r < 4; ++r) {
                // Row r uses the two outputs before it, some of which are rows just computed. For
                // j = 1 the first rows are A1 and then A1 * A1 + A2; for j = 2 they are 1 and then
                // A1.
                y[r + 2] = (j == r + 2 ? 1.0 : 0.0) + a.A1 * y[r + 1] + a.A2 * y[r];
                EXPECT_NEAR(section.blockMatrix[4 * j + r], y[r + 2], 1e-14) << j << ", " << r;
            }
        }
    }
    ForEachKernelBuild([&](Build) {
        // Zeroed first, so that the merge starts from a record with no matrix.
        YFourthOrderSection merged{};
        VecMergeBiquads(&merged, &a, &b);
        // Merging computes coefficients only. The matrix is a separate step, which is why the flag
        // is up here and down after the next call.
        EXPECT_EQ(merged.dirty, 1);
        VecFourthOrderBlockMatrix(&merged);
        EXPECT_EQ(merged.dirty, 0);
        ASSERT_NE(merged.blockMatrix, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(merged.blockMatrix) % 32, 0u);
        const double bs[5] = {merged.b0, merged.b1, merged.b2, merged.b3, merged.b4};
        const double as[4] = {merged.A1, merged.A2, merged.A3, merged.A4};
        // Twelve columns of four rows, 48 entries, again stored column after column.
        for (int j = 0; j < 12; ++j) {
            // x and y over times -4 .. 3; columns x[n-1] .. x[n-4], x0 .. x3, y[n-1] .. y[n-4].
            double x[8] = {}, y[8] = {};
            // Time t is held at index t + 4. Column 0 thus sets x[3], time -1; column 3 sets x[0],
            // time -4; column 4 sets x[4], time 0; and column 8 sets y[3], time -1.
            if (j < 4)
                x[3 - j] = 1.0;
            else if (j < 8)
                x[j] = 1.0;
            else
                y[3 - (j - 8)] = 1.0;
            // The rows must be computed in order, since each output feeds the later ones. For
            // column 0, row 0 is b1 and row 1 is b2 + A1 * b1.
            for (int r = 0; r < 4; ++r) {
                double sum = 0.0;
                for (int k = 0; k <= 4; ++k) sum += bs[k] * x[4 + r - k];
                for (int k = 1; k <= 4; ++k) sum += as[k - 1] * y[4 + r - k];
                y[4 + r] = sum;
                EXPECT_NEAR(merged.blockMatrix[4 * j + r], sum, 1e-13) << j << ", " << r;
            }
        }
    });
}

TEST(VecIIRTests, MergedSectionMatchesTheTwoSectionsInSeries) {
    ForEachKernelBuild([](Build build) {
        const YBiquad a = Peak(0.1, 2.0, 6.0), b = LowPass(0.2, 0.9);
        // The first three are whole groups of four; 5, 7 and 67 leave one or three samples over,
        // in the first call and again in the second.
        for (int count : {4, 8, 256, 5, 7, 67}) {
            SCOPED_TRACE(count);
            YFourthOrderSection merged{};
            VecMergeBiquads(&merged, &a, &b);
            const std::vector<double> input = Random<double>(2 * count, 11);
            Guarded<double> data(input);
            YFourthOrderState history;
            // Filters the doubles in place and keeps its own history of four inputs and four
            // outputs, which the second call picks up.
            VecFourthOrderSection(&merged, &history, data.data(), count);
            VecFourthOrderSection(&merged, &history, data.data() + count, count);
            EXPECT_TRUE(data.GuardsIntact());
            const std::vector<double> expected = Series({a, b}, input);
            EXPECT_TRUE(Near(data.Values(), expected, 1e-10));
            // The baseline build works from the coefficients and never builds the matrix, so the
            // flag that the merge raised stays up.
            EXPECT_EQ(merged.dirty, build == Build::Baseline ? 1 : 0);
            EXPECT_EQ(history.x1, input.back());
            // The oldest input kept is the fourth from the end. The shortest input here has eight
            // samples, so the index is valid.
            EXPECT_EQ(history.x4, input[input.size() - 4]);
            EXPECT_NEAR(history.y1, expected.back(), 1e-10);
            EXPECT_NEAR(history.y4, expected[expected.size() - 4], 1e-10);
        }
    });
}

TEST(VecIIRTests, FourthOrderSectionRebuildsEvenForCountZero) {
    ForEachKernelBuild([](Build build) {
        if (build == Build::Baseline) return; // no matrix in the SSE2 build
        YFourthOrderSection merged{};
        const YBiquad a = LowPass(0.1, 0.7), b = LowPass(0.15, 0.7);
        VecMergeBiquads(&merged, &a, &b);
        // The fields run from x1 to y4, so distinct numbers show whether the empty call shifted or
        // cleared any of the two ends checked below.
        YFourthOrderState history{1, 2, 3, 4, 5, 6, 7, 8};
        // No sample is read, so the null pointer is allowed. An empty call can therefore be used
        // to build the matrix ahead of the first real block.
        VecFourthOrderSection(&merged, &history, nullptr, 0);
        EXPECT_EQ(merged.dirty, 0);
        EXPECT_NE(merged.blockMatrix, nullptr);
        EXPECT_EQ(history.x1, 1);
        EXPECT_EQ(history.y4, 8);
    });
}

TEST(VecIIRTests, FourthOrderSectionFiltersWithoutWaitingForARebuild) {
    // While another thread holds the lock, the block builds filter from the
    // coefficients and leave the rebuild to a later call.
    ForEachKernelBuild([](Build build) {
        if (build == Build::Baseline) return; // takes no lock
        const YBiquad a = Peak(0.1, 2.0, 6.0), b = LowPass(0.2, 0.9);
        YFourthOrderSection merged{};
        VecMergeBiquads(&merged, &a, &b);
        const std::vector<double> input = Random<double>(64, 3);
        std::vector<double> data = input;
        YFourthOrderState history;
        // The first promise reports that the lock is held, the second lets the holder give it up.
        std::promise<void> locked, release;
        std::thread holder([&] {
            std::lock_guard<std::mutex> hold(merged.lock);
            locked.set_value();
            release.get_future().wait();
        });
        // Without this wait the filter call could come before the thread has taken the lock, and
        // would then rebuild at once.
        locked.get_future().wait();
        // The lock is released only after this call returns, so a kernel that waited for it would
        // hang the test here.
        VecFourthOrderSection(&merged, &history, data.data(), 32);
        // A check that does not end the test, since returning while the thread is still joinable
        // would terminate the program.
        EXPECT_EQ(merged.dirty, 1);
        release.set_value();
        // The lock is certainly free only once the thread has ended. Setting the promise alone
        // would leave the second call racing with the unlock.
        holder.join();
        VecFourthOrderSection(&merged, &history, data.data() + 32, 32);
        EXPECT_EQ(merged.dirty, 0);
        // Covers both halves: the one filtered from the coefficients and the one after the rebuild
        // must join into a single unbroken run.
        EXPECT_TRUE(Near(data, Series({a, b}, input), 1e-10));
    });
}

TEST(VecIIRTests, BiquadFloatFeedsBackTheSaturatedValue) {
    ForEachKernelBuild([](Build) {
        // amount 0: a plain clamped section.
        YBiquad section = Peak(0.05, 4.0, 12.0);
        // Louder than usual, up to 2 in magnitude, going into a bell of 12 dB.
        const std::vector<float> input = Random<float>(67, 9, 2.0);
        std::vector<float> out(67);
        YBiquadState state;
        EXPECT_EQ(VecBiquadFloat(&section, &state, input.data(), out.data(), 67, 0.0), 67);
        EXPECT_TRUE(Near(out, Series({section}, Widen(input)), 1e-6));

        // amount 1 with b0 = 1: the output is the input (clamped), the state
        // holds the saturation of it.
        struct Case {
            float x;
            double fedBack;
        };
        // Beyond 2.65 the fed-back value lies on a straight line, slope times x plus an offset.
        // For 10 that is 0.16643 + 0.94610, about 1.1125, and for -10 the same with the sign
        // turned.
        const double line10 = 0.016643047382363805 * 10 + 0.9461024711289657;
        // For 1e6 the clamp comes first, so the line is taken at 100000 and gives about 1665.25.
        // Zero stays zero, as the offset belongs only to the straight part.
        for (const Case& c : {Case{10.0f, line10}, Case{-10.0f, -line10},
                              Case{1e6f, 0.016643047382363805 * kLimit + 0.9461024711289657},
                              Case{3.0f, 0.016643047382363805 * 3 + 0.9461024711289657}, Case{0.0f, 0.0}}) {
            YBiquad pass = PassThrough();
            YBiquadState st;
            float y = 0.0f;
            VecBiquadFloat(&pass, &st, &c.x, &y, 1, 1.0);
            // Limiting from above is enough here, because the only case beyond the limit is the
            // positive one.
            EXPECT_EQ(y, float(std::fmin(kLimit, c.x))) << c.x;
            EXPECT_NEAR(st.y1, c.fedBack, 1e-10) << c.x;
            // The input history keeps the raw sample, even 1e6. Clamp and saturation act on the
            // output side only.
            EXPECT_EQ(st.x1, c.x);
        }
        // Below 2.65 the curve follows tanh, and both branches meet there.
        for (float x : {0.5f, 1.0f, 2.0f, 2.6499f}) {
            YBiquad pass = PassThrough();
            YBiquadState st;
            float y = 0.0f;
            VecBiquadFloat(&pass, &st, &x, &y, 1, 1.0);
            // At 2.65 the straight line gives about 0.99021 and tanh about 0.99007, so one
            // tolerance serves right up to the joint.
            EXPECT_NEAR(st.y1, std::tanh(double(x)), 1.5e-3) << x;
        }
    });
}

TEST(VecIIRTests, OnePoleMatchesTheRecursion) {
    ForEachKernelBuild([](Build) {
        for (int count : {1, 2, 3, 4, 5, 7, 67}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << count << (inPlace ? " in place" : " apart"));
                const std::vector<float> input = Random<float>(count, count + 100);
                Guarded<float> in(input);
                Guarded<float> out(std::vector<float>(count, 0.0f));
                float* destination = inPlace ? in.data() : out.data();
                // The arguments after the count are gain, pole and the previous output. The first
                // sample is therefore 0.3 * x + 0.7 * 0.25, that is 0.3 * x + 0.175.
                const double last = VecOnePoleStage(destination, in.data(), count, 0.3, 0.7, 0.25);
                std::vector<double> expected;
                double y = 0.25;
                for (float x : input) expected.push_back(y = 0.3 * x + 0.7 * y);
                EXPECT_TRUE(Near(inPlace ? in.Values() : out.Values(), expected, 1e-6));
                // The returned value is the last output before it is rounded to float, hence the
                // much tighter tolerance. A caller can pass it on as the starting value of the
                // next block.
                EXPECT_NEAR(last, y, 1e-14);
                EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
            }
        }
        // Gain 1 and pole 0 copy.
        const std::vector<float> input = Random<float>(11, 1);
        std::vector<float> out(11);
        // With pole 0 the starting value 5.0 has no influence, so both the samples and the
        // returned value can be compared exactly.
        EXPECT_EQ(VecOnePoleStage(out.data(), input.data(), 11, 1.0, 0.0, 5.0), double(input.back()));
        EXPECT_EQ(out, input);
    });
}

TEST(VecIIRTests, PrepareBlockStateMergesOnceUntilASectionChanges) {
    ForEachKernelBuild([](Build) {
        YBiquad first = Peak(0.1, 2.0, 6.0), second = LowPass(0.2, 0.9);
        // Nonzero histories, so that the reset on the first merge can be seen.
        YBiquadState s1{1, 2, 3, 4}, s2{5, 6, 7, 8};
        YFourthOrderSection* merged = first.PrepareBlockState(second, &s1, &s2);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(first.merged, merged);
        // The merged record starts its own history, so what the two sections remembered no longer
        // applies and is cleared.
        EXPECT_EQ(s1.y1, 0.0);
        EXPECT_EQ(s1.x2, 0.0);
        EXPECT_EQ(s2.y1, 0.0);
        EXPECT_EQ(s2.x2, 0.0);
        // Both sections also get their own matrices here, in every build, and their lowered flags
        // mark the merge as up to date.
        EXPECT_EQ(first.dirty, 0);
        EXPECT_EQ(second.dirty, 0);
        EXPECT_NE(first.blockMatrix, nullptr);
        EXPECT_NE(second.blockMatrix, nullptr);
        // The merged record's own matrix is not built yet; that is left to the fourth-order
        // filter.
        EXPECT_EQ(merged->dirty, 1);
        // The merged coefficients are the product of the two transfer functions. As the feedback
        // terms are stored negated, the first-order ones simply add, while the last, a product of
        // two negated terms, needs a minus sign.
        EXPECT_NEAR(merged->b0, first.b0 * second.b0, 1e-15);
        EXPECT_NEAR(merged->A1, first.A1 + second.A1, 1e-15);
        EXPECT_NEAR(merged->A4, -first.A2 * second.A2, 1e-15);

        // Nothing changed: the same record, states and flags left alone.
        merged->dirty = 0;
        // Refilled, so that a second reset would be caught.
        s1 = YBiquadState{1, 2, 3, 4};
        // Null is accepted in place of a state, here for the second section and further down for
        // both.
        EXPECT_EQ(first.PrepareBlockState(second, &s1, nullptr), merged);
        EXPECT_EQ(s1.y1, 1.0);
        EXPECT_EQ(merged->dirty, 0);

        // A changed second section merges again, keeping the states.
        second.A1 = 0.5;
        // The raised flag of either section is what asks for a new merge. The same record is then
        // reused, so pointers to it stay valid.
        second.dirty = 1;
        EXPECT_EQ(first.PrepareBlockState(second, nullptr, nullptr), merged);
        EXPECT_EQ(second.dirty, 0);
        EXPECT_EQ(merged->dirty, 1);
        EXPECT_NEAR(merged->A1, first.A1 + 0.5, 1e-15);
    });
}

TEST(VecIIRTests, CopyingASectionLeavesMatrixAndMergedBehind) {
    YBiquad source = Peak(0.1, 2.0, 6.0), second = LowPass(0.2, 0.9);
    source.mergeAllowed = 1;
    // Gives the source a matrix and a merged record, so that there is something a copy could
    // wrongly take over.
    source.PrepareBlockState(second, nullptr, nullptr);
    ASSERT_NE(source.merged, nullptr);

    YBiquad copy(source);
    YBiquad assigned = LowPass(0.3, 0.7);
    assigned.PrepareBlockState(second, nullptr, nullptr); // freed by the assignment
    assigned = source;
    // Copy construction and assignment must agree: coefficients and the merge permission go along,
    // the built data stays with its owner.
    for (const YBiquad* s : {&copy, &assigned}) {
        EXPECT_EQ(s->b0, source.b0);
        EXPECT_EQ(s->A1, source.A1);
        EXPECT_EQ(s->b1, source.b1);
        EXPECT_EQ(s->A2, source.A2);
        EXPECT_EQ(s->b2, source.b2);
        EXPECT_EQ(s->mergeAllowed, 1);
        // The source's flag is down after PrepareBlockState, but a copy has no matrix of its own
        // and must build one before it can use it.
        EXPECT_EQ(s->dirty, 1);
        EXPECT_EQ(s->blockMatrix, nullptr);
        EXPECT_EQ(s->merged, nullptr);
    }
}

TEST(VecIIRTests, CascadeMatchesTheSectionsInSeries) {
    // Counts below 8 take only the per-sample path, the others whole chunks
    // of 256 and a per-sample rest; pairs merge in both paths.
    ForEachKernelBuild([](Build) {
        // Even counts split into pairs completely, odd ones leave a last section to run alone when
        // merging.
        for (int sectionCount : {1, 2, 3, 5, 8}) {
            for (bool merge : {false, true}) {
                // The values around 8 lie on both sides of the switch between the paths. 300 is
                // one chunk of 256 and 44 more samples; 1000 is three chunks and 232 more.
                for (int count : {1, 3, 7, 8, 10, 11, 300, 301, 1000}) {
                    SCOPED_TRACE(testing::Message() << sectionCount << " sections, count " << count
                                                    << (merge ? ", merged" : ""));
                    const std::vector<float> input = Random<float>(count, count * 7 + sectionCount);
                    const std::vector<double> expected = Series(Chain(sectionCount, true), Widen(input));

                    std::vector<YBiquad> sections = Chain(sectionCount, true);
                    std::vector<YBiquadState> states(sectionCount);
                    Guarded<float> out(std::vector<float>(count, 0.0f));
                    VecIIRCascade(sections.data(), states.data(), sectionCount, input.data(), out.data(),
                                  count, merge);
                    EXPECT_TRUE(out.GuardsIntact());
                    EXPECT_TRUE(Near(out.Values(), expected, 1e-5));
                    // Needs both the caller's request and a second section to pair with. Chain has
                    // already given the permission.
                    EXPECT_EQ(sections[0].merged != nullptr, merge && sectionCount > 1);

                    // In place and through pointer lists: the very same result.
                    std::vector<YBiquad> again = Chain(sectionCount, true);
                    std::vector<YBiquadState> againStates(sectionCount);
                    std::vector<YBiquad*> sectionList;
                    std::vector<YBiquadState*> stateList;
                    for (int k = 0; k < sectionCount; ++k) {
                        sectionList.push_back(&again[k]);
                        stateList.push_back(&againStates[k]);
                    }
                    Guarded<float> inPlace(input);
                    VecIIRCascadeMulti(sectionList.data(), stateList.data(), sectionCount, inPlace.data(),
                                       inPlace.data(), count, merge);
                    EXPECT_TRUE(inPlace.GuardsIntact());
                    // Exact equality, unlike the comparison with the reference: both entry points
                    // must do the same arithmetic in the same order, and working in place may not
                    // change it.
                    EXPECT_EQ(inPlace.Values(), out.Values());
                }
            }
        }
    });
}

TEST(VecIIRTests, CascadeInBlocksEqualsOneCall) {
    ForEachKernelBuild([](Build) {
        for (bool merge : {false, true}) {
            SCOPED_TRACE(merge ? "merged" : "plain");
            const std::vector<float> input = Random<float>(3000, 77);
            std::vector<YBiquad> whole = Chain(5, true), pieces = Chain(5, true);
            std::vector<YBiquadState> wholeStates(5), pieceStates(5);
            std::vector<float> one(3000), blocks(3000);
            VecIIRCascade(whole.data(), wholeStates.data(), 5, input.data(), one.data(), 3000, merge);
            int done = 0;
            for (int i = 0; done < 3000; ++i) {
                // Mixes sizes below 8, around 8 and above 256, so that the per-sample and chunk
                // paths hand the states to each other. One round covers 897 samples.
                static constexpr int kSizes[] = {7, 8, 11, 300, 301, 3, 256, 1, 10};
                // The last block is cut to what is left. After three full rounds and the blocks of
                // 7, 8 and 11, that is 283 instead of 300.
                const int n = std::min(kSizes[i % 9], 3000 - done);
                VecIIRCascade(pieces.data(), pieceStates.data(), 5, input.data() + done, blocks.data() + done,
                              n, merge);
                done += n;
            }
            // A tolerance rather than equality, because the same sample may go through a different
            // path in the two runs and round differently.
            EXPECT_TRUE(Near(blocks, Widen(one), 1e-6));
        }
    });
}

TEST(VecIIRTests, CascadeWithoutSectionsCopies) {
    ForEachKernelBuild([](Build) {
        for (int sectionCount : {0, -1}) {
            const std::vector<float> input = Random<float>(13, 2);
            std::vector<float> out(13, 0.0f), same = input;
            // The lists may be null when there are no sections, and a negative count of sections
            // is treated like zero. The input is then handed on unchanged.
            VecIIRCascade(nullptr, nullptr, sectionCount, input.data(), out.data(), 13, true);
            VecIIRCascadeMulti(nullptr, nullptr, sectionCount, same.data(), same.data(), 13, true);
            EXPECT_EQ(out, input);
            EXPECT_EQ(same, input);
        }
    });
}

TEST(VecIIRTests, StereoCascadeMatchesEachChannelAlone) {
    // Block sizes across the per-sample path, whole chunks and their rests,
    // run as consecutive blocks so that the states carry over; the right
    // channel is loud enough for the clamp to act, and runs in place. The
    // sums may round differently in double precision, never visibly in float.
    ForEachKernelBuild([](Build) {
        for (int sectionCount : {0, 1, 2, 3, 6}) {
            for (int count : {1, 3, 7, 8, 10, 64, 301, 600}) {
                SCOPED_TRACE(testing::Message() << sectionCount << " sections, count " << count);
                const std::vector<float> left = Random<float>(2 * count, count + 3);
                // Up to 30000 in magnitude, while the left channel stays within 0.5, so a limit or
                // a rounding that spilled over from one channel would stand out in the other.
                const std::vector<float> right = Random<float>(2 * count, count + 4, 3e4);
                std::vector<YBiquad> shared = Chain(sectionCount, false);
                // A second set of sections, so that matrices built by the stereo run cannot help
                // the single-channel run, or the other way round.
                std::vector<YBiquad> alone = Chain(sectionCount, false);
                std::vector<YBiquadState> leftStates(sectionCount), rightStates(sectionCount);
                std::vector<YBiquadState> leftAlone(sectionCount), rightAlone(sectionCount);
                std::vector<YBiquad*> sections, aloneSections;
                std::vector<YBiquadState*> leftList, rightList, leftAloneList, rightAloneList;
                for (int k = 0; k < sectionCount; ++k) {
                    sections.push_back(&shared[k]);
                    aloneSections.push_back(&alone[k]);
                    leftList.push_back(&leftStates[k]);
                    rightList.push_back(&rightStates[k]);
                    leftAloneList.push_back(&leftAlone[k]);
                    rightAloneList.push_back(&rightAlone[k]);
                }
                Guarded<float> leftOut(std::vector<float>(2 * count, 0.0f)), rightInPlace(right);
                std::vector<float> leftExpected(2 * count), rightExpected(2 * count);
                // Two passes, at 0 and at count, using the same states.
                for (int at = 0; at < 2 * count; at += count) {
                    VecIIRCascadeMultiStereo(sections.data(), leftList.data(), rightList.data(), sectionCount,
                                             left.data() + at, rightInPlace.data() + at, leftOut.data() + at,
                                             rightInPlace.data() + at, count);
                    // The same sections serve both channels in turn. That works because the
                    // history is kept outside them, one list per channel.
                    VecIIRCascadeMulti(aloneSections.data(), leftAloneList.data(), sectionCount,
                                       left.data() + at, leftExpected.data() + at, count, false);
                    VecIIRCascadeMulti(aloneSections.data(), rightAloneList.data(), sectionCount,
                                       right.data() + at, rightExpected.data() + at, count, false);
                }
                EXPECT_TRUE(leftOut.GuardsIntact());
                EXPECT_TRUE(rightInPlace.GuardsIntact());
                EXPECT_TRUE(Near(leftOut.Values(), Widen(leftExpected), 1e-6));
                EXPECT_TRUE(Near(rightInPlace.Values(), Widen(rightExpected), 1e-6));
                for (int k = 0; k < sectionCount; ++k) {
                    // The same rule as Near, relative to 1 + |b|, applied to single state fields.
                    const auto near = [](double a, double b) {
                        return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(b));
                    };
                    EXPECT_TRUE(near(leftStates[k].y1, leftAlone[k].y1));
                    EXPECT_TRUE(near(leftStates[k].x1, leftAlone[k].x1));
                    EXPECT_TRUE(near(rightStates[k].y2, rightAlone[k].y2));
                    EXPECT_TRUE(near(rightStates[k].x2, rightAlone[k].x2));
                }
            }
        }
    });
}

TEST(VecIIRTests, ParallelChainsFollowTheStereoCascade) {
    // Chains of unequal lengths side by side, against each chain run through
    // the stereo cascade, within double rounding. Chains 2 and 3 begin with
    // one shared section and its shared states, as a crossover's upper bands
    // share their first all-pass; the reference runs that section once per
    // chain from copies of the states. Blocks follow each other, so the
    // states carry over; SSE2 has no parallel form and does nothing. A block
    // loud enough for the clamp to act is left to the clamped forms: false,
    // and no state written.
    struct Case {
        // The number of sections in each chain; the size of the list is the number of chains.
        std::vector<int> lengths;
        bool shared;
    };
    const Case cases[] = {
        {{6}, false}, {{6, 6, 5, 4}, true}, {{1, 12, 3, 7}, true}, {{2, 2}, false}, {{5, 1, 9}, false}};
    ForEachKernelBuild([&](Build build) {
        for (const Case& c : cases)
            for (int count : {1, 2, 7, 8, 63, 64, 65, 200})
                for (const float level : {1.0f, 1e7f}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.lengths.size() << " chains, count " << count << ", level " << level);
                    const int chainCount = int(c.lengths.size());
                    const std::vector<float> left = Random<float>(3 * count, count + 5);
                    // The loud right channel holds its level, so that the first sample already passes the
                    // limit.
                    const std::vector<float> right = level > 1.0f
                                                         ? std::vector<float>(size_t(3 * count), level)
                                                         : Random<float>(3 * count, count + 6);
                    // Sections and states per chain; the shared chains point at chain 2's first.
                    std::vector<std::vector<YBiquad>> sections(chainCount);
                    std::vector<std::vector<YBiquadState>> lefts(chainCount), rights(chainCount);
                    std::vector<std::vector<YBiquad*>> sectionLists(chainCount);
                    std::vector<std::vector<YBiquadState*>> leftLists(chainCount), rightLists(chainCount);
                    for (int k = 0; k < chainCount; ++k) {
                        // Builds k sections too many and drops the first k, so chain k starts at
                        // position k of the pattern. Chain 1 begins with a bell at 0.10, chain 2
                        // with a low-pass at 0.12, and equal lengths still give different filters.
                        sections[k] = Chain(c.lengths[k] + k, false);
                        sections[k].erase(sections[k].begin(), sections[k].begin() + k);
                        // Histories as a cascade leaves them: each section's input is the one before's
                        // output.
                        lefts[k] = std::vector<YBiquadState>(size_t(c.lengths[k]),
                                                             YBiquadState{0.1, 0.1, -0.2, -0.2});
                        rights[k] = std::vector<YBiquadState>(size_t(c.lengths[k]),
                                                              YBiquadState{-5.0, -5.0, 1.0, 1.0});
                    }
                    for (int k = 0; k < chainCount; ++k)
                        for (int j = 0; j < c.lengths[k]; ++j) {
                            // Only chain 3 shares, so the flag has an effect only in cases with at
                            // least four chains. Its own first section and states are then left
                            // out of the lists.
                            const bool share = c.shared && k == 3 && j == 0;
                            sectionLists[k].push_back(share ? &sections[2][0] : &sections[k][j]);
                            leftLists[k].push_back(share ? &lefts[2][0] : &lefts[k][j]);
                            rightLists[k].push_back(share ? &rights[2][0] : &rights[k][j]);
                        }
                    // The reference's own copies of every section's states.
                    std::vector<std::vector<YBiquadState>> refLefts(chainCount), refRights(chainCount);
                    for (int k = 0; k < chainCount; ++k)
                        for (int j = 0; j < c.lengths[k]; ++j) {
                            // Copied before anything runs. A shared state is copied twice, once
                            // for each chain, so that the reference can advance each copy by
                            // itself.
                            refLefts[k].push_back(*leftLists[k][j]);
                            refRights[k].push_back(*rightLists[k][j]);
                        }
                    // Compares bytes, so even a rewritten zero of the other sign counts as a
                    // change. Valid only as long as the reference copies have not been advanced,
                    // which holds because a refusal is expected on the first block.
                    const auto statesAsBefore = [&] {
                        for (int k = 0; k < chainCount; ++k)
                            for (int j = 0; j < c.lengths[k]; ++j)
                                if (std::memcmp(leftLists[k][j], &refLefts[k][j], sizeof(YBiquadState)) ||
                                    std::memcmp(rightLists[k][j], &refRights[k][j], sizeof(YBiquadState)))
                                    return false;
                        return true;
                    };
                    // Filled with -7, a value that makes samples the kernel skipped easy to tell
                    // from its output.
                    std::vector<std::vector<float>> outL(chainCount, std::vector<float>(3 * count, -7.0f));
                    std::vector<std::vector<float>> outR = outL, refL = outL, refR = outL;
                    bool refused = false;
                    for (int at = 0; at < 3 * count; at += count) {
                        // Rebuilt for each block, because the output pointers move on while
                        // sections and states stay.
                        std::vector<YBiquadStereoChain> chains;
                        for (int k = 0; k < chainCount; ++k)
                            chains.push_back({sectionLists[k].data(), leftLists[k].data(),
                                              rightLists[k].data(), c.lengths[k], outL[k].data() + at,
                                              outR[k].data() + at});
                        const bool ran = VecIIRCascadeParallelStereo(
                            chains.data(), chainCount, left.data() + at, right.data() + at, count);
                        // The loud level passes the limit at the first sample, so the very first
                        // block must be refused, and there is nothing to compare afterwards.
                        if (build == Build::Baseline || level > 1.0f) {
                            EXPECT_FALSE(ran);
                            EXPECT_TRUE(statesAsBefore());
                            refused = true;
                            break;
                        }
                        ASSERT_TRUE(ran);
                        for (int k = 0; k < chainCount; ++k) {
                            // Point at the reference's private copies, while the sections are the
                            // same objects the parallel run used.
                            std::vector<YBiquadState*> pieceL, pieceR;
                            for (int j = 0; j < c.lengths[k]; ++j) {
                                pieceL.push_back(&refLefts[k][j]);
                                pieceR.push_back(&refRights[k][j]);
                            }
                            VecIIRCascadeMultiStereo(sectionLists[k].data(), pieceL.data(), pieceR.data(),
                                                     c.lengths[k], left.data() + at, right.data() + at,
                                                     refL[k].data() + at, refR[k].data() + at, count);
                        }
                    }
                    if (refused) continue;
                    // Adjacent floats between 0.5 and 1 are about 6e-8 apart, so at that size this
                    // passes only for the very same float. The states, kept in double, have room
                    // for rounding.
                    const auto near = [](double a, double b) {
                        return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(b));
                    };
                    for (int k = 0; k < chainCount; ++k) {
                        for (int i = 0; i < 3 * count; ++i) {
                            EXPECT_TRUE(near(outL[k][size_t(i)], refL[k][size_t(i)]))
                                << "chain " << k << " at " << i;
                            EXPECT_TRUE(near(outR[k][size_t(i)], refR[k][size_t(i)]))
                                << "chain " << k << " at " << i;
                        }
                        for (int j = 0; j < c.lengths[k]; ++j) {
                            // With sharing, one state is compared with the copies of both chains 2
                            // and 3. It fits only if the parallel run advanced the shared section
                            // once per sample, not once per chain.
                            const YBiquadState &l = *leftLists[k][j], &r = *rightLists[k][j];
                            const YBiquadState &el = refLefts[k][j], &er = refRights[k][j];
                            EXPECT_TRUE(near(l.x1, el.x1) && near(l.x2, el.x2) && near(l.y1, el.y1) &&
                                        near(l.y2, el.y2))
                                << "chain " << k << " section " << j;
                            EXPECT_TRUE(near(r.x1, er.x1) && near(r.x2, er.x2) && near(r.y1, er.y1) &&
                                        near(r.y2, er.y2))
                                << "chain " << k << " section " << j;
                        }
                    }
                }
    });
}

TEST(VecIIRTests, ParallelChainsRefuseWhatTheyCannotHold) {
    // Too many chains, a chain too long or empty, a memory not finite: false, outputs untouched.
    std::vector<YBiquad> sections = Chain(kParallelSections + 1, false);
    std::vector<YBiquadState> states(sections.size());
    std::vector<YBiquad*> list;
    std::vector<YBiquadState*> stateList;
    for (size_t k = 0; k < sections.size(); ++k) {
        list.push_back(&sections[k]);
        stateList.push_back(&states[k]);
    }
    const std::vector<float> in = Random<float>(16, 3);
    std::vector<float> out(16, 9.0f);
    // A valid chain of two sections from which the bad ones are derived, each differing in one
    // respect. Both channels may use the same buffer and states, since no call here is expected to
    // run.
    const YBiquadStereoChain fits{list.data(), stateList.data(), stateList.data(), 2, out.data(), out.data()};
    YBiquadStereoChain tooLong = fits, empty = fits;
    tooLong.sectionCount = kParallelSections + 1;
    empty.sectionCount = 0;
    const std::vector<YBiquadStereoChain> tooMany(kParallelChains + 1, fits);
    // A memory that is not finite: refused, so that the one-chain forms clear it.
    std::vector<YBiquadState> broken(sections.size());
    // A single field, in the second section of the right channel only, so the check has to look at
    // every section and both channels.
    broken[1].y2 = std::numeric_limits<double>::quiet_NaN();
    std::vector<YBiquadState*> brokenList;
    // Taken by reference, because the addresses stored must be those of the elements in broken.
    for (YBiquadState& b : broken) brokenList.push_back(&b);
    const YBiquadStereoChain notFinite{list.data(), stateList.data(), brokenList.data(),
                                       2,           out.data(),       out.data()};
    ForEachKernelBuild([&](Build) {
        EXPECT_FALSE(VecIIRCascadeParallelStereo(&notFinite, 1, in.data(), in.data(), 16));
        EXPECT_FALSE(VecIIRCascadeParallelStereo(&tooLong, 1, in.data(), in.data(), 16));
        EXPECT_FALSE(VecIIRCascadeParallelStereo(&empty, 1, in.data(), in.data(), 16));
        EXPECT_FALSE(
            VecIIRCascadeParallelStereo(tooMany.data(), kParallelChains + 1, in.data(), in.data(), 16));
        // Checked once after the four refusals. The value 9 would be gone if one of them had begun
        // to write before giving up.
        EXPECT_EQ(out, std::vector<float>(16, 9.0f));
    });
}

TEST(VecIIRTests, CascadeMergesOnlyWhenAskedAndAllowed) {
    struct Case {
        int sectionCount, count;
        bool allowMerge;
        // Applied to section 0 alone; the other sections keep their permission raised in all
        // cases.
        uint8_t firstMergeAllowed;
        std::vector<int> merged; // sections that end up holding a merged pair
    };
    const Case cases[] = {
        {4, 300, true, 0, {}},   // the first section's flag decides, not the others'
        {4, 300, false, 1, {}},  // nor without the caller's consent
        {1, 300, true, 1, {}},   // a single section runs alone
        {3, 300, true, 1, {0}},  // pair (0, 1), then section 2 alone
        {3, 5, true, 1, {0}},    // the same in the per-sample path
        {5, 3, true, 1, {0, 2}}, // one group of two pairs, one single section
        {5, 1000, true, 1, {0, 2}},
    };
    ForEachKernelBuild([&](Build) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.sectionCount << " sections, count " << c.count);
            std::vector<YBiquad> sections = Chain(c.sectionCount, true);
            // Chain raises the flag on the first section only, so the rest are raised here. The
            // first is then set by the case, to show that it alone decides.
            for (YBiquad& s : sections) s.mergeAllowed = 1;
            sections[0].mergeAllowed = c.firstMergeAllowed;
            std::vector<YBiquadState> states(c.sectionCount);
            const std::vector<float> input = Random<float>(c.count, 4);
            std::vector<float> out(c.count);
            VecIIRCascade(sections.data(), states.data(), c.sectionCount, input.data(), out.data(), c.count,
                          c.allowMerge);
            for (int k = 0; k < c.sectionCount; ++k) {
                // The merged record belongs to the first section of a pair. With five sections
                // these are 0 and 2, while 1, 3 and the single section 4 hold none.
                const bool expected = std::find(c.merged.begin(), c.merged.end(), k) != c.merged.end();
                EXPECT_EQ(sections[k].merged != nullptr, expected) << k;
            }
            // The output must be right whether or not pairs were merged. The sections can serve
            // the reference after the run, because filtering leaves their coefficients alone.
            EXPECT_TRUE(Near(out, Series(sections, Widen(input)), 1e-5));
        }
    });
}

TEST(VecIIRTests, FirstMergedCallStartsThePairFromSilence) {
    ForEachKernelBuild([](Build) {
        // Three samples take the per-sample path and eight the chunk path; both have to merge
        // before they filter.
        for (int count : {3, 8}) {
            std::vector<YBiquad> sections = Chain(2, true);
            // Without the reset, these histories would ring on into the output even though the
            // input is silent.
            std::vector<YBiquadState> states = {{0.5, 0.25, -0.5, 0.75}, {0.1, 0.2, 0.3, 0.4}};
            std::vector<float> silence(count, 0.0f);
            VecIIRCascade(sections.data(), states.data(), 2, silence.data(), silence.data(), count, true);
            EXPECT_EQ(silence, std::vector<float>(count, 0.0f)) << count;
            // Each record's fields added up to 1 before the call. They stay at zero afterwards, as
            // the pair's history is now kept in the merged record.
            for (const YBiquadState& s : states) EXPECT_EQ(s.y1 + s.x1 + s.y2 + s.x2, 0.0);
        }
    });
}

TEST(VecIIRTests, PublicPointersRunTheChosenBuild) {
    const std::vector<float> input = Random<float>(301, 8);
    std::vector<YBiquad> sections = Chain(3, true);
    std::vector<YBiquadState> states(3);
    std::vector<float> out(301);
    // Called without selecting a build first, so this goes through the pointers as a normal caller
    // finds them. 301 samples are a whole chunk and a rest, and three sections are a merged pair
    // and a single one.
    VecIIRCascade(sections.data(), states.data(), 3, input.data(), out.data(), 301, true);
    EXPECT_TRUE(Near(out, Series(Chain(3, true), Widen(input)), 1e-5));
}

} // namespace VecIIRTestsDetail
