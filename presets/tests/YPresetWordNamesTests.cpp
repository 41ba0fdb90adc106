/*
 * Checks how random preset names are drawn from two word list files: which line a drawn position
 * selects, how the words are joined, and what happens when a list is empty, holds only a header or
 * is missing. WriteList puts a list where YPresetManager looks for it, and NextDrawGives sets the
 * shared GlobalRandom, so a test calls both before it asks for a word.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YRandom.h"
#include "io/module/YModule.h"
#include "presets/YPresetManager.h"
#include "testing/YPresetTestClient.h"
#include "testing/YExpectThrows.h"

namespace YPresetWordNamesTestsDetail {

// Writes a word list into the user data folder.
void WriteList(YPresetTestFolders& folders, int list, const std::string& text) {
    const YString path =
        YModule::GetDataPath_File_User(YString::FromUtf8("WORDLIST" + std::to_string(list) + ".txt"), false);
    // WriteFile takes a path relative to the test folder, so the folder's length plus one for the
    // separator is cut off; the data path has to lie below that folder.
    const YString relative = path.Mid(folders.folder.Text().Length() + 1, path.Length());
    folders.folder.WriteFile(relative.ToUtf8(), text);
}

// The random state that makes the next draw give r (bits 16 to 47 of the new state).
void NextDrawGives(uint32_t r) {
    constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    const uint64_t wanted = uint64_t(r) << 16;
    // x' = a x + c (mod 2^48) inverted with the multiplier's inverse mod 2^48.
    constexpr uint64_t a = 25214903917ULL, c = 11;
    // Each step doubles the correct low bits. As a is odd, 1 is right in the lowest bit, so six
    // steps reach 64 bits, more than the 48 needed.
    uint64_t inverse = 1;
    for (int i = 0; i < 6; i++) inverse = (inverse * (2 - a * inverse)) & kMask;
    GlobalRandom.Seed(((wanted - c) * inverse) & kMask);
}

} // namespace YPresetWordNamesTestsDetail

using namespace YPresetWordNamesTestsDetail;

TEST(YPresetWordNamesTests, AWordIsTheLineAfterTheDrawnPosition) {
    YPresetTestFolders folders;
    WriteList(folders, 1, "header\nalpha\r\n Velvet \r\ngamma");
    struct Case {
        uint32_t position;
        const char* word;
    };
    // header 0-6, alpha 7-13, " Velvet " 14-23, gamma 24-28.
    for (const Case& c : {Case{0, "alpha"}, Case{6, "alpha"}, Case{7, "Velvet"}, Case{20, "gamma"},
                          Case{26, "alpha"}, Case{29 + 7, "Velvet"}}) {
        // The last case wraps: 36 mod 29 is 7, the start of alpha, and the next line is Velvet.
        // Position 26 lies in the last line, so the choice goes round to alpha, past the header.
        NextDrawGives(c.position);
        EXPECT_EQ(YPresetManager::PickRandomWord(1).ToUtf8(), c.word) << c.position;
    }
}

TEST(YPresetWordNamesTests, NamesJoinBothListsWithACapitalFirstLetter) {
    YPresetTestFolders folders;
    struct Case {
        const char* first;
        const char* second;
        const char* name;
    };
    for (const Case& c : {Case{"WARM", "Bass", "Warm bass"}, Case{"'n", "Roll", "'n roll"}}) {
        WriteList(folders, 1, std::string("h\n") + c.first);
        WriteList(folders, 2, std::string("h\n") + c.second);
        // Only the first draw is fixed; each list holds one word, so the second draw cannot change
        // the name.
        NextDrawGives(0);
        EXPECT_EQ(YPresetManager::MakeRandomPresetName().ToUtf8(), c.name);
    }
    WriteList(folders, 1, "");
    ExpectThrows([] { YPresetManager::PickRandomWord(1); }, "The word list is empty.");
    WriteList(folders, 1, "only a header");
    ExpectThrows([] { YPresetManager::PickRandomWord(1); }, "The word list holds no word.");
}

TEST(YPresetWordNamesTests, TheShippedListsAreInstalledWhenMissing) {
    YPresetTestFolders folders;
    for (int i = 0; i < 20; i++) {
        YString name;
        try {
            name = YPresetManager::MakeRandomPresetName();
        } catch (const YException& e) {
            FAIL() << e.GetMessage().ToUtf8();
        }
        // This one has to stop the test, as name[0] below needs a character.
        ASSERT_GT(name.Length(), 3);
        EXPECT_TRUE(name[0] >= u'A' && name[0] <= u'Z') << name.ToUtf8();
        EXPECT_GT(name.FindNoCase(YString(" "), 0), 0) << name.ToUtf8();
    }
}
