#include "plugin/core/YPluginRamps.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"

namespace YPluginRampsDetail {

// A quiet NaN pattern that no double value of a host carries.
constexpr uint64_t kEmptySlot = 0x7ff8dead00000000ull;

} // namespace YPluginRampsDetail

YPluginRamps::YPluginRamps(YAudioPluginBase& owner) : plugin(owner), store(owner.GetHostTable()) {}

YPluginRamps::~YPluginRamps() = default;

// --- The store ---

void YPluginRamps::ClearRamps() {
    YScopedLock hold(plugin.Locks().GetRampLock(), true, 1);
    store.Clear();
}

void YPluginRamps::RemoveRamp(int32_t index) {
    YScopedLock hold(plugin.Locks().GetRampLock(), true, 1);
    store.Remove(index);
}

void YPluginRamps::Reserve(int32_t count) {
    YScopedLock hold(plugin.Locks().GetRampLock(), true, 1);
    store.Reserve(count);
}

// --- The interpolation steps (audio thread, ramp lock held shared) ---

int32_t YPluginRamps::InterpolationPrepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock) {
    constexpr uint8_t flushPending = YHostParameterTable::TableFlags::kRampFlushPending;
    YHostParameterTable& table = plugin.GetHostTable();
    // Most blocks of most plug-ins: nothing ramps and no restart asked for
    // the flush.
    if (store.IsIdle() && !(table.GetFlags() & flushPending)) return std::min(remaining, maxSubBlock);
    int32_t result = 2147483647;
    GuardBorder("YAudioPluginBase::InterpolationPrepare", [&] {
        // The locked clear only when a restart asked for the flush.
        const bool flush =
            (table.GetFlags() & flushPending) && (table.LowerFlags(flushPending) & flushPending) != 0;
        result = store.Prepare(remaining, maxSubBlock, fineSubBlock, flush, plugin.configuration.fineRamps);
    });
    return result;
}

int32_t YPluginRamps::InterpolationProcess(int32_t subBlockLength, int32_t limit) {
    if (store.IsIdle()) return limit;
    int32_t result = limit;
    GuardBorder("YAudioPluginBase::InterpolationProcess",
                [&] { result = store.Process(subBlockLength, limit); });
    return result;
}

void YPluginRamps::InterpolationFinish() {
    if (store.IsIdle()) return;
    GuardBorder("YAudioPluginBase::InterpolationFinish", [&] { store.Finish(); });
}

// --- Values ---

void YPluginRamps::SetParameterEditedLocked(int32_t offset, int32_t index, double value) {
    YAutomatable* parameter = plugin.GetHostTable().GetParameter(index);
    if (!parameter) return;
    if (offset <= 0 || !plugin.configuration.sampleAccurateEvents.load(std::memory_order_relaxed) ||
        plugin.sleep.IsAsleep()) {
        if (std::fabs(parameter->GetNormalized() - value) >= 1e-8) parameter->SetNormalized(value);
        return;
    }
    int32_t position;
    if (offset == YParameterRamps::kEndOfBlock) {
        position = offset;
        store.MarkEndOfBlock();
    } else {
        const int64_t scaled =
            int64_t(offset) * plugin.configuration.positionMultiplier + plugin.configuration.positionOffset;
        position = int32_t(std::min<int64_t>(scaled, YParameterRamps::kEndOfBlock - 1));
    }
    GuardBorder("ScheduleAutomationEvent", [&] { store.Schedule(position, index, value); });
}

void YPluginRamps::SetParameterEdited(int32_t offset, int32_t index, double value) {
    GuardBorder("YAudioPluginBase::SetParameterEdited", [&] {
        YScopedLock hold(plugin.Locks().GetRampLock(), true, 1);
        SetParameterEditedLocked(offset, index, value);
    });
}

