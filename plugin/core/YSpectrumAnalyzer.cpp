#include "plugin/core/YSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YAnalyzerGraphEditor.h"

namespace {

constexpr double kLog20Hz = 1.30103, kLog20kHz = 4.30103;

// A colour of alpha 0 leaves the graph on the style's colour 1.
void SetGraphColour(YGraph& graph, uint32_t colour) noexcept {
    graph.colourIndex = 1;
    graph.ownColour = (colour >> 24) ? colour : 0x00FFFFFFu;
}

void SetVisible(YGraph& graph, bool visible) noexcept {
    graph.flags =
        visible ? uint8_t(graph.flags | YGraph::kVisible) : uint8_t(graph.flags & ~YGraph::kVisible);
}

} // namespace

YSpectrumAnalyzer::YSpectrumAnalyzer() {
    auto view = [this](YAnalyzerGraph& graph, bool withBank) {
        graph.analyzer = this;
        graph.slope = &display.slope;
        graph.gain = &display.gain;
        graph.deharmonize = &display.deharmonize;
        graph.smoothingBank = withBank ? &smoothing.GetBank() : nullptr;
        graph.viewType = &display.viewType;
        graph.maximizedSmoothing = &smoothing.maximizedSmoothing;
        graph.normalize = &display.normalize;
        graph.normalizeAbove0 = &display.normalizeAbove0;
        graph.peakMax = &display.peakMax;
        graph.usePeakMax = &display.usePeakMax;
        graph.decay = &display.decay;
    };
    for (int32_t g = 0; g < kSourceGraphCount; ++g) {
        YSpectrumCurveGraph& graph = sourceGraphs[g];
        view(graph, true);
        graph.input = &inputs[g % 2];
        graph.sourceIndex = g / 2;
        graph.flags &= uint8_t(~YGraph::kFollowViewY);
    }
    view(comparisonGraph, true);
    comparisonGraph.comparison = display.comparisonSpectrum;
    comparisonGraph.flags &= uint8_t(~YGraph::kFollowViewY);
    view(sonogramGraph, false);
    sonogramGraph.input = &inputs[0];
    sonogramGraph.sourceIndex = 0;
    sonogramGraph.Listen(inputs[0]);
    extraGraphs.push_back(&sonogramGraph);
    levelMarks.SetLinear(-30, 0, 10, YString::FromUtf8("dB"));
}

YSpectrumAnalyzer::~YSpectrumAnalyzer() {
    // The editors keep no pointer into a dead analyzer.
    while (!editors.empty()) DetachEditor(*editors.back());
    sonogramGraph.StopListening();
}

