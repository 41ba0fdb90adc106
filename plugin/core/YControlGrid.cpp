/*
 * Counts samples towards the next control point and keeps two input cells per slot, one filling
 * and one complete, which trade places when a point is reached. For each sub-block Capture has to
 * run before Advance, because it writes at the current position.
 */
#include "plugin/core/YControlGrid.h"

#include <algorithm>
#include <cstring>
#include <utility>

void YControlGrid::Size(int32_t channels, int32_t longest) {
    slots = std::max(channels, int32_t(0));
    room = slots > 0 ? std::max(longest, int32_t(1)) : 0;
    cells.assign(size_t(slots) * 2 * size_t(room), 0.0f);
    filling.assign(size_t(slots), nullptr);
    complete.assign(size_t(slots), nullptr);
    for (int32_t c = 0; c < slots; ++c) {
        filling[size_t(c)] = cells.data() + size_t(2 * c) * size_t(room);
        complete[size_t(c)] = filling[size_t(c)] + room;
    }
    length = pendingLength = std::clamp(length, int32_t(1), room > 0 ? room : length);
    // Keeps the position inside the cell, so ToNextPoint stays at least 1.
    position = std::min(position, length - 1);
}

void YControlGrid::Restart(int32_t newLength) noexcept {
    SetLength(newLength);
    length = pendingLength;
    position = 0;
    // Both cells are cleared, so nothing from before the restart can be read at the first points.
    std::fill(cells.begin(), cells.end(), 0.0f);
}

void YControlGrid::PointHere() noexcept {
    length = pendingLength;
    // The last cell has just been completed; another swap would put stale samples in its place.
    if (position == 0) return;
    // The rest of this buffer still holds an older cell's samples.
    for (float* cell : filling) std::fill(cell + position, cell + room, 0.0f);
    std::swap(filling, complete);
    position = 0;
}

void YControlGrid::SetLength(int32_t newLength) noexcept {
    pendingLength = std::max(newLength, int32_t(1));
    if (room > 0) pendingLength = std::min(pendingLength, room);
}

void YControlGrid::Advance(int32_t samples) noexcept {
    if (samples <= 0) return;
    if (samples < length - position) {
        position += samples;
        return;
    }
    // The first point passed: the cell that ended is the complete one, and
    // a new length counts from it.
    int64_t beyond = int64_t(samples) - (length - position);
    std::swap(filling, complete);
    length = pendingLength;
    // With length 64 and position 48, advancing by 100 passes the point after 16 samples, leaving
    // 84, and ends at position 20.
    position = int32_t(beyond % length);
}

void YControlGrid::Capture(float* const* inputs, int32_t channels, int32_t samples) noexcept {
    if (room == 0 || samples <= 0) return;
    // Samples beyond the cell's end are dropped: at position 48 of 64, a call with 32 copies 16.
    const int32_t count = std::min(samples, length - position);
    for (int32_t c = 0; c < slots; ++c) {
        float* cell = filling[size_t(c)] + position;
        const float* input = inputs && c < channels ? inputs[c] : nullptr;
        if (input)
            std::memcpy(cell, input, sizeof(float) * size_t(count));
        else
            std::memset(cell, 0, sizeof(float) * size_t(count));
    }
}

float* const* YControlGrid::CellInputs() noexcept {
    return room > 0 ? complete.data() : nullptr;
}
