#include "plugin/core/YUndoHistory.h"

#include <bit>
#include <cmath>

#include "core/YException.h"
#include "parameters/YAutomatable.h"
#include "parameters/YStore.h"
#include "parameters/YValue.h"
#include "plugin/core/YParameterLookup.h"

// --- YUndoRecord ---

bool YUndoRecord::HasIndex(int32_t index) const noexcept {
    for (const YUndoEntry& entry : entries)
        if (entry.index == index) return true;
    return false;
}

std::unique_ptr<YUndoRecord> YUndoRecord::Clone() const {
    auto copy = std::make_unique<YUndoRecord>(kind);
    copy->settings.Assign(settings);
    for (const YUndoEntry& entry : entries) copy->entries.Add(entry);
    return copy;
}

// --- YUndoHistory ---

bool YUndoHistory::AddingDropsRestorePoint() const noexcept {
    const int32_t count = records.Count();
    if (position < 1 || position > count) return false;
    if (dropRedoTarget && lastStepWasRedo && position == count) return true;
    return position != count;
}

bool YUndoHistory::AddRecord(YUndoRecord* record, bool deduplicate, int32_t limit) {
    std::unique_ptr<YUndoRecord> owned(record);
    const int32_t count = records.Count();
    if (dropRedoTarget && lastStepWasRedo && position == count) {
        if (position >= 1) records.RemoveAt(position - 1, false, false);
    } else if (position != count) {
        TruncateFrom(position - 1, false);
    }
    lastStepWasRedo = false;

    YUndoRecord* last = GetLast();
    if (deduplicate && last != nullptr && owned->IsSnapshot() && last->IsSnapshot() &&
        owned->GetSettings().Compare(last->GetSettings()) == 0) {
        position = records.Count();
        return false;
    }
    records.Add(owned.get());
    owned.release();
    // The record just added must survive, or callers would hold a deleted one.
    if (limit < 1) limit = 1;
    while (records.Count() > limit) records.RemoveAt(0, false, false);
    position = records.Count();
    return true;
}

YUndoRecord& YUndoHistory::StepBack() {
    // Position 1 has no earlier record to return; the undo operation first
    // captures the current state, which moves the position to 2.
    if (position < 2 || position > records.Count()) ThrowYException("Undo is not available.");
    lastStepWasRedo = false;
    position--;
    return *records[position - 1];
}

YUndoRecord& YUndoHistory::StepForward() {
    if (position < 0 || position >= records.Count()) ThrowYException("Redo is not available.");
    lastStepWasRedo = true;
    return *records[position++];
}

void YUndoHistory::Clear(bool keepRecords, bool freeStorage) noexcept {
    records.Clear(keepRecords, freeStorage);
}

void YUndoHistory::RemoveAt(int32_t index, bool keepRecord, bool shrink) {
    records.RemoveAt(index, keepRecord, shrink);
}

void YUndoHistory::TruncateFrom(int32_t index, bool keepRecords) {
    records.Truncate(index, keepRecords);
}

void YUndoHistory::Reset() noexcept {
    Clear(false, true);
    position = 0;
    lastStepWasRedo = false;
}

// --- YUndoChangeQueue ---

YUndoChangeQueue::YUndoChangeQueue(int32_t capacity) {
    mask = std::bit_ceil(uint32_t(capacity < 2 ? 2 : capacity)) - 1;
}

void YUndoChangeQueue::Reserve() {
    if (storage) return;
    storage = std::make_unique<YUndoChange[]>(size_t(mask) + 1);
    slots.store(storage.get(), std::memory_order_release);
}

bool YUndoChangeQueue::Push(const YUndoChange& change) noexcept {
    YUndoChange* room = slots.load(std::memory_order_acquire);
    const uint32_t write = tail.load(std::memory_order_relaxed);
    if (!room || write - head.load(std::memory_order_acquire) > mask) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    room[write & mask] = change;
    tail.store(write + 1, std::memory_order_release);
    return true;
}

