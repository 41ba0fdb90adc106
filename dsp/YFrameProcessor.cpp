/*
 * Collects samples until a frame is full, passes it through the three hooks, then keeps its tail
 * as the start of the next frame. Prepare must run after a change of frameSize or overlap.
 */
#include "dsp/YFrameProcessor.h"

#include <algorithm>
#include <cstring>

#include "platform/Ipp.h"

YFrameProcessor::YFrameProcessor() noexcept {
    window.windowType = YSignalWindow::kHann;
    window.attenuation = 170.0;
}

void YFrameProcessor::Prepare() {
    const int32_t n = std::max(frameSize, int32_t(0));
    fill = std::min(fill, n);
    window.Update(n, YSignalWindow::kHann, false);
    // The cap at n - 1 makes every frame advance by at least one sample. A size of 1024 with
    // overlap 0.875 gives 896, a hop of 128.
    overlapSamples = n > 0 ? std::clamp(int32_t(overlap * double(n)), int32_t(0), n - 1) : 0;
    overlapFraction = n > 0 ? double(overlapSamples) / double(n) : 0.0;
    hopFraction = 1.0 - overlap;
    if (frame.Count() < n) frame.SetCountZeroed(n);
    if (work.Count() < n) work.SetCountZeroed(n);
    fft.SetSize(n);
}

void YFrameProcessor::Reset() noexcept {
    if (frameSize == 0) return;
    fill = 0;
    frame.Zero();
    work.Zero();
}

void YFrameProcessor::Process(const float* input, int32_t count) noexcept {
    const int32_t n = frameSize;
    // Not prepared for this size (or a size below 2): a frame could never
    // complete, and the plan may not be made here.
    if (n < 2 || fft.Size() != n || frame.Count() < n || window.length != n || count < 1) return;
    const int32_t overlapCount = std::clamp(overlapSamples, int32_t(0), n - 1);
    // Prepare can leave fill equal to a reduced frame size; without this clamp a frame would
    // complete before taking any new sample.
    fill = std::clamp(fill, int32_t(0), n - 1);
    float* f = frame.Data();
    float* w = work.Data();
    while (count > 0) {
        const int32_t k = std::min(count, n - fill);
        std::memcpy(f + fill, input, std::size_t(k) * sizeof(float));
        fill += k;
        input += k;
        count -= k;
        if (fill < n) break;
        OnFrame(n, f);
        ippsMul_32f(f, window.values.Data(), w, n);
        OnWindowedFrame(n, w);
        // The transform runs in place, so the windowed samples are gone once OnSpectrum is called.
        fft.Forward(w, w);
        OnSpectrum(n, w);
        // Source and target overlap when the overlap exceeds half a frame, hence memmove.
        if (overlapCount > 0)
            std::memmove(f, f + n - overlapCount, std::size_t(overlapCount) * sizeof(float));
        fill = overlapCount;
    }
}
