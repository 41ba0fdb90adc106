// Cost of the multiband crossovers per stereo frame at 48 kHz, for 64- and
// 512-sample blocks. The analog split (4 bands, 24 dB/oct, as the product
// runs it) is measured against a naive per-sample biquad loop over the same
// sections in the same order, once on noise and once on the silence that
// follows a loud burst (denormals would show there), channel by channel and
// with the two channels as a pair, band by band and all bands at once. One linear-phase band
// stream (the 48 kHz kernel: 2048 taps, FFT size 4096) through Convolve is
// measured against a direct FIR over the same taps and against a plain FFTW
// overlap-add loop written here. Every row flushes denormals as the host
// block entry does around each block.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Ipp.h"
#include "plugin/multiband/YMultibandCrossover.h"

namespace MultibandCrossoverBenchDetail {

constexpr int32_t kChannels = 2;
// Four bands take the three edges that ProductSettings fills. The naive row also relies on this
// count: its prefixes are laid out for bands 2 and 3 only, so a different number of bands needs
// new chains there.
constexpr int32_t kBands = 4;
// Samples of input the runs cycle through.
constexpr int32_t kLength = 1 << 15;

// The fixed seed gives every row the same samples. The 4096 extra values let a block that starts
// just below kLength read past it without leaving the buffer, which matters only for block sizes
// that do not divide kLength; 64 and 512 do.
std::vector<float> Noise(float level) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-level, level);
    std::vector<float> values(std::size_t(kLength) + 4096);
    for (float& v : values) v = value(random);
    return values;
}

// The rate divides the frames by the elapsed time and the inversion turns that into seconds per
// frame: 1000 iterations of 64 samples in 0.64 ms give 10 ns. The block counts once however many
// channels a row runs, so the split rows show the cost of a stereo frame and the convolution rows
// that of one stream.
void Count(benchmark::State& state, int32_t block) {
    state.counters["time/frame"] = benchmark::Counter(
        double(state.iterations()) * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

YCrossoverSettings ProductSettings(int32_t block) {
    YCrossoverSettings s;
    s.type = kCrossoverAnalog;
    s.slope = 3;
    s.bandCount = kBands;
    s.maxBlockSize = block;
    // Edges are stored as base-10 logarithms in ascending order, so 1000 becomes 3 and 120 about
    // 2.079.
    s.edges[0] = std::log10(120.0);
    s.edges[1] = std::log10(1000.0);
    s.edges[2] = std::log10(6000.0);
    return s;
}

// Feeds a second of loud noise first when burst is set, then silence.
void Prime(YMultibandCrossover& crossover, std::vector<float>& out, int32_t block, bool burst) {
    if (!burst) return;
    const std::vector<float> loud = Noise(1.0f);
    // Only whole blocks are fed: 64 gives 750 of them, 512 gives 93, or 47616 samples. Each band
    // overwrites the start of out, since only the filter states left behind matter. The pair and
    // all-bands rows start from these same states.
    for (int32_t at = 0; at + block <= 48000; at += block)
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t b = 0; b < kBands; ++b)
                crossover.analog.ProcessBand(crossover.analogStates[c], b, loud.data() + at % kLength,
                                             out.data(), block);
}

// Arguments: block, silence after a burst (0 or 1).
void BenchAnalogSplit(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    const bool burst = state.range(1) != 0;
    YMultibandCrossover crossover;
    crossover.Build(ProductSettings(block), true);
    // One block per band. The second channel overwrites the first one's output, which is never
    // read back.
    std::vector<float> out(std::size_t(block) * kBands);
    Prime(crossover, out, block, burst);
    const std::vector<float> input =
        burst ? std::vector<float>(std::size_t(kLength) + 4096, 0.0f) : Noise(0.5f);
    int32_t at = 0;
    // Declared after the set-up and before the loop, so that it stays in force for every timed
    // iteration.
    FlushDenormalsScope flush;
    for (auto _ : state) {
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t b = 0; b < kBands; ++b)
                crossover.analog.ProcessBand(crossover.analogStates[c], b, input.data() + at,
                                             out.data() + std::size_t(b) * block, block);
        benchmark::DoNotOptimize(out.data());
        // The read position moves on by a block and wraps at kLength, so 512-sample blocks repeat
        // after 64 iterations.
        at = (at + block) % kLength;
    }
    Count(state, block);
}

