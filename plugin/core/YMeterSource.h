#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "dsp/YMeterGraphBase.h"
#include "plugin/core/YMeterDisplay.h"

class YMeters;

// Peak detector of the level meters, shown on a linear scale: per channel a
// decaying squared peak, a held peak and the maximum since the last read.
// The time constant T is in samples: the squared peak decays by exp(-10 / T)
// per sample (at once for T near 0) and a peak is held for int(2 * T) samples.
// Threads: Setup on the UI thread while the detector is not fed; Process and
// Reset on the audio thread; the read-outs on the UI thread at any time (the
// values are atomics, so a read never waits and never sees a torn value).
class YLinearDetector : public YDSPUnit {
public:
    void Setup(int32_t channelCount, double timeConstant) override;
    void Reset() noexcept override;
    // Audio thread: one block of one channel; channels outside the set-up
    // range and counts below 1 are ignored.
    void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept override;
    // The decaying peak, the largest over the channels.
    double GetCurrent() const noexcept override;

    // UI thread read-outs of one channel (0 outside the range).
    double GetLevel(int32_t channel) const noexcept;
    double GetHeldPeak(int32_t channel) const noexcept;
    // The largest peak since the previous call, which starts the next interval.
    double TakeMaximum(int32_t channel) noexcept;

private:
    struct Channel {
        std::atomic<float> decayingSquaredPeak{0.0f};
        double decay = 0;
        std::atomic<float> heldPeak{0.0f};
        int64_t holdCounter = 0;
        int64_t holdLength = 0;
        std::atomic<float> maximum{0.0f};
    };
    const Channel* Find(int32_t channel) const noexcept;

    std::unique_ptr<Channel[]> channels;
};

// The same detector on the meters' decibel scale: -80 dB at position 0,
// 0 dB at 1, with a floor of 1e-20 (position -4).
class YDecibelDetector : public YLinearDetector {
public:
    double ToGraphPosition(double level) const noexcept override;
};

// Level-history detector: per channel a smoothed mean square with the
// coefficients 1 - b and b, b = exp(-10 / T); every int(2 * T) samples of
// channel 0 it pushes the current level into the level history and the
// window's peak into the peak history, two rings the history display copies.
// Channel 0 carries the time: a window closes at the start of a channel-0
// block once it holds enough samples, so every channel of the blocks before
// it counts toward it.
// The peak history is discarded by a new time constant and by a position
// beyond its size; the next push makes it again, as large as the level
// history and filled with the initial value, in memory kept from construction.
// Threads: construction, SetTimeConstant, Fill and SetHistoryPosition on the
// UI thread while the detector is not fed; Process, Reset, BlockRange, Range
// and Push on the audio thread; GetPeak, GetCurrent and CopyHistory on
// the UI thread at any time. The rings, positions and levels are relaxed
// atomics: a copy made while the audio thread pushes may show a partly
// written ring for one frame, but never a torn value.
class YLevelHistory : public YDSPUnit {
public:
    static constexpr double kDefaultTimeConstant = 2560;

    explicit YLevelHistory(int32_t historySize, float initialValue = 0.0f);

    // Calls SetTimeConstant.
    void Setup(int32_t channelCount, double timeConstant) override;
    void SetTimeConstant(int32_t channelCount, double timeConstant);
    // The stored level and the channels' levels become the initial value; the
    // accumulators become 0.
    void Reset() noexcept override;
    // Fills both histories with the initial value.
    void Fill() noexcept;

    void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept override;
    // The smallest and largest sample over every channel block (both 0 without
    // channels or samples), handed to Range.
    void BlockRange(const float* const* channelBlocks, int32_t channelCount, int32_t sampleCount) noexcept;
    // Sets the low accumulator to the square of the block's smaller magnitude
    // (0 when the block crosses zero) and the peak accumulator to the square
    // of its larger magnitude.
    void Range(float minimum, float maximum) noexcept;
    double GetPeak() const noexcept;
    double GetLowAccumulator() const noexcept { return lowAccumulator.load(std::memory_order_relaxed); }
    // Writes the current level, then the peak, each through the display
    // mapping, at the histories' write positions.
    void Push() noexcept;

