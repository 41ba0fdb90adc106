#include "graphics/YTGAImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/streams/YStream.h"

namespace {

[[noreturn]] void Corrupt() {
    ThrowYException(YString::Static("TGA image file is corrupt."), 0);
}
[[noreturn]] void InvalidHeader() {
    ThrowYException(YString::Static("Invalid file contents. Invalid TGA header."), YException::kData);
}

uint32_t PixelWord(const uint8_t* p, int bytes) noexcept {
    switch (bytes) {
    case 4:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case 3:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u;
    case 2: {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        return ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 3) << 8 | (((v >> 10) & 0x1F) << 3) << 16 |
               (v & 0x8000 ? 0x80000000u : 0);
    }
    default:
        return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    }
}

void ReadIndexed(YBitmap& bitmap, YStream& stream, bool encoded) {
    uint8_t* out = bitmap.GetIndexData();
    const int64_t total = bitmap.GetPixelCount();
    if (!encoded) {
        if (stream.Read(out, total) != total) Corrupt();
        return;
    }
    for (int64_t done = 0; done < total;) {
        uint8_t header;
        stream.ReadRequired(&header, 1);
        const int64_t count = std::min<int64_t>((header & 0x7F) + 1, total - done);
        if (header & 0x80) {
            uint8_t index;
            stream.ReadRequired(&index, 1);
            std::memset(out + done, index, size_t(count));
        } else {
            uint8_t packet[128];
            const int64_t stored = (header & 0x7F) + 1;
            if (stream.Read(packet, stored) != stored) Corrupt();
            std::memcpy(out + done, packet, size_t(count));
        }
        done += count;
    }
}

void ReadTrueColour(YBitmap& bitmap, YStream& stream, bool encoded, int depth) {
    uint32_t* out = bitmap.GetPixels();
    const int64_t total = bitmap.GetPixelCount();
    const int bytes = depth / 8;
    if (!encoded) {
        if (bytes == 4) {
            if (stream.Read(out, total * 4) != total * 4) Corrupt();
            return;
        }
        // Row by row: each pixel's bytes are required.
        std::vector<uint8_t> row(size_t(bitmap.GetWidth()) * size_t(bytes));
        for (int64_t done = 0; done < total; done += bitmap.GetWidth()) {
            stream.ReadRequired(row.data(), int64_t(row.size()));
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                out[done + x] = PixelWord(&row[size_t(x * bytes)], bytes);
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
            std::fill_n(out + done, count, PixelWord(value, bytes));
        } else {
            for (int64_t i = 0; i < stored; ++i) {
                stream.ReadRequired(value, bytes);
                if (i < count) out[done + i] = PixelWord(value, bytes);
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
    if (idLength > 0) stream.Seek(idLength, 1);

    if (colourMapped) {
        // Entries of other sizes would be neither read nor skipped.
        if (mapLength > 256 || (entryBits != 24 && entryBits != 32)) InvalidHeader();
        if (width == 0 || height == 0) return;
        uint32_t palette[256];
        std::fill_n(palette, 256, 0xFFFFFFFFu);
        for (int i = 0; i < mapLength; ++i) {
            uint8_t entry[4];
            stream.ReadRequired(entry, entryBits / 8);
            palette[i] = PixelWord(entry, entryBits / 8);
        }
        bitmap.CreateIndexed(width, height);
        std::memcpy(bitmap.GetPalette(), palette, sizeof palette);
        ReadIndexed(bitmap, stream, encoded);
    } else {
        if (width == 0 || height == 0) return;
        bitmap.Create(width, height);
        if (depth == 8 || depth == 16 || depth == 24 || depth == 32)
            ReadTrueColour(bitmap, stream, encoded, depth);
    }
    if (!topDown) bitmap.FlipVertical();
    bitmap.SetClipRect(YRect{0, 0, width - 1, height - 1});
}
