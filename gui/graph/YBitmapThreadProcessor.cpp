/*
 * Turns the first channel of a sample into a spectrogram bitmap, one FFT frame per time position.
 * Process checks its input, splits the time axis into contiguous ranges, queues one reusable task
 * per range on the global pool and blocks until they are idle. RunTask then takes each position
 * from windowed samples to linear magnitudes, log bands, dB and a 0..1 level, which ColourAt maps
 * to a pixel. The settings are shared by the tasks without a lock, so they must not change while
 * Process runs; buffers and FFT state belong to each task.
 */
#include "gui/graph/YBitmapThreadProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"
#include "kernels/VecFloatArray.h"

int32_t YBitmapThreadProcessor::FFTSizeForRate(double sampleRate) noexcept {
    // A hostile rate must not ask for a huge transform, nor 0 for none.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate)) return 0;
    // The wanted frame length is proportional to the rate: 48000 Hz gives 4096 and 96000 Hz gives
    // 8192.
    const double g = std::rint(0.08533333333333333 * std::min(sampleRate, 1e7));
    int64_t b = int64_t(g);
    if (g >= 3) {
        b = 1;
        while (double(b) < g) b *= 2;
    }
    // Takes the nearer of the two powers of two around g, the smaller on a tie. At 44100 Hz g is
    // 3763, which is 333 from 4096 and 1715 from 2048, so the result is 4096.
    const int64_t n = std::abs(double(b) - g) < std::abs(double(b / 2) - g) ? b : b / 2;
    return int32_t(std::clamp<int64_t>(n, 256, 65536));
}

uint32_t YBitmapThreadProcessor::ColourAt(float level) const noexcept {
    // Times 5, not 4: the top fifth of the range takes the last colour.
    const float u = std::clamp(level * 5.0f, 0.0f, 4.0f);
    // At most 3, so that k + 1 stays inside the palette when u is 4; t is then 255 and the last
    // colour is returned.
    const int32_t k = std::min(int32_t(u), 3);
    const int32_t t = int32_t(std::lround((u - float(k)) * 255.0f));
    const uint32_t lower = palette[k], upper = palette[k + 1];
    // The ends return palette words unchanged. The blend below has weights that sum to 255 but
    // divides by 256, so two channels of 255 would come out as 254.
    if (t >= 255) return upper;
    if (t <= 0) return lower;
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (lower >> shift) & 0xFF, b = (upper >> shift) & 0xFF;
        out |= ((b * uint32_t(t) + a * uint32_t(255 - t)) / 256) << shift;
    }
    return out;
}

void YBitmapThreadProcessor::Process(const YSampleChannels& source, double sampleRate, YBitmap& bitmap) {
    if (!bitmap.GetPixels() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) {
        throw YException(YString(), YString::FromUtf8("Bitmap is not initialized."), 0);
    }
    if (source.length <= 0 || source.channelCount <= 0 || !source.channels || !source.channels[0] ||
        FFTSizeForRate(sampleRate) == 0) {
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        return;
    }
    const int32_t total = orientation ? bitmap.GetHeight() : bitmap.GetWidth();
    YThreadPool& pool = YGlobalRegistry::Get().GetWorkerPool(0);
    // Every render: a pool without threads would never run the tasks.
    if (pool.GetWorkerCount() <= 0) pool.SetWorkerCount(-1);
    // Created once and kept, so later renders reuse the buffers. There is at least one task, even
    // where the hardware count is reported as 0.
    if (workers.empty()) {
        const int32_t hardware = int32_t(std::thread::hardware_concurrency());
        const int32_t count = std::max(hardware, 2) - 1;
        for (int32_t i = 0; i < count; ++i) workers.push_back(std::make_unique<Task>(*this));
    }
    // No more tasks than time positions, so no range is empty.
    const int32_t k = std::min(int32_t(workers.size()), total);
    if (k <= 0) return;
    for (int32_t i = 0; i < k; ++i) {
        Task& task = *workers[size_t(i)];
        task.source = &source;
        task.sampleRate = sampleRate;
        task.target = &bitmap;
        // Each end is the next task's start, so nothing is skipped or drawn twice: 10 positions
        // over 3 tasks give 0..3, 3..6 and 6..10. The product is 64-bit so that it cannot
        // overflow.
        task.firstColumn = int32_t(int64_t(i) * total / k);
        task.endColumn = int32_t(int64_t(i + 1) * total / k);
        pool.AddTask(&task, 0, false);
    }
    // The tasks hold pointers to the caller's source and bitmap, so all must finish before
    // returning.
    for (int32_t i = 0; i < k; ++i) workers[size_t(i)]->WaitUntilIdle();
}

