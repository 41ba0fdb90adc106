/*
 * Turns audio frames into a steady pitch. The tracker's OnFrame derives a rough bin from the
 * autocorrelation, and OnSpectrum measures each bin's frequency and magnitude before UpdatePitch
 * chooses a bin. That choice starts from the rough bin in robust mode, or else from the spectrum
 * alone. A chosen frequency has to stay close to the running candidate before AcceptPitch refines
 * it and stores it in pitch. Frames that fail a test leave the last pitch standing.
 */
#include "dsp/YPitchDetector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kernels/VecFloatArray.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Wraps a phase difference into [-pi, pi] by whole turns.
double WrapPhase(double e) {
    const double pi = std::numbers::pi;
    // A non-finite difference counts as no deviation, which puts the bin at its centre frequency.
    if (!std::isfinite(e)) return 0.0;
    // The count of half turns, rounded up to whole turns, is taken off: for e = 4, int(4 / pi) + 1
    // is 2, so one turn goes and -2.28 remains.
    if (e > 0.0) return e - kTwoPi * std::floor(double((int64_t(e / pi) + 1) / 2));
    return e + kTwoPi * std::floor(double((int64_t(-e / pi) + 1) / 2));
}

} // namespace

int32_t YPitchDetector::Setup(double newOverlap, double rate, int32_t n) {
    frameSize = n;
    sampleRate = rate;
    overlap = newOverlap;
    binEstimate = -1;
    // Capping the overlap at n - 1 leaves a hop of at least one sample, which keeps the divisions
    // by the hop and by phaseAdvance defined.
    overlapSamples = n > 0 ? std::clamp(int32_t(double(n) * newOverlap), int32_t(0), n - 1) : 0;
    overlapFraction = n > 0 ? double(overlapSamples) / double(n) : 0.0;
    hopFraction = 1.0 - newOverlap;
    // The phase that bin 1 gains over one hop. With n = 4096 and an overlap of 0.875 the hop is
    // 512 samples, an eighth of a turn or 0.785; bin k gains k times that.
    phaseAdvance = n > 0 ? kTwoPi - double(overlapSamples) / double(n) * kTwoPi : 0.0;
    binWidth = n > 0 ? rate / double(n) : 0.0;
    binsPerHertz = rate > 0.0 ? double(n) / rate : 0.0;
    const int32_t bins = std::max(n / 2, int32_t(0));
    magnitudes.SetCountZeroed(bins, true);
    phases.SetCountZeroed(bins, true);
    scratch.SetCountZeroed(bins, true);
    binFrequencies.assign(std::size_t(bins), 0.0);
    previousPhases.assign(std::size_t(bins), 0.0);
    // AcceptPitch stops adding at this capacity, so the audio thread never grows the vector.
    harmonics.reserve(64);
    // The autocorrelation runs here on the set-up path, never its planning.
    const int32_t padded = n >= 1 ? int32_t(std::bit_ceil(uint32_t(2 * n))) : 0;
    // With at least 2n places, the zeros behind the frame keep the circular correlation from
    // wrapping into lags below n.
    correlation.SetCountZeroed(padded, true);
    timeFFT.SetNormalizeInverse(true);
    timeFFT.SetSize(padded);
    acceptedBin = -1;
    pitch = -1.0;
    candidate = 0.0;
    countdown = 0;
    if (rate >= 1.0) {
        // Averaging comes first because UpdateSmoothing scales its limit by averagingHops.
        UpdateAveraging();
        UpdateSmoothing();
        SetFrequencyRange();
    }
    return n;
}

void YPitchDetector::UpdateAveraging() noexcept {
    if (sampleRate < 1.0 || frameSize == 0) return;
    // Seconds become hops: 0.1 s at 48000 Hz with a hop of 512 is 9.375, rounded to 9. A result of
    // 0 makes UpdatePitch accept at once.
    averagingHops = int32_t(std::lround(sampleRate * averagingTime / double(frameSize - overlapSamples)));
}

void YPitchDetector::UpdateSmoothing() noexcept {
    if (sampleRate < 1.0) return;
    if (stabilization + 1e-10 >= 1.0) {
        smoothing = false;
        return;
    }
    const double s = stabilization;
    // The largest step of log10(pitch) for one hop. A stabilization of 0.1 allows 0.012 decades
    // per second, or 0.000128 for a hop of 512 at 48000 Hz.
    maxLogChange = double(frameSize - overlapSamples) * (20.0 * s * s * s * s + 0.01) / sampleRate;
    // A steady pitch is accepted once in averagingHops frames, so each acceptance may use the
    // allowance of all of them.
    if (averagingHops > 0) maxLogChange *= double(averagingHops);
    smoothing = true;
}

