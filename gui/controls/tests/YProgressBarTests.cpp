/*
 * Checks how a progress bar turns its range and value into a percentage and a fraction, and that
 * its preferred size does not follow the value.
 */
#include <gtest/gtest.h>

#include "gui/controls/YProgressBar.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace ProgressBarTests {

TEST(YProgressBarTests, ThePercentageRoundsToEvenIsNotClampedAndAnEmptyRangeIsFull) {
    YRecordingGUIFixture gui;
    YProgressBar bar(gui.Context(), YString::Static("progress"));
    struct Case {
        double minimum, maximum, value;
        int64_t percent;
        double fraction;
    };
    // Both 33.5 and 12.5 are halfway cases and go to the even neighbour, 34 and 12. The range 5 to
    // 5 would divide by zero and counts as full instead.
    for (const Case& c : {Case{0, 100, 33.5, 34, 0.335}, Case{0, 100, 12.5, 12, 0.125},
                          Case{0, 100, 150, 150, 1.5}, Case{5, 5, 3, 100, 1}, Case{-1, 1, 0, 50, 0.5}}) {
        bar.minimum = c.minimum;
        bar.maximum = c.maximum;
        bar.value = c.value;
        EXPECT_EQ(bar.GetPercent(), c.percent) << c.value;
        EXPECT_DOUBLE_EQ(bar.GetFraction(c.value), c.fraction) << c.value;
    }
    // The preferred size is that of "100%", whatever the value.
    const YPoint size = bar.GetPreferredSize();
    EXPECT_GT(size.x, 0);
    // On the range -1 to 1 left by the last case, 7 stands for 400%, where the size above was
    // taken at 50%.
    bar.value = 7;
    EXPECT_EQ(bar.GetPreferredSize(), size);
    YXMLItem help(YString("help"));
    bar.GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), {}).ToUtf8(), "Progress-bar");
}

} // namespace ProgressBarTests
