/*
 * Reads and writes PNG data on a YStream by wrapping libpng's C interface in an object that lives
 * for one call. The libpng work runs in a guarded function that sets the jump point and returns
 * false after an error; the outer method, with libpng's frames gone, turns that into a C++
 * exception, the stream's own if a callback stored one. Reading goes from header to
 * transformations, size checks, palette and rows, and the finished pixels reach the bitmap as the
 * last step. Writing takes its rows straight from the bitmap's memory.
 */
#include "graphics/YPNGImage.h"

#include <csetjmp>
#include <cstring>
#include <exception>
#include <optional>
#include <png.h>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YDecodedPixels.h"
#include "io/streams/YFileStream.h"

namespace {

// One call's libpng structures and the exception a callback caught: C++
// exceptions must not cross libpng's frames, so a callback stores it and
// leaves through png_error, and the caller rethrows it after clean-up.
struct PNGCall {
    // Borrowed: the stream must outlive the reader or writer that holds this.
    YStream* stream = nullptr;
    // Stays empty when libpng itself finds the error or a read merely comes up short, which is how
    // the callers choose between rethrowing and their own message.
    std::exception_ptr pending;
};

[[noreturn]] void ThrowPNG(const char* message) {
    ThrowYException(YString::Static(message), 0);
}

// libpng takes a plain return as success with all bytes delivered, so a short count must leave
// through png_error too. No exception is stored for it, so a file cut off in the middle ends with
// the general loading message.
void PNGReadData(png_structp png, png_bytep data, png_size_t length) {
    auto* call = static_cast<PNGCall*>(png_get_io_ptr(png));
    int64_t got = 0;
    try {
        got = call->stream->Read(data, int64_t(length));
    } catch (...) {
        call->pending = std::current_exception();
    }
    if (call->pending || got != int64_t(length)) png_error(png, "read error");
}

void PNGWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* call = static_cast<PNGCall*>(png_get_io_ptr(png));
    try {
        call->stream->Write(data, int64_t(length));
    } catch (...) {
        call->pending = std::current_exception();
        png_error(png, "write error");
    }
}

// Has to be given to libpng along with the write function: its default flush would treat the io
// pointer, here a PNGCall, as a stdio FILE.
void PNGFlushData(png_structp png) {
    auto* call = static_cast<PNGCall*>(png_get_io_ptr(png));
    try {
        call->stream->Flush();
    } catch (...) {
        call->pending = std::current_exception();
        png_error(png, "flush error");
    }
}

// libpng's default error output stays; only the jump is ours.
class PNGReader {
public:
    explicit PNGReader(YStream& stream) {
        call.stream = &stream;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) ThrowPNG("Could not initialize libpng.");
        info = png_create_info_struct(png);
        if (!info) {
            // The destructor does not run for an object whose constructor throws, so the read
            // structure must be destroyed by hand here.
            png_destroy_read_struct(&png, nullptr, nullptr);
            ThrowPNG("Could not initialize libpng info structure.");
        }
    }
    ~PNGReader() { png_destroy_read_struct(&png, &info, nullptr); }
    // libpng keeps the address of this object's call, and the destructor frees both structures. A
    // copy would read through the first object and free the structures a second time.
    PNGReader(const PNGReader&) = delete;
    PNGReader& operator=(const PNGReader&) = delete;

    // Steps between libpng calls may throw YException themselves (a refused
    // size): no libpng frame is on the stack then.
    void Read(YBitmap& bitmap) {
        if (!ReadGuarded(bitmap)) {
            // The order goes from the most exact cause to the least: the stream's exception, then
            // the palette, then the general message.
            if (call.pending) std::rethrow_exception(call.pending);
            if (paletteError) ThrowPNG("Error loading PNG palette.");
            ThrowPNG("Error loading a PNG file.");
        }
    }

    // The size the header declares; nothing of the image data is read.
    void ReadSize(uint32_t& declaredWidth, uint32_t& declaredHeight) {
        if (!ReadInfoGuarded()) {
            if (call.pending) std::rethrow_exception(call.pending);
            ThrowPNG("Error loading a PNG file.");
        }
        // The jump point died with ReadInfoGuarded, so only plain getters may run here; a libpng
        // call that can raise an error belongs inside the guarded function.
        declaredWidth = png_get_image_width(png, info);
        declaredHeight = png_get_image_height(png, info);
    }

