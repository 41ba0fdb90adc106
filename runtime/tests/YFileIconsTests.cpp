/*
 * Checks which icon and folder picture ChooseFileIcon picks for a path. Folder cases use real
 * folders in a temporary tree, and the special ones also redirect the user's folders, while the
 * extension cases are judged from the path text and create nothing on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/YFileIcons.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YFileIconsTestsDetail {} // namespace YFileIconsTestsDetail

using namespace YFileIconsTestsDetail;

TEST(YFileIconsTests, FolderPicturesHoldForEveryFolderBelow) {
    YTemporaryFolder folder;
    folder.WriteFile("music/.directoryicon", "png");
    folder.WriteFile("music/live/.directoryicon", "png");
    folder.MakeFolder("music/albums/first");
    folder.MakeFolder("plain");
    struct Case {
        const char* path;
        const char* picture;
    };
    // The nearest picture wins: music/albums/first has none, nor has albums, so the one in music
    // applies, while music/live uses its own.
    for (const Case& c :
         {Case{"music", "music/.directoryicon"}, Case{"music/albums/first", "music/.directoryicon"},
          Case{"music/live", "music/live/.directoryicon"}}) {
        const YFileIconChoice choice = ChooseFileIcon(folder.TextOf(c.path));
        EXPECT_EQ(choice.picturePath.ToUtf8(), folder.PathOf(c.picture)) << c.path;
        EXPECT_EQ(choice.icon, YFileIcon::Folder) << c.path;
    }
    const YFileIconChoice plain = ChooseFileIcon(folder.TextOf("plain"));
    EXPECT_TRUE(plain.picturePath.IsEmpty());
    EXPECT_EQ(plain.icon, YFileIcon::Folder);
    // Files never take a folder's picture.
    folder.WriteFile("music/song.wav", "");
    EXPECT_TRUE(ChooseFileIcon(folder.TextOf("music/song.wav")).picturePath.IsEmpty());
}

TEST(YFileIconsTests, SpecialFoldersHaveTheirOwnIcons) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    // Docs is not the usual name Documents, so a match shows that the variable was read.
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("home/Docs"));
    // On a case-sensitive file system Docs and DOCS are two folders, and both must count as the
    // documents folder. Other is the control that stays a plain folder.
    for (const char* name : {"home/Docs", "home/DOCS", "home/Downloads", "home/Desktop", "home/Other"})
        folder.MakeFolder(name);
    struct Case {
        const char* path;
        YFileIcon icon;
    };
    // The documents folder is known whatever the letter case it is written in.
    for (const Case& c :
         {Case{"home", YFileIcon::Home}, Case{"home/Docs", YFileIcon::Documents},
          Case{"home/DOCS", YFileIcon::Documents}, Case{"home/Downloads", YFileIcon::Downloads},
          Case{"home/Desktop", YFileIcon::Desktop}, Case{"home/Other", YFileIcon::Folder}})
        EXPECT_EQ(ChooseFileIcon(folder.TextOf(c.path)).icon, c.icon) << c.path;
}

TEST(YFileIconsTests, FilesAreKnownByTheirExtension) {
    struct Case {
        const char* path;
        YFileIcon icon;
    };
    // Letter case is ignored and only the last path component counts, so dir.wav/noext has no
    // extension. A bare wav without a dot has none either. Unknown or absent extensions give the
    // general File icon.
    for (const Case& c : {Case{"MIX.WAV", YFileIcon::AudioFile}, Case{"a.flac", YFileIcon::AudioFile},
                          Case{"/x/take.rf64", YFileIcon::AudioFile}, Case{"x.png", YFileIcon::ImageFile},
                          Case{"photo.JPeG", YFileIcon::ImageFile}, Case{"notes.TXT", YFileIcon::TextFile},
                          Case{"archive.zip", YFileIcon::File}, Case{"noext", YFileIcon::File},
                          Case{"dir.wav/noext", YFileIcon::File}, Case{"wav", YFileIcon::File}})
        EXPECT_EQ(ChooseFileIcon(YString::FromUtf8(c.path)).icon, c.icon) << c.path;
}
