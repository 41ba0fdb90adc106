/*
 * Chooses which of three signals, a, b and c, reach analysis inputs 0 and 1, and keeps the inputs
 * and the display in line with the settings. Setup prepares the analysis for a sample rate and
 * ends in ApplySettings, which configures the inputs and stores the flags that the feeds test.
 * FeedSignals, or the pair FeedBeforeProcessing and FeedAfterProcessing, checks those flags;
 * TryFeedRouted tries feedLock, FeedRouted picks signals by GetSignalRoute, and FeedInput reduces
 * the channels to what FeedOne passes on. A busy lock drops the block and counts it in
 * missedBlocks.
 */
#include "plugin/core/YSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

YSpectrumAnalyzer::YSpectrumAnalyzer() = default;

YSpectrumAnalyzer::~YSpectrumAnalyzer() {
    // The graphs and their editors go before the inputs they read.
    graphs.reset();
}

void YSpectrumAnalyzer::SetGraphs(std::unique_ptr<YSpectrumAnalyzerGraphs> made) {
    graphs = std::move(made);
    // They show the settings as if they had been there all along.
    UpdateGraphs();
}

void YSpectrumAnalyzer::Setup(double rate, bool reconfigure) {
    if (!(rate >= 1.0) || !std::isfinite(rate)) return;
    // Puts the work off: the rate is kept, and RunWaitingSetup, called when an editor attaches,
    // repeats the call with it. A later Setup overwrites the kept rate, so the newest one wins.
    if (setUpWhenWatched && !IsWatched()) {
        waitingRate = rate;
        return;
    }
    waitingRate = 0;
    // With reconfigure set, ApplySettings takes ownerLock again while this hold lasts, so the lock
    // has to allow nested acquisition by one thread.
    YScopedLock hold = YScopedLock::IfAny(ownerLock, true, 1);
    SetWindowType(settings.windowType);
    SetupAnalysis(rate, settings.GetFFTSize(), 20000, settings.timeResolution);
    ApplySettings(reconfigure);
}

void YSpectrumAnalyzer::RunWaitingSetup() {
    if (waitingRate > 0 && IsWatched()) Setup(waitingRate, true);
}

void YSpectrumAnalyzer::AttachEditor() {
    editorCount.fetch_add(1, std::memory_order_relaxed);
    RunWaitingSetup();
}

void YSpectrumAnalyzer::DetachEditor() noexcept {
    if (editorCount.load(std::memory_order_relaxed) > 0) editorCount.fetch_sub(1, std::memory_order_relaxed);
}

int32_t YSpectrumAnalyzer::GetSignalRoute() const noexcept {
    // Routes 0, 1 and 2 feed a, b or c alone; 3 feeds a and b, 4 a and c, 5 b and c. With one of
    // the two source flags missing, the tables move the choice to a route without that signal:
    // source 4 with kInputSource alone gives 3, and source 2 with kSideChainSource alone gives 5.
    static constexpr int32_t kInputOnly[6] = {0, 1, 3, 3, 3, 3};
    static constexpr int32_t kSideChainOnly[6] = {1, 2, 5, 1, 1, 1};
    const uint8_t bits = flags.load(std::memory_order_relaxed);
    int32_t s = source.load(std::memory_order_relaxed);
    if (s < 0 || s > 5) s = 0;
    const bool input = bits & kInputSource;
    const bool sideChain = bits & kSideChainSource;
    if (input && sideChain) return s;
    if (input) return kInputOnly[s];
    if (sideChain) return kSideChainOnly[s];
    return 1;
}

bool YSpectrumAnalyzer::IsFeedWanted() const noexcept {
    const bool hidden = enableWhenHidden.load(std::memory_order_relaxed);
    const bool wanted =
        active.load(std::memory_order_relaxed) || sonogramActive.load(std::memory_order_relaxed);
    const bool shownAndRunning =
        editorCount.load(std::memory_order_relaxed) > 0 && !freeze.load(std::memory_order_relaxed);
    // Works out as hidden, or wanted with an editor attached and no freeze: enableWhenHidden alone
    // keeps the feed going, even while frozen.
    return (wanted || hidden) && (hidden || shownAndRunning);
}

void YSpectrumAnalyzer::ApplyPrefilter(float* spectrum) const noexcept {
    const bool on = active.load(std::memory_order_relaxed) || sonogramActive.load(std::memory_order_relaxed);
    if (on) prefilter.Apply(spectrum);
}

