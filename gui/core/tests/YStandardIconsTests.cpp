/*
 * Checks that FindStandardIcon ignores case and gives -1 for empty, unknown and partial names.
 */
#include "gui/core/YStandardIcons.h"

#include <gtest/gtest.h>

namespace {

TEST(YStandardIconsTests, NamesFindTheirNumbersWhateverTheirCase) {
    struct Case {
        const char* name;
        int32_t number;
    };
    for (const Case& c :
         {Case{"CHECKBOXON", 93}, Case{"checkboxoff", 92}, Case{"Rotate-Left", 18}, Case{"left", 0},
          Case{"stepsequencer", 137}, Case{"", -1}, Case{"nosuchicon", -1}, Case{"lef", -1}})
        EXPECT_EQ(FindStandardIcon(YString::FromUtf8(c.name)), c.number) << c.name;
    // The round trip also requires names that differ by more than case, since a lookup returns one
    // number.
    for (int32_t i = 0; i < kStandardIconCount; ++i)
        EXPECT_EQ(FindStandardIcon(YString::Static(StandardIconName(i))), i) << StandardIconName(i);
}

} // namespace
