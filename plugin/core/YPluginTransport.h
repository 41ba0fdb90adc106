#pragma once
#include <atomic>
#include <cstdint>
#include <limits>

#include "plugin/core/YTransportInfo.h"

// The plug-in's own transport and where the block road stands on it: the
// transport that modulators, the arpeggiator and modules read (filled from
// the host's, free-running where the host gives nothing), the length and
// time of the last block and the offset of the current sub-block in it.
// Threads: the audio thread under the processing lock; set-up on the UI
// thread with the locks held exclusively. The last block time is read on any
// thread (edits decide by it whether blocks still run).
class YPluginTransport {
public:
    // now: the clock's time, the last block time until a block runs.
    explicit YPluginTransport(uint32_t now) noexcept : lastBlockTime(now) {}

    const YTransportInfo& GetInfo() const noexcept { return info; }
    // Every value not given (-1, 4/4, flags clear).
    void Clear() noexcept { info = YTransportInfo(); }
    // Set-up: 120 bpm from position 0 at the processing rate; no block ran.
    void Restart(double processingRate) noexcept;
    // Takes the host's transport and fills what it did not give from the
    // last block (the free-running transport); marks jumps and changes.
    void Update(const YTransportInfo& host, double sampleRate) noexcept;
    // Update from a parent's transport: a complete one (every value given
    // and finite, as a parent's own update leaves it) is taken as it stands,
    // with the flags an update would set; any other is updated from.
    void Follow(const YTransportInfo& parent, double sampleRate) noexcept;
    // A plug-in that skipped blocks (a wire of its parent's plan) takes the
    // transport up again where current stands: the next update sees a jump
    // or a start only when current's own flags say so.
    void Rejoin(const YTransportInfo& current) noexcept {
        previousPosition = current.position;
        info.flags =
            uint8_t((info.flags & ~YTransportInfo::kPlaying) | (current.flags & YTransportInfo::kPlaying));
    }
    // The last update found the host playing where the one before found it
    // stopped (or none ran since set-up).
    bool StartedPlaying() const noexcept { return startedPlaying; }
    // Where the bar holding a whole quarter-note position starts, for a
    // numerator of at least 1: whole - fmod(whole, numerator), in integer
    // arithmetic where it is exact, so that no block calls libm for it.
    static double BarStart(double whole, int32_t numerator) noexcept;
    // A module about to play a voice takes its owner's time: the tempo (120
    // when unknown), the positions and the time signature.
    void TakeOver(const YTransportInfo& owner) noexcept;

    int32_t GetLastBlockLength() const noexcept { return lastBlockLength; }
    void SetLastBlockLength(int32_t samples) noexcept { lastBlockLength = samples; }
    // Time of the last processed block (monotonic milliseconds).
    uint32_t GetLastBlockTime() const noexcept { return lastBlockTime.load(std::memory_order_relaxed); }
    // Start of the sub-blocks of a block: the tempo becomes the process-wide
    // current tempo, now the last block time.
    void BeginBlock(uint32_t now) noexcept {
        SetCurrentTempo(info.tempo);
        lastBlockTime.store(now, std::memory_order_relaxed);
    }

    // Samples from the start of the block to the start of the current sub-block.
    int32_t GetSubBlockOffset() const noexcept { return subBlockOffset; }
    void ResetSubBlockOffset() noexcept { subBlockOffset = 0; }
    // Moves the transport and the sub-block offset on by a sub-block.
    void Advance(int32_t samples, double processingRate) noexcept {
        info.samplePosition += samples;
        subBlockOffset += samples;
        info.position += double(samples) * info.tempo / 60.0 / processingRate;
    }

    // The process-wide tempo of the last processed block.
    static double CurrentTempo() noexcept;
    static void SetCurrentTempo(double tempo) noexcept;

private:
    // The flags of an update from host's: playing, started, state changed
    // and jumped (against the position of the update before).
    void FollowFlags(uint8_t hostFlags) noexcept;

    YTransportInfo info;
    double transportRate = 0;
    // The position at the previous update; -1 after set-up.
    double previousPosition = -1;
    // The bar start last worked out, for its whole quarter and numerator:
    // a block within the same quarter needs no new division.
    double barWhole = std::numeric_limits<double>::quiet_NaN();
    int32_t barNumerator = 0;
    double barCached = 0;
    int32_t lastBlockLength = 0;
    int32_t subBlockOffset = 0;
    bool startedPlaying = false;
    std::atomic<uint32_t> lastBlockTime{0};
};
