/*
 * Checks how a current preset is stored in and restored from an XML item. Only the ID is written,
 * and only when it is not empty; on reading, the name comes from its own attribute if there is
 * one, else from the part of the ID after the last '~'.
 */
#include <gtest/gtest.h>

#include "io/xml/YXMLItem.h"
#include "parameters/YCurrentPreset.h"
#include "parameters/YValue.h"

namespace YCurrentPresetTestsDetail {

void SetPresetText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(YHashedString(key), value);
}

} // namespace YCurrentPresetTestsDetail

TEST(YCurrentPresetTests, WritesOnlyANonEmptyID) {
    YCurrentPreset preset;
    // A name alone, with no ID, must leave the item without attributes.
    preset.name = YString("Ignored");
    YXMLItem item("Owner");
    YXMLStore write{YXMLStore::kWriting, &item};
    StoreCurrentPreset(preset, write);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    YCurrentPreset read;
    // The preset starts with an ID so that the load can be seen to clear it: an item without the
    // attribute empties both ID and name.
    read.SetID(YString("Old~One"));
    YXMLStore load{0, &item};
    StoreCurrentPreset(read, load);
    EXPECT_TRUE(read.presetID.IsEmpty());
    EXPECT_TRUE(read.name.IsEmpty());

    preset.SetID(YString("Folder~Sub~Bright"));
    StoreCurrentPreset(preset, write);
    EXPECT_EQ(item.GetAttributeCount(), 1) << "the name is never written";
    StoreCurrentPreset(read, load);
    EXPECT_EQ(read.presetID, YString("Folder~Sub~Bright"));
    EXPECT_EQ(read.name, YString("Bright"));
}

TEST(YCurrentPresetTests, ReadsTheNameFromItsAttributeOrTheIDsLastPart) {
    struct Case {
        const char* id;
        const char* storedName;
        const char* name;
    };
    // An ID ending in '~' has an empty last part and so an empty name. In the last row the stored
    // name wins although the ID says otherwise.
    const Case cases[] = {{"Folder~Sub~Bright", nullptr, "Bright"},
                          {"Bright", nullptr, "Bright"},
                          {"Folder~", nullptr, ""},
                          {"~", nullptr, ""},
                          {"Folder~Bright", "Dark", "Dark"}};
    for (const Case& c : cases) {
        YXMLItem item("Owner");
        YCurrentPresetTestsDetail::SetPresetText(item, "CurrentPresetID", c.id);
        // A null storedName leaves the attribute out altogether, which is what triggers the
        // fallback to the ID.
        if (c.storedName) YCurrentPresetTestsDetail::SetPresetText(item, "CurrentPresetName", c.storedName);
        YCurrentPreset preset;
        YXMLStore load{0, &item};
        StoreCurrentPreset(preset, load);
        EXPECT_EQ(preset.presetID, YString::ConstructAnsi(c.id)) << c.id;
        EXPECT_EQ(preset.name, YString::ConstructAnsi(c.name)) << c.id;
    }
}