    // The largest smoothed level over the channels.
    double GetCurrent() const noexcept override;
    // The level written by the last push.
    double GetStoredLevel() const noexcept { return storedLevel.load(std::memory_order_relaxed); }

    // which 0: level history, 1: peak history. Copies GetHistorySize(which)
    // entries into out and reports the write position.
    void CopyHistory(int32_t which, float* out, int32_t* position) const noexcept;
    using YDSPUnit::CopyHistory;
    int32_t GetHistorySize(int32_t which) const noexcept;
    int32_t GetHistoryPosition(int32_t which) const noexcept;
    // Rotates the peak history so that the entry at its write position moves
    // to index k, which becomes the write position; a k at or beyond its size
    // discards it instead. A negative k changes nothing.
    void SetHistoryPosition(int32_t k) noexcept override;

    double GetCoefficient() const noexcept { return coefficient; }
    double GetInputCoefficient() const noexcept { return inputCoefficient; }
    int32_t GetWindow() const noexcept { return window; }
    float GetInitialValue() const noexcept { return initialValue; }

private:
    struct Ring {
        std::unique_ptr<std::atomic<float>[]> entries;
        int32_t capacity = 0;
        std::atomic<int32_t> size{0};
        std::atomic<int32_t> position{0};
    };
    // Audio thread: hands the window's range to Range, pushes and opens the next window.
    void CloseWindow() noexcept;
    static void Write(Ring& ring, float value) noexcept;
    static void FillRing(Ring& ring, float value) noexcept;

    float initialValue;
    double coefficient = 0;      // b
    double inputCoefficient = 1; // 1 - b
    int32_t window = 0;
    Ring levels;
    Ring peaks;
    std::atomic<float> peakAccumulator{0.0f};
    std::atomic<float> lowAccumulator{0.0f};
    std::atomic<float> storedLevel{0.0f};
    std::unique_ptr<std::atomic<float>[]> meanSquares;
    int32_t meanSquareCount = 0;
    // The open window: samples of channel 0 and the range over every channel.
    int64_t windowFill = 0;
    float windowMinimum = std::numeric_limits<float>::infinity();
    float windowMaximum = -std::numeric_limits<float>::infinity();
};

// Makes the displays of the meter sources; the editor's maker
// (editor/meters/YEditorMeterDisplays) makes its level meters, value
// displays and history displays.
// Threads: UI.
class YMeterDisplayMaker {
public:
    // A level meter for the name showing the unit's levels.
    virtual std::unique_ptr<YMeterGraphBase> MakeLevelMeter(const YString& name, YDSPUnit& unit) = 0;
    // A meter value for the caption showing the unit.
    virtual std::unique_ptr<YMeterDisplay> MakeValueDisplay(const YString& caption, YDSPUnit& unit) = 0;
    // The display of a level history: the name, the caption, the range pair
    // 0.8 and 1.0 with the range flag set.
    virtual std::unique_ptr<YMeterDisplay> MakeHistoryDisplay(const YString& name, const YString& caption,
                                                              YLevelHistory& history) = 0;

protected:
    ~YMeterDisplayMaker() = default;
};

// A meter source: owns a detector and the displays that show it (made by
// the editor's display maker) until it registers them with the meters, and
// feeds audio blocks to the detector only while one of those displays is to
// be processed; it knows the displays only as YMeterFeedTarget.
// Threads: creating, registering, forgetting and the display settings on the
// UI thread; ProcessBlock and ProcessConstant on the audio thread, where they
// take no lock, never allocate and never throw. ForgetDisplays (also run when
// the meters release the displays, and by the destructor) waits until an
// audio-thread call that is inside has left, so the meters may delete the
// objects right after it.
class YMeterSource : public YEventReceiver {
public:
    YMeterSource() = default;
    YMeterSource(const YMeterSource&) = delete;
    YMeterSource& operator=(const YMeterSource&) = delete;
    ~YMeterSource() override;

