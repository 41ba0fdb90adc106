#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

class YAudioPlugin;

// The parameters of one of the four processors whose thresholds, ratios,
// knees and ranges make the engine's transfer curve. Built with placeholder
// ranges; YZestraComp::CreateParameters sets them up.
// Threads: built, set up and edited on the UI thread; the update reads values.
class ProcessorParameters {
public:
    ProcessorParameters();
    ProcessorParameters(const ProcessorParameters&) = delete;
    ProcessorParameters& operator=(const ProcessorParameters&) = delete;

    // Names, ranges and defaults of processor number (1 to 4) and its panel,
    // registered with the owner; processor 1 also registers the tab.
    void Setup(YAudioPlugin& owner, int32_t number);

    // The "Processors" tab; only processor 1 uses it.
    YTabParameter tab;
    // The panel header; its switch lets the processor take part.
    YSectionParameter section;
    // Amplitude; the curve takes its square.
    YSquaredGainPlainParameter threshold;
    YProcessorRatioParameter ratio;
    YPercentParameter knee;
    YQuarticHighOffParameter range;
    YBoolParameter expander;
    YBoolParameter inverse;
};
