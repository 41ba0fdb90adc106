#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YSpectrumAnalyzerCore.h"
#include "plugin/core/YAnalyzerDisplaySettings.h"
#include "plugin/core/YAnalyzerPrefilter.h"
#include "plugin/core/YAnalyzerSettings.h"
#include "plugin/core/YAnalyzerSmoothing.h"
#include "runtime/YLock.h"

struct YXMLStore;

// The graphs that draw a spectrum analyzer, as the analyzer tells them of
// its changes. The editor makes them (editor/analyzer/YAnalyzerGraphs) and
// hands them to the analyzer, which keeps them as long as it lives.
// Threads: the UI thread, within the analyzer's calls.
class YSpectrumAnalyzerGraphs {
public:
    virtual ~YSpectrumAnalyzerGraphs() = default;
    // The display settings into the graphs, and the level range and colours
    // into the graph editors that show them.
    virtual void FollowDisplaySettings() = 0;
    // The sonogram was switched off: switched on again it starts from an
    // empty picture. Under the owner lock.
    virtual void ClearSonogram() = 0;
    virtual bool HasEditors() const noexcept = 0;
};

// The real-time spectrum analyzer a module or a GUI description owns: two
// inputs fed from the owner's signals after processing, four condensed
// curves per input, and the parts the user edits and the owner stores: the
// analysis settings, the display settings the graphs read, the prefilter
// weighting and the spectral smoothing. This object routes the owner's
// signals into the inputs, knows who watches, applies the settings to the
// analysis and keeps the settings tree. The graphs that draw it belong to the
// editor, which hands them in (SetGraphs).
// Threads: the owner's set-up calls Setup under its processing lock, which
// the analyzer takes exclusively (OwnerLock) also for ApplySettings and
// UpdateSmoothing. The audio thread feeds with FeedSignals while the owner
// holds that lock shared: it only tries the feed lock and the input locks (a
// busy one skips the block, counted), never allocates and never throws. The
// plain settings the feed reads are atomics written on the UI thread. Store
// and the other settings run on the UI or loading thread.
class YSpectrumAnalyzer : public YSpectrumAnalyzerCore {
public:
    // Flags bits.
    static constexpr uint8_t kSideChainSource = 0x02;
    static constexpr uint8_t kInputSource = 0x04;
    static constexpr uint8_t kFrequencyAxis = 0x08;
    static constexpr uint8_t kLevelScaleFirst = 0x10;
    static constexpr uint8_t kLevelScaleSecond = 0x20;
    static constexpr uint8_t kFrequencyReadout = 0x40;

    static constexpr int32_t kSourceCount = YAnalyzerSettings::kSourceCount;
    static constexpr int32_t kDisplayPoints = kDisplaySpectrumPoints;

    // An input attached from outside, configured by ApplySettings with every
    // source (sourceIndex < 0) or one.
    struct ExtraInput {
        YAnalyzerInput* input = nullptr;
        int32_t sourceIndex = -1;
    };

    static constexpr int32_t kSourceGraphCount = 2 * kSourceCount;

    YSpectrumAnalyzer();
    ~YSpectrumAnalyzer() override;

    // A rate below 1 or not a number changes nothing. With setUpWhenWatched
    // and nobody watching (no editor attached, "EnableWhenHidden" off) it
    // only keeps the rate: the set-up runs when an editor attaches or a load
    // turns "EnableWhenHidden" on.
    void Setup(double sampleRate, bool reconfigure);
    // An editor's graph shows the analyzer from now on, or no longer; the
    // first attach runs a set-up that waited for a watcher. UI thread.
    void AttachEditor();
    void DetachEditor() noexcept;
    // The graphs the editor made for the analyzer, kept from now on (a
    // second set replaces the first) and brought up to the display
    // settings at once; null until an editor made them.
    void SetGraphs(std::unique_ptr<YSpectrumAnalyzerGraphs> graphs);
    YSpectrumAnalyzerGraphs* GetGraphs() const noexcept { return graphs.get(); }
    void ApplySettings(bool reconfigure);
    // The display settings into the graphs and their editors; with an editor
    // attached the analysis floor follows the level range.
    void UpdateGraphs();
    // Rebuilds the smoothing kernels under the owner lock.
    void UpdateSmoothing();
    // Writes or reads the settings tree; values read are held to the ranges
    // the analysis relies on.
    void Store(YXMLStore& store);

