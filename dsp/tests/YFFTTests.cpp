/*
 * Checks a real-input FFT against a slow double-precision reference, then against itself. Seeded
 * noise goes through Forward, and the packed spectrum is compared with the direct sum; a round
 * trip through Inverse shows the scaling. The other tests cover misaligned and separate buffers,
 * rounding of sizes, one known cosine and equality of results across forked processes. In each of
 * them SetSize comes before the transforms, and a transform may run in place.
 */
#include "dsp/YFFT.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace YFFTTestsDetail {

// The packed spectrum of x by the O(N^2) definition, in double.
std::vector<double> DirectPacked(const std::vector<float>& x) {
    // The size must be even and at least 2, since the highest bin n / 2 gets a slot of its own.
    const std::size_t n = x.size();
    std::vector<double> packed(n);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t t = 0; t < n; ++t) {
            // Reducing k * t modulo n keeps the angle within one turn, so the cosine and sine lose
            // no precision at large products. With n = 8, k = 3 and t = 5 the product 15 becomes
            // 7, which is the same angle.
            const double angle = -2.0 * std::numbers::pi * double((k * t) % n) / double(n);
            re += double(x[t]) * std::cos(angle);
            im += double(x[t]) * std::sin(angle);
        }
        // A real signal has no imaginary part in bin 0 and bin n / 2, so both real parts share the
        // first two slots and n floats hold n / 2 + 1 bins. For n = 8, slots 0 and 1 hold bins 0
        // and 4, and bins 1 to 3 fill slots 2 to 7.
        if (k == 0)
            packed[0] = re;
        else if (k == n / 2)
            packed[1] = re;
        else {
            packed[2 * k] = re;
            packed[2 * k + 1] = im;
        }
    }
    return packed;
}

// The seed fixes the sequence, so a failing size fails again on the next run.
std::vector<float> Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = value(random);
    return x;
}

} // namespace YFFTTestsDetail

TEST(YFFTTests, ForwardMatchesTheDirectTransformInThePackedLayout) {
    using namespace YFFTTestsDetail;
    for (int32_t n = 2; n <= 4096; n *= 2) {
        const std::vector<float> x = Noise(std::size_t(n), unsigned(n));
        const std::vector<double> expected = DirectPacked(x);
        YFFT fft;
        fft.SetSize(n);
        ASSERT_EQ(fft.Size(), n);
        // Forward overwrites this copy in place.
        std::vector<float> y(x);
        fft.Forward(y.data(), y.data());
        // Single-precision error grows with the sum of |x| over log2 N stages.
        const double tolerance = 2e-6 * std::sqrt(double(n)) * std::log2(double(n) + 1.0) + 1e-6;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(y[std::size_t(i)], expected[std::size_t(i)], tolerance) << n << " " << i;
    }
}

TEST(YFFTTests, InverseUndoesForwardAndScalesOnlyWhenNormalising) {
    using namespace YFFTTestsDetail;
    for (int32_t n = 2; n <= 65536; n *= 2)
        for (bool normalize : {true, false}) {
            const std::vector<float> x = Noise(std::size_t(n), 7u);
            YFFT fft;
            fft.normalizeInverse = normalize;
            fft.SetSize(n);
            std::vector<float> y(x);
            fft.Forward(y.data(), y.data());
            fft.Inverse(y.data(), y.data());
            // Without normalising, the round trip returns n times the input: at n = 1024 a sample
            // of 0.5 comes back as 512. Dividing by n lets one error limit serve both modes.
            const double scale = normalize ? 1.0 : double(n);
            double worst = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::fabs(double(y[i]) / scale - double(x[i])));
            EXPECT_LT(worst, 1e-5) << n << (normalize ? " normalised" : " unscaled");
        }
}

TEST(YFFTTests, MisalignedAndSeparateArraysGiveTheSameSpectrum) {
    using namespace YFFTTestsDetail;
    constexpr int32_t n = 256;
    const std::vector<float> x = Noise(n + 1, 3u);
    YFFT fft;
    fft.SetSize(n);
    std::vector<float> aligned(x.begin(), x.begin() + n), reference(n);
    // The reference comes from separate arrays, the shifted run below works in place, so a single
    // comparison covers both alignment and aliasing.
    fft.Forward(aligned.data(), reference.data());
    // One float past an aligned start is off every SIMD alignment.
    std::vector<float> shifted(n + 1);
    std::copy(aligned.begin(), aligned.end(), shifted.begin() + 1);
    fft.Forward(shifted.data() + 1, shifted.data() + 1);
    // Exact equality is intended: alignment must not change even the last bit of the spectrum.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(shifted[std::size_t(i + 1)], reference[std::size_t(i)]) << i;
    // The result is compared with the input without dividing by n, so this also relies on
    // normalizeInverse being on by default.
    fft.Inverse(shifted.data() + 1, shifted.data() + 1);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(shifted[std::size_t(i + 1)], aligned[std::size_t(i)], 1e-5) << i;
    EXPECT_EQ(aligned, std::vector<float>(x.begin(), x.begin() + n)) << "a separate output leaves the input";
}

