#include "kernels/ScrambleBytes.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

// Bytes per second of the byte scrambler in its two builds (AVX-512
// processors run the SSE2 build), at 256 bytes, 4 KiB and 64 KiB.

namespace ScrambleBytesBenchDetail {

constexpr std::array kBuilds = {&YKernels::Sse2::ScrambleBytes, &YKernels::Avx2::ScrambleBytes};

void Scramble(benchmark::State& state, int b) {
    RunInKernelBuild(state, kKernelBuilds[b], [&] {
        const int length = int(state.range(0));
        std::vector<uint8_t> bytes(length);
        for (int i = 0; i < length; ++i) bytes[i] = uint8_t(i * 7);
        uint8_t key = kScrambleInitialKey;
        for (auto _ : state) {
            kBuilds[b](bytes.data(), length, key);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * int64_t(length));
    });
}

// Size by size, the two builds one after the other, so that one run
// measures them back to back.
const bool registered = [] {
    for (int length : {256, 4096, 65536})
        for (int b = 0; b < 2; ++b)
            benchmark::RegisterBenchmark(
                (std::string("ScrambleBytes/") + KernelBuildTag(kKernelBuilds[b])).c_str(), Scramble, b)
                ->Arg(length);
    return true;
}();

} // namespace ScrambleBytesBenchDetail
