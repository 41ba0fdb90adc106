#include <gtest/gtest.h>

#include "editor/meters/YEditorMeterDisplays.h"
#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"

// A meter value's look lives in the meters' settings under its name ("T"
// sub-item): written only when it differs from the defaults, read back,
// and restored to the defaults by a load that has none.
TEST(YMeterValueDisplayTests, TheLookIsKeptInTheMetersSettings) {
    YMeters meters;
    meters.SetActive(true);
    YLevelMeterSource level;
    level.CreateDisplays(YEditorMeterDisplays::Get(), YString("Input"), YString("Input level"));
    level.Register(meters);
    auto& value = static_cast<YMeterValueDisplay&>(*level.GetMeterValue());
    EXPECT_EQ(value.rangePair[1], 1.0f);

    YXMLItem plain(YString("Meters"));
    {
        YXMLStore store{YXMLStore::kWriting, &plain};
        meters.Store(store);
    }
    EXPECT_EQ(plain.FindSubItem(YString("InputlevelT")), nullptr) << "defaults write nothing";

    value.look.shown = false;
    value.look.alpha = 0.25;
    YXMLItem saved(YString("Meters"));
    {
        YXMLStore store{YXMLStore::kWriting, &saved};
        meters.Store(store);
    }
    ASSERT_NE(saved.FindSubItem(YString("InputlevelT")), nullptr);

    value.look.shown = true;
    value.look.alpha = 0.5;
    {
        YXMLStore store{0, &saved};
        meters.Store(store);
    }
    EXPECT_FALSE(value.look.shown);
    EXPECT_DOUBLE_EQ(value.look.alpha, 0.25);
    {
        YXMLStore store{0, &plain};
        meters.Store(store);
    }
    EXPECT_TRUE(value.look.shown);
    EXPECT_DOUBLE_EQ(value.look.alpha, 0.5);
}
