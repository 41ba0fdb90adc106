#include "dsp/YPeakHoldBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(YPeakHoldBufferTests, SetLengthClearsOnANewLengthOrWhenAsked) {
    YPeakHoldBuffer hold;
    hold.SetLength(5, false);
    EXPECT_EQ(hold.GetLength(), 5);
    float block[2] = {3, 1};
    hold.Hold(block, 2);
    EXPECT_EQ(hold.GetWritePosition(), 2);
    hold.SetLength(5, false);
    EXPECT_EQ(hold.GetWritePosition(), 2);
    EXPECT_EQ(hold.GetLastValue(), 1.0f);
    hold.SetLength(5, true);
    EXPECT_EQ(hold.GetWritePosition(), 0);
    EXPECT_EQ(hold.GetDequeCount(), 1);
    EXPECT_EQ(hold.GetLastValue(), YPeakHoldBuffer::kClearedValue);
    hold.SetLength(0, false);
    EXPECT_EQ(hold.GetLength(), 1);
}

// The deque against a brute-force window maximum, for windows below, at and
// above the block size, over blocks of mixed sizes; also windows shrunk
// inside a larger block (the deque wraps at its capacity, not the length)
// and long falling runs, which fill the deque and wrap it.
TEST(YPeakHoldBufferTests, HoldIsTheSlidingMaximum) {
    struct Case {
        int32_t length;
        int32_t first; // the length set before, 0 for none
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {5, 0}, {11, 0}, {64, 0}, {100, 0}, {11, 64}, {3, 100}};
    for (const Case& c : cases) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> level(0.0f, 1.0f);
        const int32_t length = c.length;
        YPeakHoldBuffer hold;
        if (c.first > 0) hold.SetLength(c.first, true);
        hold.SetLength(length, true);
        std::vector<float> history;
        int32_t block = 1;
        float falling = 1.0f;
        for (int32_t round = 0; round < 60; ++round) {
            block = block % 37 + 3;
            std::vector<float> samples(static_cast<size_t>(block));
            for (float& s : samples) {
                if (round % 5 == 0) {
                    s = 0.5f; // plateaus too
                } else if (round % 3 == 0) {
                    falling *= 0.99f;
                    s = falling;
                } else {
                    s = level(random);
                }
            }
            std::vector<float> held = samples;
            hold.Hold(held.data(), block);
            for (int32_t i = 0; i < block; ++i) {
                history.push_back(samples[size_t(i)]);
                // The ring starts out zero, so the first windows include zeros.
                const size_t end = history.size();
                const size_t begin = end > size_t(length) ? end - size_t(length) : 0;
                float expected = *std::max_element(history.begin() + std::ptrdiff_t(begin), history.end());
                if (end < size_t(length)) expected = std::max(expected, 0.0f);
                ASSERT_EQ(held[size_t(i)], expected) << length << " " << c.first << " " << end;
            }
        }
    }
}
