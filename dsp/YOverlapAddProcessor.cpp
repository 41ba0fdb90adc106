/*
 * Gathers input until a frame is full, windows and transforms it, and adds the resynthesised frame
 * to a sliding accumulator from which the output is copied. Blocks and hops need not match, so one
 * Process call may complete no frame, one or several. Two counters carry the framing between
 * calls: after each processed block outputPosition equals inputFill - overlapSamples, the samples
 * taken since the last frame. Configure sizes the buffers and builds the pointer tables that
 * Process relies on, so it must run after a layout change and before the next block.
 */
#include "dsp/YOverlapAddProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Ipp.h"

YOverlapAddProcessor::YOverlapAddProcessor() noexcept {
    window.windowType = YSignalWindow::kHann;
    window.attenuation = 170.0;
}

// Needs a frame size above 0, as it divides by it. The clamp to n - 1 leaves a hop of at least one
// sample, without which the loop in Process would not advance. With n = 2048 and overlap 0.875 the
// overlap is 1792 samples and the hop 256.
void YOverlapAddProcessor::UpdateOverlap() noexcept {
    const int32_t n = frameSize;
    overlapSamples = std::max(int32_t(0), std::min(n - 1, int32_t(overlap * double(n))));
    overlapFraction = double(overlapSamples) / double(n);
    hopFraction = 1.0 - overlap;
}

void YOverlapAddProcessor::Configure() {
    const int32_t n = std::max(frameSize, int32_t(0));
    bool reset = false;
    if (n != 0) {
        const int32_t previous = overlapSamples;
        UpdateOverlap();
        if (window.length != n) {
            window.Fill(n, YSignalWindow::kHann, true);
            reset = true;
        } else if (overlapSamples != previous) {
            // The fill and output positions were counted against the old hop and mean nothing
            // under the new one.
            reset = true;
        }
    }

    channels = std::max(channels, int32_t(1));
    inputGroups = std::max(inputGroups, int32_t(1));
    outputGroups = std::max(outputGroups, int32_t(1));
    if (inputGroups == 1 && outputGroups < 2) stride = channels;
    // A stride below the channel count would make the groups share pointer entries.
    stride = std::max(stride, channels);

    inputStore.SetCountZeroed(channels * inputGroups * n, true);
    frameStore.SetCountZeroed(channels * inputGroups * n, true);
    accumulatorStore.SetCountZeroed(channels * outputGroups * 2 * n, true);
    spectrumStore.SetCountZeroed(channels * outputGroups * n, true);
    inputPointers.assign(std::size_t(inputGroups * stride), nullptr);
    framePointers.assign(std::size_t(inputGroups * stride), nullptr);
    outputPointers.assign(std::size_t(outputGroups * stride), nullptr);
    spectrumPointers.assign(std::size_t(outputGroups * stride), nullptr);
    for (int32_t g = 0; g < inputGroups; ++g)
        for (int32_t c = 0; c < channels; ++c) {
            // Storage is packed by channel count while the pointer table is spaced by stride: with
            // 2 channels and stride 8, group 1 channel 0 is slice 2 but entry 8.
            const int32_t slice = g * channels + c;
            inputPointers[std::size_t(g * stride + c)] = inputStore.Data() + slice * n;
            framePointers[std::size_t(g * stride + c)] = frameStore.Data() + slice * n;
        }
    for (int32_t g = 0; g < outputGroups; ++g)
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t slice = g * channels + c;
            outputPointers[std::size_t(g * stride + c)] = accumulatorStore.Data() + slice * 2 * n;
            spectrumPointers[std::size_t(g * stride + c)] = spectrumStore.Data() + slice * n;
        }

    fft.SetNormalizeInverse(false);
    fft.SetSize(n);
    if (reset) Reset();
}

void YOverlapAddProcessor::Reset() noexcept {
    if (frameSize != 0) UpdateOverlap();
    // The cleared buffer counts as already holding the overlap, so the first frame is due after
    // one hop of input.
    inputFill = overlapSamples;
    outputPosition = 0;
    inputStore.Zero();
    accumulatorStore.Zero();
}