bool YUndoChangeQueue::Pop(YUndoChange& change) noexcept {
    YUndoChange* room = slots.load(std::memory_order_acquire);
    const uint32_t read = head.load(std::memory_order_relaxed);
    if (!room || read == tail.load(std::memory_order_acquire)) return false;
    change = room[read & mask];
    head.store(read + 1, std::memory_order_release);
    return true;
}

// --- YPluginUndo ---

// The audio thread reads the mark on every change it reports.
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

namespace YUndoHistoryDetail {
// Raises the plug-in's and the process-wide counter while a record is applied
// and lowers both on every way out.
class YUndoSuspension {
public:
    explicit YUndoSuspension(std::atomic<int32_t>& own) : plugin(own) {
        plugin.fetch_add(1);
        YPluginStatics::UndoSuspensionCounter().fetch_add(1);
    }
    YUndoSuspension(const YUndoSuspension&) = delete;
    YUndoSuspension& operator=(const YUndoSuspension&) = delete;
    ~YUndoSuspension() {
        YPluginStatics::UndoSuspensionCounter().fetch_sub(1);
        plugin.fetch_sub(1);
    }

private:
    std::atomic<int32_t>& plugin;
};
} // namespace YUndoHistoryDetail

YPluginUndo::YPluginUndo(YUndoClient& undoClient, int32_t queueCapacity)
    : client(undoClient), queue(queueCapacity) {
    // Without it an undo right after a redo to the end, or after a change
    // that follows such a redo, would re-apply the state it is in.
    history.SetDropRedoTarget(true);
}

void YPluginUndo::SetSuppression(int32_t count) {
    if (count == 0) queue.Reserve();
    suppression.store(count);
}

bool YPluginUndo::IsSuppressed() const noexcept {
    return suppression.load(std::memory_order_relaxed) > 0 ||
           YPluginStatics::UndoSuspensionCounter().load(std::memory_order_relaxed) > 0;
}

void YPluginUndo::UndoStore(int32_t index, double previous) noexcept {
    if (IsSuppressed()) return;
    if (audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        GuardBorder("YAudioPluginBase::UndoStore", [&] {
            queue.Push(YUndoChange{index, previous, client.GetUndoClock()});
        });
        return;
    }
    GuardBorder("YAudioPluginBase::UndoStore", [&] {
        YScopedLock guard(lock);
        DrainQueue();
        Record(index, previous, client.GetUndoClock());
    });
    UpdateButtons();
}

void YPluginUndo::Record(int32_t index, double previous, uint32_t now) {
    if (mergeRecord != nullptr && (mergeRecord != history.GetLast() || history.CanRedo()))
        mergeRecord = nullptr;
    // Unsigned differences stay right when the millisecond clock wraps.
    const uint32_t elapsed = now - lastUndoTime;
    if (mergeRecord != nullptr && elapsed < kJoinSameMilliseconds) {
        if (elapsed < kJoinAnyMilliseconds || mergeRecord->HasIndex(index)) {
            if (!mergeRecord->HasIndex(index)) mergeRecord->AddEntry(index, previous);
            lastUndoTime = now;
            return;
        }
    }

    // Besides the changed parameter's previous value the new step holds the
    // values that the parameters of the step before it have now, so that a
    // redo into the new step brings them back as well. When adding the step
    // drops that earlier step (it is the state an undo or redo applied), the
    // new step must stand in for it and takes all of its parameters; after a
    // settings snapshot it takes every parameter of the table.
    auto record = std::make_unique<YUndoRecord>(YUndoRecord::kParameterValues);
    YUndoRecord* restorePoint = history.CanUndo() ? history.GetRestorePoint() : nullptr;
    bool added = false;
    if (restorePoint != nullptr && !restorePoint->IsSnapshot()) {
        const bool dropped = history.AddingDropsRestorePoint();
        const int32_t entryCount = client.GetUndoEntryCount();
        for (const YUndoEntry& entry : restorePoint->GetEntries()) {
            if (entry.index == index) {
                if (!added) record->AddEntry(index, previous);
                added = true;
            } else if (entry.index >= 0 && entry.index < entryCount && !record->HasIndex(entry.index)) {
                const double value = CurrentValue(entry.index);
                if (dropped || std::abs(entry.value - value) >= kValueTolerance)
                    record->AddEntry(entry.index, value);
            }
        }
    } else if (restorePoint != nullptr) {
        const int32_t entryCount = client.GetUndoEntryCount();
        for (int32_t j = 0; j < entryCount; j++) {
            if (j == index) {
                record->AddEntry(index, previous);
                added = true;
            } else if (client.GetUndoParameter(j) != nullptr) {
                record->AddEntry(j, CurrentValue(j));
            }
        }
    }
    if (!added) record->AddEntry(index, previous);

    YUndoRecord* kept = record.get();
    history.AddRecord(record.release(), false, kStepLimit);
    mergeRecord = kept;
    lastUndoTime = now;
}

