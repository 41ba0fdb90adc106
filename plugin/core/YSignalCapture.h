#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "dsp/YFrameProcessor.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "runtime/YLock.h"

// The signal that modules capture for the editor's analyzers and tuners:
// 16 slots, one per registered analyzer or tuner, each with the number of
// samples captured since the last feed and one buffer per channel. Owned by
// the plug-in's shared context record, made by the first set-up; a child
// plug-in shares its parent's. The buffers exist only while a reader (an
// analyzer holder with registered analyzers or tuners) uses the capture: the
// set-up gives their size, the first reader makes them and the last frees
// them, so a plug-in without analyzers holds none.
// Threads: SetSize on the set-up path; AddReader and RemoveReader on the UI
// thread; Capture and the feed on the audio thread, which only try the
// buffer lock, leave the capture alone while it is held and never allocate.
// Prepare before blocks run.
class YSignalCapture {
public:
    static constexpr int32_t kSlotCount = 16;

    struct Slot {
        int32_t sampleCount = 0;
        YArray<YAlignedVector<float>, 2> channels;
    };

    YSignalCapture() = default;
    YSignalCapture(const YSignalCapture&) = delete;
    YSignalCapture& operator=(const YSignalCapture&) = delete;

    // Room for channelCount channels of capacity samples in every slot, made
    // now whether or not a reader uses the capture; empties the slots.
    void Prepare(int32_t channelCount, int32_t capacity);
    // The size of the buffers, from the set-up: with readers they are made
    // again at it, without they are freed; empties the slots.
    void SetSize(int32_t channelCount, int32_t capacity);
    // A reader starts or stops using the capture: the first makes the
    // buffers at the set-up's size, the last frees them.
    void AddReader();
    void RemoveReader();
    // The size of the buffers that exist: 0 and 0 while there are none.
    int32_t GetChannelCount() const noexcept { return channelCount; }
    int32_t GetCapacity() const noexcept { return capacity; }

    // Appends n samples of the first min(count, prepared) channels to a slot;
    // what does not fit is dropped, and all of it while there are no buffers
    // or their lock is held. Real-time safe.
    void Capture(int32_t slot, const float* const* channels, int32_t count, int32_t n) noexcept;
    Slot& GetSlot(int32_t slot) noexcept { return slots[slot]; }
    // The slot's channel buffers as pointers for the analyzers (at most
    // limit; returns how many were written).
    int32_t GetChannelPointers(int32_t slot, const float** pointers, int32_t limit) const noexcept;
    void ResetSlot(int32_t slot) noexcept { slots[slot].sampleCount = 0; }
    // Held while the buffers are made or freed; the audio thread reads the
    // slots only while it holds it.
    YCriticalSection& GetBufferLock() noexcept { return bufferLock; }

private:
    using Channels = YArray<YAlignedVector<float>, 2>;

    // Buffers of channels by samples zeros in every slot, made outside the
    // lock and swapped in under it; the old ones are freed after it.
    void Rebuild(int32_t channels, int32_t samples);

    Slot slots[kSlotCount];
    int32_t channelCount = 0;
    int32_t capacity = 0;
    // The set-up's size and the readers; UI thread.
    int32_t sizeChannels = 0;
    int32_t sizeSamples = 0;
    int32_t readers = 0;
    YCriticalSection bufferLock;
};

// What a tuner display registers: its note tracker and string analyser, the
// switches that choose which of them the audio reaches, and the counts of
// blocks they missed. The tracker's own lock guards its feed.
// Threads: switches written on the UI thread; Feed on the audio thread.
class YTunerAnalysis {
public:
    // Option byte: the poly tuner runs along with the tuner.
    static constexpr uint8_t kPolyOption = 0x10;

    YTunerAnalysis(YTunerPitchTracker* tracker, YPolyTunerAnalyzer* analyzer) noexcept
        : tuner(tracker), polyTuner(analyzer) {}
    YTunerAnalysis(const YTunerAnalysis&) = delete;
    YTunerAnalysis& operator=(const YTunerAnalysis&) = delete;

    // Feeds the first channel of a block to the tracker ("TunerEnabled") and
    // to the analyser ("PolyTunerEnabled", or the poly option with
    // "TunerEnabled"). Audio thread: the tracker's lock is only tried.
    void Feed(const float* samples, int32_t n) noexcept;

