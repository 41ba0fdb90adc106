/*
 * Turns audio into tuner readings in two ways. The single-note tracker has its detector follow one
 * pitch under a lock and names the nearest tempered note when asked. The string analysis receives
 * spectra in OnSpectrum and hands them to AnalyzeFrame, which collects the local peaks, drops the
 * weak ones and lets Evaluate score a series of harmonics for one string after another. The
 * strings share one peak list, so their order decides which of them claims a peak. SetSampleRate
 * has to size the buffers before frames are analysed.
 */
#include "dsp/YTunerPitchAnalysis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The power of two nearer to t (a tie takes the smaller); t itself below 3.
// (plugin/multiband rounds its lengths the same way, one floor up.)
int32_t NearestFrameSize(int32_t t) noexcept {
    // p is the power of two at or above t. At 44.1 kHz the long frame asks for 15053, which is
    // 1331 from 16384 and 6861 from 8192, so it becomes 16384; 6 is a tie and gives 4. Zero and
    // negative values leave here unchanged.
    if (t < 3) return t;
    const int32_t p = int32_t(std::bit_ceil(uint32_t(t)));
    const int32_t q = p / 2;
    return std::abs(p - t) < std::abs(q - t) ? p : q;
}

} // namespace

int32_t FindSpectrumPeaks(const float* x, int32_t n, int32_t* peaks, int32_t* valleys,
                          int32_t maxCount) noexcept {
    const int32_t limit = std::min(maxCount, n);
    if (n < 5) {
        if (valleys) valleys[0] = n;
        return 0;
    }
    int32_t count = 0;
    // The strict comparisons give a flat top no peak and keep two peaks at least three positions
    // apart.
    for (int32_t k = 2; k <= n - 3 && count < limit; k++)
        if (x[k] > x[k - 1] && x[k] > x[k + 1] && x[k] > x[k - 2] && x[k] > x[k + 2]) peaks[count++] = k;
    if (valleys) {
        // valleys needs room for count + 1 entries. Without a peak the closing write lands on
        // index 0 and replaces this 1 by n.
        valleys[0] = 1;
        for (int32_t i = 1; i < count; i++) {
            const int32_t a = peaks[i - 1], b = peaks[i];
            // b stands for nothing found yet. Some position always lies between two peaks, so it
            // gets replaced, and equal minima keep the lower position.
            int32_t lowest = b;
            for (int32_t k = a + 1; k < b; k++)
                if (lowest == b || x[k] < x[lowest]) lowest = k;
            valleys[i] = lowest;
        }
        valleys[count] = n;
    }
    return count;
}

// --- YTunerPitchTracker ---

YTunerPitchTracker::YTunerPitchTracker() {
    detector.threshold = 0.001;
    detector.averagingTime = 0.1;
    detector.UpdateAveraging();
    overlap = 0.8;
    if (frameSize > 0) Prepare();
    detector.stabilization = 0.75;
    detector.UpdateSmoothing();
    detector.harmonicCount = 8;
}

void YTunerPitchTracker::SetSampleRate(double newRate) {
    YScopedLock hold(Lock);
    // Written as a negation so that NaN is refused too.
    if (!(newRate >= 1.0)) return;
    rate = newRate;
    const double length = highAccuracy ? 4096.0 : 16384.0;
    const int32_t n = NearestFrameSize(int32_t(std::rint(newRate / 48000.0 * length)));
    if (n != frameSize) {
        frameSize = n;
        Prepare();
    }
    // Needed even when the frame length stays: 44.1 and 48 kHz both give 4096 samples but differ
    // in rate.
    detector.Setup(overlap, newRate, frameSize);
    Reset();
}

void YTunerPitchTracker::ApplySettings() {
    const YPitchDetectionSettings& s = *Settings;
    bool accuracyChanged = false;
    {
        YScopedLock hold(Lock);
        detector.minFrequency = s.MinFrequency;
        detector.maxFrequency = s.MaxFrequency;
        detector.SetFrequencyRange();
        // The setting named Stabilization drives the averaging time; the detector's own
        // stabilization keeps the constructor's 0.75.
        if (std::fabs(detector.averagingTime - s.Stabilization) >= 1e-10) {
            detector.averagingTime = s.Stabilization;
            detector.UpdateAveraging();
        }
        detector.mode = std::clamp(s.PitchDetectionMode, int32_t(0), int32_t(2));
        accuracyChanged = highAccuracy != s.HighAccuracy;
        highAccuracy = s.HighAccuracy;
    }
    // Called once the scope above has released Lock, since SetSampleRate takes it itself. Before a
    // first valid rate this call returns at once, and the new accuracy counts when a rate is set.
    if (accuracyChanged) SetSampleRate(rate);
}