void YSpectrumAnalyzer::Setup(double rate, bool reconfigure) {
    if (!(rate >= 1.0) || !std::isfinite(rate)) return;
    if (setUpWhenWatched && !IsWatched()) {
        waitingRate = rate;
        return;
    }
    waitingRate = 0;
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

void YSpectrumAnalyzer::AttachEditor(YGraphEditor& editor) {
    if (std::find(editors.begin(), editors.end(), &editor) != editors.end()) return;
    editors.push_back(&editor);
    editor.AddGraph(&comparisonGraph, false);
    for (YSpectrumCurveGraph& graph : sourceGraphs) editor.AddGraph(&graph, false);
    for (YAnalyzerGraph* graph : extraGraphs) editor.AddGraph(graph, false);
    const uint8_t bits = flags.load(std::memory_order_relaxed);
    if (bits & kFrequencyAxis) {
        editor.minX = kLog20Hz;
        editor.maxX = kLog20kHz;
        editor.SetXLabelFunction(FormatLogFrequencyLabel);
        editor.marksX = &frequencyMarks;
    }
    if (bits & kLevelScaleFirst) editor.SetYLabelFunction(FormatLevelLabel);
    if (bits & kLevelScaleSecond) {
        editor.SetY2LabelFunction(FormatLevelLabel);
        editor.flags |= YGraphEditor::kLabelsY2;
    }
    // The curves keep their level range when the editor zooms vertically,
    // so the second axis does not follow the view either.
    if (!comparisonGraph.Has(YGraph::kFollowViewY)) editor.flags2 &= uint8_t(~YGraphEditor::kY2FollowsView);
    AttachEditor();
    UpdateGraphs();
}

void YSpectrumAnalyzer::DetachEditor(YGraphEditor& editor) noexcept {
    auto at = std::find(editors.begin(), editors.end(), &editor);
    if (at == editors.end()) return;
    editors.erase(at);
    if (auto* own = dynamic_cast<YAnalyzerGraphEditor*>(&editor); own && own->analyzer == this)
        own->analyzer = nullptr;
    // Each graph forgets the editor too, or its destructor would reach a
    // dead one.
    auto forget = [&editor](YGraph& graph) noexcept {
        editor.ForgetGraph(&graph);
        if (graph.owner != &editor) return;
        graph.owner = nullptr;
        delete graph.childControl;
        graph.childControl = nullptr;
    };
    forget(comparisonGraph);
    for (YSpectrumCurveGraph& graph : sourceGraphs) forget(graph);
    for (YAnalyzerGraph* graph : extraGraphs) forget(*graph);
    if (editor.marksX == &frequencyMarks) editor.marksX = nullptr;
    if (editor.marksY == &levelMarks) editor.marksY = nullptr;
    if (editor.marksY2 == &levelMarks) editor.marksY2 = nullptr;
    DetachEditor();
}

YGraphEditor* YSpectrumAnalyzer::CreateGraphEditor(YControl* parent) {
    auto* editor = new YAnalyzerGraphEditor(parent, YString::FromUtf8("Graph"), *this);
    editor->controlType = 1; // "nobackground"
    flags.fetch_and(uint8_t(~kFrequencyReadout), std::memory_order_relaxed);
    AttachEditor(*editor);
    return editor;
}

void YSpectrumAnalyzer::RefreshSpectra() {
    // Shared: the blocks hold the same lock shared, and reading the spectra
    // only needs set-up and reconfiguration kept out.
    YScopedLock hold = YScopedLock::IfAny(ownerLock, true, 0);
    const bool both = appliedChannelMode == 3 || GetSignalRoute() >= 3;
    float peak = 0;
    for (int32_t k = 0; k < kSourceCount; ++k) {
        if (!sourceActive[k]) continue;
        for (int32_t i = 0; i < (both ? 2 : 1); ++i)
            peak = std::max(peak, sourceGraphs[2 * k + i].UpdateSpectrum());
    }
    for (YAnalyzerGraph* graph : extraGraphs)
        if (graph->Has(YGraph::kVisible) && graph->peakMax == &display.peakMax)
            peak = std::max(peak, graph->UpdateSpectrum());
    if (display.comparisonEnable) peak = std::max(peak, comparisonGraph.UpdateSpectrum());
    display.peakMax = peak;
}

int32_t YSpectrumAnalyzer::GetSignalRoute() const noexcept {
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
        if (sonogramEnabled) configuration.sources[0] = true;
        appliedChannelMode = mode;
        if (sonogramEnabled || enableWhenHidden.load(std::memory_order_relaxed) || isActive)
            for (YAnalyzerInput& input : inputs) {
                ConfigureInput(input, configuration);
                ResetInput(input);
            }
        for (const ExtraInput& extra : extraInputs) {
            YAnalyzerInputSettings own = configuration;
            for (int32_t k = 0; k < kSourceCount; k++)
                own.sources[k] = extra.sourceIndex < 0 || extra.sourceIndex == k;
            ConfigureInput(*extra.input, own);
        }
        const bool one = appliedChannelMode != 3 && GetSignalRoute() < 3;
        for (int32_t k = 0; k < kSourceCount; k++)
            display.ShowSourceGraphs(k, isActive && settings.sourceEnabled[k], !one);
        display.ShowSonogram(sonogramEnabled);
        // Switched on again it starts from an empty picture.
        if (!sonogramEnabled) sonogramGraph.ClearHistory();
    }
    active.store(isActive, std::memory_order_relaxed);
    sonogramActive.store(sonogramEnabled, std::memory_order_relaxed);
    display.ShowComparison(display.comparisonEnable);
    UpdateGraphs();
}

