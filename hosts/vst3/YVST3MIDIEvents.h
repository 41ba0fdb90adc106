#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "hosts/vst3/YVST3Interfaces.h"
#include "plugin/core/YOutgoingMIDIQueue.h"

class YAudioPlugin;

// The host's MIDI events both ways: the events of a block become the
// plug-in's four-byte messages, and the plug-in's outgoing messages wait in a
// queue of fixed capacity until a block with an output event list takes
// them. The bytes of the data events handed to the host stay until the next
// block: the host reads them after process returns.
// Threads: Add on any thread (on the host's audio thread it never waits);
// MarkAudioThread, Read and Flush on the audio thread, never allocating.
class YVST3MIDIEvents {
public:
    // The host's 32-bit event for a four-byte message (dataBytes holds the
    // bytes of a data event and must live as long as the event is read).
    static vst3::Event MakeOutputEvent(const YMIDIEvent& message, uint8_t* dataBytes) noexcept;
    // The message a host event becomes; false for types the plug-in does not take.
    static bool ConvertInputEvent(const vst3::Event& event, uint8_t* bytes) noexcept;

    // The calling thread is the host's audio thread (each block marks it).
    void MarkAudioThread() noexcept {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    // Queues a message for the output event list of the next block that has one.
    void Add(int32_t offset, const uint8_t* event) noexcept;
    // The block's host events to the plug-in, each at its offset (one
    // outside the block at the block's nearest sample).
    void Read(vst3::IEventList* events, int32_t sampleCount, YAudioPlugin* plugin) noexcept;
    // The queued messages into the block's output event list.
    void Flush(vst3::IEventList* events) noexcept;
    // Messages the queue dropped because it was full.
    int64_t Dropped() const noexcept { return outgoing.Dropped(); }

private:
    std::atomic<std::thread::id> audioThread{};
    YOutgoingMIDIQueue outgoing;
    uint8_t sentData[YOutgoingMIDIQueue::kCapacity][4] = {};
};
