#include "dsp/YSmoothingBank.h"

#include <gtest/gtest.h>

#include <vector>

TEST(YSmoothingBankTests, ConfigureBuildsQuadraticWidths) {
    struct Case {
        double lo, hi;
        std::vector<double> widths;
    };
    for (const Case& c :
         {Case{0, 0, {}}, Case{10.24, 10.24, {10.24}}, Case{51.2, 512, {51.2, 80, 166.4, 310.4, 512}},
          Case{2048, 1024, {2048}}, Case{0.5, 1, {}}}) {
        YSmoothingBank bank;
        bank.Configure(c.lo, c.hi);
        ASSERT_EQ(bank.GetKernelCount(), int32_t(c.widths.size())) << c.lo << " " << c.hi;
        for (size_t i = 0; i < c.widths.size(); i++)
            EXPECT_NEAR(bank.GetKernel(int32_t(i)).width, c.widths[i], 1e-9) << c.lo << " " << i;
    }
}

TEST(YSmoothingBankTests, SameWidthsChangeNothingAndShrinkingKeepsTheFirstKernel) {
    YSmoothingBank bank;
    bank.Configure(51.2, 512);
    const uint32_t version = bank.GetLayoutVersion();
    YGaussKernel* first = &bank.GetKernel(0);
    bank.Configure(51.2 + 1e-12, 512);
    EXPECT_EQ(bank.GetLayoutVersion(), version);
    bank.Configure(10.24, 10.24);
    ASSERT_EQ(bank.GetKernelCount(), 1);
    EXPECT_EQ(&bank.GetKernel(0), first);
    EXPECT_NEAR(bank.GetKernel(0).width, 10.24, 1e-12);
    EXPECT_EQ(bank.GetKernel(0).taps.Count(), 23);
}

TEST(YSmoothingBankTests, KernelTapsAreNormalisedGaussOrBox) {
    YGaussKernel unit(1.0);
    ASSERT_EQ(unit.taps.Count(), 3);
    EXPECT_NEAR(unit.tapSum, 1.0366, 1e-4);
    EXPECT_NEAR(unit.taps[0], 0.0177, 1e-4);
    EXPECT_NEAR(unit.taps[1], 0.9647, 1e-4);
    EXPECT_FLOAT_EQ(unit.taps[2], unit.taps[0]);
    YGaussKernel box(1.0);
    box.Set(3.5, 1.0);
    ASSERT_EQ(box.taps.Count(), 9);
    for (int32_t i = 0; i < 9; i++) EXPECT_NEAR(box.taps[i], 1.0 / 9, 1e-6);
    // A huge width is held so that the taps stay a sane size.
    YGaussKernel huge(1.0);
    huge.Set(1e12, 0.0);
    EXPECT_LE(huge.taps.Count(), 2 * 4096 + 1);
}
