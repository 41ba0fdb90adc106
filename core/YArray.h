#pragma once
#include "core/YString.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Heap blocks of the arrays: plain, or aligned to 32 bytes for the vector kernels.
namespace YArrayMemory {
constexpr std::size_t kAlignment = 32;
void* Allocate(std::size_t bytes, bool aligned);
// Keeps the first min(oldBytes, newBytes) bytes; only for elements moved as raw bytes.
void* Reallocate(void* block, std::size_t oldBytes, std::size_t newBytes, bool aligned);
void Free(void* block, bool aligned) noexcept;
// Throws YException "Index out of range." (code 0).
[[noreturn]] void ThrowIndexOutOfRange();
} // namespace YArrayMemory

// Inline places of a small-buffer array; none for N = 0. Aligned kinds align
// their inline places like their heap blocks so kernels see aligned data either way.
template <typename T, int N, bool Aligned> struct YInlineStorage {
    alignas(Aligned && alignof(T) < YArrayMemory::kAlignment ? YArrayMemory::kAlignment
                                                             : alignof(T)) unsigned char bytes[N * sizeof(T)];
    T* Get() noexcept { return reinterpret_cast<T*>(bytes); }
};

template <typename T, bool Aligned> struct YInlineStorage<T, 0, Aligned> {
    T* Get() noexcept { return nullptr; }
};

// The one small-buffer array design behind every array kind: data, capacity,
// count, then N inline places. Capacity 0 means no storage, 1 to N the inline
// places, above N a heap block of exactly capacity elements (32-byte aligned
// when Aligned). Trivially copyable elements move between storages as raw
// bytes; other elements (texts, arrays) are move-constructed and destroyed,
// which also re-points an inner array that uses its own inline places.
// Threads: no lock; the owner serialises access.
template <typename T, int N, bool Aligned> class YSmallBufferArray {
public:
    static_assert(N >= 0, "inline count must not be negative");
    static constexpr int32_t kInlineCount = N;
    // Below this count growth and shrinking go one place at a time.
    static constexpr int32_t kThreshold = N > 2 ? N : 2;
    static constexpr bool kRawRelocation = std::is_trivially_copyable_v<T>;

    YSmallBufferArray() noexcept = default;
    YSmallBufferArray(const YSmallBufferArray&) = delete;
    YSmallBufferArray& operator=(const YSmallBufferArray&) = delete;
    YSmallBufferArray(YSmallBufferArray&& other) noexcept { TakeFrom(other); }
    YSmallBufferArray& operator=(YSmallBufferArray&& other) noexcept {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    ~YSmallBufferArray() { Free(); }

    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return capacity; }
    bool IsEmpty() const noexcept { return count == 0; }
    // True while the elements lie in the inline places.
    bool IsInline() const noexcept { return capacity >= 1 && capacity <= N; }
    T* Data() noexcept { return data; }
    const T* Data() const noexcept { return data; }
    T& operator[](int32_t index) noexcept { return data[index]; }
    const T& operator[](int32_t index) const noexcept { return data[index]; }
    T* begin() noexcept { return data; }
    T* end() noexcept { return data + count; }
    const T* begin() const noexcept { return data; }
    const T* end() const noexcept { return data + count; }

    // Changes the capacity to n. Elements at n and above are destroyed first,
    // so the count never exceeds the capacity.
    void SetCapacity(int32_t n);

    // Appends with the growth rule: one place at a time below the threshold,
    // then the next power of two above the count, so that a list built one
    // element at a time costs time in proportion to its length. Every kind
    // grows this way, texts and pointer lists too.
    template <typename... A> T& Add(A&&... args) {
        return EmplaceAt(count, GrowthTarget(count), std::forward<A>(args)...);
    }
    // Inserts before index (clamped to 0..count) with the growth rule; returns the index used.
    template <typename... A> int32_t InsertAt(int32_t index, A&&... args) {
        index = std::clamp(index, int32_t(0), count);
        EmplaceAt(index, GrowthTarget(count), std::forward<A>(args)...);
        return index;
    }

    // Removes the element at index, moving the later ones down; throws
    // "Index out of range." and changes nothing for an index outside 0..count-1.
    void RemoveAt(int32_t index, bool shrink);
    // Applies the shrink rule: the count itself up to the threshold, else the
    // next power of two at or above it.
    void Shrink();
    // Destroys every element; keeps the storage.
    void RemoveAll() noexcept;
    // Destroys every element and releases the storage.
    void Free() noexcept;

    static int32_t GrowthTarget(int32_t count) noexcept {
        return count < kThreshold ? count + 1 : int32_t(std::bit_ceil(uint32_t(count) + 1));
    }
    static int32_t ShrinkTarget(int32_t count) noexcept {
        return count <= kThreshold ? count : int32_t(std::bit_ceil(uint32_t(count)));
    }

protected:
    // Destroys the elements from index n on; the count becomes n.
    void DropFrom(int32_t n) noexcept {
        if (n < 0 || n >= count) return;
        std::destroy(data + n, data + count);
        count = n;
    }
    // Constructs a new element at index, growing to growTo places first when
    // the array is full. The value is built before any element moves, so it
    // may refer to an element of this array.
    template <typename... A> T& EmplaceAt(int32_t index, int32_t growTo, A&&... args);

private:
    static void Relocate(T* target, T* source, int32_t n) noexcept;
    void ReleaseStorage() noexcept;
    void TakeFrom(YSmallBufferArray& other) noexcept;

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    [[no_unique_address]] YInlineStorage<T, N, Aligned> inlineStorage;
};

