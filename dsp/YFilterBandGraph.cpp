#include "dsp/YFilterBandGraph.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YKeywordTable.h"
#include "kernels/VecIIR.h"
#include "parameters/YParameterKinds.h"
#include "runtime/YLock.h"

namespace YFilterBandGraphDetail {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtHalf = 0.7071067811865476;

const char* const kHighPassNames[YFilterBandGraph::kCutTypeCount] = {"Off",   "HP 6",  "HP 12",  "HP 24",
                                                                     "HP 36", "HP 48", "HP 60",  "HP 72",
                                                                     "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassNames[YFilterBandGraph::kCutTypeCount] = {"Off",   "LP 6",  "LP 12",  "LP 24",
                                                                    "LP 36", "LP 48", "LP 60",  "LP 72",
                                                                    "LP 84", "LP 96", "LP 108", "LP 120"};
const char* const* const kHighPassList = kHighPassNames;
const char* const* const kLowPassList = kLowPassNames;

// Designs a cut cascade of type index n at f: none for 0, one first-order
// section for 1, n - 1 Butterworth sections above; returns the count.
int32_t DesignCut(std::array<YBiquad, YFilterBandGraph::kCascadeSize>& cascade, int32_t n, double f,
                  double fs, int32_t firstOrderType, int32_t secondOrderType) {
    n = std::clamp(n, 0, YFilterBandGraph::kCutTypeCount - 1);
    if (n == 0) return 0;
    if (n == 1) {
        YBiquadDesign::Design(cascade[0], firstOrderType, 0.0, f, fs, kSqrtHalf);
        return 1;
    }
    const int32_t k = n - 1;
    for (int32_t j = 0; j < k; j++)
        YBiquadDesign::Design(cascade[size_t(j)], secondOrderType, 0.0, f, fs,
                              YFilterBandGraph::ButterworthQ(j, k));
    return k;
}

} // namespace YFilterBandGraphDetail

using namespace YFilterBandGraphDetail;

YFilterBandGraph::YFilterBandGraph() {
    bandList.xMin = kEqMinFrequencyLog;
    bandList.xMax = kEqMaxFrequencyLog;
    bandList.yMin = -24.0;
    bandList.yMax = 24.0;
}

YFilterBandGraph::~YFilterBandGraph() = default;

bool YFilterBandGraph::RecoverStates(YBiquadState* states, int32_t count, float* out,
                                     int32_t length) noexcept {
    bool bad = false;
    for (int32_t i = 0; i < count; i++) {
        const YBiquadState& s = states[i];
        if (!std::isfinite(s.y1) || !std::isfinite(s.y2) || !std::isfinite(s.x1) || !std::isfinite(s.x2)) {
            states[i] = YBiquadState{};
            bad = true;
        }
    }
    if (bad) std::fill(out, out + length, 0.0f);
    return bad;
}

double YFilterBandGraph::ButterworthQ(int32_t j, int32_t n) noexcept {
    return 1.0 / (2.0 * std::sin((2.0 * j + 1.0) * kPi / (4.0 * n)));
}

const char* YFilterBandGraph::HighPassTypeName(int32_t index) noexcept {
    return kHighPassNames[std::clamp(index, 0, kCutTypeCount - 1)];
}

const char* YFilterBandGraph::LowPassTypeName(int32_t index) noexcept {
    return kLowPassNames[std::clamp(index, 0, kCutTypeCount - 1)];
}

int32_t YFilterBandGraph::FindHighPassType(const YString& text) {
    static YKeywordTable<kCutTypeCount> table(kHighPassNames);
    return table.Find(text);
}

int32_t YFilterBandGraph::FindLowPassType(const YString& text) {
    static YKeywordTable<kCutTypeCount> table(kLowPassNames);
    return table.Find(text);
}

