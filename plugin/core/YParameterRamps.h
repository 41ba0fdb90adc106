#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class YHostParameterLookup;

// The pending ramp points of one parameter: the sub-block driver moves the
// parameter's current value along them sub-block by sub-block. Point 0 is the last
// point passed or reached, point 1 the next one; positions ascend and are
// samples on the processing timeline relative to the start of the coming
// sub-block.
struct YParameterRamp {
    static constexpr int32_t kMaxPoints = 64;
    struct Point {
        int32_t position = 0;
        double value = 0;
    };

    // The normalized value at position 0, clamped to 0..1.
    double ValueAtZero() const noexcept;
    // Where the driver must cut the block for this ramp.
    int32_t NextCut() const noexcept {
        return points[0].position > 0 ? points[0].position : points[1].position;
    }

    YParameterRamp* previous = nullptr;
    YParameterRamp* next = nullptr;
    // Row of the plug-in's host parameter table.
    int32_t index = -1;
    Point points[kMaxPoints];
    int8_t count = 0;
    bool fineStep = false;
};

// The ramp store of a plug-in: the active ramps and a free pool of records.
// The pool is sized while the plug-in is set up for the ramps the audio
// thread can start (one per row a host reaches), so that scheduling and
// interpolating there never allocate; a ramp scheduled off the audio thread
// (an edit) that finds the pool empty makes a new record.
// Threads: the interpolation steps run on the audio thread with the ramp lock
// held shared; scheduling runs with the ramp lock held exclusively; Reserve
// and Clear run with it held exclusively (or on the only shared holder).
class YParameterRamps {
public:
    // The position of a point that falls at the end of the block being built.
    static constexpr int32_t kEndOfBlock = 2147483647;

    explicit YParameterRamps(const YHostParameterLookup& table);
    YParameterRamps(const YParameterRamps&) = delete;
    YParameterRamps& operator=(const YParameterRamps&) = delete;
    ~YParameterRamps();

    // Makes sure that at least count records exist (one per row that may
    // ramp at once is enough: a parameter has at most one ramp). UI thread.
    void Reserve(int32_t count);

    // Inserts a point for host-table row index (ScheduleAutomationEvent).
    // When no record is free on the audio thread the value is applied at
    // once instead of being lost; returns false then.
    bool Schedule(int32_t position, int32_t index, double value);
    // Marks that a point with the end-of-block position is pending.
    void MarkEndOfBlock() noexcept { endOfBlock = true; }

    // The three interpolation steps of a block. flush applies every ramp's
    // last value at once and empties the store; allFine steps every ramp at
    // fineSubBlock, not only those of fine-step parameters.
    int32_t Prepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock, bool flush,
                    bool allFine = false);
    int32_t Process(int32_t subBlockLength, int32_t limit);
    void Finish();

    // The smallest next cut of the active ramps, at most limit.
    int32_t LimitToCuts(int32_t limit) const noexcept;
    // Returns every record to the pool; the parameters keep their values.
    void Clear() noexcept;
    // Drops the ramp of one row.
    void Remove(int32_t index) noexcept;

    const YParameterRamp* Find(int32_t index) const noexcept;
    int32_t GetActiveCount() const noexcept { return active.count; }
    // No ramp and no end-of-block point pending: the three steps would
    // change nothing.
    bool IsIdle() const noexcept { return !active.head && !endOfBlock; }
    int32_t GetFreeCount() const noexcept { return free.count; }
    // While a sub-block is processed, the samples of the block that follow it.
    int32_t GetSamplesAfterSubBlock() const noexcept { return samplesAfterSubBlock; }

private:
    // A doubly linked list of records: the active ramps or the free pool.
    struct List {
        YParameterRamp* head = nullptr;
        int32_t count = 0;
        void PushFront(YParameterRamp* ramp) noexcept;
        void Unlink(YParameterRamp* ramp) noexcept;
        YParameterRamp* PopFront() noexcept;
    };

    void SetParameter(const YParameterRamp& ramp, double value) const;
    // A new record for the free pool.
    void AddRecord();
    // Moves an active ramp back to the pool.
    void Release(YParameterRamp* ramp) noexcept;

    const YHostParameterLookup& table;
    std::vector<std::unique_ptr<YParameterRamp>> records;
    List active;
    List free;
    bool endOfBlock = false;
    int32_t samplesAfterSubBlock = 0;
};