template <typename T, int N, bool Aligned>
void YSmallBufferArray<T, N, Aligned>::Relocate(T* target, T* source, int32_t n) noexcept {
    if (n <= 0) return;
    if constexpr (kRawRelocation) {
        std::memmove(static_cast<void*>(target), static_cast<const void*>(source),
                     std::size_t(n) * sizeof(T));
    } else {
        for (int32_t i = 0; i < n; i++) {
            ::new (static_cast<void*>(target + i)) T(std::move(source[i]));
            source[i].~T();
        }
    }
}

template <typename T, int N, bool Aligned> void YSmallBufferArray<T, N, Aligned>::SetCapacity(int32_t n) {
    if (n < 0) n = 0;
    DropFrom(n);
    if (n == 0) {
        ReleaseStorage();
        return;
    }
    if (n > N) {
        if (n == capacity) return;
        if (IsInline() || !kRawRelocation || data == nullptr) {
            T* block = static_cast<T*>(YArrayMemory::Allocate(std::size_t(n) * sizeof(T), Aligned));
            Relocate(block, data, count);
            if (capacity > N) YArrayMemory::Free(data, Aligned);
            data = block;
        } else {
            data = static_cast<T*>(YArrayMemory::Reallocate(data, std::size_t(capacity) * sizeof(T),
                                                            std::size_t(n) * sizeof(T), Aligned));
        }
        capacity = n;
        return;
    }
    if constexpr (N > 0) {
        if (capacity > N) {
            T* block = data;
            Relocate(inlineStorage.Get(), block, count);
            YArrayMemory::Free(block, Aligned);
        }
        data = inlineStorage.Get();
        capacity = n;
    }
}

template <typename T, int N, bool Aligned>
template <typename... A>
T& YSmallBufferArray<T, N, Aligned>::EmplaceAt(int32_t index, int32_t growTo, A&&... args) {
    if (count >= capacity) {
        T value(std::forward<A>(args)...);
        SetCapacity(std::max(growTo, count + 1));
        ::new (static_cast<void*>(data + count)) T(std::move(value));
    } else {
        ::new (static_cast<void*>(data + count)) T(std::forward<A>(args)...);
    }
    count++;
    if (index < count - 1) std::rotate(data + index, data + count - 1, data + count);
    return data[index];
}

template <typename T, int N, bool Aligned>
void YSmallBufferArray<T, N, Aligned>::RemoveAt(int32_t index, bool shrink) {
    if (index < 0 || index >= count) YArrayMemory::ThrowIndexOutOfRange();
    std::move(data + index + 1, data + count, data + index);
    count--;
    std::destroy_at(data + count);
    if (shrink) Shrink();
}