    // Multiplies by the prefilter gains while they apply.
    void ApplyPrefilter(float* spectrum) const noexcept override;
    // Which owner signals feed which input (0 .. 5).
    int32_t GetSignalRoute() const noexcept;
    bool IsFeedWanted() const noexcept;

    // Audio thread: a block of the owner's input (a), output (b) and
    // side-chain (c) channels, routed by GetSignalRoute. Returns whether the
    // block was taken.
    bool FeedSignals(const float* const* a, const float* const* b, const float* const* c, int32_t count,
                     int32_t channelCount) noexcept;
    // Audio thread, for an owner whose output may overwrite its input: the
    // input (a) and side-chain (c; null when there is none, and then no
    // side-chain is fed) before the block, what the route takes of them;
    // the output after it. Both only
    // try the feed lock. The output is fed only while the analyzer or its
    // sonogram is active.
    void FeedBeforeProcessing(const float* const* a, const float* const* c, int32_t count,
                              int32_t channelCount) noexcept;
    void FeedAfterProcessing(const float* const* b, int32_t count, int32_t channelCount) noexcept;
    // Audio thread, under the feed lock: one signal to input inputIndex, or
    // with -1 to input 0 (both inputs in mode "Left and right").
    virtual void FeedInput(const float* const* channels, int32_t count, int32_t channelCount,
                           int32_t inputIndex) noexcept;

    YAnalyzerInput& GetInput(int32_t index) noexcept { return inputs[index]; }
    YCriticalSection& GetFeedLock() noexcept { return feedLock; }
    // Blocks left out because the feed lock was busy.
    uint64_t GetMissedBlocks() const noexcept { return missedBlocks.load(std::memory_order_relaxed); }

    YLock* ownerLock = nullptr;
    // Read by the audio thread.
    std::atomic<uint8_t> flags{kFrequencyAxis | kLevelScaleFirst | kFrequencyReadout};
    // Cleared by an owner that hides the analyzer: active needs it and the
    // analysis settings' enabled.
    bool shown = true;
    std::atomic<bool> active{false};
    std::atomic<int32_t> source{1};
    std::atomic<int32_t> analyzerChannelMode{2};
    int32_t appliedChannelMode = 2;
    std::atomic<bool> freeze{false};
    std::atomic<bool> enableWhenHidden{false};
    std::atomic<bool> sonogramActive{false};
    // The curves' opacity; the owner sets both to its own, which a load
    // without "Alpha" gives.
    float alpha = 0.75f;
    float defaultAlpha = 0.75f;
    bool sourceActive[kSourceCount] = {false, false, false, false};
    // Graph editors showing the analyzer; the editor's attach code counts them.
    std::atomic<int32_t> editorCount{0};
    // Set by owners whose analyzer nobody may ever look at: its FFT plans
    // and accumulators cost every instance time and memory.
    bool setUpWhenWatched = false;
    std::vector<ExtraInput> extraInputs;

    YAnalyzerSettings settings;
    YAnalyzerDisplaySettings display;
    YAnalyzerPrefilter prefilter;
    YAnalyzerSmoothing smoothing;

private:
    void StoreAnalysisKeys(YXMLStore& store);
    void StoreDisplayKeys(YXMLStore& store);
    void FeedOne(int32_t inputIndex, const float* samples, int32_t count) noexcept;
    // Under the feed lock: what the route takes of the signals given (a null
    // signal is not fed). The try form takes the lock, or counts a miss.
    void FeedRouted(const float* const* a, const float* const* b, const float* const* c, int32_t count,
                    int32_t channelCount) noexcept;
    bool TryFeedRouted(const float* const* a, const float* const* b, const float* const* c, int32_t count,
                       int32_t channelCount) noexcept;
    bool IsWatched() const noexcept {
        return enableWhenHidden.load(std::memory_order_relaxed) ||
               editorCount.load(std::memory_order_relaxed) > 0;
    }
    // The set-up that waited for a watcher, once there is one.
    void RunWaitingSetup();

    YAnalyzerInput inputs[2];
    // After the inputs: the sonogram leaves its input's listeners first.
    std::unique_ptr<YSpectrumAnalyzerGraphs> graphs;
    YCriticalSection feedLock;
    std::atomic<uint64_t> missedBlocks{0};
    // The rate of a set-up that waits for a watcher; 0 when none waits.
    double waitingRate = 0;
};
