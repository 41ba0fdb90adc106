/*
 * Checks how a YUnitLevelMeter turns the values of a DSP unit into bar levels and peaks. The meter
 * is its own value source: GetLevel and GetPeak pick the channel's value or the overall one, map
 * it with the unit's ToBarPosition and hold the result within 0 to 1.
 */
#include <gtest/gtest.h>

#include "editor/meters/YEditorMeterDisplays.h"
#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"

#include <cmath>
#include <limits>

#include "editor/meters/YUnitLevelMeter.h"

namespace YUnitLevelMeterTestsDetail {

// A unit whose values the test sets; per-channel values only for channel 0.
class FixedUnit : public YDSPUnit {
public:
    double GetCurrent() const noexcept override { return current; }
    double GetHeld() const noexcept override { return held; }
    // A negative answer stands for a channel without values of its own, which sends the meter to
    // the overall ones.
    double GetChannelCurrent(int32_t channel) const noexcept override { return channel == 0 ? first : -1; }
    double GetChannelHeld(int32_t channel) const noexcept override { return channel == 0 ? first : -1; }
    double ToBarPosition(double value) const noexcept override { return value * scale; }
    double current = 0, held = 0, first = 0, scale = 1;
};

} // namespace YUnitLevelMeterTestsDetail

using namespace YUnitLevelMeterTestsDetail;

TEST(YUnitLevelMeterTests, BarsShowTheUnitsValuesHeldToZeroToOne) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Channel -1 asks for the overall values. With scale 4, 0.5 and 0.75 map to 2 and 3 and both
    // show as 1; -0.5 shows as 0. Values that are not finite give an empty bar: infinity shows 0,
    // not 1, and a NaN scale empties both.
    struct Case {
        double current, held, first, scale;
        int32_t channel;
        double level, peak;
    };
    // Channel 1 has no values of its own and shows the overall ones.
    for (const Case& c : {Case{0.25, 0.5, 0.75, 1, -1, 0.25, 0.5}, Case{0.25, 0.5, 0.75, 1, 0, 0.75, 0.75},
                          Case{0.25, 0.5, 0.75, 1, 1, 0.25, 0.5}, Case{0.5, 0.75, 0, 4, -1, 1, 1},
                          Case{-0.5, 0.25, 0, 1, -1, 0, 0.25}, Case{kNaN, kInf, 0, 1, -1, 0, 0},
                          Case{0.5, 0.5, 0, kNaN, -1, 0, 0}}) {
        FixedUnit unit;
        unit.current = c.current;
        unit.held = c.held;
        unit.first = c.first;
        unit.scale = c.scale;
        YUnitLevelMeter meter(YString::ConstructAnsi("Input"), unit);
        ASSERT_EQ(meter.source, &meter);
        EXPECT_EQ(meter.GetLevel(c.channel), c.level) << c.current << " channel " << c.channel;
        EXPECT_EQ(meter.GetPeak(c.channel), c.peak) << c.held << " channel " << c.channel;
    }
}
