#pragma once
#include <cstdint>
#include <memory>

#include "modules/dynamics/EqBandParameter.h"
#include "modules/dynamics/EqBandQParameter.h"
#include "parameters/YADSRParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValueScale.h"

class EqualizerProcessor;
class EqBandItem;

// A time in seconds mapped linearly onto the control (the detector delay).
class EqLinearTimeValue : public YTimeValue {
public:
    using YTimeValue::YTimeValue;

    double ShapeToNormalized(double y) const override { return y; }
    double ShapeFromNormalized(double x) const override { return x; }
    void ShapeFromNormalizedArray(double*, int) const override {}
    void ShapeFromNormalizedArrayFloat(float*, int) const override {}
};

class EqLinearTimeParameter : public YRangedParameterOf<EqLinearTimeValue> {
public:
    explicit EqLinearTimeParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                   double max = 1);
};

// The 17 parameters of one equaliser band, in their fixed order, each a
// BandParameter over its framework kind. They are built with placeholder
// ranges (the band set-up gives names, ranges and defaults) and their own
// numbers until Bind points them at a band item's fields.
// Threads: as the parameter kinds (UI or host thread; ramps on the audio
// thread).
class EqBandParameters {
public:
    static constexpr int32_t kCount = 17;

    EqBandParameters();
    // Transient first, Enable last.
    ~EqBandParameters();
    EqBandParameters(const EqBandParameters&) = delete;
    EqBandParameters& operator=(const EqBandParameters&) = delete;

    // Parameter i in the fixed order (Enable first, Transient last); null
    // outside it.
    YParameter* Member(int32_t i) noexcept;
    // Points the parameters at the item's fields: the value at the live
    // field, the processing value at its processing copy where there is one
    // (frequency, gain, width, dynamics depth). The item's values stay.
    void Bind(EqBandItem& band);
    // Every parameter reports to this equaliser.
    void SetOwner(EqualizerProcessor* processor) noexcept;

    EqualizerProcessor* owner = nullptr;
    // The band item the parameters edit; set by Bind.
    EqBandItem* item = nullptr;
    std::unique_ptr<BandParameter<YBoolParameter>> enable;
    std::unique_ptr<BandParameter<YLogFrequencyParameter>> frequency;
    std::unique_ptr<BandParameter<YDecibelParameter>> gain;
    std::unique_ptr<BandParameter<EqBandQParameter>> q;
    std::unique_ptr<BandParameter<YChoiceParameter>> type;
    std::unique_ptr<BandParameter<YPercentParameter>> harmonics;
    std::unique_ptr<BandParameter<YRangedParameter>> harmonicsSemitones;
    std::unique_ptr<BandParameter<YDecibelParameter>> dynamics;
    std::unique_ptr<BandParameter<YTimeOffParameter>> attack;
    std::unique_ptr<BandParameter<YTimeOffParameter>> release;
    std::unique_ptr<BandParameter<YTimeParameter>> rmsLength;
    std::unique_ptr<BandParameter<YTimeParameter>> peakHold;
    std::unique_ptr<BandParameter<YSquaredGainPlainParameter>> threshold;
    std::unique_ptr<BandParameter<YDecibelParameter>> levelGain;
    std::unique_ptr<BandParameter<YPercentParameter>> linkChannels;
    std::unique_ptr<BandParameter<EqLinearTimeParameter>> detectorDelay;
    std::unique_ptr<BandParameter<YPercentParameter>> transient;
};
