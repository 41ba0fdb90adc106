/*
 * Checks that a YWritingStore pairs an XML store in writing mode with a root item of its own. The
 * tests pass it as a plain YXMLStore reference, let switch parameters write themselves into it,
 * and read the root's attributes back as text. One test sends the same parameters into a root
 * flagged as a preset, so that the two results can be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "parameters/YWritingStore.h"

namespace YWritingStoreTestsDetail {

// The store variant of a plug-in takes any store object.
void StoreSwitch(YXMLStore& store, YBoolParameter& parameter) {
    parameter.StoreSettings(store, false);
}

// The fallback text keeps a key that was never written apart from one written with empty text.
std::string Text(const YXMLItem& item, const char* key) {
    YHashedString hashed;
    hashed.Assign(YString::FromUtf8(key));
    return item.GetAttributeText(hashed, YString("<absent>")).ToUtf8();
}

TEST(YWritingStoreTests, ANewStoreWritesIntoItsOwnEmptyRoot) {
    YWritingStore store(YString("Settings"));
    EXPECT_EQ(store.flags, YXMLStore::kWriting);
    EXPECT_TRUE(store.IsWriting());
    // The base part's item must be the very object GetRoot returns, or settings would land in a
    // tree the checks below never look at.
    EXPECT_EQ(store.item, &store.GetRoot());
    const YXMLItem& root = store.GetRoot();
    EXPECT_EQ(root.GetName().ToUtf8(), "Settings");
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_TRUE(root.GetValue().IsEmptyText());
    EXPECT_EQ(root.GetFlags(), 0);
    EXPECT_FALSE(IsPresetStore(store));
}

TEST(YWritingStoreTests, AStateWrittenIntoItHoldsTheParametersThatPresetsLeaveOut) {
    YBoolParameter limiter, bypass;
    YParameter::SetupSwitch(limiter, nullptr, "Limiter", "lim", "", false, 0, 0);
    YParameter::SetupSwitch(bypass, nullptr, "Bypass", "byp", "", false, 0, 0);
    // Only this option differs between the two switches, so it alone accounts for the attribute
    // missing from the preset.
    limiter.SetOption(YParameterFlags::kInPresets, false);
    limiter.SetOn(true);
    bypass.SetOn(true);

    YWritingStore store(YString("Settings"));
    StoreSwitch(store, limiter);
    StoreSwitch(store, bypass);
    EXPECT_EQ(Text(store.GetRoot(), "#lim"), "1");
    EXPECT_EQ(Text(store.GetRoot(), "#byp"), "1");

    // The same store run into a preset's tree leaves the first one out.
    YXMLItem preset(YString("Settings"));
    preset.SetFlags(kStoreRootPreset);
    YXMLStore presetStore{YXMLStore::kWriting, &preset};
    StoreSwitch(presetStore, limiter);
    StoreSwitch(presetStore, bypass);
    EXPECT_EQ(Text(preset, "#lim"), "<absent>");
    EXPECT_EQ(Text(preset, "#byp"), "1");
}

TEST(YWritingStoreTests, StoresOfTheSameNameAreIndependent) {
    YWritingStore first(YString("Settings"));
    YWritingStore second(YString("Settings"));
    YBoolParameter parameter;
    YParameter::SetupSwitch(parameter, nullptr, "Switch", "sw", "", false, 0, 0);
    parameter.SetOn(true);
    StoreSwitch(first, parameter);
    // With one attribute and one child here, a shared root would show up as nonzero counts in the
    // second store.
    first.GetRoot().AddSubItem(YString("Child"));
    EXPECT_EQ(first.GetRoot().GetAttributeCount(), 1);
    EXPECT_EQ(first.GetRoot().GetSubItemCount(), 1);
    EXPECT_EQ(second.GetRoot().GetAttributeCount(), 0);
    EXPECT_EQ(second.GetRoot().GetSubItemCount(), 0);
    EXPECT_EQ(second.item, &second.GetRoot());
}

} // namespace YWritingStoreTestsDetail
