#include "gui/dialogs/YFavouritePaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "testing/YTemporaryFolder.h"

namespace YFavouritePathsTestsDetail {

std::vector<std::string> Texts(const YStringArray& array) {
    std::vector<std::string> texts;
    for (const YString& text : array) texts.push_back(text.ToUtf8());
    return texts;
}

struct Fixture {
    YTemporaryFolder folder;
    YFavouritePaths favourites{folder.TextOf("data/FavouritePaths.xml")};
    std::string File() const { return folder.ReadFile("data/FavouritePaths.xml"); }
};

} // namespace YFavouritePathsTestsDetail

using namespace YFavouritePathsTestsDetail;

// The menu lists the favourites sorted; the file keeps the order of adding.
TEST(YFavouritePathsTests, MenuSortsAndFileKeepsOrderOfAdding) {
    Fixture fixture;
    EXPECT_TRUE(fixture.favourites.ReadMenuPaths().IsEmpty());
    for (const char* path : {"/srv/C", "/srv/A", "/srv/B"})
        EXPECT_TRUE(fixture.favourites.Add(YString::Static(path)));
    EXPECT_EQ(Texts(fixture.favourites.ReadMenuPaths()),
              (std::vector<std::string>{"/srv/A", "/srv/B", "/srv/C"}));
    const std::string file = fixture.File();
    EXPECT_NE(file.find("<FavouritePaths"), std::string::npos);
    EXPECT_LT(file.find("/srv/C"), file.find("/srv/A"));
    EXPECT_LT(file.find("/srv/A"), file.find("/srv/B"));
}

// Linux paths are case-sensitive: add and remove both compare exactly.
TEST(YFavouritePathsTests, AddAndRemoveCompareExactly) {
    Fixture fixture;
    YFavouritePaths& favourites = fixture.favourites;
    ASSERT_TRUE(favourites.Add(YString("/home/u/Music")));
    favourites.ReadMenuPaths();
    EXPECT_FALSE(favourites.Add(YString("/home/u/Music")));
    EXPECT_TRUE(favourites.Add(YString("/home/u/music")));
    EXPECT_EQ(favourites.ReadMenuPaths().Count(), 2);
    EXPECT_FALSE(favourites.Remove(YString("/home/u/MUSIC")));
    EXPECT_TRUE(favourites.Remove(YString("/home/u/Music")));
    EXPECT_EQ(Texts(favourites.ReadMenuPaths()), (std::vector<std::string>{"/home/u/music"}));
    // The whole machine's root path is the empty one.
    EXPECT_TRUE(favourites.Add(YString()));
    EXPECT_TRUE(favourites.Remove(YString()));
}

// A missing file is an empty list when reading the menu or adding, an error
// when removing; a damaged or oversized one is never overwritten.
TEST(YFavouritePathsTests, UnreadableFilesAreLeftAsTheyAre) {
    Fixture fixture;
    EXPECT_THROW(fixture.favourites.Remove(YString("/srv")), YException);
    const std::string big = "<FavouritePaths><Path>/srv</Path>" +
                            std::string(size_t(YFavouritePaths::kMaxFileBytes), ' ') + "</FavouritePaths>";
    for (const std::string& content : {std::string("\x01\x02 not xml <<"), big}) {
        fixture.folder.WriteFile("data/FavouritePaths.xml", content);
        EXPECT_TRUE(fixture.favourites.ReadMenuPaths().IsEmpty());
        EXPECT_THROW(fixture.favourites.Add(YString("/srv/new")), YException);
        EXPECT_THROW(fixture.favourites.Remove(YString("/srv")), YException);
        EXPECT_EQ(fixture.File(), content);
    }
}

// Other elements in the file stay when the list changes.
TEST(YFavouritePathsTests, KeepsOtherElements) {
    Fixture fixture;
    fixture.folder.WriteFile("data/FavouritePaths.xml",
                             "<Anything><Note>kept</Note><Path>/a</Path><Path>/b</Path></Anything>");
    EXPECT_EQ(Texts(fixture.favourites.ReadMenuPaths()), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_TRUE(fixture.favourites.Remove(YString("/a")));
    EXPECT_NE(fixture.File().find("kept"), std::string::npos);
    EXPECT_EQ(Texts(fixture.favourites.ReadMenuPaths()), (std::vector<std::string>{"/b"}));
}
