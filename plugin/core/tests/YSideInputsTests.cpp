#include <gtest/gtest.h>

#include <vector>

#include "plugin/core/YSideInputs.h"

// What a hand-over leaves in two buffers of 8 samples that held 1.0: the
// given channels copied, a null array or entry silent, a channel count
// below the buffers' leaving the rest, a block too long for them nothing.
TEST(YSideInputsTests, TakeCopiesWhatItIsGivenAndSilenceForWhatIsMissing) {
    const std::vector<float> left(8, 0.25f), right(8, -0.5f);
    const float* both[2] = {left.data(), right.data()};
    const float* firstOnly[2] = {left.data(), nullptr};
    struct Case {
        const char* what;
        const float* const* sources;
        int32_t n, channels;
        bool taken;
        float first, second;
    };
    for (const Case& c :
         {Case{"both", both, 8, 2, true, 0.25f, -0.5f}, Case{"null array", nullptr, 8, 2, true, 0, 0},
          Case{"null entry", firstOnly, 8, 2, true, 0.25f, 0},
          Case{"one channel", both, 8, 1, true, 0.25f, 1},
          Case{"more channels than buffers", both, 8, 5, true, 0.25f, -0.5f},
          Case{"too long", both, 9, 2, false, 1, 1}}) {
        YSideInputs inputs;
        inputs.Size(2, 8);
        const float one[2][8] = {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}};
        const float* ones[2] = {one[0], one[1]};
        ASSERT_TRUE(inputs.Take(ones, 8, 2));
        EXPECT_EQ(inputs.Take(c.sources, c.n, c.channels), c.taken) << c.what;
        EXPECT_EQ(inputs.GetPointers()[0][7], c.first) << c.what;
        EXPECT_EQ(inputs.GetPointers()[1][7], c.second) << c.what;
    }
}

// A sub-block longer than what a buffer holds finds the rest silent and
// what was held kept; without buffers there is nothing to point at.
TEST(YSideInputsTests, PrepareSilencesOnlyWhatWasNotHeld) {
    YSideInputs inputs;
    EXPECT_EQ(inputs.GetPointers(), nullptr);
    inputs.Size(1, 16);
    const std::vector<float> half(4, 0.75f);
    const float* source[1] = {half.data()};
    ASSERT_TRUE(inputs.Take(source, 4, 1));
    inputs.GetPointers()[0][10] = 9;
    inputs.Prepare(12);
    EXPECT_EQ(inputs.GetPointers()[0][3], 0.75f);
    EXPECT_EQ(inputs.GetPointers()[0][10], 0.0f);
    inputs.GetPointers()[0][10] = 9;
    inputs.Prepare(40);
    EXPECT_EQ(inputs.GetPointers()[0][10], 9.0f) << "held samples stay";
    EXPECT_EQ(inputs.GetPointers()[0][15], 0.0f);
}
