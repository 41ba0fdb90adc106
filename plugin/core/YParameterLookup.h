#pragma once
#include "core/YArray.h"
#include "core/YString.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Lookups of the host parameter table: rows by their registered 8-bit name
// and by a 64-bit key (a parameter's address), the word splitting that the
// name resolver compares names with, and the process-wide defaults of the
// plug-in core.
// Threads: the tables and the word cache have no lock; the plug-in that owns
// them fills and reads them on the UI thread or the thread of a state load.

// One row of the name table: the row's registered name (not owned; it lives
// in the plug-in's id-name store), its name hash and the row index.
struct YParameterNameEntry {
    const char* name;
    uint32_t hash;
    int32_t index;
};

// A bucket of the name table, ordered by byte-wise comparison of the names.
class YParameterNameBucket : public YInlineArray<YParameterNameEntry, 4> {
public:
    // Puts the entry at its ordered place (before an equal name while the
    // bucket holds seven entries or fewer, after the last when it is not
    // smaller than the last of a larger bucket); returns the place.
    int32_t Insert(const YParameterNameEntry& entry);
    // The place of an entry whose name equals name byte for byte, or -1.
    int32_t Find(const char* name) const noexcept;
};

// One row of the key table.
struct YParameterKeyEntry {
    int64_t key;
    int32_t index;
};

// A bucket of the key table, ordered by signed key.
class YParameterKeyBucket : public YInlineArray<YParameterKeyEntry, 4> {
public:
    // The same ordered insertion as the name bucket.
    int32_t Insert(const YParameterKeyEntry& entry);
    int32_t Find(int64_t key) const noexcept;
};

// Registered name -> row index. Built by the first lookup that finds it empty
// (Init with the row count, then Insert for every row); names compare byte
// for byte, so a lookup that differs in letter case misses.
class YParameterNameTable {
public:
    bool IsEmpty() const noexcept { return entryCount == 0; }
    int32_t Count() const noexcept { return entryCount; }
    int32_t BucketCount() const noexcept { return bucketCount; }
    int32_t Capacity() const noexcept { return buckets.Capacity(); }
    const YParameterNameBucket& GetBucket(int32_t index) const noexcept { return buckets[index]; }

    // Empties the table and makes rowCount buckets, rounded up to a power of
    // two (1 and 2 stay as they are; 0 makes none).
    void Init(int32_t rowCount);
    // Grows the bucket array to hold bucketCount buckets (rounded up to a
    // power of two above 2) when that exceeds its capacity.
    void Reserve(int32_t bucketCount);
    // Sets the capacity to the bucket count (above 2: the next power of two).
    void ShrinkToFit();
    // Adds a row; a table without buckets first gets 32. The name must stay
    // valid while the table holds it.
    void Insert(const char* name, int32_t index);
    // The row index of name, or null. The wide form converts the name to 8
    // bits with accented letters folded to their base letters first.
    const int32_t* Find(const char* name) const noexcept;
    const int32_t* Find(const YString& name) const;
    // Empties the table and releases its storage.
    void Clear() noexcept;

    static uint32_t Hash(const char* name) noexcept;

private:
    YArray<YParameterNameBucket> buckets;
    int32_t bucketCount = 0;
    int32_t entryCount = 0;
};

// 64-bit key -> row index, in one array of slots (a power of two, at most
// three quarters full) probed from (k ^ (k >> 7)) & mask over the key's low
// 32 bits onwards: 16 bytes a slot, none per row beyond it. A key inserted
// again names its latest row.
class YParameterKeyTable {
public:
    bool IsEmpty() const noexcept { return entryCount == 0; }
    int32_t Count() const noexcept { return entryCount; }
    int32_t SlotCount() const noexcept { return int32_t(slots.size()); }

