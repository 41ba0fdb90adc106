/*
 * While no earlier leader is remembered, the first caller in a chunk whose rate differs from the
 * record's leads it, and later callers take over its phase and rate. ResetPhaseRecords ends the
 * chunk and carries the phase on. Callers must keep their order from chunk to chunk, because a
 * leader is remembered by its call position alone.
 */
#include "plugin/core/YPluginContext.h"

#include <cmath>
#include <iterator>

namespace YPluginContextDetail {

constexpr double kPhaseRateTolerance = 1e-10;

double Fraction(double x) noexcept {
    return x - std::floor(x);
}

} // namespace YPluginContextDetail

bool YPluginContext::SyncModulatorPhase(int32_t index, double& phase, double& rate,
                                        int32_t samples) noexcept {
    using YPluginContextDetail::Fraction;
    if (index < 0 || index >= int32_t(std::size(phases))) return false;
    YPhaseRecord& r = phases[index];
    bool mayStart;
    // Reaching the position that led last time frees the record, so the same caller may lead
    // again.
    if (r.callCounter == r.changeCounter) {
        r.changeCounter = 0;
        r.changing = false;
        mayStart = true;
    } else {
        mayStart = !r.changing;
    }
    const bool differs = std::fabs(r.rate - rate) >= YPluginContextDetail::kPhaseRateTolerance;
    bool result;
    if (differs && mayStart) {
        r.changing = true;
        r.changeCounter = r.callCounter;
        r.rate = rate;
        r.phase = phase;
        // Where the phase stands after the block: phase 0.9, rate 0.01 and 20 samples give 1.1,
        // kept as 0.1.
        r.fractionalPhase = Fraction(double(samples) * rate + phase);
        result = false;
    } else {
        rate = r.rate;
        if (r.callCounter != 0) {
            phase = r.phase;
        } else {
            r.phase = phase;
            r.fractionalPhase = Fraction(double(samples) * rate + phase);
        }
        // True tells the caller that its own rate was replaced.
        result = differs;
    }
    r.callCounter++;
    return result;
}

void YPluginContext::ResetPhaseRecords() noexcept {
    for (YPhaseRecord& r : phases) {
        if (r.callCounter < r.changeCounter) r.changing = false;
        r.phase = r.fractionalPhase;
        r.rate = 0;
        r.callCounter = 0;
    }
}
