/*
 * Checks how integer arrays travel through XML items as numbered keys, one per element. Writing
 * leaves out elements equal to the default, and reading puts the default back for keys that are
 * absent, so the two directions must be given the same default to round-trip. Integer texts are
 * read up to the first character that does not fit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YArrayStore.h"
#include "parameters/YValue.h"

TEST(YArrayStoreTests, IntArraysWriteOnlyNonDefaultsAndReadBothForms) {
    YXMLItem item;
    int32_t values[3] = {0, 3, 0};
    YXMLStore writing{YXMLStore::kWriting, &item};
    // The 1 numbers the first key and the 0 is the default, so the elements map to Types1 to
    // Types3 and only the middle one is written.
    StoreIntArray(writing, values, 3, YString::FromUtf8("Types"), 1, 0);
    EXPECT_EQ(item.GetAttributeCount(), 1);
    ASSERT_NE(item.FindAttribute(YHashedString("Types2")), nullptr);
    EXPECT_EQ(item.FindAttribute(YHashedString("Types2"))->GetValue().GetInt(), 3);

    // The nines prove that absent keys overwrite the element with the default instead of leaving
    // it alone.
    int32_t back[3] = {9, 9, 9};
    YXMLStore reading{0, &item};
    StoreIntArray(reading, back, 3, YString::FromUtf8("Types"), 1, 0);
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), (std::vector<int32_t>{0, 3, 0}));
    YXMLItem empty;
    YXMLStore readingEmpty{0, &empty};
    StoreIntArray(readingEmpty, back, 3, YString::FromUtf8("Types"), 1, 0);
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), (std::vector<int32_t>{0, 0, 0}));

    // A sub-item named like the key, with "value", reads the same; texts
    // stop at the first non-digit.
    YXMLItem texts;
    YVariant v;
    v.SetText(YString::FromUtf8("7"));
    // The lower-case name still answers to the key Types1, so 7 arrives in the first element.
    const YString subName = YString::FromUtf8("types1");
    texts.AddSubItem(subName).SetAttribute(YHashedString("value"), v);
    ASSERT_EQ(texts.FindSubItem(YString::FromUtf8("Types2")), nullptr);
    YVariant minus, letter;
    minus.SetText(YString::FromUtf8("-12x"));
    texts.SetAttribute(YHashedString("Types2"), minus);
    letter.SetText(YString::FromUtf8("x5"));
    texts.SetAttribute(YHashedString("Types3"), letter);
    YXMLStore readingTexts{0, &texts};
    // The default is 4 here, yet Types3 gives 0: the default replaces a missing key, not a text
    // without leading digits.
    StoreIntArray(readingTexts, back, 3, YString::FromUtf8("Types"), 1, 4);
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), (std::vector<int32_t>{7, -12, 0}));
}

TEST(YArrayStoreTests, StoredIntegerTexts) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Numbers too long for 32 bits stop at the nearest end of the range, and a lone minus counts
    // as 0.
    for (const Case& c : {Case{"-12x", -12}, Case{"x5", 0}, Case{"", 0}, Case{"-", 0}, Case{"42", 42},
                          Case{"99999999999999999999", INT32_MAX}, Case{"-99999999999999", INT32_MIN}}) {
        EXPECT_EQ(YIntegerValue<int32_t>::ReadDecimalPrefix(YString::FromUtf8(c.text)), c.value) << c.text;
    }
}
