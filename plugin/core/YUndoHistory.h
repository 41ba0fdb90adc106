#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/YArray.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YLock.h"

class YAutomatable;
struct YXMLStore;

// One host-table index with a normalized value.
struct YUndoEntry {
    int32_t index = 0;
    double value = 0;
};

// One step of a plug-in's undo history: either a snapshot of the plug-in's
// settings or a list of parameter values. The plug-in calls the history
// `YAudioPluginBase::UndoHistory` and its records `YAudioPluginBase::UndoRecord`.
// Threads: owned by the history; read and written under the history's lock.
class YUndoRecord {
public:
    static constexpr int32_t kSettingsSnapshot = 0;
    static constexpr int32_t kParameterValues = 1;

    explicit YUndoRecord(int32_t recordKind) : kind(recordKind) {}
    YUndoRecord(const YUndoRecord&) = delete;
    YUndoRecord& operator=(const YUndoRecord&) = delete;

    int32_t GetKind() const noexcept { return kind; }
    bool IsSnapshot() const noexcept { return kind == kSettingsSnapshot; }
    // The snapshot's tree, a root named "Undo"; empty for parameter values.
    YXMLItem& Settings() noexcept { return settings; }
    const YXMLItem& GetSettings() const noexcept { return settings; }
    // The parameter values in the order they were added.
    const YAlignedVector<YUndoEntry>& GetEntries() const noexcept { return entries; }
    void AddEntry(int32_t index, double value) { entries.Add(YUndoEntry{index, value}); }
    bool HasIndex(int32_t index) const noexcept;
    // A deep copy (kind, entries, settings tree).
    std::unique_ptr<YUndoRecord> Clone() const;

private:
    int32_t kind;
    YXMLItem settings{"Undo"};
    YAlignedVector<YUndoEntry> entries;
};

// The list of undo steps, oldest first, with the position that separates the
// undo steps from the redo steps: record position - 1 is the restore point of
// the current state, records from position on are redo steps.
// Threads: no lock of its own; YPluginUndo serialises every use.
class YUndoHistory {
public:
    YUndoHistory() = default;
    YUndoHistory(const YUndoHistory&) = delete;
    YUndoHistory& operator=(const YUndoHistory&) = delete;

    int32_t GetCount() const noexcept { return records.Count(); }
    int32_t GetCapacity() const noexcept { return records.Capacity(); }
    int32_t GetPosition() const noexcept { return position; }
    YUndoRecord* GetRecord(int32_t index) const noexcept {
        return index >= 0 && index < records.Count() ? records[index] : nullptr;
    }
    YUndoRecord* GetLast() const noexcept { return GetRecord(records.Count() - 1); }
    // Record position - 1 when there is one.
    YUndoRecord* GetRestorePoint() const noexcept { return GetRecord(position - 1); }
    bool LastStepWasRedo() const noexcept { return lastStepWasRedo; }
    // When on, a record added right after a redo to the end replaces the
    // record that the redo applied, which is the current state.
    bool GetDropRedoTarget() const noexcept { return dropRedoTarget; }
    void SetDropRedoTarget(bool on) noexcept { dropRedoTarget = on; }

    // The states of the editor's undo and redo buttons.
    bool CanUndo() const noexcept { return position > 1 || (position == 1 && records.Count() == 1); }
    bool CanRedo() const noexcept { return position < records.Count(); }
    // Whether adding a record now first drops the restore point (the record
    // that holds the current state after an undo or a redo).
    bool AddingDropsRestorePoint() const noexcept;

    // Takes ownership of record. Drops the redo steps (and the restore point
    // after an undo or redo), then appends; with deduplicate, a snapshot equal
    // to the last snapshot is deleted instead. Keeps at most limit records
    // (at least one). Returns false when the record was deleted.
    bool AddRecord(YUndoRecord* record, bool deduplicate, int32_t limit);
    // One step back: the record to apply. Throws YException "Undo is not
    // available." when there is no earlier record.
    YUndoRecord& StepBack();
    // One step forward: the record to apply. Throws YException "Redo is not
    // available." at the end.
    YUndoRecord& StepForward();
    // Deletes every record unless keepRecords; freeStorage releases the
    // array. Position and flags stay.
    void Clear(bool keepRecords, bool freeStorage) noexcept;
    // Deletes the record at index unless keepRecord and closes the gap; shrink
    // fits the array to the count. Throws YException "Index out of range."
    // for an index outside 0 .. count - 1, changing nothing.
    void RemoveAt(int32_t index, bool keepRecord, bool shrink);
    // Deletes every record from max(index, 0) on unless keepRecords and fits
    // the array; an index beyond the count does nothing. (The core's clean-up
    // code calls it Truncate.)
    void TruncateFrom(int32_t index, bool keepRecords);
    // The reset after a host state load: no records, position 0, no redo mark.
    void Reset() noexcept;

private:
    YOwnedArray<YUndoRecord> records;
    int32_t position = 0;
    bool lastStepWasRedo = false;
    bool dropRedoTarget = false;
};

