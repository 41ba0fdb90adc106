/*
 * Lays out an equaliser's bands, designs its cut filters and filters audio one channel at a time.
 * Setup and UpdateFilters work under the owner's lock, design the cut cascades for the current
 * rate, raise displayChanged and post the display event once the lock is free. ProcessChannel just
 * tries that lock, then runs the sections in series or in parallel, followed by the high-pass and
 * low-pass cascades. SetBandCount acts on the number left by SetBandCountValue, so it has to run
 * after it. Filter memory lives outside the graph, in the YEqChannelState passed in for each
 * channel.
 */
#include "dsp/YFilterBandGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecIIR.h"
#include "parameters/YParameterKinds.h"
#include "runtime/YLock.h"

// The axes are log10 of Hz and dB, with the same limits as the frequency and gain parameters of
// YFilterBandParameterSet; change both together.
YFilterBandGraph::YFilterBandGraph() {
    bandList.xMin = kEqMinFrequencyLog;
    bandList.xMax = kEqMaxFrequencyLog;
    bandList.yMin = -24.0;
    bandList.yMax = 24.0;
}

YFilterBandGraph::~YFilterBandGraph() = default;

// A NaN or infinity in a recursive filter's memory feeds back into its later output, so the filter
// would not recover by itself. States that are still finite keep their memory.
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

bool YFilterBandGraph::Listening() const noexcept {
    // A listened band needs a mode flag and an index of 0 or more; frequency listening holds by
    // itself.
    return ((autoListen || temporaryListen) && listenedBand >= 0) || frequencyListen;
}

void YFilterBandGraph::Setup(int32_t newChannels, double newSampleRate) {
    {
        // Held for the inner block alone, because UpdateFilters takes the lock itself.
        YScopedLock hold = YScopedLock::IfAny(lock);
        channels = newChannels;
        sampleRate = newSampleRate;
        for (const std::unique_ptr<YHarmonics>& band : bands) band->TakeOverAppliedValues();
        needsUpdate = true;
    }
    UpdateFilters();
}

void YFilterBandGraph::UpdateCascades() {
    needsUpdate = false;
    cutFilters.Design(sampleRate, Listening());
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
        // Raised before the event goes out, so that a display answering the event finds
        // RefreshDisplay true.
        displayChanged = true;
    }
    PostDisplayChanged();
}

// Takes no lock, so it must not run while ProcessChannel uses the same state.
void YFilterBandGraph::ResetState(YEqChannelState& state) {
    std::fill(state.sections.begin(), state.sections.end(), YBiquadState{});
    state.highPass.fill(YBiquadState{});
    state.lowPass.fill(YBiquadState{});
}

bool YFilterBandGraph::RefreshDisplay() {
    // Reading and clearing in one atomic step keeps an update that lands in between from being
    // lost.
    return displayChanged.exchange(false);
}

std::unique_ptr<YEqChannelState> YFilterBandGraph::CreateChannelState() const {
    auto state = std::make_unique<YEqChannelState>();
    // Three bands get 3 * 17 = 51 states; a count of zero still gets 17. The size follows
    // bandCount at the time of the call, so a raised count calls for a new state.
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
            // Halfway between 200 Hz and 10 kHz on the log scale: (2.301 + 4) / 2 = 3.151, about
            // 1414 Hz.
            const double middle = 2.3010299956639813 * 0.5 + 2.0;
            const struct {
                double x, y;
                int32_t type;
            } layout[3] = {{2.3010299956639813, -3.0, YBiquad::kLowShelf},
                           {middle, 3.0, YBiquad::kPeak},
                           {4.0, -3.0, YBiquad::kHighShelf}};
            for (int32_t j = 0; j < 3; j++) {
                YHarmonics& band = *bands[size_t(j)];
                // Assigning into the record keeps its address, which the band parameters and
                // bandList.points refer to.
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
                // Splits the log range into n + 1 equal steps: four bands sit at 1/5, 2/5, 3/5 and
                // 4/5 of it, and only index 4 / 2 = 2 starts enabled.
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
    // Has to follow the resize: it drops the parameter sets whose band records are gone and makes
    // sets for new records.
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
    // A state made for fewer sections than there are now runs just those it has room for.
    const int32_t runnable = std::min(sectionCount, int32_t(state.sections.size()));
    // Points at the newest signal: in until a stage has written out, then out. If no stage runs,
    // the copy at the end passes the input on.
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
        // runnable is above 0 here, so the division is defined. Except in mode 2 the sum becomes
        // an average: with four sections each counts 0.25.
        const float scale = parallelMode == 2 ? 1.0f : 1.0f / float(runnable);
        for (int32_t done = 0; done < count; done += kChunk) {
            const int32_t n = std::min(kChunk, count - done);
            float input[kChunk], part[kChunk], sum[kChunk] = {};
            // Since in may be out, the chunk is saved before out is written; each section needs
            // the unfiltered input.
            std::copy(in + done, in + done + n, input);
            for (int32_t i = 0; i < runnable; i++) {
                YFilterSection& section = sections[i];
                if (leftSide ? section.left : section.right) {
                    VecBiquadStage(&section.filter, &state.sections[size_t(i)], input, part, n);
                    // Silences this section's part alone; the other sections still sound.
                    RecoverStates(&state.sections[size_t(i)], 1, part, n);
                } else {
                    // A section switched off for this side adds the plain input, and so still
                    // counts in scale.
                    std::copy(input, input + n, part);
                }
                for (int32_t s = 0; s < n; s++) sum[s] += part[s];
            }
            for (int32_t s = 0; s < n; s++) out[done + s] = sum[s] * scale;
        }
        source = out;
    }
    if (const int32_t n = cutFilters.HighPassCount(); cutFilters.HighPassActive() && n > 0) {
        VecIIRCascade(cutFilters.HighPassCascade(), state.highPass.data(), n, source, out, count, false);
        source = out;
        RecoverStates(state.highPass.data(), n, out, count);
    }
    if (const int32_t n = cutFilters.LowPassCount(); cutFilters.LowPassActive() && n > 0) {
        VecIIRCascade(cutFilters.LowPassCascade(), state.lowPass.data(), n, source, out, count, false);
        source = out;
        RecoverStates(state.lowPass.data(), n, out, count);
    }
    if (source != out) std::memmove(out, source, sizeof(float) * size_t(count));
    // Each path past a successful Acquire must reach this release, so an early return above would
    // leave the lock held.
    if (lock) lock->Release(0);
}