void YBitmapThreadProcessor::RunTask(Task& task) noexcept {
    YBitmap& bitmap = *task.target;
    const YSampleChannels& source = *task.source;
    const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const int32_t pixelsAlong = orientation ? width : height;
    const int32_t times = orientation ? height : width;
    const int32_t n = FFTSizeForRate(task.sampleRate);
    if (n == 0 || source.length <= 0) return;
    const int32_t half = n / 2;
    try {
        task.bandMapper.Setup(n, kBandCount, task.sampleRate, 20.0, 20000.0);
        task.window.Update(n, YSignalWindow::kHann, false);
        task.fft.SetSize(n);
        // On the heap: a 64k-point frame would not fit a worker's stack.
        task.frameBuffer.resize(size_t(n));
        // One buffer for two arrays: n/2 linear bins, then the log bands.
        task.magnitudes.resize(size_t(half + kBandCount));
    } catch (...) {
        // An exception may not leave this noexcept function; the task ends with its positions
        // undrawn.
        return;
    }
    // The range is at least 1 dB wide, which keeps scale finite when top is at or below floor.
    const double a = floor, z = std::max(floor + 1.0, top);
    // The dB limits as amplitudes: -140 becomes 1e-7 and 0 becomes 1.
    const float lo = float(std::exp(a * 0.11512925464970228)), hi = float(std::exp(z * 0.11512925464970228));
    const float scale = float(1.0 / (z - a));
    float* frame = task.frameBuffer.data();
    float* magnitudes = task.magnitudes.data();
    float* bands = magnitudes + half;
    const float* window = task.window.values.Data();
    const float* samples = source.channels[0];
    const float inverseSum = task.window.windowSum != 0 ? 1.0f / task.window.windowSum : 1.0f;
    const double span = double(lastPosition) - double(firstPosition);
    // One time position has no spacing: it shows the first position.
    const double step = times > 1 ? span / double(times - 1) : 0.0;

    for (int32_t c = task.firstColumn; c < task.endColumn; ++c) {
        std::fill(frame, frame + n, 0.0f);
        const int64_t centre = int64_t(firstPosition) + int64_t(std::rint(double(c) * step));
        // Places the sample at centre on frame index n/2. With n = 4096 and centre 0, samples from
        // 0 go to index 2048 onwards and the part before stays zero. A centre far past the end
        // gives a count of 0 or less, hence a silent frame at floor level.
        const int64_t frameStart = std::max<int64_t>(half - centre, 0);
        const int64_t sampleStart = std::max<int64_t>(centre - half, 0);
        const int64_t sampleEnd = std::min<int64_t>(source.length, centre + half - 1);
        const int64_t count = std::min(sampleEnd - sampleStart, int64_t(n) - frameStart);
        if (count > 0) std::memcpy(frame + frameStart, samples + sampleStart, size_t(count) * sizeof(float));
        for (int32_t i = 0; i < n; ++i) frame[i] *= window[i];
        task.fft.Forward(frame, frame);
        // Element 1 holds the value at N/2, not bin 0's imaginary part.
        magnitudes[0] = std::abs(frame[0]);
        for (int32_t k = 1; k < half; ++k) magnitudes[k] = std::hypot(frame[2 * k], frame[2 * k + 1]);
        if (std::abs(inverseSum - 1.0f) >= 1e-10f) {
            for (int32_t k = 0; k < half; ++k) magnitudes[k] *= inverseSum;
        }
        task.bandMapper.Map(magnitudes, bands);
        VecClamp(bands, bands, kBandCount, lo, hi);
        // Amplitude to dB, then to a level: with floor -140 and top 0, -70 dB becomes 0.5. The
        // lower bound keeps the logarithm finite.
        for (int32_t i = 0; i < kBandCount; ++i)
            bands[i] = std::log(std::max(bands[i], 1e-15f)) * 8.68588924407959f;
        VecAddThenScale(bands, bands, kBandCount, float(-a), scale);

        for (int32_t j = 0; j < pixelsAlong; ++j) {
            // Pixel to fractional band: with the full view on 200 pixels, j = 1 gives 5.12, a mix
            // of bands 5 and 6.
            float pos = float((viewEnd - viewStart) * 1024.0 * j * (1.0 / pixelsAlong) + viewStart * 1024.0);
            pos = std::clamp(pos, 0.0f, 1023.0f);
            const int32_t i = int32_t(pos);
            const float f = pos - float(i);
            const float v =
                i >= kBandCount - 1 ? bands[kBandCount - 1] : (bands[i + 1] - bands[i]) * f + bands[i];
            const uint32_t colour = ColourAt(v);
            if (orientation) {
                // Time runs upwards from the bottom row here, and left to right in the other case.
                bitmap.At(j, height - 1 - c) = colour;
            } else {
                bitmap.At(c, height - 1 - j) = colour;
            }
        }
    }
}
