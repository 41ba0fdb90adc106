/*
 * Checks the name rules for preset files, relative folders and index entries, and the order in
 * which preset paths are listed. The three checks report a bad name by throwing YException, which
 * Refused turns into a bool so that a table can state the expected result for each text.
 */
#include "presets/YPresetNames.h"

#include <gtest/gtest.h>

#include "core/YException.h"

namespace YPresetNamesTestsDetail {

YString NameText(const char* text) {
    return YString::ConstructAnsi(text);
}

// Only YException counts as a refusal; another exception type escapes and fails the test.
bool Refused(void (*check)(const YString&), const YString& text) {
    try {
        check(text);
        return false;
    } catch (const YException&) {
        return true;
    }
}

} // namespace YPresetNamesTestsDetail

using YPresetNamesTestsDetail::NameText;
using YPresetNamesTestsDetail::Refused;

TEST(YPresetNamesTests, FileNamesThatCouldLeaveTheirFolderAreRefused) {
    struct Case {
        YString text;
        bool file, folder;
    };
    // The two checks differ on purpose: an empty text is no file name but is a valid relative
    // folder, and "a/b" or a trailing slash is fine for a folder alone. The text with an embedded
    // NUL needs its length of 5 spelled out, or it would end at "nul".
    const Case cases[] = {{NameText("Punch"), false, false},
                          {NameText("My Preset 2"), false, false},
                          {NameText(""), true, false},
                          {NameText("."), true, true},
                          {NameText(".."), true, true},
                          {NameText("a/b"), true, false},
                          {NameText("a\\b"), true, true},
                          {NameText("../x"), true, true},
                          {NameText("/abs"), true, true},
                          {NameText("a//b"), true, true},
                          {NameText("tab\tx"), true, true},
                          {YString(std::u16string_view(u"nul\0x", 5)), true, true},
                          {NameText("sub/deeper/"), true, false},
                          {NameText("caf\xe9"), false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Refused(&CheckFileName, c.text), c.file) << c.text.ToUtf8();
        EXPECT_EQ(Refused(&CheckRelativeFolder, c.text), c.folder) << c.text.ToUtf8();
    }
    // '~' joins folder and preset names in index paths, so a name may not contain it.
    for (const char* name : {"", "a~b", "~"}) EXPECT_TRUE(Refused(&CheckIndexName, NameText(name))) << name;
    EXPECT_FALSE(Refused(&CheckIndexName, NameText("a b")));
}

// Digits compare as numbers, which puts 9 before 10, and paths with a folder follow all flat
// files, so "a/2" comes after "A".
TEST(YPresetNamesTests, PresetPathsSortFlatFilesFirstInNaturalOrder) {
    YStringArray paths;
    for (const char* path : {"sub/1.preset", "10.preset", "9.preset", "a/2.preset", "A.preset"})
        paths.Add(NameText(path));
    paths.SortWith(&ComparePresetPaths);
    std::vector<std::string> sorted;
    for (int32_t i = 0; i < paths.Count(); i++) sorted.push_back(paths[i].ToUtf8());
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"9.preset", "10.preset", "A.preset", "a/2.preset", "sub/1.preset"}));
}