void YSpectrumAnalyzer::UpdateGraphs() {
    const bool both = appliedChannelMode == 3 || GetSignalRoute() >= 3;
    int32_t strip = 0;
    auto style = [&](YSpectrumCurveGraph& graph, const YAnalyzerCurveStyle& d, bool visible) {
        graph.alphaFactor = alpha;
        graph.lineAlpha = d.line;
        graph.lineWidth = d.lineWidth;
        graph.fillAlpha = d.fill;
        graph.showColorValues = d.showColorValues;
        graph.showColorValuesFill = d.showColorValuesFill;
        graph.rainbowEnabled = display.rainbowEnabled;
        graph.rainbowAlpha = display.rainbowAlpha;
        SetVisible(graph, visible);
        if (visible && d.showColorValues && !d.showColorValuesFill) graph.colorStripIndex = strip++;
    };
    for (int32_t k = 0; k < kSourceCount; ++k) {
        const YAnalyzerCurveStyle& d = display.sourceDisplay[k];
        YSpectrumCurveGraph& first = sourceGraphs[2 * k];
        style(first, d, display.IsSourceGraphVisible(2 * k));
        first.ownPeakLabels = d.peaks;
        SetGraphColour(first, both ? d.color0 : d.color1);
        YSpectrumCurveGraph& second = sourceGraphs[2 * k + 1];
        style(second, d, display.IsSourceGraphVisible(2 * k + 1));
        second.ownPeakLabels = false;
        SetGraphColour(second, d.color1);
    }
    for (YAnalyzerGraph* graph : extraGraphs) {
        graph->alphaFactor = alpha;
        if (graph->Has(YGraph::kVisible) && graph->showColorValues && !graph->showColorValuesFill)
            graph->colorStripIndex = strip++;
    }
    const YAnalyzerCurveStyle& c = display.comparisonDisplay;
    style(comparisonGraph, c, display.IsComparisonVisible());
    comparisonGraph.ownPeakLabels = false;
    SetGraphColour(comparisonGraph, c.color0);
    sonogramGraph.alphaFactor = alpha * display.sonogramAlpha;
    SetVisible(sonogramGraph, display.IsSonogramVisible());

    if (editors.empty() && editorCount.load(std::memory_order_relaxed) <= 0) return;
    floordB = display.resolutiondB;
    const uint8_t bits = flags.load(std::memory_order_relaxed);
    if (display.resolutiondB != display.appliedResolutiondB)
        levelMarks.SetLinear(display.resolutiondB, 0, 10, YString::FromUtf8("dB"));
    for (YGraphEditor* editor : editors) {
        if (bits & kLevelScaleFirst) {
            editor->minY = display.resolutiondB;
            editor->maxY = 0;
            editor->marksY = &levelMarks;
        }
        if (bits & kLevelScaleSecond) {
            editor->minY2 = display.resolutiondB;
            editor->maxY2 = 0;
            editor->marksY2 = &levelMarks;
        }
        editor->unitsColour = display.axisColor;
        editor->gridColour = display.gridColor;
        editor->InvalidateControl();
    }
    display.appliedResolutiondB = display.resolutiondB;
}

void YSpectrumAnalyzer::FeedRouted(const float* const* a, const float* const* b, const float* const* c,
                                   int32_t count, int32_t channelCount) noexcept {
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
                const float k = 1.0f / float(channelCount);
                for (int32_t i = 0; i < m; i++) mix[i] *= k;
            }
            FeedOne(selected, mix, m);
        }
    }
    feedLock.Release(1);
}
