#pragma once

#include "plugin/parameters/YParameterKinds.h"
#include "plugin/parameters/YUnitValue.h"
#include "plugin/parameters/YValueScale.h"

// The value a processor's threshold shows: decibels of its square.
using YSquaredDecibelValue = YSquaredGainValue;
// A decibel value whose highest value reads as a word ("Off").
using YDecibelOffValue = YQuarticHighOffValue;

// A processor's ratio, 1 to 100, on the quartic curve.
class YProcessorRatioValue : public YValue {
public:
    using YValue::YValue;
};

// The ranged parameter that shows and reads a YProcessorRatioValue.
class YProcessorRatioParameter : public YRangedParameterOf<YProcessorRatioValue> {
public:
    explicit YProcessorRatioParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                      double max = 1);
};

// The parameters of one of the four processors whose thresholds, ratios,
// knees and ranges make the engine's transfer curve. Built with placeholder
// ranges; YZestraComp::CreateParameters sets them up.
// Threads: built, set up and edited on the UI thread; the update reads values.
class ProcessorParameters {
public:
    ProcessorParameters();
    ProcessorParameters(const ProcessorParameters&) = delete;
    ProcessorParameters& operator=(const ProcessorParameters&) = delete;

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
