#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/streams/YMemoryStream.h"

// Image files made with the real libraries (and a test-only YIMG writer),
// for the readers' tests and the fuzz seeds.
namespace YImageFixtures {

// What MakePNG writes: the header fields, the packed rows and the optional
// palette and transparency chunks.
struct PNGLayout {
    PNGLayout(int width, int height, int colourType, int depth, bool interlaced, std::vector<uint8_t> rows)
        : width(width), height(height), colourType(colourType), depth(depth), interlaced(interlaced),
          rows(std::move(rows)) {}
    int width = 1, height = 1, colourType = 6, depth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;    // packed rows as libpng takes them
    std::vector<uint8_t> palette; // r, g, b triples
    std::vector<uint8_t> alphas;  // tRNS
};
std::string MakePNG(const PNGLayout& layout);

// components 1 (grey), 3 (colour) or 4 (CMYK); pixels hold width x height x components bytes.
std::string MakeJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels,
                     int quality = 95);

// The YIMG header followed by the given data.
std::string YIMGHeader(int32_t width, int32_t height, int32_t alphaFrameHeight, int32_t type, int32_t first,
                       int32_t second);
std::string Deflate(const std::string& bytes);

// A memory stream over a copy of the bytes, alive as long as the fixture.
class BytesStream : public YMemoryStream {
public:
    explicit BytesStream(std::string bytes) : bytes(std::move(bytes)) {
        AttachExternal(this->bytes.data(), int64_t(this->bytes.size()));
    }

private:
    std::string bytes;
};

} // namespace YImageFixtures
