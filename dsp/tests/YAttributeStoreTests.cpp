#include "dsp/YAttributeStore.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YAttributeStoreTestsDetail {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace YAttributeStoreTestsDetail

using namespace YAttributeStoreTestsDetail;

// The two real forms differ only in what a stored infinity reads as: the
// plain form takes the default, the held form (the signal generator's) the
// nearer bound; both take NaN as the default and hold to the range.
TEST(YAttributeStoreTests, HeldRealsTakeOnlyNaNAsTheDefault) {
    struct Case {
        double stored, plain, held;
    };
    for (const Case& c : {Case{kNaN, 5, 5}, Case{kInfinity, 5, 10}, Case{-kInfinity, 5, -10},
                          Case{20, 10, 10}, Case{-3, -3, -3}}) {
        YXMLItem item(YString("Settings"));
        YAttributeStore::Set(item, "X", YAttributeStore::RealValue(c.stored));
        YXMLStore read{0, &item};
        double plain = 0, held = 0;
        YAttributeStore::Real(read, "X", plain, 5, -10, 10);
        YAttributeStore::HeldReal(read, "X", held, 5, -10, 10);
        EXPECT_EQ(plain, c.plain) << c.stored;
        EXPECT_EQ(held, c.held) << c.stored;
    }
}

TEST(YAttributeStoreTests, HeldIntsReadRealsCutToTheirRange) {
    struct Case {
        double stored;
        int32_t read;
    };
    for (const Case& c : {Case{3.7, 3}, Case{-2.5, 1}, Case{1e12, 32}, Case{kInfinity, 32}, Case{kNaN, 8}}) {
        YXMLItem item(YString("Settings"));
        YAttributeStore::Set(item, "X", YAttributeStore::RealValue(c.stored));
        YXMLStore read{0, &item};
        int32_t value = 0;
        YAttributeStore::HeldInt(read, "X", value, 8, 1, 32);
        EXPECT_EQ(value, c.read) << c.stored;
    }
    YXMLItem empty(YString("Settings"));
    YXMLStore read{0, &empty};
    int32_t value = 0;
    YAttributeStore::HeldInt(read, "X", value, 8, 1, 32);
    EXPECT_EQ(value, 8) << "missing";
}

// A numbered name built in a buffer that is gone before the tree is read.
TEST(YAttributeStoreTests, HeldFormsCopyNamesBuiltOnTheStack) {
    YXMLItem item(YString("Settings"));
    YXMLStore write{YXMLStore::kWriting, &item};
    for (int32_t i = 0; i < 3; ++i) {
        char name[8] = {'I', 't', 'e', 'm', char('0' + i), 0};
        double value = i + 1;
        int32_t count = i + 10;
        YAttributeStore::HeldReal(write, name, value, 0);
        name[0] = 'T';
        YAttributeStore::HeldInt(write, name, count, 0, 0, 100);
    }
    ASSERT_EQ(item.GetAttributeCount(), 6);
    EXPECT_EQ(YAttributeStore::Find(item, "Item2")->GetDouble(), 3);
    EXPECT_EQ(YAttributeStore::Find(item, "Ttem1")->GetInt(), 11);
}

TEST(YAttributeStoreTests, ElementsAreSubItemsWithAValueOrAttributes) {
    YXMLItem item(YString("List"));
    YAttributeStore::Set(item, "X0", YAttributeStore::RealValue(1.5));
    YXMLItem& element = item.AddSubItem(YString("X1"));
    YAttributeStore::Set(element, "value", YAttributeStore::RealValue(2.5));
    // A sub-item wins over an attribute of the same name.
    YAttributeStore::Set(item, "X1", YAttributeStore::RealValue(9));
    item.AddSubItem(YString("X2"));

    EXPECT_EQ(YAttributeStore::FindElement(item, YString("X0"))->GetDouble(), 1.5);
    EXPECT_EQ(YAttributeStore::FindElement(item, YString("X1"))->GetDouble(), 2.5);
    EXPECT_EQ(YAttributeStore::FindElement(item, YString("X3")), nullptr);
    EXPECT_THROW(YAttributeStore::FindElement(item, YString("X2")), YException)
        << "an element without its value";
}
