/*
 * Turns blocks of samples into spectra and, on request, into a 1024-point curve. FeedInputSamples
 * brings the samples down to the analysis rate and fills band 0; a full frame goes to AnalyseBand,
 * which passes its new samples to the next lower band before transforming its own, and
 * ProcessSpectrum hands the magnitudes to the accumulators that ComputeSpectrum later reads
 * through the bin maps. SetupAnalysis has to run before ConfigureInput, which sizes an input for
 * the present FFT; an input left at another size is skipped by feeds and reads as zeros.
 */
#include "dsp/YSpectrumAnalyzerCore.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/YDeharmonize.h"
#include "kernels/VecIIR.h"

namespace {

// Q of the four sections of an 8th-order Butterworth low-pass, highest first.
double ButterworthQ(int32_t section) {
    // Section 0 gets k = 4 and a Q of about 2.56, section 3 gets k = 1 and a Q of about 0.51.
    const int32_t k = 4 - section;
    return 1.0 / (2.0 * std::cos((2 * k - 1) * 3.14159265358979323846 / 16.0));
}

constexpr int32_t kDisplayPoints = 1024;
// First and last display point of each band, with band 0, the one at the full analysis rate, at
// the top. Neighbours overlap so that they can be cross-faded: bands 0 and 1 share points 613 to
// 818, bands 3 and 4 share 0 to 203.
constexpr int32_t kBandStarts[5] = {613, 408, 203, 0, 0};
constexpr int32_t kBandEnds[5] = {1023, 818, 613, 408, 203};
// Edges of the cross-fades: going up the axis, band b fades in from entry b + 2 to entry b + 1 and
// out again from entry b + 1 to entry b. They must match the overlaps of the two tables above.
constexpr int32_t kBandFades[6] = {1023, 818, 613, 408, 203, 0};

} // namespace

YSpectrumAnalyzerCore::YSpectrumAnalyzerCore() {
    window.windowType = YSignalWindow::kHann;
    // Length 0 marks a window not made yet: SetWindowType then only stores the type, and
    // SetupAnalysis fills the table.
    window.length = 0;
    window.attenuation = 170.0;
}

void YSpectrumAnalyzerCore::SetupAnalysis(double rate, int32_t fftSize, int32_t maxFrequency,
                                          double timeResolution) {
    // The negated comparison also catches NaN.
    if (!(rate >= 1.0) || !std::isfinite(rate)) rate = 44100.0;
    fftSize = std::clamp(fftSize, 8, 65536);
    if (!std::isfinite(timeResolution)) timeResolution = 0;
    timeResolution = std::clamp(timeResolution, 0.0, 1.0);
    sampleRate = rate;
    double analysis = rate;
    if (rate > 100000.0) {
        // Picks a factor that leaves at least 50 kHz. From 150 kHz up it is a power of two: 192000
        // gives 3, rounded up to 4, but 48000 is too low, so the factor becomes 2 and the analysis
        // rate 96000. Between 100 and 150 kHz it is 2.
        int32_t d = int32_t(std::floor(rate / 50000.0));
        if (rate >= 150000.0) {
            int32_t p = 1;
            while (p < d) p <<= 1;
            d = p;
        }
        decimation = rate / d >= 50000.0 ? d : d / 2;
        // The decimated rate is at least 50000, so a cutoff of 24900 stays just under half of it.
        // The design uses the incoming rate because the filter runs before samples are dropped.
        for (int32_t s = 0; s < YAnalyzerInput::kFilterSections; s++)
            YBiquadDesign::Design(preFilter[s], YBiquad::kLowPass, 0.0, 24900.0, double(float(rate)),
                                  ButterworthQ(s));
        preFilterStages = 4;
        analysis = rate / decimation;
    } else {
        decimation = 1;
    }
    analysisRate = analysis;
    fft.SetSize(fftSize);
    const int32_t n = fft.Size();

    // The window spans at least 20 ms, or the whole frame if that is shorter, and shrinks towards
    // it with the square of the remaining resolution setting. At 48000 Hz, n = 4096 and
    // timeResolution 0.5 it is 960 + 0.25 * 3136 = 1744 samples; AnalyseBand fills the rest of the
    // frame with zeros.
    const int32_t e = std::min(n, int32_t(0.02 * analysisRate));
    const double keep = (1.0 - timeResolution) * (1.0 - timeResolution);
    const int32_t length = std::clamp(e + int32_t(keep * (n - e)), e, n);
    if (length != window.length || window.windowSum == 0.0f) window.Fill(length, window.windowType, false);
    // Dividing by the window's sum keeps a steady tone at the same level whatever the window's
    // length or type. A sum of 0 gives gain 0 rather than infinity.
    windowGain = window.windowSum != 0.0f ? 1.0f / window.windowSum : 0.0f;

    frame.SetCountZeroed(n);
    magnitudes.SetCountZeroed(n / 2);
    binMaps[0].Setup(n, kDisplayPoints, analysisRate, 20.0, maxFrequency);
    for (int32_t b = 0; b < kBandCount; b++) {
        bandStart[b] = kBandStarts[b];
        bandEnd[b] = kBandEnds[b];
    }
    std::copy(kBandFades, kBandFades + 6, bandFade);
    // Only the ratio of cutoff to rate counts: 1 in 4 is half of the halved rate, so one design
    // serves each step down whatever the analysis rate is.
    for (int32_t s = 0; s < YAnalyzerInput::kFilterSections; s++)
        YBiquadDesign::Design(halfBandFilter[s], YBiquad::kLowPass, 0.0, 1.0, 4.0, ButterworthQ(s));
    halfBandStages = 4;
    // The band maps take their end frequencies from the grid of map 0, which therefore has to be
    // set up first. With the same logarithmic spacing, point j of band b falls on display point
    // bandStart[b] + j.
    const YFloatArray& points = binMaps[0].grid.frequencies;
    for (int32_t b = 0; b < kBandCount; b++)
        binMaps[1 + b].Setup(n, bandEnd[b] - bandStart[b] + 1, analysisRate / double(1 << b),
                             points[bandStart[b]], points[bandEnd[b]]);
    // Only ever grow: the audio thread writes them.
    if (decimationScratch.Count() < kChunk) decimationScratch.SetCountZeroed(kChunk);
    if (halfBandScratch.Count() < 2 * n) halfBandScratch.SetCountZeroed(2 * n);
}

