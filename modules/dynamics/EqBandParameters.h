#pragma once
#include <cstdint>
#include <memory>

#include "plugin/parameters/YParameterKinds.h"

class EqualizerProcessor;
class EqBandItem;

// The 17 parameters of one equaliser band, in their fixed order; their
// values live in the band item (see EqBandParameterSet::BindToBands).
// Threads: as the parameter kinds (UI or host thread; ramps on the audio
// thread).
class EqBandParameters {
public:
    static constexpr int32_t kCount = 17;

    EqBandParameters();
    ~EqBandParameters();
    EqBandParameters(const EqBandParameters&) = delete;
    EqBandParameters& operator=(const EqBandParameters&) = delete;

    // Parameter i in the fixed order (Enable first, Transient last); null
    // until created.
    YParameter* Member(int32_t i) noexcept;
    // Points the parameters at the item's fields: the value at the live
    // field, the processing value at its processing copy where there is one.
    void Bind(EqBandItem& band);

    EqualizerProcessor* owner = nullptr;
    // The band item the parameters edit; set by Bind.
    EqBandItem* item = nullptr;
    std::unique_ptr<YBoolParameter> enable;
    std::unique_ptr<YRangedParameter> frequency;
    std::unique_ptr<YRangedParameter> gain;
    std::unique_ptr<YRangedParameter> q;
    std::unique_ptr<YChoiceParameter> type;
    std::unique_ptr<YRangedParameter> harmonics;
    std::unique_ptr<YRangedParameter> harmonicsSemitones;
    std::unique_ptr<YRangedParameter> dynamics;
    std::unique_ptr<YRangedParameter> attack;
    std::unique_ptr<YRangedParameter> release;
    std::unique_ptr<YRangedParameter> rmsLength;
    std::unique_ptr<YRangedParameter> peakHold;
    std::unique_ptr<YRangedParameter> threshold;
    std::unique_ptr<YRangedParameter> levelGain;
    std::unique_ptr<YRangedParameter> linkChannels;
    std::unique_ptr<YRangedParameter> detectorDelay;
    std::unique_ptr<YRangedParameter> transient;
};
