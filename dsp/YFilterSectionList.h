#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kernels/YBiquad.h"

class YHarmonics;

// One filter section of the band equaliser: the designed section, the
// channels it applies to (the band's Left and Right switches) and the band
// it came from (null in a spare record).
struct YFilterSection {
    YBiquad filter;
    bool left = false;
    bool right = false;
    YHarmonics* band = nullptr;
};

// The equaliser's flat list of owned section records. The equaliser keeps
// beside it the number of sections in use; records beyond it are spare.
// Threads: rebuilt under the equaliser's lock (exclusive) on the set-up and
// edit paths; the audio thread reads it under the same lock (shared).
class YFilterSectionList {
public:
    // Above the record count: appends zeroed records until there are n.
    // Below it: with exact, Truncate(n, false); without, nothing.
    void SetCount(int32_t n, bool exact);
    // Releases the records from max(n, 0) on (or only forgets them with
    // detachOnly, for records owned elsewhere).
    void Truncate(int32_t n, bool detachOnly);

    int32_t Count() const noexcept { return int32_t(records.size()); }
    YFilterSection& operator[](int32_t i) noexcept { return *records[size_t(i)]; }
    const YFilterSection& operator[](int32_t i) const noexcept { return *records[size_t(i)]; }

private:
    std::vector<std::unique_ptr<YFilterSection>> records;
};