    // Empties the table and makes room for rowCount rows (0 makes none).
    void Init(int32_t rowCount);
    // Adds a row; a table without room first gets 64 slots, a full one twice
    // its slots.
    void Insert(int64_t key, int32_t index);
    // The row index of key, or -1.
    int32_t Find(int64_t key) const noexcept;
    // Empties the table and releases its storage.
    void Clear() noexcept;

    static int64_t KeyOf(const void* object) noexcept { return int64_t(reinterpret_cast<uintptr_t>(object)); }

private:
    struct Slot {
        int64_t key = 0;
        // -1: empty.
        int32_t index = -1;
    };
    size_t SlotOf(int64_t key) const noexcept;
    void MakeSlots(size_t count);

    std::vector<Slot> slots;
    int32_t entryCount = 0;
};

// First position at or after start where needle occurs, unit by unit and
// case-sensitive; -1 when start lies beyond the text or there is none.
int32_t FindText(const YString& text, const YString& needle, int32_t start) noexcept;
// Last position at or before from (and no later than the text's length minus
// the needle's) where needle occurs; -1 when there is none.
int32_t FindLastText(const YString& text, const YString& needle, int32_t from) noexcept;

// Appends the words of text to words: a word is a run of ASCII letters and
// digits. With joinNumbers, a following run of digits only that is not
// directly followed by a letter joins the word after one space ("Band 1").
void SplitIntoWords(const YString& text, YStringArray& words, bool joinNumbers);
void SplitIntoWords(const char* text, YStringArray& words, bool joinNumbers);

// Number of pairs (a, b), a from first and b from second, that are equal once
// accented letters are folded to their base letters; letter case counts.
int32_t CountCommonWords(const YStringArray& first, const YStringArray& second) noexcept;

// A list of word lists (one per table row for the resolver's cache, one per
// naming level for automation targets).
class YStringListArray : public YArray<YStringArray> {
public:
    YStringArray& AddList() { return Add(); }
    // Cuts the list to count lists. Removed lists are destroyed; with keep
    // the storage stays for the next fill, else it shrinks.
    void Truncate(int32_t count, bool keep);
};

// Word lists of the host table's id names, '(' and ')' read as spaces and
// numbers joined; one list per row in table order. Filled by the first
// similarity search after the table was cleared; emptied with the table.
class YParameterWordCache {
public:
    bool IsEmpty() const noexcept { return lists.IsEmpty(); }
    int32_t Count() const noexcept { return lists.Count(); }
    const YStringArray& operator[](int32_t row) const noexcept { return lists[row]; }
    // Appends the words of the next row's id name.
    void Add(const YString& idName);
    void Clear() noexcept { lists.Truncate(0, false); }

    // The name as the cache and the resolver compare it: '(' and ')' become spaces.
    static void SplitName(YString name, YStringArray& words);

private:
    YStringListArray lists;
};

// Record of a plug-in that is not attached to a host interface; an attached
// plug-in uses its interface's record, whose first text is the host's name.
struct YHostInformationTexts {
    YString texts[5];
};

// The modulation context that every plug-in points to from construction.
struct YDefaultModulationContext {
    // Handed to the modulation objects that embedded modules create.
    void* owner = nullptr;
    // While 0 no parameter modulation is active.
    uint8_t active = 0;
    // A parameter's random drift is 2 x amount x scale x a random value.
    double analogDriftScale = 0.5;
    // Read by the modulation processing as 4 x value - 1.
    double furtherValue = 0.0;
};

// Process-wide data of the plug-in core, made when the library loads and
// released when it unloads.
namespace YPluginStatics {
// While above 0 no plug-in of the process records undo steps; raised while an
// undo record is applied. Any thread.
std::atomic<int32_t>& UndoSuspensionCounter() noexcept;
const YHostInformationTexts& DefaultHostInformation() noexcept;
// Nobody writes into it; plug-ins keep a pointer to it.
const YDefaultModulationContext& DefaultModulationContext() noexcept;
} // namespace YPluginStatics
