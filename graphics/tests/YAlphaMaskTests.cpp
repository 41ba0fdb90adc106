/*
 * Checks a mask of 8-bit coverage values: discs drawn into it, the tinted bitmap it hands out, and
 * loading from a byte stream. Each test builds its own mask, so no state passes between tests. The
 * two loading tests get their input from MaskStream, feed it to LoadFromMemory and read the size
 * and coverage back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/tests/YImageFixtures.h"
#include "testing/YExpectThrows.h"

using namespace YImageFixtures;

namespace YAlphaMaskTestsDetail {

// Lays out the tag, four 32-bit integers with the lowest byte first, then the coverage, so 20
// bytes precede the data. Width 3 becomes 03 00 00 00.
std::string MaskStream(int32_t width, int32_t height, const std::string& bytes) {
    std::string out = "MASK";
    for (int32_t v : {width, height, 0, 0})
        for (int i = 0; i < 4; ++i) out.push_back(char(uint32_t(v) >> (8 * i)));
    return out + bytes;
}

} // namespace YAlphaMaskTestsDetail

using namespace YAlphaMaskTestsDetail;

TEST(YAlphaMaskTests, FillCircleWritesAnAntiAliasedDisc) {
    YAlphaMask mask;
    mask.Create(21, 21);
    mask.Fill(7);
    // Radius 0 draws nothing, not even the centre pixel, so the loop below must still find 7
    // throughout the mask.
    mask.FillCircle(YPoint{10, 10}, 0, 255);
    for (int i = 0; i < 21 * 21; ++i) ASSERT_EQ(mask.GetBytes()[i], 7);
    mask.FillCircle(YPoint{10, 10}, 5, 255);
    EXPECT_EQ(mask.At(15, 10), 255);
    EXPECT_EQ(mask.At(5, 10), 255);
    EXPECT_EQ(mask.At(16, 10), 7);
    EXPECT_EQ(mask.At(10, 10), 255);
    // The last row, dy = 5, spans dx = -2..2.
    EXPECT_NE(mask.At(8, 15), 7);
    EXPECT_NE(mask.At(12, 15), 7);
    EXPECT_EQ(mask.At(7, 15), 7);
    EXPECT_EQ(mask.At(13, 15), 7);
    EXPECT_EQ(mask.At(10, 16), 7);
    EXPECT_FALSE(mask.IsChanged());
    // A disc outside the clip rectangle, and one reaching past every edge.
    mask.FillCircle(YPoint{100, 100}, 5, 255);
    mask.FillCircle(YPoint{0, 0}, 1000, 128);
    EXPECT_EQ(mask.At(20, 20), 128);
}

TEST(YAlphaMaskTests, ColouredBitmapIsCachedPerColour) {
    YAlphaMask mask;
    mask.Create(2, 1);
    mask.At(0, 0) = 255;
    mask.At(1, 0) = 0;
    const uint32_t red = 0x80FF0000;
    YBitmap* first = mask.GetColoredBitmap(&red);
    // Coverage scales the alpha of the colour: 255 keeps 0x80 and 0 gives 0, while red stays 0xFF
    // in both pixels.
    EXPECT_EQ(first->At(0, 0), 0x80FF0000u);
    EXPECT_EQ(first->At(1, 0), 0x00FF0000u);
    EXPECT_EQ(mask.GetColoredBitmap(&red), first);
    // New coverage outdates the cached bitmap although the colour is the same, so the next call
    // must not return the old pixels.
    mask.Fill(255);
    EXPECT_EQ(mask.GetColoredBitmap(&red)->At(1, 0), 0x80FF0000u);
}

TEST(YAlphaMaskTests, StreamsLoadStoredOrCompressed) {
    const std::string stored = MaskStream(3, 2, "abcdef");
    YAlphaMask mask;
    YAlphaMask::LoadFromMemory(mask, stored.data(), int64_t(stored.size()), true);
    ASSERT_EQ(mask.GetWidth(), 3);
    EXPECT_EQ(std::memcmp(mask.GetBytes(), "abcdef", 6), 0);
    EXPECT_EQ(mask.GetClipRect(), (YRect{0, 0, 2, 1}));
    const std::string packed = Deflate(MaskStream(2, 2, "wxyz"));
    YAlphaMask::LoadFromMemory(mask, packed.data(), int64_t(packed.size()), true);
    EXPECT_EQ(std::memcmp(mask.GetBytes(), "wxyz", 4), 0);
    // Bytes the stream lacks read as 0.
    const std::string shortData = MaskStream(2, 2, "q");
    YAlphaMask::LoadFromMemory(mask, shortData.data(), int64_t(shortData.size()), false);
    EXPECT_EQ(mask.At(1, 1), 0);
}

TEST(YAlphaMaskTests, DamagedStreamsLeaveTheMaskAsItWas) {
    YAlphaMask mask;
    mask.Create(1, 1);
    mask.Fill(9);
    // The cases are a wrong tag, a header that ends after 6 of its 16 bytes of integers, a
    // negative width, and a pixel count of 2^32, which is 0 in 32 bits.
    struct Case {
        std::string bytes;
        const char* message;
        int32_t code;
    };
    for (const Case& c :
         {Case{"KSAM" + MaskStream(1, 1, "x").substr(4), "Alphamask stream content is invalid.", 0},
          Case{"MASK" + std::string(6, '\0'), "Could not read the required data from stream.", 256},
          Case{MaskStream(-1, 4, ""), "Alphamask stream content is invalid.", 0},
          Case{MaskStream(65536, 65536, ""), "Alphamask stream content is invalid.", 0}}) {
        ExpectThrows([&] { YAlphaMask::LoadFromMemory(mask, c.bytes.data(), int64_t(c.bytes.size()), true); },
                     c.message, c.code);
        // A load that throws must leave size and coverage alone; the same mask then serves the
        // next case.
        ASSERT_EQ(mask.GetWidth(), 1);
        EXPECT_EQ(mask.At(0, 0), 9);
    }
}
