/*
 * Checks DeharmonizeSpectrum on a small spectrum with one fundamental: the call rewrites the bins
 * in place, lowers the other partials by a given amount, and works with a scratch buffer as long
 * as the spectrum.
 */
#include "dsp/YDeharmonize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace YDeharmonizeTestsDetail {

// A tone at bin 10 with partials at 20 and 30, and a lone partial at 25.
std::vector<float> Tone() {
    std::vector<float> p(64, 0.0f);
    p[10] = 0.8f;
    p[20] = 0.4f;
    p[30] = 0.2f;
    // Bin 25 is no whole multiple of 10, yet the tests below expect it to be lowered as well.
    p[25] = 0.5f;
    return p;
}

} // namespace YDeharmonizeTestsDetail

TEST(YDeharmonizeTests, NoAmountOrASilentSpectrumChangesNothing) {
    struct Case {
        double amount;
        float scale;
    };
    // The amounts 1e-11 and -1 count as none, and scaling by 1e-5 puts the peak at 8e-6, which
    // counts as silence even at full amount.
    for (const Case& c : {Case{0, 1}, Case{1e-11, 1}, Case{-1, 1}, Case{1, 1e-5f}}) {
        std::vector<float> p = YDeharmonizeTestsDetail::Tone();
        for (float& v : p) v *= c.scale;
        const std::vector<float> before = p;
        std::vector<float> scratch(p.size());
        DeharmonizeSpectrum(p.data(), int32_t(p.size()), c.amount, scratch.data());
        EXPECT_EQ(p, before) << c.amount << " " << c.scale;
    }
}

TEST(YDeharmonizeTests, AtFullAmountOnlyTheFundamentalRemainsAtTheLoudestLevel) {
    std::vector<float> p = YDeharmonizeTestsDetail::Tone();
    std::vector<float> scratch(p.size());
    DeharmonizeSpectrum(p.data(), int32_t(p.size()), 1.0, scratch.data());
    EXPECT_FLOAT_EQ(*std::max_element(p.begin(), p.end()), 0.8f);
    for (size_t i = 0; i < p.size(); i++)
        if (i != 10) {
            EXPECT_EQ(p[i], 0.0f) << i;
        }
    EXPECT_FLOAT_EQ(p[10], 0.8f);
}

TEST(YDeharmonizeTests, APartAmountLowersHarmonicsMoreThanTheFundamental) {
    std::vector<float> p = YDeharmonizeTestsDetail::Tone();
    std::vector<float> scratch(p.size());
    DeharmonizeSpectrum(p.data(), int32_t(p.size()), 0.05, scratch.data());
    EXPECT_FLOAT_EQ(p[10], 0.8f);
    for (int32_t i : {20, 25, 30}) {
        // A small amount must neither skip a partial nor remove it.
        EXPECT_LT(p[size_t(i)], YDeharmonizeTestsDetail::Tone()[size_t(i)]) << i;
        EXPECT_GT(p[size_t(i)], 0.0f) << i;
    }
}
