#pragma once
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "dsp/YSampleBuffer.h"
#include "runtime/YEvent.h"

struct YXMLStore;

// What a meter source reads of the editor's meters that show it.
struct YMeterHost {
    // Samples that make one point of a time graph.
    int32_t samplesPerHistoryPoint = 64;
    // A static graph keeps its points by index instead of scrolling.
    bool staticGraph = false;
    int32_t channelLimit = 0;
    // Where a static graph writes next; CopyHistory reports it here.
    int32_t staticPosition = 0;
    // The graph range in dB of the gain-reduction graphs.
    double rangeDb = 24;
};

// One metered channel (and the overall record of every source): a ballistic
// squared value, a held value, the maximum since the last reset and a ring
// of display positions for time graphs.
struct YMeterChannel {
    static constexpr double kDefaultRelease = 0.9961013694701175;

    double value = 0; // squared
    double attack = 1 - kDefaultRelease;
    double release = kDefaultRelease; // per sample
    double held = 0;
    int32_t holdCounter = 0;
    int32_t holdLength = 256;
    double maximum = 0;
    YSampleBuffer history;
    int32_t position = 0;
};

// The root of the meter sources and meter detectors: measures a multichannel
// signal (or values pushed to it) block by block and keeps per channel and
// overall a current value, a held value and the maximum since the last
// reset, plus a history ring of display positions for time graphs. The
// meter displays hold a pointer to a unit and read it through the getters;
// the unit never draws. The time t is in samples: after t samples the
// release has scaled the squared value by e^-10.
// Threads: Setup, SetHost, SetMaximumBlock, SetHistoryLength,
// SetHistoryPosition and Store on the UI or set-up path while the unit is
// not fed; FeedChannel, Process and Reset on the audio thread, where they
// never allocate, wait or throw; the getters on the UI thread (a value read
// while a block runs may be one block old).
class YDSPUnit : public YEventReceiver {
public:
    // Samples a channel can collect per FeedChannel until SetMaximumBlock.
    static constexpr int32_t kDefaultMaximumBlock = 4096;
    // Channels one block of Process carries.
    static constexpr int32_t kMaxChannels = 64;

    YDSPUnit() = default;
    ~YDSPUnit() override = default;

    void SetHost(YMeterHost* newHost) noexcept { host = newHost; }
    YMeterHost* GetHost() const noexcept { return host; }
    // 1 shows one overall channel, any other value every channel.
    void SetChannelDisplayMode(int32_t mode) noexcept { channelDisplayMode = mode; }
    int32_t GetChannelDisplayMode() const noexcept { return channelDisplayMode; }
    // What an empty or missing channel reads; also the fill of new history slots.
    void SetDefaultValue(float value) noexcept { defaultValue = value; }
    float GetDefaultValue() const noexcept { return defaultValue; }
    // Set-up path: the longest block FeedChannel collects in full; a longer
    // one is metered by its last samples. 0: the owner hands whole blocks to
    // Process, and FeedChannel keeps no copies and does nothing.
    void SetMaximumBlock(int32_t samples);

    int32_t GetChannelCount() const noexcept { return channelCount; }
    double GetTimeConstant() const noexcept { return time; }
    const YMeterChannel& GetOverall() const noexcept { return overall; }

    virtual bool HasSettings() const { return false; }
    virtual void Store(YXMLStore&) {}
    virtual void Setup(int32_t newChannelCount, double newTime);
    virtual void Reset() noexcept;
    virtual void ClearHistory() noexcept;
    virtual void SetHistoryPosition(int32_t index) noexcept;
    // Audio thread: one channel's block (null: no signal); the last channel
    // runs Process over all of them.
    virtual void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept;
    // Audio thread: channel blocks (null, or null entries: no signal), cut into
    // history periods when a history ring is in use.
    virtual void Process(const float* const* inputs, int32_t count, int32_t channels) noexcept;
    // Decibels with unit, or 20 log10 with one decimal from 10 up, else two
    // ("-inf" below 1e-10).
    virtual YString FormatValue(double value, bool decibels) const;
    virtual void SetHistoryLength(int32_t length);
    virtual double ToBarPosition(double value) const noexcept { return value; }
    virtual double ToGraphPosition(double value) const noexcept { return value; }
    virtual double GetCurrent() const noexcept;
    virtual double GetHeld() const noexcept { return overall.held; }
    virtual bool SupportsMaximumDisplay() const noexcept { return true; }
    virtual double GetMaximum() const noexcept { return overall.maximum; }
    // Copies the ring in storage order into out (up to capacity values);
    // returns the count and reports the position (0 with a static host,
    // which receives the position instead).
    virtual int32_t CopyHistory(float* out, int32_t capacity, int32_t* position) const noexcept;
    virtual double GetChannelCurrent(int32_t) const noexcept { return -1; }
    virtual double GetChannelHeld(int32_t) const noexcept { return -1; }
    virtual double GetChannelMaximum(int32_t) const noexcept { return -1; }
    // Audio thread: value = x^2, maximum raised to x; returns x^2.
    virtual double PushValue(double x) noexcept;
    virtual void ProcessBlock(const float* const*, int32_t, int32_t) noexcept {}
    // Audio thread: writes the graph position of the current value into the ring.
    virtual void PushHistory() noexcept;
    virtual double ChannelBlockValue(int32_t, const float*, int32_t) const noexcept { return defaultValue; }
    virtual void UpdateChannel(int32_t, double, int32_t) noexcept {}

protected:
    // release = exp(-10 / t) (0 and attack 1 for t near 0), hold trunc(2 t).
    static void SetChannelTime(YMeterChannel& record, double samples) noexcept;
    // A ring in use (position above 0) is freed: length and position 0.
    static void FreeHistoryInUse(YMeterChannel& record) noexcept;
    static void FillHistory(YMeterChannel& record, float value) noexcept;
    // Rotates the ring so that the slot at the position moves to index i; an
    // i beyond the ring frees it. The position becomes i.
    static void MoveHistoryPosition(YMeterChannel& record, int32_t i) noexcept;

    YMeterHost* host = nullptr;
    int32_t channelDisplayMode = 0;
    float defaultValue = 0;
    int32_t channelCount = 0;
    double time = 0;
    YMeterChannel overall;

private:
    // Block collection of FeedChannel and Process.
    std::unique_ptr<YSampleBuffer[]> inputs;
    std::unique_ptr<const float*[]> inputTable;
    std::unique_ptr<YSampleBuffer[]> periods;
    std::unique_ptr<float*[]> periodTable;
    int32_t maximumBlock = kDefaultMaximumBlock;
    int32_t fillPosition = 0;
    int32_t samplesPerPoint = 0;
};
