/*
 * Drives an EqualizerProcessor through its own fields, with no host and no audio run. The fixture
 * points the processor's cut filter pointers at parameters it owns and calls Prepare. The tests
 * then take three steps apart: Prepare sizes link grids and channel states, Update derives the
 * dry/wet amount and frequency factor, and BuildCascades turns cut parameters and listen state
 * into filter sections in a set the caller supplies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterKinds.h"

namespace EqualizerProcessorTestsDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A five-band equaliser with cut filter parameters (log10 of Hz and slope
// index), prepared for stereo at 48 kHz.
class Equaliser {
public:
    // The processor holds addresses of the sibling members, so a fixture must not be copied: the
    // copy's eq would still point at the first one's parameters.
    Equaliser() {
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        eq.highPassFrequency = &highPass;
        eq.highPassType = &highPassType;
        eq.lowPassFrequency = &lowPass;
        eq.lowPassType = &lowPassType;
        highPassType.Member().SetItems(&slopeNames, EqualizerProcessor::kSlopeCount);
        lowPassType.Member().SetItems(&slopeNames, EqualizerProcessor::kSlopeCount);
        eq.Prepare(2, 48000.0);
    }

    static const char* const* SlopeNames() {
        static const char* names[EqualizerProcessor::kSlopeCount];
        for (int32_t i = 0; i < EqualizerProcessor::kSlopeCount; i++)
            names[i] = EqualizerProcessor::HighPassSlopeName(i);
        return names;
    }
    const char* const* slopeNames = SlopeNames();

    // The high-pass at f Hz with slope index n, the low-pass at 20 kHz and off.
    void SetHighPass(double f, int32_t n) {
        highPass.Member().SetValue(std::log10(f));
        highPassType.Member().SelectStep(n);
    }

    EqualizerProcessor eq;
    // 0 to 5 spans 1 Hz to 100 kHz, so the 30000 Hz case below (4.48) lies within the range.
    YRangedParameter highPass{YValueCell<double>(std::log10(20.0)), 0.0, 5.0};
    YRangedParameter lowPass{YValueCell<double>(std::log10(20000.0)), 0.0, 5.0};
    YChoiceParameter highPassType{YValueCell<int32_t>(0)};
    YChoiceParameter lowPassType{YValueCell<int32_t>(0)};
};

TEST(EqualizerProcessorTests, PrepareSizesEveryLinkGridForTheChannels) {
    struct Case {
        int32_t channels, grid;
    };
    // The grid has a floor of 2 by 2: mono gets a grid of 2 but one channel state.
    for (const Case& c : {Case{1, 2}, Case{2, 2}, Case{6, 6}}) {
        Equaliser e;
        e.eq.Band(1).dynamics.LinkGrid[0][1] = 0.5f;
        e.eq.Prepare(c.channels, 44100.0);
        for (int32_t b = 0; b < e.eq.BandItemCount(); b++) {
            const auto& grid = e.eq.Band(b).dynamics.LinkGrid;
            ASSERT_EQ(int32_t(grid.size()), c.grid) << c.channels;
            for (const auto& row : grid) EXPECT_EQ(int32_t(row.size()), c.grid) << c.channels;
        }
        // Cells that remain keep their values.
        EXPECT_EQ(e.eq.Band(1).dynamics.LinkGrid[0][1], 0.5f) << c.channels;
        EXPECT_EQ(int32_t(e.eq.channelStates.size()), c.channels);
        EXPECT_TRUE(e.eq.updatePending.load());
    }
}

TEST(EqualizerProcessorTests, ChannelStatesFollowThePreparedCountAndStartZeroed) {
    Equaliser e;
    e.eq.Prepare(6, 48000.0);
    ASSERT_EQ(e.eq.channelStates.size(), 6u);
    e.eq.channelStates[1]->highPass[0].y1 = 0.5;
    e.eq.channelStates[1]->sideChainLowPass.x1 = 0.25;
    EqChannelState* kept = e.eq.channelStates[1].get();
    e.eq.Prepare(2, 48000.0);
    ASSERT_EQ(e.eq.channelStates.size(), 2u);
    // Shrinking keeps the surviving state objects but clears their filter memory, so nothing from
    // before Prepare carries over.
    EXPECT_EQ(e.eq.channelStates[1].get(), kept);
    EXPECT_EQ(kept->highPass[0].y1, 0.0);
    EXPECT_EQ(kept->sideChainLowPass.x1, 0.0);
    e.eq.Prepare(6, 48000.0);
    ASSERT_EQ(e.eq.channelStates.size(), 6u);
    for (const auto& channel : e.eq.channelStates) EXPECT_EQ(channel->lowPass[9].y2, 0.0);
}

TEST(EqualizerProcessorTests, UpdateTakesTheDryWetAmountAndTheShiftFactor) {
    Equaliser e;
    // Before the parameters are set up only the engine's factor counts.
    e.eq.dryWet = 0.5;
    e.eq.Update();
    EXPECT_EQ(e.eq.dryWetAmount, 0.5f);
    EXPECT_EQ(e.eq.frequencyFactor, 1.0);

    // Once named, the parameter counts in Update: the engine's 0.5 times 0.25 gives the 0.125
    // checked below.
    e.eq.dryWetParameter.SetNames(nullptr, Text("Dry/Wet"), Text("~"), YString());
    e.eq.dryWetParameter.SetCurrentValue(0.25);
    e.eq.shiftParameter.SetNames(nullptr, Text("Shift"), Text("~"), YString());
    struct Case {
        double shift, factor;
    };
    // The shift is in semitones and the factor is 2^(shift / 12), so 12 doubles and -12 halves.
    for (const Case& c : {Case{12.0, 2.0}, Case{-12.0, 0.5}, Case{0.0, 1.0}}) {
        e.eq.shiftParameter.SetCurrentValue(c.shift);
        e.eq.Update();
        EXPECT_NEAR(e.eq.frequencyFactor, c.factor, 1e-7) << c.shift;
        // The factor is held as a double but carries float precision, hence the 1e-7 tolerance
        // above.
        EXPECT_EQ(e.eq.frequencyFactor, double(float(e.eq.frequencyFactor))) << c.shift;
    }
    EXPECT_EQ(e.eq.frequencyFactor, 1.0);
    EXPECT_EQ(e.eq.dryWetAmount, 0.125f);

    // Without channels nothing is rebuilt.
    EqualizerProcessor idle;
    idle.channels = 0;
    idle.dryWet = 0.5;
    idle.Update();
    // dryWet is 0.5 here, so an amount still at 1 shows that Update left before computing it.
    EXPECT_EQ(idle.dryWetAmount, 1.0f);
    EXPECT_FALSE(idle.pendingReady.load());
}

TEST(EqualizerProcessorTests, CutCascadesFollowFrequencyAndSlope) {
    struct Case {
        double frequency;
        int32_t slope;
        bool on;
        int32_t sections;
    };
    // The frequency alone decides the on flag and the slope the section count, so index 0 at 100
    // Hz is on with no sections. The count is not a simple multiple of the index: 3 gives 2 and 11
    // gives 10.
    for (const Case& c : {Case{100.0, 3, true, 2}, Case{100.0, 1, true, 1}, Case{100.0, 0, true, 0},
                          Case{100.0, 11, true, 10}, Case{20.5, 3, false, 0}, Case{30000.0, 3, false, 0}}) {
        Equaliser e;
        e.SetHighPass(c.frequency, c.slope);
        EqBandStateSet set;
        e.eq.BuildCascades(set);
        EXPECT_EQ(set.highPassOn, c.on) << c.frequency << " " << c.slope;
        EXPECT_EQ(set.highPassCount, c.sections) << c.frequency << " " << c.slope;
        EXPECT_FALSE(set.lowPassOn);
    }
    // Two sections for 24 dB per octave: Butterworth Qs, highest first.
    Equaliser e;
    e.SetHighPass(100.0, 3);
    EqBandStateSet set;
    e.eq.BuildCascades(set);
    // A fourth-order Butterworth has Q = 1 / (2 cos a) with a at 67.5 and 22.5 degrees, which
    // gives 1.3066 and 0.5412.
    EXPECT_NEAR(set.highPass[0].q, 1.3065629648763766, 1e-12);
    EXPECT_NEAR(set.highPass[1].q, 0.5411961001461971, 1e-12);
    EXPECT_EQ(set.highPass[0].type, YBiquad::kHighPass);

    // A low-pass above 19999 Hz stays out; below it runs.
    e.lowPass.Member().SetValue(std::log10(19000.0));
    e.lowPassType.Member().SelectStep(2);
    e.eq.BuildCascades(set);
    EXPECT_TRUE(set.lowPassOn);
    EXPECT_EQ(set.lowPassCount, 1);
    EXPECT_EQ(set.lowPass[0].type, YBiquad::kLowPass);

    // Listening to a band leaves both out.
    e.eq.listenState.listen = true;
    e.eq.listenState.listenedItem = 2;
    e.eq.BuildCascades(set);
    // The set still has both cascades on from the call before, so BuildCascades must clear the
    // flags itself.
    EXPECT_FALSE(set.highPassOn);
    EXPECT_FALSE(set.lowPassOn);
}

} // namespace EqualizerProcessorTestsDetail