double YPluginUndo::CurrentValue(int32_t index) const {
    const YAutomatable* parameter = client.GetUndoParameter(index);
    return parameter != nullptr ? parameter->GetValueNormalized() : 0;
}

bool YPluginUndo::DrainQueue() {
    YUndoChange change;
    bool any = false;
    while (queue.Pop(change)) {
        Record(change.index, change.previous, change.time);
        any = true;
    }
    return any;
}

std::unique_ptr<YUndoRecord> YPluginUndo::TakeSnapshot() {
    auto record = std::make_unique<YUndoRecord>(YUndoRecord::kSettingsSnapshot);
    YXMLStore store;
    store.flags = YXMLStore::kWriting;
    store.item = &record->Settings();
    client.StoreUndoSettings(store);
    return record;
}

void YPluginUndo::RefreshLastValues() {
    const int32_t count = client.GetUndoEntryCount();
    for (int32_t j = 0; j < count; j++)
        if (const YAutomatable* parameter = client.GetUndoParameter(j))
            client.SetUndoLastValue(j, parameter->GetValueNormalized());
}

void YPluginUndo::UndoStoreSettings(bool keepDuplicate) noexcept {
    if (IsSuppressed()) return;
    GuardBorder("YAudioPluginBase::UndoStoreSettings", [&] {
        std::unique_ptr<YUndoRecord> snapshot = TakeSnapshot();
        {
            YScopedLock guard(lock);
            DrainQueue();
            history.AddRecord(snapshot.release(), !keepDuplicate, kStepLimit);
            mergeRecord = nullptr;
            lastUndoTime = 0;
        }
        RefreshLastValues();
    });
    UpdateButtons();
}

void YPluginUndo::Undo() noexcept {
    // Stepping while suppressed would move the position without applying
    // the record.
    if (IsSuppressed()) return;
    GuardBorder("YAudioPluginBase::Undo", [&] {
        std::unique_ptr<YUndoRecord> step;
        {
            YScopedLock guard(lock);
            DrainQueue();
            if (!history.CanUndo()) return;
            if (history.GetPosition() == history.GetCount()) {
                // No redo step yet: the current state becomes one.
                const YUndoRecord& last = *history.GetLast();
                if (last.IsSnapshot()) {
                    history.AddRecord(TakeSnapshot().release(), false, kStepLimit);
                    RefreshLastValues();
                } else {
                    auto current = std::make_unique<YUndoRecord>(YUndoRecord::kParameterValues);
                    for (const YUndoEntry& entry : last.GetEntries())
                        current->AddEntry(entry.index, CurrentValue(entry.index));
                    history.AddRecord(current.release(), true, kStepLimit);
                }
            }
            // The copy is applied outside the lock, which therefore never
            // waits for the plug-in's processing locks.
            step = history.StepBack().Clone();
            mergeRecord = nullptr;
            lastUndoTime = 0;
        }
        ApplyUndoRecord(*step);
    });
    UpdateButtons();
}