void YSpectrumAnalyzer::UpdateSmoothing() {
    YScopedLock hold = YScopedLock::IfAny(ownerLock, true, 1);
    smoothing.Configure();
}

void YSpectrumAnalyzer::ApplySettings(bool reconfigure) {
    if (!(sampleRate >= 1.0)) return;
    const bool isActive = settings.enabled && shown;
    const bool sonogramEnabled = settings.sonogramEnabled;
    if (isActive || sonogramEnabled) prefilter.Compute();
    if (reconfigure) {
        YScopedLock hold = YScopedLock::IfAny(ownerLock, true, 1);
        YAnalyzerInputSettings configuration = settings.GetInputSettings();
        for (int32_t k = 0; k < kSourceCount; k++) {
            configuration.sources[k] = isActive && settings.sourceEnabled[k];
            sourceActive[k] = configuration.sources[k];
        }
        const int32_t mode = analyzerChannelMode.load(std::memory_order_relaxed);
        // The sonogram needs source 0 even when isActive is false. sourceActive was filled above
        // and does not include this addition.
        if (sonogramEnabled) configuration.sources[0] = true;
        appliedChannelMode = mode;
        if (sonogramEnabled || enableWhenHidden.load(std::memory_order_relaxed) || isActive)
            for (YAnalyzerInput& input : inputs) {
                ConfigureInput(input, configuration);
                ResetInput(input);
            }
        for (const ExtraInput& extra : extraInputs) {
            // An extra input follows its own sourceIndex and not the enabled switches: index 1
            // turns on source 1 alone, a negative index all of them.
            YAnalyzerInputSettings own = configuration;
            for (int32_t k = 0; k < kSourceCount; k++)
                own.sources[k] = extra.sourceIndex < 0 || extra.sourceIndex == k;
            ConfigureInput(*extra.input, own);
        }
        // True when the signal goes to input 0 alone: a single-signal route, and not mode 3, which
        // splits channels 0 and 1 over both inputs.
        const bool one = appliedChannelMode != 3 && GetSignalRoute() < 3;
        for (int32_t k = 0; k < kSourceCount; k++)
            display.ShowSourceGraphs(k, isActive && settings.sourceEnabled[k], !one);
        display.ShowSonogram(sonogramEnabled);
        // Switched on again it starts from an empty picture.
        if (!sonogramEnabled && graphs) graphs->ClearSonogram();
    }
    active.store(isActive, std::memory_order_relaxed);
    sonogramActive.store(sonogramEnabled, std::memory_order_relaxed);
    display.ShowComparison(display.comparisonEnable);
    UpdateGraphs();
}

void YSpectrumAnalyzer::UpdateGraphs() {
    if (graphs) graphs->FollowDisplaySettings();
    if (editorCount.load(std::memory_order_relaxed) <= 0 && !(graphs && graphs->HasEditors())) return;
    floordB = display.resolutiondB;
    display.appliedResolutiondB = display.resolutiondB;
}

void YSpectrumAnalyzer::FeedRouted(const float* const* a, const float* const* b, const float* const* c,
                                   int32_t count, int32_t channelCount) noexcept {
    // An index of -1 marks a lone signal, which mode 3 may split over both inputs. The two-signal
    // routes pass 0 and 1, so each signal keeps to one input and mode 3 mixes its channels
    // instead.
    switch (GetSignalRoute()) {
    case 0:
        FeedInput(a, count, channelCount, -1);
        break;
    case 1:
        FeedInput(b, count, channelCount, -1);
        break;
    case 2:
        FeedInput(c, count, channelCount, -1);
        break;
    case 3:
        FeedInput(a, count, channelCount, 0);
        FeedInput(b, count, channelCount, 1);
        break;
    case 4:
        FeedInput(a, count, channelCount, 0);
        FeedInput(c, count, channelCount, 1);
        break;
    default:
        FeedInput(b, count, channelCount, 0);
        FeedInput(c, count, channelCount, 1);
        break;
    }
}

