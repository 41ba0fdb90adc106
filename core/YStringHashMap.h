#pragma once
#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>

// Deletes an object that a map owns, through its own type.
using YOwnedObjectDeleter = void (*)(void* object) noexcept;

// Entry of a name -> object bucket.
struct YNamedObject {
    YString name;
    void* object;
};

// Name -> owned object, untyped; YStringHashMap<T> gives it its type.
// A table of 32 buckets made on the first insertion; each bucket keeps up to
// four entries inline, sorted by CompareTextNoCase. The bucket of a name is
// its name hash AND 31. Setting a name twice keeps both entries.
// Threads: no lock; the owner serialises access.
class YStringHashMapCore {
public:
    using Bucket = YInlineArray<YNamedObject, 4>;
    static constexpr int32_t kBucketCount = 32;

    YStringHashMapCore(const YStringHashMapCore&) = delete;
    YStringHashMapCore& operator=(const YStringHashMapCore&) = delete;

    int32_t Count() const noexcept { return entryCount; }
    int32_t BucketCount() const noexcept { return buckets.Count(); }
    const Bucket& GetBucket(int32_t index) const noexcept { return buckets[index]; }

    // Removes the entry of name, deleting its object; a missing name changes nothing.
    void Remove(const YString& name);
    // Empties the map without deleting the objects (their owners do); the
    // names and bucket storage are released. freeTable also frees the table.
    void Clear(bool noRelease, bool freeTable) noexcept;
    // Empties the map, deleting every object unless forgetOnly; the names
    // and bucket storage are released. freeTable also frees the table.
    void ClearEntries(bool forgetOnly, bool freeTable) noexcept;

    // Bisection between the inclusive indices first and last of a bucket;
    // the index of an entry equal to name under CompareTextNoCase, or -1.
    static int32_t FindInBucket(const Bucket& bucket, int32_t first, int32_t last,
                                const YString& name) noexcept;
    // Inserts (a copy of name, object) at its sorted place; returns the index.
    static int32_t InsertInBucket(Bucket& bucket, const YString& name, void* object);

protected:
    explicit YStringHashMapCore(YOwnedObjectDeleter deleter) noexcept : deleter(deleter) {}
    ~YStringHashMapCore() { ClearEntries(false, true); }

    void* FindObject(const YString& name) const noexcept;
    void SetObject(const YString& name, void* object);

private:
    YArray<Bucket> buckets;
    int32_t mask = 0;
    int32_t entryCount = 0;
    YOwnedObjectDeleter deleter;
};

// Name -> owned object; the map deletes its objects when they are removed
// and when it is destroyed.
template <typename T> class YStringHashMap : public YStringHashMapCore {
public:
    YStringHashMap() noexcept
        : YStringHashMapCore([](void* object) noexcept { delete static_cast<T*>(object); }) {}

    // The object of an entry named name (case and accents ignored), or null.
    T* Find(const YString& name) const noexcept { return static_cast<T*>(FindObject(name)); }
    // Adds an entry; the map takes ownership of object. An entry of the same
    // name is not replaced: callers look the name up first.
    void Set(const YString& name, T* object) { SetObject(name, object); }
};

// Name -> text, with the same table and bucket rules as YStringHashMap; the
// buckets are YStringPairArray lists of (name, text).
// Threads: no lock; the owner serialises access.
class YStringHashMap2 {
public:
    static constexpr int32_t kBucketCount = 32;

    YStringHashMap2() noexcept = default;
    YStringHashMap2(const YStringHashMap2&) = delete;
    YStringHashMap2& operator=(const YStringHashMap2&) = delete;
    ~YStringHashMap2() { Clear(false, true); }

    // The value text of the pair named name inside the map, or null.
    YString* Find(const YString& name) noexcept;
    const YString* Find(const YString& name) const noexcept;
    // Adds the pair (name, text); a pair of the same name is not replaced.
    void Set(const YString& name, const YString& text);
    // Empties the map, releasing every name and text; freeTable also frees the table.
    void Clear(bool noRelease, bool freeTable) noexcept;

    int32_t Count() const noexcept { return entryCount; }
    int32_t BucketCount() const noexcept { return buckets.Count(); }
    const YStringPairArray& GetBucket(int32_t index) const noexcept { return buckets[index]; }

private:
    YArray<YStringPairArray> buckets;
    int32_t mask = 0;
    int32_t entryCount = 0;
};

// Entry of a 64-bit key -> object bucket.
struct YInt64Entry {
    int64_t key;
    void* object;
};

// 64-bit key -> owned object, untyped; YInt64HashMap<T> gives it its type.
// A power-of-two table of buckets, each up to four entries inline, sorted by key.
// Threads: no lock; the owner serialises access.
class YInt64HashMapCore {
public:
    using Bucket = YInlineArray<YInt64Entry, 4>;

    YInt64HashMapCore(const YInt64HashMapCore&) = delete;
    YInt64HashMapCore& operator=(const YInt64HashMapCore&) = delete;

    // Sets the bucket count to n (2 or less) or the next power of two at or
    // above n. Growing spreads the entries over the new buckets; shrinking
    // deletes the objects of the dropped buckets.
    void Init(int32_t n);
    // Empties the map, deleting every object unless forgetOnly; bucket
    // storage is released; freeBuckets also frees the bucket table.
    void Clear(bool forgetOnly, bool freeBuckets) noexcept;

    int32_t Count() const noexcept { return entryCount; }
    int32_t BucketCount() const noexcept { return buckets.Count(); }
    int32_t Mask() const noexcept { return mask; }
    const Bucket& GetBucket(int32_t index) const noexcept { return buckets[index]; }
    // The low 32 bits of key XOR themselves shifted right by 7, AND the mask.
    int32_t BucketOf(int64_t key) const noexcept {
        uint32_t low = uint32_t(uint64_t(key));
        return int32_t((low ^ (low >> 7)) & uint32_t(mask));
    }
    // Counts an entry added through InsertInBucket.
    void AddToCount(int32_t n) noexcept { entryCount += n; }

protected:
    explicit YInt64HashMapCore(YOwnedObjectDeleter deleter) noexcept : deleter(deleter) {}
    ~YInt64HashMapCore() { Clear(false, true); }

    void* FindObject(int64_t key) const noexcept;
    int32_t InsertObjectInBucket(int64_t key, void* object);
    void InsertObject(int64_t key, void* object);

private:
    YArray<Bucket> buckets;
    int32_t mask = -1;
    int32_t entryCount = 0;
    YOwnedObjectDeleter deleter;
};

// 64-bit key -> owned object; the map deletes its objects when it is cleared or destroyed.
template <typename T> class YInt64HashMap : public YInt64HashMapCore {
public:
    YInt64HashMap() noexcept
        : YInt64HashMapCore([](void* object) noexcept { delete static_cast<T*>(object); }) {}

    // The object of an entry with key, or null.
    T* Find(int64_t key) const noexcept { return static_cast<T*>(FindObject(key)); }
    // Puts (key, object) at its sorted place in the key's bucket, making 32
    // buckets when there are none; returns the index in the bucket. The
    // caller counts the entry (AddToCount) or uses Insert.
    int32_t InsertInBucket(int64_t key, T* object) { return InsertObjectInBucket(key, object); }
    // InsertInBucket and count the entry.
    void Insert(int64_t key, T* object) { InsertObject(key, object); }
};
