#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFFT.h"
#include "dsp/YSignalWindow.h"
#include "graphics/YBitmap.h"
#include "graphics/YWaveform.h"
#include "gui/graph/YLogBandMapper.h"
#include "runtime/YThread.h"

// The spectrogram of a sample graph: each time position is the Hann-windowed
// FFT of the frames around it on 1024 log bands from 20 Hz to 20 kHz, in dB
// between floor and top, coloured through a five-colour gradient. Bands of
// time positions render in parallel on the global worker pool.
// Threads: Process on one thread at a time (the GUI thread); it blocks until
// every band is done. The tasks only read the settings and the sample.
class YBitmapThreadProcessor {
public:
    class Task final : public YThreadPoolTask {
    public:
        explicit Task(YBitmapThreadProcessor& owner) : processor(&owner) {}
        void Run(YThreadPool&, YThreadPoolWorker&) override { processor->RunTask(*this); }

        YBitmapThreadProcessor* processor;
        const YSampleChannels* source = nullptr;
        double sampleRate = 0;
        YBitmap* target = nullptr;
        int32_t firstColumn = 0, endColumn = 0;
        YFFT fft;
        YSignalWindow window;
        // The frame (N floats) and the bands (1024), kept between renders.
        std::vector<float> frameBuffer;
        std::vector<float> magnitudes;
        YLogBandMapper bandMapper;
    };

    static constexpr int32_t kBandCount = 1024;

    YBitmapThreadProcessor() = default;
    YBitmapThreadProcessor(const YBitmapThreadProcessor&) = delete;
    YBitmapThreadProcessor& operator=(const YBitmapThreadProcessor&) = delete;
    // Waits for nothing: between renders every task is idle.
    ~YBitmapThreadProcessor() = default;

    // Renders the whole bitmap from the first channel. Throws YException
    // "Bitmap is not initialized." for a bitmap without pixels; an empty
    // source or a rate of 0 or below gives a bitmap of colour word 0.
    void Process(const YSampleChannels& source, double sampleRate, YBitmap& bitmap);
    // Renders the task's time positions; the single-thread path is this on
    // a task that spans every position.
    void RunTask(Task& task) noexcept;
    // The FFT size for a rate, within 256..65536; 0 for a rate of 0 or below.
    static int32_t FFTSizeForRate(double sampleRate) noexcept;
    // The palette colour of a normalised level (0 floor, 1 top).
    uint32_t ColourAt(float level) const noexcept;

    bool orientation = false;
    int32_t firstPosition = 0;
    int32_t lastPosition = 2147483647;
    double viewStart = 0.0, viewEnd = 1.0;
    double floor = -140.0, top = 0.0;
    uint32_t palette[5] = {0x00000000u, 0xff143c78u, 0xffbe6e00u, 0xffffbe00u, 0xffffffffu};
    std::vector<std::unique_ptr<Task>> workers;
};