private:
    bool ReadInfoGuarded() {
        // The jump point is valid only until this function returns, so the calls that can fail
        // stand below it. After a jump nothing but the return runs, and no local changed since
        // setjmp is read.
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, &call, PNGReadData);
        png_read_info(png, info);
        return true;
    }

    bool ReadGuarded(YBitmap& bitmap) {
        // A jump also passes over the frames of ReadHeader and PreparePixels, so no local with a
        // destructor may be alive in them during a libpng call. The decoded pixels are a member
        // for that reason too: the reader's destructor frees them.
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, &call, PNGReadData);
        png_read_info(png, info);
        // An empty image counts as success, and the bitmap stays as ReadPNGImage freed it.
        if (!ReadHeader()) return true;
        if (!PreparePixels()) return false;
        // Each pass of an interlaced image adds its pixels to what the earlier passes left in the
        // row, so the same row memory must be handed over every time.
        for (int pass = 0; pass < passes; ++pass)
            for (uint32_t y = 0; y < height; ++y) png_read_row(png, RowOf(y), nullptr);
        // Chunks after the image data are not read.
        pixels->MoveTo(bitmap);
        return true;
    }

    // An interlaced image's first pass reaches every row, so its memory is
    // taken at once: only when the rest of the stream, inflating at most
    // deflate's 1032 to 1, can hold the filtered rows.
    bool CanHoldInterlacedRows() {
        if (passes == 1) return true;
        int64_t rest = -1;
        try {
            // A stream that cannot tell its size or position gives no bound, and the image is let
            // through.
            rest = call.stream->GetSize() - call.stream->GetPosition();
        } catch (const YException&) {
            return true;
        }
        // The added byte is the filter type in front of each row. An 8-bit RGBA image of 1000 by
        // 1000 needs 1000 * 4001 = 4,001,000 bytes; with 1,000 bytes left in the stream at most
        // 1,032,000 can come out, so it is refused.
        const int64_t rowBytes = int64_t(png_get_rowbytes(png, info));
        return rest < 0 || rest * kMostDeflateRatio >= int64_t(height) * (rowBytes + 1);
    }

    // Requests the transformations; false for an empty image.
    bool ReadHeader() {
        int interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        // Grey with a transparent level cannot be one index byte per pixel:
        // it becomes 32-bit with the transparency as alpha.
        const bool greyWithAlpha =
            colourType == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS);
        // Expanding turns the transparent level into an alpha channel and also brings 1, 2 and 4
        // bits up to 8, so the branch for plain grey is not needed as well.
        if (greyWithAlpha)
            png_set_expand(png);
        else if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (depth == 16) png_set_scale_16(png);
        // Spreads packed indices to one byte each without scaling them: a 4-bit index 5 stays 5,
        // while a 4-bit grey level 5 becomes 85 in the branch above.
        if (colourType == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
        // Grey with alpha has two channels; repeating the grey gives the four bytes per pixel that
        // a 32-bit row needs.
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA || greyWithAlpha) png_set_gray_to_rgb(png);
        trueColour = colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA ||
                     colourType == PNG_COLOR_TYPE_GRAY_ALPHA || greyWithAlpha;
        if (trueColour) {
            // Rows arrive as blue, green, red, alpha: the bitmap's words.
            png_set_bgr(png);
            if (!(colourType & PNG_COLOR_MASK_ALPHA) && !greyWithAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            // An RGB image's transparent colour stays opaque, as without tRNS.
        }
        // Gives 7 for an interlaced image and 1 otherwise. It must come before
        // png_read_update_info, which puts the requested transformations into effect; only after
        // that does png_get_rowbytes report the length of a transformed row.
        passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        return width > 0 && height > 0;
    }

    bool PreparePixels() {
        const size_t rowBytes = png_get_rowbytes(png, info);
        // libpng writes rows straight into the image's memory, so a length other than 4 bytes per
        // pixel, or 1 for an index, would overrun the row or leave part of it unfilled.
        if (rowBytes != size_t(width) * (trueColour ? 4 : 1)) return false;
        YImage::CheckSize(width, height);
        if (!CanHoldInterlacedRows()) return false;
        pixels.emplace(int32_t(width), int32_t(height), !trueColour);
        if (trueColour) return true;
        uint32_t* palette = pixels->GetPalette();
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            // The index is the grey level itself: entry 128 becomes 0xFF808080.
            for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
        } else {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            if (count > 256) {
                paletteError = true;
                return false;
            }
            // Entries are made opaque first, because PLTE carries no alpha; tRNS then changes it
            // where present.
            for (int i = 0; i < count; ++i)
                palette[i] = 0xFF000000u | uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 |
                             entries[i].blue;
            png_bytep alphas = nullptr;
            int transparent = 0;
            // tRNS may list fewer entries than the palette has, and the rest keep alpha 255. With
            // one listed alpha of 0, entry 0 goes from 0xFFFF0000 to 0x00FF0000, its colour kept.
            if (png_get_tRNS(png, info, &alphas, &transparent, nullptr) & PNG_INFO_tRNS)
                for (int i = 0; i < transparent; ++i)
                    palette[i & 255] = (palette[i & 255] & 0x00FFFFFFu) | uint32_t(alphas[i]) << 24;
        }
        return true;
    }

    // The same flag decided at construction of pixels whether it holds indices or words, so it
    // must choose the kind of row here.
    png_bytep RowOf(uint32_t y) {
        return trueColour ? reinterpret_cast<png_bytep>(pixels->PixelRow(int32_t(y)))
                          : pixels->IndexRow(int32_t(y));
    }

    static constexpr int64_t kMostDeflateRatio = 1032;

    PNGCall call;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    // Depth and colourType describe the image as stored in the file, not the rows after the
    // transformations.
    int depth = 0, colourType = 0, passes = 1;
    bool trueColour = false;
    bool paletteError = false;
    // Rows as they are decoded; the bitmap gets them only when all are read.
    std::optional<YDecodedPixels> pixels;
};

