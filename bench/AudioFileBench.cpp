#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "testing/YTemporaryFolder.h"

// Our WAV and FLAC readers against libsndfile's sf_readf_float on the same
// files: 60 s of stereo at 44100 Hz as 24-bit WAV and as 16-bit FLAC (both
// FLAC readers decode through libFLAC). Each side reads the whole file into
// fresh float memory per iteration; the files stay in the page cache.

namespace AudioFileBenchDetail {

constexpr int kRate = 44100;
constexpr int64_t kFrames = 60 * int64_t(kRate);

struct Files {
    YTemporaryFolder folder;
    std::string wav, flac;

    Files() {
        std::vector<float> samples(size_t(kFrames * 2));
        uint32_t seed = 5;
        for (int64_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(int32_t(seed)) / 2147483648.0 * 0.05;
            samples[size_t(2 * i)] = float(0.5 * std::sin(2 * M_PI * 440 * double(i) / kRate) + noise);
            samples[size_t(2 * i + 1)] = float(0.4 * std::sin(2 * M_PI * 660 * double(i) / kRate) - noise);
        }
        wav = folder.PathOf("bench.wav");
        flac = folder.PathOf("bench.flac");
        Write(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_24, samples);
        Write(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, samples);
    }

    static void Write(const std::string& path, int format, const std::vector<float>& samples) {
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = kRate;
        info.format = format;
        SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
        if (sound) {
            sf_writef_float(sound, samples.data(), kFrames);
            sf_close(sound);
        }
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void Ours(benchmark::State& state, bool flac) {
    const YString path = YString::FromUtf8(flac ? TheFiles().flac : TheFiles().wav);
    for (auto _ : state) {
        YAudioSampleBuffer buffer;
        YAudioFile::Load(buffer, path);
        if (buffer.GetLength() != kFrames) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.GetChannel(1));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void Libsndfile(benchmark::State& state, bool flac) {
    const std::string& path = flac ? TheFiles().flac : TheFiles().wav;
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
        std::unique_ptr<float[]> samples(new float[size_t(info.frames * info.channels)]);
        if (sf_readf_float(sound, samples.get(), info.frames) != kFrames) state.SkipWithError("short read");
        sf_close(sound);
        benchmark::DoNotOptimize(samples.get());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace AudioFileBenchDetail

using namespace AudioFileBenchDetail;

BENCHMARK_CAPTURE(Ours, WAV24, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, WAV24, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, FLAC16, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, FLAC16, true)->Unit(benchmark::kMillisecond);
