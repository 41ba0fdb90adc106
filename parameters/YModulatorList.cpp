/*
 * Keeps modulators by index and hands out their output block by block. The list finds sources by
 * name and renders into buffers that belong to a context, where an entry's rendered length tells
 * whether its buffer can be shared. Prepare must size a context before it can render; BeginBlock
 * then makes every buffer stale and restarts the handing out of drift states.
 */
#include "parameters/YModulatorList.h"

#include <algorithm>

#include "platform/Ipp.h"

namespace YModulatorListDetail {

// Counts the characters of "Note " with its space; the comparison and the cut in FindSource both
// depend on it.
constexpr int32_t kNotePrefixLength = 5;

bool SameIgnoringCase(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

} // namespace YModulatorListDetail

// --- YModulatorList ---

void YModulatorList::Add(YModulator& modulator) {
    // Only the pointer is kept, so the modulator must outlive its use through the list. A context
    // prepared earlier has no entry for it until Prepare runs again.
    modulators.push_back(&modulator);
}

YString YModulatorList::GetSourceName(int32_t index) const {
    const YModulator* modulator = Get(index);
    return modulator ? modulator->GetModulatorName() : YString();
}

int32_t YModulatorList::FindSource(const YString& name) const {
    using namespace YModulatorListDetail;
    // With duplicate names the lowest index wins.
    const auto find = [this](const YString& wanted) -> int32_t {
        for (int32_t i = 0; i < GetCount(); ++i)
            if (SameIgnoringCase(modulators[size_t(i)]->GetModulatorName(), wanted)) return i;
        return -1;
    };
    const int32_t found = find(name);
    // The full name goes first, so a modulator really called "Note ..." is found as such. Longer
    // names leave at least one character after the prefix, which rest[0] needs.
    if (found >= 0 || name.Length() <= kNotePrefixLength) return found;
    if (name.CompareNoCase(0, YString("Note "), 0, kNotePrefixLength) != 0) return -1;
    // "Note velocity" leaves "velocity", which is looked up as "Velocity".
    YString rest = name.Mid(kNotePrefixLength, name.Length() - kNotePrefixLength);
    const char16_t first = rest[0];
    if (first >= u'a' && first <= u'z') {
        YString upper;
        upper.Append(char16_t(first - u'a' + u'A'));
        upper.Append(rest.Mid(1, rest.Length() - 1));
        rest = upper;
    }
    return find(rest);
}

const float* YModulatorList::RenderModulator(YModulationContext& context, YParameter& parameter,
                                             int32_t index, int32_t n) const noexcept {
    YModulator* modulator = Get(index);
    if (!modulator || index >= int32_t(context.cache.size()) || n > context.maxBlock || n <= 0)
        return nullptr;
    YModulationContext::CacheEntry& entry = context.cache[size_t(index)];
    float* buffer = entry.buffer.data();
    if (!entry.active) {
        // An equal length means the zeros are already there, because SetActive resets the length
        // whenever the switch changes.
        if (entry.renderedLength != n) ippsZero_32f(buffer, n);
        entry.renderedLength = n;
        return buffer;
    }
    // A block rendered with another length is rendered again: its tail would
    // be stale.
    if (entry.renderedLength != n || modulator->RendersPerRequest()) {
        // Set before the call, so a modulator that asks for its own shared block while rendering
        // gets the buffer back instead of recursing.
        entry.renderedLength = n;
        modulator->RenderBlock(context, entry.state.get(), parameter, buffer, n);
    }
    // The buffer belongs to the context: a later render of the same modulator overwrites it, and
    // Prepare frees it.
    return buffer;
}

// --- YModulationContext ---

void YModulationContext::Prepare(const YModulatorList& list, int32_t newMaxBlock, int32_t driftStates) {
    maxBlock = std::max(newMaxBlock, int32_t(1));
    const size_t count = size_t(list.GetCount());
    std::vector<CacheEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        entries[i].buffer.assign(size_t(maxBlock), 0.0f);
        // Entries are matched by index alone, so modulators must keep their places in the list
        // between calls.
        if (i < cache.size()) {
            // The modulator's state and switch survive a new block size.
            entries[i].state = std::move(cache[i].state);
            entries[i].active = cache[i].active;
        }
        if (!entries[i].state) entries[i].state = list.Get(int32_t(i))->CreateState();
    }
    cache = std::move(entries);
    // The pool never shrinks: with 80 states in use, a request for 64 still keeps 80. Growing may
    // move the states, so pointers from TakeDriftState must not be held across this call.
    const size_t pool = size_t(std::max({driftStates, driftCount, int32_t(0)}));
    if (drift.size() < pool) drift.resize(pool);
    driftTaken = 0;
}

void YModulationContext::BeginBlock() noexcept {
    for (CacheEntry& entry : cache) entry.renderedLength = 0;
    driftTaken = 0;
}

bool YModulationContext::IsActive(int32_t index) const noexcept {
    return index >= 0 && index < int32_t(cache.size()) && cache[size_t(index)].active;
}

YModulatorState* YModulationContext::GetState(int32_t index) const noexcept {
    return index >= 0 && index < int32_t(cache.size()) ? cache[size_t(index)].state.get() : nullptr;
}

YDriftState* YModulationContext::TakeDriftState() noexcept {
    // States go out in order of asking, so a target gets its own curve back in the next block only
    // if the targets ask in the same order.
    if (driftTaken < driftCount) return &drift[size_t(driftTaken++)];
    if (driftCount >= int32_t(drift.size())) return nullptr;
    YDriftState& state = drift[size_t(driftCount++)];
    // A state used for the first time starts from four random points rather than from a flat
    // curve.
    for (float& point : state.p) point = float(NextReal());
    state.phase = 0;
    ++driftTaken;
    return &state;
}

double YModulationContext::NextReal() noexcept {
    return random.NextReal();
}