void YSpectrumAnalyzerCore::SetWindowType(int32_t type) {
    type = std::clamp(type, 0, 8);
    if (type == window.windowType) return;
    window.windowType = type;
    if (window.length > 0) {
        window.Fill(window.length, type, false);
        windowGain = window.windowSum != 0.0f ? 1.0f / window.windowSum : 0.0f;
    }
}

void YSpectrumAnalyzerCore::ConfigureInput(YAnalyzerInput& input, const YAnalyzerInputSettings& settings) {
    YScopedLock hold(input.GetLock());
    const int32_t n = fft.Size();
    // The cap of 0.9375 limits an input to 16 frames per n samples and keeps the divisor of
    // framesPerSecond above zero.
    double overlap = std::isfinite(settings.overlap) ? std::clamp(settings.overlap, 0.0, 0.9375) : 0.0;
    input.averageLength = std::isfinite(settings.averageLength) ? std::max(settings.averageLength, 0.0) : 0.0;
    // Rounded down to a multiple of four, so that with n also a multiple of four the advance per
    // frame is even and halves without a remainder for the next band. For n = 1024 and an overlap
    // of 0.3, 307 becomes 304.
    input.overlapSamples = int32_t(n * overlap) & ~3;
    input.superResolution = settings.superResolution;
    input.logAveraging = settings.logAveraging;
    const int32_t bandsUsed = settings.superResolution ? kBandCount : 1;
    for (int32_t k = 0; k < YAnalyzerInput::kSourceCount; k++)
        for (int32_t b = 0; b < kBandCount; b++) {
            auto& slot = input.accumulators[b][k];
            if (settings.sources[k] && b < bandsUsed) {
                if (!slot) slot = YSpectrumAccumulator::Create(k);
            } else if (b < bandsUsed) {
                // Sources switched off are dropped in the bands in use; the bands beyond them are
                // left to FreeBand below.
                slot.reset();
            }
        }
    // One work array serves whichever map is applied, so it takes the largest need among them.
    // ReadBand checks it again, since a later SetupAnalysis can change the maps.
    int32_t work = 0;
    for (const YSpectrumBinMap& map : binMaps) work = std::max(work, map.interpolationBins);
    input.displayMagnitudes.SetCountZeroed(n / 2);
    input.displayCopy.SetCountZeroed(n / 2);
    input.displayWork.SetCountZeroed(work);
    if (n < 2) return;
    for (int32_t b = 0; b < bandsUsed; b++) {
        const double rate = analysisRate / double(1 << b);
        // Each lower band yields half as many frames per second, so the same time needs fewer of
        // them. At 48000 Hz, n = 1024 and an overlap of 0.5, band 0 makes 93.75 frames per second
        // and a 2-second average takes 187 frames; band 4 takes 11.
        const double framesPerSecond = rate / ((1.0 - overlap) * n);
        // With n = 65536 the limit is 1048576 / 32768 = 32 frames.
        const double longest = double(std::max<int64_t>(kLongestAverageValues / (n / 2), 1));
        int32_t frames = int32_t(std::min(input.averageLength * framesPerSecond, longest));
        if (frames < 2) frames = 1;
        input.SetupBand(b, frames, n, framesPerSecond);
    }
    for (int32_t b = bandsUsed; b < kBandCount; b++) input.FreeBand(b);
}

