/*
 * Divides a signal into bands by how loud, or how transient, each spectral bin is. Configure sets
 * up the overlap-add base, the band edges, the scratch arrays and, in mode 1, a history per bin.
 * ProcessBand for band 0 runs the base's Process, for which ProcessFrame writes one weighted copy
 * of the spectrum per band; the resulting blocks wait in the band buffers for the other bands'
 * calls. Band 0 therefore has to come first, and the others need the same n.
 */
#include "dsp/YSpectralSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

// Normalises the transient ratio for a window length in seconds.
double TransientNormaliser(double s) {
    // A polynomial in s in nested form. For 0.01 s it gives about 0.00765, the scaled rise that
    // ProcessFrame counts as a full transient.
    return 0.010402976880000026 +
           s * (-0.354776623542 +
                s * (9.19609538838 +
                     s * (-139.423931897 + s * (1110.73858786 + s * (-4340.17949486 + s * 6571.60321045)))));
}

// The smallest sharpness used, so that the edge widths stay finite.
constexpr double kSmallestSharpness = 1e-6;

} // namespace

void YSpectralSplitter::Configure(const YSpectralSplitterSettings& newSettings) {
    settings = newSettings;
    settings.channels = std::max(settings.channels, int32_t(1));
    settings.bands = std::max(settings.bands, int32_t(1));
    settings.stride = std::max(settings.stride, settings.channels);
    settings.maxBlockSize = std::max(settings.maxBlockSize, int32_t(1));
    channels = settings.channels;
    stride = settings.stride;
    inputGroups = 1;
    outputGroups = settings.bands;
    frameSize = settings.frameSize;
    overlap = settings.overlap;
    // The base's Configure takes no arguments, so its fields are set before the call;
    // overlapSamples is read only after it.
    YOverlapAddProcessor::Configure();
    SetBandEdges(settings.bands, settings.edgeLevels, settings.sharpness);

    const int32_t n = std::max(frameSize, int32_t(0));
    const int32_t bins = n / 2;
    magnitudes.SetCountZeroed(bins, true);
    measures.SetCountZeroed(bins, true);
    gains.SetCountZeroed(bins, true);
    PrepareBandBuffers(settings.maxBlockSize);

    if (settings.mode != 1) {
        transientBins.clear();
        return;
    }
    transientBins.resize(std::size_t(settings.channels));
    if (n < 2) {
        for (auto& list : transientBins) list.clear();
        return;
    }
    const double frameRate = settings.sampleRate / double(n - overlapSamples);
    for (auto& list : transientBins) {
        list.resize(std::size_t(bins));
        for (YTransientBin& r : list) {
            r.windowSeconds = settings.transientWindow;
            r.releaseSeconds = settings.transientRelease;
            r.frameRate = frameRate;
            r.ratioScale = frameRate * (1.0 / 44100.0);
            // One slot per whole frame in the window, at least one: a hop of 128 at 48 kHz gives
            // 375 frames a second, so 0.01 s becomes 3 slots.
            const double ringLength = std::max(1.0, std::trunc(r.windowSeconds * frameRate));
            const std::size_t length = std::size_t(std::min(ringLength, 1e7));
            // An unchanged length keeps the history. Otherwise sum and position restart with the
            // ring, because sum must match the ring's total and position must lie inside it.
            if (length != r.ring.size()) {
                r.ring.assign(length, 0.0f);
                r.sum = 0.0;
                r.position = 0;
                r.inverseLength = 1.0 / double(length);
            }
            r.normaliser = TransientNormaliser(r.windowSeconds);
            const double product = frameRate * r.releaseSeconds;
            // The factor per frame for a fall to 1/e in releaseSeconds: 0.974 for 0.1 s at 375
            // frames a second. A zero release gives 0, so nothing is held.
            r.decay = std::fabs(product) < 1e-10 ? 0.0 : std::exp(-1.0 / product);
        }
    }
}

void YSpectralSplitter::Reset() noexcept {
    YOverlapAddProcessor::Reset();
    for (auto& list : transientBins)
        for (YTransientBin& r : list) {
            std::fill(r.ring.begin(), r.ring.end(), 0.0f);
            r.sum = 0.0;
            r.position = 0;
            r.state = 0.0;
        }
}

// Places the knees 6 / slope either side of a level, so that both neighbouring bands are at -6 dB
// on the level itself. A missing level counts as 0 dB. ProcessFrame indexes the edges by
// settings.bands, so bandCount must match it.
void YSpectralSplitter::SetBandEdges(int32_t bandCount, const std::vector<double>& levels, double sharpness) {
    slope = std::max(std::fabs(sharpness), kSmallestSharpness);
    const std::size_t count = std::size_t(std::max(bandCount, int32_t(0)));
    upperEdges.assign(count, 0.0);
    lowerEdges.assign(count, 0.0);
    if (bandCount < 2) return;
    for (int32_t e = 0; e < bandCount - 1; ++e) {
        const double level = std::size_t(e) < levels.size() ? levels[std::size_t(e)] : 0.0;
        upperEdges[std::size_t(e)] = level + 6.0 / slope;
        lowerEdges[std::size_t(e)] = level - 6.0 / slope;
    }
}

void YSpectralSplitter::PrepareBandBuffers(int32_t n) {
    const int32_t bands = settings.bands, ch = settings.channels, st = settings.stride;
    if (n > bandBlock || bandStore.Count() != bands * ch * bandBlock) {
        bandBlock = std::max(n, bandBlock);
        bandStore.SetCountZeroed(bands * ch * bandBlock, true);
    }
    // The storage may have moved, so the table is rebuilt on every call. With a stride above the
    // channel count, the entries in between stay null.
    bandPointers.assign(std::size_t(bands * st), nullptr);
    for (int32_t b = 0; b < bands; ++b)
        for (int32_t c = 0; c < ch; ++c)
            bandPointers[std::size_t(b * st + c)] = bandStore.Data() + (b * ch + c) * bandBlock;
}