// The same split with the two channels as a pair, as the module runs a
// stereo bus: both channels through the filters in one pass.
void BenchAnalogSplitPair(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    const bool burst = state.range(1) != 0;
    YMultibandCrossover crossover;
    crossover.Build(ProductSettings(block), true);
    // Unlike the channel-by-channel row, both channels are written in one call and need room of
    // their own: blocks 0 to 3 take the first channel's bands, blocks 4 to 7 the second's.
    std::vector<float> out(std::size_t(block) * kBands * kChannels);
    Prime(crossover, out, block, burst);
    const std::vector<float> input =
        burst ? std::vector<float>(std::size_t(kLength) + 4096, 0.0f) : Noise(0.5f);
    int32_t at = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        for (int32_t b = 0; b < kBands; ++b)
            crossover.analog.ProcessBandPair(
                crossover.analogStates[0], crossover.analogStates[1], b, input.data() + at, input.data() + at,
                out.data() + std::size_t(b) * block, out.data() + std::size_t(kBands + b) * block, block);
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    Count(state, block);
}

// Every band of the pair at once, as the module splits a stereo bus: the
// bands' filters side by side in one pass.
void BenchAnalogSplitBands(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    const bool burst = state.range(1) != 0;
    YMultibandCrossover crossover;
    crossover.Build(ProductSettings(block), true);
    std::vector<float> out(std::size_t(block) * kBands * kChannels);
    Prime(crossover, out, block, burst);
    const std::vector<float> input =
        burst ? std::vector<float>(std::size_t(kLength) + 4096, 0.0f) : Noise(0.5f);
    float* bands[2 * kBands];
    // Eight consecutive blocks of out; with a block of 64, bands[5] starts at sample 320. The
    // pointers are taken once, so out must not be resized after this.
    for (int32_t k = 0; k < 2 * kBands; ++k) bands[k] = out.data() + std::size_t(k) * block;
    int32_t at = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        // A false result ends the row with an error and no time/frame counter, so that a figure
        // from some other path cannot pass for the side-by-side one.
        if (!crossover.analog.ProcessBandsPair(crossover.analogStates[0], crossover.analogStates[1],
                                               input.data() + at, input.data() + at, bands, block)) {
            state.SkipWithError("the bands did not run side by side");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    Count(state, block);
}

// One section after another for each sample, with the crossover's sections.
struct NaiveChain {
    // The pointers refer to sections inside the crossover, which must outlive the chain and must
    // not be rebuilt while it is in use.
    std::vector<YBiquad*> sections;
    std::vector<YBiquadState> states;

    // Appends to what is already there. Adding the same chain twice repeats its section pointers
    // but gives each pass its own state, so the signal is truly filtered twice.
    void Add(YBiquadChain& chain) {
        for (int32_t i = 0; i < chain.count; ++i) sections.push_back(&chain.sections[i]);
        states.resize(sections.size());
    }

    // Each input sample is read before the output at the same index is written, so in and out may
    // be the same buffer; the split below uses this for its scratch. Values stay in double between
    // sections and are rounded to float once, at the end.
    void Run(const float* in, float* out, int32_t n) {
        const std::size_t count = sections.size();
        for (int32_t i = 0; i < n; ++i) {
            double x = in[i];
            for (std::size_t k = 0; k < count; ++k) {
                const YBiquad& q = *sections[k];
                YBiquadState& s = states[k];
                // The feedback terms are added, so A1 and A2 must already carry the negated sign
                // of the usual difference equation.
                const double y = q.b0 * x + q.b1 * s.x1 + q.b2 * s.x2 + q.A1 * s.y1 + q.A2 * s.y2;
                // The older value has to be moved before the newer one is overwritten, or both
                // delays would hold the same sample.
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                x = y;
            }
            out[i] = float(x);
        }
    }
};

void BenchNaiveBiquadSplit(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YMultibandCrossover crossover;
    crossover.Build(ProductSettings(block), true);
    YAnalogCrossover& analog = crossover.analog;
    // Per channel: the all-pass prefixes of bands 2 and 3, then each band's chains.
    std::vector<NaiveChain> prefix(kChannels * 2), bands(kChannels * kBands);
    for (int32_t c = 0; c < kChannels; ++c) {
        prefix[std::size_t(c) * 2].Add(analog.allPass[0]);
        prefix[std::size_t(c) * 2 + 1].Add(analog.allPass[1]);
        for (int32_t b = 0; b < kBands; ++b) {
            NaiveChain& chain = bands[std::size_t(c) * kBands + std::size_t(b)];
            // A band is cut off below by the high-pass at its lower edge, run twice to double its
            // attenuation in decibels. Band 0 has no lower edge.
            if (b >= 1) {
                chain.Add(analog.highPass[b - 1]);
                chain.Add(analog.highPass[b - 1]);
            }
            // The low-passes of the band's own upper edge and of all higher edges follow, twice
            // each. Band 1 thus runs highPass[0], lowPass[1] and lowPass[2]; band 3 gets no
            // low-pass.
            for (int32_t l = b; l < kBands - 1; ++l) {
                chain.Add(analog.lowPass[l]);
                chain.Add(analog.lowPass[l]);
            }
        }
    }
    const std::vector<float> input = Noise(0.5f);
    std::vector<float> out(std::size_t(block) * kBands);
    std::vector<float> scratch = std::vector<float>(std::size_t(block));
    int32_t at = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t b = 0; b < kBands; ++b) {
                const float* source = input.data() + at;
                // Band 2 filters the input through allPass[0] into scratch. Band 3 then runs
                // allPass[1] over scratch in place and so passes through both all-passes. This
                // needs band 3 to come straight after band 2 of the same channel, and band 2's own
                // chain to leave scratch alone.
                if (b >= 2) {
                    prefix[std::size_t(c) * 2 + std::size_t(b - 2)].Run(b == 2 ? source : scratch.data(),
                                                                        scratch.data(), block);
                    source = scratch.data();
                }
                bands[std::size_t(c) * kBands + std::size_t(b)].Run(
                    source, out.data() + std::size_t(b) * block, block);
            }
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    Count(state, block);
}

