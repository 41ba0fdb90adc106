/*
 * Times loading whole audio files from disk into memory. The reader comparisons share one pair of
 * generated files, made on first use and kept until the process ends, and a boolean picks the WAV
 * or the FLAC one. The chunk benchmark writes its own file and checks that the samples and every
 * chunk came through. File creation happens before the timed loops, and a result of the wrong
 * length turns the run into an error.
 */
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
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
// ManyChunks: the load of a file of 4 MB of small custom chunks.

namespace AudioFileBenchDetail {

constexpr int kRate = 44100;
// 2,646,000 frames. The cast makes the product 64-bit, to match the frame counts it is compared
// with.
constexpr int64_t kFrames = 60 * int64_t(kRate);

struct Files {
    // Declared first, so the folder is destroyed after the path strings that point into it.
    YTemporaryFolder folder;
    std::string wav, flac;

    Files() {
        std::vector<float> samples(size_t(kFrames * 2));
        uint32_t seed = 5;
        for (int64_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Reading the state as signed gives a value from -1 up to 1, scaled to 0.05. Starting
            // from seed 5 the first noise value is about 0.024.
            const double noise = double(int32_t(seed)) / 2147483648.0 * 0.05;
            // Samples are interleaved. The noise is added on the left and subtracted on the right,
            // so the channels differ, and the peak stays at or below 0.55, clear of clipping.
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
            // The count is in frames, so this writes twice as many floats as kFrames.
            sf_writef_float(sound, samples.data(), kFrames);
            sf_close(sound);
        }
    }
};

Files& TheFiles() {
    // A function-local static is built on the first call only. Both readers call this ahead of
    // their loops, which keeps generating the files out of the timing.
    static Files files;
    return files;
}

void Ours(benchmark::State& state, bool flac) {
    const YString path = YString::FromUtf8(flac ? TheFiles().flac : TheFiles().wav);
    for (auto _ : state) {
        // A new buffer per iteration means each load starts from nothing, and freeing the buffer
        // is timed as well.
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
        // libsndfile wants the format field zero when opening a file for reading, hence the reset
        // on each pass.
        SF_INFO info{};
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
        // Plain new float[] leaves the memory uninitialised, so the library is not charged for
        // zeroing a buffer it is about to fill.
        std::unique_ptr<float[]> samples(new float[size_t(info.frames * info.channels)]);
        if (sf_readf_float(sound, samples.get(), info.frames) != kFrames) state.SkipWithError("short read");
        sf_close(sound);
        benchmark::DoNotOptimize(samples.get());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// A WAV file whose samples sit after 400,000 two-byte private chunks (4 MB):
// both passes of the load walk every chunk, and the chunk pass keeps them.
std::string ManyChunksFile(YTemporaryFolder& folder) {
    constexpr int kChunks = 400000;
    std::string chunks;
    // Each private chunk takes 10 bytes: four of id, four of length and two of payload.
    chunks.reserve(size_t(kChunks) * 10 + 200);
    const auto add = [&](const char* id, const std::string& bytes) {
        const uint32_t length = uint32_t(bytes.size());
        chunks.append(id, 4);
        // RIFF lengths are little-endian, so a length of 2 is written as 02 00 00 00. All payloads
        // here have even sizes; an odd one would need a pad byte after it.
        for (int i = 0; i < 4; ++i) chunks.push_back(char(length >> (8 * i)));
        chunks += bytes;
    };
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end at the first of them.
    add("fmt ", std::string("\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 16));
    for (int i = 0; i < kChunks; ++i) add("priv", std::string(2, char(i)));
    add("data", std::string(2000, '\x10'));
    std::string file = "RIFF" + std::string(4, '\0') + "WAVE" + chunks;
    const std::string path = folder.PathOf("chunks.wav");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    return path;
}

void ManyChunks(benchmark::State& state) {
    YTemporaryFolder folder;
    const YString path = YString::FromUtf8(ManyChunksFile(folder));
    for (auto _ : state) {
        YAudioSampleBuffer buffer;
        YAudioFile::Load(buffer, path);
        // The 2000 data bytes must come back as 1000 frames, two bytes each, along with all
        // 400,000 private chunks.
        if (buffer.GetLength() != 1000 || !buffer.GetCustomChunks() ||
            buffer.GetCustomChunks()->chunks.size() != 400000)
            state.SkipWithError("chunks lost");
    }
    // Items here are chunks, not frames, so the rate does not compare with the reader benchmarks.
    state.SetItemsProcessed(state.iterations() * 400000);
}

} // namespace AudioFileBenchDetail

using namespace AudioFileBenchDetail;

BENCHMARK_CAPTURE(Ours, WAV24, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, WAV24, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, FLAC16, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, FLAC16, true)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyChunks)->Unit(benchmark::kMillisecond);
