#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"

// What the shape tests share: coverage maps read back from the Copy mode
// and the pixel plot of a mode chosen at run time.
namespace ShapeTestSupport {

// A primitive drawn in a mode with a colour.
using Draw = std::function<void(YDrawer& drawer, YMixingMode mode, const uint32_t& colour)>;

// The coverage handed to each pixel, -1 where none was: in Copy an opaque
// colour lands with its alpha byte equal to the coverage.
class CoverageMap {
public:
    CoverageMap(int32_t width, int32_t height)
        : width(width), height(height), cells(size_t(width * height), -1) {}

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int& At(int32_t x, int32_t y) { return cells[size_t(y * width + x)]; }
    int At(int32_t x, int32_t y) const { return cells[size_t(y * width + x)]; }
    int32_t Touched() const {
        int32_t n = 0;
        for (int c : cells) n += c >= 0;
        return n;
    }
    // Sets a cell the reference models give; a second set of one pixel is a
    // fault of the model itself.
    void Put(int32_t x, int32_t y, int coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        EXPECT_EQ(At(x, y), -1) << "model plots (" << x << ", " << y << ") twice";
        At(x, y) = coverage;
    }
    // Only the cells inside r; the rest untouched.
    CoverageMap Cut(const YRect& r) const {
        CoverageMap out(width, height);
        for (int32_t y = std::max(r.y1, 0); y <= std::min(r.y2, height - 1); ++y)
            for (int32_t x = std::max(r.x1, 0); x <= std::min(r.x2, width - 1); ++x) out.At(x, y) = At(x, y);
        return out;
    }
    bool operator==(const CoverageMap&) const = default;

    // The rows as text for a failure message: "." untouched, else the coverage.
    std::string Describe() const {
        std::ostringstream out;
        for (int32_t y = 0; y < height; ++y) {
            out << y << ":";
            for (int32_t x = 0; x < width; ++x) {
                if (At(x, y) < 0)
                    out << " .";
                else
                    out << ' ' << At(x, y);
            }
            out << '\n';
        }
        return out.str();
    }

private:
    int32_t width, height;
    std::vector<int> cells;
};

inline void PrintTo(const CoverageMap& map, std::ostream* os) {
    *os << '\n' << map.Describe();
}

constexpr uint32_t kProbe = 0xFF123456u;

// Draws in Copy on a transparent black bitmap (clip given or whole) and
// reads each pixel's coverage back.
inline CoverageMap Coverage(int32_t width, int32_t height, const Draw& draw, const YRect* clip = nullptr) {
    YBitmap bitmap(width, height);
    const uint32_t clear = 0;
    bitmap.Fill(&clear);
    if (clip) bitmap.SetClipRect(*clip);
    YDrawerToYBitmap drawer(&bitmap);
    draw(drawer, YMixingMode::Copy, kProbe);
    CoverageMap map(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = bitmap.At(x, y);
            if (p == 0) continue;
            EXPECT_EQ(p & 0x00FFFFFFu, kProbe & 0x00FFFFFFu) << "stray write at " << x << ", " << y;
            map.At(x, y) = int(p >> 24);
        }
    return map;
}

// The pixel plot of a mode picked at run time; Copy stores the colour with
// its alpha scaled by the coverage.
inline void PlotAt(int mode, const uint32_t& colour, YBitmap& bitmap, int32_t x, int32_t y,
                   int32_t coverage) {
    uint32_t& pixel = bitmap.At(x, y);
    pixel = mode == 12 ? (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) * uint32_t(coverage)) >> 8) << 24
                       : YDrawerFixtures::Plotted(mode, pixel, colour, coverage);
}

using YDrawerFixtures::FirstDifference;
using YDrawerFixtures::PaintGradient;

} // namespace ShapeTestSupport