void YSpectralSplitter::ProcessBand(int32_t band, const float* const* inputs, float* const* outputs,
                                    int32_t n) noexcept {
    if (band < 0 || band >= settings.bands || n < 1 || bandPointers.empty()) return;
    if (n > bandBlock) {
        // Longer than the set-up promised: growing here would allocate on the
        // audio thread, so the block is silent.
        for (int32_t c = 0; c < settings.channels; ++c)
            if (outputs[c] != nullptr) std::memset(outputs[c], 0, std::size_t(n) * sizeof(float));
        return;
    }
    // Later bands copy what this call left in the buffers and do not read inputs.
    if (band == 0) Process(inputs, bandPointers.data(), n);
    for (int32_t c = 0; c < settings.channels; ++c)
        if (outputs[c] != nullptr)
            std::memcpy(outputs[c], bandPointers[std::size_t(band * settings.stride + c)],
                        std::size_t(n) * sizeof(float));
}

void YSpectralSplitter::ProcessFrame(float* const* frames, float* const* spectra, int32_t n) noexcept {
    const int32_t bins = n / 2;
    if (n < 2 || magnitudes.Count() < bins) return;
    float* magnitude = magnitudes.Data();
    float* measure = measures.Data();
    float* gain = gains.Data();
    const float measureScale = float(std::sqrt(1.0 / double(n)));
    const bool transient = settings.mode == 1;
    for (int32_t c = 0; c < settings.channels; ++c) {
        const float* x = frames[c];
        for (int32_t k = 0; k < bins; ++k) {
            const float re = x[2 * k], im = x[2 * k + 1];
            magnitude[k] = std::sqrt(re * re + im * im);
            measure[k] = magnitude[k] * measureScale;
        }
        if (std::fabs(settings.tilt) >= 1e-10) {
            // The bin spacing in units of 20 Hz, so log2 counts octaves above 20 Hz and the clamp
            // leaves lower bins untilted. At 48 kHz with 512 bins, bin 8 is 375 Hz, 4.23 octaves
            // up: a tilt of 3 adds 12.7 dB.
            const double binHertz = settings.sampleRate / (40.0 * double(bins));
            for (int32_t k = 0; k < bins; ++k) {
                const double octaves = std::log2(std::max(1.0, double(k) * binHertz));
                measure[k] = float(double(measure[k]) * std::pow(10.0, settings.tilt * octaves / 20.0));
            }
        }
        if (settings.smoothing >= 1) {
            // gain is only scratch space here; its real values are computed further down.
            VecMovingAverage(gain, measure, bins, settings.smoothing, false);
            std::memcpy(measure, gain, std::size_t(bins) * sizeof(float));
        }
        if (transient && std::size_t(c) < transientBins.size() &&
            transientBins[std::size_t(c)].size() == std::size_t(bins)) {
            std::vector<YTransientBin>& list = transientBins[std::size_t(c)];
            for (int32_t k = 0; k < bins; ++k) {
                YTransientBin& r = list[std::size_t(k)];
                const float value = measure[k];
                // The floor keeps the quotient of the two means defined in silence.
                const double before = std::max(r.sum * r.inverseLength, 1e-8);
                float& oldest = r.ring[std::size_t(r.position)];
                r.sum += double(value) - double(oldest);
                oldest = value;
                if (++r.position >= int32_t(r.ring.size())) r.position = 0;
                const double after = std::max(r.sum * r.inverseLength, 1e-8);
                const double q = after / before;
                double t = 0.0;
                // Only a rise counts. With ratioScale 0.0085 and normaliser 0.00765, q = 1.5 gives
                // 0.56, and from about q = 1.9 on t is 1.
                if (q > 1.0) t = float(std::min((q - 1.0) * r.ratioScale, r.normaliser) / r.normaliser);
                // A stronger onset takes over at once; otherwise the held value decays.
                r.state = std::max(r.state * r.decay, t);
                // A non-finite input must not stay in the running sum.
                if (!std::isfinite(r.sum) || !std::isfinite(r.state)) {
                    std::fill(r.ring.begin(), r.ring.end(), 0.0f);
                    r.sum = 0.0;
                    r.state = 0.0;
                }
                measure[k] = float(std::min(r.state, 1.0));
            }
        }
        // Converts to decibels; the floor ends the scale at -300 dB, so log never sees zero.
        for (int32_t k = 0; k < bins; ++k) measure[k] = 8.685889f * std::log(std::max(measure[k], 1e-15f));

        for (int32_t j = 0; j < settings.bands; ++j) {
            float* out = spectra[std::size_t(j * settings.stride + c)];
            const int32_t edges = settings.bands - 1;
            for (int32_t k = 0; k < bins; ++k) {
                const double level = measure[k];
                // Band j is attenuated by the edges beneath it that the bin does not clear and by
                // those above it that the bin comes too near. With one edge at -40 dB and slope 1,
                // a bin at -30 dB gets 0 dB in band 1 and -16 dB in band 0.
                double m = 0.0;
                for (int32_t e = 0; e < j; ++e) m += std::min(level - upperEdges[std::size_t(e)], 0.0);
                for (int32_t e = j; e < edges; ++e) m += std::min(lowerEdges[std::size_t(e)] - level, 0.0);
                gain[k] = std::exp(float(slope * m) * 0.115129254758358f);
            }
            for (int32_t k = 0; k < bins; ++k) {
                out[2 * k] = x[2 * k] * gain[k];
                out[2 * k + 1] = x[2 * k + 1] * gain[k];
            }
        }
    }
}