void YPitchDetector::SetFrequencyRange() noexcept {
    if (sampleRate < 1.0) return;
    const int32_t top = std::max(frameSize / 2 - 1, int32_t(0));
    // The lower limit rounds down and the upper one up, so the range covers both: 20 to 1000 Hz
    // with n = 4096 at 48000 Hz gives bins 1 and 86.
    minBin = int32_t(std::clamp(std::floor(minFrequency * double(frameSize) / sampleRate), 0.0, double(top)));
    maxBin = std::max(
        minBin, int32_t(std::min(double(top), std::ceil(double(frameSize) * maxFrequency / sampleRate))));
}

int32_t YPitchDetector::Autocorrelate(int32_t n, const float* frame) noexcept {
    const int32_t padded = timeFFT.Size();
    if (n < 2 || padded < 2 * n || correlation.Count() < padded) {
        binEstimate = -1;
        return -1;
    }
    float* r = correlation.Data();
    std::memcpy(r, frame, std::size_t(n) * sizeof(float));
    std::memset(r + n, 0, std::size_t(padded - n) * sizeof(float));
    timeFFT.Forward(r, r);
    // The first two floats are the separate real values of 0 Hz and N/2, so each is squared alone.
    // The remaining pairs are multiplied by their own conjugates, and the inverse of this power
    // spectrum is the autocorrelation.
    r[0] *= r[0];
    r[1] *= r[1];
    VecMultiplyConjugate(r + 2, r + 2, r + 2, padded / 2 - 1);
    timeFFT.Inverse(r, r);
    if (std::fabs(double(timeFFT.outputScale) - 1.0) >= 1e-10) {
        for (int32_t i = 0; i < padded; ++i) r[i] *= timeFFT.outputScale;
    }
    // Lag 0 holds the frame's energy. The negated test turns away NaN along with silence.
    if (!(r[0] > 1e-5f)) {
        binEstimate = -1;
        return -1;
    }
    // The peak around lag 0 would beat every true period. The search therefore starts where the
    // curve has gone below zero and come back above it; if it never does, the lag falls back to
    // the end of the frame.
    int32_t f = n;
    for (int32_t i = 1; i < n; ++i)
        if (r[i] < 0.0f) {
            f = i;
            break;
        }
    int32_t g = n;
    for (int32_t i = f; i < n; ++i)
        if (r[i] > 0.0f) {
            g = i;
            break;
        }
    const int32_t s = std::max(g, int32_t(3));
    int32_t lag = s - 1;
    if (s < n) {
        int32_t lowest = s, highest = s;
        for (int32_t i = s + 1; i < n; ++i) {
            if (r[i] < r[lowest]) lowest = i;
            if (r[i] > r[highest]) highest = i;
        }
        // The extreme of larger magnitude wins, so a deep trough can supply the lag as well as a
        // peak.
        lag = std::fabs(r[lowest]) < std::fabs(r[highest]) ? highest : lowest;
    }
    // A period of lag samples fits n / lag times into the frame, which is its bin number: 4096 /
    // 100 gives bin 40.
    binEstimate = lag > 0 ? n / lag : -1;
    return lag;
}

void YPitchDetector::AnalyzeSpectrum(const float* spectrum, int32_t first, int32_t end) noexcept {
    const int32_t bins = frameSize / 2;
    if (bins < 1 || magnitudes.Count() < bins) return;
    float* phase = phases.Data();
    float* magnitude = magnitudes.Data();
    // The packed pair of 0 Hz and N/2 counts as bin 0, as in the splitter.
    phase[0] = std::atan2(spectrum[1], spectrum[0]);
    for (int32_t k = 1; k < bins; ++k) phase[k] = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
    const int32_t last = std::min(end, bins);
    for (int32_t k = std::max(first, int32_t(0)); k < last; ++k) {
        // Compares the measured phase with the one a tone at the bin's centre would have reached
        // since the last analysed spectrum. The stored phase may be replaced only after this.
        const double e = double(phase[k]) - (previousPhases[std::size_t(k)] + double(k) * phaseAdvance);
        previousPhases[std::size_t(k)] = double(phase[k]);
        // The leftover phase becomes a fraction of a bin. At bin 38, with a width of 11.72 Hz and
        // an advance of 0.785, a leftover of 0.2 adds 0.255 bins and gives about 448.3 Hz.
        binFrequencies[std::size_t(k)] = binWidth * (double(k) + WrapPhase(e) / phaseAdvance);
    }
    magnitude[0] = std::sqrt(spectrum[0] * spectrum[0] + spectrum[1] * spectrum[1]);
    float largest = magnitude[0];
    for (int32_t k = 1; k < bins; ++k) {
        const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        magnitude[k] = std::sqrt(re * re + im * im);
        largest = std::max(largest, magnitude[k]);
    }
    maxMagnitude = largest;
}

