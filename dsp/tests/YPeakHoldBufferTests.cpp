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
// above the block size, over blocks of mixed sizes.
TEST(YPeakHoldBufferTests, HoldIsTheSlidingMaximum) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int32_t length : {1, 2, 3, 5, 11, 64}) {
        YPeakHoldBuffer hold;
        hold.SetLength(length, true);
        std::vector<float> history;
        int32_t block = 1;
        for (int32_t round = 0; round < 40; ++round) {
            block = block % 37 + 3;
            std::vector<float> samples(static_cast<size_t>(block));
            for (float& s : samples) s = round % 5 == 0 ? 0.5f : level(random); // plateaus too
            std::vector<float> held = samples;
            hold.Hold(held.data(), block);
            for (int32_t i = 0; i < block; ++i) {
                history.push_back(samples[size_t(i)]);
                // The ring starts out zero, so the first windows include zeros.
                const size_t end = history.size();
                const size_t begin = end > size_t(length) ? end - size_t(length) : 0;
                float expected = *std::max_element(history.begin() + std::ptrdiff_t(begin), history.end());
                if (end < size_t(length)) expected = std::max(expected, 0.0f);
                ASSERT_EQ(held[size_t(i)], expected) << length << " " << end;
            }
        }
    }
}