    std::atomic<bool> tunerEnabled{false};
    std::atomic<bool> polyTunerEnabled{false};
    std::atomic<uint8_t> options{0};
    // Blocks the tracker left out because its lock was busy.
    std::atomic<uint64_t> missedBlocks{0};
    // Calls in which a frame processor threw.
    std::atomic<uint64_t> failedBlocks{0};

    YTunerPitchTracker* GetTracker() const noexcept { return tuner; }
    YPolyTunerAnalyzer* GetAnalyzer() const noexcept { return polyTuner; }

private:
    YTunerPitchTracker* tuner;
    YPolyTunerAnalyzer* polyTuner;
};

// The analyzers and tuners that the editor registered with a plug-in, one
// slot for each capture slot, with the active flag and the lock that the
// editor holds while it changes them. The editor fills the slots, then
// switches the holder on; it switches it off before it empties them. While
// on, the holder is a reader of its capture, which then has buffers.
// Threads: registration, SetActive and UseCapture on the UI thread (the
// slots under the lock); FeedAnalyzers on the audio thread.
class YAnalyzerHolder {
public:
    static constexpr int32_t kSlotCount = YSignalCapture::kSlotCount;
    // Most channels a block is fed with.
    static constexpr int32_t kChannelLimit = 64;

    struct Slot {
        YSpectrumAnalyzer* analyzer = nullptr;
        YTunerAnalysis* tuner = nullptr;
    };

    YAnalyzerHolder() = default;
    YAnalyzerHolder(const YAnalyzerHolder&) = delete;
    YAnalyzerHolder& operator=(const YAnalyzerHolder&) = delete;

    bool IsActive() const noexcept { return active.load(std::memory_order_relaxed); }
    // Switching on makes the capture's buffers (before the first feed can
    // see the flag); switching off frees them when no other holder reads.
    void SetActive(bool on);
    // The capture the holder reads, its plug-in's context's; given at every
    // set-up, a change moves an active holder's reading to the new capture.
    // The holder leaves the capture alone when it is destroyed.
    void UseCapture(YSignalCapture* capture);
    YCriticalSection& GetLock() noexcept { return lock; }
    // Under the lock.
    Slot& GetSlot(int32_t slot) noexcept { return slots[slot]; }

    // The analyzers the holder owns, one per slot: a GUI description's
    // "analyzer" elements give theirs. Taking one replaces the slot's
    // analyzer (deleted after the lock, so that a block waits on no
    // deletion); null empties the slot. The holder is on while a slot holds
    // an analyzer or a tuner. UI thread.
    void TakeAnalyzer(int32_t slot, std::unique_ptr<YSpectrumAnalyzer> analyzer);
    YSpectrumAnalyzer* GetOwnedAnalyzer(int32_t slot) const noexcept {
        return slot >= 0 && slot < kSlotCount ? owned[slot].get() : nullptr;
    }
    // Deletes every owned analyzer.
    void ReleaseOwnedAnalyzers();
    // Sets up every owned analyzer: OwnerLock = ownerLock, then Setup (rate,
    // true). UI thread, at the plug-in's set-up (which may hold ownerLock).
    void SetupOwnedAnalyzers(YLock* ownerLock, double rate);

    // After each processed sub-block: hands every slot's captured block to
    // the slot's analyzer and tuner and empties the capture slots. The locks
    // are only tried; when the editor holds the holder's lock the captured
    // blocks are dropped, when the UI thread holds the capture's buffer lock
    // it empties the slots itself. Returns whether the block was fed.
    // Real-time safe.
    bool FeedAnalyzers(YSignalCapture& capture, int32_t channelCount) noexcept;

private:
    // Makes the holder a reader of target alone (of none for null).
    void ReadFrom(YSignalCapture* target);

    std::atomic<bool> active{false};
    YCriticalSection lock;
    Slot slots[kSlotCount];
    std::unique_ptr<YSpectrumAnalyzer> owned[kSlotCount];
    // The capture given by the set-up and the one the holder counts as a
    // reader of; UI thread.
    YSignalCapture* source = nullptr;
    YSignalCapture* reading = nullptr;
};