void YOverlapAddProcessor::Process(const float* const* inputs, float* const* outputs, int32_t n) noexcept {
    const int32_t size = frameSize;
    // On these early returns the outputs are left unwritten.
    if (size < 2 || fft.Size() != size || window.length != size || n < 1) return;
    if (inputStore.Count() < channels * inputGroups * size) return;
    fft.normalizeInverse = false;
    // The unnormalised inverse gains a factor N and N / hop windows cover each sample; the hop
    // fraction over the window's sum (its power when windowed twice) undoes both.
    fft.outputScale = float(hopFraction / double(synthesisWindow ? window.windowPower : window.windowSum));
    const bool scaled = std::fabs(double(fft.outputScale) - 1.0) >= 1e-10;

    const int32_t v = overlapSamples;
    const int32_t hop = size - v;
    int32_t read = 0;    // input samples taken
    int32_t written = 0; // output samples given
    while (read < n) {
        const int32_t k = std::min(n - read, size - inputFill);
        for (int32_t g = 0; g < inputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t i = std::size_t(g * stride + c);
                float* buffer = inputPointers[i];
                // A null input still has to be written as silence, because this part of the buffer
                // holds samples of the previous frame.
                if (inputs[i] != nullptr)
                    std::memcpy(buffer + inputFill, inputs[i] + read, std::size_t(k) * sizeof(float));
                else
                    std::memset(buffer + inputFill, 0, std::size_t(k) * sizeof(float));
            }
        inputFill += k;
        read += k;
        if (inputFill < size) break;

        for (int32_t g = 0; g < inputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t i = std::size_t(g * stride + c);
                // The product goes to a separate buffer, since the next frame needs the unwindowed
                // overlap again.
                ippsMul_32f(inputPointers[i], window.values.Data(), framePointers[i], size);
                fft.Forward(framePointers[i], framePointers[i]);
            }
        ProcessFrame(framePointers.data(), spectrumPointers.data(), size);

        // The hop's output: samples owed up to this frame's boundary.
        const int32_t m = std::min(n - written, hop);
        for (int32_t g = 0; g < outputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t i = std::size_t(g * stride + c);
                float* spectrum = spectrumPointers[i];
                float* accumulator = outputPointers[i];
                fft.Inverse(spectrum, spectrum);
                if (scaled) ippsMulC_32f_I(fft.outputScale, spectrum, size);
                if (synthesisWindow) ippsMul_32f_I(window.values.Data(), spectrum, size);
                // Added before the copy, which may reach past hop into this frame's start. What
                // lies below 2 x hop is then final, as the next frame begins there.
                ippsAdd_32f_I(spectrum, accumulator + hop, size);
                if (outputs != nullptr && outputs[i] != nullptr && m > 0)
                    std::memcpy(outputs[i] + written, accumulator + outputPosition,
                                std::size_t(m) * sizeof(float));
                std::memmove(accumulator, accumulator + hop, std::size_t(size + v) * sizeof(float));
                std::memset(accumulator + size + v, 0, std::size_t(hop) * sizeof(float));
            }
        written += m;
        for (int32_t g = 0; g < inputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                float* buffer = inputPointers[std::size_t(g * stride + c)];
                if (v > 0) std::memmove(buffer, buffer + hop, std::size_t(v) * sizeof(float));
            }
        inputFill = v;
        // With hop 4 and blocks of 6, the first block copies 4 and then 2, leaving position 2; the
        // next copies 4 (2 + 4 - 4 = 2), then 2 (2 + 2 - 4 = 0).
        outputPosition += m - hop;
    }
    // Samples taken since the last frame boundary; they lie below hop in the accumulator, where no
    // later frame adds anything.
    const int32_t owed = n - written;
    if (owed > 0) {
        for (int32_t g = 0; g < outputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t i = std::size_t(g * stride + c);
                if (outputs != nullptr && outputs[i] != nullptr)
                    std::memcpy(outputs[i] + written, outputPointers[i] + outputPosition,
                                std::size_t(owed) * sizeof(float));
            }
        outputPosition += owed;
    }
}
