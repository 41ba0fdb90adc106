/*
 * Counts presses per key, so that a key pressed twice stays held until both are released, or lets
 * note-ons switch keys on and off when latched; List copies the outcome into an array that stays
 * fixed until its next call.
 */
#include "plugin/midi/YArpHeldKeys.h"

#include <algorithm>
#include <iterator>

#include "plugin/midi/YMIDINoteState.h"

void YArpHeldKeys::Clear() noexcept {
    std::fill(std::begin(counts), std::end(counts), 0);
    std::fill(std::begin(velocities), std::end(velocities), 1.0);
    changed = false;
}

void YArpHeldKeys::Apply(const YMIDINoteEvent& event, bool latched) noexcept {
    const int32_t k = event.key;
    int32_t& h = counts[k];
    const bool on = event.kind == YMIDINoteEvent::kNoteOn;
    if (!latched) {
        if (on) {
            velocities[k] = event.value;
            ++h;
            changed = true;
        } else if (!event.held) {
            // A note-off without a matching note-on leaves the count at 0.
            h = h >= 2 ? h - 1 : 0;
        }
        return;
    }
    if (!on) return;
    if (h == 0) {
        h = 1;
        velocities[k] = event.value;
        changed = true;
    } else {
        // A count of 2 or more left from unlatched playing also drops to 0 in one press.
        h = 0;
    }
}

void YArpHeldKeys::List() noexcept {
    listedCount = 0;
    for (int32_t k = 0; k < kKeys; ++k)
        if (counts[k] > 0) listed[listedCount++] = int8_t(k);
}
