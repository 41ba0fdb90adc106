#pragma once
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "testing/YWaveFileBytes.h"

// Audio file fixtures for the reader tests: the byte writer of
// testing/YWaveFileBytes.h, which can build any header, well-formed or not,
// and libsndfile as the reference reader and writer.
namespace AudioFileFixtures {

using namespace YWaveFileBytes;

// Finite doubles or floats within +-1 as sample bytes of the width.
inline std::string FloatBytes(size_t samples, int bits, uint32_t seed) {
    Bytes out;
    for (size_t i = 0; i < samples; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double v = double(int32_t(seed)) / 2147483648.0;
        if (bits == 32) {
            const float f = float(v);
            uint32_t word;
            std::memcpy(&word, &f, 4);
            out.LE(word, 4);
        } else {
            uint64_t word;
            std::memcpy(&word, &v, 8);
            out.LE(word, 8);
        }
    }
    return out.data;
}

// libsndfile's reading of the bytes: interleaved floats (normalised), the
// channel count and rate; an empty result when libsndfile refuses them.
struct Reference {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

struct VirtualFile {
    const std::string* bytes;
    sf_count_t position = 0;
};

inline Reference ReadWithSndfile(const std::string& bytes) {
    VirtualFile file{&bytes};
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* f) -> sf_count_t {
        return sf_count_t(static_cast<VirtualFile*>(f)->bytes->size());
    };
    io.seek = [](sf_count_t offset, int whence, void* f) -> sf_count_t {
        VirtualFile& v = *static_cast<VirtualFile*>(f);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? v.position
                                                     : sf_count_t(v.bytes->size());
        v.position = base + offset;
        return v.position;
    };
    io.read = [](void* out, sf_count_t count, void* f) -> sf_count_t {
        VirtualFile& v = *static_cast<VirtualFile*>(f);
        const sf_count_t left = std::max<sf_count_t>(sf_count_t(v.bytes->size()) - v.position, 0);
        const sf_count_t n = std::min(count, left);
        std::memcpy(out, v.bytes->data() + v.position, size_t(n));
        v.position += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* f) -> sf_count_t { return static_cast<VirtualFile*>(f)->position; };
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    Reference reference;
    if (!sound) return reference;
    reference.channels = info.channels;
    reference.rate = info.samplerate;
    reference.samples.resize(size_t(info.frames * info.channels));
    reference.samples.resize(
        size_t(sf_readf_float(sound, reference.samples.data(), info.frames) * info.channels));
    sf_close(sound);
    return reference;
}

// Writes interleaved floats to a file in libsndfile's format; false when it refuses.
inline bool WriteWithSndfile(const std::string& path, int format, int channels, int rate,
                             const std::vector<float>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound) return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool written = sf_writef_float(sound, samples.data(), frames) == frames;
    sf_close(sound);
    return written;
}

// A sine of the frequency on every channel, 0.5 full scale.
inline std::vector<float> Sine(int channels, int rate, int64_t frames, double frequency) {
    std::vector<float> samples(size_t(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i * channels + c)] =
                float(0.5 * std::sin(2 * M_PI * frequency * double(i) / rate));
    return samples;
}

// Whether a command-line tool is on the path.
inline bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A memory stream over a copy of the bytes.
struct ByteStream {
    explicit ByteStream(const std::string& bytes)
        : bytes(bytes), stream(this->bytes.data(), int64_t(this->bytes.size())) {}
    std::string bytes;
    YMemoryStream stream;
};

} // namespace AudioFileFixtures