// Restarts the condensed curves only; partly filled frames and filter states carry on.
void YSpectrumAnalyzerCore::ResetInput(YAnalyzerInput& input) {
    YScopedLock hold(input.GetLock());
    const int32_t bandsUsed = input.superResolution ? kBandCount : 1;
    for (int32_t b = 0; b < bandsUsed; b++)
        for (auto& accumulator : input.accumulators[b])
            if (accumulator) accumulator->Reset();
}

void YSpectrumAnalyzerCore::FeedInputSamples(YAnalyzerInput& input, const float* samples,
                                             int32_t count) noexcept {
    if (count <= 0 || samples == nullptr) return;
    YCriticalSection& lock = input.GetLock();
    if (!lock.Acquire(false, 1)) {
        input.skippedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int32_t n = fft.Size();
    // Frames of another length mean that the input was configured for a different FFT size.
    // Filling and transforming them with the present window and scratch would not fit, so the
    // block is counted as skipped.
    if (!input.IsConfigured() || input.bands[0].samples.Count() != n || n < 2) {
        input.skippedBlocks.fetch_add(1, std::memory_order_relaxed);
        lock.Release(1);
        return;
    }
    if (decimation < 2) {
        AppendToBand0(input, samples, count);
    } else {
        // Filtered in chunks through the set-up scratch; the kept sample's
        // phase runs on across chunks and blocks.
        float* scratch = decimationScratch.Data();
        for (int32_t done = 0; done < count;) {
            const int32_t m = std::min(kChunk, count - done);
            VecIIRCascade(preFilter, input.preFilterState, preFilterStages, samples + done, scratch, m,
                          false);
            int32_t kept = 0;
            int32_t i = input.decimationPhase;
            // Compacts in place: kept never runs ahead of i, so no sample is overwritten before it
            // is read.
            for (; i < m; i += decimation) scratch[kept++] = scratch[i];
            // What is left of the stride moves into the next chunk. With a factor of 4 and 10
            // samples, indices 0, 4 and 8 are kept, i ends at 12 and the next chunk starts at its
            // index 2.
            input.decimationPhase = i - m;
            AppendToBand0(input, scratch, kept);
            done += m;
        }
        // A state gone non-finite would silence the input for good.
        for (YBiquadState& state : input.preFilterState)
            if (!std::isfinite(state.y1) || !std::isfinite(state.y2)) {
                // Sections are cleared together, because a bad output of one is fed into the next.
                for (YBiquadState& clear : input.preFilterState) clear = YBiquadState();
                break;
            }
    }
    lock.Release(1);
}

void YSpectrumAnalyzerCore::AppendToBand0(YAnalyzerInput& input, const float* samples,
                                          int32_t count) noexcept {
    YAnalyzerInput::Band& band = input.bands[0];
    const int32_t n = band.samples.Count();
    while (count > 0) {
        // AnalyseBand leaves fillCount at n - 1 or less, so m is at least 1 and the loop always
        // advances. One block may complete several frames.
        const int32_t m = std::min(count, n - band.fillCount);
        std::memcpy(band.samples.Data() + band.fillCount, samples, size_t(m) * sizeof(float));
        band.fillCount += m;
        samples += m;
        count -= m;
        if (band.fillCount >= n) AnalyseBand(input, 0);
    }
}

void YSpectrumAnalyzerCore::AnalyseBand(YAnalyzerInput& input, int32_t b) noexcept {
    YAnalyzerInput::Band& band = input.bands[b];
    const int32_t n = band.samples.Count();
    const int32_t keep = std::min(input.overlapSamples, n - 1);
    // Bands 0 to 3 have a lower neighbour, which must be sized for the same FFT.
    if (b <= 3 && input.superResolution && input.bands[b + 1].samples.Count() == n) {
        YAnalyzerInput::Band& next = input.bands[b + 1];
        // Only samples past the overlap go down, so that those repeated in successive frames are
        // not filtered twice.
        const float* fresh = band.samples.Data() + keep;
        int32_t remaining = (n - keep) / 2;
        while (remaining > 0) {
            const int32_t pieces = std::min(remaining, n - next.fillCount);
            float* scratch = halfBandScratch.Data();
            VecIIRCascade(halfBandFilter, band.halfBandState, halfBandStages, fresh, scratch, 2 * pieces,
                          false);
            for (int32_t j = 0; j < pieces; j++) next.samples[next.fillCount + j] = scratch[2 * j];
            next.fillCount += pieces;
            fresh += 2 * pieces;
            remaining -= pieces;
            // The nested call overwrites halfBandScratch, frame and magnitudes. That does no harm
            // here: the pieces have already been copied into next, and this band fills frame only
            // after the loop. Moving the transform above this loop would break that.
            if (next.fillCount >= n) AnalyseBand(input, b + 1);
        }
        for (YBiquadState& state : band.halfBandState)
            if (!std::isfinite(state.y1) || !std::isfinite(state.y2)) {
                for (YBiquadState& clear : band.halfBandState) clear = YBiquadState();
                break;
            }
    }
    const int32_t length = std::min(window.length, n);
    float* f = frame.Data();
    const float* table = window.values.Data();
    // The window covers the first length samples of the frame, the oldest ones.
    for (int32_t i = 0; i < length; i++) f[i] = band.samples[i] * table[i];
    std::fill(f + length, f + n, 0.0f);
    fft.Forward(f, f);
    ProcessSpectrum(input, f, b);
    // Source and target overlap when more than half of the frame is kept, hence memmove.
    std::memmove(band.samples.Data(), band.samples.Data() + (n - keep), size_t(keep) * sizeof(float));
    band.fillCount = keep;
    // Lower bands fed by this frame have been analysed by now and band 0 is ready for new samples,
    // so a listener may call ComputeSpectrum from here. It runs on the audio thread with the
    // input's lock held.
    if (b == 0) {
        input.frameCount.fetch_add(1, std::memory_order_relaxed);
        for (YSpectrumListener* listener : input.listeners) listener->OnNewSpectrum(input);
    }
}

void YSpectrumAnalyzerCore::ProcessSpectrum(YAnalyzerInput& input, float* x, int32_t b) noexcept {
    const int32_t h = fft.Size() / 2;
    float* v = magnitudes.Data();
    // Bin 0 is taken from x[0] alone; the h magnitudes stop one bin short of half the rate.
    x[1] = 0.0f;
    v[0] = std::fabs(x[0]) * windowGain;
    for (int32_t k = 1; k < h; k++) v[k] = std::hypot(x[2 * k], x[2 * k + 1]) * windowGain;
    if (peakDetection > 1e-10) {
        const float top = *std::max_element(v, v + h);
        // The threshold is relative to the strongest bin: -40 dB means a hundredth of it.
        const float t = float(top * std::pow(10.0, peakDetectionThreshold / 20.0));
        // A setting of 0.5 multiplies bins that are not peaks by 0.001, a setting of 1 by
        // 0.000001.
        const float a = float(std::pow(10.0, -6.0 * peakDetection));
        int32_t last = 0;
        if (2 * h >= 10) {
            // The test looks two bins to each side, so the last candidate is h - 3.
            const int32_t end = std::max(h, 5) - 3;
            for (int32_t i = 2; i <= end; i++)
                if (v[i] > t && v[i] > v[i - 1] && v[i] > v[i + 1] && v[i - 1] > v[i - 2] &&
                    v[i + 1] > v[i + 2]) {
                    // Lowers the bins between the previous peak and this one, and last then steps
                    // over the peak itself: with peaks at 5 and 9, bins 0 to 4 and 6 to 8 are
                    // lowered. Two such peaks lie at least four bins apart, so the values still to
                    // be compared have not been altered.
                    for (int32_t j = last; j < i; j++) v[j] *= a;
                    last = i + 1;
                }
        }
        // Lowers what follows the last peak, or the whole spectrum if none was found.
        for (int32_t j = last; j < h; j++) v[j] *= a;
    }
    // The logarithms replace the linear values in magnitudes itself. The floor of 1e-10 equals
    // kEmptyValue, so silence reads like an average without frames.
    if (input.logAveraging)
        for (int32_t k = 0; k < h; k++) v[k] = std::log(std::max(v[k], 1e-10f));
    for (auto& accumulator : input.accumulators[b])
        if (accumulator && accumulator->Length() == h) accumulator->Accumulate(v);
}

bool YSpectrumAnalyzerCore::ReadBand(YAnalyzerInput& input, int32_t b, int32_t source,
                                     double deharmonize) noexcept {
    const int32_t h = fft.Size() / 2;
    const YSpectrumAccumulator* accumulator = input.GetAccumulator(b, source);
    if (!accumulator || h < 1 || accumulator->Length() != h || input.displayMagnitudes.Count() != h ||
        input.displayWork.Count() < binMaps[b == 0 && !input.superResolution ? 0 : 1 + b].interpolationBins)
        return false;
    float* v = input.displayMagnitudes.Data();
    accumulator->Output(v);
    // Undoes the logarithm, so that deharmonizing and the bin map get linear magnitudes in either
    // mode.
    if (input.logAveraging)
        for (int32_t k = 0; k < h; k++) v[k] = std::exp(v[k]);
    DeharmonizeSpectrum(v, h, deharmonize, input.displayCopy.Data());
    return true;
}

void YSpectrumAnalyzerCore::ComputeSpectrum(YAnalyzerInput& input, float* out, int32_t source,
                                            double deharmonize) noexcept {
    std::fill(out, out + kDisplayPoints, 0.0f);
    if (source < 0 || source >= YAnalyzerInput::kSourceCount) return;
    YScopedLock hold(input.GetLock());
    if (!input.superResolution) {
        if (ReadBand(input, 0, source, deharmonize))
            binMaps[0].Apply(input.displayMagnitudes.Data(), out, true, false, input.displayWork.Data());
        return;
    }
    // Five bands are needed for the blend, so a missing one is noticed before any curve is
    // computed.
    for (int32_t b = 0; b < kBandCount; b++) {
        const YSpectrumAccumulator* accumulator = input.GetAccumulator(b, source);
        if (!accumulator || accumulator->Length() != fft.Size() / 2) return;
    }
    float t[kDisplayPoints];
    for (int32_t b = 0; b < kBandCount; b++) {
        if (!ReadBand(input, b, source, deharmonize)) {
            std::fill(out, out + kDisplayPoints, 0.0f);
            return;
        }
        const int32_t lo = bandStart[b], hi = bandEnd[b];
        std::fill(t, t + kDisplayPoints, 0.0f);
        binMaps[1 + b].Apply(input.displayMagnitudes.Data(), t + lo, true, false, input.displayWork.Data());
        // Blending is done on logarithms; the floor keeps empty points finite.
        for (float& value : t) value = std::log(std::max(value, 1e-10f));
        // A band's rate lies b octaves below the analysis rate.
        for (int32_t j = lo; j <= hi; j++) t[j] += float(b) * 0.31622776f;
        if (b < kBandCount - 1) {
            // The upper band's weight rises as j / n while the lower band's falls as 1 - j / n
            // over the same points, so the weights add up to 1. At point 715, j is 102 of 206:
            // band 0 counts 102/206 and band 1 counts 104/206.
            const int32_t s = bandFade[b + 2], n = bandFade[b + 1] - s + 1;
            const float step = float(1.0 / n);
            for (int32_t j = 0; j < n; j++) t[s + j] *= float(j) * step;
        }
        if (b > 0) {
            const int32_t s = bandFade[b + 1], n = bandFade[b] - s + 1;
            const float step = float(1.0 / n);
            for (int32_t j = 0; j < n; j++) t[s + j] *= 1.0f - float(j) * step;
        }
        for (int32_t j = lo; j <= hi; j++) out[j] += t[j];
    }
    // out holds weighted sums of logarithms until here, so the result is a weighted geometric
    // mean.
    for (int32_t j = 0; j < kDisplayPoints; j++) out[j] = std::exp(out[j]);
}
