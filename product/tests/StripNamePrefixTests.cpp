/*
 * Checks that a name loses everything up to and including its first hash, and that a name without
 * one comes back whole.
 */
#include <gtest/gtest.h>

#include "product/StripNamePrefix.h"

TEST(StripNamePrefixTests, KeepsWhatFollowsTheFirstHash) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Later hashes survive: "a#b#c" loses only "a#".
    for (const Case& c : {Case{"knob#Gain in", "Gain in"}, Case{"a#b#c", "b#c"}, Case{"#", ""},
                          Case{"plain", "plain"}, Case{"", ""}, Case{"end#", ""}})
        EXPECT_EQ(StripNamePrefix(YString::ConstructAnsi(c.name)).ToUtf8(), c.expected) << c.name;
}
