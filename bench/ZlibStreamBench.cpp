#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

// YZlibStream against zlib called directly on the same 1 MiB of text-like
// data: compressing at level 9 (what the system writes) and level 1 (where
// the stream's own cost shows most), and decompressing. Both sides write into
// the same kind of memory stream, reused between iterations.

namespace ZlibStreamBenchDetail {

constexpr int64_t kDataSize = 1 << 20;
constexpr int kPiece = 4096;

const std::string& SampleData() {
    static const std::string data = [] {
        static const char* const words[] = {"gain ",      "ratio ", "attack ", "release ",        "knee ",
                                            "threshold ", "\n",     "makeup ", "<preset name=\"", "\"/>"};
        std::mt19937 random(1);
        std::string text;
        while (int64_t(text.size()) < kDataSize) {
            if (random() % 6 == 0)
                text += std::to_string(random() % 100000);
            else
                text += words[random() % 10];
        }
        text.resize(size_t(kDataSize));
        return text;
    }();
    return data;
}

// Quality 100 is level 9, quality 11 level 1.
int QualityOf(int level) {
    return level == 9 ? 100 : 1 + 10 * level;
}

void StreamWrite(benchmark::State& state) {
    const std::string& data = SampleData();
    const int level = int(state.range(0));
    YMemoryStream out;
    for (auto _ : state) {
        out.Seek(0, 0);
        YZlibStream zlib;
        zlib.Init(&out, true, QualityOf(level));
        zlib.Write(data.data(), kDataSize);
        zlib.Finish();
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

void DirectWrite(benchmark::State& state) {
    const std::string& data = SampleData();
    const int level = int(state.range(0));
    YMemoryStream out;
    uint8_t buffer[kPiece];
    for (auto _ : state) {
        out.Seek(0, 0);
        z_stream z{};
        deflateInit(&z, level);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(kDataSize);
        int result;
        do {
            z.next_out = buffer;
            z.avail_out = kPiece;
            result = deflate(&z, Z_FINISH);
            out.Write(buffer, kPiece - z.avail_out);
        } while (result != Z_STREAM_END);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

std::string Compressed() {
    const std::string& data = SampleData();
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), 9);
    out.resize(size);
    return out;
}

// Reads into the caller's buffer in chunks of range(0) bytes.
void StreamRead(benchmark::State& state) {
    std::string compressed = Compressed();
    const int64_t piece = state.range(0);
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (auto _ : state) {
        YMemoryStream in(compressed.data(), int64_t(compressed.size()));
        YZlibStream zlib;
        zlib.Init(&in, false, 100);
        int64_t total = 0;
        for (int64_t n; (n = zlib.Read(buffer.data(), piece)) > 0;) total += n;
        if (total != kDataSize) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

// zlib with the whole compressed input at hand (range(1) = 0) or fed in
// chunks of range(1) bytes as the stream feeds it, output in chunks of range(0).
void DirectRead(benchmark::State& state) {
    std::string compressed = Compressed();
    const int64_t piece = state.range(0);
    const int64_t inputPiece = state.range(1);
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(compressed.data());
        z.avail_in = inputPiece > 0 ? 0 : uInt(compressed.size());
        size_t consumed = 0;
        int64_t total = 0;
        int result;
        do {
            if (z.avail_in == 0 && inputPiece > 0) {
                z.next_in = reinterpret_cast<Bytef*>(compressed.data() + consumed);
                z.avail_in = uInt(std::min<size_t>(size_t(inputPiece), compressed.size() - consumed));
                consumed += z.avail_in;
            }
            z.next_out = buffer.data();
            z.avail_out = uInt(piece);
            result = inflate(&z, Z_SYNC_FLUSH);
            total += piece - z.avail_out;
        } while (result == Z_OK);
        inflateEnd(&z);
        if (total != kDataSize) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

} // namespace ZlibStreamBenchDetail

BENCHMARK(ZlibStreamBenchDetail::StreamWrite)->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibStreamBenchDetail::DirectWrite)->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibStreamBenchDetail::StreamRead)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZlibStreamBenchDetail::DirectRead)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({4096, 4096})
    ->Args({65536, 4096})
    ->Unit(benchmark::kMicrosecond);
