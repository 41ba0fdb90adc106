#include "plugin/core/YParameterRamps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/parameters/YLinkParameter.h"

// --- YParameterRamp ---

double YParameterRamp::ValueAtZero() const noexcept {
    const Point& first = points[0];
    const Point& second = points[1];
    if (first.position > 0) return first.value;
    // In 64 bits: an end-of-block position minus a negative one overflows 32.
    const int64_t span = int64_t(second.position) - first.position;
    // Two points at one position: the later one is in force.
    if (span <= 0) return std::clamp(second.value, 0.0, 1.0);
    const int64_t t = std::min<int64_t>(span, -int64_t(first.position));
    const double value = first.value + double(t) * (second.value - first.value) / double(span);
    return std::clamp(value, 0.0, 1.0);
}

// --- YParameterRamps ---

YParameterRamps::YParameterRamps(const YHostParameterLookup& hostTable) : table(hostTable) {}

YParameterRamps::~YParameterRamps() = default;

void YParameterRamps::Reserve(int32_t count) {
    while (int32_t(records.size()) < count) {
        records.push_back(std::make_unique<YParameterRamp>());
        free.PushFront(records.back().get());
    }
}

void YParameterRamps::SetParameter(const YParameterRamp& ramp, double value) const {
    if (YAutomatable* parameter = table.GetParameter(ramp.index)) parameter->SetNormalized(value);
}

void YParameterRamps::List::PushFront(YParameterRamp* ramp) noexcept {
    ramp->previous = nullptr;
    ramp->next = head;
    if (head) head->previous = ramp;
    head = ramp;
    ++count;
}

void YParameterRamps::List::Unlink(YParameterRamp* ramp) noexcept {
    if (ramp->previous)
        ramp->previous->next = ramp->next;
    else
        head = ramp->next;
    if (ramp->next) ramp->next->previous = ramp->previous;
    ramp->previous = ramp->next = nullptr;
    --count;
}

YParameterRamp* YParameterRamps::List::PopFront() noexcept {
    YParameterRamp* ramp = head;
    if (ramp) Unlink(ramp);
    return ramp;
}

void YParameterRamps::Release(YParameterRamp* ramp) noexcept {
    active.Unlink(ramp);
    free.PushFront(ramp);
}

const YParameterRamp* YParameterRamps::Find(int32_t index) const noexcept {
    for (const YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
        if (ramp->index == index) return ramp;
    return nullptr;
}

bool YParameterRamps::Schedule(int32_t position, int32_t index, double value) {
    YAutomatable* parameter = table.GetParameter(index);
    if (!parameter) return false;
    if (auto* ramp = const_cast<YParameterRamp*>(Find(index))) {
        int32_t i;
        if (position == kEndOfBlock) {
            // The end-of-block point is the last one: later points go.
            i = 1;
            ramp->count = 2;
        } else if (ramp->count >= YParameterRamp::kMaxPoints) {
            i = YParameterRamp::kMaxPoints - 1;
        } else {
            i = 0;
            while (i < ramp->count && ramp->points[i].position < position) ++i;
            if (i + 1 < ramp->count && ramp->points[i].position == position) ++i;
            ramp->count = int8_t(i + 1);
        }
        ramp->points[i] = {position, value};
        return true;
    }
    if (std::fabs(parameter->GetNormalized() - value) < 1e-8) return true;
    YParameterRamp* ramp = free.PopFront();
    if (!ramp) {
        // No record left: the value applies at once rather than being lost.
        parameter->SetNormalized(value);
        return false;
    }
    active.PushFront(ramp);
    ramp->index = index;
    ramp->count = 2;
    ramp->fineStep = parameter->HasOption(YAutomatable::kFineStep);
    ramp->points[0] = {0, parameter->GetNormalized()};
    ramp->points[1] = {position, value};
    return true;
}

int32_t YParameterRamps::LimitToCuts(int32_t limit) const noexcept {
    for (const YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
        limit = std::min(limit, ramp->NextCut());
    return limit;
}

int32_t YParameterRamps::Prepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock, bool flush) {
    int32_t subBlock = std::min(remaining, maxSubBlock);
    if (flush || !active.head) {
        for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
            SetParameter(*ramp, ramp->points[ramp->count - 1].value);
        Clear();
        return subBlock;
    }
    if (endOfBlock) {
        endOfBlock = false;
        for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
            if (ramp->points[1].position == kEndOfBlock) ramp->points[1].position = remaining;
    }
    subBlock = LimitToCuts(subBlock);
    bool fine = false;
    for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next) fine = fine || ramp->fineStep;
    if (fine) {
        maxSubBlock = fineSubBlock;
        subBlock = std::min(subBlock, fineSubBlock);
    }
    for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
        SetParameter(*ramp, ramp->ValueAtZero());
    samplesAfterSubBlock = subBlock < remaining ? remaining : 0;
    return subBlock;
}