TEST(YFFTTests, SizesRoundDownToTheirPowerOfTwoAndSmallSizesDoNothing) {
    using namespace YFFTTestsDetail;
    struct Case {
        int32_t asked, size, order;
    };
    // Sizes below 2 give size 0 and order 0; others drop to the power of two below, as 1000 does
    // to 512 = 2^9.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 2, 1}, Case{3, 2, 1}, Case{1000, 512, 9},
                          Case{1024, 1024, 10}}) {
        YFFT fft;
        fft.SetSize(c.asked);
        EXPECT_EQ(fft.Size(), c.size) << c.asked;
        EXPECT_EQ(fft.Order(), c.order) << c.asked;
        // The output starts at 5 so that any write by a transform of size 0 would show.
        std::vector<float> x(4, 1.0f), y(4, 5.0f);
        if (c.size == 0) {
            fft.Forward(x.data(), y.data());
            fft.Inverse(x.data(), y.data());
            EXPECT_EQ(y, std::vector<float>(4, 5.0f)) << c.asked;
        }
    }
}

TEST(YFFTTests, ASineLandsInItsBinWithHalfTheSizeAsMagnitude) {
    using namespace YFFTTestsDetail;
    constexpr int32_t n = 64;
    std::vector<float> x(n);
    // Five whole cycles fit into 64 samples, so the energy stays in bin 5 without leakage. Its
    // real part is in slot 2 * 5 = 10 and reaches 64 / 2 = 32; a cosine leaves the imaginary slot
    // 11 at zero.
    for (int32_t t = 0; t < n; ++t) x[std::size_t(t)] = float(std::cos(2.0 * std::numbers::pi * 5.0 * t / n));
    YFFT fft;
    fft.SetSize(n);
    fft.Forward(x.data(), x.data());
    EXPECT_NEAR(x[10], n / 2.0, 1e-4);
    EXPECT_NEAR(x[11], 0.0, 1e-4);
    EXPECT_NEAR(x[0], 0.0, 1e-4);
    EXPECT_NEAR(x[1], 0.0, 1e-4);
}

// The transform of a size is the same in every process, bit for bit: two
// bounces of one mix, one in each run of a host, null. Six processes plan
// the small sizes at the same moment, each on a machine the others load.
TEST(YFFTTests, EveryProcessTransformsASizeAlike) {
    using namespace YFFTTestsDetail;
    constexpr int kProcesses = 6;
    for (const int32_t n : {256, 512}) {
        const std::vector<float> x = Noise(std::size_t(n), 7);
        std::vector<int> pipes;
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            // The child inherits the input x through fork and plans its own transform, so only the
            // spectrum has to travel through the pipe.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ends[0]);
                YFFT fft;
                fft.SetSize(n);
                std::vector<float> y(static_cast<std::size_t>(n));
                fft.Forward(x.data(), y.data());
                const ssize_t bytes = ssize_t(sizeof(float)) * n;
                // _exit ends the child here without running exit handlers or flushing inherited
                // output buffers; returning instead would carry on with the test in a second
                // process. A short write turns into exit status 1.
                _exit(write(ends[1], y.data(), std::size_t(bytes)) == bytes ? 0 : 1);
            }
            // The parent must drop its write end, otherwise read would never see the end of the
            // stream if a child died early. Doing it before the next fork also keeps later
            // children from inheriting it.
            close(ends[1]);
            pipes.push_back(ends[0]);
            children.push_back(child);
        }
        std::vector<std::vector<float>> spectra;
        for (int p = 0; p < kProcesses; ++p) {
            std::vector<float> y(static_cast<std::size_t>(n));
            size_t got = 0;
            const size_t bytes = sizeof(float) * std::size_t(n);
            // A pipe may deliver fewer bytes than asked, so reading goes on until the spectrum is
            // complete. End of stream or an error leaves got short, which the assertion after
            // waitpid reports.
            while (got < bytes) {
                const ssize_t r =
                    read(pipes[size_t(p)], reinterpret_cast<char*>(y.data()) + got, bytes - got);
                if (r <= 0) break;
                got += size_t(r);
            }
            close(pipes[size_t(p)]);
            int status = 0;
            waitpid(children[size_t(p)], &status, 0);
            ASSERT_EQ(got, bytes) << n << ", process " << p;
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << n << ", process " << p;
            spectra.push_back(y);
        }
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
        // different.
        for (int p = 1; p < kProcesses; ++p)
            EXPECT_EQ(
                std::memcmp(spectra[0].data(), spectra[size_t(p)].data(), sizeof(float) * std::size_t(n)), 0)
                << "size " << n << ", process " << p;
    }
}
