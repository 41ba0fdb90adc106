#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A list of objects it owns, each made by T's default constructor; an
// object keeps its address while the list grows or shrinks around it.
// Threads: sized on the set-up path; the objects may be used on the audio
// thread, which never changes the list.
template <typename T> class YOwnedList {
public:
    // Appends new objects or, with truncate, destroys those beyond count.
    void SetCount(int32_t count, bool truncate = true) {
        count = std::max(count, int32_t(0));
        if (truncate) Truncate(count);
        while (Count() < count) items.push_back(std::make_unique<T>());
    }
    // Destroys the objects beyond count.
    void Truncate(int32_t count) {
        if (Count() > count) items.resize(std::size_t(std::max(count, int32_t(0))));
    }
    // Destroys every object; frees the storage when asked.
    void Clear(bool freeStorage = false) {
        items.clear();
        if (freeStorage) items.shrink_to_fit();
    }
    void Swap(YOwnedList& other) noexcept { items.swap(other.items); }

    int32_t Count() const noexcept { return int32_t(items.size()); }
    T& operator[](int32_t i) noexcept { return *items[std::size_t(i)]; }
    const T& operator[](int32_t i) const noexcept { return *items[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<T>> items;
};
