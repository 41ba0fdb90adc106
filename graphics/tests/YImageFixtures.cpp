/*
 * Produces PNG, JPEG and YIMG header bytes entirely in memory and returns them as strings. MakePNG
 * has libpng write through Append into the result, while MakeJPEG lets libjpeg fill a buffer of
 * its own and copies it afterwards. YIMGHeader returns just the 36 header bytes, so a payload,
 * compressed by Deflate or not, is for the caller to append.
 */
#include "graphics/tests/YImageFixtures.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace YImageFixtures {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void Little(std::string& out, int32_t v) {
    // Shifting the unsigned value keeps negatives well defined: 258 gives 02 01 00 00 and -1 gives
    // four FF bytes.
    for (int i = 0; i < 4; ++i) out.push_back(char(uint32_t(v) >> (8 * i)));
}

} // namespace

std::string MakePNG(const PNGLayout& layout) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.depth,
                 layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete last triple is dropped, so 7 bytes give two colours.
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back(png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!layout.alphas.empty()) {
        // For palette images libpng writes the alphas; for grey or RGB images it writes this zero
        // colour instead, which marks black as transparent.
        png_color_16 grey{};
        png_set_tRNS(png, info, layout.alphas.data(), int(layout.alphas.size()), &grey);
    }
    png_write_info(png, info);
    // The stride comes from the data, so packed depths below 8 bits need no calculation here.
    const size_t rowBytes = layout.rows.size() / size_t(layout.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + size_t(y) * rowBytes));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string MakeJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate with malloc and grow as needed, hence the
    // free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on the input colour space and reset the quantisation tables, so they go
    // after the one and before the quality.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only once compression has finished.
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string YIMGHeader(int32_t width, int32_t height, int32_t alphaFrameHeight, int32_t type, int32_t first,
                       int32_t second) {
    std::string out = "YIMG";
    for (int32_t v : {width, height, alphaFrameHeight, type, first, second, -1, -1}) Little(out, v);
    return out;
}

std::string Deflate(const std::string& bytes) {
    // compressBound gives the worst case; compress2 then replaces size with the length really
    // used.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(size);
    return out;
}

} // namespace YImageFixtures
