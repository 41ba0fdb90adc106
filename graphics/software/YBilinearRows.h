#pragma once
#include <cstdint>

#include "graphics/YBitmap.h"

// The bilinear samples of a stretch, a destination row at a time, each equal
// to YBitmap::GetPixelBilinear at its position: the source column pair and
// weight of every destination column are found once, each source row is
// mixed across once and kept while the next destination rows still read
// it, so a destination row between two source rows costs one vertical mix.
// For sources of at least 2 x 2 pixels; positions are held inside the
// source. Holds its buffers itself (no allocation) for up to kColumns
// columns; a wider stretch takes one per strip.
// Threads: the painting thread; one object per call.
class YBilinearRows {
public:
    static constexpr int32_t kColumns = 512;

    // Columns first to first + count - 1 at source x = column x step + start
    // (a single-precision product, then the sum).
    YBilinearRows(const YBitmap& source, int32_t first, int32_t count, float step, float start) noexcept;
    YBilinearRows(const YBilinearRows&) = delete;
    YBilinearRows& operator=(const YBilinearRows&) = delete;

    // The count samples at source row position y; valid until the next call.
    const uint32_t* Row(float y) noexcept;

private:
    const uint32_t* Across(int32_t sourceRow) noexcept;

    const YBitmap& source;
    int32_t count;
    // Each column's left source pixel, and the weights of it (low 16 bits)
    // and of its right neighbour (high 16 bits).
    int32_t columns[kColumns];
    uint32_t weights[kColumns];
    // Two source rows mixed across, and which rows they are (-1: none).
    uint32_t across[2][kColumns];
    int32_t acrossRow[2] = {-1, -1};
    int32_t lastUsed = 0;
    uint32_t mixed[kColumns];
};
