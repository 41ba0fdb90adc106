/*
 * Decodes a TGA stream in one forward pass: header, id field, palette if there is one, then
 * pixels. ReadTGAImage picks the branch from the header, fills a separate YDecodedPixels and moves
 * it into the bitmap after the last pixel, so an exception on the way leaves the bitmap as Free
 * left it. Both pixel readers work alike: done counts the pixels stored so far, and the image is
 * asked for memory only as far as the next step reaches.
 */
#include "graphics/YTGAImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YDecodedPixels.h"
#include "io/streams/YStream.h"

namespace {

[[noreturn]] void Corrupt() {
    ThrowYException(YString::Static("TGA image file is corrupt."), 0);
}
[[noreturn]] void InvalidHeader() {
    ThrowYException(YString::Static("Invalid file contents. Invalid TGA header."), YException::kData);
}

// The file stores blue first, so the bytes 10, 20, 30 in hex become the word 0xFF302010. Formats
// without alpha are made opaque, and a single byte is a grey level: 0x80 gives 0xFF808080.
uint32_t PixelWord(const uint8_t* p, int bytes) noexcept {
    switch (bytes) {
    case 4:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case 3:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u;
    case 2: {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        // Each five-bit channel is moved to the top of its byte, so the highest value 31 becomes
        // 248.
        return ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 3) << 8 | (((v >> 10) & 0x1F) << 3) << 16 |
               (v & 0x8000 ? 0x80000000u : 0);
    }
    default:
        return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    }
}

// Uncompressed data is read a band of rows at a time, so that the memory
// follows the data that arrives.
constexpr int64_t kBandBytes = int64_t(1) << 20;

void ReadIndexed(YDecodedPixels& image, YStream& stream, bool encoded) {
    const int64_t total = image.GetPixelCount();
    if (!encoded) {
        for (int64_t done = 0; done < total;) {
            // An image of 1,500,000 pixels is read as 1,048,576 and then 451,424 bytes. The
            // pointer is asked for anew in each round with the count needed by then, and is not
            // kept from one round to the next.
            const int64_t n = std::min(kBandBytes, total - done);
            if (stream.Read(image.Indices(done + n) + done, n) != n) Corrupt();
            done += n;
        }
        return;
    }
    for (int64_t done = 0; done < total;) {
        uint8_t header;
        stream.ReadRequired(&header, 1);
        // The low seven bits hold the length less one, and the top bit marks a run: 0x83 repeats
        // one index four times, 0x02 is followed by three separate ones. The length is held
        // against the whole image and not the row, so a packet may cross into the next row.
        const int64_t count = std::min<int64_t>((header & 0x7F) + 1, total - done);
        if (header & 0x80) {
            uint8_t index;
            stream.ReadRequired(&index, 1);
            std::memset(image.Indices(done + count) + done, index, size_t(count));
        } else {
            // Room for the longest packet, 0x7F + 1 items. The whole packet is read even when
            // fewer pixels are left: with 100 to go, a packet of 128 takes 128 bytes from the
            // stream and stores 100.
            uint8_t packet[128];
            const int64_t stored = (header & 0x7F) + 1;
            if (stream.Read(packet, stored) != stored) Corrupt();
            std::memcpy(image.Indices(done + count) + done, packet, size_t(count));
        }
        done += count;
    }
}

void ReadTrueColour(YDecodedPixels& image, int32_t width, YStream& stream, bool encoded, int depth) {
    const int64_t total = image.GetPixelCount();
    const int bytes = depth / 8;
    if (!encoded) {
        if (bytes == 4) {
            for (int64_t done = 0; done < total;) {
                // The band counts pixels here, 262,144 of four bytes each. The file's byte order
                // already matches the bitmap's words on a little-endian machine, so no conversion
                // is needed.
                const int64_t n = std::min(kBandBytes / 4, total - done);
                if (stream.Read(image.Pixels(done + n) + done, n * 4) != n * 4) Corrupt();
                done += n;
            }
            return;
        }
        // Row by row: each pixel's bytes are required.
        std::vector<uint8_t> row(size_t(width) * size_t(bytes));
        for (int64_t done = 0; done < total; done += width) {
            stream.ReadRequired(row.data(), int64_t(row.size()));
            uint32_t* out = image.Pixels(done + width) + done;
            for (int32_t x = 0; x < width; ++x) out[x] = PixelWord(&row[size_t(x * bytes)], bytes);
        }
        return;
    }
    for (int64_t done = 0; done < total;) {
        uint8_t header;
        stream.ReadRequired(&header, 1);
        const int64_t stored = (header & 0x7F) + 1;
        const int64_t count = std::min<int64_t>(stored, total - done);
        uint8_t value[4];
        if (header & 0x80) {
            stream.ReadRequired(value, bytes);
            std::fill_n(image.Pixels(done + count) + done, count, PixelWord(value, bytes));
        } else {
            // Values beyond the last pixel are still read, so that the stream moves past the
            // complete packet, but not stored.
            for (int64_t i = 0; i < stored; ++i) {
                stream.ReadRequired(value, bytes);
                if (i < count) image.Pixels(done + count)[done + i] = PixelWord(value, bytes);
            }
        }
        done += count;
    }
}

} // namespace

void ReadTGAImage(YBitmap& bitmap, YStream& stream) {
    bitmap.Free();
    uint8_t h[18];
    if (stream.Read(h, 18) != 18)
        ThrowYException(YString::Static("Invalid file contents. No TGA header present."), YException::kData);
    const int idLength = h[0];
    const bool colourMapped = h[1] != 0;
    const bool encoded = (h[2] & 8) != 0;
    const int mapLength = h[5] | h[6] << 8;
    const int entryBits = h[7];
    const int32_t width = h[12] | h[13] << 8;
    const int32_t height = h[14] | h[15] << 8;
    const int depth = h[16];
    const bool topDown = (h[17] & 0x20) != 0;
    // The id field lies between the header and the palette or pixels, so it must be skipped before
    // either is read.
    if (idLength > 0) stream.Seek(idLength, 1);

    if (colourMapped) {
        // Entries of other sizes would be neither read nor skipped.
        if (mapLength > 256 || (entryBits != 24 && entryBits != 32)) InvalidHeader();
        // An image without pixels is no error: the bitmap simply stays freed.
        if (width == 0 || height == 0) return;
        YDecodedPixels image(width, height, true);
        uint32_t* palette = image.GetPalette();
        for (int i = 0; i < mapLength; ++i) {
            uint8_t entry[4];
            stream.ReadRequired(entry, entryBits / 8);
            palette[i] = PixelWord(entry, entryBits / 8);
        }
        ReadIndexed(image, stream, encoded);
        image.MoveTo(bitmap);
    } else {
        if (width == 0 || height == 0) return;
        // Other depths carry no pixels this reader knows: without this, a
        // header alone would make an image of up to 64 million white pixels.
        if (depth != 8 && depth != 16 && depth != 24 && depth != 32) InvalidHeader();
        YDecodedPixels image(width, height, false);
        ReadTrueColour(image, width, stream, encoded, depth);
        image.MoveTo(bitmap);
    }
    // Unless the header's flag says otherwise, the first row in the file is the bottom one. The
    // flip works on the finished bitmap, so the readers need not know the direction.
    if (!topDown) bitmap.FlipVertical();
    // Rectangles include their last row and column: 640 by 480 gives 0, 0, 639, 479.
    bitmap.SetClipRect(YRect{0, 0, width - 1, height - 1});
}
