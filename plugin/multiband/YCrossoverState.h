#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFloatArray.h"
#include "kernels/YBiquad.h"

// The filter memories of one chain: one state per section.
struct YCrossoverSectionStates {
    YBiquadState sections[5];
};

// One channel's analog crossover memories: 4 n n chain states for n bands,
// laid out in rows of n (band w owns rows 4w to 4w + 3), and a scratch
// buffer that carries the channel's all-passed or high-passed signal from
// one band to the next within a block.
// Threads: sized on the set-up path (SetBandCount allocates only above
// kInsideRecords, ReserveScratch always may); used on the audio thread.
class YCrossoverState {
public:
    // Room for six bands without heap storage.
    static constexpr int32_t kInsideRecords = 144;

    YCrossoverState() = default;
    YCrossoverState(const YCrossoverState&) = delete;
    YCrossoverState& operator=(const YCrossoverState&) = delete;

    // Lays the records out for n bands: a different n zeroes every record,
    // the same n keeps the running states.
    void SetBandCount(int32_t n);
    // Zeroes every record and forgets the layout (band count 0); frees the
    // heap records and the scratch.
    void Reset() noexcept;
    // Zeroes every record, keeping the layout and the storage.
    void Silence() noexcept;
    // Makes the scratch hold count samples (the longest block).
    void ReserveScratch(int32_t count);
    // Record i of the current layout.
    YCrossoverSectionStates& Record(int32_t i) noexcept { return records[i]; }

    int32_t BandCount() const noexcept { return bandCount; }
    int32_t RecordCount() const noexcept { return recordCount; }
    float* Scratch() noexcept { return scratch.Data(); }
    int32_t ScratchCapacity() const noexcept { return scratch.Count(); }

private:
    YCrossoverSectionStates inside[kInsideRecords];
    std::unique_ptr<YCrossoverSectionStates[]> heap;
    YCrossoverSectionStates* records = inside;
    int32_t recordCapacity = kInsideRecords;
    int32_t recordCount = 0;
    int32_t bandCount = 0;
    YFloatArray scratch;
};

// The per-channel analog states of a crossover.
class YCrossoverStateList {
public:
    // Appends empty states or, with truncate, deletes those beyond count.
    void SetCount(int32_t count, bool truncate = true);
    // Deletes every state and, when asked, frees the storage.
    void Clear(bool freeStorage = true);

    void Swap(YCrossoverStateList& other) noexcept { states.swap(other.states); }

    int32_t Count() const noexcept { return int32_t(states.size()); }
    YCrossoverState& operator[](int32_t i) noexcept { return *states[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<YCrossoverState>> states;
};
