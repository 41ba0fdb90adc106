#include "core/YArray.h"
#include "core/YEnvelopePoint.h"
#include "core/YTextCompare.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// The stable merge sort of string arrays and of envelope point lists.
namespace YStringSortDetail {

// Lists whose elements take less room than this sort in a scratch area on
// the stack (1599 strings, 25599 pointers); larger ones take it from the heap.
constexpr size_t kStackScratchBytes = 200 * 1024;

// Stable bottom-up merge sort that moves elements bit for bit (a text holds no
// pointer into itself): no copy, move or reference count during the sort. The
// right element goes first only when compare(left, right) > 0.
template <typename T, typename Compare> void SortRelocating(T* elements, int32_t count, Compare&& compare) {
    if (count < 2) return;
    const size_t bytes = size_t(count) * sizeof(T);
    alignas(T) unsigned char stackScratch[kStackScratchBytes];
    std::unique_ptr<unsigned char[]> heapScratch;
    unsigned char* scratch = stackScratch;
    if (bytes >= kStackScratchBytes) {
        heapScratch.reset(new unsigned char[bytes]);
        scratch = heapScratch.get();
    }

    unsigned char* const home = reinterpret_cast<unsigned char*>(elements);
    unsigned char* source = home;
    unsigned char* target = scratch;
    auto at = [](unsigned char* area, int64_t index) { return area + size_t(index) * sizeof(T); };
    auto element = [&at](unsigned char* area, int64_t index) -> const T& {
        return *std::launder(reinterpret_cast<const T*>(at(area, index)));
    };
    try {
        for (int64_t width = 1; width < count; width *= 2) {
            for (int64_t left = 0; left < count; left += 2 * width) {
                const int64_t middle = std::min<int64_t>(left + width, count);
                const int64_t end = std::min<int64_t>(left + 2 * width, count);
                int64_t i = left, j = middle, k = left;
                while (i < middle && j < end) {
                    const bool rightFirst = compare(element(source, i), element(source, j)) > 0;
                    std::memcpy(at(target, k++), at(source, rightFirst ? j++ : i++), sizeof(T));
                }
                // One run is used up; the rest of the other follows as it is.
                std::memcpy(at(target, k), at(source, i), size_t(middle - i) * sizeof(T));
                k += middle - i;
                std::memcpy(at(target, k), at(source, j), size_t(end - j) * sizeof(T));
            }
            std::swap(source, target);
        }
    } catch (...) {
        // The source area of the interrupted pass still holds every element once.
        if (source != home) std::memcpy(home, source, bytes);
        throw;
    }
    if (source != home) std::memcpy(home, source, bytes);
}

int32_t CompareNames(const YString& first, const YString& second) noexcept {
    return CompareTextNoCase(first, second);
}

int32_t ComparePoints(const YEnvelopePoint* left, const YEnvelopePoint* right) noexcept {
    constexpr double kSameX = 1e-10;
    const double difference = left->x - right->x;
    if (difference > kSameX) return 1;
    if (difference < -kSameX) return -1;
    constexpr uint32_t kBothLowBits = 0x03;
    if ((left->flags & kBothLowBits) == kBothLowBits) return -1;
    if ((right->flags & kBothLowBits) == kBothLowBits) return 1;
    return 0;
}

} // namespace YStringSortDetail

void YStringArray::Sort() {
    YStringSortDetail::SortRelocating(Data(), Count(), YStringSortDetail::CompareNames);
}

void YStringArray::SortWith(int32_t (*compare)(const YString&, const YString&)) {
    YStringSortDetail::SortRelocating(Data(), Count(), compare);
}

int32_t YStringArray::FindSorted(int32_t first, int32_t last, const YStringArray& array,
                                 const YString& text) {
    // Indices outside the array would read outside it: search only the elements that exist.
    first = std::max(first, int32_t(0));
    last = std::min(last, array.Count() - 1);
    while (first <= last) {
        const int32_t probe = first + (last - first) / 2;
        const int32_t order = CompareTextNoCase(array[probe], text);
        if (order == 0) return probe;
        if (order < 0)
            first = probe + 1;
        else
            last = probe - 1;
    }
    return -1;
}

void SortEnvelopePoints(YEnvelopePoint** points, int32_t count) {
    YStringSortDetail::SortRelocating(points, count, YStringSortDetail::ComparePoints);
}
