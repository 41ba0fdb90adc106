#pragma once
#include <malloc.h>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

// The most memory a benchmark row held at once: the process's peak resident
// size while it ran, less the resident size at its start. The kernel's peak
// is reset when the row starts (clear_refs 5), and freed heap is handed back
// first so that an earlier row's leftovers do not count.
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        startKilobytes = Read("VmRSS:");
    }
    // Reports the row's peak as "peak_MB".
    void Report(benchmark::State& state) const {
        const double peak = double(Read("VmHWM:") - startKilobytes) / 1024.0;
        state.counters["peak_MB"] = peak < 0 ? 0 : peak;
    }

private:
    static long Read(const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;)
            if (word == field) {
                long kilobytes = 0;
                status >> kilobytes;
                return kilobytes;
            }
        return 0;
    }

    long startKilobytes = 0;
};