bool YTunerPitchTracker::GetCurrentNote(double& frequency, double& deviation, YString& text) {
    double f;
    {
        YScopedLock hold(Lock);
        f = detector.pitch;
    }
    frequency = f;
    if (!(f > 0.0)) return false;
    const double base = Settings->BaseFrequency > 0.0 ? Settings->BaseFrequency : 440.0;
    // The factor is 12 / ln 2, so b counts semitones, with the reference at 1269 = 69 + 1200; the
    // extra 100 octaves keep low notes positive for the remainder below. For 450 Hz against 440, b
    // is about 1269.39: the deviation is 0.39, remainder 9 names A and 1269 / 12 - 101 gives
    // octave 4.
    const double b = std::log(f / base) * 17.31234049066756 + 1269.0;
    const double c = std::rint(b);
    // Far below the note range (or a broken standard): no note to name.
    if (!(c >= 0.0 && c < 1e6)) return false;
    deviation = b - c;
    const int64_t note = int64_t(c);
    text = YString::FromUtf8(std::string(kNoteNames[note % 12]) + std::to_string(note / 12 - 101));
    return true;
}

bool YTunerPitchTracker::TryProcess(const float* samples, int32_t n) noexcept {
    if (!Lock.Acquire(false, 1)) return false;
    Process(samples, n);
    Lock.Release(1);
    return true;
}

// --- YPolyTunerAnalyzer ---

YPolyTunerAnalyzer::YPolyTunerAnalyzer() {
    overlap = 0.875;
    for (int32_t s = 0; s < kStringCount; s++) {
        shownDeviation[s].store(0.0, std::memory_order_relaxed);
        detected[s].store(false, std::memory_order_relaxed);
    }
    ApplySettings();
}

void YPolyTunerAnalyzer::SetSampleRate(double rate) {
    SampleRate = rate;
    const int32_t n = NearestFrameSize(int32_t(std::rint(rate * 0.3413333333333333)));
    if (n != frameSize) frameSize = n;
    Prepare();
    Reset();
    Detector.minFrequency = 20.0;
    Detector.maxFrequency = 20000.0;
    Detector.harmonicCount = 0;
    // Follows the choice of frameSize, because OnSpectrum ignores frames unless their length,
    // frameSize and the detector's size agree and PeakBins holds half of it.
    Detector.Setup(overlap, rate, frameSize);
    PeakBins.assign(size_t(std::max(frameSize / 2, int32_t(1))), 0);
}

void YPolyTunerAnalyzer::UpdateFrequencyFactors() {
    const YPitchDetectionSettings& s = *Settings;
    for (int32_t i = 0; i < kStringCount; i++) {
        // Note 69 is the reference itself; with 440 Hz, note 40 gives 440 x 2^(-29/12) = 82.41 Hz.
        const double f = s.Note[i] < 0 ? -1.0 : s.BaseFrequency * std::exp2((s.Note[i] - 69) / 12.0);
        targetFrequency[i].store(f, std::memory_order_relaxed);
    }
}

void YPolyTunerAnalyzer::ApplySettings() {
    const YPitchDetectionSettings& s = *Settings;
    levelThreshold.store(s.LevelThreshold, std::memory_order_relaxed);
    minAverageLevel.store(s.MinAverageLevel, std::memory_order_relaxed);
    maxHarmonicDeviation.store(s.MaxHarmonicDeviation, std::memory_order_relaxed);
    harmonicCount.store(std::clamp(s.HarmonicCount, int32_t(2), kMaxHarmonics), std::memory_order_relaxed);
    UpdateFrequencyFactors();
}

void YPolyTunerAnalyzer::OnSpectrum(int32_t n, const float* spectrum) noexcept {
    if (n != frameSize || n != Detector.frameSize || PeakBins.size() < size_t(n / 2)) return;
    AnalyzeFrame(spectrum);
}

void YPolyTunerAnalyzer::ClearDetected() noexcept {
    // The deviations stay, so the last shown value remains readable.
    for (std::atomic<bool>& d : detected) d.store(false, std::memory_order_relaxed);
}

double YPolyTunerAnalyzer::Evaluate(int32_t j, int32_t r, int32_t h, double best,
                                    int32_t* chosen) const noexcept {
    const double p = peaks[j].Frequency;
    const double maxDeviation = maxHarmonicDeviation.load(std::memory_order_relaxed);
    chosen[r] = j;
    double total = peaks[j].Level, sum = 0.0;
    for (int32_t harmonic = 1; harmonic <= h; harmonic++) {
        if (harmonic == r) continue;
        // p / r is the implied fundamental: a 440 Hz candidate taken as harmonic 4 puts harmonic 3
        // at 330 Hz.
        const double e = harmonic * p / r;
        int32_t nearest = -1;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (int32_t i = 0; i < peakCount; i++) {
            // A claimed peak counts as twice as far, so a free one 1.5 Hz away beats a claimed one
            // 1 Hz away. The tolerance test below uses the true distance.
            const double distance = std::fabs(peaks[i].Frequency - e) * (peaks[i].Used ? 2.0 : 1.0);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = i;
            }
            if (peaks[i].Frequency > e) break;
        }
        if (nearest < 0) return -1.0;
        const double real = std::fabs(peaks[nearest].Frequency - e);
        if (real >= maxDeviation * e) return -1.0;
        chosen[harmonic] = nearest;
        total += peaks[nearest].Level;
        sum += real / e;
    }
    // The summed levels must reach the minimum average over h harmonics, and the fit must beat the
    // best so far. An accepted sum is never negative, which leaves -1 free for refusal.
    if (total < h * minAverageLevel.load(std::memory_order_relaxed) || !(sum < best)) return -1.0;
    return sum;
}

