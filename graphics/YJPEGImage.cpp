#include "graphics/YJPEGImage.h"

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <jerror.h>
#include <jpeglib.h>
#include <optional>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "graphics/YBitmap.h"
#include "graphics/YDecodedPixels.h"
#include "io/streams/YStream.h"

namespace {

constexpr int kBufferBytes = 4096;

// The error manager: error_exit leaves through longjmp, libjpeg's own error
// path, so that no C++ exception crosses the library's frames.
struct JPEGError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct YJPEGStreamSource {
    jpeg_source_mgr manager;
    YStream* stream;
    JOCTET* buffer;
    boolean startOfFile;
    std::exception_ptr* pending;
};

[[noreturn]] void JPEGErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JPEGError*>(info->err);
    error->manager.format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// A file that ends before its pixels, or whose scan data stops at a marker,
// is damaged: libjpeg would make up the missing rows (a file of a hundred
// bytes could declare a picture of 64 million grey pixels). Other warnings
// go to the library's output and decoding goes on.
void JPEGEmitMessage(j_common_ptr info, int level) {
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        JPEGErrorExit(info);
    if (level < 0) {
        // The library's own handling of warnings.
        if (info->err->num_warnings == 0 || info->err->trace_level >= 3) info->err->output_message(info);
        info->err->num_warnings++;
    } else if (info->err->trace_level >= level) {
        info->err->output_message(info);
    }
}

void JPEGInitSource(j_decompress_ptr info) {
    reinterpret_cast<YJPEGStreamSource*>(info->src)->startOfFile = TRUE;
}

boolean JPEGFillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<YJPEGStreamSource*>(info->src);
    int64_t count = 0;
    try {
        count = source->stream->Read(source->buffer, kBufferBytes);
    } catch (...) {
        *source->pending = std::current_exception();
        ERREXIT(info, JERR_FILE_READ);
    }
    if (count < 1) {
        if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(count);
    source->startOfFile = FALSE;
    return TRUE;
}

void JPEGSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<YJPEGStreamSource*>(info->src);
    while (count > long(source->manager.bytes_in_buffer)) {
        count -= long(source->manager.bytes_in_buffer);
        JPEGFillInputBuffer(info);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= size_t(count);
}

void JPEGTermSource(j_decompress_ptr) {}

// Owns the decompressor for one call.
class JPEGReader {
public:
    explicit JPEGReader(YStream& stream) {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = JPEGErrorExit;
        error.manager.emit_message = JPEGEmitMessage;
        this->stream = &stream;
    }
    ~JPEGReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JPEGReader(const JPEGReader&) = delete;
    JPEGReader& operator=(const JPEGReader&) = delete;

    void Read(YBitmap& bitmap) {
        if (!Start()) Fail();
        // A refused size throws here, with no libjpeg frame on the stack.
        pixels.emplace(int32_t(info.output_width), int32_t(info.output_height), false);
        if (!Decode()) Fail();
        pixels->MoveTo(bitmap);
    }

private:
    [[noreturn]] void Fail() {
        if (pending) std::rethrow_exception(pending);
        YFormatter formatter(YString::Static("Error loading JPEG file - {0}"));
        YString text;
        text.AssignAnsi(error.message);
        formatter.AddText(text);
        throw YException::FromFormatter(YString(), formatter, 0);
    }

    bool Start() {
        if (setjmp(error.jump)) return false;
        created = true;
        jpeg_create_decompress(&info);
        auto* source = static_cast<YJPEGStreamSource*>(info.mem->alloc_small(
            reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(YJPEGStreamSource)));
        source->buffer = static_cast<JOCTET*>(
            info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, kBufferBytes));
        source->manager.init_source = JPEGInitSource;
        source->manager.fill_input_buffer = JPEGFillInputBuffer;
        source->manager.skip_input_data = JPEGSkipInputData;
        source->manager.resync_to_restart = jpeg_resync_to_restart;
        source->manager.term_source = JPEGTermSource;
        source->manager.next_input_byte = nullptr;
        source->manager.bytes_in_buffer = 0;
        source->stream = stream;
        source->pending = &pending;
        info.src = &source->manager;
        // Whole-image buffers of progressive files stay bounded.
        info.mem->max_memory_to_use = 512L << 20;
        jpeg_read_header(&info, TRUE);
        // Grey and colour both arrive as R, G, B; four components would
        // overrun the row.
        if (info.num_components == 4 || (info.num_components != 1 && info.num_components != 3))
            ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
        info.out_color_space = JCS_RGB;
        jpeg_calc_output_dimensions(&info);
        if (int64_t(info.output_width) * info.output_height > YImage::GetPixelLimit()) {
            std::snprintf(error.message, sizeof error.message, "The image is too large.");
            return false;
        }
        jpeg_start_decompress(&info);
        return true;
    }

    bool Decode() {
        if (setjmp(error.jump)) return false;
        JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * JDIMENSION(info.output_components), 1);
        while (info.output_scanline < info.output_height) {
            uint32_t* target = pixels->PixelRow(int32_t(info.output_scanline));
            jpeg_read_scanlines(&info, row, 1);
            const JSAMPLE* p = row[0];
            for (JDIMENSION x = 0; x < info.output_width; ++x, p += 3)
                target[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        jpeg_finish_decompress(&info);
        return true;
    }

    jpeg_decompress_struct info{};
    JPEGError error{};
    YStream* stream = nullptr;
    std::exception_ptr pending;
    bool created = false;
    // Rows as they are decoded; the bitmap gets them only when all are read.
    std::optional<YDecodedPixels> pixels;
};

} // namespace

void ReadJPEGImage(YBitmap& bitmap, YStream& stream) {
    JPEGReader reader(stream);
    reader.Read(bitmap);
}
