/*
 * Checks how image entries get their pixels: from container or PNG files in a folder, from
 * containers registered out of memory, and from other entries by halving or adjusting. Most tests
 * build a small container with known colours, put an entry into a registry or a variant list, then
 * compare sizes, flags and pixels. Much of the checking concerns time: an entry knows its size
 * first, decodes on the first request for pixels, and reports a decoding failure once. The last
 * two tests cover the adjustment arithmetic and its attributes without any entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/YImageAdjustments.h"
#include "graphics/YImageEntry.h"
#include "graphics/YPNGImage.h"
#include "graphics/tests/YImageFixtures.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace YImageFixtures;

namespace YImageEntryTestsDetail {

// A type 0 container of one colour.
std::string Container(int32_t width, int32_t height, uint32_t colour) {
    // The pixels are packed lowest byte first, so 0xFF112233 is stored as 33 22 11 FF: blue,
    // green, red, alpha.
    std::string pixels;
    for (int32_t i = 0; i < width * height; ++i)
        for (int k = 0; k < 4; ++k) pixels.push_back(char(colour >> (8 * k)));
    const std::string packed = Deflate(pixels);
    return YIMGHeader(width, height, 0, 0, int32_t(packed.size()), 0) + packed;
}

// A strip of frames w x fh, one container each, pixel (x, y) of frame k a
// colour of its own; the ends of the containers go to ends.
std::string FrameContainers(int32_t w, int32_t fh, int32_t frames, std::vector<int32_t>& ends) {
    // The containers lie back to back, with nothing between them that marks a border. Only ends
    // tells where one stops and the next begins.
    std::string data;
    for (int32_t k = 0; k < frames; ++k) {
        std::string pixels;
        for (int32_t i = 0; i < w * fh; ++i) {
            // With twelve frames k * 40 passes 255: frame 7 gives 280, or 0x118, which sets red to
            // 0x18 and carries one into alpha, making it 0x81. The frames still differ, since the
            // low bytes of k * 40 do not repeat within twelve frames.
            const uint32_t colour =
                0x80000000u | uint32_t(k * 40) << 16 | uint32_t(i % w * 9) << 8 | uint32_t(i / w * 7);
            for (int b = 0; b < 4; ++b) pixels.push_back(char(colour >> (8 * b)));
        }
        const std::string packed = Deflate(pixels);
        data += YIMGHeader(w, fh, 0, 0, int32_t(packed.size()), 0) + packed;
        // Each end is counted from the start of data, not from its own container: container k
        // begins at ends[k - 1], or at 0 for the first.
        ends.push_back(int32_t(data.size()));
    }
    return data;
}

// The rows compared are those of a, so a may be one frame and b the whole strip, with top the row
// where that frame starts. The caller must see to it that b has top + a.GetHeight() rows, as
// heights are not compared.
bool SamePixels(const YBitmap& a, const YBitmap& b, int32_t top = 0) {
    if (a.GetWidth() != b.GetWidth()) return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y) != b.At(x, top + y)) return false;
    return true;
}

} // namespace YImageEntryTestsDetail

using namespace YImageEntryTestsDetail;

// The order comes from the widths, not from the names: plugin2 is half as wide as plugin and so
// stands first.
TEST(YImageEntryTests, VariantsRunFromSmallestToLargestAndSelectByWidth) {
    YTemporaryFolder folder;
    folder.WriteFile("plugin.yimg", Container(1812, 4, 0xFF112233));
    folder.WriteFile("plugin2.yimg", Container(906, 2, 0xFF445566));
    YImageRegistry registry;
    YImageVariantList list;
    LoadImageVariants(list, YString::Static("plugin"), &registry, YImageAdjustments(), folder.Text());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->bitmap.GetWidth(), 906);
    // Building the list reads sizes only. An entry can report its width while loaded is still
    // false.
    EXPECT_FALSE(list[0]->loaded);
    EXPECT_FALSE(list[1]->bitmap.HasPixels());
    // 906 is wide enough for 900, so the small variant is decoded and the large one stays
    // untouched. Asking for 1000 then goes past 906 and takes the 1812 one.
    EXPECT_EQ(SelectImageVariant(list, 900, false).At(0, 0), 0xFF445566u);
    EXPECT_FALSE(list[1]->loaded);
    EXPECT_EQ(SelectImageVariant(list, 1000, false).At(0, 0), 0xFF112233u);
}

TEST(YImageEntryTests, HalvingMakesOwnedCopiesAtTheFront) {
    YTemporaryFolder folder;
    folder.WriteFile("knob.yimg", Container(200, 100, 0xFF808080));
    YImageRegistry registry;
    YImageVariantList list;
    LoadImageVariants(list, YString::Static("knob"), &registry, YImageAdjustments(), folder.Text());
    ASSERT_EQ(list.Count(), 1);
    // The 200 wide image is halved once: 100 still covers 90, a further halving to 50 would not.
    // The copy joins the list, whose count goes from 1 to 2.
    const YBitmap& half = SelectImageVariant(list, 90, true);
    EXPECT_EQ(half.GetWidth(), 100);
    EXPECT_EQ(half.GetHeight(), 50);
    EXPECT_EQ(list.Count(), 2);
    // Starting from 100 this time, one more halving gives 50, which covers 40, while 25 would be
    // too small.
    const YBitmap& quarter = SelectImageVariant(list, 40, true);
    EXPECT_EQ(quarter.GetWidth(), 50);
    EXPECT_EQ(quarter.GetHeight(), 25);
}

TEST(YImageEntryTests, MissingYIMGFallsBackToPNGAndNamesStayInTheFolder) {
    YTemporaryFolder folder;
    YBitmap png(3, 2);
    SaveBitmapAsPNG(png, folder.TextOf("knob.png"));
    // The path has no extension. With no knob.yimg in the folder, the entry takes knob.png, and
    // the width of 3 shows which file it came from.
    YImageEntry entry;
    entry.InitFromPath(folder.TextOf("knob"), YImageAdjustments());
    EXPECT_TRUE(entry.loaded);
    EXPECT_EQ(entry.bitmap.GetWidth(), 3);

    folder.WriteFile("inner/outside.yimg", Container(8, 8, 0));
    YImageRegistry registry;
    YImageVariantList list;
    // The folder given is inner, and knob.png lies one level above it. So "../knob" would reach a
    // real image if names could leave the folder, and its refusal is not just a file not found.
    // The last name is the plain case of a file that does not exist.
    for (const char* name : {"../knob", "/etc/passwd", "a/../../knob", "..\\knob", "missing"})
        EXPECT_FALSE(FindOrCreateImageEntry(list, YString::Static(name), &registry, YImageAdjustments(),
                                            folder.TextOf("inner")))
            << name;
    // The file does exist here; what is lacking is the registry. The call further down with the
    // same name and a registry succeeds, which pins the refusal on the null pointer.
    EXPECT_FALSE(FindOrCreateImageEntry(list, YString::Static("outside"), nullptr, YImageAdjustments(),
                                        folder.TextOf("inner")));
    // A refused name must leave no empty entry behind in the list.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(FindOrCreateImageEntry(list, YString::Static("outside"), &registry, YImageAdjustments(),
                                       folder.TextOf("inner")));
}

TEST(YImageEntryTests, AdjustedCopiesAreSharedByKey) {
    YTemporaryFolder folder;
    folder.WriteFile("icon.yimg", Container(8, 8, 0xFF00FF00));
    YImageRegistry registry;
    YImageAdjustments red;
    red.colorizeEnable = true;
    // Separate lists over one registry: whatever they share must have come through the registry.
    YImageVariantList a, b, c;
    ASSERT_TRUE(FindOrCreateImageEntry(a, YString::Static("icon"), &registry, red, folder.Text()));
    ASSERT_TRUE(FindOrCreateImageEntry(b, YString::Static("icon"), &registry, red, folder.Text()));
    // Pointers are compared, not pixels: the second request must find the adjusted entry made by
    // the first instead of making another.
    EXPECT_EQ(a[0], b[0]);
    // The adjusted copy is registered under the plain name, a '#' and the key text of its
    // adjustments. With colorizing as the only change the key holds no numbers, unlike the one
    // with a brightness in AdjustmentsFollowTheirFormulas.
    EXPECT_NE(registry.Find(YString::Static("icon#800000FF")), nullptr);
    EXPECT_EQ(a[0]->bitmap.GetWidth(), 8);
    // Saturation and value stay, the hue becomes the tint's.
    EXPECT_EQ(a[0]->GetBitmap().At(0, 0), 0xFFFF0000u);
    YImageAdjustments linear = red;
    linear.colorizeAlgorithm = YColorizeAlgorithm::LinearBrightness;
    ASSERT_TRUE(FindOrCreateImageEntry(c, YString::Static("icon"), &registry, linear, folder.Text()));
    // The algorithm alone tells these two sets of adjustments apart, so it has to be part of the
    // key; otherwise c would be handed the pixels made for a.
    EXPECT_NE(c[0], a[0]);
}

TEST(YImageEntryTests, CorruptEmbeddedDataFailsOnce) {
    std::string data = Container(4, 4, 0xFF000000);
    // The 40 bytes still hold the whole header, so registering succeeds and the width is known.
    // The trouble shows only when the pixels are decoded.
    data.resize(40);
    YImageRegistry registry;
    RegisterImageResource(registry, YString::Static("broken"), reinterpret_cast<const uint8_t*>(data.data()),
                          int32_t(data.size()));
    // Registered as "broken" and found as "BROKEN": the lookup ignores case.
    YImageEntry* entry = registry.Find(YString::Static("BROKEN"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->bitmap.GetWidth(), 4);
    ExpectThrows([&] { entry->GetBitmap(); }, "Error loading image from a data storage.", 0);
    // The failure is remembered. A second request neither decodes nor throws again, so code that
    // draws repeatedly meets the exception once.
    EXPECT_NO_THROW(entry->GetBitmap());
    // Four bytes cannot hold a header, so here registering itself throws, and the name must not be
    // left in the registry.
    const std::string bad = "YIMX";
    ExpectThrows(
        [&] {
            RegisterImageResource(registry, YString::Static("bad"),
                                  reinterpret_cast<const uint8_t*>(bad.data()), 4);
        },
        256);
    EXPECT_EQ(registry.Find(YString::Static("bad")), nullptr);
}

// A strip stored frame by frame decodes only the frames asked for, keeps a
// bounded number of them, and gives the pixels of the whole strip; its
// half-size and adjusted copies give the frames of halving and adjusting
// the whole.
TEST(YImageEntryTests, StripsOfStoredFramesDecodeFrameByFrame) {
    constexpr int32_t kFrames = 12;
    std::vector<int32_t> ends;
    const std::string data = FrameContainers(10, 6, kFrames, ends);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    YImageRegistry registry;
    RegisterImageFrames(registry, YString::Static("knob"), bytes, ends.data(), kFrames);
    YImageEntry* strip = registry.Find(YString::Static("knob"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->bitmap.GetWidth(), 10);
    EXPECT_EQ(strip->bitmap.GetHeight(), 6 * kFrames);
    // Frames can be had only at the height they were stored with. 12 divides the 72 rows as well,
    // but each such frame would span two containers.
    EXPECT_TRUE(strip->HasFrames(6));
    EXPECT_FALSE(strip->HasFrames(12));

    // The whole strip is decoded in a registry of its own. Calling GetBitmap on strip would set
    // its loaded flag and spoil the checks below that frames alone never decode the whole.
    YImageRegistry reference;
    RegisterImageFrames(reference, YString::Static("knob"), bytes, ends.data(), kFrames);
    const YBitmap& whole = reference.Find(YString::Static("knob"))->GetBitmap();
    ASSERT_EQ(whole.GetHeight(), 6 * kFrames);
    for (int32_t k = 0; k < kFrames; ++k) EXPECT_TRUE(SamePixels(strip->GetFrame(k), whole, 6 * k)) << k;
    // By now each of the twelve frames has been asked for, and still the strip as a whole is not
    // decoded.
    EXPECT_FALSE(strip->loaded);
    EXPECT_FALSE(strip->bitmap.HasPixels());
    // The cache holds the last frames used: a frame asked again is the same.
    const YBitmap* last = &strip->GetFrame(kFrames - 1);
    EXPECT_EQ(&strip->GetFrame(kFrames - 1), last);

    YImageVariantList list;
    ASSERT_TRUE(
        FindOrCreateImageEntry(list, YString::Static("knob"), &registry, YImageAdjustments(), YString()));
    // A width of 5 asks for one halving of the 10 wide strip. The variant found is the strip's own
    // half, not a second copy, and its frames have 3 rows instead of 6.
    YImageEntry& half = SelectImageVariantEntry(list, 5, true);
    EXPECT_EQ(&half, &strip->GetHalf());
    EXPECT_TRUE(half.HasFrames(3));
    YBitmap halved;
    halved.HalveFrom(whole);
    // Frame k of the half starts at row 3 * k of the halved whole, because a frame height of 6
    // halves without a remainder.
    for (int32_t k : {0, 5, kFrames - 1}) EXPECT_TRUE(SamePixels(half.GetFrame(k), halved, 3 * k)) << k;
    EXPECT_TRUE(SamePixels(half.GetBitmap(), halved));

    YImageAdjustments red;
    red.colorizeEnable = true;
    YImageVariantList tinted;
    ASSERT_TRUE(FindOrCreateImageEntry(tinted, YString::Static("knob"), &registry, red, YString()));
    YBitmap adjusted(whole);
    adjusted.ApplyAdjustments(red);
    EXPECT_TRUE(tinted[0]->HasFrames(6));
    // Frame 7 starts at row 7 * 6 = 42 of the adjusted whole.
    EXPECT_TRUE(SamePixels(tinted[0]->GetFrame(7), adjusted, 42));
}

// What a drawer with textures does to a bitmap it may free: its pixels go,
// a texture stands in for them.
struct StandInTexture : YImage::ServiceObject {};
void Upload(YBitmap& bitmap) {
    // A failed ASSERT returns from Upload only, not from the test that called it. The flag is the
    // permission to free: a bitmap without it must keep its pixels.
    ASSERT_TRUE(bitmap.GetFlags() & YImage::kRemakeable);
    bitmap.ReleasePixels();
    bitmap.SetTexture(new StandInTexture);
}

// Bitmaps asked for a drawer with textures may live in a texture alone; a
// caller that wants pixels gets them made again, and from then on they stay.
TEST(YImageEntryTests, PixelsLeftToATextureAreMadeAgainWhenWanted) {
    const std::string data = Container(6, 4, 0xFF204060);
    YImageRegistry registry;
    RegisterImageResource(registry, YString::Static("face"), reinterpret_cast<const uint8_t*>(data.data()),
                          int32_t(data.size()));
    YImageEntry* entry = registry.Find(YString::Static("face"));
    // The argument true tells the entry that the caller can draw from a texture, and so allows the
    // bitmap to be marked as remakeable.
    Upload(entry->GetBitmap(true));
    // While a texture stands in, a request with true leaves the pixels gone instead of decoding
    // them for nothing.
    EXPECT_FALSE(entry->GetBitmap(true).HasPixels());
    // The texture gone, the pixels come back for the next upload.
    entry->bitmap.SetTexture(nullptr);
    EXPECT_TRUE(entry->GetBitmap(true).HasPixels());
    Upload(entry->bitmap);
    EXPECT_EQ(entry->GetBitmap().At(5, 3), 0xFF204060u);
    // One request without true has pinned the pixels: even a later request with true no longer
    // gets a bitmap that may be freed.
    EXPECT_FALSE(entry->GetBitmap(true).GetFlags() & YImage::kRemakeable);

    std::vector<int32_t> ends;
    const std::string frames = FrameContainers(4, 4, 3, ends);
    RegisterImageFrames(registry, YString::Static("strip"), reinterpret_cast<const uint8_t*>(frames.data()),
                        ends.data(), 3);
    YImageEntry* strip = registry.Find(YString::Static("strip"));
    YBitmap& frame = strip->GetFrame(1, true);
    const uint32_t pixel = frame.At(2, 3);
    Upload(frame);
    // The frame stays in the cache without its pixels, so the same bitmap comes back and its
    // texture is still of use.
    EXPECT_EQ(&strip->GetFrame(1, true), &frame);
    EXPECT_FALSE(frame.HasPixels());
    YBitmap& again = strip->GetFrame(1);
    EXPECT_EQ(again.At(2, 3), pixel);
    EXPECT_FALSE(strip->GetFrame(1, true).GetFlags() & YImage::kRemakeable);
    // Files can be gone by then: their pixels stay.
    YTemporaryFolder folder;
    folder.WriteFile("file.yimg", Container(2, 2, 0xFF000000));
    YImageVariantList list;
    ASSERT_TRUE(
        FindOrCreateImageEntry(list, YString::Static("file"), &registry, YImageAdjustments(), folder.Text()));
    EXPECT_FALSE(list[0]->GetBitmap(true).GetFlags() & YImage::kRemakeable);
}

TEST(YImageEntryTests, ACorruptStoredFrameFailsOnce) {
    // ends[0] is where the container of frame 1 begins, and its height lies 8 bytes further on.
    // Changed from 4 to 3, it disagrees with the other frames.
    std::vector<int32_t> ends;
    std::string data = FrameContainers(4, 4, 3, ends);
    // Frame 1 declares fewer rows, which its data holds.
    data[size_t(ends[0]) + 8] = 3;
    YImageRegistry registry;
    RegisterImageFrames(registry, YString::Static("knob"), reinterpret_cast<const uint8_t*>(data.data()),
                        ends.data(), 3);
    YImageEntry* strip = registry.Find(YString::Static("knob"));
    EXPECT_NO_THROW(strip->GetFrame(0));
    ExpectThrows([&] { strip->GetFrame(1); }, "YIMG file is corrupt.", 0);
    // After the failure the strip is no longer offered frame by frame. Asking for the whole does
    // not throw a second time either; it just yields no pixels.
    EXPECT_FALSE(strip->HasFrames(4));
    EXPECT_NO_THROW(strip->GetBitmap());
    EXPECT_FALSE(strip->bitmap.HasPixels());
}

TEST(YImageEntryTests, AdjustmentsFollowTheirFormulas) {
    // Colorizing is left off, and then ApplyAdjustments changes nothing, whatever the brightness
    // says.
    YImageAdjustments off;
    off.brightness = 0.5;
    YBitmap bitmap(1, 1);
    bitmap.At(0, 0) = 0xFF102030;
    bitmap.ApplyAdjustments(off);
    EXPECT_EQ(bitmap.At(0, 0), 0xFF102030u);

    struct Case {
        double contrast, brightness;
        uint32_t in, out;
    };
    // Brightness 0.2 adds 0.2 * 255 = 51 to a channel: 0x10 becomes 0x43, and 0xF0 would be 291
    // and stops at 0xFF. Contrast 0 takes the channels to 0x7F whatever they were, and 0.5 moves 0
    // halfway there, to 0x40. Alpha stays 0x80 throughout.
    for (const Case& c : {Case{1, 0, 0x80102030, 0x80102030}, Case{1, 0.2, 0x8010F030, 0x8043FF63},
                          Case{0, 0, 0x80102030, 0x807F7F7F}, Case{0.5, 0, 0x80000000, 0x80404040}}) {
        bitmap.At(0, 0) = c.in;
        bitmap.AdjustBrightnessContrast(c.contrast, c.brightness);
        EXPECT_EQ(bitmap.At(0, 0), c.out) << c.contrast << " " << c.brightness;
    }
    bitmap.At(0, 0) = 0xFFFF0000;
    bitmap.InvertValue();
    EXPECT_EQ(bitmap.At(0, 0), 0xFF000000u);
    // Inverting the value is not its own inverse. Pure red has full value and turns black, which
    // keeps no hue, so the second call gives white and not red.
    bitmap.InvertValue();
    EXPECT_EQ(bitmap.At(0, 0), 0xFFFFFFFFu);
    bitmap.Invert();
    EXPECT_EQ(bitmap.At(0, 0), 0xFF000000u);

    YImageAdjustments bright;
    bright.colorizeEnable = true;
    bright.brightness = 0.25;
    // The numbers follow the colour with four decimals each and no separator: 0.2500 for the
    // brightness, 1.0000 for the neutral contrast, then two zeros.
    EXPECT_EQ(bright.GetKeyText(), "800000FF0.25001.00000.00000.0000");
}

TEST(YImageEntryTests, AdjustmentsSurviveARoundTripThroughTheirAttributes) {
    // Starts from the defaults and applies one change, so each case names only the fields in which
    // it differs.
    const auto with = [](auto change) {
        YImageAdjustments a;
        change(a);
        return a;
    };
    const YImageAdjustments cases[] = {
        YImageAdjustments(),
        // Two texts in a row, nothing written between them.
        with([](YImageAdjustments& a) {
            a.colorizeColour = 0x0000FFFF;
            a.colorizeAlgorithm = YColorizeAlgorithm::LinearBrightness;
        }),
        with([](YImageAdjustments& a) {
            a.colorizeEnable = a.colorizeSaturation = a.colorizeBrightness = true;
            a.colorizeColour = 0x80FF0000;
            a.brightness = 0.25;
            a.contrast = 0.5;
            a.saturation = -0.5;
            a.hue = 0.125;
            a.colorizeAlgorithm = YColorizeAlgorithm::BrightnessOnlySaturated;
        }),
    };
    for (const YImageAdjustments& written : cases) {
        YXMLItem item(YString::Static("Image"));
        written.Write(item);
        // A fresh object, so a field that Write or Read drops shows up as its default value in the
        // comparisons.
        YImageAdjustments read;
        read.Read(item);
        EXPECT_EQ(read.GetKeyText(), written.GetKeyText());
        EXPECT_EQ(int32_t(read.colorizeAlgorithm), int32_t(written.colorizeAlgorithm))
            << written.GetKeyText().ToUtf8();
        EXPECT_EQ(read.colorizeColour, written.colorizeColour);
        EXPECT_EQ(read.colorizeEnable, written.colorizeEnable);
        EXPECT_EQ(read.colorizeSaturation, written.colorizeSaturation);
        EXPECT_EQ(read.colorizeBrightness, written.colorizeBrightness);
    }
}
