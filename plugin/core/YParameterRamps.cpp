/*
 * Moves parameter values along straight lines between scheduled points while a block is processed
 * in sub-blocks. Schedule starts a ramp or extends the one its row has; Prepare then applies the
 * starting values and sizes the first sub-block, Process shifts the points after each sub-block
 * and returns the next cut, and Finish closes the block. Records are owned by one vector and only
 * change places between the active list and the free pool, so a ramp that ends costs no
 * deallocation.
 */
#include "plugin/core/YParameterRamps.h"

#include <algorithm>
#include <cmath>

#include "parameters/YLinkParameter.h"
#include "runtime/YEvent.h"

// --- YParameterRamp ---

double YParameterRamp::ValueAtZero() const noexcept {
    const Point& first = points[0];
    const Point& second = points[1];
    // The ramp has not begun yet, so its first value holds.
    if (first.position > 0) return first.value;
    // In 64 bits: an end-of-block position minus a negative one overflows 32.
    const int64_t span = int64_t(second.position) - first.position;
    // Two points at one position: the later one is in force.
    if (span <= 0) return std::clamp(second.value, 0.0, 1.0);
    // The bound by span holds the second value once its position is passed. Example: points (-32,
    // 0.2) and (96, 0.6) give span 128 and t 32, so the value is 0.2 + 32 * 0.4 / 128 = 0.3.
    const int64_t t = std::min<int64_t>(span, -int64_t(first.position));
    const double value = first.value + double(t) * (second.value - first.value) / double(span);
    return std::clamp(value, 0.0, 1.0);
}

// --- YParameterRamps ---

YParameterRamps::YParameterRamps(const YHostParameterLookup& hostTable) : table(hostTable) {}

YParameterRamps::~YParameterRamps() = default;

void YParameterRamps::AddRecord() {
    // The vector may move its pointers as it grows, but the records stay where they are, so the
    // plain pointers in both lists remain valid.
    records.push_back(std::make_unique<YParameterRamp>());
    free.PushFront(records.back().get());
}

void YParameterRamps::Reserve(int32_t count) {
    while (int32_t(records.size()) < count) AddRecord();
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

// The record must be in this very list: one without a predecessor is taken for the head, and count
// drops in any case.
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

// PushFront overwrites the record's next pointer, so a loop over the active ramps has to save it
// before calling this.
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
            // Point 0 stays and point 1 is overwritten. Prepare looks for the end-of-block mark in
            // point 1 only, so it has to sit there.
            ramp->count = 2;
        } else if (ramp->count >= YParameterRamp::kMaxPoints) {
            // A full ramp keeps its count and gives up its last point for the new one.
            i = YParameterRamp::kMaxPoints - 1;
        } else {
            i = 0;
            while (i < ramp->count && ramp->points[i].position < position) ++i;
            // A point at the same position is kept if others follow it, and the new one goes
            // behind it; if it is the last, it is overwritten. With points at 0, 64 and 128, a new
            // one at 100 replaces 128, while a new one at 64 lands in slot 2 behind the old 64.
            if (i + 1 < ramp->count && ramp->points[i].position == position) ++i;
            ramp->count = int8_t(i + 1);
        }
        ramp->points[i] = {position, value};
        return true;
    }
    // A row without a ramp that already has this value needs no record.
    if (std::fabs(parameter->GetNormalized() - value) < 1e-8) return true;
    // Making a record allocates memory, so the realtime thread goes without and may find the pool
    // empty below.
    if (!free.head && !YIsRealtimeEventThread()) AddRecord();
    YParameterRamp* ramp = free.PopFront();
    if (!ramp) {
        // No record left: the value applies at once rather than being lost.
        parameter->SetNormalized(value);
        return false;
    }
    active.PushFront(ramp);
    ramp->index = index;
    ramp->count = 2;
    ramp->fineStep = parameter->HasOption(YParameterFlags::kFineStep);
    // The ramp sets out from the value in force now, at the start of the coming sub-block.
    ramp->points[0] = {0, parameter->GetNormalized()};
    ramp->points[1] = {position, value};
    return true;
}

int32_t YParameterRamps::LimitToCuts(int32_t limit) const noexcept {
    for (const YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
        limit = std::min(limit, ramp->NextCut());
    return limit;
}

int32_t YParameterRamps::Prepare(int32_t remaining, int32_t& maxSubBlock, int32_t fineSubBlock, bool flush,
                                 bool allFine) {
    int32_t subBlock = std::min(remaining, maxSubBlock);
    if (flush || !active.head) {
        // Flushing skips the interpolation: each parameter jumps to the value of its last point,
        // wherever that lies.
        for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
            SetParameter(*ramp, ramp->points[ramp->count - 1].value);
        Clear();
        return subBlock;
    }
    // The block length is known here, so the mark becomes a real position. This has to come before
    // the cuts and values are worked out, which would otherwise use 2147483647 as a distance.
    if (endOfBlock) {
        endOfBlock = false;
        for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next)
            if (ramp->points[1].position == kEndOfBlock) ramp->points[1].position = remaining;
    }
    subBlock = LimitToCuts(subBlock);
    bool fine = allFine;
    for (YParameterRamp* ramp = active.head; ramp; ramp = ramp->next) fine = fine || ramp->fineStep;
    if (fine) {
        // One fine-step ramp is enough to shorten the sub-blocks for all, and the caller's maximum
        // is lowered with it. Example: 512 remaining, a maximum of 256, a cut at 100 and a fine
        // length of 16 give 256, then 100, then 16.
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
        // The end of the sub-block becomes position 0. The end-of-block mark is no real distance
        // and must stay unchanged for Prepare to recognize it.
        for (int32_t i = 0; i < ramp->count; ++i)
            if (ramp->points[i].position != kEndOfBlock) ramp->points[i].position -= subBlockLength;
        const double value = ramp->ValueAtZero();
        SetParameter(*ramp, value);
        // Passed points are dropped from the front, but two must remain, because ValueAtZero and
        // NextCut read points 0 and 1. Example: -100, 0, 60 becomes 0, 60, and the next cut is 60.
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
        // Only a ramp with no point ahead is released; the others stay active for the next block.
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
    // With no ramp left there is no mark for Prepare to replace.
    endOfBlock = false;
    samplesAfterSubBlock = 0;
}

void YParameterRamps::Remove(int32_t index) noexcept {
    if (auto* ramp = const_cast<YParameterRamp*>(Find(index))) {
        Release(ramp);
    }
}
