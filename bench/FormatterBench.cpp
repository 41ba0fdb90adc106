/*
 * Times the building of one short message per iteration, once through YFormatter's chained Add
 * calls and once through a single snprintf into a stack buffer. Both loops step the same counter
 * from 0 to 127 and round again, so they format the same inputs.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "core/YFormatter.h"

// The same message with an integer, a real and a text argument, built by
// YFormatter and by snprintf.

static void FormatterMessage(benchmark::State& state) {
    const YString name("Input gain");
    int64_t value = 0;
    for (auto _ : state) {
        // Placeholders pick arguments by order of the Add calls, so {2} is the text though it
        // precedes {1}.
        YFormatter formatter(YString("Parameter {0:03} \"{2}\" is {1+.2} dB."));
        formatter.AddInt(value).AddReal(double(value) * 0.25 - 6).AddText(name);
        benchmark::DoNotOptimize(formatter.GetResult().Length());
        value = (value + 1) & 127;
    }
}
BENCHMARK(FormatterMessage);

static void SnprintfMessage(benchmark::State& state) {
    const char* name = "Input gain";
    int64_t value = 0;
    char buffer[128];
    for (auto _ : state) {
        const double decibels = double(value) * 0.25 - 6;
        // Value 24 gives exactly 0 dB and takes the format without a plus; 25 gives +0.25.
        const int length = std::snprintf(buffer, sizeof buffer,
                                         decibels > 1e-10 ? "Parameter %03lld \"%s\" is +%.2f dB."
                                                          : "Parameter %03lld \"%s\" is %.2f dB.",
                                         static_cast<long long>(value), name, decibels);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
        value = (value + 1) & 127;
    }
}
BENCHMARK(SnprintfMessage);