void YPolyTunerAnalyzer::AnalyzeFrame(const float* spectrum) noexcept {
    const int32_t bins = frameSize / 2;
    Detector.AnalyzeSpectrum(spectrum, 1, bins);
    const float* mag = Detector.magnitudes.Data();
    const int32_t found = FindSpectrumPeaks(mag, bins, PeakBins.data(), nullptr, bins);
    if (found == 0) return ClearDetected();
    float largest = 0.0f;
    for (int32_t i = 0; i < found; i++) largest = std::max(largest, mag[PeakBins[size_t(i)]]);
    if (largest < 10.0f) return ClearDetected();
    // The threshold is relative to the strongest peak: at a setting of 0.05 and a largest
    // magnitude of 200, peaks from 10 up stay.
    const double threshold = levelThreshold.load(std::memory_order_relaxed) * largest;
    peakCount = 0;
    for (int32_t i = 0; i < found && peakCount < kMaxPeaks; i++) {
        const int32_t k = PeakBins[size_t(i)];
        if (mag[k] >= threshold)
            peaks[peakCount++] = {Detector.binFrequencies[size_t(k)],
                                  std::max(double(mag[k]) / largest, 1e-10), false};
    }
    const int32_t h = std::clamp(harmonicCount.load(std::memory_order_relaxed), int32_t(2), kMaxHarmonics);
    if (peakCount < h) return ClearDetected();

    for (int32_t s = 0; s < kStringCount; s++) {
        const double f = targetFrequency[s].load(std::memory_order_relaxed);
        if (!(f > 0.0)) continue;
        // The first three strings are sought by their fundamental, the others by harmonic h, where
        // the same detuning moves a peak h times as many hertz.
        const int32_t r = s < 3 ? 1 : h;
        // The factors are one semitone down and up: for f = 110 and r = 4 the window runs from
        // about 415.3 to 466.2 Hz.
        const double low = r * f * 0.943874313, high = r * f * 1.059463094;
        int32_t winner[kMaxHarmonics + 1] = {};
        double best = std::numeric_limits<double>::infinity();
        bool accepted = false;
        // The first pass tries unclaimed candidates; the second admits claimed ones, so strings
        // with common harmonics can both be found.
        for (int32_t pass = 0; pass < 2 && !accepted; pass++) {
            for (int32_t j = 0; j < peakCount; j++) {
                if (pass == 0 && peaks[j].Used) continue;
                if (peaks[j].Frequency < low) continue;
                if (peaks[j].Frequency >= high) break;
                int32_t chosen[kMaxHarmonics + 1] = {};
                const double sum = Evaluate(j, r, h, best, chosen);
                if (sum < 0.0) continue;
                best = sum;
                accepted = true;
                std::copy(chosen, chosen + kMaxHarmonics + 1, winner);
            }
        }
        if (!accepted) {
            detected[s].store(false, std::memory_order_relaxed);
            continue;
        }
        double estimates[kMaxHarmonics];
        for (int32_t harmonic = 1; harmonic <= h; harmonic++) {
            const double e = peaks[winner[harmonic]].Frequency / harmonic;
            // In semitones from the target: a second harmonic at 221 Hz implies 110.5 Hz, about
            // 0.079 above 110.
            estimates[harmonic - 1] = 12.0 * std::log2(e / f);
        }
        // At most eight: an insertion sort in place.
        for (int32_t i = 1; i < h; i++)
            for (int32_t k = i; k > 0 && estimates[k] < estimates[k - 1]; k--)
                std::swap(estimates[k], estimates[k - 1]);
        const double v = estimates[(h + 1) / 2];
        // With 0.30, 0.55 and 0.52 in successive detections, the jump to 0.55 is held back and
        // 0.52 is shown.
        if (std::fabs(v - lastDeviation[s]) < 0.1) shownDeviation[s].store(v, std::memory_order_relaxed);
        lastDeviation[s] = v;
        // Claims last for this frame, as the peak list is rebuilt with cleared marks in the next.
        for (int32_t harmonic = 1; harmonic <= h; harmonic++) peaks[winner[harmonic]].Used = true;
        detected[s].store(true, std::memory_order_relaxed);
    }
}
