/*
 * Measures both directions of the Base64 conversion on reproducible pseudo-random bytes at two
 * sizes. Each benchmark prepares its input ahead of the loop, so the timing covers the conversion
 * and the result object it fills.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"

// Base64 text of binary values: encoding a stream and a block value's text,
// decoding a text into a memory stream. Throughput in input bytes.

namespace Base64BenchDetail {

// A fixed start value gives the same bytes on every run. The top byte of the state is used because
// the low bits of such a generator repeat quickly; the first byte is 60.
std::vector<uint8_t> Bytes(int64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    uint32_t state = 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return bytes;
}

void Base64EncodeFromStream(benchmark::State& state) {
    std::vector<uint8_t> bytes = Bytes(state.range(0));
    YMemoryStream source(bytes.data(), int64_t(bytes.size()));
    for (auto _ : state) {
        YString text = Base64EncodeStream(source, true, true);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Base64EncodeBlockValue(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Bytes(state.range(0));
    YVariant value;
    value.SetBuffer(bytes.data(), int64_t(bytes.size()), false);
    for (auto _ : state) {
        // The value is set once above, so each pass times producing the text again from the stored
        // bytes.
        YString text = value.GetString();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Base64Decode(benchmark::State& state) {
    std::vector<uint8_t> bytes = Bytes(state.range(0));
    YMemoryStream source(bytes.data(), int64_t(bytes.size()));
    const YString text = Base64EncodeStream(source, false, true);
    for (auto _ : state) {
        // A new stream per pass, so decoded data does not build up across iterations.
        YMemoryStream output;
        benchmark::DoNotOptimize(Base64DecodeText(output, text, true));
    }
    // Counts the decoded binary bytes, not the characters of the text, so the rate can be set
    // beside the encoders'.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace Base64BenchDetail

BENCHMARK(Base64BenchDetail::Base64EncodeFromStream)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64BenchDetail::Base64EncodeBlockValue)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64BenchDetail::Base64Decode)->Arg(1 << 10)->Arg(1 << 20);
