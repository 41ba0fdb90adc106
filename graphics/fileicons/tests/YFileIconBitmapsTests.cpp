#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/fileicons/YFileIconBitmaps.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestPaths.h"

namespace YFileIconBitmapsTestsDetail {

namespace fs = std::filesystem;

void WritePicture(const YTemporaryFolder& folder, const std::string& name, int32_t side) {
    YBitmap picture(side, side);
    const uint32_t colour = 0xFF336699u;
    picture.Fill(&colour);
    folder.MakeFolder(std::filesystem::path(name).parent_path().string());
    SaveBitmapAsPNG(picture, folder.TextOf(name));
}

// Where every built-in icon shows: (folder or file to make, its icon).
struct Shown {
    const char* path;
    bool folder;
};
constexpr Shown kShown[] = {{"home", true},         {"home/Documents", true}, {"home/Downloads", true},
                            {"home/Desktop", true}, {"home/Other", true},     {"MIX.WAV", false},
                            {"x.png", false},       {"notes.TXT", false},     {"archive.zip", false}};

} // namespace YFileIconBitmapsTestsDetail

using namespace YFileIconBitmapsTestsDetail;

TEST(YFileIconBitmapsTests, EveryBuiltInIconIsADrawnBitmapOfItsSizeAndCached) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("home/Documents"));
    user.Set("XDG_DOWNLOAD_DIR", folder.PathOf("home/Downloads"));
    user.Set("XDG_DESKTOP_DIR", folder.PathOf("home/Desktop"));
    std::set<const YBitmap*> distinct;
    for (const Shown& s : kShown) {
        if (s.folder)
            folder.MakeFolder(s.path);
        else
            folder.WriteFile(s.path, "");
        const YBitmap* icon = GetFileIcon(folder.TextOf(s.path));
        ASSERT_NE(icon, nullptr) << s.path;
        // 16 pixels drawn at resolution factor 2.
        EXPECT_EQ(icon->GetWidth(), 32) << s.path;
        EXPECT_EQ(icon->GetHeight(), 32) << s.path;
        EXPECT_EQ(icon->GetScaleDivisor(), 2) << s.path;
        EXPECT_EQ(GetFileIcon(folder.TextOf(s.path)), icon) << s.path;
        // A picture, not a blank square: opaque centre, clear corner.
        EXPECT_EQ(icon->At(16, 16) >> 24, 0xFFu) << s.path;
        EXPECT_EQ(icon->At(0, 31) >> 24, 0u) << s.path;
        distinct.insert(icon);
    }
    EXPECT_EQ(distinct.size(), std::size(kShown));
    // Another file of a known type shares its type's bitmap.
    folder.WriteFile("a.flac", "");
    EXPECT_EQ(GetFileIcon(folder.TextOf("a.flac")), GetFileIcon(folder.TextOf("MIX.WAV")));
}