bool YPluginRamps::ApplyHostValueLocked(int32_t offset, int32_t index, double value) {
    YHostParameterTable::Parameter* entry = plugin.GetHostTable().GetEntry(index);
    YAutomatable* parameter = entry ? entry->parameter : nullptr;
    if (!parameter) return true;
    // The host knows the value it set: a later change back to the value
    // sent before is news to it (and the undo step's previous value).
    const auto known = [&] { entry->lastValue.store(value); };
    if (YParameterOwner* ownerLayer = parameter->GetOwner(); ownerLayer && ownerLayer != &plugin) {
        if (YAudioPluginBase* module = ownerLayer->GetPlugin()) {
            const int32_t moduleIndex = module->GetHostTable().GetParameterIndex(parameter);
            if (moduleIndex >= 0) module->SetParameterFromHost(offset, moduleIndex, value);
            known();
            return true;
        }
    }
    // The ramp lock is tried before the value changes, so that a busy lock
    // keeps the value for the next block instead of half applying it.
    YLock& rampLock = plugin.Locks().GetRampLock();
    if (!rampLock.Acquire(false, 1, false)) return false;
    known();
    if (parameter->SetNormalizedChecked(value)) {
        const bool atOnce = parameter->HasOption(YParameterFlags::kImmediate) ||
                            (plugin.configuration.processingFlags.load(std::memory_order_relaxed) &
                             YProcessingConfiguration::ProcessingFlags::kApplyAtOnce);
        if (atOnce) {
            parameter->SetNormalized(parameter->GetValueNormalized());
            parameter->PostChange();
        } else {
            SetParameterEditedLocked(offset, index, value);
        }
    }
    rampLock.Release(1);
    return true;
}

void YPluginRamps::SetParameterFromHost(int32_t offset, int32_t index, double value) {
    // Host values may arrive on the audio thread before the block entry marks
    // it, so their event posts must not wait either.
    YRealtimeEventScope realtime;
    GuardBorder("YAudioPluginBase::SetParameterFromHost", [&] {
        if (index < 0) return;
        YCriticalSection& parameterLock = plugin.Locks().GetParameterLock();
        YLock& processingLock = plugin.Locks().GetProcessingLock();
        if (!parameterLock.Acquire(false)) {
            KeepPendingHostValue(index, value);
            return;
        }
        if (!processingLock.Acquire(false, 0, false)) {
            parameterLock.Release();
            KeepPendingHostValue(index, value);
            return;
        }
        // The table changes only under the parameter lock: checked behind it.
        const YHostParameterTable& table = plugin.GetHostTable();
        const bool inTable = index < table.GetTableSize() &&
                             !(plugin.GetHostInterface() && index >= table.GetHostParameterCount());
        bool applied = true;
        if (inTable)
            GuardBorder("YAudioPluginBase::SetParameterFromHost",
                        [&] { applied = ApplyHostValueLocked(offset, index, value); });
        processingLock.Release(0);
        parameterLock.Release();
        if (!applied) KeepPendingHostValue(index, value);
    });
}

void YPluginRamps::SetParametersFromHostNow(const std::pair<int32_t, double>* values, size_t count) {
    // A save while blocks run mostly finds nothing to do: it then keeps off
    // the ramp lock, whose hold would pass a block dry.
    if (count == 0 && !HasPendingHostValues()) return;
    // The locks a host value only tries, taken in their order and waited
    // for: within them the tries re-enter and find nothing busy.
    YScopedLock parameter(plugin.Locks().GetParameterLock());
    YScopedLock processing(plugin.Locks().GetProcessingLock(), true, 0);
    YScopedLock ramp(plugin.Locks().GetRampLock(), true, 1);
    ApplyPendingHostValues();
    for (size_t i = 0; i < count; ++i) SetParameterFromHost(0, values[i].first, values[i].second);
}

// --- Host values kept for the next block ---

YPluginRamps::PendingValues::PendingValues(int32_t slotCount)
    : count(slotCount), slots(std::make_unique<std::atomic<uint64_t>[]>(size_t(slotCount))) {
    for (int32_t i = 0; i < count; ++i) slots[size_t(i)].store(YPluginRampsDetail::kEmptySlot);
}