// The 48 kHz linear-phase kernel of band 0.
YMultibandCrossover& LinearPhase(YMultibandCrossover& crossover, int32_t block) {
    // Starts from the same edges and band count as the analog rows and changes only the type and
    // the bus layout. The crossover passed in is built in place and returned.
    YCrossoverSettings s = ProductSettings(block);
    s.type = kCrossoverLinearPhase;
    s.inputBusCount = 1;
    s.channelStride = 1;
    crossover.Build(s, true);
    return crossover;
}

void BenchConvolve(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YMultibandCrossover crossover;
    LinearPhase(crossover, block);
    const std::vector<float> input = Noise(0.5f);
    std::vector<float> out = std::vector<float>(std::size_t(block));
    int32_t at = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        crossover.ConvolveBand(0, 0, input.data() + at, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    Count(state, block);
}

void BenchDirectFIR(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YMultibandCrossover crossover;
    LinearPhase(crossover, block);
    const YFFTBuffers& kernel = crossover.fir->kernels[0];
    const int32_t taps = kernel.Length();
    // Reversed taps over a history kept twice, so each output is one contiguous dot product.
    std::vector<float> reversed(std::size_t(taps), 0.0f), history(std::size_t(taps) * 2, 0.0f);
    // Reversed so that the oldest sample, which comes first in the window, meets the last tap.
    for (int32_t k = 0; k < taps; ++k) reversed[std::size_t(k)] = kernel.taps[taps - 1 - k];
    const std::vector<float> input = Noise(0.5f);
    std::vector<float> out = std::vector<float>(std::size_t(block));
    int32_t at = 0, write = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        for (int32_t i = 0; i < block; ++i) {
            // Each sample is stored twice, taps apart, so that a window of that length never
            // wraps. With 4 taps, the first sample goes to 0 and 4, write becomes 1, and the
            // window 1 to 4 ends on the newest sample, which meets taps[0].
            history[std::size_t(write)] = history[std::size_t(write + taps)] = input[std::size_t(at + i)];
            write = write + 1 == taps ? 0 : write + 1;
            const float* h = history.data() + write;
            float sum = 0.0f;
            for (int32_t k = 0; k < taps; ++k) sum += reversed[std::size_t(k)] * h[k];
            out[std::size_t(i)] = sum;
        }
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    Count(state, block);
}

// Overlap-add with FFTW's own plans and complex layout: the yardstick.
void BenchFFTWOverlapAdd(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YMultibandCrossover crossover;
    LinearPhase(crossover, block);
    const YFFTBuffers& kernel = crossover.fir->kernels[0];
    // Input advances by H samples, half the FFT size. A hop convolved with the kernel is H + taps
    // - 1 long, 4095 for 2048 taps, and so fits N = 4096 without wrapping around. A real transform
    // needs only N / 2 + 1 bins.
    const int32_t N = kernel.FFTSize(), H = N / 2, bins = N / 2 + 1;
    float* time = fftwf_alloc_real(std::size_t(N));
    fftwf_complex* spectrum = fftwf_alloc_complex(std::size_t(bins));
    fftwf_complex* filter = fftwf_alloc_complex(std::size_t(bins));
    // Planning with FFTW_MEASURE overwrites the arrays, so both plans are made before the kernel
    // is put into time.
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(N, time, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(N, spectrum, time, FFTW_MEASURE);
    std::memset(time, 0, sizeof(float) * std::size_t(N));
    std::memcpy(time, kernel.taps.Data(), sizeof(float) * std::size_t(kernel.Length()));
    fftwf_execute(forward);
    // The kernel's spectrum is kept apart because every hop reuses the spectrum array.
    std::memcpy(filter, spectrum, sizeof(fftwf_complex) * std::size_t(bins));
    std::vector<float> pending(std::size_t(H), 0.0f), ready(std::size_t(H) + std::size_t(block), 0.0f),
        overlap(std::size_t(H), 0.0f);
    // Starting with H zeros ready delays the output by H samples but lets every block be served.
    // Between blocks readyCount + pendingCount equals H: after one block of 64 with H = 2048 they
    // are 1984 and 64. Hence ready never holds more than H + block samples.
    int32_t pendingCount = 0, readyCount = H;
    const std::vector<float> input = Noise(0.5f);
    std::vector<float> out = std::vector<float>(std::size_t(block));
    // FFTW does not normalise, so a forward and an inverse transform together multiply by N.
    const float scale = 1.0f / float(N);
    int32_t at = 0;
    FlushDenormalsScope flush;
    for (auto _ : state) {
        int32_t taken = 0;
        while (taken < block) {
            const int32_t n = std::min(block - taken, H - pendingCount);
            std::memcpy(pending.data() + pendingCount, input.data() + at + taken,
                        sizeof(float) * std::size_t(n));
            pendingCount += n;
            taken += n;
            // Stopping short of a full hop means the block is used up; its samples wait in pending
            // for the next iteration.
            if (pendingCount < H) break;
            std::memcpy(time, pending.data(), sizeof(float) * std::size_t(H));
            std::memset(time + H, 0, sizeof(float) * std::size_t(H));
            fftwf_execute(forward);
            for (int32_t k = 0; k < bins; ++k) {
                const float re = spectrum[k][0] * filter[k][0] - spectrum[k][1] * filter[k][1];
                const float im = spectrum[k][0] * filter[k][1] + spectrum[k][1] * filter[k][0];
                spectrum[k][0] = re * scale;
                spectrum[k][1] = im * scale;
            }
            fftwf_execute(inverse);
            // The first half of the result is completed by the tail of the hop before. The second
            // half becomes the new tail, so it may be saved only after this sum.
            for (int32_t i = 0; i < H; ++i)
                ready[std::size_t(readyCount + i)] = time[i] + overlap[std::size_t(i)];
            std::memcpy(overlap.data(), time + H, sizeof(float) * std::size_t(H));
            readyCount += H;
            pendingCount = 0;
        }
        std::memcpy(out.data(), ready.data(), sizeof(float) * std::size_t(block));
        // The ranges overlap whenever more than one further block is left, so memmove is required
        // here.
        std::memmove(ready.data(), ready.data() + block, sizeof(float) * std::size_t(readyCount - block));
        readyCount -= block;
        benchmark::DoNotOptimize(out.data());
        at = (at + block) % kLength;
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(time);
    fftwf_free(spectrum);
    fftwf_free(filter);
    Count(state, block);
}

} // namespace MultibandCrossoverBenchDetail

// The pairs match range(0) and range(1) in the function: block size, then whether silence after a
// burst replaces the noise.
BENCHMARK(MultibandCrossoverBenchDetail::BenchAnalogSplit)
    ->ArgNames({"block", "afterBurst"})
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({64, 1})
    ->Args({512, 1});
BENCHMARK(MultibandCrossoverBenchDetail::BenchAnalogSplitPair)
    ->ArgNames({"block", "afterBurst"})
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({64, 1})
    ->Args({512, 1});
BENCHMARK(MultibandCrossoverBenchDetail::BenchAnalogSplitBands)
    ->ArgNames({"block", "afterBurst"})
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({64, 1})
    ->Args({512, 1});
// The naive split takes a block size only and runs on noise, so its figures belong beside the
// afterBurst:0 rows.
BENCHMARK(MultibandCrossoverBenchDetail::BenchNaiveBiquadSplit)->ArgName("block")->Arg(64)->Arg(512);
BENCHMARK(MultibandCrossoverBenchDetail::BenchConvolve)->ArgName("block")->Arg(64)->Arg(512);
BENCHMARK(MultibandCrossoverBenchDetail::BenchDirectFIR)->ArgName("block")->Arg(64)->Arg(512);
BENCHMARK(MultibandCrossoverBenchDetail::BenchFFTWOverlapAdd)->ArgName("block")->Arg(64)->Arg(512);