template <typename T, int N, bool Aligned> void YSmallBufferArray<T, N, Aligned>::Shrink() {
    int32_t target = ShrinkTarget(count);
    if (target != capacity) SetCapacity(target);
}

template <typename T, int N, bool Aligned> void YSmallBufferArray<T, N, Aligned>::RemoveAll() noexcept {
    DropFrom(0);
}

template <typename T, int N, bool Aligned> void YSmallBufferArray<T, N, Aligned>::Free() noexcept {
    RemoveAll();
    ReleaseStorage();
}

template <typename T, int N, bool Aligned> void YSmallBufferArray<T, N, Aligned>::ReleaseStorage() noexcept {
    if (capacity > N) YArrayMemory::Free(data, Aligned);
    data = nullptr;
    capacity = 0;
}

template <typename T, int N, bool Aligned>
void YSmallBufferArray<T, N, Aligned>::TakeFrom(YSmallBufferArray& other) noexcept {
    if (other.IsInline()) {
        data = inlineStorage.Get();
        Relocate(data, other.data, other.count);
    } else {
        data = other.data;
    }
    capacity = other.capacity;
    count = other.count;
    other.data = nullptr;
    other.capacity = 0;
    other.count = 0;
}

// Records or pointers on a plain heap, with N inline places (0, 2, 4, 6 or 12).
template <typename T, int N = 0> class YArray : public YSmallBufferArray<T, N, false> {
public:
    // For arrays of owned objects: deletes the objects from newCount on
    // (unless detach), then shrinks. A newCount above the count does nothing.
    void Truncate(int32_t newCount, bool detach) requires std::is_pointer_v<T>;
};

template <typename T, int N>
void YArray<T, N>::Truncate(int32_t newCount, bool detach) requires std::is_pointer_v<T> {
    int32_t n = this->Count();
    if (newCount > n) return;
    int32_t kept = std::max(newCount, int32_t(0));
    for (int32_t i = kept; i < n; i++) {
        T& slot = (*this)[i];
        if (slot != nullptr && !detach) delete slot;
        slot = nullptr;
    }
    this->DropFrom(kept);
    this->Shrink();
}

// A YArray instance with inline places (N > 0).
template <typename T, int N> using YInlineArray = YArray<T, N>;

// Records and samples with N inline places (1, 2, 6, 12 or 16) and 32-byte aligned heap blocks.
template <typename T, int N = 1> using YAlignedArray = YSmallBufferArray<T, N, true>;

// Samples with 32 inline places and 32-byte aligned heap blocks.
template <typename T> using YAlignedBuffer = YSmallBufferArray<T, 32, true>;

// Plain values in a 32-byte aligned heap block.
template <typename T> using YAlignedVector = YSmallBufferArray<T, 0, true>;

// Pointers that are not owned.
template <typename T> class YPointerArray : public YArray<T*, 0> {
public:
    void Push(T* pointer) { this->Add(pointer); }
};

// Pointers to owned polymorphic objects, deleted through their virtual
// destructor.
template <typename T> class YOwnedArray : public YArray<T*, 0> {
public:
    YOwnedArray() noexcept = default;
    YOwnedArray(YOwnedArray&&) noexcept = default;
    YOwnedArray& operator=(YOwnedArray&& other) noexcept {
        if (this != &other) {
            Clear(false, true);
            YArray<T*, 0>::operator=(std::move(other));
        }
        return *this;
    }
    ~YOwnedArray() { Clear(false, true); }

    T* Add(T* object) {
        YArray<T*, 0>::Add(object);
        return object;
    }
    // Deletes the object at index unless detach (or the slot is empty), then removes the slot.
    void RemoveAt(int32_t index, bool detach, bool shrink) {
        if (index < 0 || index >= this->Count()) YArrayMemory::ThrowIndexOutOfRange();
        T*& slot = (*this)[index];
        if (slot != nullptr && !detach) delete slot;
        slot = nullptr;
        YArray<T*, 0>::RemoveAt(index, shrink);
    }
    // Deletes every object unless detach; the count becomes 0 and with
    // freeStorage the storage is released.
    void Clear(bool detach, bool freeStorage) noexcept {
        if (!detach)
            for (T*& slot : *this) {
                delete slot;
                slot = nullptr;
            }
        this->RemoveAll();
        if (freeStorage) this->Free();
    }
};

