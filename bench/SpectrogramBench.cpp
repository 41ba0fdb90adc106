// A 10 s, 48 kHz sweep drawn as an 800x300 spectrogram by one task on the
// calling thread and by four tasks on the global worker pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/graph/YBitmapThreadProcessor.h"

namespace SpectrogramBenchDetail {

struct Sweep {
    std::vector<float> samples = std::vector<float>(480000);
    const float* channel = samples.data();
    YSampleChannels view{&channel, int32_t(samples.size()), 1};
    Sweep() {
        for (size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / 48000.0;
            samples[i] = float(0.5 * std::sin(2 * M_PI * (50.0 * t + 1000.0 * t * t)));
        }
    }
};

void BM_Spectrogram(benchmark::State& state) {
    const int32_t taskCount = int32_t(state.range(0));
    Sweep sweep;
    YBitmapThreadProcessor processor;
    processor.lastPosition = sweep.view.length - 1;
    YBitmap picture(800, 300);
    if (taskCount == 1) {
        YBitmapThreadProcessor::Task task(processor);
        task.source = &sweep.view;
        task.sampleRate = 48000;
        task.target = &picture;
        task.endColumn = 800;
        for (auto _ : state) {
            processor.RunTask(task);
            benchmark::DoNotOptimize(picture.GetPixels());
        }
        return;
    }
    // A worker list set up front is kept by Process.
    for (int32_t i = 0; i < taskCount; ++i) {
        processor.workers.push_back(std::make_unique<YBitmapThreadProcessor::Task>(processor));
    }
    for (auto _ : state) {
        processor.Process(sweep.view, 48000, picture);
        benchmark::DoNotOptimize(picture.GetPixels());
    }
}
BENCHMARK(BM_Spectrogram)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace SpectrogramBenchDetail
