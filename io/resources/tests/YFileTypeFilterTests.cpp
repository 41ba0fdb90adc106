/*
 * Checks how a filter turns a semicolon-separated text into a sorted array of extensions, and how
 * a list of filters accepts a file name by its last extension without regard to case. The audio,
 * image, text and model lists are shared getters that are only read here; the last test builds and
 * clears a list of its own, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "io/resources/YFileTypeFilter.h"

// The tests share the helpers' namespace so that other test files of the
// unity build never see these names.
namespace YFileTypeFilterTestsDetail {

TEST(YFileTypeFilterTests, FilterKeepsItsExtensionsSorted) {
    struct Case {
        const char* text;
        std::vector<const char*> extensions;
    };
    // The order ignores case while the spelling is kept: "Png;jpg" must give jpg before Png,
    // although 'P' has the lower character code. An empty text gives no extensions, not one empty
    // extension.
    for (const Case& c :
         {Case{"txt;doc", {"doc", "txt"}}, Case{"", {}}, Case{"nam", {"nam"}},
          Case{"wav;rf64;yaf;aif;aiff;mp3;flac", {"aif", "aiff", "flac", "mp3", "rf64", "wav", "yaf"}},
          Case{"Png;jpg", {"jpg", "Png"}}}) {
        const YFileTypeFilter filter("Files", YString::ConstructAnsi(c.text));
        EXPECT_EQ(filter.GetDisplayName(), "Files");
        ASSERT_EQ(filter.GetExtensions().Count(), int32_t(c.extensions.size())) << c.text;
        for (size_t i = 0; i < c.extensions.size(); ++i)
            EXPECT_EQ(filter.GetExtensions()[int32_t(i)], c.extensions[i]) << c.text;
    }
}

TEST(YFileTypeFilterTests, ListsAcceptByTheExtensionOfTheFileName) {
    struct Case {
        const char* name;
        bool audio, image, text, model;
    };
    // Only the part after the last slash or backslash counts, and in it only what follows the last
    // dot. So "dir.wav/file" has no extension, "archive.tar.mp3" has mp3, and ".wav" is audio
    // though nothing precedes its dot.
    const Case cases[] = {
        {"Loop.WAV", true, false, false, false},
        {"take.flac", true, false, false, false},
        {"x.Aiff", true, false, false, false},
        {"song.ogg", false, false, false, false},
        {"noextension", false, false, false, false},
        {"archive.tar.mp3", true, false, false, false},
        {"/home/me/Pictures/photo.JPEG", false, true, false, false},
        {"notes.txt", false, false, true, false},
        {"amp.nam", false, false, false, true},
        {".wav", true, false, false, false},
        {"trailingdot.", false, false, false, false},
        {"dir.wav/file", false, false, false, false},
        {"C:\\dir.png/x\\take.wav", true, false, false, false},
        {"C:\\dir\\name/x.png", false, true, false, false},
        {"C:\\sub.wav\\x", false, false, false, false},
    };
    for (const Case& c : cases) {
        const YString name = YString::ConstructAnsi(c.name);
        EXPECT_EQ(GetAudioFileFilterList().Accept(name), c.audio) << c.name;
        EXPECT_EQ(GetImageFileFilterList().Accept(name), c.image) << c.name;
        EXPECT_EQ(GetTextFileFilterList().Accept(name), c.text) << c.name;
        EXPECT_EQ(GetModelFileFilterList().Accept(name), c.model) << c.name;
    }
    EXPECT_EQ(GetAudioFileFilterList().GetFilter(0).GetDisplayName(), "Audio files");
    EXPECT_EQ(GetModelFileFilterList().GetFilter(0).GetDisplayName(), "NeuralAmp files");
}

TEST(YFileTypeFilterTests, ListOrderEmptyFiltersAndClearing) {
    YFileTypeFilterList list;
    EXPECT_FALSE(list.Accept("a.wav"));

    list.Add("Images", "png");
    list.Add("Audio", "wav");
    EXPECT_TRUE(list.Accept("a.WAV"));
    EXPECT_TRUE(list.Accept("a.png"));
    EXPECT_FALSE(list.Accept("a"));

    // A filter without extensions accepts every name, even "a", which has none. A list without
    // filters accepts nothing, as the checks before and after show.
    list.Add("All files", "");
    EXPECT_TRUE(list.Accept("a"));
    EXPECT_TRUE(list.Accept("a.anything"));
    EXPECT_EQ(list.Count(), 3);

    list.Clear(false, true);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Accept("a.wav"));
}

} // namespace YFileTypeFilterTestsDetail
