/*
 * Builds small destination and source trees in memory and checks what
 * YPresetManager::MergePresetTrees does to the destination. The helpers write the attributes the
 * merge looks at: "name" on presets, "Name" on folders. Each test then reads the destination back
 * and compares it with the returned count. Two static helpers of the manager, the folder category
 * and the key of a nameless preset, are checked beside the merges that depend on them.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/xml/YXMLBinaryValue.h"
#include "presets/YPresetManager.h"
#include "testing/YExpectThrows.h"

namespace YPresetMergeTestsDetail {

YString M(const char* text) {
    return YString::ConstructAnsi(text);
}

YXMLItem& Named(YXMLItem& parent, const char* element, const char* attribute, const char* name) {
    YXMLItem& item = parent.AddSubItem(M(element));
    YVariant v;
    v.SetText(M(name));
    item.SetAttribute(YHashedString::Copied(attribute), v);
    return item;
}
YXMLItem& Preset(YXMLItem& parent, const char* name, const char* info = nullptr) {
    YXMLItem& item = Named(parent, "preset", "name", name);
    if (info) {
        YVariant v;
        v.SetText(M(info));
        item.SetAttribute(YHashedString::Copied("info"), v);
    }
    return item;
}
YXMLItem& Folder(YXMLItem& parent, const char* name) {
    return Named(parent, "Directory", "Name", name);
}
YString Info(const YXMLItem& item) {
    return item.GetAttributeText(YHashedString::Copied("info"), YString());
}

} // namespace YPresetMergeTestsDetail

using namespace YPresetMergeTestsDetail;

// "Warm Pad" and "warm pad" count as the same preset, so case is ignored. Mode 0 keeps the old one
// and adds "Other" (count 1, two presets). Mode 1 overwrites it and adds "Other" (count 2, still
// two presets). Mode 2 adds both beside the old one (count 2, three presets).
TEST(YPresetMergeTests, ModesKeepReplaceOrAddMatchingPresets) {
    struct Case {
        int32_t mode;
        int32_t count, presets;
        const char* info;
    };
    for (const Case& c : {Case{0, 1, 2, "old"}, Case{1, 2, 2, "new"}, Case{2, 2, 3, "old"}}) {
        YXMLItem destination(M("d")), source(M("s"));
        Preset(destination, "Warm Pad", "old");
        Preset(source, "warm pad", "new");
        Preset(source, "Other");
        EXPECT_EQ(YPresetManager::MergePresetTrees(destination, source, -1, c.mode, false), c.count)
            << c.mode;
        EXPECT_EQ(destination.GetSubItemCount(), c.presets) << c.mode;
        EXPECT_EQ(Info(*destination.GetFirstSubItem()), c.info) << c.mode;
    }
}

TEST(YPresetMergeTests, ACompressedReplacementKeepsTheDestinationsOwnAttributes) {
    YXMLItem destination(M("d")), source(M("s"));
    YXMLItem& d = Preset(destination, "P", "mine");
    // This sub-item has to be gone after the merge: the replacement carries its content in the
    // compressed value, so old settings must not stay beside it.
    d.AddSubItem(M("settings"));
    YXMLItem& s = Preset(source, "P", "theirs");
    YVariant flag;
    flag.SetInt8(1);
    s.SetAttribute(YHashedString::Copied("compressed"), flag);
    YXMLBinaryValue::Set(s, "abc", 3, true);
    EXPECT_EQ(YPresetManager::MergePresetTrees(destination, source, 0, 1, false), 1);
    EXPECT_EQ(d.GetSubItemCount(), 0);
    EXPECT_EQ(Info(d), "mine");
    EXPECT_EQ(d.GetValue().GetString(), s.GetValue().GetString());
    // The fourth argument of the merge, 0 here, is stamped on the replaced preset.
    EXPECT_EQ(d.FindAttribute(YHashedString::Copied("ExchangeIndex"))->GetValue().GetInt(), 0);
}

TEST(YPresetMergeTests, FoldersMergeByNameAndCategoriesRenameThem) {
    YXMLItem destination(M("d")), source(M("s"));
    Preset(Folder(destination, "Bass"), "b0");
    Preset(Folder(source, "Deep Basslines"), "b1");
    Preset(Folder(Folder(source, "BASS"), "Sub"), "b2");
    Preset(Folder(source, "Ambient"), "a1");
    // "Deep Basslines" falls under the category Bass and "BASS" matches by name, so both end in
    // the existing folder; "Ambient" is added as a second one.
    EXPECT_EQ(YPresetManager::MergePresetTrees(destination, source, 0, 1, true), 3);
    EXPECT_EQ(destination.GetSubItemCount(), 2);
    EXPECT_EQ(destination.GetFirstSubItem()->CountSubItems(M("preset")), 3);
    // Bass now holds b0, b1 and the folder "Sub" in that order, so the third item is the folder
    // that came with b2.
    YXMLItem* added = destination.GetFirstSubItem()->GetFirstSubItem()->GetNext()->GetNext();
    ASSERT_NE(added, nullptr);
    // A new folder's presets carry the exchange index as text.
    ASSERT_NE(added->GetFirstSubItem(), nullptr);
    EXPECT_EQ(added->GetFirstSubItem()->GetAttributeText(YHashedString::Copied("ExchangeIndex"), YString()),
              "0");
    // Names with two candidate words show which one wins: "Pad Strings" is a Pad, "Keyboard Arp"
    // an Arp. A name without a known category comes back unchanged.
    for (const char* name : {"Synth Bass", "Pad Strings", "Keyboard Arp", "Sequenced Strings", "Ambient"})
        EXPECT_EQ(YPresetManager::GetFolderCategory(M(name)).ToUtf8(),
                  std::string(name) == "Synth Bass"          ? "Bass"
                  : std::string(name) == "Pad Strings"       ? "Pad"
                  : std::string(name) == "Keyboard Arp"      ? "Arp"
                  : std::string(name) == "Sequenced Strings" ? "Sequences"
                                                             : "Ambient");
}

TEST(YPresetMergeTests, NamelessPresetsMatchByContentOrStopTheMerge) {
    YXMLItem destination(M("d")), source(M("s"));
    YXMLItem& d = destination.AddSubItem(M("preset"));
    YVariant x, three;
    x.SetText(M("x"));
    three.SetInt(3);
    d.SetAttribute(YHashedString::Copied("info"), x);
    YXMLItem& s = source.AddSubItem(M("preset"));
    s.SetAttribute(YHashedString::Copied("info"), x);
    s.SetAttribute(YHashedString::Copied("ExchangeIndex"), three);
    // The exchange index is left out of the key, so s equals d despite its extra attribute and
    // mode 0 adds nothing.
    EXPECT_EQ(YPresetManager::GetPresetKey(s), "info=x;");
    EXPECT_EQ(YPresetManager::MergePresetTrees(destination, source, -1, 0, false), 0);
    // A preset with sub-items but no attributes gives nothing to match by, which ends the merge
    // with an exception.
    source.AddSubItem(M("preset")).AddSubItem(M("content"));
    ExpectThrows([&] { YPresetManager::MergePresetTrees(destination, source, -1, 0, false); },
                 "Cannot merge presets without names.");
}
