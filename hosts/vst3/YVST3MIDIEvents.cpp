/*
 * Translates between VST3 events and four-byte MIDI messages. Input goes straight through: Read
 * fetches each host event, ConvertInputEvent packs it, and the plug-in gets it with a sample
 * offset. Output takes two steps, since Add only queues a message and a later Flush turns it into
 * a host event through MakeOutputEvent. Data events point into sentData, which the next Flush that
 * drains messages overwrites from its first slot.
 */
#include "hosts/vst3/YVST3MIDIEvents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/core/YAudioPlugin.h"

bool YVST3MIDIEvents::ConvertInputEvent(const vst3::Event& event, uint8_t* bytes) noexcept {
    const auto scaled = [](float amount) {
        // With the default rounding mode ties go to the even number, so 0.5 gives 63.5 and then
        // 64.
        const float v = std::nearbyint(amount * 127.0f);
        // Out-of-range and NaN amounts from a host stay within a data byte.
        return uint8_t(v >= 0.0f && v <= 127.0f ? v : (v > 127.0f ? 127.0f : 0.0f));
    };
    bytes[3] = 1;
    switch (event.type) {
    case vst3::Event::kNoteOnEvent:
        // A note-on with zero velocity gets the note-off status, so on channel 2 it becomes 0x82
        // instead of 0x92.
        bytes[0] = uint8_t((event.noteOn.velocity != 0.0f ? 0x90 : 0x80) | event.noteOn.channel);
        bytes[1] = uint8_t(event.noteOn.pitch);
        bytes[2] = scaled(event.noteOn.velocity);
        return true;
    case vst3::Event::kNoteOffEvent:
        bytes[0] = uint8_t(0x80 | event.noteOff.channel);
        bytes[1] = uint8_t(event.noteOff.pitch);
        bytes[2] = scaled(event.noteOff.velocity);
        return true;
    case vst3::Event::kDataEvent: {
        // A null pointer counts as size 0, which keeps the loop from reading through it and yields
        // four zero bytes. Longer data is cut to its first four bytes; shorter data is padded with
        // zeros, which also replace the 1 set above.
        const uint32_t size = event.data.bytes ? event.data.size : 0;
        for (uint32_t i = 0; i < 4; ++i) bytes[i] = i < size ? event.data.bytes[i] : 0;
        return true;
    }
    case vst3::Event::kPolyPressureEvent:
        bytes[0] = uint8_t(0xA0 | event.polyPressure.channel);
        bytes[1] = uint8_t(event.polyPressure.pitch);
        bytes[2] = scaled(event.polyPressure.pressure);
        return true;
    default:
        return false;
    }
}

void YVST3MIDIEvents::Read(vst3::IEventList* events, int32_t sampleCount, YAudioPlugin* p) noexcept {
    if (!events || !p) return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i) {
        vst3::Event event{};
        // A failed fetch or an unsupported type skips only that event; the rest of the list is
        // still read.
        if (events->getEvent(i, event) != vst3::kResultOk) continue;
        uint8_t bytes[4] = {};
        if (!ConvertInputEvent(event, bytes)) continue;
        // An offset outside the block is the block's nearest sample.
        const int32_t offset =
            std::clamp(event.sampleOffset, int32_t(0), std::max(sampleCount - 1, int32_t(0)));
        p->ScheduleMIDIEvent(offset, bytes);
    }
}

vst3::Event YVST3MIDIEvents::MakeOutputEvent(const YMIDIEvent& message, uint8_t* dataBytes) noexcept {
    vst3::Event event{};
    event.busIndex = 0;
    event.sampleOffset = message.position;
    const uint8_t* b = message.bytes;
    const int16_t channel = int16_t(b[0] & 0x0F);
    // The plug-in core's note bytes are signed data bytes.
    const float velocity = float(int8_t(b[2])) * (1.0f / 127.0f);
    switch (b[0] & 0xF0) {
    case 0x80:
        event.type = vst3::Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = int8_t(b[1]);
        event.noteOff.velocity = velocity;
        // A note id of -1 tells the host that none is given, so notes are matched by channel and
        // pitch.
        event.noteOff.noteId = -1;
        return event;
    case 0x90:
        event.type = vst3::Event::kNoteOnEvent;
        event.noteOn.channel = channel;
        event.noteOn.pitch = int8_t(b[1]);
        event.noteOn.velocity = velocity;
        event.noteOn.noteId = -1;
        return event;
    case 0xB0:
        event.type = vst3::Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = b[1];
        event.midiCCOut.channel = int8_t(channel);
        event.midiCCOut.value = int8_t(b[2] & 0x7F);
        event.midiCCOut.value2 = int8_t(b[3] & 0x7F);
        return event;
    case 0xE0:
        event.type = vst3::Event::kLegacyMIDICCOutEvent;
        event.midiCCOut.controlNumber = vst3::kPitchBend;
        event.midiCCOut.channel = int8_t(channel);
        // Pitch bend sends its low seven bits first: the centred message E0 00 40 gives value 0
        // and value2 64.
        event.midiCCOut.value = int8_t(b[1] & 0x7F);
        event.midiCCOut.value2 = int8_t(b[2] & 0x7F);
        return event;
    default:
        // The event holds only a pointer, so the bytes are copied to the caller's storage, which
        // outlives the queued message.
        std::memcpy(dataBytes, b, 4);
        event.type = vst3::Event::kDataEvent;
        event.data.size = 4;
        event.data.type = vst3::DataEvent::kMidiSysEx;
        event.data.bytes = dataBytes;
        return event;
    }
}

void YVST3MIDIEvents::Add(int32_t offset, const uint8_t* event) noexcept {
    // Relaxed order is enough because only the id itself is compared and no other data depends on
    // it. Before the first mark the stored id matches no running thread, so every caller counts as
    // off the audio thread.
    const bool onAudioThread = audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    outgoing.Add(offset, event, !onAudioThread);
}

void YVST3MIDIEvents::Flush(vst3::IEventList* events) noexcept {
    // Returning before the drain keeps the messages queued for a later block.
    if (!events) return;
    int32_t sent = 0;
    outgoing.Drain([&](const YMIDIEvent& message) {
        // Each message takes its own slot, whether or not it becomes a data event, so no two
        // events of one flush share bytes.
        vst3::Event event = MakeOutputEvent(message, sentData[sent++]);
        events->addEvent(event);
    });
}
