/*
 * Hands a rebuilt set over by exchanging contents, and passes band gains between the thread that
 * writes them and a rebuild that reads them, through atomic access to plain doubles.
 */
#include "modules/dynamics/EqBandStateSet.h"

#include <atomic>
#include <utility>

void EqBandStateSet::Swap(EqBandStateSet& b) noexcept {
    EqBandStateSet& a = *this;
    std::swap(a.highPassOn, b.highPassOn);
    std::swap(a.lowPassOn, b.lowPassOn);
    // The arrays lie inside the set, so their sections are exchanged one by one; the vectors only
    // trade their buffers.
    for (size_t s = 0; s < a.highPass.size(); ++s) std::swap(a.highPass[s], b.highPass[s]);
    for (size_t s = 0; s < a.lowPass.size(); ++s) std::swap(a.lowPass[s], b.lowPass[s]);
    std::swap(a.highPassCount, b.highPassCount);
    std::swap(a.lowPassCount, b.lowPassCount);
    a.states.swap(b.states);
    std::swap(a.count, b.count);
    a.followers.swap(b.followers);
    a.bandGains.swap(b.bandGains);
    std::swap(a.listenedBand, b.listenedBand);
    std::swap(a.selectedBand, b.selectedBand);
    std::swap(a.dryInput, b.dryInput);
    std::swap(a.anyDynamic, b.anyDynamic);
    a.runSections.swap(b.runSections);
    a.runLeft.swap(b.runLeft);
    a.runRight.swap(b.runRight);
}

void EqBandStateSet::StoreGain(double& cell, double gain) noexcept {
    // Relaxed order is enough: each gain stands alone and must only not be read half written.
    std::atomic_ref<double>(cell).store(gain, std::memory_order_relaxed);
}

void EqBandStateSet::CopyGainsTo(std::vector<std::vector<double>>& destination) const {
    destination.resize(bandGains.size());
    for (size_t b = 0; b < bandGains.size(); ++b) {
        const std::vector<double>& gains = bandGains[b];
        destination[b].resize(gains.size());
        // Cells are read singly, so a copy may mix gains of neighbouring blocks.
        for (size_t k = 0; k < gains.size(); ++k)
            destination[b][k] =
                std::atomic_ref<double>(const_cast<double&>(gains[k])).load(std::memory_order_relaxed);
    }
}