TEST(YFileIconBitmapsTests, FolderPicturesAreLoadedOnceAndRefusedWhenUnusable) {
    YTemporaryFolder folder;
    WritePicture(folder, "small/.directoryicon", 16);
    WritePicture(folder, "large/.directoryicon", 32);
    WritePicture(folder, "huge/.directoryicon", kMaxFolderPictureSide + 1);
    folder.WriteFile("broken/.directoryicon", "not a picture");
    folder.MakeFolder("large/below/deeper");
    const YBitmap* small = GetFileIcon(folder.TextOf("small"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetWidth(), 16);
    EXPECT_EQ(small->GetScaleDivisor(), 1);
    const YBitmap* large = GetFileIcon(folder.TextOf("large"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetScaleDivisor(), 2);
    // Inherited by the folders below, one bitmap for all.
    EXPECT_EQ(GetFileIcon(folder.TextOf("large/below/deeper")), large);
    // Larger than any row: not kept for the life of the process.
    EXPECT_EQ(GetFileIcon(folder.TextOf("huge")), nullptr);
    // Unreadable: nothing, and tried again once mended.
    EXPECT_EQ(GetFileIcon(folder.TextOf("broken")), nullptr);
    WritePicture(folder, "broken/.directoryicon", 20);
    const YBitmap* mended = GetFileIcon(folder.TextOf("broken"));
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->GetWidth(), 20);
}

// Every folder below a refused picture asks for it: it is read once, and
// again only when its size or modification time changes.
TEST(YFileIconBitmapsTests, ARefusedFolderPictureIsReadAgainOnlyOnceTheFileChanges) {
    YTemporaryFolder folder;
    WritePicture(folder, "huge/.directoryicon", kMaxFolderPictureSide + 1);
    folder.MakeFolder("huge/one");
    folder.MakeFolder("huge/two");
    const std::string picture = folder.PathOf("huge/.directoryicon");
    EXPECT_EQ(GetFileIcon(folder.TextOf("huge/one")), nullptr);
    // The same size and time but a usable picture inside: the refusal holds.
    const auto refusedTime = fs::last_write_time(picture);
    const auto refusedSize = fs::file_size(picture);
    WritePicture(folder, "huge/.directoryicon", 16);
    std::string bytes = folder.ReadFile("huge/.directoryicon");
    ASSERT_LT(bytes.size(), refusedSize);
    // Bytes after the end chunk are never read.
    bytes.resize(refusedSize, '\0');
    folder.WriteFile("huge/.directoryicon", bytes);
    fs::last_write_time(picture, refusedTime);
    EXPECT_EQ(GetFileIcon(folder.TextOf("huge/two")), nullptr);
    // A new modification time: read again, and shown.
    fs::last_write_time(picture, refusedTime + std::chrono::seconds(1));
    const YBitmap* mended = GetFileIcon(folder.TextOf("huge/two"));
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->GetWidth(), 16);
    EXPECT_EQ(GetFileIcon(folder.TextOf("huge/one")), mended);
}

// The nine icons at scale 1 (halved) and 2, on a light and a dark ground,
// for a person to look at.
TEST(YFileIconBitmapsTests, ContactSheet) {
    YTemporaryFolder folder;
    YScopedUserFolders user(folder);
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("home/Documents"));
    user.Set("XDG_DOWNLOAD_DIR", folder.PathOf("home/Downloads"));
    user.Set("XDG_DESKTOP_DIR", folder.PathOf("home/Desktop"));
    const int32_t count = int32_t(std::size(kShown)), cell = 44;
    YBitmap sheet(cell * count + 12, 2 * (cell + 16 + 32) + 12);
    const uint32_t light = 0xFFF3F7EFu, dark = 0xFF1C2118u;
    const int32_t w = sheet.GetWidth(), h = sheet.GetHeight();
    YRect top{0, 0, w - 1, h / 2 - 1}, bottom{0, h / 2, w - 1, h - 1};
    sheet.FillRect(top, &light);
    sheet.FillRect(bottom, &dark);
    for (int32_t n = 0; n < count; ++n) {
        if (kShown[n].folder)
            folder.MakeFolder(kShown[n].path);
        else
            folder.WriteFile(kShown[n].path, "");
        const YBitmap* icon = GetFileIcon(folder.TextOf(kShown[n].path));
        ASSERT_NE(icon, nullptr);
        YBitmap half;
        half.HalveFrom(*icon);
        for (int32_t ground = 0; ground < 2; ++ground) {
            const int32_t y0 = 6 + ground * sheet.GetHeight() / 2, x0 = 6 + n * cell + 6;
            for (const auto& [picture, dy] : {std::pair<const YBitmap*, int32_t>{&half, 8},
                                              std::pair<const YBitmap*, int32_t>{icon, 8 + 16 + 10}})
                for (int32_t v = 0; v < picture->GetHeight(); ++v)
                    for (int32_t u = 0; u < picture->GetWidth(); ++u) {
                        const uint32_t s = picture->At(u, v), a = s >> 24;
                        uint32_t& d = sheet.At(x0 + u, y0 + dy + v);
                        uint32_t out = 0xFF000000u;
                        for (int shift = 0; shift < 24; shift += 8)
                            out |= ((((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a) + 127) / 255)
                                   << shift;
                        d = out;
                    }
        }
    }
    SaveBitmapAsPNG(sheet, YString::FromUtf8(YTestScreenshotPath("FileIcons.png")));
}
