#pragma once

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

// The parameters of the engine's input (0) or output (1) saturator. Built
// with placeholder ranges; YZestraComp::CreateParameters sets them up.
// Threads: built, set up and edited on the UI thread; the audio thread reads values.
class SaturatorParameters {
public:
    SaturatorParameters();
    SaturatorParameters(const SaturatorParameters&) = delete;
    SaturatorParameters& operator=(const SaturatorParameters&) = delete;

    // Names, ranges, defaults and options of saturator index (0 input, 1
    // output), registered with owner in panel order; the section gets the
    // panel's presets. UI thread, from the engine's parameter set-up.
    void Setup(YParameterOwner* owner, int32_t index);

    // The "Saturators" tab; only saturator 0 uses it.
    YTabParameter tab;
    YSectionParameter section;
    YPercentParameter dryWet;
    YDecibelParameter gainIn;
    YDecibelParameter gainOut;
    YSquaredGainPlainParameter threshold;
    YPercentParameter evenHarmonics;
    YChoiceParameter mode;
    YBoolParameter dcBlocker;
    YBoolParameter clip;
    YSectionParameter harmonicsSection;
    YPercentParameter harmonic2;
    YPercentParameter harmonic3;
    YPercentParameter harmonic4;
    YPercentParameter harmonic5;
};