void YPluginRamps::ResizePendingHostValues(int32_t count) {
    PendingValues* current = pendingValues.load();
    if (current && current->count >= count) return;
    pendingValueArrays.push_back(std::make_unique<PendingValues>(std::max<int32_t>(count, 1)));
    pendingValues.store(pendingValueArrays.back().get());
}

void YPluginRamps::ClearPendingHostValues() noexcept {
    hostValuesPending.store(false);
    if (PendingValues* values = pendingValues.load())
        // Each slot on its own: no reader orders one slot against another.
        for (int32_t i = 0; i < values->count; ++i)
            values->slots[size_t(i)].store(YPluginRampsDetail::kEmptySlot, std::memory_order_release);
}

void YPluginRamps::KeepPendingHostValue(int32_t index, double value) noexcept {
    PendingValues* values = pendingValues.load(std::memory_order_acquire);
    if (!values || index < 0 || index >= values->count || std::isnan(value)) return;
    values->slots[size_t(index)].store(std::bit_cast<uint64_t>(value), std::memory_order_release);
    hostValuesPending.store(true, std::memory_order_release);
}

void YPluginRamps::ApplyPendingHostValues() {
    if (!hostValuesPending.load(std::memory_order_acquire)) return;
    YCriticalSection& parameterLock = plugin.Locks().GetParameterLock();
    YLock& processingLock = plugin.Locks().GetProcessingLock();
    if (!parameterLock.Acquire(false)) return;
    if (!processingLock.Acquire(false, 0, false)) {
        parameterLock.Release();
        return;
    }
    hostValuesPending.store(false, std::memory_order_relaxed);
    bool keep = false;
    GuardBorder("YAudioPluginBase::ApplyPendingHostValues", [&] {
        PendingValues* values = pendingValues.load(std::memory_order_acquire);
        const int32_t count = values ? std::min(values->count, plugin.GetHostTable().GetTableSize()) : 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint64_t bits = values->slots[size_t(i)].exchange(YPluginRampsDetail::kEmptySlot);
            if (bits == YPluginRampsDetail::kEmptySlot) continue;
            const double value = std::bit_cast<double>(bits);
            if (!ApplyHostValueLocked(0, i, value)) {
                values->slots[size_t(i)].store(bits);
                keep = true;
            }
        }
    });
    if (keep) hostValuesPending.store(true, std::memory_order_release);
    processingLock.Release(0);
    parameterLock.Release();
}

int32_t YPluginRamps::CountRampRows() const noexcept {
    const YHostParameterTable& hostTable = plugin.hostTable;
    if (!plugin.hostInterface && !plugin.IsChild()) return hostTable.GetTableSize();
    // A child's host rows are reached through its top-level plug-in, which
    // reserves for the ones it passes on; one more serves a direct caller.
    if (plugin.IsChild()) return std::min(hostTable.GetHostParameterCount(), int32_t(1));
    return hostTable.GetHostParameterCount();
}

void YPluginRamps::ReserveForHostRows() {
    Reserve(CountRampRows());
    if (!plugin.hostInterface) return;
    YHostParameterTable& hostTable = plugin.hostTable;
    // A host value for a module's parameter goes to the module's ramps.
    std::vector<std::pair<YAudioPluginBase*, int32_t>> modules;
    for (int32_t row = 0; row < hostTable.GetHostParameterCount(); ++row) {
        YAutomatable* parameter = hostTable.GetParameter(row);
        YParameterOwner* owner = parameter ? parameter->GetOwner() : nullptr;
        YAudioPluginBase* module = owner ? owner->GetPlugin() : nullptr;
        if (!module || module == &plugin) continue;
        auto found = std::find_if(modules.begin(), modules.end(),
                                  [module](const auto& m) { return m.first == module; });
        if (found == modules.end())
            modules.emplace_back(module, 1);
        else
            ++found->second;
    }
    for (const auto& [module, rows] : modules) module->ramps.Reserve(module->ramps.CountRampRows() + rows);
}
