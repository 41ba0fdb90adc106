/*
 * Checks the readers and writers of PNG, JPEG, TGA and YIMG images against bytes built in memory.
 * The helpers assemble headers and chunks by hand, so that a test can declare sizes or lengths its
 * data does not match; the Read helpers then return the decoded bitmap or let the reader's
 * exception through. Besides exact pixels, the tests fix the message and code of many failures and
 * that a failed read leaves no pixels behind. The last two tests look at memory: a huge declared
 * size must cost little, and an image larger than the first allocation must still load whole.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YIMGImage.h"
#include "graphics/YJPEGImage.h"
#include "graphics/YPNGImage.h"
#include "graphics/YTGAImage.h"
#include "graphics/tests/YImageFixtures.h"
#include "io/streams/YMemoryStream.h"
#include "testing/YExpectThrows.h"
#include "testing/YHostileDocuments.h"
#include "testing/YTemporaryFolder.h"

using namespace YImageFixtures;

namespace YImageFilesTestsDetail {

// The bytes are copied into a string because the stream, which owns them, ends with this function.
// A string also makes two results easy to compare and to search for a chunk name.
std::string Written(const YBitmap& bitmap) {
    YMemoryStream out;
    WritePNGImage(bitmap, out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

YBitmap ReadPNG(const std::string& bytes) {
    YBitmap bitmap;
    BytesStream in(bytes);
    ReadPNGImage(bitmap, in);
    return bitmap;
}

// The argument starts with the four letters of the chunk type, so it must have at least 4 bytes.
// The length field counts the data only, while the CRC covers type and data; both are written
// highest byte first. Chunk("IDAT") thus gives a length of 0.
std::string Chunk(const std::string& typeAndData) {
    std::string out;
    const uint32_t length = uint32_t(typeAndData.size() - 4);
    for (int i = 3; i >= 0; --i) out.push_back(char(length >> (8 * i)));
    out += typeAndData;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size()));
    for (int i = 3; i >= 0; --i) out.push_back(char(crc >> (8 * i)));
    return out;
}

// A PNG of a signature, an IHDR chunk and an empty IDAT, with valid CRCs.
std::string HeaderOnlyPNG(uint32_t width, uint32_t height, char colourType = 6, char interlace = 0) {
    // After width and height come the bit depth 8, the colour type, compression 0, filter 0 and
    // the interlace byte: 13 bytes of data. With length, type and CRC the chunk takes 25 bytes,
    // and with the signature before it 33.
    std::string ihdr = "IHDR";
    for (uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i) ihdr.push_back(char(v >> (8 * i)));
    // Built from a list of characters, since a string made from a literal would end at the first
    // zero byte.
    ihdr += std::string{'\x08', colourType, '\x00', '\x00', interlace};
    return "\x89PNG\r\n\x1a\n" + Chunk(ihdr) + Chunk("IDAT");
}

// A stream whose reads fail with its own exception.
class FailingStream : public YStream {
public:
    // Code 257 differs from the 0 and 256 that the readers use in these tests, so an exception
    // that was replaced on its way out is noticed.
    int64_t Read(void*, int64_t) override { ThrowYException(YString::Static("Disk gone."), 257); }
};

std::string TGAHeader(int idLength, int mapType, int type, int mapLength, int entryBits, int width,
                      int height, int depth, int descriptor) {
    // The 18 bytes start as zeros, and those not set below stay so: the index of the first map
    // entry (3 and 4) and the image origin (8 to 11). Two-byte fields are stored low byte first.
    std::string h(18, '\0');
    h[0] = char(idLength);
    h[1] = char(mapType);
    h[2] = char(type);
    h[5] = char(mapLength & 255);
    h[6] = char(mapLength >> 8);
    h[7] = char(entryBits);
    h[12] = char(width & 255);
    h[13] = char(width >> 8);
    h[14] = char(height & 255);
    h[15] = char(height >> 8);
    h[16] = char(depth);
    // Bit 0x20 of the descriptor says that the first stored row is the top one. Without it the
    // rows run from the bottom up.
    h[17] = char(descriptor);
    return h;
}

YBitmap ReadTGA(const std::string& bytes) {
    YBitmap bitmap;
    BytesStream in(bytes);
    ReadTGAImage(bitmap, in);
    return bitmap;
}

YBitmap ReadYIMG(const std::string& bytes) {
    YBitmap bitmap;
    BytesStream in(bytes);
    ReadYIMGImage(bitmap, in);
    return bitmap;
}

// The SOF of a small JPEG made to declare another size.
std::string WithJPEGSize(std::string jpeg, uint16_t width, uint16_t height) {
    // After the two marker bytes come a length of two bytes and a precision of one, which puts the
    // height at i + 5 and the width at i + 7, high byte first. The loop stops where i + 8 would
    // leave the string. The scan data is not touched, so it holds far less than the new size asks
    // for.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            break;
        }
    return jpeg;
}

// The JPEG's bytes up to its scan data and count bytes of it.
std::string CutAfterScanStart(const std::string& jpeg, size_t count) {
    // The jpeg must contain a start-of-scan marker, since the result of find is used unchecked.
    // The length stored after it includes its own two bytes but not the marker, so the scan data
    // begins at sos + 2 + length.
    const size_t sos = jpeg.find("\xFF\xDA");
    const size_t length = size_t(uint8_t(jpeg[sos + 2])) << 8 | uint8_t(jpeg[sos + 3]);
    return jpeg.substr(0, sos + 2 + length + count);
}

} // namespace YImageFilesTestsDetail

using namespace YImageFilesTestsDetail;

TEST(YImageFilesTests, PNGRoundTripIsByteExact) {
    // The colour formula below varies alpha along with the other channels, so a writer that drops
    // or premultiplies alpha would not pass.
    YBitmap bitmap(37, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            bitmap.At(x, y) = (uint32_t(x) * 0x01070B0Du + uint32_t(y) * 0x11000300u) ^ 0x5A000000u;
    const std::string first = Written(bitmap);
    const YBitmap back = ReadPNG(first);
    ASSERT_FALSE(back.IsIndexed());
    ASSERT_EQ(back.GetWidth(), 37);
    EXPECT_EQ(std::memcmp(back.GetPixels(), bitmap.GetPixels(), 37 * 11 * 4), 0);
    // Comparing files as well as pixels shows that writing is repeatable: the same pixels give the
    // same bytes.
    EXPECT_EQ(Written(back), first);

    YBitmap indexed;
    indexed.CreateIndexed(5, 3);
    // The product can run into the alpha byte, as 255 * 0x010203 is 0x010100FD, but the OR sets
    // alpha to 0xFF in any case. The palette is therefore opaque throughout.
    for (int i = 0; i < 256; ++i) indexed.GetPalette()[i] = 0xFF000000u | uint32_t(i * 0x010203);
    for (int i = 0; i < 15; ++i) indexed.GetIndexData()[i] = uint8_t(i * 17);
    const std::string opaque = Written(indexed);
    // An opaque palette is written without a tRNS chunk; the one changed entry below is enough to
    // bring it in.
    EXPECT_EQ(opaque.find("tRNS"), std::string::npos);
    // No pixel uses entry 200, as the indices are multiples of 17 (187, then 204). The palette
    // alone decides whether tRNS is written.
    indexed.GetPalette()[200] = 0x10ABCDEF;
    const std::string withAlpha = Written(indexed);
    EXPECT_NE(withAlpha.find("tRNS"), std::string::npos);
    const YBitmap indexedBack = ReadPNG(withAlpha);
    ASSERT_TRUE(indexedBack.IsIndexed());
    // 1024 bytes are the 256 entries of 4 bytes, unused ones included.
    EXPECT_EQ(std::memcmp(indexedBack.GetPalette(), indexed.GetPalette(), 1024), 0);
    EXPECT_EQ(std::memcmp(indexedBack.GetIndexData(), indexed.GetIndexData(), 15), 0);
    EXPECT_EQ(Written(indexedBack), withAlpha);
}

TEST(YImageFilesTests, YIMGWrittenReadsBackExactly) {
    YBitmap bitmap(301, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 301; ++x)
            bitmap.At(x, y) = (uint32_t(x) * 0x01030507u + uint32_t(y) * 0x0B000D00u) ^ 0xA5000000u;
    YMemoryStream out;
    WriteYIMGImage(bitmap, out);
    const std::string bytes(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
    ASSERT_EQ(bytes.substr(0, 4), "YIMG");
    const YBitmap back = ReadYIMG(bytes);
    ASSERT_EQ(back.GetWidth(), 301);
    ASSERT_EQ(back.GetHeight(), 7);
    EXPECT_EQ(std::memcmp(back.GetPixels(), bitmap.GetPixels(), 301 * 7 * 4), 0);
    // The same from a memory block; a cut block is refused, not read past.
    YBitmap fromMemory;
    fromMemory.LoadYIMGFromMemory(bytes.data(), int64_t(bytes.size()));
    ASSERT_EQ(fromMemory.GetWidth(), 301);
    EXPECT_EQ(std::memcmp(fromMemory.GetPixels(), bitmap.GetPixels(), 301 * 7 * 4), 0);
    // The block in memory is whole; only the length passed says 40. A reader that ignored the
    // length would succeed, and this check would fail.
    EXPECT_THROW(fromMemory.LoadYIMGFromMemory(bytes.data(), 40), YException);
}

TEST(YImageFilesTests, PNGKindsLoadIntoTheirBitmapForms) {
    // RGB without alpha.
    const YBitmap rgb = ReadPNG(MakePNG({2, 1, PNG_COLOR_TYPE_RGB, 8, false, {10, 20, 30, 40, 50, 60}}));
    EXPECT_EQ(rgb.At(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(rgb.At(1, 0), 0xFF28323Cu);
    // 16-bit RGBA scaled with rounding.
    const YBitmap deep = ReadPNG(
        MakePNG({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x7F, 0x80}}));
    // Scaling from 16 to 8 bits divides by 257: 0x8080 gives exactly 0x80, and 0x7F80 is 32640 /
    // 257 = 127.004, so 0x7F. Adding half of 256 and dropping the low byte would make it 0x80.
    EXPECT_EQ(deep.At(0, 0), 0x7FFF0080u);
    // Grey with alpha becomes RGBA.
    const YBitmap greyAlpha =
        ReadPNG(MakePNG({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x40, 0x80, 0xC0, 0x00}}));
    EXPECT_EQ(greyAlpha.At(0, 0), 0x80404040u);
    // A fully transparent pixel keeps its colour; it is not cleared to zero.
    EXPECT_EQ(greyAlpha.At(1, 0), 0x00C0C0C0u);
    // 1-bit grey: indices 0 and 255 over the grey ramp.
    const YBitmap mono = ReadPNG(MakePNG({9, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA5, 0x80}}));
    ASSERT_TRUE(mono.IsIndexed());
    // 0xA5 is 10100101 in bits, highest first, and gives the first eight pixels. The ninth is the
    // top bit of 0x80, whose other bits are padding.
    const uint8_t expectedMono[] = {255, 0, 255, 0, 0, 255, 0, 255, 255};
    EXPECT_EQ(std::memcmp(mono.GetIndexData(), expectedMono, 9), 0);
    // The palette is the full ramp of 256 greys even though a 1-bit image uses just its two ends.
    EXPECT_EQ(mono.GetPalette()[128], 0xFF808080u);
    // 4-bit palette of 16 entries with a tRNS of 3: the rest opaque white.
    PNGLayout paletted{4, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x01, 0xF2}};
    for (int i = 0; i < 16; ++i)
        paletted.palette.insert(paletted.palette.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
    paletted.alphas = {0, 100, 200};
    const YBitmap pal = ReadPNG(MakePNG(paletted));
    ASSERT_TRUE(pal.IsIndexed());
    const uint8_t expectedIndices[] = {0, 1, 15, 2};
    EXPECT_EQ(std::memcmp(pal.GetIndexData(), expectedIndices, 4), 0);
    // Entry 1 has the colour 1, 2, 3 and the alpha 100, which is 0x64. Entry 3 lies past the three
    // alphas and is opaque, and entry 16 lies past the stored palette and is white.
    EXPECT_EQ(pal.GetPalette()[1], 0x64010203u);
    EXPECT_EQ(pal.GetPalette()[3], 0xFF030609u);
    EXPECT_EQ(pal.GetPalette()[16], 0xFFFFFFFFu);
    // 2-bit grey with a transparent level gives 32-bit pixels, that level transparent.
    PNGLayout greyTrns{5, 2, PNG_COLOR_TYPE_GRAY, 2, false, {0x1B, 0x00, 0xE4, 0xC0}};
    greyTrns.alphas = {};
    std::string greyTrnsBytes;
    {
        // Level 1 is the transparent one, given in the image's own 2-bit scale and not as 0x55.
        png_color_16 colour{};
        colour.gray = 1;
        // Written by hand: the fixture's tRNS is for palettes.
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep d, png_size_t n) {
                static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
            },
            nullptr);
        png_set_IHDR(png, info, 5, 2, 2, PNG_COLOR_TYPE_GRAY, 0, 0, 0);
        png_set_tRNS(png, info, nullptr, 0, &colour);
        png_write_info(png, info);
        // Five pixels of 2 bits need 10 bits, so a row takes 2 bytes and the second row starts at
        // offset 2.
        png_bytep rows[] = {greyTrns.rows.data(), greyTrns.rows.data() + 2};
        png_write_image(png, rows);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        greyTrnsBytes = out;
    }
    const YBitmap greyT = ReadPNG(greyTrnsBytes);
    // A transparent grey level rules out the indexed form that the 1-bit grey image above was
    // given.
    ASSERT_FALSE(greyT.IsIndexed());
    // 0x1B holds the levels 0, 1, 2, 3 and 0xE4 holds them in reverse. The levels spread to 00,
    // 55, AA and FF, and alpha is 0 wherever the level is 1.
    const uint32_t expectedGrey[] = {0xFF000000, 0x00555555, 0xFFAAAAAA, 0xFFFFFFFF, 0xFF000000,
                                     0xFFFFFFFF, 0xFFAAAAAA, 0x00555555, 0xFF000000, 0xFFFFFFFF};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(greyT.GetPixels()[i], expectedGrey[i]) << i;
}

TEST(YImageFilesTests, InterlacedPNGLoadsLikeThePlainOne) {
    // Neither 13 nor 9 is a multiple of 8, the block size of PNG interlacing, so the passes end in
    // incomplete blocks at the right and bottom edges.
    PNGLayout layout{13, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}};
    for (int i = 0; i < 13 * 9 * 4; ++i) layout.rows.push_back(uint8_t(i * 7 + i / 13));
    const YBitmap plain = ReadPNG(MakePNG(layout));
    layout.interlaced = true;
    const YBitmap interlaced = ReadPNG(MakePNG(layout));
    EXPECT_EQ(std::memcmp(plain.GetPixels(), interlaced.GetPixels(), 13 * 9 * 4), 0);
}

TEST(YImageFilesTests, DamagedPNGsThrowAndLeaveNoImage) {
    PNGLayout layout{8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, std::vector<uint8_t>(256, 77)};
    const std::string good = MakePNG(layout);
    std::string badCRC = good;
    // Bytes 29 to 32 are the CRC of the IHDR chunk: 8 of signature, 4 of length, 4 of type and 13
    // of data come before it. The header fields themselves stay valid.
    badCRC[30] ^= 1;
    for (const std::string& bytes :
         {good.substr(0, good.size() / 2), badCRC, std::string("not a png"), std::string()})
        ExpectThrows([&] { ReadPNG(bytes); }, "Error loading a PNG file.", 0);
    // A declared size above the cap is refused before any pixel is made.
    ExpectThrows([&] { ReadPNG(HeaderOnlyPNG(20000, 20000)); }, "The image is too large.", 0);

    // The bitmap has pixels before the read. After the failure it must have none, so a caller
    // cannot take the old picture for the new one.
    YBitmap bitmap(2, 2);
    FailingStream failing;
    // An exception of the stream passes through the PNG reader with its own text and code, and is
    // not turned into "Error loading a PNG file."
    ExpectThrows([&] { ReadPNGImage(bitmap, failing); }, "Disk gone.", 257);
    EXPECT_FALSE(bitmap.HasPixels());

    YBitmap empty;
    YMemoryStream out;
    ExpectThrows([&] { WritePNGImage(empty, out); }, "Empty image cannot be saved to PNG.", 0);
    // The refusal comes before the signature is written, so the stream is left without a partial
    // file.
    EXPECT_EQ(out.GetSize(), 0);
}

TEST(YImageFilesTests, PNGFilesSaveAndLoad) {
    YTemporaryFolder folder;
    YBitmap bitmap(3, 3);
    bitmap.At(1, 1) = 0x12345678;
    SaveBitmapAsPNG(bitmap, folder.TextOf("a.png"));
    YBitmap back;
    LoadPNGFile(back, folder.TextOf("a.png"));
    EXPECT_EQ(back.At(1, 1), 0x12345678u);
    // A pixel that was never set is opaque white, the state in which a bitmap of a given size
    // starts.
    EXPECT_EQ(back.At(2, 2), 0xFFFFFFFFu);
}

TEST(YImageFilesTests, JPEGsLoadAsOpaqueRGB) {
    std::vector<uint8_t> colour, grey, cmyk;
    for (int i = 0; i < 16 * 8; ++i) {
        colour.insert(colour.end(), {200, 40, 90});
        grey.push_back(150);
        cmyk.insert(cmyk.end(), {1, 2, 3, 4});
    }
    YBitmap bitmap;
    BytesStream colourStream(MakeJPEG(16, 8, 3, colour));
    ReadJPEGImage(bitmap, colourStream);
    ASSERT_EQ(bitmap.GetWidth(), 16);
    ASSERT_EQ(bitmap.GetHeight(), 8);
    for (int i = 0; i < 16 * 8; ++i) {
        const uint32_t p = bitmap.GetPixels()[i];
        ASSERT_EQ(p >> 24, 255u);
        // JPEG is lossy, so the channels may be off by up to 3. Alpha is not stored in the file
        // and has to be exactly 255.
        EXPECT_NEAR(int(p >> 16 & 255), 200, 3);
        EXPECT_NEAR(int(p >> 8 & 255), 40, 3);
        EXPECT_NEAR(int(p & 255), 90, 3);
    }
    BytesStream greyStream(MakeJPEG(16, 8, 1, grey));
    ReadJPEGImage(bitmap, greyStream);
    // Grey 150 is 0x96, repeated in the three colour channels.
    EXPECT_EQ(bitmap.At(15, 7), 0xFF969696u);

    BytesStream cmykStream(MakeJPEG(16, 8, 4, cmyk));
    ExpectThrows([&] { ReadJPEGImage(bitmap, cmykStream); }, 0);
    // The file is read a second time to look at the message. The 26 characters are the fixed
    // prefix, and something must follow them as the reason. That the read throws at all is settled
    // by the check before, as this block would also pass without an exception.
    try {
        BytesStream again(MakeJPEG(16, 8, 4, cmyk));
        ReadJPEGImage(bitmap, again);
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().Mid(0, 26), "Error loading JPEG file - ");
        EXPECT_GT(e.GetMessage().Length(), 26);
    }
    BytesStream empty(std::string{});
    ExpectThrows([&] { ReadJPEGImage(bitmap, empty); }, 0);
    FailingStream failing;
    ExpectThrows([&] { ReadJPEGImage(bitmap, failing); }, "Disk gone.", 257);
}

TEST(YImageFilesTests, TruncatedJPEGsAreRefused) {
    std::vector<uint8_t> colour;
    for (int i = 0; i < 64 * 64; ++i) colour.insert(colour.end(), {uint8_t(i), uint8_t(i >> 4), 7});
    const std::string whole = MakeJPEG(64, 64, 3, colour);
    YBitmap bitmap;
    // The headers survive the cut, so decoding starts and runs out of data on the way. libjpeg
    // treats this as a warning and carries on; the reader has to make it an error.
    BytesStream cut(whole.substr(0, whole.size() * 2 / 3));
    ExpectThrows([&] { ReadJPEGImage(bitmap, cut); }, "Error loading JPEG file - Premature end of JPEG file",
                 0);
    // The scan cut short by an end-of-image marker: libjpeg would fill the rest.
    BytesStream marked(whole.substr(0, whole.size() * 2 / 3) + "\xFF\xD9");
    ExpectThrows([&] { ReadJPEGImage(bitmap, marked); }, 0);
    // Rows decoded before the data ran out must not remain as half an image.
    EXPECT_FALSE(bitmap.HasPixels());
}

TEST(YImageFilesTests, TGAKindsAndStorageOrders) {
    // 24-bit true colour, bottom-up and top-down.
    const std::string rows = std::string("\x01\x02\x03\x04\x05\x06", 6);
    // Pixels are stored as blue, green, red, so 01 02 03 becomes 0xFF030201. With descriptor 0 the
    // first stored row is the bottom one and lands at y = 1.
    const YBitmap bottomUp = ReadTGA(TGAHeader(0, 0, 2, 0, 0, 1, 2, 24, 0) + rows);
    EXPECT_EQ(bottomUp.At(0, 1), 0xFF030201u);
    EXPECT_EQ(bottomUp.At(0, 0), 0xFF060504u);
    const YBitmap topDown = ReadTGA(TGAHeader(0, 0, 2, 0, 0, 1, 2, 24, 0x20) + rows);
    EXPECT_EQ(topDown.At(0, 0), 0xFF030201u);
    // 16 bits: 0xFFFF and 0x7FFF.
    const YBitmap sixteen =
        ReadTGA(TGAHeader(0, 0, 2, 0, 0, 2, 1, 16, 0x20) + std::string("\xFF\xFF\xFF\x7F", 4));
    // Five bits are widened by a shift alone, so the highest value 31 becomes 0xF8 and not 0xFF.
    // The top bit gives an alpha of 0x80 when set and 0 when clear.
    EXPECT_EQ(sixteen.At(0, 0), 0x80F8F8F8u);
    EXPECT_EQ(sixteen.At(1, 0), 0x00F8F8F8u);
    // 8-bit grey.
    const YBitmap grey = ReadTGA(TGAHeader(0, 0, 3, 0, 0, 1, 1, 8, 0x20) + "\x42");
    EXPECT_EQ(grey.At(0, 0), 0xFF424242u);
    // Encoded 32 bits: a run of six.
    const YBitmap run =
        ReadTGA(TGAHeader(0, 0, 10, 0, 0, 3, 2, 32, 0x20) + std::string("\x85\x01\x02\x03\x04", 5));
    // 0x85 has the run bit set and 5 in its low bits, which means 5 + 1 = 6 pixels. The image is 3
    // wide, so the run goes on into the second row.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run.GetPixels()[i], 0x04030201u);
    // Colour-mapped, 16 entries of 24 bits, an ID field of 200 bytes.
    std::string map;
    for (int i = 0; i < 16; ++i) map += std::string{char(i), char(i), char(i)};
    // The 200 bytes of the ID field lie between header and map and must be skipped. A length above
    // 127 also shows that this byte is read as unsigned.
    const YBitmap mapped =
        ReadTGA(TGAHeader(200, 1, 1, 16, 24, 2, 1, 8, 0x20) + std::string(200, 'x') + map + "\x05\x20");
    ASSERT_TRUE(mapped.IsIndexed());
    EXPECT_EQ(mapped.GetPalette()[5], 0xFF050505u);
    EXPECT_EQ(mapped.GetPalette()[16], 0xFFFFFFFFu);
    // Index 0x20 lies beyond the 16 stored entries. It is kept as it is and shows white, the
    // colour of the unused palette entries.
    EXPECT_EQ(mapped.GetIndexData()[1], 0x20);
    // Width 0: empty.
    EXPECT_FALSE(ReadTGA(TGAHeader(0, 0, 2, 0, 0, 0, 5, 24, 0)).HasPixels());
}

TEST(YImageFilesTests, EncodedTGAsOfEveryDepthDecode) {
    struct Case {
        int type, depth;
        std::string packets;
        uint32_t first, last;
    };
    // The image is 3 x 1, so first and last are the pixels 0 and 2. The first case is a run of two
    // (0x81) and a raw packet of one (0x00); the second is a raw packet of two (0x01) and a run of
    // one (0x80). The others fill the row with one packet, a run of three (0x82) or a raw packet
    // of three (0x02).
    for (const Case& c :
         {Case{10, 24, std::string("\x81\x01\x02\x03\x00\x04\x05\x06", 8), 0xFF030201, 0xFF060504},
          Case{10, 16, std::string("\x01\xFF\xFF\xFF\x7F\x80\x00\x00", 8), 0x80F8F8F8, 0x00000000},
          Case{11, 8, std::string("\x82\x42", 2), 0xFF424242, 0xFF424242},
          Case{10, 32, std::string("\x02\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 13), 0x04030201,
               0x0C0B0A09}}) {
        const YBitmap bitmap = ReadTGA(TGAHeader(0, 0, c.type, 0, 0, 3, 1, c.depth, 0x20) + c.packets);
        EXPECT_EQ(bitmap.At(0, 0), c.first) << c.type << " " << c.depth;
        EXPECT_EQ(bitmap.At(2, 0), c.last) << c.type << " " << c.depth;
    }
}

TEST(YImageFilesTests, TGAPacketsNeverRunPastTheImage) {
    // A run of 128 and a raw packet of 128 on a 3-pixel image.
    const YBitmap run =
        ReadTGA(TGAHeader(0, 0, 10, 0, 0, 3, 1, 24, 0x20) + std::string("\xFF\x01\x02\x03", 4));
    // 0xFF announces 128 pixels where 3 fit. The surplus is dropped without an error.
    EXPECT_EQ(run.At(2, 0), 0xFF030201u);
    // The six bytes of 9 are the map of two entries with 3 bytes each. The packet byte 0x7F then
    // announces 128 raw indices, which are really there, but only three are wanted.
    const YBitmap raw = ReadTGA(TGAHeader(0, 1, 9, 2, 24, 3, 1, 8, 0x20) + std::string(6, '\x09') + "\x7F" +
                                std::string(128, '\x01'));
    EXPECT_EQ(raw.GetIndexData()[2], 1);
    // The first packet fills two pixels, so the run of 128 starts with one pixel left. The limit
    // has to count what is already written, not just the size of the packet.
    const YBitmap rawRun = ReadTGA(TGAHeader(0, 1, 9, 2, 24, 3, 1, 8, 0x20) + std::string(6, '\x09') +
                                   std::string("\x81\x01\xFF\x00", 4));
    EXPECT_EQ(rawRun.GetIndexData()[2], 0);
}

TEST(YImageFilesTests, DamagedTGAsThrowTheirTexts) {
    struct Case {
        std::string bytes;
        const char* message;
        int32_t code;
    };
    // Ten bytes are less than the 18 of a header. The next two have map entries of 16 bits and a
    // map of 257 entries, more than a byte can index. The rest have a valid header but too little
    // data, and which text they get depends on the kind: 32-bit and colour-mapped images report a
    // corrupt file, 24-bit ones a failed read with code 256.
    for (const Case& c :
         {Case{std::string(10, '\0'), "Invalid file contents. No TGA header present.", 256},
          Case{TGAHeader(0, 1, 1, 16, 16, 2, 2, 8, 0), "Invalid file contents. Invalid TGA header.", 256},
          Case{TGAHeader(0, 1, 1, 257, 24, 2, 2, 8, 0), "Invalid file contents. Invalid TGA header.", 256},
          Case{TGAHeader(0, 0, 2, 0, 0, 2, 2, 32, 0) + "abc", "TGA image file is corrupt.", 0},
          Case{TGAHeader(0, 1, 9, 0, 24, 4, 1, 8, 0) + "\x03\x01", "TGA image file is corrupt.", 0},
          Case{TGAHeader(0, 0, 2, 0, 0, 2, 2, 24, 0) + "abc", "Could not read the required data from stream.",
               256},
          Case{TGAHeader(0, 0, 10, 0, 0, 2, 2, 24, 0) + "\x80",
               "Could not read the required data from stream.", 256}})
        ExpectThrows([&] { ReadTGA(c.bytes); }, c.message, c.code);
}

TEST(YImageFilesTests, YIMGTypesLoad) {
    std::string pixels;
    for (int i = 0; i < 40 * 80; ++i) pixels += std::string{char(i), char(i >> 8), char(7), char(i * 3)};
    const std::string packed = Deflate(pixels);
    const YBitmap type0 = ReadYIMG(YIMGHeader(40, 80, 0, 0, int32_t(packed.size()), 0) + packed);
    ASSERT_EQ(type0.GetWidth(), 40);
    EXPECT_EQ(std::memcmp(type0.GetPixels(), pixels.data(), pixels.size()), 0);
    // One byte is left out before packing, so the zlib stream itself is intact and ends just short
    // of the last pixel byte.
    const std::string shortPacked = Deflate(pixels.substr(1));
    ExpectThrows([&] { ReadYIMG(YIMGHeader(40, 80, 0, 0, 0, 0) + shortPacked); },
                 "Could not read the required data from stream.", 256);

    std::vector<uint8_t> rgb(8 * 6 * 3, 128);
    const std::string jpeg = MakeJPEG(8, 6, 3, rgb);
    const YBitmap type1 = ReadYIMG(YIMGHeader(8, 6, 0, 1, int32_t(jpeg.size()), 0) + jpeg);
    // Type 1 holds a JPEG and no alpha, so the pixels come out opaque.
    EXPECT_EQ(type1.At(7, 5) >> 24, 255u);

    // Type 2 with frames of 2 rows: frames 2 and 3 stored against frame 1.
    std::string alpha(8 * 6, '\0');
    // The first frame is 8 * 2 = 16 values and is stored as it is, from 0 to 150 in steps of 10.
    for (int i = 0; i < 16; ++i) alpha[size_t(i)] = char(i * 10);
    // Later frames are stored as differences with 0x80 standing for none, so these values add 0, 1
    // or 2.
    for (int i = 16; i < 48; ++i) alpha[size_t(i)] = char(0x80 + (i % 3));
    const std::string alphaPacked = Deflate(alpha);
    const std::string type2 =
        YIMGHeader(8, 6, 2, 2, int32_t(jpeg.size()), int32_t(alphaPacked.size())) + jpeg + alphaPacked;
    const YBitmap strip = ReadYIMG(type2);
    // Pixel 36 lies in frame 3 over pixel 4 of frame 1: 40 plus a difference of 0 gives 40. Taken
    // against frame 2, whose pixel 20 is 42, it would come out as 42, so the reference must be
    // frame 1.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(strip.GetPixels()[i] >> 24, uint32_t(i < 16 ? i * 10 : (i % 16) * 10 + i % 3) & 255) << i;
    // A frame height of 0 means that no differences are stored, and the same bytes are taken as
    // alpha directly: value 20 is 0x80 + 2.
    const YBitmap stored = ReadYIMG(
        YIMGHeader(8, 6, 0, 2, int32_t(jpeg.size()), int32_t(alphaPacked.size())) + jpeg + alphaPacked);
    EXPECT_EQ(stored.GetPixels()[20] >> 24, 0x82u);

    // A JPEG section of another size than the header's is refused.
    ExpectThrows(
        [&] {
            ReadYIMG(YIMGHeader(16, 6, 0, 2, int32_t(jpeg.size()), int32_t(alphaPacked.size())) + jpeg +
                     alphaPacked);
        },
        "YIMG file is corrupt.", 0);
}

TEST(YImageFilesTests, YIMGHeadersAreChecked) {
    // 262145 is one more than the longest side allowed. A side of 262144 passes this check, as the
    // later case shows, which is refused for its pixel count and with another text.
    ExpectThrows([&] { ReadYIMG(YIMGHeader(262145, 1, 0, 0, 0, 0)); }, "YIMG file is corrupt.", 0);
    ExpectThrows([&] { ReadYIMG(YIMGHeader(1, -1, 0, 0, 0, 0)); }, "YIMG file is corrupt.", 0);
    ExpectThrows([&] { ReadYIMG("YIMX" + YIMGHeader(1, 1, 0, 0, 0, 0).substr(4)); }, "YIMG file is corrupt.",
                 0);
    ExpectThrows([&] { ReadYIMG(YIMGHeader(1, 1, 0, 3, 0, 0)); },
                 "Unknown YIMG file type. Please update the software.", 0);
    ExpectThrows([&] { ReadYIMG("YIMG"); }, "Could not read the required data from stream.", 256);
    // The header is good, but the bytes after it are no zlib stream. Only the code is fixed here,
    // not the text.
    ExpectThrows([&] { ReadYIMG(YIMGHeader(2, 2, 0, 0, 0, 0) + "garbage!"); }, 256);
    // Within the side limits but above the pixel cap.
    ExpectThrows([&] { ReadYIMG(YIMGHeader(262144, 262144, 0, 0, 0, 0)); }, "The image is too large.", 0);

    YBitmap sized;
    // A header without any sections after it: reading the size must stop there and make no pixels.
    BytesStream header(YIMGHeader(66, 6600, 66, 2, 0, 0));
    ReadYIMGSize(sized, header);
    EXPECT_EQ(sized.GetWidth(), 66);
    EXPECT_EQ(sized.GetHeight(), 6600);
    EXPECT_FALSE(sized.HasPixels());
}

TEST(YImageFilesTests, LoadImageFileChoosesTheReaderByExtension) {
    YTemporaryFolder folder;
    const std::string png = MakePNG({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {1, 2, 3, 4}});
    folder.WriteFile("Image.PNG", png);
    // A TGA under the name .bmp, to show that an extension other than those of PNG and JPEG leads
    // to the TGA reader.
    folder.WriteFile("image.bmp", TGAHeader(0, 0, 3, 0, 0, 1, 1, 8, 0) + "\x42");
    folder.WriteFile("x.jpg", png);
    YBitmap bitmap;
    // The extension is in capitals and must still select the PNG reader.
    LoadImageFile(bitmap, folder.TextOf("Image.PNG"));
    EXPECT_EQ(bitmap.At(0, 0), 0x04010203u);
    LoadImageFile(bitmap, folder.TextOf("image.bmp"));
    EXPECT_EQ(bitmap.At(0, 0), 0xFF424242u);
    // The PNG bytes are good, but the name sends them to the JPEG reader, as the contents are not
    // looked at. The message names the path and replaces the reader's own text, the same as for a
    // file that does not exist.
    ExpectThrows([&] { LoadImageFile(bitmap, folder.TextOf("x.jpg")); },
                 "Could not load image \"" + folder.PathOf("x.jpg") + "\".", 0);
    ExpectThrows([&] { LoadImageFile(bitmap, folder.TextOf("missing.png")); },
                 "Could not load image \"" + folder.PathOf("missing.png") + "\".", 0);
}

TEST(YImageFilesTests, FrameDeltasDecodeAgainstTheirReference) {
    YBitmap strip(2, 4);
    for (int i = 0; i < 4; ++i) strip.GetPixels()[i] = 0x11223344u * uint32_t(i + 1);
    // A byte of 0x80 means no difference, so the second frame decodes to a copy of the first.
    for (int i = 4; i < 8; ++i) strip.GetPixels()[i] = 0x80808080u;
    YBitmap unchanged(strip);
    // Frames of 4 rows make the whole strip a single frame. There is nothing to decode against,
    // and the pixels must stay as they are.
    DecodePixelFrameDeltas(unchanged, 4);
    EXPECT_EQ(std::memcmp(unchanged.GetPixels(), strip.GetPixels(), 32), 0);
    DecodePixelFrameDeltas(strip, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(strip.GetPixels()[i + 4], strip.GetPixels()[i]);

    YBitmap frames(1, 6);
    std::string alpha = {char(10), char(20), char(0x81), char(0x82), char(0x80), char(0x7F)};
    BytesStream in(alpha);
    ReadAlphaFrameDeltas(frames, 2, in);
    // The first two values are the reference. Then 0x81 adds 1 to 10, 0x82 adds 2 to 20, 0x80
    // leaves 10, and 0x7F takes 1 from 20, which gives 19. The third frame is again taken against
    // the first, not the second.
    const uint32_t expected[] = {10, 20, 11, 22, 10, 19};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frames.GetPixels()[i] >> 24, expected[i]) << i;
    // Five of the six bytes needed: the last frame is one row short.
    BytesStream shortIn(alpha.substr(0, 5));
    ExpectThrows([&] { ReadAlphaFrameDeltas(frames, 2, shortIn); },
                 "Could not read the required data from stream.", 256);
}

TEST(YImageFilesTests, DeclaredSizesCostOnlyWhatTheDataHolds) {
    // Each declares 8192 x 8192 (the pixel limit, 256 MiB of pixels) and
    // holds next to nothing of it.
    std::vector<uint8_t> grey(64, 128), colour(64 * 3, 128);
    // Real small JPEGs with only the declared size changed, so the decoder accepts their tables
    // and starts on the scan before it finds too little data.
    const std::string greyJPEG = WithJPEGSize(MakeJPEG(8, 8, 1, grey), 8192, 8192);
    const std::string colourJPEG = WithJPEGSize(MakeJPEG(8, 8, 3, colour), 8192, 8192);
    using Reader = void (*)(YBitmap&, YStream&);
    struct Case {
        const char* name;
        Reader read;
        std::string bytes;
    };
    // The substr(0, 33) keeps signature and IHDR and drops the empty IDAT. The IDAT put in its
    // place unpacks to 40000 bytes, while a row takes 1 + 8192 * 4 = 32769, so one row is complete
    // and the second breaks off.
    const Case cases[] = {
        {"PNG RGBA", ReadPNGImage, HeaderOnlyPNG(8192, 8192)},
        {"PNG grey", ReadPNGImage, HeaderOnlyPNG(8192, 8192, 0)},
        {"PNG interlaced", ReadPNGImage, HeaderOnlyPNG(8192, 8192, 6, 1)},
        {"PNG rows of one zlib block", ReadPNGImage,
         HeaderOnlyPNG(8192, 8192).substr(0, 33) + Chunk("IDAT" + Deflate(std::string(40000, '\0'))) +
             Chunk("IEND")},
        {"TGA 32-bit", ReadTGAImage, TGAHeader(0, 0, 2, 0, 0, 8192, 8192, 32, 0) + std::string(64, '\x01')},
        {"TGA 24-bit", ReadTGAImage, TGAHeader(0, 0, 2, 0, 0, 8192, 8192, 24, 0) + std::string(64, '\x01')},
        {"TGA encoded", ReadTGAImage, TGAHeader(0, 0, 10, 0, 0, 8192, 8192, 32, 0) + "\xFF\x01\x02\x03\x04"},
        {"TGA colour-mapped", ReadTGAImage,
         TGAHeader(0, 1, 1, 1, 24, 8192, 8192, 8, 0) + std::string(3 + 64, '\x01')},
        {"TGA of no known depth", ReadTGAImage, TGAHeader(0, 0, 2, 0, 0, 8192, 8192, 7, 0)},
        {"JPEG grey, ends", ReadJPEGImage, CutAfterScanStart(greyJPEG, 4)},
        {"JPEG colour, ends", ReadJPEGImage, CutAfterScanStart(colourJPEG, 4)},
        {"JPEG colour, end marker", ReadJPEGImage, CutAfterScanStart(colourJPEG, 4) + "\xFF\xD9"},
        {"YIMG packed", ReadYIMGImage, YIMGHeader(8192, 8192, 0, 0, 0, 0) + Deflate(std::string(4096, 'x'))},
        {"YIMG JPEG", ReadYIMGImage, YIMGHeader(8192, 8192, 0, 1, 0, 0) + CutAfterScanStart(colourJPEG, 4)},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        BytesStream in(c.bytes);
        bool refused = false;
        const int64_t rise = YHostileDocuments::PeakRiseKB([&] {
            // The exception is caught inside the measured call, so that the measurement ends
            // normally. Only a YException counts as a refusal; any other type would leave the
            // lambda and fail the test.
            try {
                c.read(bitmap, in);
            } catch (const YException&) {
                refused = true;
            }
        });
        EXPECT_TRUE(refused) << c.name;
        EXPECT_FALSE(bitmap.HasPixels()) << c.name;
        // 16 << 10 kB is 16 MiB, a sixteenth of what the declared pixels would take. A reader that
        // allocates and fills the full size before it reads the data goes beyond this.
        EXPECT_LT(rise, 16 << 10) << c.name << ": " << c.bytes.size() << " bytes took " << rise << " kB";
    }
}

TEST(YImageFilesTests, ImagesBeyondTheFirstStepOfMemoryLoadWhole) {
    // 600 x 500: five times the pixels that the decoders take at first.
    constexpr int w = 600, h = 500;
    std::vector<uint8_t> rgba, rgb;
    std::string bgra;
    // The same picture in the layouts of the formats: rgba for PNG, bgra for TGA and YIMG. The
    // JPEG gets a grey that is constant along a row, so that lossy coding changes it little.
    for (int i = 0; i < w * h; ++i) {
        const uint8_t r = uint8_t(i / w), g = uint8_t(i % w), b = uint8_t(i * 7);
        rgba.insert(rgba.end(), {r, g, b, 200});
        rgb.insert(rgb.end(), {r, r, r});
        bgra += std::string{char(b), char(g), char(r), char(200)};
    }
    const auto expected = [&](int i) {
        return uint32_t(200) << 24 | uint32_t(uint8_t(i / w)) << 16 | uint32_t(uint8_t(i % w)) << 8 |
               uint8_t(i * 7);
    };
    for (bool interlaced : {false, true}) {
        const YBitmap png = ReadPNG(MakePNG(PNGLayout{w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced, rgba}));
        ASSERT_EQ(png.GetPixelCount(), w * h);
        // The first pixel, one just past the middle and the last: the latter two lie beyond the
        // first step of memory, so pixels lost or moved while the buffer grows would show.
        for (int i : {0, w * h / 2 + 17, w * h - 1}) EXPECT_EQ(png.GetPixels()[i], expected(i)) << i;
    }
    // Stored top row first and as blue, green, red, alpha, the file has the byte order of the
    // bitmap in memory on a little-endian machine, so both can be compared as one block.
    const YBitmap tga = ReadTGA(TGAHeader(0, 0, 2, 0, 0, w, h, 32, 0x20) + bgra);
    EXPECT_EQ(std::memcmp(tga.GetPixels(), bgra.data(), bgra.size()), 0);
    // The section size in the header is 0 here and the image still loads, so the end of the pixels
    // is found without it.
    const YBitmap yimg = ReadYIMG(YIMGHeader(w, h, 0, 0, 0, 0) + Deflate(bgra));
    EXPECT_EQ(std::memcmp(yimg.GetPixels(), bgra.data(), bgra.size()), 0);
    BytesStream jpeg(MakeJPEG(w, h, 3, rgb));
    YBitmap decoded;
    ReadJPEGImage(decoded, jpeg);
    ASSERT_EQ(decoded.GetPixelCount(), w * h);
    // Row 499 has the grey 499 & 255 = 243, and the tolerance of 4 allows for the lossy coding.
    EXPECT_NEAR(int(decoded.At(w - 1, h - 1) & 255), (h - 1) & 255, 4);
}
