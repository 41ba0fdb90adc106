#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "core/YArray.h"

// Stable sort of a pointer array with a caller's comparison: a bottom-up
// merge sort whose passes alternate between the array and a scratch buffer,
// so no pass copies its result back; only an odd number of passes ends with
// one copy into the array. compare(left, right) > 0 puts left after right;
// 0 or less keeps left first, so equal elements keep their order. compare is
// called only with elements of the array, at most count - 1 times a pass,
// and whatever it answers the array ends as a permutation of what it held.
// The scratch buffer lies on the stack for small counts and on the heap
// otherwise; when the heap has no room the array is sorted in place by
// insertion, slower but with the same order.
// Threads: the caller's; nothing shared.
namespace YPointerSortDetail {

// Scratch places kept on the stack (2 KB): larger counts take the heap.
constexpr int32_t kStackCount = 256;

template <typename T, typename Compare>
void MergePass(T* const* source, T** destination, int32_t count, int32_t width, Compare& compare) {
    for (int32_t i = 0; i < count; i += 2 * width) {
        const int32_t middle = count - i > width ? i + width : count;
        const int32_t end = count - middle > width ? middle + width : count;
        int32_t left = i, right = middle;
        for (int32_t out = i; out < end; ++out) {
            if (left == middle)
                destination[out] = source[right++];
            else if (right == end || !(compare(source[left], source[right]) > 0))
                destination[out] = source[left++];
            else
                destination[out] = source[right++];
        }
    }
}

// The fall-back without scratch memory: each element moves left past the
// elements that belong after it.
template <typename T, typename Compare> void InsertionSort(T** data, int32_t count, Compare& compare) {
    for (int32_t i = 1; i < count; ++i) {
        T* element = data[i];
        int32_t j = i;
        for (; j > 0 && compare(data[j - 1], element) > 0; --j) data[j] = data[j - 1];
        data[j] = element;
    }
}

} // namespace YPointerSortDetail

template <typename T, typename Compare> void SortPointers(T** data, int32_t count, Compare&& compare) {
    using namespace YPointerSortDetail;
    if (count < 2) return;
    T* stackBuffer[kStackCount];
    std::unique_ptr<T*[]> heapBuffer;
    T** scratch = stackBuffer;
    if (count > kStackCount) {
        heapBuffer.reset(new (std::nothrow) T*[size_t(count)]);
        if (!heapBuffer) {
            InsertionSort(data, count, compare);
            return;
        }
        scratch = heapBuffer.get();
    }
    T** source = data;
    T** destination = scratch;
    for (int32_t width = 1;; width *= 2) {
        MergePass(source, destination, count, width, compare);
        std::swap(source, destination);
        if (width >= count - width) break; // the next width would cover the whole array
    }
    if (source != data)
        for (int32_t i = 0; i < count; ++i) data[i] = source[i];
}

template <typename T, int N, typename Compare> void SortPointers(YArray<T*, N>& array, Compare&& compare) {
    SortPointers(array.Data(), array.Count(), compare);
}
