#pragma once
#include <array>
#include <cstdint>

#include "modules/dynamics/FollowerParameters.h"
#include "modules/dynamics/ProcessorParameters.h"
#include "modules/dynamics/SaturatorParameters.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

class YAudioPlugin;

// The dynamics engine's parameters: the General panel, the four follower
// and processor panels, the Equalizer tab's switches and the two saturator
// panels. Built with placeholder ranges; YZestraComp::CreateParameters gives
// them names, ranges and defaults and registers them with the engine.
// Threads: built, set up and edited on the UI thread; the audio thread reads values.
class DynamicsEngineParameters {
public:
    static constexpr int32_t kFollowerCount = 4;
    static constexpr int32_t kProcessorCount = 4;
    // How many values CollectUpdateValues writes.
    static constexpr int32_t kUpdateValueCount = 12 + kFollowerCount * 9 + kProcessorCount * 7;

    DynamicsEngineParameters();
    DynamicsEngineParameters(const DynamicsEngineParameters&) = delete;
    DynamicsEngineParameters& operator=(const DynamicsEngineParameters&) = delete;

    // Names, ranges and defaults of the General panel's parameters,
    // registered with the owner; the look-ahead reaches longestLookAhead
    // seconds and tells the owner of its latency. Once, in the owner's
    // parameter set-up.
    void SetupGeneral(YAudioPlugin& owner, double longestLookAhead);
    // Every value that the engine's processing update reads, in a fixed
    // order, with the processing rate. Audio thread or set-up.
    void CollectUpdateValues(std::array<double, kUpdateValueCount>& values, double rate) const;
    // Whether the values CollectUpdateValues would write now equal values:
    // read in the same order, without writing, up to the first that differs;
    // the ranged ones through the cells the last collection found. False
    // before the first collection.
    bool HasUpdateValues(const std::array<double, kUpdateValueCount>& values, double rate) const;
    // Calls visit with each ranged update parameter, in a fixed order.
    template <typename Visit> void VisitRangedValues(Visit visit) const;
    // Calls visit with each other update value (switches, choices, the
    // rate) until it returns false; returns whether every call returned true.
    template <typename Visit> bool VisitOtherValues(double rate, Visit visit) const;

    // --- General panel ---
    YSectionParameter general;
    YDecibelParameter gainIn;
    YDecibelParameter drive;
    YDecibelParameter postGain;
    YDecibelParameter tempGain;
    YDecibelParameter outputGain;
    YDecibelParameter outputGain2;
    YDecibelParameter postSatGain;
    YDecibelParameter finalGain;
    YPercentParameter dryWet;
    YTimeOffParameter lookAhead;
    YChoiceParameter shapeMode;
    YBoolParameter superFastAttack;
    YBoolParameter sideChainCompensation;
    YPercentParameter maximize;
    YDecibelParameter grOffset;

    std::array<FollowerParameters, kFollowerCount> followerParameters;
    std::array<ProcessorParameters, kProcessorCount> processorParameters;

    // --- Equalizer panel ---
    YTabParameter eqTab;
    YSectionParameter eqSection;
    YBoolParameter eqPre;

    std::array<SaturatorParameters, 2> saturatorParameters;

private:
    // The ranged values' cells at the last collection, first in the values:
    // a block compares them without a call per value. Audio thread or set-up.
    mutable std::array<double*, kUpdateValueCount> rangedSources{};
    mutable size_t rangedCount = 0;
};