bool YSpectrumAnalyzer::TryFeedRouted(const float* const* a, const float* const* b, const float* const* c,
                                      int32_t count, int32_t channelCount) noexcept {
    // Held across both signals of a route, so they go in together. FeedInput takes it again for
    // two or more channels, which relies on the lock nesting on one thread.
    if (!feedLock.Acquire(false, 1)) {
        missedBlocks.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    FeedRouted(a, b, c, count, channelCount);
    feedLock.Release(1);
    return true;
}

bool YSpectrumAnalyzer::FeedSignals(const float* const* a, const float* const* b, const float* const* c,
                                    int32_t count, int32_t channelCount) noexcept {
    if (!IsFeedWanted() || count <= 0 || channelCount <= 0) return false;
    return TryFeedRouted(a, b, c, count, channelCount);
}

void YSpectrumAnalyzer::FeedBeforeProcessing(const float* const* a, const float* const* c, int32_t count,
                                             int32_t channelCount) noexcept {
    if (!IsFeedWanted() || count <= 0 || channelCount < 1 || GetSignalRoute() == 1) return;
    // The null b makes FeedInput return at once for it. On route 3 this call fills input 0 from a,
    // and FeedAfterProcessing later fills input 1 from b.
    TryFeedRouted(a, nullptr, c, count, channelCount);
}

void YSpectrumAnalyzer::FeedAfterProcessing(const float* const* b, int32_t count,
                                            int32_t channelCount) noexcept {
    // Unlike the input feed, analysing while hidden alone does not feed the output.
    const bool wanted =
        active.load(std::memory_order_relaxed) || sonogramActive.load(std::memory_order_relaxed);
    const bool running =
        editorCount.load(std::memory_order_relaxed) > 0 && !freeze.load(std::memory_order_relaxed);
    if (!wanted || !(enableWhenHidden.load(std::memory_order_relaxed) || running)) return;
    const int32_t route = GetSignalRoute();
    if (count <= 0 || channelCount < 1 || (route != 1 && route != 3 && route != 5)) return;
    TryFeedRouted(nullptr, b, nullptr, count, channelCount);
}

void YSpectrumAnalyzer::FeedOne(int32_t inputIndex, const float* samples, int32_t count) noexcept {
    if (samples != nullptr) FeedInputSamples(inputs[inputIndex], samples, count);
}

void YSpectrumAnalyzer::FeedInput(const float* const* channels, int32_t count, int32_t channelCount,
                                  int32_t inputIndex) noexcept {
    if (channels == nullptr || count <= 0 || channelCount <= 0) return;
    const int32_t selected = inputIndex == 1 ? 1 : 0;
    if (channelCount < 2) {
        FeedOne(selected, channels[0], count);
        return;
    }
    if (!feedLock.Acquire(false, 1)) {
        missedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Modes 0 and 1 pick the channel of that number, and 2 mixes all of them; a value outside 0 to
    // 3 feeds nothing.
    const int32_t mode = analyzerChannelMode.load(std::memory_order_relaxed);
    if (mode == 0) {
        FeedOne(selected, channels[0], count);
    } else if (mode == 1) {
        FeedOne(selected, channels[1], count);
    } else if (mode == 3 && inputIndex < 0) {
        FeedOne(0, channels[0], count);
        FeedOne(1, channels[1], count);
    } else if (mode == 2 || mode == 3) {
        // The mix goes through the stack in chunks: nothing to allocate.
        float mix[kChunk];
        bool present = true;
        // A single null channel suppresses the whole mix, so the loops below can read every
        // channel without a test.
        for (int32_t ch = 0; ch < channelCount; ch++) present = present && channels[ch] != nullptr;
        for (int32_t done = 0; present && done < count; done += kChunk) {
            const int32_t m = std::min(kChunk, count - done);
            if (channelCount == 2) {
                for (int32_t i = 0; i < m; i++)
                    mix[i] = 0.5f * channels[0][done + i] + 0.5f * channels[1][done + i];
            } else {
                for (int32_t i = 0; i < m; i++) mix[i] = channels[0][done + i];
                for (int32_t ch = 1; ch < channelCount; ch++)
                    for (int32_t i = 0; i < m; i++) mix[i] += channels[ch][done + i];
                // Four channels at 1.0 sum to 4.0 and come out at 1.0, so the level does not rise
                // with the channel count.
                const float k = 1.0f / float(channelCount);
                for (int32_t i = 0; i < m; i++) mix[i] *= k;
            }
            FeedOne(selected, mix, m);
        }
    }
    feedLock.Release(1);
}
