#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The point arrays of the frame, polygon and graph painters: up to 32
// elements inline, so common shapes draw without the heap; beyond that a
// block aligned to 32 bytes for vector loads. The count is the users' to
// keep, never above the capacity. T is trivially copyable (YPoint, YPointF).
// Threads: one thread at a time.
template <typename T> class YAlignedArray {
public:
    static constexpr int32_t kInline = 32;

    YAlignedArray() noexcept = default;
    YAlignedArray(const YAlignedArray&) = delete;
    YAlignedArray& operator=(const YAlignedArray&) = delete;
    ~YAlignedArray() {
        if (capacity > kInline) std::free(data);
    }

    // Keeps the elements that fit; throws std::bad_alloc with the old
    // storage kept when a block cannot be had.
    void SetCapacity(int32_t n) {
        if (n <= 0) {
            if (capacity > kInline) std::free(data);
            data = nullptr;
            capacity = 0;
        } else if (n > kInline) {
            T* block = static_cast<T*>(std::aligned_alloc(32, RoundedBytes(n)));
            if (!block) throw std::bad_alloc();
            if (data) std::memcpy(block, data, sizeof(T) * size_t(std::min(capacity, n)));
            if (capacity > kInline) std::free(data);
            data = block;
            capacity = n;
        } else {
            if (capacity > kInline) {
                std::memcpy(inlineStorage, data, sizeof(T) * size_t(n));
                std::free(data);
            }
            data = inlineStorage;
            capacity = n;
        }
    }

    // Appends one element, growing to the next power of two less one, plus one.
    T& Append(const T& element) {
        const int32_t c = int32_t(count);
        int32_t wanted = c;
        if (c >= kInline) {
            wanted = c;
            for (int32_t shift = 1; shift < 32; shift <<= 1) wanted |= wanted >> shift;
        }
        if (wanted >= capacity) SetCapacity(wanted + 1);
        data[c] = element;
        ++count;
        return data[c];
    }

    T* GetData() noexcept { return data; }
    const T* GetData() const noexcept { return data; }
    int32_t GetCapacity() const noexcept { return capacity; }
    bool IsInline() const noexcept { return data == inlineStorage; }
    T& operator[](uint32_t i) noexcept { return data[i]; }
    const T& operator[](uint32_t i) const noexcept { return data[i]; }

    uint32_t count = 0;

private:
    static size_t RoundedBytes(int32_t n) noexcept { return (sizeof(T) * size_t(n) + 31) & ~size_t(31); }

    T* data = nullptr;
    int32_t capacity = 0;
    T inlineStorage[kInline];
};