void YFilterBandGraph::CreateCutParameters() {
    highPassFrequency = std::make_unique<YRangedParameter>(
        YValueCell<double>::Refer(highPassLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString());
    lowPassFrequency = std::make_unique<YRangedParameter>(
        YValueCell<double>::Refer(lowPassLog), kEqMinFrequencyLog, kEqMaxFrequencyLog, YSmallString());
    highPassType = std::make_unique<YChoiceParameter>(YValueCell<int32_t>::Refer(highPassIndex),
                                                      &kHighPassList, kCutTypeCount);
    lowPassType = std::make_unique<YChoiceParameter>(YValueCell<int32_t>::Refer(lowPassIndex), &kLowPassList,
                                                     kCutTypeCount);
}

bool YFilterBandGraph::Listening() const noexcept {
    return ((autoListen || temporaryListen) && listenedBand >= 0) || frequencyListen;
}

void YFilterBandGraph::Setup(int32_t newChannels, double newSampleRate) {
    {
        YScopedLock hold = YScopedLock::IfAny(lock);
        channels = newChannels;
        sampleRate = newSampleRate;
        for (const std::unique_ptr<YHarmonics>& band : bands) band->TakeOverAppliedValues();
        needsUpdate = true;
    }
    UpdateFilters();
}

void YFilterBandGraph::UpdateCascades() {
    highPassActive = false;
    lowPassActive = false;
    needsUpdate = false;
    if (Listening()) return;
    if (highPassFrequency) {
        const double f = std::pow(10.0, highPassFrequency->Member().GetValue());
        if (f >= 21.0) {
            highPassActive = f <= 0.499 * sampleRate;
            if (highPassActive)
                highPassCount = DesignCut(highPass, highPassType ? highPassType->GetIndex() : 2, f,
                                          sampleRate, YBiquad::kHighPass6, YBiquad::kHighPass);
        }
    }
    if (lowPassFrequency) {
        const double f = std::pow(10.0, lowPassFrequency->Member().GetValue());
        if (f <= 19999.0) {
            lowPassActive = f <= 0.499 * sampleRate;
            if (lowPassActive)
                lowPassCount = DesignCut(lowPass, lowPassType ? lowPassType->GetIndex() : 2, f, sampleRate,
                                         YBiquad::kLowPass6, YBiquad::kLowPass);
        }
    }
}

void YFilterBandGraph::PostDisplayChanged() {
    // The audio thread never gets here; the check keeps it that way should a
    // caller run an update from there.
    if (YIsRealtimeEventThread()) return;
    onDisplayChanged.PostUnlessPending(YFilterBandGraphEvent{nullptr, this});
}

void YFilterBandGraph::UpdateFilters() {
    {
        YScopedLock hold = YScopedLock::IfAny(lock);
        UpdateCascades();
        displayChanged = true;
    }
    PostDisplayChanged();
}

void YFilterBandGraph::ResetState(YEqChannelState& state) {
    std::fill(state.sections.begin(), state.sections.end(), YBiquadState{});
    state.highPass.fill(YBiquadState{});
    state.lowPass.fill(YBiquadState{});
}

bool YFilterBandGraph::RefreshDisplay() {
    const bool repaint = displayChanged;
    displayChanged = false;
    return repaint;
}

std::unique_ptr<YEqChannelState> YFilterBandGraph::CreateChannelState() const {
    auto state = std::make_unique<YEqChannelState>();
    state->sections.resize(size_t(std::max(bandCount, 1) * kMaxSectionsPerBand));
    return state;
}

void YFilterBandGraph::SetBandCount(bool force) {
    const int32_t n = std::max(bandCount, 0);
    const bool changedCount = int32_t(bands.size()) != n;
    if (force || changedCount) {
        while (int32_t(bands.size()) < n) bands.push_back(std::make_unique<YHarmonics>());
        if (int32_t(bands.size()) > n) bands.resize(size_t(n));
        if (n == 3) {
            const double middle = 2.3010299956639813 * 0.5 + 2.0;
            const struct {
                double x, y;
                int32_t type;
            } layout[3] = {{2.3010299956639813, -3.0, YBiquad::kLowShelf},
                           {middle, 3.0, YBiquad::kPeak},
                           {4.0, -3.0, YBiquad::kHighShelf}};
            for (int32_t j = 0; j < 3; j++) {
                YHarmonics& band = *bands[size_t(j)];
                band = YHarmonics();
                band.x = layout[j].x;
                band.y = layout[j].y;
                band.type = layout[j].type;
                band.width = 0.9;
                band.enabled = false;
            }
        } else {
            for (int32_t j = 0; j < n; j++) {
                YHarmonics& band = *bands[size_t(j)];
                band = YHarmonics();
                band.x = kEqMinFrequencyLog + (kEqMaxFrequencyLog - kEqMinFrequencyLog) * (j + 1) / (n + 1);
                band.enabled = j == n / 2;
            }
            if (n > 0) {
                bands[0]->type = YBiquad::kLowShelf;
                bands[size_t(n - 1)]->type = YBiquad::kHighShelf;
            }
        }
    }
    for (const std::unique_ptr<YHarmonics>& band : bands) band->TakeOverAppliedValues();
    bandList.points.clear();
    for (const std::unique_ptr<YHarmonics>& band : bands) bandList.points.push_back(band.get());
    bandParameters.BindToBands();
}

void YFilterBandGraph::ProcessChannel(int32_t channel, YEqChannelState& state, const float* in, float* out,
                                      int32_t count) noexcept {
    if (count <= 0) return;
    if (lock && !lock->Acquire(false, 0, false)) {
        if (in != out) std::memmove(out, in, sizeof(float) * size_t(count));
        return;
    }
    const bool leftSide = channel % 2 == 0;
    const int32_t runnable = std::min(sectionCount, int32_t(state.sections.size()));
    const float* source = in;
    if (!parallelSwitch || parallelMode == 0) {
        for (int32_t i = 0; i < runnable; i++) {
            YFilterSection& section = sections[i];
            if (!(leftSide ? section.left : section.right)) continue;
            VecBiquadStage(&section.filter, &state.sections[size_t(i)], source, out, count);
            source = out;
            RecoverStates(&state.sections[size_t(i)], 1, out, count);
        }
    } else if (runnable > 0) {
        // Each section filters the input on its own; the results add up.
        constexpr int32_t kChunk = 256;
        const float scale = parallelMode == 2 ? 1.0f : 1.0f / float(runnable);
        for (int32_t done = 0; done < count; done += kChunk) {
            const int32_t n = std::min(kChunk, count - done);
            float input[kChunk], part[kChunk], sum[kChunk] = {};
            std::copy(in + done, in + done + n, input);
            for (int32_t i = 0; i < runnable; i++) {
                YFilterSection& section = sections[i];
                if (leftSide ? section.left : section.right) {
                    VecBiquadStage(&section.filter, &state.sections[size_t(i)], input, part, n);
                    RecoverStates(&state.sections[size_t(i)], 1, part, n);
                } else {
                    std::copy(input, input + n, part);
                }
                for (int32_t s = 0; s < n; s++) sum[s] += part[s];
            }
            for (int32_t s = 0; s < n; s++) out[done + s] = sum[s] * scale;
        }
        source = out;
    }
    if (highPassActive && highPassCount > 0) {
        VecIIRCascade(highPass.data(), state.highPass.data(), highPassCount, source, out, count, false);
        source = out;
        RecoverStates(state.highPass.data(), highPassCount, out, count);
    }
    if (lowPassActive && lowPassCount > 0) {
        VecIIRCascade(lowPass.data(), state.lowPass.data(), lowPassCount, source, out, count, false);
        source = out;
        RecoverStates(state.lowPass.data(), lowPassCount, out, count);
    }
    if (source != out) std::memmove(out, source, sizeof(float) * size_t(count));
    if (lock) lock->Release(0);
}