class PNGWriter {
public:
    explicit PNGWriter(YStream& stream) {
        call.stream = &stream;
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) ThrowPNG("Could not initialize libpng.");
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            ThrowPNG("Could not initialize libpng info structure.");
        }
    }
    ~PNGWriter() { png_destroy_write_struct(&png, &info); }
    PNGWriter(const PNGWriter&) = delete;
    PNGWriter& operator=(const PNGWriter&) = delete;

    void Write(const YBitmap& bitmap) {
        // Fixed arrays in this frame: they stay valid for the whole guarded call, and a jump out
        // of it leaves nothing to free.
        png_color entries[256];
        png_byte alphas[256];
        if (!WriteGuarded(bitmap, entries, alphas)) {
            if (call.pending) std::rethrow_exception(call.pending);
            ThrowPNG("Error saving a PNG file.");
        }
    }

private:
    bool WriteGuarded(const YBitmap& bitmap, png_color* entries, png_byte* alphas) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_write_fn(png, &call, PNGWriteData, PNGFlushData);
        png_set_compression_level(png, 9);
        const bool indexed = bitmap.IsIndexed();
        png_set_IHDR(png, info, png_uint_32(bitmap.GetWidth()), png_uint_32(bitmap.GetHeight()), 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (indexed) {
            bool opaque = true;
            for (int i = 0; i < 256; ++i) {
                const uint32_t word = bitmap.GetPalette()[i];
                // A palette word holds alpha, red, green and blue from the top byte down:
                // 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
                entries[i] = png_color{png_byte(word >> 16), png_byte(word >> 8), png_byte(word)};
                alphas[i] = png_byte(word >> 24);
                opaque = opaque && alphas[i] == 255;
            }
            png_set_PLTE(png, info, entries, 256);
            if (!opaque) png_set_tRNS(png, info, alphas, 256, nullptr);
        } else {
            // The lowest byte of a pixel word is blue, which comes first in memory on a
            // little-endian machine.
            png_set_bgr(png);
        }
        png_write_info(png, info);
        // Index rows follow each other without padding: in a bitmap 100 wide, row 2 starts at byte
        // 200.
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            png_write_row(png, indexed ? bitmap.GetIndexData() + size_t(y) * size_t(bitmap.GetWidth())
                                       : reinterpret_cast<png_const_bytep>(&bitmap.At(0, y)));
        png_write_end(png, nullptr);
        return true;
    }

    PNGCall call;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

} // namespace

void ReadPNGImage(YBitmap& bitmap, YStream& stream) {
    // The old image goes first, so after a failure the bitmap does not show it as if it had been
    // loaded.
    bitmap.Free();
    PNGReader reader(stream);
    reader.Read(bitmap);
}

void ReadPNGImageSize(YStream& stream, uint32_t& width, uint32_t& height) {
    PNGReader reader(stream);
    reader.ReadSize(width, height);
}

void WritePNGImage(const YBitmap& bitmap, YStream& stream) {
    // Checked before a writer exists, so nothing of a refused image reaches the stream.
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1 || !bitmap.HasPixels())
        ThrowPNG("Empty image cannot be saved to PNG.");
    PNGWriter writer(stream);
    writer.Write(bitmap);
}

void LoadPNGFile(YBitmap& bitmap, const YString& path) {
    // The file is opened before the bitmap is freed: an exception from opening leaves the old
    // image in place.
    YFileStream file(path, YFileStream::kRead);
    ReadPNGImage(bitmap, file);
}

void SaveBitmapAsPNG(const YBitmap& bitmap, const YString& path) {
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    WritePNGImage(bitmap, file);
}
