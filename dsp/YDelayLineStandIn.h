#pragma once
#include <cstdint>
#include <memory>

// Stand-in: the delay lines; the DSP building blocks' YDelayLine replaces them.
// A whole-sample delay over a float ring buffer, as the plug-in's latency
// compensation needs it (dry path, pass-through channels).
// Threads: SetLength and Clear run on the UI or set-up thread with the
// plug-in's processing and ramp locks held exclusively; Process and Write run
// on the audio thread and never allocate.
class YDelayLineStandIn {
public:
    YDelayLineStandIn() = default;
    YDelayLineStandIn(const YDelayLineStandIn&) = delete;
    YDelayLineStandIn& operator=(const YDelayLineStandIn&) = delete;
    YDelayLineStandIn(YDelayLineStandIn&&) noexcept = default;
    YDelayLineStandIn& operator=(YDelayLineStandIn&&) noexcept = default;

    // Delay in samples, at least 1; the storage grows to the next power of
    // two and never shrinks. False when the length stays as it was. The held
    // samples are undefined afterwards: the caller clears the line.
    bool SetLength(int32_t samples);
    int32_t GetLength() const noexcept { return length; }
    // Silence in, position back to the start.
    void Clear() noexcept;

    // Runs n samples through the delay; input and output may be the same
    // buffer. Works in chunks that end at the ring's end.
    void Process(const float* input, float* output, int32_t n) noexcept;
    // Feeds n samples without reading: the line stays aligned with the
    // signal while its output is not needed (a settled, unbypassed plug-in).
    void Write(const float* input, int32_t n) noexcept;

private:
    std::unique_ptr<float[]> buffer;
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t position = 0;
};

// A delay line of a plug-in's latency compensation (dry path, pass-through
// channels, audition); the plug-in clears it after every SetLength.
class YLatencyDelay final : public YDelayLineStandIn {};
