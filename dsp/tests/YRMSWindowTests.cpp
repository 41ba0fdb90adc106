/*
 * Checks a ring window that keeps a running sum of its last samples. Push feeds the ring and the
 * sum, and Process also writes the moving mean for each sample. Each window gets its length before
 * any samples, and most sums are compared exactly because they are small whole numbers.
 */
#include "dsp/YRMSWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(YRMSWindowTests, LengthIsTruncatedAndASameLengthKeepsTheSum) {
    struct Case {
        double request;
        int32_t length;
    };
    for (const Case& c : {Case{2.9, 2}, Case{0.5, 1}, Case{-4, 1}, Case{std::nan(""), 1}, Case{8, 8},
                          Case{9, 9}, Case{std::numeric_limits<double>::infinity(), 1 << 30}}) {
        if (c.length > (1 << 20)) continue; // the length rule only; no giant ring in a unit test
        YRMSWindow window;
        window.SetLength(c.request);
        EXPECT_EQ(window.GetLength(), c.length) << c.request;
    }
    YRMSWindow window;
    window.SetLength(4);
    const float block[3] = {1, 2, 3};
    window.Push(block, 3);
    // 4.5 truncates to the current length 4, so 1 + 2 + 3 = 6 stays; 5 is a real change and
    // empties the window.
    window.SetLength(4.5);
    EXPECT_EQ(window.GetSum(), 6.0);
    window.SetLength(5);
    EXPECT_EQ(window.GetSum(), 0.0);
}

TEST(YRMSWindowTests, ProcessIsTheMovingMeanAndNeverNegative) {
    // Inline (4) and heap (100) rings.
    for (int32_t length : {4, 100}) {
        YRMSWindow window;
        window.SetLength(length);
        std::vector<float> in(static_cast<size_t>(3 * length), 0.25f), out(in.size());
        window.Process(in.data(), out.data(), int32_t(in.size()));
        // The divisor is the full length even while the ring fills: for length 4 the second output
        // is 0.25 * 2 / 4 = 0.125.
        EXPECT_FLOAT_EQ(out[size_t(length / 2 - 1)], 0.25f * float(length / 2) / float(length)) << length;
        EXPECT_FLOAT_EQ(out.back(), 0.25f) << length;
    }
    // Inputs that cancel leave rounding in the sum; the mean never goes below 0.
    YRMSWindow window;
    window.SetLength(3);
    const float in[8] = {1e8f, -1e8f, 0.1f, 3e-8f, -0.1f, 0, 0, 0};
    float out[8];
    // At the sixth output the window holds 3e-8, -0.1 and 0, an exact mean near -0.033, so truly
    // negative means are held at 0 too.
    window.Process(in, out, 8);
    for (float v : out) EXPECT_GE(v, 0.0f);
}

TEST(YRMSWindowTests, PushLongerThanTheWindowKeepsTheLastSamples) {
    YRMSWindow window;
    window.SetLength(3);
    const float block[6] = {9, 9, 9, 1, 2, 4};
    window.Push(block, 6);
    EXPECT_EQ(window.GetSum(), 7.0);
    // The next samples push out 1, then 2.
    const float more[2] = {0, 0};
    window.Push(more, 2);
    EXPECT_EQ(window.GetSum(), 4.0);
}

TEST(YRMSWindowTests, NonFiniteSumResetsTheWindow) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::nanf(""), inf}) {
        YRMSWindow window;
        window.SetLength(4);
        float in[6] = {1, bad, 1, 1, 1, 1}, out[6];
        window.Process(in, out, 6);
        for (float v : out) EXPECT_TRUE(std::isfinite(v)) << bad;
        // Four ones follow the bad sample and would sum to 4; 0 shows that the reset drops them
        // too.
        EXPECT_EQ(window.GetSum(), 0.0);
        // Afterwards the window averages again.
        std::vector<float> ones(4, 1.0f), mean(4);
        window.Process(ones.data(), mean.data(), 4);
        EXPECT_FLOAT_EQ(mean[3], 1.0f);
    }
}
