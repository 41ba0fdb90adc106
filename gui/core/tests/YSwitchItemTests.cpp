#include "gui/core/YSwitchItem.h"

#include <gtest/gtest.h>

#include "gui/core/YControl.h"

namespace {

// Counts its destructions.
struct Counted : YControlService {
    explicit Counted(int32_t* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    int32_t* gone;
};

} // namespace

// The second value lives in the item unless linked; a copy gets its own
// inline values, the labels and the flag.
TEST(YSwitchItemTests, ACopyKeepsItsOwnSecondValueAndTheLabels) {
    YSwitchItem item(YString("Snap"), YString("Snap"), nullptr, true);
    EXPECT_FALSE(item.GetSecondValue());
    item.SetSecondValue(true);
    item.secondLabel = YString("Snapped");
    item.thirdLabel = YString("Third");
    item.unswitchable = true;
    YSwitchItem copy(item);
    EXPECT_TRUE(copy.GetSecondValue());
    copy.SetSecondValue(false);
    EXPECT_TRUE(item.GetSecondValue()) << "the copy's value is its own";
    EXPECT_EQ(copy.secondLabel.ToUtf8(), "Snapped");
    EXPECT_EQ(copy.thirdLabel.ToUtf8(), "Third");
    EXPECT_TRUE(copy.unswitchable);

    bool outside = false;
    item.LinkSecondValue(&outside);
    item.SetSecondValue(true);
    EXPECT_TRUE(outside);
    YSwitchItem linked(item);
    linked.SetSecondValue(false);
    EXPECT_FALSE(outside) << "a linked value is shared by the copy";
    item.LinkSecondValue(nullptr);
    EXPECT_TRUE(item.GetSecondValue()) << "the item's own value again";
}

// Service data: a taken tag or a full table refuses the entry; owned
// objects go with the item, referred ones are shared by a copy and kept.
TEST(YSwitchItemTests, ServiceDataOwnOrReferTheirObjects) {
    int32_t gone = 0;
    Counted referred(&gone);
    {
        YSwitchItem item(YString("Item"), YString(), nullptr, false);
        EXPECT_EQ(item.FindService(0), nullptr);
        ASSERT_TRUE(item.InsertService(YSwitchItem::kButtonServiceTag, 1, &referred));
        EXPECT_FALSE(item.InsertService(YSwitchItem::kButtonServiceTag, 1, &referred)) << "tag taken";
        EXPECT_FALSE(item.InsertService(0xFFFFFFFFu, 1, &referred)) << "the free mark is no tag";
        auto* owned = new Counted(&gone);
        ASSERT_TRUE(item.InsertService(7, 2, owned));
        for (uint32_t tag = 10; tag < 10 + YSwitchItem::kServiceEntries - 2; ++tag)
            EXPECT_TRUE(item.InsertService(tag, 1, nullptr)) << tag;
        EXPECT_FALSE(item.InsertService(99, 1, nullptr)) << "the table is full";
        EXPECT_EQ(item.FindService(7), owned);
        YSwitchItem copy(item);
        EXPECT_EQ(copy.FindService(YSwitchItem::kButtonServiceTag), &referred);
        EXPECT_EQ(copy.FindService(7), nullptr) << "an owned object stays with its owner";
    }
    EXPECT_EQ(gone, 1) << "the owned object went with the item, the referred one stays";
}
