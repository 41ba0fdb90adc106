#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "hosts/vst2/YVST2Interfaces.h"
#include "hosts/vst2/YVST2MIDIInput.h"
#include "plugin/core/YOutgoingMIDIQueue.h"

class YAudioPlugin;
class YVST2Effect;

// The host's MIDI both ways: the events of its processEvents call wait for
// the next block and go to the plug-in at their offsets, and the plug-in's
// outgoing messages wait in a queue of fixed capacity until the end of a
// block hands them to the host as one events block. Both queues and the
// events block are made at construction.
// Threads: Receive, MarkAudioThread, Deliver and Send on the host's audio
// thread, never allocating or waiting; Add on any thread (on the audio
// thread it never waits, and a full or busy queue drops the message).
class YVST2MIDIEvents {
public:
    YVST2MIDIEvents();

    // The calling thread is the host's audio thread (each block marks it).
    void MarkAudioThread() noexcept {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    // Queues the MIDI events of a host events block (other types are dropped).
    void Receive(const vst2::VstEvents& events) noexcept { incoming.Add(events); }
    // The queued host events to plugin, each at its offset (one outside the
    // block of sampleFrames at the block's nearest sample). Events that the
    // lock kept back wait for the next block.
    void Deliver(YAudioPlugin& plugin, int32_t sampleFrames) noexcept;
    // Queues a message for the host, sent after the block.
    void Add(int32_t offset, const uint8_t* event) noexcept;
    // The queued messages to the host through effect's callback.
    void Send(YVST2Effect& effect) noexcept;
    // Messages a queue dropped because it was full or busy.
    int64_t Dropped() const noexcept { return incoming.Dropped() + outgoing.Dropped(); }

private:
    YVST2MIDIInput incoming;
    YOutgoingMIDIQueue outgoing;
    // Raised after a message joined the outgoing queue, so that blocks
    // without outgoing MIDI do not touch its lock.
    std::atomic<bool> outgoingPending{false};
    // The events block handed to the host after a block, with its records.
    std::unique_ptr<uint8_t[]> eventsBlock;
    std::unique_ptr<vst2::VstMidiEvent[]> eventRecords;
    std::atomic<std::thread::id> audioThread{};
};
