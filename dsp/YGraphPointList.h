#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/YString.h"

struct YXMLStore;
class YEqPoint;

// A fixed set of graph points with bounds, stored as "point" sub-items under
// the owner's "Graph" item. The points belong to the owner.
// Threads: the thread that stores or loads the owner's settings.
class YGraphPointList {
public:
    // Saving replaces every sub-item of the store's item by one "point" per
    // point. Loading fills the points in order from the "point" sub-items
    // (never more than the list holds), switches off the points that got
    // none and holds every point's x and y to the bounds.
    void Store(YXMLStore& store);

    std::vector<YEqPoint*> points;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
};

// Stores the points as sub-items named itemName; returns how many were
// stored or loaded.
int32_t StorePointItems(YXMLStore& store, std::vector<YEqPoint*>& points, const YString& itemName);

// Stable bottom-up merge sort of point records by their member x: while
// merging, the left record goes first unless the right one's x is smaller by
// more than 1e-10, so equal points keep their order. scratch holds room for
// count records; the sort allocates nothing.
template <typename Record> void SortPointsByX(Record* records, int32_t count, Record* scratch) {
    if (count < 2) return;
    Record* from = records;
    Record* to = scratch;
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t start = 0; start < count; start += 2 * width) {
            const int32_t middle = std::min(start + width, count), end = std::min(start + 2 * width, count);
            int32_t l = start, r = middle, o = start;
            while (l < middle && r < end) to[o++] = from[r].x < from[l].x - 1e-10 ? from[r++] : from[l++];
            while (l < middle) to[o++] = from[l++];
            while (r < end) to[o++] = from[r++];
        }
        std::swap(from, to);
    }
    if (from != records) std::copy(from, from + count, records);
}

// The same with a scratch copy from the heap: set-up paths only.
template <typename Record> void SortPointsByX(Record* records, int32_t count) {
    if (count < 2) return;
    std::vector<Record> scratch(records, records + count);
    SortPointsByX(records, count, scratch.data());
}