// A parameter change that the audio thread hands to the UI thread: the
// host-table index, its value before the change and the millisecond time.
struct YUndoChange {
    int32_t index = 0;
    double previous = 0;
    uint32_t time = 0;
};

// Lock-free single-producer single-consumer ring of parameter changes with a
// fixed capacity allocated at construction. A push into a full ring drops the
// change and counts it.
// Threads: Push on the audio thread (one producer at a time); Pop on the UI
// thread under the history lock.
class YUndoChangeQueue {
public:
    // capacity is rounded up to a power of two (at least 2).
    explicit YUndoChangeQueue(int32_t capacity);
    YUndoChangeQueue(const YUndoChangeQueue&) = delete;
    YUndoChangeQueue& operator=(const YUndoChangeQueue&) = delete;

    // Makes the slots, once: a queue without them takes no change (the
    // queue of a plug-in that never records, a module inside the product,
    // holds none). Off the audio thread, before the first Push to keep.
    void Reserve();
    bool IsReserved() const noexcept { return slots.load(std::memory_order_acquire) != nullptr; }

    // Real-time safe: no allocation, no lock.
    bool Push(const YUndoChange& change) noexcept;
    bool Pop(YUndoChange& change) noexcept;
    int32_t GetCapacity() const noexcept { return int32_t(mask + 1); }
    uint64_t GetDroppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<YUndoChange[]> storage;
    // storage once made.
    std::atomic<YUndoChange*> slots{nullptr};
    uint32_t mask;
    std::atomic<uint32_t> head{0}; // next slot to read, written by the consumer
    std::atomic<uint32_t> tail{0}; // next slot to write, written by the producer
    std::atomic<uint64_t> dropped{0};
};

// What the undo operations need of their plug-in; the plug-in's
// YPluginAutomation implements it.
// Threads: the UI thread, except GetUndoClock, which the audio thread calls too.
class YUndoClient {
public:
    // Entries of the host parameter table.
    virtual int32_t GetUndoEntryCount() const = 0;
    // The parameter of entry index; null outside the table.
    virtual YAutomatable* GetUndoParameter(int32_t index) const = 0;
    // The entry's last value sent to the host or recorded, against which
    // automation compares.
    virtual double GetUndoLastValue(int32_t index) const = 0;
    virtual void SetUndoLastValue(int32_t index, double value) = 0;
    // Sends a restored value to the host when the plug-in has a host
    // interface; nothing otherwise.
    virtual void SendUndoAutomation(int32_t index, double value) = 0;
    // The plug-in's Store over its complete settings, in the store's direction.
    virtual void StoreUndoSettings(YXMLStore& store) = 0;
    // Taken exclusively, processing lock first, while a snapshot is applied.
    virtual YLock& GetUndoProcessingLock() = 0;
    virtual YLock& GetUndoRampLock() = 0;
    // Applies an editor size that a loaded snapshot asked for.
    virtual void ApplyPendingEditorSize() = 0;
    // The editor's undo and redo buttons (nothing without an editor).
    virtual void SetUndoButtonsEnabled(bool undoEnabled, bool redoEnabled) = 0;
    // Milliseconds of a monotonic clock that wraps at 2^32.
    virtual uint32_t GetUndoClock() const = 0;

protected:
    ~YUndoClient() = default;
};