int32_t YPitchDetector::Climb(int32_t i, int32_t lo, int32_t b) const noexcept {
    const float* m = magnitudes.Data();
    // Strictly inside the limits both neighbours can be read; a start on or beyond a limit comes
    // back unchanged, so callers clamp the result.
    if (!(lo < i && i < b)) return i;
    while (i < b && i > lo) {
        if (m[i - 1] >= m[i + 1]) {
            if (m[i - 1] <= m[i]) break;
            --i;
        } else {
            if (m[i] >= m[i + 1]) break;
            ++i;
        }
    }
    return i;
}

int32_t YPitchDetector::RefineTimeDomainBin(int32_t lo, int32_t hi) noexcept {
    const int32_t bins = frameSize / 2;
    const int32_t b = std::min(hi, bins - 1);
    int32_t d = std::clamp(Climb(binEstimate, lo, b), lo, std::max(lo, b));
    // A peak at 500 Hz or more that is about 30 dB weaker than the bin at twice its number gives
    // way to the peak there. The bound of frameSize / 4 keeps 2 * d inside the arrays.
    if (d >= 0 && d < frameSize / 4 && binFrequencies[std::size_t(d)] >= 500.0 &&
        magnitudes[d] < 0.0316f * magnitudes[2 * d])
        d = std::clamp(Climb(2 * d, lo, b), lo, std::max(lo, b));
    binEstimate = d;
    return std::clamp(d, lo, std::max(lo, b));
}

int32_t YPitchDetector::PickSpectralPeak() noexcept {
    const int32_t bins = frameSize / 2;
    if (frameSize < 2 || bins < 1) return -1;
    const float* m = magnitudes.Data();
    float* s = scratch.Data();
    std::memcpy(s, m, std::size_t(bins) * sizeof(float));
    int32_t t = 0;
    for (int32_t k = 1; k < bins; ++k)
        if (m[k] > m[t]) t = k;
    if (m[t] < 1.0f) return -1;

    int32_t start = minBin;
    const float level = 0.01f * m[t];
    bool reaches = false;
    for (int32_t k = minBin; k <= t - 2; ++k)
        if (m[k] >= level) {
            reaches = true;
            break;
        }
    // The harmonic weighting runs only if some bin at least two below the strongest reaches 1% of
    // it; otherwise the plain magnitudes decide.
    if (t >= minBin + 2 && reaches) {
        int32_t d = t;
        for (int32_t k = minBin; k < t; ++k) {
            if (s[k] < level)
                s[k] = 0.0f;
            else
                d = std::min(d, k);
        }
        start = d;
        int32_t endOfWeighting = d;
        for (int32_t k = d; 2 * k < bins - 2; ++k) {
            // Each score is multiplied by the magnitudes around twice, then three times its bin,
            // so a fundamental with harmonics outgrows a lone strong partial. The factors come
            // from the untouched magnitudes, not from scores already weighted.
            s[k] *= m[2 * k] + m[2 * k + 1];
            endOfWeighting = std::max(endOfWeighting, k + 1);
        }
        int32_t thirdEnd = d;
        for (int32_t k = d; 3 * k < bins - 3; ++k) {
            s[k] *= m[3 * k] + m[3 * k + 1] + m[3 * k + 2];
            thirdEnd = k + 1;
        }
        endOfWeighting = thirdEnd > d ? thirdEnd : endOfWeighting;
        // Bins too high for the full weighting have scores on another scale, so they are cleared.
        for (int32_t k = endOfWeighting; k < bins; ++k) s[k] = 0.0f;
    }
    int32_t p = start - 1;
    if (start < maxBin) {
        p = start;
        for (int32_t k = start + 1; k < maxBin; ++k)
            if (s[k] > s[p]) p = k;
    }
    if (p <= minBin) return -1;
    int32_t result = p;
    const float e = 0.1f * s[p];
    // Looks for a lower fundamental at a half, a third and a quarter of the peak, one bin either
    // side included. A later hit replaces an earlier one: from bin 120, hits at 60 and 30 give 30.
    for (int32_t divisor = 2; divisor <= 4; ++divisor) {
        // Keeps q at 2 or more, so q - 1 is a valid index.
        if (p < 2 * divisor) continue;
        const int32_t q = p / divisor;
        if (s[q] >= e)
            result = q;
        else if (q + 1 < bins && s[q + 1] >= e)
            result = q + 1;
        else if (s[q - 1] >= e)
            result = q - 1;
    }
    binEstimate = result;
    return result;
}

