#pragma once
#include <cstdint>
#include <vector>

#include "kernels/YBiquad.h"

// One filter of a crossover edge: up to five biquad sections run in series.
// A new chain has undesigned sections and the count 5.
struct YBiquadChain {
    static constexpr int32_t kMaxSections = 5;

    YBiquad sections[kMaxSections];
    int32_t count = kMaxSections;
};

// A crossover's chains of one kind, one per edge.
// Threads: sized and designed on the set-up path; read on the audio thread.
class YBiquadChainList {
public:
    // Appends new chains or, with truncate, drops those beyond count.
    void SetCount(int32_t count, bool truncate = true);
    // Drops the chains beyond count.
    void Truncate(int32_t count);

    int32_t Count() const noexcept { return int32_t(chains.size()); }
    YBiquadChain& operator[](int32_t i) noexcept { return chains[std::size_t(i)]; }
    const YBiquadChain& operator[](int32_t i) const noexcept { return chains[std::size_t(i)]; }

private:
    std::vector<YBiquadChain> chains;
};
