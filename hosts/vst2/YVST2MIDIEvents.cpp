/*
 * Moves queued host events into the plug-in's schedule and packs the plug-in's replies into one
 * VstEvents block for the host callback. Add raises outgoingPending only once a message is queued,
 * and Send clears it before draining, so a message that arrives meanwhile raises it again. Add
 * knows that it must not wait only if MarkAudioThread has run on the audio thread.
 */
#include "hosts/vst2/YVST2MIDIEvents.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "hosts/vst2/YVST2Effect.h"
#include "plugin/core/YAudioPlugin.h"

YVST2MIDIEvents::YVST2MIDIEvents()
    : eventsBlock(new uint8_t[offsetof(vst2::VstEvents, events) +
                              sizeof(vst2::VstEvent*) * size_t(YOutgoingMIDIQueue::kCapacity)]),
      eventRecords(new vst2::VstMidiEvent[YOutgoingMIDIQueue::kCapacity]) {}

void YVST2MIDIEvents::Deliver(YAudioPlugin& plugin, int32_t sampleFrames) noexcept {
    incoming.Drain([&](const YMIDIEvent& event) {
        // In a block of 32 frames an offset of 500 becomes 31 and -1 becomes 0.
        plugin.ScheduleMIDIEvent(std::clamp(event.position, int32_t(0), sampleFrames - 1), event.bytes);
    });
}

void YVST2MIDIEvents::Add(int32_t offset, const uint8_t* event) noexcept {
    const bool onAudioThread = audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    if (outgoing.Add(offset, event, !onAudioThread)) outgoingPending.store(true, std::memory_order_release);
}

void YVST2MIDIEvents::Send(YVST2Effect& effect) noexcept {
    auto* block = reinterpret_cast<vst2::VstEvents*>(eventsBlock.get());
    auto** list = reinterpret_cast<vst2::VstEvent**>(eventsBlock.get() + offsetof(vst2::VstEvents, events));
    if (!outgoingPending.exchange(false, std::memory_order_acq_rel)) return;
    int32_t count = 0;
    const bool drained = outgoing.Drain([&](const YMIDIEvent& message) {
        vst2::VstMidiEvent& record = eventRecords[size_t(count)];
        record = vst2::VstMidiEvent{};
        record.type = vst2::kMidiType;
        record.byteSize = int32_t(sizeof(vst2::VstMidiEvent));
        record.deltaFrames = message.position;
        std::memcpy(record.midiData, message.bytes, 4);
        // The host gets pointers into eventRecords, so the records must stay as they are until
        // CallHost returns.
        list[count++] = reinterpret_cast<vst2::VstEvent*>(&record);
    });
    // A queue busy with a message being added is tried again next block.
    if (!drained) outgoingPending.store(true, std::memory_order_release);
    if (count == 0) return;
    block->numEvents = count;
    block->reserved = 0;
    effect.CallHost(vst2::audioMasterProcessEvents, 0, 0, block);
}
