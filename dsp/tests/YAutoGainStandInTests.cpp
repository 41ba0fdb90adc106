/*
 * Feeds constant-level blocks to the auto gain and checks the level it settles at, against a
 * measured input and then against a fixed reference. MeasureInput comes before Apply, which scales
 * the output in place; with a reference, Apply runs alone.
 */
#include "dsp/YAutoGainStandIn.h"

#include <gtest/gtest.h>

#include <vector>

namespace YAutoGainTestsDetail {

// Feeds blocks whose output is the input scaled by level; returns the last
// output sample relative to the input.
double SettledRatio(YAutoGainStandIn& gain, float input, float level, int32_t blocks) {
    std::vector<float> in(256, input), out(256);
    for (int32_t b = 0; b < blocks; ++b) {
        const float* inputs[2] = {in.data(), in.data()};
        gain.MeasureInput(inputs, 2, 256);
        // Apply scaled this buffer in the previous round; without the refill the gains of
        // successive blocks would multiply.
        for (float& s : out) s = input * level;
        float* outputs[2] = {out.data(), nullptr};
        gain.Apply(outputs, 2, 256);
    }
    return out.back() / input;
}

} // namespace YAutoGainTestsDetail

TEST(YAutoGainStandInTests, CompensatesTheLevelChangeWithinLimits) {
    using namespace YAutoGainTestsDetail;
    struct Case {
        float level;
        double ratio;
    };
    // The gain stays within 0.01 to 100: level 1e-3 would need 1000 and ends at 1e-3 * 100 = 0.1,
    // level 1e3 would need 0.001 and ends at 1e3 * 0.01 = 10.
    for (const Case& c : {Case{0.5f, 1.0}, Case{2.0f, 1.0}, Case{1e-3f, 0.1}, Case{1e3f, 10.0}}) {
        YAutoGainStandIn gain;
        gain.enabled = true;
        gain.Configure(2, 48000.0);
        EXPECT_NEAR(SettledRatio(gain, 0.25f, c.level, 400), c.ratio, 1e-3 * c.ratio) << c.level;
    }
}

TEST(YAutoGainStandInTests, SilentOutputKeepsUnityGainAndAReferenceStandsInForInputs) {
    using namespace YAutoGainTestsDetail;
    YAutoGainStandIn gain;
    gain.Configure(1, 48000.0);
    std::vector<float> out(128, 0.0f);
    float* outputs[1] = {out.data()};
    gain.SetInputReference(0.05);
    gain.Apply(outputs, 1, 128);
    EXPECT_EQ(gain.GetGain(), 1.0);
    for (int32_t b = 0; b < 400; ++b) {
        for (float& s : out) s = 0.1f;
        gain.Apply(outputs, 1, 128);
    }
    EXPECT_NEAR(out.back(), 0.05f, 1e-3);
}
