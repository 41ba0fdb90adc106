/*
 * Turns loaded audio into generator data: a custom waveform table, or the harmonics of one
 * averaged period. The analysis runs a pitch tracker over a stretch of the sample, cuts periods at
 * rising level crossings near the detected length, resamples each to the table size and sums them.
 * The normalised sum goes to the caller's buffer and then to the harmonic analysis. Each return
 * sets flag and status together under the generator's lock.
 */
#include "media/YGeneratorSample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YValueText.h"
#include "dsp/YPitchDetector.h"
#include "media/YAudioSampleBuffer.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YLock.h"

namespace YGeneratorSampleDetail {

constexpr int32_t kTableSize = YGeneratorSample::kTableSize;

// The pitch tracker's frame size: about 4096 samples at 48000 Hz, as a
// power of two (the nearer one, ties to the smaller).
int32_t FrameSizeFor(double rate) {
    const int64_t f = std::llround(4096.0 / 48000.0 * rate);
    int64_t g = f;
    if (f >= 3) {
        g = 1;
        while (g < f) g *= 2;
    }
    // At 44100 Hz f is 3763 and g has climbed to 4096, which is 333 away while 2048 is 1715 away,
    // so 4096 wins. f = 3 lies midway between 2 and 4 and gives 2.
    return int32_t(std::abs(double(g - f)) < std::abs(double(g / 2 - f)) ? g : g / 2);
}

void Finish(YSignalGenerator& generator, bool available, const YString& status) {
    YScopedLock hold(generator.GetLock());
    generator.sampleAnalysis.available = available;
    generator.sampleAnalysis.analyzerStatus = status;
}

} // namespace YGeneratorSampleDetail

void YGeneratorSample::StretchPeriodLinear(float* p, int32_t n) {
    if (n == kTableSize || n <= 0) return;
    if (n == 1) {
        std::fill(p + 1, p + kTableSize, p[0]);
        return;
    }
    // Ends map onto ends: point 0 keeps p[0] and point 8191 takes p[n - 1]. With n = 4096, a is
    // about 0.49994, so point 2 lies 0.99988 of the way from p[0] to p[1].
    const double a = double(n - 1) * (1.0 / 8191.0);
    auto at = [&](int32_t i) {
        const double x = i * a;
        const int32_t k = int32_t(x);
        return float(double(p[k]) + (double(p[k + 1]) - double(p[k])) * (x - k));
    };
    if (n < kTableSize) {
        // Downwards, so that every source (k <= i) is still unread.
        p[kTableSize - 1] = p[n - 1];
        for (int32_t i = kTableSize - 2; i >= 1; --i) p[i] = at(i);
    } else {
        // Here a is above 1, so k >= i and an upward pass reads only samples not yet overwritten;
        // p[n - 1] lies beyond the table and survives until the last line.
        for (int32_t i = 1; i <= kTableSize - 2; ++i) p[i] = at(i);
        p[kTableSize - 1] = p[n - 1];
    }
}

void YGeneratorSample::ResamplePeriodCubic(const float* s, int32_t n, float* d, double step) {
    for (int32_t i = 0; i < kTableSize; ++i) {
        // The period is cyclic; reducing first is exact and keeps k in range.
        double x = std::fmod(i * step, double(n));
        // The negated test also catches NaN, which could not be turned into an index.
        if (!(x >= 0)) x = 0;
        const int64_t k = int64_t(x);
        const double t = x - double(k);
        const double y0 = s[k % n], y1 = s[(k + 1) % n], ym = s[(k + n - 1) % n], y2 = s[(k + 2) % n];
        d[i] = float(y0 + t * (0.5 * (y1 - ym) + t * (ym - 2.5 * y0 + 2 * y1 - 0.5 * y2 +
                                                      t * (1.5 * (y0 - y1) + 0.5 * (y2 - ym)))));
    }
}

void YGeneratorSample::LoadCustomSample(YSignalGenerator& generator, YAudioSampleBuffer& sample) {
    if (sample.GetLength() < 1 || sample.GetChannelCount() < 1)
        ThrowYException(YString::Static("The specified sample is empty."));
    sample.Resample(kTableSize, true, false);
    std::vector<float> table(sample.GetChannel(0), sample.GetChannel(0) + kTableSize);
    float peak = 0;
    for (float v : table) peak = std::max(peak, std::abs(v));
    // Loud samples come down to full scale; quiet ones keep their level.
    if (peak > 1)
        for (float& v : table) v *= 1 / peak;
    generator.SetCustomSample(table.data());
}