    // The base has no detector of its own; the variants create theirs and
    // have the maker make the displays.
    virtual void CreateDisplays(YMeterDisplayMaker& maker, const YString& name, const YString& caption);
    // Hands the detector and the displays to the meters, which own them from
    // now on, and sets the source active. Does nothing without displays of its
    // own or when already registered.
    virtual void Register(YMeters& meters);
    // Clears active and the pointers; objects not yet registered are deleted.
    virtual void ForgetDisplays();
    virtual void Show(bool flag);
    // Writes the range into both of the value display's range settings (the
    // level meter shows levels only: range, mode, style and caption are the
    // value display's; the name and Show reach both).
    virtual void SetDisplayRange(int32_t range);
    virtual void SetDisplayMode(int32_t mode);
    virtual void SetName(const YString& name);
    virtual void SetCaption(const YString& caption);
    virtual void SetDisplayStyle(int32_t style);
    // Audio thread.
    virtual void ProcessBlock(int32_t channel, const float* samples, int32_t count) noexcept;
    // Audio thread: count samples of the constant x, fed in chunks of at most
    // 64 from a stack buffer.
    virtual void ProcessConstant(int32_t channel, float x, int32_t count) noexcept;

    bool IsActive() const noexcept { return active.load(std::memory_order_relaxed); }
    YDSPUnit* GetDetector() const noexcept { return detector.load(std::memory_order_relaxed); }
    // The level meter that shows the detector's level, or null.
    YMeterGraphBase* GetLevelDisplay() const noexcept { return levelDisplay.load(std::memory_order_relaxed); }
    YMeterDisplay* GetMeterValue() const noexcept { return meterValue.load(std::memory_order_relaxed); }

protected:
    static constexpr int32_t kConstantChunk = 64;

    // Installs a new detector and displays, owned by the source until it
    // registers them; either display may be null. Forgets the old ones first.
    void Install(std::unique_ptr<YDSPUnit> newDetector, std::unique_ptr<YMeterGraphBase> newLevelDisplay,
                 std::unique_ptr<YMeterDisplay> newMeterValue);
    // Installs the detector with a level meter for the name and a meter
    // value for the caption, both showing it.
    void InstallLevelDisplays(YMeterDisplayMaker& maker, std::unique_ptr<YDSPUnit> unit, const YString& name,
                              const YString& caption);

private:
    // Counts the audio-thread calls inside for ForgetDisplays.
    class FeedScope;
    template <typename Apply> void ForEachDisplay(Apply&& apply);
    // Audio thread: the detector when the source is active and a display of
    // it is to be processed now, else null.
    YDSPUnit* DetectorToFeed() const noexcept;
    void OnDisplayReleased(YMeterDisplayEventRecord* record);
    void OnLevelMeterReleased(YMeterGraphEventRecord* record);

    std::atomic<bool> active{false};
    std::atomic<YDSPUnit*> detector{nullptr};
    std::atomic<YMeterGraphBase*> levelDisplay{nullptr};
    std::atomic<YMeterDisplay*> meterValue{nullptr};
    bool ownsObjects = false;
    std::atomic<int32_t> feeding{0};
};

// A level meter on the decibel scale: a level meter for the name and a
// meter value for the caption, both showing a YDecibelDetector.
class YLevelMeterSource : public YMeterSource {
public:
    void CreateDisplays(YMeterDisplayMaker& maker, const YString& name, const YString& caption) override;
};

// The same on a linear scale.
class YLinearMeterSource : public YMeterSource {
public:
    void CreateDisplays(YMeterDisplayMaker& maker, const YString& name, const YString& caption) override;
};

// A scrolling level history: a YLevelHistory shown by a single history
// display (range pair 0.8 and 1.0, range flag set), registered as the
// meters' display; every display operation works on it.
class YHistoryMeterSource : public YMeterSource {
public:
    static constexpr int32_t kDefaultHistorySize = 256;

    explicit YHistoryMeterSource(int32_t historySize = kDefaultHistorySize) : historySize(historySize) {}
    void CreateDisplays(YMeterDisplayMaker& maker, const YString& name, const YString& caption) override;
    YMeterDisplay* GetHistoryDisplay() const noexcept { return GetMeterValue(); }

private:
    int32_t historySize;
};
