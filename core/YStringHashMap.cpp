#include "core/YStringHashMap.h"

#include "core/YHashedString.h"
#include "core/YTextCompare.h"

#include <bit>

namespace YStringHashMapDetail {

// Above this many entries a bucket is searched by bisection instead of a scan.
constexpr int32_t kLinearScanLimit = 7;

int32_t CompareNames(const YString& a, const YString& b) noexcept {
    return CompareTextNoCase(a, b);
}

// Place of a new name in a bucket: before the first entry that is not less
// than it; a scan for small buckets, bisection for larger ones.
template <typename Bucket, typename KeyOf>
int32_t NamePosition(const Bucket& bucket, const YString& name, KeyOf keyOf) {
    int32_t n = bucket.Count();
    if (n > kLinearScanLimit) {
        if (CompareNames(keyOf(bucket[n - 1]), name) <= 0) return n;
        int32_t low = 0;
        int32_t high = n - 1; // the key at high is greater than name
        while (low < high) {
            int32_t mid = low + (high - low) / 2;
            if (CompareNames(keyOf(bucket[mid]), name) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    int32_t index = 0;
    while (index < n && CompareNames(keyOf(bucket[index]), name) < 0) index++;
    return index;
}

template <typename Bucket, typename KeyOf>
int32_t FindName(const Bucket& bucket, int32_t first, int32_t last, const YString& name,
                 KeyOf keyOf) noexcept {
    first = std::max(first, int32_t(0));
    last = std::min(last, bucket.Count() - 1);
    while (first <= last) {
        int32_t mid = first + (last - first) / 2;
        int32_t order = CompareNames(keyOf(bucket[mid]), name);
        if (order == 0) return mid;
        if (order < 0)
            first = mid + 1;
        else
            last = mid - 1;
    }
    return -1;
}

// Makes the 32-bucket table if there is none; moved buckets that use their
// inline places are re-pointed by their move.
template <typename Table> void MakeTable(Table& buckets, int32_t& mask, int32_t bucketCount) {
    if (buckets.Count() > 0) return;
    mask = bucketCount - 1;
    if (buckets.Capacity() < bucketCount) buckets.SetCapacity(bucketCount);
    while (buckets.Count() < bucketCount) buckets.Add();
}

const YString& EntryName(const YNamedObject& entry) noexcept {
    return entry.name;
}
const YString& PairKey(const YStringPair& pair) noexcept {
    return pair.key;
}

} // namespace YStringHashMapDetail

// ---- YStringHashMapCore

int32_t YStringHashMapCore::FindInBucket(const Bucket& bucket, int32_t first, int32_t last,
                                         const YString& name) noexcept {
    return YStringHashMapDetail::FindName(bucket, first, last, name, YStringHashMapDetail::EntryName);
}

int32_t YStringHashMapCore::InsertInBucket(Bucket& bucket, const YString& name, void* object) {
    return bucket.InsertAt(YStringHashMapDetail::NamePosition(bucket, name, YStringHashMapDetail::EntryName),
                           YNamedObject{name, object});
}

void* YStringHashMapCore::FindObject(const YString& name) const noexcept {
    if (buckets.Count() <= 0) return nullptr;
    const Bucket& bucket = buckets[int32_t(YNameHash(name) & uint32_t(mask))];
    int32_t index = FindInBucket(bucket, 0, bucket.Count() - 1, name);
    return index < 0 ? nullptr : bucket[index].object;
}

void YStringHashMapCore::SetObject(const YString& name, void* object) {
    YStringHashMapDetail::MakeTable(buckets, mask, kBucketCount);
    InsertInBucket(buckets[int32_t(YNameHash(name) & uint32_t(mask))], name, object);
    entryCount++;
}

void YStringHashMapCore::Remove(const YString& name) {
    if (buckets.Count() <= 0) return;
    Bucket& bucket = buckets[int32_t(YNameHash(name) & uint32_t(mask))];
    int32_t index = FindInBucket(bucket, 0, bucket.Count() - 1, name);
    if (index < 0) return;
    void* object = bucket[index].object;
    bucket.RemoveAt(index, true);
    if (object != nullptr) deleter(object);
    entryCount--;
}

void YStringHashMapCore::Clear(bool, bool freeTable) noexcept {
    ClearEntries(true, freeTable);
}

void YStringHashMapCore::ClearEntries(bool forgetOnly, bool freeTable) noexcept {
    if (!forgetOnly)
        for (Bucket& bucket : buckets)
            for (YNamedObject& entry : bucket) {
                if (entry.object != nullptr) deleter(entry.object);
                entry.object = nullptr;
            }
    if (freeTable)
        buckets.Free();
    else
        buckets.RemoveAll();
    entryCount = 0;
}

// ---- YStringHashMap2

YString* YStringHashMap2::Find(const YString& name) noexcept {
    return const_cast<YString*>(static_cast<const YStringHashMap2*>(this)->Find(name));
}

const YString* YStringHashMap2::Find(const YString& name) const noexcept {
    if (buckets.Count() <= 0) return nullptr;
    const YStringPairArray& bucket = buckets[int32_t(YNameHash(name) & uint32_t(mask))];
    int32_t index =
        YStringHashMapDetail::FindName(bucket, 0, bucket.Count() - 1, name, YStringHashMapDetail::PairKey);
    return index < 0 ? nullptr : &bucket[index].value;
}

void YStringHashMap2::Set(const YString& name, const YString& text) {
    YStringHashMapDetail::MakeTable(buckets, mask, kBucketCount);
    buckets[int32_t(YNameHash(name) & uint32_t(mask))].AddSorted(YStringPair{name, text});
    entryCount++;
}

void YStringHashMap2::Clear(bool, bool freeTable) noexcept {
    if (freeTable)
        buckets.Free();
    else
        buckets.RemoveAll();
    entryCount = 0;
}

// ---- YInt64HashMapCore

void YInt64HashMapCore::Init(int32_t n) {
    n = std::max(n, int32_t(0));
    int32_t newCount = n <= 2 ? n : int32_t(std::bit_ceil(uint32_t(n)));
    int32_t oldCount = buckets.Count();
    if (newCount < oldCount) {
        for (int32_t b = newCount; b < oldCount; b++) {
            for (YInt64Entry& entry : buckets[b])
                if (entry.object != nullptr) deleter(entry.object);
            entryCount -= buckets[b].Count();
        }
        buckets.SetCapacity(newCount);
    } else if (newCount > oldCount) {
        buckets.SetCapacity(newCount);
        while (buckets.Count() < newCount) buckets.Add();
    }
    mask = newCount - 1;
    if (newCount <= oldCount) return;
    // A larger mask sends some keys of each old bucket to a new one; they
    // leave in key order and so arrive sorted.
    for (int32_t b = 0; b < oldCount; b++) {
        Bucket& bucket = buckets[b];
        int32_t kept = 0;
        for (int32_t i = 0; i < bucket.Count(); i++) {
            int32_t target = BucketOf(bucket[i].key);
            if (target == b)
                bucket[kept++] = bucket[i];
            else
                buckets[target].Add(bucket[i]);
        }
        while (bucket.Count() > kept) bucket.RemoveAt(bucket.Count() - 1, false);
        bucket.Shrink();
    }
}

int32_t YInt64HashMapCore::InsertObjectInBucket(int64_t key, void* object) {
    if (buckets.Count() <= 0) Init(32);
    Bucket& bucket = buckets[BucketOf(key)];
    int32_t n = bucket.Count();
    int32_t index;
    if (n <= YStringHashMapDetail::kLinearScanLimit) {
        index = 0;
        while (index < n && bucket[index].key < key) index++;
    } else if (key >= bucket[n - 1].key) {
        index = n;
    } else if (key <= bucket[0].key) {
        index = 0;
    } else {
        // bucket[low].key < key < bucket[high].key
        int32_t low = 0;
        int32_t high = n - 1;
        index = -1;
        while (high - low > 1) {
            int32_t mid = low + (high - low) / 2;
            if (bucket[mid].key == key) {
                index = mid;
                break;
            }
            if (bucket[mid].key < key)
                low = mid;
            else
                high = mid;
        }
        if (index < 0) index = high;
    }
    return bucket.InsertAt(index, YInt64Entry{key, object});
}

void YInt64HashMapCore::InsertObject(int64_t key, void* object) {
    InsertObjectInBucket(key, object);
    entryCount++;
}

void* YInt64HashMapCore::FindObject(int64_t key) const noexcept {
    if (buckets.Count() <= 0) return nullptr;
    const Bucket& bucket = buckets[BucketOf(key)];
    int32_t first = 0;
    int32_t last = bucket.Count() - 1;
    while (first <= last) {
        int32_t mid = first + (last - first) / 2;
        if (bucket[mid].key == key) return bucket[mid].object;
        if (bucket[mid].key < key)
            first = mid + 1;
        else
            last = mid - 1;
    }
    return nullptr;
}

void YInt64HashMapCore::Clear(bool forgetOnly, bool freeBuckets) noexcept {
    if (!forgetOnly)
        for (Bucket& bucket : buckets)
            for (YInt64Entry& entry : bucket) {
                if (entry.object != nullptr) deleter(entry.object);
                entry.object = nullptr;
            }
    if (freeBuckets)
        buckets.Free();
    else
        buckets.RemoveAll();
    mask = -1;
    entryCount = 0;
}