int32_t YParameterRamps::Process(int32_t subBlockLength, int32_t limit) {
    int32_t next = limit;
    YParameterRamp* ramp = active.head;
    while (ramp) {
        YParameterRamp* following = ramp->next;
        for (int32_t i = 0; i < ramp->count; ++i)
            if (ramp->points[i].position != kEndOfBlock) ramp->points[i].position -= subBlockLength;
        const double value = ramp->ValueAtZero();
        SetParameter(*ramp, value);
        while (ramp->points[1].position <= 0 && ramp->count >= 3) {
            std::copy(ramp->points + 1, ramp->points + ramp->count, ramp->points);
            --ramp->count;
        }
        if (ramp->points[1].position > 0) {
            next = std::min(next, ramp->NextCut());
        } else {
            SetParameter(*ramp, value);
            Release(ramp);
        }
        ramp = following;
    }
    samplesAfterSubBlock -= subBlockLength;
    return next;
}

void YParameterRamps::Finish() {
    YParameterRamp* ramp = active.head;
    while (ramp) {
        YParameterRamp* following = ramp->next;
        SetParameter(*ramp, ramp->ValueAtZero());
        if (ramp->count <= 2 && ramp->points[1].position <= 0) {
            Release(ramp);
        }
        ramp = following;
    }
    samplesAfterSubBlock = 0;
}

void YParameterRamps::Clear() noexcept {
    while (active.head) {
        YParameterRamp* ramp = active.head;
        Release(ramp);
    }
    endOfBlock = false;
    samplesAfterSubBlock = 0;
}

void YParameterRamps::Remove(int32_t index) noexcept {
    if (auto* ramp = const_cast<YParameterRamp*>(Find(index))) {
        Release(ramp);
    }
}

// --- The ramp operations of YAudioPluginBase ---

void YAudioPluginBase::ClearRamps() {
    YScopedLock hold(*rampLock, true, 1);
    ramps.Clear();
}

void YAudioPluginBase::RemoveRamp(int32_t index) {
    YScopedLock hold(*rampLock, true, 1);
    ramps.Remove(index);
}

int32_t YAudioPluginBase::InterpolationPrepare(int32_t remaining, int32_t& maxSubBlock,
                                               int32_t fineSubBlock) {
    int32_t result = 2147483647;
    GuardBorder("YAudioPluginBase::InterpolationPrepare", [&] {
        const bool flush = (tableFlags.fetch_and(uint8_t(~TableFlags::kRampFlushPending)) &
                            TableFlags::kRampFlushPending) != 0;
        result = ramps.Prepare(remaining, maxSubBlock, fineSubBlock, flush);
    });
    return result;
}

int32_t YAudioPluginBase::InterpolationProcess(int32_t subBlockLength, int32_t limit) {
    int32_t result = limit;
    GuardBorder("YAudioPluginBase::InterpolationProcess",
                [&] { result = ramps.Process(subBlockLength, limit); });
    return result;
}

void YAudioPluginBase::InterpolationFinish() {
    GuardBorder("YAudioPluginBase::InterpolationFinish", [&] { ramps.Finish(); });
}

void YAudioPluginBase::ScheduleAutomationEvent(int32_t position, int32_t index, double value) {
    ramps.Schedule(position, index, value);
}

void YAudioPluginBase::SetParameterEditedLocked(int32_t offset, int32_t index, double value) {
    YAutomatable* parameter = GetParameter(index);
    if (!parameter) return;
    if (offset <= 0 || !GetSampleAccurateEvents() || IsAsleep()) {
        if (std::fabs(parameter->GetNormalized() - value) >= 1e-8) parameter->SetNormalized(value);
        return;
    }
    int32_t position;
    if (offset == YParameterRamps::kEndOfBlock) {
        position = offset;
        ramps.MarkEndOfBlock();
    } else {
        const int64_t scaled = int64_t(offset) * positionMultiplier + positionOffset;
        position = int32_t(std::min<int64_t>(scaled, YParameterRamps::kEndOfBlock - 1));
    }
    GuardBorder("ScheduleAutomationEvent", [&] { ScheduleAutomationEvent(position, index, value); });
}

void YAudioPluginBase::SetParameterEdited(int32_t offset, int32_t index, double value) {
    GuardBorder("YAudioPluginBase::SetParameterEdited", [&] {
        YScopedLock hold(*rampLock, true, 1);
        SetParameterEditedLocked(offset, index, value);
    });
}