// Pointers to owned records that begin with two texts (caption and
// description of a context-menu entry, then further fields).
template <typename R> class YOwnedRecordArray : public YArray<R*, 0> {
public:
    YOwnedRecordArray() noexcept = default;
    YOwnedRecordArray(YOwnedRecordArray&&) noexcept = default;
    ~YOwnedRecordArray() { Clear(false, true); }

    R* Add(R* record) {
        YArray<R*, 0>::Add(record);
        return record;
    }
    // Destroys every record unless detach; the count becomes 0 and with
    // freeStorage the storage is released.
    void Clear(bool detach, bool freeStorage) noexcept {
        if (!detach)
            for (R*& slot : *this) {
                delete slot;
                slot = nullptr;
            }
        this->RemoveAll();
        if (freeStorage) this->Free();
    }
};

extern template class YSmallBufferArray<YString, 0, false>;

// List of texts.
class YStringArray : public YSmallBufferArray<YString, 0, false> {
public:
    YStringArray() noexcept = default;
    YStringArray(YStringArray&&) noexcept = default;
    YStringArray& operator=(YStringArray&&) noexcept = default;

    // Appends a copy of text; returns the added copy, which equals the argument.
    const YString& Add(const YString& text);

    // Stable sort ascending by CompareTextNoCase.
    void Sort();
    // The same stable sort with the given comparison.
    void SortWith(int32_t (*compare)(const YString&, const YString&));
    // Bisection between the inclusive indices first and last of an array
    // sorted by CompareTextNoCase; the index of an equal element, or -1.
    static int32_t FindSorted(int32_t first, int32_t last, const YStringArray& array, const YString& text);
    // The elements run together in order, with nothing between them.
    static YString JoinWords(const YStringArray& array);

    using YSmallBufferArray::RemoveAt;
    // Removes the element at index; throws "Index out of range." and changes
    // nothing outside 0..count-1. keepElement: the caller has moved the text
    // to its new owner, so the emptied element is only dropped. shrink applies
    // the shrink rule with threshold 2.
    void RemoveAt(int32_t index, bool keepElement, bool shrink);
    // Similarity of this word list to other (parameter-name matching); larger
    // is more similar, 0x7FFFFFFF for equal lists. Callers choosing among
    // candidates keep the first of equal scores.
    int32_t MatchScore(const YStringArray& other) const;
};

// A key text and a value text. Destruction releases the value, then the key.
struct YStringPair {
    YString key;
    YString value;
};

extern template class YSmallBufferArray<YStringPair, 4, false>;

// Key and value texts with four inline places; kept sorted by key when
// filled through AddSorted.
class YStringPairArray : public YSmallBufferArray<YStringPair, 4, false> {
public:
    YStringPairArray() noexcept = default;
    YStringPairArray(YStringPairArray&&) noexcept = default;
    YStringPairArray& operator=(YStringPairArray&&) noexcept = default;

    // Appends copies of the key and value; returns the new index.
    int32_t Add(const YStringPair& pair);
    // Inserts copies before index (clamped to 0..count); returns the index used.
    int32_t InsertAt(int32_t index, const YStringPair& pair);
    // Inserts before the first key that is not less than the pair's key
    // (CompareNoCase over whole texts); returns the new index.
    int32_t AddSorted(const YStringPair& pair);
    // Bisection between the inclusive indices low and high for the place of
    // key: with upper the place after the last smaller key. -1 for an empty range.
    int32_t FindInsertPosition(int32_t low, int32_t high, const YString& key, bool upper) const;
    // Empties the array; with freeStorage also releases the storage. The
    // texts are always released: the array owns its copies.
    void Clear(bool noRelease, bool freeStorage) noexcept;
};
