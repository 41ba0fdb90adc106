/*
 * Copies the MIDI events of a host block into the fixed array under a single try of the lock, and
 * publishes the new count once they are all in place.
 */
#include "hosts/vst2/YVST2MIDIInput.h"

#include <cstring>

void YVST2MIDIInput::Add(const vst2::VstEvents& block) noexcept {
    if (block.numEvents <= 0) return;
    vst2::VstEvent* const* list = &block.events[0];
    if (!lock.Acquire(false)) {
        dropped.fetch_add(block.numEvents, std::memory_order_relaxed);
        return;
    }
    int32_t n = count.load(std::memory_order_relaxed);
    int64_t lost = 0;
    for (int32_t i = 0; i < block.numEvents; ++i) {
        const vst2::VstEvent* event = list[i];
        if (!event || event->type != vst2::kMidiType) continue;
        // With 1020 events waiting and six more MIDI events arriving, four are stored and two are
        // counted as lost.
        if (n >= kCapacity) {
            ++lost;
            continue;
        }
        const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
        YMIDIEvent& slot = events[size_t(n++)];
        slot.position = midi->deltaFrames;
        std::memcpy(slot.bytes, midi->midiData, 4);
    }
    count.store(n, std::memory_order_release);
    lock.Release();
    if (lost) dropped.fetch_add(lost, std::memory_order_relaxed);
}
