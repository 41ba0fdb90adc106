/*
 * Prepares and frees the bands of an analysed signal and keeps its list of spectrum listeners.
 * Each change happens under the input's lock, so whoever else holds that lock never meets a
 * half-changed band or list.
 */
#include "dsp/YAnalyzerInput.h"

#include <algorithm>

void YAnalyzerInput::SetupBand(int32_t band, int32_t frames, int32_t fftSize, double framesPerSecond) {
    YScopedLock hold(lock);
    Band& b = bands[band];
    b.samples.SetCountZeroed(fftSize);
    b.fillCount = 0;
    for (YBiquadState& state : b.halfBandState) state = YBiquadState();
    // The pre-filter and the decimation phase belong to the whole input, not to one octave, so
    // setting up a lower band leaves them running.
    if (band == 0) {
        for (YBiquadState& state : preFilterState) state = YBiquadState();
        decimationPhase = 0;
    }
    for (auto& accumulator : accumulators[band])
        if (accumulator) accumulator->Setup(frames, fftSize, framesPerSecond);
}

void YAnalyzerInput::FreeBand(int32_t band) {
    YScopedLock hold(lock);
    bands[band].samples.Free();
    bands[band].fillCount = 0;
    for (auto& accumulator : accumulators[band]) accumulator.reset();
}

void YAnalyzerInput::AddListener(YSpectrumListener* listener) {
    YScopedLock hold(lock);
    listeners.push_back(listener);
}

void YAnalyzerInput::RemoveListener(YSpectrumListener* listener) noexcept {
    YScopedLock hold(lock);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}