void YPitchDetector::AcceptPitch(int32_t c) noexcept {
    const int32_t bins = frameSize / 2;
    double b = binFrequencies[std::size_t(c)];
    if (b >= 1.0 && harmonicCount > 0) {
        harmonics.clear();
        harmonics.push_back(b);
        const float e = 0.1f * magnitudes[c];
        int32_t i = 2;
        // Each harmonic divided by its number is another estimate of the fundamental: 331.5 Hz at
        // i = 3 gives 110.5. Only those within 10% of the bin's own frequency and with a tenth of
        // its magnitude count.
        for (int32_t idx = 2 * c; idx < bins - 4 && i <= harmonicCount + 1; idx += c, ++i) {
            const double f = binFrequencies[std::size_t(idx)];
            if (magnitudes[idx] >= e && std::fabs(f / double(i) / b - 1.0) < 0.1 &&
                harmonics.size() < harmonics.capacity())
                harmonics.push_back(f / double(i));
        }
        if (harmonics.size() > 2) {
            std::sort(harmonics.begin(), harmonics.end());
            b = harmonics[harmonics.size() / 2];
        }
    }
    acceptedBin = c;
    // The first pitch after Setup is taken whole, since there is no previous one to limit the step
    // from.
    if (smoothing && pitch >= 1.0) {
        if (b < 1.0) return;
        const double previous = std::log10(pitch);
        // Clamping the logarithm allows the same ratio at any pitch: a limit of 0.00115 lets 440
        // Hz rise to about 441.2 Hz at most.
        b = std::pow(10.0, std::clamp(std::log10(b), previous - maxLogChange, previous + maxLogChange));
    }
    pitch = b;
}

void YPitchDetector::UpdatePitch() noexcept {
    const int32_t bins = frameSize / 2;
    if (bins < 1 || binFrequencies.size() < std::size_t(bins)) return;
    // Scaling by the bin count matches the threshold to magnitudes that grow with the frame size.
    // A threshold of zero or less switches the gate off.
    if (threshold > 1e-20 && double(maxMagnitude) < double(bins) * threshold) return;
    int32_t c = -1;
    switch (mode) {
    case kRobust:
        c = timeDomainValid ? RefineTimeDomainBin(minBin, maxBin) : PickSpectralPeak();
        break;
    case kSpectrum:
        c = PickSpectralPeak();
        break;
    case kLoudestFrequency:
        if (minBin >= maxBin) {
            c = minBin - 1;
        } else {
            c = minBin;
            for (int32_t k = minBin + 1; k < maxBin; ++k)
                if (magnitudes[k] > magnitudes[c]) c = k;
        }
        break;
    default:
        return;
    }
    if (c < 1 || c >= bins) return;
    const double f = binFrequencies[std::size_t(c)];
    if (f < minFrequency || f > maxFrequency) return;
    if (averagingHops < 1) {
        AcceptPitch(c);
    } else if (0.8 * candidate <= f && f <= 1.25 * candidate) {
        // With averagingHops = 3, the frame that sets a candidate is followed by two that only
        // move it along, and the third accepts it. Following f lets a slow glide pass.
        const int32_t old = countdown--;
        if (old >= 2) {
            candidate = f;
        } else {
            AcceptPitch(c);
            candidate = f;
            countdown = averagingHops;
        }
    } else {
        // A jump outside 0.8 to 1.25 times the candidate starts the wait again, so a single stray
        // frame never reaches the pitch.
        candidate = f;
        countdown = averagingHops;
    }
}

void YPitchTracker::Setup(double rate) {
    Prepare();
    Reset();
    detector.Setup(overlap, rate, frameSize);
}

void YPitchTracker::OnFrame(int32_t n, const float* frame) noexcept {
    YPitchDetector& d = detector;
    d.timeDomainValid = d.maxFrequency < 5001.0;
    if (!d.timeDomainValid) return;
    const int32_t lag = d.Autocorrelate(n, frame);
    // An estimate whose bin last measured 500 Hz or more is dropped, and robust mode then uses the
    // spectral search.
    if (d.binEstimate < 1 || (std::size_t(d.binEstimate) < d.binFrequencies.size() &&
                              d.binFrequencies[std::size_t(d.binEstimate)] < 500.0)) {
        d.timeDomainValid = lag > 0;
    } else {
        d.timeDomainValid = false;
        d.binEstimate = -1;
    }
}

void YPitchTracker::OnSpectrum(int32_t n, const float* spectrum) noexcept {
    YPitchDetector& d = detector;
    if (n != d.frameSize) return;
    // AcceptPitch reads harmonics above maxBin, so their frequencies must be kept current too when
    // two or more are wanted.
    const int32_t end = d.harmonicCount < 2 ? d.maxBin : n / 2;
    d.AnalyzeSpectrum(spectrum, d.minBin, end);
    d.UpdatePitch();
}
