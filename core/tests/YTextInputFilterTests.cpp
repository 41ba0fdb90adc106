#include <gtest/gtest.h>

#include <string>

#include "core/YTextInputFilter.h"

TEST(YTextInputFilterTests, FiltersAcceptTheirCharacters) {
    struct Case {
        const YTextInputFilter* filter;
        const char16_t* accepted;
        const char16_t* rejected;
        int panels;
    };
    for (const Case& c : {Case{&YTextInputFilter::AnyText(), u"aZ9_ \u00E9\u4E2D\x01", u"", 23},
                          Case{&YTextInputFilter::Alphanumeric(), u"09AZaz", u"_ \u00E9-.", 3},
                          Case{&YTextInputFilter::Integer(), u"-0123456789", u"+.eE, ", 2},
                          Case{&YTextInputFilter::RealNumber(), u",-.0123456789", u"+eE ", 6}}) {
        for (const char16_t* p = c.accepted; *p; ++p) EXPECT_TRUE(c.filter->IsAllowed(*p)) << int(*p);
        for (const char16_t* p = c.rejected; *p; ++p) EXPECT_FALSE(c.filter->IsAllowed(*p)) << int(*p);
        EXPECT_EQ(c.filter->GetKeyboardPanels(), c.panels);
    }
}

TEST(YTextInputFilterTests, AttributeValuesChooseTheFilter) {
    struct Case {
        const char* value;
        const YTextInputFilter* filter;
    };
    for (const Case& c :
         {Case{"int", &YTextInputFilter::Integer()}, Case{"INT", &YTextInputFilter::Integer()},
          Case{"Float", &YTextInputFilter::RealNumber()}, Case{"text", &YTextInputFilter::AnyText()},
          Case{"", &YTextInputFilter::AnyText()}, Case{"integer", &YTextInputFilter::AnyText()}})
        EXPECT_EQ(&YTextInputFilter::ForAttribute(YString::ConstructAnsi(c.value)), c.filter) << c.value;
}

TEST(YTextInputFilterTests, FilterCharactersKeepsAcceptedOnesInOrder) {
    YString name(u"My Plug-in \u00E9dition_2");
    FilterCharacters(name, YTextInputFilter::Alphanumeric());
    EXPECT_EQ(name, "MyPlugindition2") << name.ToUtf8();
    YString number("-1,5e3");
    FilterCharacters(number, YTextInputFilter::Integer());
    EXPECT_EQ(number, "-153");
}
