/*
 * Resets the chunk store to its newly constructed state: no chunks, flags false and byte arrays
 * zero.
 */
#include "media/YWaveChunks.h"

#include <algorithm>

void YWaveChunks::Clear() noexcept {
    chunks.clear();
    instPresent = smplPresent = loopPresent = false;
    std::fill(std::begin(inst), std::end(inst), uint8_t(0));
    std::fill(std::begin(smplHeader), std::end(smplHeader), uint8_t(0));
    std::fill(std::begin(firstLoop), std::end(firstLoop), uint8_t(0));
}