// The undo and redo of one plug-in (its operations UndoStore,
// UndoStoreSettings, Undo, Redo, OnParameterReleased and ApplyUndoRecord,
// reached through YAudioPluginBase::GetUndo): the history, the record that
// quick changes join, the recording suppression and the hand-over of changes
// from the audio thread.
// Changes join the current step within 200 ms, or within 2000 ms when their
// parameter is already in it; the end of a gesture closes the step; the
// history keeps at most 32 steps.
// Threads: UndoStore on any thread (on the marked audio thread it only
// queues the change); everything else on the UI thread. The history has its
// own lock, which the audio thread never takes and which is never held while
// a record is applied; Undo may write a snapshot under it (writing a state
// takes no plug-in lock).
class YPluginUndo {
public:
    static constexpr int32_t kStepLimit = 32;
    static constexpr uint32_t kJoinAnyMilliseconds = 200;
    static constexpr uint32_t kJoinSameMilliseconds = 2000;
    static constexpr int32_t kQueueCapacity = 1024;
    // Smallest difference that makes a value count as changed.
    static constexpr double kValueTolerance = 1e-6;
    // Smallest difference that automation sends to the host.
    static constexpr double kAutomationTolerance = 1e-8;

    explicit YPluginUndo(YUndoClient& undoClient, int32_t queueCapacity = kQueueCapacity);
    YPluginUndo(const YPluginUndo&) = delete;
    YPluginUndo& operator=(const YPluginUndo&) = delete;

    // The plug-in's suppression counter: 1 at construction; Initialize sets
    // 0 for a plug-in without a parent, attaching as a child sets 1; a state
    // load and bulk edits raise it for their duration. Any thread; the
    // setting to 0, which makes the queue of the audio thread's changes,
    // off the audio thread.
    void SetSuppression(int32_t count);
    void RaiseSuppression() noexcept { suppression.fetch_add(1); }
    void LowerSuppression() noexcept { suppression.fetch_sub(1); }
    int32_t GetSuppression() const noexcept { return suppression.load(); }
    // While the plug-in's or the process-wide counter is above 0 nothing is
    // recorded or applied.
    bool IsSuppressed() const noexcept;

    // The block entry calls it on every block, so that UndoStore knows which
    // thread must not touch the history. Real-time safe.
    void MarkAudioThread() noexcept {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }

    // Records a parameter change (table index, normalized value before the
    // change). On the audio thread it is queued (real-time safe) and joins
    // the history at the next ProcessPendingChanges or UI operation.
    void UndoStore(int32_t index, double previous) noexcept;
    // Records a snapshot of the plug-in's settings before a bulk change; with
    // keepDuplicate clear, a snapshot equal to the last one is discarded.
    void UndoStoreSettings(bool keepDuplicate) noexcept;
    void Undo() noexcept;
    void Redo() noexcept;
    // A gesture ended: the next change starts a new step.
    void OnParameterReleased() noexcept;
    // Applies one record to the plug-in with recording suppressed in the
    // whole process. After a snapshot, every table entry whose value it
    // changed is sent to the host and takes the new value as its last value.
    // The counters are lowered and the locks released even when the
    // plug-in's Store throws.
    void ApplyUndoRecord(YUndoRecord& record);
    // The UI tick: moves the changes queued by the audio thread into the history.
    void ProcessPendingChanges() noexcept;
    // After a host state load: no records, no joining step, queued changes dropped.
    void ResetHistory() noexcept;
    // Sets the editor's buttons from the history (after an editor opens).
    void RefreshButtons() noexcept;

    // For the editor and tests (UI thread).
    const YUndoHistory& GetHistory() const noexcept { return history; }
    YCriticalSection& GetLock() noexcept { return lock; }
    const YUndoRecord* GetMergeRecord() const noexcept { return mergeRecord; }
    uint64_t GetDroppedChangeCount() const noexcept { return queue.GetDroppedCount(); }
    // Whether changes the audio thread reports can be kept (the plug-in
    // recorded once).
    bool HasChangeQueue() const noexcept { return queue.IsReserved(); }

private:
    // Under the lock; true when a change was recorded.
    bool DrainQueue();
    void Record(int32_t index, double previous, uint32_t now);
    double CurrentValue(int32_t index) const;
    // Reads the button states under the lock and sets them outside it.
    void UpdateButtons() noexcept;
    // A snapshot of the settings as a new record.
    std::unique_ptr<YUndoRecord> TakeSnapshot();
    void RefreshLastValues();

    YUndoClient& client;
    YUndoHistory history;
    YUndoChangeQueue queue;
    YCriticalSection lock;
    YUndoRecord* mergeRecord = nullptr;
    uint32_t lastUndoTime = 0;
    std::atomic<int32_t> suppression{1};
    std::atomic<std::thread::id> audioThread{};
};
