/*
 * Keeps the counts that decide whether a note-off ends a note or waits for a pedal. Note events
 * raise and lower the active counts, and a note-off under the sustain pedal is only noted as
 * deferred. When a pedal lets go, the Take methods report how many instances end, and the caller
 * ends each one through EndInstance, which lowers the counts. A channel's tables hold undefined
 * memory until MakeTables has run for it.
 */
#include "plugin/midi/YMIDINoteState.h"

#include <algorithm>
#include <cstring>

namespace {

// One pedal lets go of a key: its count is cleared; how many of the
// instances it held end now (those the other pedal does not hold).
int32_t TakeEnding(int32_t& released, int32_t stillHeld) noexcept {
    if (released <= 0) return 0;
    // Three released with one still held gives 2. The result can be negative, as for one released
    // with two held, which callers treat as none.
    const int32_t ending = released - stillHeld;
    released = 0;
    return ending;
}

} // namespace

void YMIDINoteState::Clear() noexcept {
    sustainHeld = false;
    sostenutoHeld = false;
    // The tables are zeroed again by their next use.
    std::memset(tablesExist, 0, sizeof(tablesExist));
    // With these flags down the count getters answer 0 without reading the tables.
    std::memset(tablesZeroed, 0, sizeof(tablesZeroed));
    std::memset(keyDeferredTotals, 0, sizeof(keyDeferredTotals));
    std::memset(keyActiveTotals, 0, sizeof(keyActiveTotals));
    std::memset(channelNoteCounts, 0, sizeof(channelNoteCounts));
    soundingTotal = 0;
}

void YMIDINoteState::MakeTables(int32_t channel) noexcept {
    if (tablesZeroed[channel]) return;
    std::memset(deferredOffCounts[channel], 0, sizeof(deferredOffCounts[channel]));
    std::memset(sostenutoCounts[channel], 0, sizeof(sostenutoCounts[channel]));
    std::memset(activeCounts[channel], 0, sizeof(activeCounts[channel]));
    tablesZeroed[channel] = true;
}

bool YMIDINoteState::ApplyNote(YMIDINoteEvent& event) noexcept {
    const int32_t ch = event.channel;
    const int32_t key = event.key;
    MakeTables(ch);
    tablesExist[ch] = true;
    int32_t& a = deferredOffCounts[ch][key];
    const int32_t b = sostenutoCounts[ch][key];
    int32_t& c = activeCounts[ch][key];
    int32_t& n = channelNoteCounts[ch];
    // Every kind but a note-off counts as a new instance here, so pressure events must not be
    // passed in.
    if (event.kind != YMIDINoteEvent::kNoteOff) {
        ++c;
        ++n;
        event.held = sustainHeld;
    } else if (sustainHeld) {
        // The active count stays as it is, since the note goes on sounding until TakeDeferredOffs.
        ++a;
        // Latched instances are the last to go: with one latched of two sounding, the first
        // note-off ends one and the second is held.
        event.held = true;
    } else if (b >= c) {
        event.held = true;
    } else {
        event.held = false;
        if (c > 0) {
            --c;
            --n;
        }
    }
    c = std::max(c, 0);
    n = std::max(n, 0);
    event.keyCount = c;
    event.channelCount = n;
    // The key totals are left stale on this way out, as the caller is expected to reset.
    if (n < c) return false;
    UpdateKeyTotals(key);
    return true;
}

YMIDINoteEvent YMIDINoteState::EndInstance(int32_t offset, double beat, int32_t channel,
                                           int32_t key) noexcept {
    MakeTables(channel);
    int32_t& c = activeCounts[channel][key];
    int32_t& n = channelNoteCounts[channel];
    c = std::max(c - 1, 0);
    n = std::max(n - 1, 0);
    UpdateKeyTotals(key);
    YMIDINoteEvent off;
    off.sampleOffset = offset;
    off.beatPosition = beat;
    off.channel = uint8_t(channel);
    off.key = int8_t(key);
    off.kind = YMIDINoteEvent::kNoteOff;
    off.keyCount = c;
    off.channelCount = n;
    return off;
}

void YMIDINoteState::LatchSostenuto(int32_t channel) noexcept {
    MakeTables(channel);
    tablesExist[channel] = true;
    // The copy covers all keys and replaces an earlier latch, so keys struck later are not held by
    // this pedal.
    std::memcpy(sostenutoCounts[channel], activeCounts[channel], sizeof(activeCounts[channel]));
}

int32_t YMIDINoteState::TakeDeferredOffs(int32_t channel, int32_t key) noexcept {
    MakeTables(channel);
    // Clears only the pedal's count; the active count falls when the caller ends the reported
    // instances.
    return TakeEnding(deferredOffCounts[channel][key], sostenutoCounts[channel][key]);
}

int32_t YMIDINoteState::TakeLatchedOffs(int32_t channel, int32_t key) noexcept {
    MakeTables(channel);
    return TakeEnding(sostenutoCounts[channel][key], deferredOffCounts[channel][key]);
}

void YMIDINoteState::ReleasePedals(int32_t channel, int32_t key) noexcept {
    MakeTables(channel);
    deferredOffCounts[channel][key] = 0;
    sostenutoCounts[channel][key] = 0;
}

void YMIDINoteState::UpdateKeyTotals(int32_t key) noexcept {
    int32_t deferred = 0, active = 0, sounding = 0;
    for (int32_t c = 0; c < kChannels; ++c) {
        // Skips channels whose tables may never have been zeroed and would add undefined numbers.
        if (!tablesExist[c]) continue;
        deferred += deferredOffCounts[c][key];
        active += activeCounts[c][key];
        sounding += channelNoteCounts[c];
    }
    keyDeferredTotals[key] = deferred;
    keyActiveTotals[key] = active;
    soundingTotal = sounding;
}
