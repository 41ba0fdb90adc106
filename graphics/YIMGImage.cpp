/*
 * Reads and writes the YIMG container and loads image files by extension. ReadHeader is the gate
 * for both container readers: it consumes 36 bytes and leaves the stream at the payload.
 * ReadYIMGImage then picks a path by the type word, and in type 2 the JPEG section must be used up
 * before the alpha section, because both come from one forward-moving stream. Frame deltas are
 * undone modulo 256 with 128 standing for no change, against the first frame for alpha planes and
 * against the frame above for whole pixels.
 */
#include "graphics/YIMGImage.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "graphics/YBitmap.h"
#include "graphics/YDecodedPixels.h"
#include "graphics/YJPEGImage.h"
#include "graphics/YPNGImage.h"
#include "graphics/YTGAImage.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

namespace {

// With both sides held to 2^18, a pixel count is at most 2^36: too large for 32 bits, so products
// of sides are formed in int64_t.
constexpr int32_t kMaxSide = 262144;
constexpr int64_t kChunk = 4096;
// 2^18 pixels are 1 MiB of 32-bit words per band.
constexpr int64_t kBandPixels = int64_t(1) << 18;

struct Header {
    int32_t width, height, alphaFrameHeight, type, firstLength, secondLength;
};

// Assembled in unsigned arithmetic, where a top byte of 128 or more shifts without signed
// overflow. Bytes FF FF FF FF give -1, which ReadHeader refuses as a side.
int32_t Little(const uint8_t* p) noexcept {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

[[noreturn]] void CorruptYIMG() {
    ThrowYException(YString::Static("YIMG file is corrupt."), 0);
}

// Zero sides pass. The type and the section lengths are taken over as they stand: ReadYIMGImage
// refuses unknown types, and YStreamSection treats a negative length as empty.
Header ReadHeader(YStream& stream) {
    uint8_t bytes[36];
    stream.ReadRequired(bytes, 36);
    const Header h{Little(bytes + 4),  Little(bytes + 8),  Little(bytes + 12),
                   Little(bytes + 16), Little(bytes + 20), Little(bytes + 24)};
    if (std::memcmp(bytes, "YIMG", 4) != 0 || h.width < 0 || h.width > kMaxSide || h.height < 0 ||
        h.height > kMaxSide)
        CorruptYIMG();
    return h;
}

// The next length bytes of an inner stream; does not own it.
class YStreamSection : public YStream {
public:
    YStreamSection(YStream& inner, int64_t length) : inner(inner), left(std::max<int64_t>(length, 0)) {}
    int64_t Read(void* buffer, int64_t size) override {
        // Capping the request is what keeps a reader of this section out of the data that follows
        // it. At the end of the section the result is 0, like the end of a stream.
        const int64_t wanted = std::min(size, left);
        if (wanted <= 0) return 0;
        const int64_t got = inner.Read(buffer, wanted);
        // Counts what was delivered, not what was asked, so a short read leaves the rest of the
        // section readable.
        if (got > 0) left -= got;
        return got;
    }
    // Skips forward only, through the section's own reads.
    int64_t Seek(int64_t offset, int32_t origin) override { return YStream::Seek(offset, origin); }

private:
    YStream& inner;
    int64_t left;
};

// Alpha bytes from a stream, in chunks of at most 4096, each required whole.
void ReadAlphaPlane(YBitmap& bitmap, YStream& stream) {
    // The bitmap must already hold 32-bit pixels, one for each alpha byte. A plane of 5000 bytes
    // is read as 4096 and then 904.
    uint8_t chunk[kChunk];
    uint32_t* pixels = bitmap.GetPixels();
    const int64_t total = bitmap.GetPixelCount();
    for (int64_t done = 0; done < total;) {
        const int64_t n = std::min(kChunk, total - done);
        stream.ReadRequired(chunk, n);
        // Replaces the top byte and keeps the colour: 0x00123456 with alpha byte 0x80 becomes
        // 0x80123456.
        for (int64_t k = 0; k < n; ++k)
            pixels[done + k] = (pixels[done + k] & 0x00FFFFFFu) | uint32_t(chunk[k]) << 24;
        done += n;
    }
}

uint8_t AlphaOf(uint32_t word) noexcept {
    return uint8_t(word >> 24);
}
// Takes alpha modulo 256, so callers may pass an unreduced sum.
uint32_t WithAlpha(uint32_t word, uint32_t alpha) noexcept {
    return (word & 0x00FFFFFFu) | (alpha & 255) << 24;
}

} // namespace

void ReadYIMGSize(YBitmap& bitmap, YStream& stream) {
    const Header h = ReadHeader(stream);
    bitmap.SetPendingSize(h.width, h.height);
}

void WriteYIMGImage(const YBitmap& bitmap, YStream& stream) {
    uint8_t header[36] = {'Y', 'I', 'M', 'G'};
    // The zero in the fourth word is the type, which sends the reader down the zlib path.
    const int32_t words[8] = {bitmap.GetWidth(), bitmap.GetHeight(), 0, 0, 0, 0, 0, 0};
    // Little-endian on any machine, matching Little: a width of 300 is stored as 2C 01 00 00 at
    // offsets 4 to 7.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t b = 0; b < 4; ++b) header[4 + 4 * i + b] = uint8_t(uint32_t(words[i]) >> (8 * b));
    stream.Write(header, 36);
    // The header goes to the raw stream first and stays uncompressed; from here on the bytes pass
    // through the deflater, and Finish must come last to complete them.
    YZlibStream deflater;
    deflater.Init(&stream, true, 100);
    deflater.Write(bitmap.GetPixels(), bitmap.GetPixelCount() * 4);
    deflater.Finish();
}

void ReadYIMGImage(YBitmap& bitmap, YStream& stream) {
    const Header h = ReadHeader(stream);
    switch (h.type) {
    case 0: {
        // Pixels gather in a separate object and reach the bitmap by MoveTo after the last band,
        // so a stream that breaks off leaves the bitmap's old contents in place.
        YDecodedPixels image(h.width, h.height, false);
        YZlibStream inflater;
        inflater.Init(&stream, false, 100);
        // A band at a time, so that the memory follows what inflates.
        const int64_t total = image.GetPixelCount();
        for (int64_t done = 0; done < total;) {
            // For 600000 pixels the bands are 262144, 262144 and 75712. The base pointer is
            // fetched again for each band, with the count needed so far, and is not kept across
            // bands.
            const int64_t n = std::min(kBandPixels, total - done);
            inflater.ReadRequired(image.Pixels(done + n) + done, n * 4);
            done += n;
        }
        image.MoveTo(bitmap);
        return;
    }
    case 1:
        ReadJPEGImage(bitmap, stream);
        return;
    case 2: {
        {
            // The section gives the JPEG reader an end of its own, so it cannot read ahead into
            // the alpha bytes.
            YStreamSection jpegSection(stream, h.firstLength);
            ReadJPEGImage(bitmap, jpegSection);
            // Skip what the decoder left of its section, so the alpha section follows.
            uint8_t rest[kChunk];
            while (jpegSection.Read(rest, kChunk) > 0) {
            }
        }
        // The alpha plane and its frames are laid out by the header's size.
        if (bitmap.GetWidth() != h.width || bitmap.GetHeight() != h.height) CorruptYIMG();
        YStreamSection alphaSection(stream, h.secondLength);
        YZlibStream inflater;
        inflater.Init(&alphaSection, false, 100);
        ReadAlphaPlane(bitmap, inflater);
        const int64_t frame = int64_t(h.alphaFrameHeight) * h.width, total = int64_t(h.width) * h.height;
        // A frame height of 0 means no deltas, and a frame as large as the image has nothing after
        // it to undo.
        if (h.alphaFrameHeight > 0 && frame < total) {
            uint32_t* pixels = bitmap.GetPixels();
            // Starting at frame leaves the first frame untouched, and i % frame points into it, so
            // each later frame is restored from the first alone. First alpha 200 and stored 100
            // give 428, which wraps to 172.
            for (int64_t i = frame; i < total; ++i)
                pixels[i] = WithAlpha(pixels[i], AlphaOf(pixels[i]) + AlphaOf(pixels[i % frame]) + 128);
        }
        return;
    }
    default:
        ThrowYException(YString::Static("Unknown YIMG file type. Please update the software."), 0);
    }
}

void LoadImageFile(YBitmap& bitmap, const YString& path) {
    bitmap.SetChanged();
    int32_t nameStart = 0;
    // The folder part is cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b/c" has none and goes to the TGA reader. Slashes are looked at when the path has no
    // backslash.
    for (int32_t i = path.Length() - 1; i >= 0; --i)
        if (path[i] == u'\\') {
            nameStart = i + 1;
            break;
        }
    if (nameStart == 0)
        for (int32_t i = path.Length() - 1; i >= 0; --i)
            if (path[i] == u'/') {
                nameStart = i + 1;
                break;
            }
    YString extension;
    // Searching from the end makes the last dot count: "x.tar.png" gives "png".
    for (int32_t i = path.Length() - 1; i >= nameStart; --i)
        if (path[i] == u'.') {
            extension = path.Mid(i + 1, path.Length());
            break;
        }
    const auto is = [&](const char* word) {
        return extension.CompareNoCase(0, YString::Static(word), 0, 2147483647) == 0;
    };
    // Each attempt opens the file anew, so the next reader starts at the first byte and not where
    // a failed one stopped. A YException, from opening or reading, becomes false.
    const auto attempt = [&](void (*reader)(YBitmap&, YStream&)) {
        try {
            YFileStream file(path, YFileStream::kRead);
            reader(bitmap, file);
            return true;
        } catch (const YException&) {
            return false;
        }
    };
    if (is("png") && attempt(ReadPNGImage)) return;
    if (is("yimg") && attempt(ReadYIMGImage)) return;
    if ((is("jpg") || is("jpeg")) && attempt(ReadJPEGImage)) return;
    if (attempt(ReadTGAImage)) return;
    YFormatter formatter(YString::Static("Could not load image \"{0}\"."));
    formatter.AddText(path);
    throw YException::FromFormatter(YString(), formatter, 0);
}

void DecodePixelFrameDeltas(YBitmap& bitmap, int32_t frameHeight) {
    // The deltas are defined on 32-bit words, so an indexed bitmap is expanded before its pixels
    // are touched.
    bitmap.ExpandIndexed();
    const int64_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (frameHeight < 1 || !bitmap.GetPixels() || int64_t(frameHeight) * w >= w * h) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(bitmap.GetPixels());
    // For 10 x 6 pixels in frames of 2 rows, shift is 80 bytes and count is 160.
    const int64_t shift = int64_t(frameHeight) * w * 4, count = w * (h - frameHeight) * 4;
    // Must run upwards: bytes[i] has to be decoded before it serves the frame below. A column
    // stored as 10, 130, 127 becomes 10, 12, 11.
    for (int64_t i = 0; i < count; ++i) bytes[i + shift] = uint8_t(bytes[i + shift] + bytes[i] + 128);
}

void ReadAlphaFrameDeltas(YBitmap& bitmap, int32_t frameHeight, YStream& stream) {
    bitmap.ExpandIndexed();
    if (!bitmap.GetPixels()) return;
    ReadAlphaPlane(bitmap, stream);
    const int64_t w = bitmap.GetWidth(), h = bitmap.GetHeight(), frame = int64_t(frameHeight) * w;
    // A single frame is complete as read. A frame height of zero or less must leave here, since
    // the row loop would never advance.
    if (frameHeight >= h || frame <= 0) return;
    uint32_t* pixels = bitmap.GetPixels();
    // The second bound in the inner loop cuts a short last frame: 10 rows in frames of 4 leave 2
    // rows for the third.
    for (int64_t row = frameHeight; row < h; row += frameHeight)
        for (int64_t i = 0; i < frame && row * w + i < w * h; ++i) {
            uint32_t& p = pixels[row * w + i];
            p = WithAlpha(p, AlphaOf(p) + AlphaOf(pixels[i]) + 128);
        }
}

void YBitmap::LoadYIMGFromMemory(const void* data, int64_t size) {
    // The stream only reads the block.
    YMemoryStream stream(const_cast<void*>(data), size);
    ReadYIMGImage(*this, stream);
}
