/*
 * Grows and cuts a vector that owns its records through separate pointers, so a record keeps its
 * address when the vector reallocates.
 */
#include "dsp/YFilterSectionList.h"

#include <algorithm>

void YFilterSectionList::SetCount(int32_t n, bool exact) {
    if (n > Count()) {
        records.reserve(size_t(n));
        while (Count() < n) records.push_back(std::make_unique<YFilterSection>());
    } else if (n < Count() && exact) {
        Truncate(n, false);
    }
}

void YFilterSectionList::Truncate(int32_t n, bool detachOnly) {
    const size_t keep = size_t(std::max(n, 0));
    if (keep >= records.size()) return;
    // Released pointers own nothing, so the resize below deletes no record.
    if (detachOnly)
        for (size_t i = keep; i < records.size(); i++) (void)records[i].release();
    records.resize(keep);
    if (keep == 0) records.shrink_to_fit();
}
