/*
 * Resizes the owned list from its end, so the splitters that stay keep their addresses and state
 * when the count changes.
 */
#include "plugin/multiband/YSpectralSplitterList.h"

#include <algorithm>

void YSpectralSplitterList::SetCount(int32_t count, bool truncate) {
    count = std::max(count, int32_t(0));
    if (truncate && Count() > count) splitters.resize(std::size_t(count));
    while (Count() < count) splitters.push_back(std::make_unique<YSpectralSplitter>());
}

void YSpectralSplitterList::Clear() noexcept {
    splitters.clear();
    splitters.shrink_to_fit();
}