void YGeneratorSample::AnalyzeSample(YSignalGenerator& generator, const YAudioSampleBuffer& sample,
                                     YAudioSampleBuffer& periodOut) {
    using namespace YGeneratorSampleDetail;
    const int64_t count = sample.GetChannelCount() > 0 ? sample.GetLength() : 0;
    if (count < kTableSize) {
        Finish(generator, false, YString::Static("Sample was not loaded or is too short."));
        return;
    }
    // Samples of 8192 to 16383 frames and positions below 0 start at the first frame.
    const double position =
        std::isfinite(generator.sampleAnalysis.position) ? generator.sampleAnalysis.position : 0.0;
    // Clamping as double comes before the cast, because a huge position would not fit int64_t.
    // With 100000 frames, position 0.95 asks for 95000 but gets 83616, which leaves two table
    // lengths to read.
    const int64_t s = std::max<int64_t>(
        0, std::min<int64_t>(count - 2 * kTableSize,
                             int64_t(std::clamp(double(count) * position, -1.0, double(count)))));
    const float* x = sample.GetChannel(0) + s;
    const int64_t r = count - s;
    const double rate = sample.sampleRate;

    YPitchTracker tracker;
    tracker.overlap = 0.5;
    tracker.detector.minFrequency = 20;
    if (rate >= 1 && rate <= 1e7) {
        tracker.frameSize = FrameSizeFor(rate);
        tracker.Setup(rate);
    }
    const int64_t n = tracker.frameSize > 0 ? std::min<int64_t>(std::llround(rate), r) : 0;
    // Up to one second is tracked, but at least 8192 samples, which r always covers here. A long
    // sample at 96000 Hz is fed as 65536 and then 30464 samples.
    const int64_t fed = std::min<int64_t>(std::max<int64_t>(n, kTableSize), r);
    for (int64_t at = 0; at < fed; at += 65536)
        tracker.Process(x + at, int32_t(std::min<int64_t>(65536, fed - at)));
    const double frequency = tracker.detector.pitch;
    if (!(frequency > 10)) {
        Finish(generator, false, YString::Static("Unable to detect the sample pitch."));
        return;
    }

    const double h = rate / frequency;
    const int64_t P = std::min<int64_t>(int64_t(h), kTableSize);
    int64_t m = 1;
    while (m < r && !(x[m - 1] < 0 && x[m] >= 0)) ++m;
    const float level = m < r ? x[m] : 0.0f;
    std::vector<float> accumulator(kTableSize, 0.0f);
    // A late crossing makes a period longer than the table: sized to the data.
    std::vector<float> period(kTableSize, 0.0f);
    double weight = generator.sampleAnalysis.averaging;
    int64_t periods = 0, last = 0;
    const int32_t detectionMode = generator.sampleAnalysis.detectionMode;
    // A fractional averaging adds a partly weighted last period: 2.5 gives weights 1, 1 and 0.5,
    // and a remainder of 0.1 or less adds nothing. The loop also ends when the data runs out.
    while (weight > 0.1) {
        if (m + P - 1 >= r) {
            last = P - 2;
            break;
        }
        int64_t length = -1;
        // From j = 3 on, so that the first look back stays inside and a period holds a sample.
        for (int64_t j = std::max<int64_t>(P, 3);; ++j) {
            if (m + j - 2 >= r - 1) {
                last = j - 2;
                break;
            }
            // The first length tried is two below P, so a period slightly shorter than detected is
            // still found. For 440 Hz at 44100 Hz, h is 100.2 and P is 100, so the search starts
            // at length 98.
            if (x[m + j - 3] < level && x[m + j - 2] >= level) {
                length = j - 2;
                break;
            }
        }
        if (length < 0) break;
        if (length > int64_t(period.size())) period.resize(size_t(length));
        if (detectionMode == 0) {
            std::copy(x + m, x + m + length, period.begin());
            StretchPeriodLinear(period.data(), int32_t(length));
        } else if (detectionMode == 1) {
            const double step = double(float(length) + level - 1.0f) * (1.0 / 8191.0);
            ResamplePeriodCubic(x + m, int32_t(length), period.data(), step);
        } else if (detectionMode == 2) {
            // This mode spans the detected h samples, not the whole-numbered length. With h =
            // 100.2 and length 100, the last point lies at 100.2 and wraps to 0.2.
            ResamplePeriodCubic(x + m, int32_t(length), period.data(), h / 8191.0);
        }
        const float scale = weight >= 1 ? 1.0f : float(weight);
        for (int32_t i = 0; i < kTableSize; ++i) accumulator[size_t(i)] += period[size_t(i)] * scale;
        m += length;
        ++periods;
        weight -= 1;
        last = length;
    }
    float peak = 0;
    for (float v : accumulator) peak = std::max(peak, std::abs(v));
    // Scaling the sum to a peak of 1 makes a division by the number of periods unnecessary; a
    // nearly silent sum stays as it is.
    if (peak > 0.0001f)
        for (float& v : accumulator) v *= 1 / peak;
    periodOut.Setup(1, rate, kTableSize, false);
    std::copy(accumulator.begin(), accumulator.end(), periodOut.GetChannel(0));
    generator.AnalyzeToHarmonics(accumulator.data(), generator.sampleAnalysis.magnitudes,
                                 generator.sampleAnalysis.phases);

    YFormatter status{
        YString::Static("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a "
                        "period {1} samples ({2}), analyzed {3}")};
    status.AddReal(frequency)
        .AddInt(last)
        .AddText(FormatTimeValue(double(last) / rate))
        .AddText(FormatTimeValue(double(last) * double(periods) / rate))
        .AddText(FormatFrequencyAsNoteCents(frequency));
    Finish(generator, true, status.GetResult());
}
