#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "plugin/core/YParameterRamps.h"

class YAudioPluginBase;

// The parameter ramps of a plug-in and the values on their way to them: the
// ramp store, the host values that found a lock busy (kept per row for the
// next block), the scheduling of host, editor and controller values as ramp
// points, and the three interpolation steps around each chunk of a block.
// Threads: SetParameterFromHost on the host's parameter thread (the audio
// thread for VST3), never waiting; SetParameterEdited on the UI or the audio
// thread, waiting for the ramp lock; ApplyPendingHostValues and the
// interpolation steps on the audio thread, with the ramp lock held shared
// for the latter; the rest on the UI thread.
class YPluginRamps {
public:
    explicit YPluginRamps(YAudioPluginBase& plugin);
    YPluginRamps(const YPluginRamps&) = delete;
    YPluginRamps& operator=(const YPluginRamps&) = delete;
    ~YPluginRamps();

    // --- Values ---
    // A host value for row index, normalized, due offset host samples into
    // the block. Never waits: a value that finds a lock busy is kept as the
    // row's latest value and applied at the start of the next block.
    void SetParameterFromHost(int32_t offset, int32_t index, double value);
    // Host values set outside the blocks (a VST3 controller's, which only
    // a block would deliver), applied now as points at offset 0, after the
    // values kept from busy blocks: a state saved next holds every value the
    // host set, whether or not a block ran. UI thread; with anything to
    // apply it waits for the locks that a running block holds.
    void SetParametersFromHostNow(const std::pair<int32_t, double>* values, size_t count);
    // Schedules a value at offset (host samples) under the ramp lock, waiting.
    void SetParameterEdited(int32_t offset, int32_t index, double value);
    // Applies the kept host values; the block entry calls it before a block,
    // SetParametersFromHostNow within the locks it holds. Takes the locks
    // without waiting.
    void ApplyPendingHostValues();
    bool HasPendingHostValues() const noexcept { return hostValuesPending.load(std::memory_order_acquire); }
    // The offset of edited values: 20 ms at the processing rate, set up with it.
    int32_t GetEditRampLength() const noexcept { return editRampLength; }
    void SetEditRampLength(int32_t samples) noexcept { editRampLength = samples; }

    // --- The interpolation steps of the sub-block driver ---
    int32_t InterpolationPrepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock);
    int32_t InterpolationProcess(int32_t subBlockLength, int32_t limit);
    void InterpolationFinish();

    // --- The store ---
    // Both take the ramp lock, waiting.
    void ClearRamps();
    void RemoveRamp(int32_t index);
    // Records for a table of count rows, under the ramp lock. UI thread.
    void Reserve(int32_t count);
    // Records for the rows whose ramps the audio thread may start, and for
    // the modules' rows among a top-level plug-in's host rows in the
    // modules' stores. UI thread.
    void ReserveForHostRows();
    // Slots for the host values of count rows; they only grow. UI thread.
    void ResizePendingHostValues(int32_t count);
    void ClearPendingHostValues() noexcept;
    const YParameterRamps& GetStore() const noexcept { return store; }

private:
    // Host values that found a lock busy: the latest value per row (a NaN
    // bit pattern marks an empty slot). Slot arrays only grow; replaced
    // arrays stay alive until destruction so that a writer never touches
    // freed memory.
    struct PendingValues {
        explicit PendingValues(int32_t count);
        int32_t count;
        std::unique_ptr<std::atomic<uint64_t>[]> slots;
    };

    // SetParameterFromHost behind its locks; false when the ramp lock was busy.
    bool ApplyHostValueLocked(int32_t offset, int32_t index, double value);
    // SetParameterEdited with the ramp lock held.
    void SetParameterEditedLocked(int32_t offset, int32_t index, double value);
    void KeepPendingHostValue(int32_t index, double value) noexcept;
    // The rows whose ramps the audio thread may start: host values reach
    // only the host-visible rows of a plug-in behind a host interface, and a
    // child's through its top-level plug-in; without either, any.
    int32_t CountRampRows() const noexcept;

    YAudioPluginBase& plugin;
    YParameterRamps store;
    std::atomic<PendingValues*> pendingValues{nullptr};
    std::vector<std::unique_ptr<PendingValues>> pendingValueArrays;
    std::atomic<bool> hostValuesPending{false};
    int32_t editRampLength = 0;
};
