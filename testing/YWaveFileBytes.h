#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// Audio file bytes written by hand for the tests of what reads them: any
// chunk, well-formed or not, and RIFF/WAVE around them.
namespace YWaveFileBytes {

struct Bytes {
    std::string data;

    Bytes& Text(const char* text) {
        data.append(text, std::strlen(text));
        return *this;
    }
    Bytes& Raw(const std::string& bytes) {
        data += bytes;
        return *this;
    }
    Bytes& LE(uint64_t value, int count) {
        for (int i = 0; i < count; ++i) data.push_back(char(value >> (8 * i)));
        return *this;
    }
    Bytes& BE(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) data.push_back(char(value >> (8 * i)));
        return *this;
    }
    // A chunk: id, 32-bit length (little- or big-endian), the bytes and a
    // pad byte when the length is odd.
    Bytes& Chunk(const char* id, const std::string& bytes, bool bigEndian = false) {
        Text(id);
        bigEndian ? BE(bytes.size(), 4) : LE(bytes.size(), 4);
        data += bytes;
        if (bytes.size() % 2) data.push_back(0);
        return *this;
    }
};

// The 16 bytes of a "fmt " chunk.
inline std::string Format(int tag, int channels, int rate, int bits) {
    return Bytes()
        .LE(uint64_t(tag), 2)
        .LE(uint64_t(channels), 2)
        .LE(uint64_t(rate), 4)
        .LE(uint64_t(rate * channels * bits / 8), 4)
        .LE(uint64_t(channels * bits / 8), 2)
        .LE(uint64_t(bits), 2)
        .data;
}

// RIFF/WAVE around the chunks.
inline std::string Wave(const std::string& chunks) {
    return Bytes().Text("RIFF").LE(chunks.size() + 4, 4).Text("WAVE").Raw(chunks).data;
}

inline std::string Wave(int tag, int channels, int rate, int bits, const std::string& samples) {
    return Wave(Bytes().Chunk("fmt ", Format(tag, channels, rate, bits)).Chunk("data", samples).data);
}

// Deterministic bytes for sample data.
inline std::string NoiseBytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = char(seed >> 24);
    }
    return bytes;
}

} // namespace YWaveFileBytes
