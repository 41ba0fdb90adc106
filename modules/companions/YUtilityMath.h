#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "parameters/YValueScale.h"

class YUtilitySetup;

// The utility's Math section: a value added to every sample, and the
// exponential and logarithm to a base, each mixed with the signal by its
// amount; an amount that moved ramps across the block.
// Threads: made on the UI thread; Start on the set-up path; Process on the
// audio thread, where it never allocates, waits or throws.
class YUtilityMath {
public:
    YUtilityMath();

    void Create(YUtilitySetup& setup);
    // The amounts now are where the next block's ramps start.
    void Start() noexcept;
    // count channels in place, when the section is on (checked inline: every block passes it).
    void Process(float* const* channels, int32_t count, int32_t n) noexcept {
        if (mathEnabled.IsOn()) Apply(channels, count, n);
    }

    YSectionParameter& Enabled() noexcept { return mathEnabled; }
    YRangedParameter& Add() noexcept { return add; }
    YPercentParameter& Exponent() noexcept { return exponent; }
    YPercentParameter& Logarithm() noexcept { return logarithm; }
    YChoiceParameter& Base() noexcept { return base; }

private:
    void Apply(float* const* channels, int32_t count, int32_t n) noexcept;

    YSectionParameter mathEnabled;
    YRangedParameter add;
    YPercentParameter exponent;
    YPercentParameter logarithm;
    YChoiceParameter base;
    // The last applied Add, Exp and Log values, for their ramps.
    double lastAdd = 0, lastExp = 0, lastLog = 0;
};
