/*
 * Passes surround settings through XML items in both directions and checks what is written, what a
 * load makes of absent or out-of-range attributes, and how the channel count follows the
 * Ambisonics order. Small helpers build keys, read and set attribute text, and choose the
 * direction through the kWriting flag. Where channels are stored, Resize comes first, since it
 * sets how many channels the settings hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YSurroundSettings.h"

namespace YSurroundSettingsTestsDetail {

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::ConstructAnsi(name));
}

// HasAttribute also selects the attribute that GetAttribute, which takes no key, then returns, so
// the two calls belong together. An absent attribute gives a text of its own and cannot be
// mistaken for an empty one.
std::string AttributeText(YXMLItem& item, const char* name) {
    if (!item.HasAttribute(Key(name))) return "(absent)";
    return item.GetAttribute().GetString().ToUtf8();
}

void SetText(YXMLItem& item, const char* name, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(Key(name), value);
}

void Store(YSurroundSettings& settings, YXMLItem& item, bool writing) {
    YXMLStore store{uint8_t(writing ? YXMLStore::kWriting : 0), &item};
    settings.Store(store);
}

TEST(YSurroundSettingsTests, StoreRoundTripsAndWritesOnlyWhatDiffersFromTheDefaults) {
    YSurroundSettings settings;
    settings.Resize(6);
    YXMLItem empty(YString("Settings"));
    Store(settings, empty, true);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 0);

    settings.SetChannelEnabled(2, false);
    settings.SetChannelEnabled(5, false);
    settings.SetAmbisonicsOrderIndex(3);
    settings.SetCustomChannelCount(12);
    settings.SetVolume(3, 0.5);
    settings.SetVolume(4, 1 + 1e-11); // within the tolerance of the default
    YXMLItem item(YString("Settings"));
    Store(settings, item, true);
    // One digit per channel, channel 0 first: channels 2 and 5 are off, which gives 110110.
    EXPECT_EQ(AttributeText(item, "SurroundChannelsEnable"), "110110");
    EXPECT_EQ(AttributeText(item, "AmbisonicsOrder"), "3");
    EXPECT_EQ(AttributeText(item, "AmbisonicsCustomChannels"), "12");
    ASSERT_TRUE(item.HasSubItem(YString("SurroundVolume")));
    YXMLItem& volumes = item.GetSubItem();
    // Only channel 3 is stored. Channel 4 differs from 1 by 1e-11, which counts as the default.
    EXPECT_EQ(volumes.GetAttributeCount(), 1);
    EXPECT_EQ(AttributeText(volumes, "Channel3"), "0.5");

    YSurroundSettings loaded;
    loaded.Resize(6);
    loaded.SetVolume(0, 0.25); // absent in the state: back to 1
    Store(loaded, item, false);
    for (int32_t c = 0; c < 6; c++) {
        EXPECT_EQ(loaded.IsChannelEnabled(c), settings.IsChannelEnabled(c)) << c;
        // Channel 4 comes back as exactly 1, not 1 + 1e-11, because its volume was never written.
        EXPECT_EQ(loaded.GetVolume(c), c == 3 ? 0.5 : 1.0) << c;
    }
    EXPECT_EQ(loaded.GetAmbisonicsOrderIndex(), 3);
    EXPECT_EQ(loaded.GetCustomChannelCount(), 12);
}

TEST(YSurroundSettingsTests, ReadingKeepsChannelsBeyondAShortMaskAndBoundsTheNumbers) {
    struct Case {
        const char* mask; // null: absent
        const char* order;
        const char* custom;
        const char* enabled; // the four channels after the load, from "1001"
        int32_t orderIndex, customCount;
    };
    // The mask changes only the channels it has digits for: "0" turns 1001 into 0001, and the
    // fifth character of "x1010" has no channel to go to. With no mask at all every channel is
    // enabled. The order index is clamped to 0..7 (-3 gives 0, 99 gives 7) and the custom count to
    // 1..64 (0 gives 1, 1000 gives 64).
    for (const Case& c : {Case{"0", "2", "10", "0001", 2, 10}, Case{"x1010", "-3", "0", "1101", 0, 1},
                          Case{nullptr, "99", "1000", "1111", 7, 64}, Case{"", "7", "5", "1001", 7, 5}}) {
        YSurroundSettings settings;
        settings.Resize(4);
        settings.SetChannelEnabled(1, false);
        settings.SetChannelEnabled(2, false);
        YXMLItem item(YString("Settings"));
        if (c.mask) SetText(item, "SurroundChannelsEnable", c.mask);
        SetText(item, "AmbisonicsOrder", c.order);
        SetText(item, "AmbisonicsCustomChannels", c.custom);
        Store(settings, item, false);
        std::string enabled;
        for (int32_t channel = 0; channel < 4; channel++)
            enabled += settings.IsChannelEnabled(channel) ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << (c.mask ? c.mask : "(absent)");
        EXPECT_EQ(settings.GetAmbisonicsOrderIndex(), c.orderIndex) << c.order;
        EXPECT_EQ(settings.GetCustomChannelCount(), c.customCount) << c.custom;
        EXPECT_FALSE(item.HasSubItem(YString("SurroundVolume"))); // created for the read, then dropped
    }
}

TEST(YSurroundSettingsTests, AmbisonicsChannelsFollowTheOrder) {
    YSurroundSettings settings;
    settings.SetCustomChannelCount(10);
    // Index 0 to 6 gives (index + 2) squared, so index 3 gives 25. Index 7 selects the custom
    // count, here 10.
    const int32_t expected[] = {4, 9, 16, 25, 36, 49, 64, 10};
    for (int32_t index = 0; index < 8; index++) {
        settings.SetAmbisonicsOrderIndex(index);
        EXPECT_EQ(settings.GetAmbisonicsChannelCount(), expected[index]) << index;
    }
}

TEST(YSurroundSettingsTests, RealArraysAreKeyedFromTheFirstIndex) {
    double values[3] = {1, 2.5, 1 - 1e-11};
    YXMLItem item(YString("Item"));
    YXMLStore writing{YXMLStore::kWriting, &item};
    // The key is the name plus first index plus element: element 1 becomes Gain5. Elements 0 and 2
    // equal the default 1.0 within the tolerance and are left out.
    StoreRealArray(writing, values, 3, YString("Gain"), 4, 1.0);
    EXPECT_EQ(item.GetAttributeCount(), 1);
    EXPECT_EQ(AttributeText(item, "Gain5"), "2.5");

    // Starts from 7 to show that a missing key resets its element to the default instead of
    // leaving the old value.
    double loaded[3] = {7, 7, 7};
    YXMLStore reading{0, &item};
    StoreRealArray(reading, loaded, 3, YString("Gain"), 4, 1.0);
    EXPECT_EQ(loaded[0], 1);
    EXPECT_EQ(loaded[1], 2.5);
    EXPECT_EQ(loaded[2], 1);
}

} // namespace YSurroundSettingsTestsDetail
