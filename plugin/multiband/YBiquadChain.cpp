/*
 * Resizes the list of chains in place, so those that stay keep their sections.
 */
#include "plugin/multiband/YBiquadChain.h"

#include <algorithm>

void YBiquadChainList::SetCount(int32_t count, bool truncate) {
    count = std::max(count, int32_t(0));
    if (truncate) Truncate(count);
    if (Count() < count) chains.resize(std::size_t(count));
}

void YBiquadChainList::Truncate(int32_t count) {
    if (Count() > count) {
        chains.resize(std::size_t(std::max(count, int32_t(0))));
        // Only an emptied list asks to release its memory; a shortened one keeps its capacity.
        if (chains.empty()) chains.shrink_to_fit();
    }
}
