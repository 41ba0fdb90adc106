/*
 * Finds parameters by name or by numeric key, and splits and compares names by their words. The
 * name table hashes a name to a bucket whose entries stay sorted, so a lookup hashes once and then
 * bisects. The key table is a single array with linear probing that grows before it is more than
 * three quarters full. Both choose a place by masking, so their sizes must be powers of two. The
 * word functions cut text into ASCII letter and digit runs, which the word cache stores as one
 * list per name.
 */
#include "plugin/core/YParameterLookup.h"

#include "core/YBuffer.h"
#include "core/YHashedString.h"

#include <bit>
#include <cstring>

namespace YParameterLookupDetail {

// A bucket gets its first 32 places when a row is added to a table without buckets.
constexpr int32_t kFirstBucketCount = 32;
// Up to this many entries a bucket is walked; above it the place is bisected.
constexpr int32_t kLinearInsertLimit = 7;

// Rounds up to a power of two, as the bucket mask requires: 5 gives 8 and 100 gives 128. Values up
// to 2 are returned as they are, so 0 still means no buckets.
int32_t RoundedBucketCount(int32_t n) noexcept {
    return n <= 2 ? n : int32_t(std::bit_ceil(uint32_t(n)));
}

int32_t CompareNames(const YParameterNameEntry& a, const YParameterNameEntry& b) noexcept {
    return std::strcmp(a.name, b.name);
}

int32_t CompareKeys(const YParameterKeyEntry& a, const YParameterKeyEntry& b) noexcept {
    return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
}

// Finds the place that keeps the bucket sorted and inserts there. In a longer bucket an entry that
// sorts at or after the last one is appended without a search. Equal entries are all kept, in no
// promised order among themselves.
template <typename Bucket, typename Entry, typename Compare>
int32_t InsertOrdered(Bucket& bucket, const Entry& entry, Compare compare) {
    const int32_t n = bucket.Count();
    int32_t place = n;
    if (n <= kLinearInsertLimit) {
        for (int32_t i = 0; i < n; ++i)
            if (compare(bucket[i], entry) >= 0) {
                place = i;
                break;
            }
    } else if (compare(entry, bucket[n - 1]) < 0) {
        int32_t low = 0, high = n - 1;
        // Marks that no equal entry has been met, in which case the place is taken from low after
        // the loop.
        place = -1;
        while (low <= high) {
            const int32_t middle = (low + high) / 2;
            const int32_t order = compare(bucket[middle], entry);
            if (order == 0) {
                place = middle;
                break;
            }
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        // Here low is the first entry that sorts after the new one. For 10, 20 .. 80 and a new 35,
        // the middles 40, 20 and 30 are tried and low ends at 3, just before 40.
        if (place < 0) place = low;
    }
    return bucket.InsertAt(place, entry);
}

// The order passed in must agree with the one used for inserting, or the bisection misses entries.
// Among equal entries it returns whichever it meets first; -1 means none.
template <typename Bucket, typename Order> int32_t FindOrdered(const Bucket& bucket, Order orderOf) noexcept {
    int32_t low = 0, high = bucket.Count() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int32_t order = orderOf(bucket[middle]);
        if (order == 0) return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

template <typename Buckets> void MakeBuckets(Buckets& buckets, int32_t count) {
    buckets.Free();
    if (count <= 0) return;
    buckets.SetCapacity(count);
    // The buckets must really be added, since capacity alone would leave nothing for the masked
    // index to reach.
    for (int32_t i = 0; i < count; ++i) buckets.Add();
}

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}
// Only ASCII letters count, so an accented letter separates words: "Höhe" splits into "H" and
// "he".
bool IsLetter(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsWordCharacter(char16_t c) noexcept {
    return IsDigit(c) || IsLetter(c);
}

// The splitting over any unit type; at(i) gives unit i or 0 at the end.
template <typename At> void SplitUnits(int32_t length, At at, YStringArray& words, bool joinNumbers) {
    std::u16string word;
    int32_t i = 0;
    auto skipSeparators = [&](int32_t from) {
        while (from < length && !IsWordCharacter(at(from))) ++from;
        return from;
    };
    while (true) {
        i = skipSeparators(i);
        if (i >= length) return;
        word.clear();
        while (i < length && IsWordCharacter(at(i))) word.push_back(at(i++));
        // Following numbers are added to the word with one space each, whatever separated them.
        // "Gain 12 dB" gives "Gain 12" and "dB", while "Band 3a" gives "Band" and "3a" because a
        // letter touches the digit.
        while (joinNumbers) {
            const int32_t next = skipSeparators(i);
            int32_t end = next;
            while (end < length && IsDigit(at(end))) ++end;
            // Only a run of digits that ends at a separator or the end joins.
            if (end == next || (end < length && IsLetter(at(end)))) break;
            word.push_back(u' ');
            for (int32_t k = next; k < end; ++k) word.push_back(at(k));
            i = end;
        }
        words.Add(YString(std::u16string_view(word)));
    }
}

} // namespace YParameterLookupDetail

int32_t YParameterNameBucket::Insert(const YParameterNameEntry& entry) {
    return YParameterLookupDetail::InsertOrdered(*this, entry, YParameterLookupDetail::CompareNames);
}

int32_t YParameterNameBucket::Find(const char* name) const noexcept {
    return YParameterLookupDetail::FindOrdered(
        *this, [name](const YParameterNameEntry& e) { return std::strcmp(e.name, name); });
}

int32_t YParameterKeyBucket::Insert(const YParameterKeyEntry& entry) {
    return YParameterLookupDetail::InsertOrdered(*this, entry, YParameterLookupDetail::CompareKeys);
}

int32_t YParameterKeyBucket::Find(int64_t key) const noexcept {
    return YParameterLookupDetail::FindOrdered(*this, [key](const YParameterKeyEntry& e) {
        return e.key < key ? -1 : e.key > key ? 1 : 0;
    });
}

uint32_t YParameterNameTable::Hash(const char* name) noexcept {
    return YNameHash(name, int32_t(std::strlen(name)));
}

// With a count of 0 no buckets are made, and the first Insert creates them.
void YParameterNameTable::Init(int32_t rowCount) {
    Clear();
    bucketCount = YParameterLookupDetail::RoundedBucketCount(rowCount);
    YParameterLookupDetail::MakeBuckets(buckets, bucketCount);
}

// Changes capacity only; bucketCount stays, so names already stored are still found under the same
// mask.
void YParameterNameTable::Reserve(int32_t count) {
    const int32_t wanted = YParameterLookupDetail::RoundedBucketCount(count);
    if (wanted > buckets.Capacity()) buckets.SetCapacity(wanted);
}

void YParameterNameTable::ShrinkToFit() {
    buckets.SetCapacity(YParameterLookupDetail::RoundedBucketCount(buckets.Count()));
}

void YParameterNameTable::Insert(const char* name, int32_t index) {
    if (bucketCount == 0) {
        bucketCount = YParameterLookupDetail::kFirstBucketCount;
        YParameterLookupDetail::MakeBuckets(buckets, bucketCount);
    }
    const uint32_t hash = Hash(name);
    // The mask keeps the low bits of the hash: 77 with 32 buckets goes to bucket 13. The bucket
    // count does not grow with the rows, so a table started without a good count gets longer
    // buckets. A repeated name is added again and counted again.
    buckets[int32_t(hash & uint32_t(bucketCount - 1))].Insert({name, hash, index});
    ++entryCount;
}

const int32_t* YParameterNameTable::Find(const char* name) const noexcept {
    if (bucketCount == 0 || name == nullptr) return nullptr;
    const YParameterNameBucket& bucket = buckets[int32_t(Hash(name) & uint32_t(bucketCount - 1))];
    const int32_t place = bucket.Find(name);
    // The pointer leads into the bucket's own storage, so use it before the table is changed or
    // cleared.
    return place < 0 ? nullptr : &bucket[place].index;
}

const int32_t* YParameterNameTable::Find(const YString& name) const {
    if (bucketCount == 0) return nullptr;
    const YBuffer bytes = ToAnsiBuffer(name, true);
    // The converted bytes are needed only during the search; the result points into the table, not
    // into them.
    return Find(reinterpret_cast<const char*>(bytes.GetData()));
}

void YParameterNameTable::Clear() noexcept {
    buckets.Free();
    bucketCount = 0;
    entryCount = 0;
}

// Mixes higher bits into the lowest ones before masking: key 300 gives 300 ^ 2 = 302, which is
// slot 46 of 64. The upper 32 bits of the key are not used here, so keys that differ only there
// share a slot and are told apart by the full comparison.
size_t YParameterKeyTable::SlotOf(int64_t key) const noexcept {
    const uint32_t low = uint32_t(uint64_t(key));
    return size_t(low ^ (low >> 7)) & (slots.size() - 1);
}

// The count must be a power of two with room for the old entries. Each one is inserted anew
// because its slot depends on the table size, and entryCount starts from 0 because Insert counts
// them again.
void YParameterKeyTable::MakeSlots(size_t count) {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(count, Slot{});
    entryCount = 0;
    for (const Slot& slot : old)
        if (slot.index >= 0) Insert(slot.key, slot.index);
}

void YParameterKeyTable::Init(int32_t rowCount) {
    Clear();
    // Adds about a third so that the expected rows fit without growth: 48 rows ask for 64 slots,
    // exactly three quarters full, and 100 rows ask for 134 and get 256.
    if (rowCount > 0) MakeSlots(std::bit_ceil(uint32_t(rowCount + (rowCount + 2) / 3)));
}

void YParameterKeyTable::Insert(int64_t key, int32_t index) {
    // Growth comes before the search, so the probe below always meets an empty slot. With 64
    // slots, an insert while 48 are in use doubles the table to 128, even if the key is already
    // there.
    if (slots.empty())
        MakeSlots(64);
    else if (size_t(entryCount + 1) * 4 > slots.size() * 3)
        MakeSlots(slots.size() * 2);
    // Taken after any growth, since the slot count may just have changed.
    const size_t mask = slots.size() - 1;
    for (size_t i = SlotOf(key);; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        // A negative index marks an empty slot, so stored indices must be 0 or more.
        if (slot.index < 0) {
            slot = {key, index};
            ++entryCount;
            return;
        }
        // A repeated key takes the new index and leaves the count alone, unlike the name table,
        // which keeps both entries.
        if (slot.key == key) {
            slot.index = index;
            return;
        }
    }
}

int32_t YParameterKeyTable::Find(int64_t key) const noexcept {
    if (slots.empty()) return -1;
    const size_t mask = slots.size() - 1;
    // At least a quarter of the slots are empty, so the walk ends.
    for (size_t i = SlotOf(key);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        // Insert would have used this empty slot, so the key cannot lie further along.
        if (slot.index < 0) return -1;
        if (slot.key == key) return slot.index;
    }
}

void YParameterKeyTable::Clear() noexcept {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Slot>().swap(slots);
    entryCount = 0;
}

// A negative start counts as 0, and one past the end finds nothing. An empty needle matches at
// start itself, even at the very end of the text.
int32_t FindText(const YString& text, const YString& needle, int32_t start) noexcept {
    const int32_t length = text.Length(), n = needle.Length();
    if (start > length) return -1;
    if (start < 0) start = 0;
    for (int32_t i = start; i + n <= length; ++i) {
        int32_t k = 0;
        while (k < n && text[i + k] == needle[k]) ++k;
        if (k == n) return i;
    }
    return -1;
}

// Searches backwards, with from as the last position where a match may begin. For "ab" in "abab",
// 3 is lowered to 2 and matches there, while 1 gives 0. A needle longer than the text starts the
// loop below 0 and returns -1.
int32_t FindLastText(const YString& text, const YString& needle, int32_t from) noexcept {
    const int32_t n = needle.Length();
    for (int32_t i = std::min(from, text.Length() - n); i >= 0; --i) {
        int32_t k = 0;
        while (k < n && text[i + k] == needle[k]) ++k;
        if (k == n) return i;
    }
    return -1;
}

void SplitIntoWords(const YString& text, YStringArray& words, bool joinNumbers) {
    YParameterLookupDetail::SplitUnits(
        text.Length(), [&text](int32_t i) { return text.At(i); }, words, joinNumbers);
}

void SplitIntoWords(const char* text, YStringArray& words, bool joinNumbers) {
    if (text == nullptr) return;
    // The cast through uint8_t keeps bytes above 127 from being sign-extended; they then act as
    // separators.
    YParameterLookupDetail::SplitUnits(
        int32_t(std::strlen(text)), [text](int32_t i) { return char16_t(uint8_t(text[i])); }, words,
        joinNumbers);
}

// Counts matching pairs, not distinct words: a word that appears twice in both lists adds 4.
int32_t CountCommonWords(const YStringArray& first, const YStringArray& second) noexcept {
    auto equalFolded = [](const YString& a, const YString& b) {
        if (a.Length() != b.Length()) return false;
        for (int32_t i = 0; i < a.Length(); ++i)
            if (FoldAccent(a[i]) != FoldAccent(b[i])) return false;
        return true;
    };
    int32_t common = 0;
    for (const YString& a : first)
        for (const YString& b : second)
            if (equalFolded(a, b)) ++common;
    return common;
}

// A negative count empties the list. The flag does not affect which entries go, only whether
// Shrink follows.
void YStringListArray::Truncate(int32_t count, bool keep) {
    DropFrom(std::max(count, int32_t(0)));
    if (!keep) Shrink();
}

// The name is taken by value because its parentheses are overwritten. "Freq (Band 2)" becomes
// "Freq" and "Band 2".
void YParameterWordCache::SplitName(YString name, YStringArray& words) {
    name.ReplaceChar(u'(', u' ');
    name.ReplaceChar(u')', u' ');
    SplitIntoWords(name, words, true);
}

// A list is added even when the name holds no words, so list positions keep matching the order of
// the Add calls.
void YParameterWordCache::Add(const YString& idName) {
    SplitName(idName, lists.AddList());
}

namespace YPluginStatics {

// Made in this order when the library loads, released in reverse when it unloads.
namespace {
std::atomic<int32_t> undoSuspensionCounter{0};
const YHostInformationTexts defaultHostInformation{};
const YDefaultModulationContext defaultModulationContext{};
} // namespace

// Returned by reference, so all callers change the one shared counter.
std::atomic<int32_t>& UndoSuspensionCounter() noexcept {
    return undoSuspensionCounter;
}
const YHostInformationTexts& DefaultHostInformation() noexcept {
    return defaultHostInformation;
}
const YDefaultModulationContext& DefaultModulationContext() noexcept {
    return defaultModulationContext;
}

} // namespace YPluginStatics
