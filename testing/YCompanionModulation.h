#pragma once
#include <cstdint>
#include <vector>

#include "parameters/YModulatorList.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"

// A modulation source for the companion modules' modulated entry: every
// parameter it modulates gets, sample by sample, the plain values the test
// asks for (repeating), through a real YParameterModulation with depth 1.
// Threads: set up on the test's thread; Block and the renders on the audio
// thread without allocating.
namespace YCompanionModulation {

class PatternSource : public YModulator {
public:
    YString GetModulatorName() const override { return YString("Pattern"); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter& parameter, int32_t, bool) override {
        const Pattern* p = Find(parameter);
        return p ? double(p->amounts[0]) : 0.0;
    }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter& parameter, float* buffer,
                     int32_t n) override {
        const Pattern* p = Find(parameter);
        for (int32_t k = 0; k < n; ++k) buffer[k] = p ? p->amounts[size_t(k) % p->amounts.size()] : 0.0f;
    }
    bool RendersPerRequest() const override { return true; }

    struct Pattern {
        const YParameter* parameter;
        std::vector<float> amounts;
    };
    std::vector<Pattern> patterns;

private:
    const Pattern* Find(const YParameter& parameter) const {
        for (const Pattern& p : patterns)
            if (p.parameter == &parameter) return &p;
        return nullptr;
    }
};

// The source in a list with a context for blocks of up to maxBlock samples.
class Modulation : public YModulatorList {
public:
    explicit Modulation(int32_t maxBlock) : maxBlock(maxBlock) { Add(source); }

    // The parameter's per-sample values repeat values (plain values).
    void Modulate(YRangedParameter& parameter, const std::vector<float>& values) {
        parameter.EnableModulation(*this);
        YParameterModulation& modulation = *parameter.GetModulationTarget();
        modulation.SetRowCount(1);
        modulation.Slot(0, 0).SetSourceIndex(0);
        modulation.Depth().SetValueAndCurrent(1);
        const double low = parameter.Member().GetMin(), high = parameter.Member().GetMax();
        const double now = (parameter.GetCurrentValue() - low) / (high - low);
        PatternSource::Pattern pattern{&parameter, {}};
        for (float v : values) pattern.amounts.push_back(float((v - low) / (high - low) - now));
        source.patterns.push_back(pattern);
        context.Prepare(*this, maxBlock);
    }
    // A new block of the context. Audio thread.
    void Begin() noexcept { context.BeginBlock(); }

    PatternSource source;
    YModulationContext context;

private:
    int32_t maxBlock;
};

} // namespace YCompanionModulation
