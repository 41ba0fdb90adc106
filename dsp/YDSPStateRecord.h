#pragma once
#include <cstdint>

#include "core/YArray.h"

// The state of one channel of a DSP block, kept by pointer in the block's
// per-channel state array (YBufferObjectArray). The block that owns the
// array gives the fields their use. A new record holds zeros but for the
// leading 0.01 and the two factors of 1, and each float array holds one 0.
// Threads: the owner's; no lock.
struct YDSPStateRecord {
    YDSPStateRecord();
    YDSPStateRecord(const YDSPStateRecord&) = delete;
    YDSPStateRecord& operator=(const YDSPStateRecord&) = delete;

    double lead = 0.01;
    uint64_t words[6] = {};
    double factor = 1.0;
    YAlignedArray<float, 8> values;
    double pair[2] = {};
    double secondFactor = 1.0;
    YAlignedArray<float, 8> secondValues;
    uint64_t tail[3] = {};
};

// A DSP block's per-channel state array: its records owned by pointer.
// Truncate(n, forgetOnly) deletes (or only forgets) the records from n on,
// leaving n, with the pointer storage at the next power of two not below n
// (none at 0; an n above the count changes nothing). Clear(forgetOnly,
// freeStorage) deletes or forgets them all, leaving the count at 0, and
// frees the pointer storage when asked. Deleting a record frees its arrays.
using YBufferObjectArray = YOwnedArray<YDSPStateRecord>;