void YPluginUndo::Redo() noexcept {
    if (IsSuppressed()) return;
    GuardBorder("YAudioPluginBase::Redo", [&] {
        std::unique_ptr<YUndoRecord> step;
        {
            YScopedLock guard(lock);
            DrainQueue();
            if (!history.CanRedo()) return;
            step = history.StepForward().Clone();
            mergeRecord = nullptr;
            lastUndoTime = 0;
        }
        ApplyUndoRecord(*step);
    });
    UpdateButtons();
}

void YPluginUndo::OnParameterReleased() noexcept {
    GuardBorder("YAudioPluginBase::OnParameterReleased", [&] {
        YScopedLock guard(lock);
        DrainQueue();
        mergeRecord = nullptr;
    });
    UpdateButtons();
}

void YPluginUndo::ApplyUndoRecord(YUndoRecord& record) {
    if (IsSuppressed()) return;
    YUndoHistoryDetail::YUndoSuspension suspension(suppression);
    if (!record.IsSnapshot()) {
        const int32_t count = client.GetUndoEntryCount();
        for (const YUndoEntry& entry : record.GetEntries()) {
            if (entry.index < 0 || entry.index >= count) continue;
            client.SetUndoLastValue(entry.index, entry.value);
            if (YAutomatable* parameter = client.GetUndoParameter(entry.index))
                if (parameter->SetNormalizedChecked(entry.value)) parameter->SetNormalized(entry.value);
            client.SendUndoAutomation(entry.index, entry.value);
        }
        return;
    }
    // A snapshot loads as a partial state, as presets do.
    YXMLItem& root = record.Settings();
    root.SetFlags(uint8_t(root.GetFlags() | kStoreRootPreset));
    {
        YScopedLock processing(client.GetUndoProcessingLock(), true, 1);
        YScopedLock ramp(client.GetUndoRampLock(), true, 1);
        YXMLStore store;
        store.item = &root;
        client.StoreUndoSettings(store);
        client.ApplyPendingEditorSize();
    }
    // Reading a store sets values without the automation handlers, so the
    // entries' last values would still hold the state before: the next edit
    // would record a wrong previous value and the host would not hear of the
    // restored values.
    const int32_t count = client.GetUndoEntryCount();
    for (int32_t j = 0; j < count; j++) {
        const YAutomatable* parameter = client.GetUndoParameter(j);
        if (parameter == nullptr) continue;
        const double value = parameter->GetValueNormalized();
        if (std::abs(value - client.GetUndoLastValue(j)) < kAutomationTolerance) continue;
        client.SetUndoLastValue(j, value);
        client.SendUndoAutomation(j, value);
    }
}

void YPluginUndo::ProcessPendingChanges() noexcept {
    const bool recorded = GuardBorder("YAudioPluginBase::UndoStore", true, [&] {
        YScopedLock guard(lock);
        return DrainQueue();
    });
    if (recorded) UpdateButtons();
}

void YPluginUndo::ResetHistory() noexcept {
    {
        YScopedLock guard(lock);
        history.Reset();
        mergeRecord = nullptr;
        lastUndoTime = 0;
        YUndoChange stale;
        while (queue.Pop(stale)) {
        }
    }
    UpdateButtons();
}

void YPluginUndo::RefreshButtons() noexcept {
    UpdateButtons();
}

void YPluginUndo::UpdateButtons() noexcept {
    bool undoEnabled = false;
    bool redoEnabled = false;
    {
        YScopedLock guard(lock);
        undoEnabled = history.CanUndo();
        redoEnabled = history.CanRedo();
    }
    GuardBorder("YAudioPluginBase::UpdateUndoButtons",
                [&] { client.SetUndoButtonsEnabled(undoEnabled, redoEnabled); });
}
