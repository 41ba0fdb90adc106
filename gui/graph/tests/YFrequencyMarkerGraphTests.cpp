#include <gtest/gtest.h>

#include <cmath>

#include "gui/graph/YFrequencyMarkerGraph.h"

TEST(YFrequencyMarkerGraphTests, TheLogFrequencyMapsOntoTheAxisAndBack) {
    const YFrequencyMarkerGraph marker;
    struct Case {
        double value, axis;
    };
    for (const Case& c : {Case{std::log10(20.0), 0}, Case{std::log10(20000.0), 1},
                          Case{std::log10(632.456), 0.5}, Case{0.5, 0}, Case{6, 1}})
        EXPECT_NEAR(marker.ValueToAxis(c.value), c.axis, 1e-6) << c.value;
    for (const Case& c :
         {Case{2.801029995663981, 0.5}, Case{std::log10(20.0), -1}, Case{std::log10(20000.0), 2}})
        EXPECT_NEAR(marker.AxisToValue(c.axis), c.value, 1e-12) << c.axis;
    EXPECT_FALSE(marker.GetValueText(3.0).IsEmpty());
}

// With the view from a quarter to three quarters on a plot 400 pixels wide
// starting at column 10, position 0.5 is drawn at column 210.
TEST(YFrequencyMarkerGraphTests, AZoomedViewPlacesTheLineInTheMiddle) {
    YFrequencyMarkerGraph marker;
    marker.UpdateTransform({10, 0, 410, 100}, 0.25, 0.75, 0, 1);
    EXPECT_DOUBLE_EQ(marker.x.ToPixel(marker.ValueToAxis(marker.AxisToValue(0.5))), 210);
}