bool YAudioPluginBase::ApplyHostValueLocked(int32_t offset, int32_t index, double value) {
    YAutomatable* parameter = GetParameter(index);
    if (!parameter) return true;
    if (YParameterOwner* ownerLayer = parameter->GetOwner(); ownerLayer && ownerLayer != this) {
        if (YAudioPluginBase* module = ownerLayer->GetPlugin()) {
            const int32_t moduleIndex = module->GetParameterIndex(parameter);
            if (moduleIndex >= 0) module->SetParameterFromHost(offset, moduleIndex, value);
            return true;
        }
    }
    // The ramp lock is tried before the value changes, so that a busy lock
    // keeps the value for the next block instead of half applying it.
    if (!rampLock->Acquire(false, 1, false)) return false;
    if (parameter->SetNormalizedChecked(value)) {
        const bool atOnce = parameter->HasOption(YAutomatable::kImmediate) ||
                            (processingFlags.load(std::memory_order_relaxed) & ProcessingFlags::kApplyAtOnce);
        if (atOnce) {
            parameter->SetNormalized(parameter->GetValueNormalized());
            parameter->PostChange();
        } else {
            SetParameterEditedLocked(offset, index, value);
        }
    }
    rampLock->Release(1);
    return true;
}

void YAudioPluginBase::SetParameterFromHost(int32_t offset, int32_t index, double value) {
    // Host values may arrive on the audio thread before the block entry marks
    // it, so their event posts must not wait either.
    YRealtimeEventScope realtime;
    GuardBorder("YAudioPluginBase::SetParameterFromHost", [&] {
        if (index < 0) return;
        if (!parameterLock.Acquire(false)) {
            KeepPendingHostValue(index, value);
            return;
        }
        if (!processingLock->Acquire(false, 0, false)) {
            parameterLock.Release();
            KeepPendingHostValue(index, value);
            return;
        }
        // The table changes only under the parameter lock: checked behind it.
        const bool inTable =
            index < int32_t(table.size()) && !(hostInterface && index >= GetHostParameterCount());
        bool applied = true;
        if (inTable)
            GuardBorder("YAudioPluginBase::SetParameterFromHost",
                        [&] { applied = ApplyHostValueLocked(offset, index, value); });
        processingLock->Release(0);
        parameterLock.Release();
        if (!applied) KeepPendingHostValue(index, value);
    });
}

// --- Host values kept for the next block ---

namespace YParameterRampsDetail {

// A quiet NaN pattern that no double value of a host carries.
constexpr uint64_t kEmptySlot = 0x7ff8dead00000000ull;

} // namespace YParameterRampsDetail

YAudioPluginBase::PendingValues::PendingValues(int32_t slotCount)
    : count(slotCount), slots(std::make_unique<std::atomic<uint64_t>[]>(size_t(slotCount))) {
    for (int32_t i = 0; i < count; ++i) slots[size_t(i)].store(YParameterRampsDetail::kEmptySlot);
}

void YAudioPluginBase::ResizePendingHostValues(int32_t count) {
    PendingValues* current = pendingValues.load();
    if (current && current->count >= count) return;
    pendingValueArrays.push_back(std::make_unique<PendingValues>(std::max<int32_t>(count, 1)));
    pendingValues.store(pendingValueArrays.back().get());
}

void YAudioPluginBase::ClearPendingHostValues() noexcept {
    hostValuesPending.store(false);
    if (PendingValues* values = pendingValues.load())
        for (int32_t i = 0; i < values->count; ++i)
            values->slots[size_t(i)].store(YParameterRampsDetail::kEmptySlot);
}

void YAudioPluginBase::KeepPendingHostValue(int32_t index, double value) noexcept {
    PendingValues* values = pendingValues.load(std::memory_order_acquire);
    if (!values || index < 0 || index >= values->count || std::isnan(value)) return;
    values->slots[size_t(index)].store(std::bit_cast<uint64_t>(value), std::memory_order_release);
    hostValuesPending.store(true, std::memory_order_release);
}

void YAudioPluginBase::ApplyPendingHostValues() {
    if (!hostValuesPending.load(std::memory_order_acquire)) return;
    if (!parameterLock.Acquire(false)) return;
    if (!processingLock->Acquire(false, 0, false)) {
        parameterLock.Release();
        return;
    }
    hostValuesPending.store(false, std::memory_order_relaxed);
    bool keep = false;
    GuardBorder("YAudioPluginBase::ApplyPendingHostValues", [&] {
        PendingValues* values = pendingValues.load(std::memory_order_acquire);
        const int32_t count = values ? std::min(values->count, int32_t(table.size())) : 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint64_t bits = values->slots[size_t(i)].exchange(YParameterRampsDetail::kEmptySlot);
            if (bits == YParameterRampsDetail::kEmptySlot) continue;
            const double value = std::bit_cast<double>(bits);
            if (!ApplyHostValueLocked(0, i, value)) {
                values->slots[size_t(i)].store(bits);
                keep = true;
            }
        }
    });
    if (keep) hostValuesPending.store(true, std::memory_order_release);
    processingLock->Release(0);
    parameterLock.Release();
}
