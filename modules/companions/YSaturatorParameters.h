#pragma once
#include <array>
#include <cstdint>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValueScale.h"

class YAudioPlugin;
class YParameterOwner;

// A compression ratio on the quartic curve: "r : 1", "1 : r" for the
// expansion side and "Infinity" at 20.
class YRatioParameter : public YRangedParameterOf<YRatioValue> {
public:
    YRatioParameter(double initial, double min, double max);
};

// Which parameter set a saturator carries, fixed when its parameters are
// made: the parent it serves and its identity decide it.
struct YSaturatorVariant {
    // The drum identity (a creation name containing "YDrummer").
    bool drummer = false;
    // False for the ceiling variant (a band of the multiband limiter or the
    // maximizer), which has a ceiling in place of the gains.
    bool normal = true;
    bool clipParameters = true;
    bool hasCompander = true;
    // Whether the module drives a level display of its own.
    bool ownDisplay = true;
    // A band of the multiband saturator, and the plain saturator itself.
    bool band = false;
    bool standalone = true;
    // Inside the product the ids are the short ones.
    bool shortIds = true;

    // The variant of a module in modulation mode or under parent, with its
    // own display and creation names and the parent's short-ids option.
    static YSaturatorVariant Of(bool modulation, const YAudioPlugin* parent, const YString& displayName,
                                const YString& creationName, bool shortIdOption, bool drummer);
};

// The parameters of the saturator: gains (or the ceiling), dry/wet, the
// shaper's threshold, even harmonics and mode, the clipper switches, and the
// switched Harmonics and Compander sections.
// Threads: made and registered on the UI thread; read by blocks on the
// audio thread, as ranged parameters are.
class YSaturatorParameters {
public:
    // The decibel range of the gains each way: wide under the plug-in core's
    // wide-range option (as inside the product), else narrow.
    static constexpr double kWideGainRange = 48.0;
    static constexpr double kNarrowGainRange = 24.0;
    // The last Mode, which disables the shaper; the ceiling variant lacks it.
    static constexpr int32_t kDisabledMode = 9;

    YSaturatorParameters();
    YSaturatorParameters(const YSaturatorParameters&) = delete;
    YSaturatorParameters& operator=(const YSaturatorParameters&) = delete;

    // Names, ranges, defaults and versions of the variant's parameters,
    // registered with owner in the order hosts number them; gainRange is the
    // decibel range of the gains each way.
    void Create(YParameterOwner& owner, const YSaturatorVariant& variant, double gainRange);

    YDecibelParameter& Ceiling() noexcept { return ceiling; }
    YDecibelParameter& InputGain() noexcept { return inputGain; }
    YDecibelParameter& OutputGain() noexcept { return outputGain; }
    YPercentParameter& DryWet() noexcept { return dryWet; }
    YSquaredGainParameter& Threshold() noexcept { return threshold; }
    YPercentParameter& EvenHarmonics() noexcept { return evenHarmonics; }
    YChoiceParameter& Mode() noexcept { return mode; }
    YBoolParameter& Clip() noexcept { return clip; }
    YBoolParameter& ClipAtEnd() noexcept { return clipAtEnd; }
    YBoolParameter& Antialiasing() noexcept { return antialiasing; }
    YSectionParameter& Harmonics() noexcept { return harmonics; }
    YDecibelParameter& HarmonicsGain() noexcept { return harmonicsGain; }
    YPercentParameter& Second() noexcept { return second; }
    YPercentParameter& Third() noexcept { return third; }
    YPercentParameter& Fourth() noexcept { return fourth; }
    YPercentParameter& Fifth() noexcept { return fifth; }
    YSectionParameter& Compander() noexcept { return compander; }
    YPercentParameter& CompanderDryWet() noexcept { return companderDryWet; }
    YDecibelParameter& CompanderOutput() noexcept { return companderOutput; }
    YSquaredGainParameter& CompanderThreshold() noexcept { return companderThreshold; }
    YRatioParameter& CompanderRatio() noexcept { return companderRatio; }
    YTimeParameter& CompanderAttack() noexcept { return companderAttack; }
    YTimeParameter& CompanderRelease() noexcept { return companderRelease; }
    // The parameters that follow modulators in modulation mode.
    std::array<YRangedParameter*, 3> Modulated() noexcept { return {&inputGain, &outputGain, &dryWet}; }

private:
    void CreateGains(YParameterOwner& owner, const YSaturatorVariant& variant);
    void CreateShape(YParameterOwner& owner, const YSaturatorVariant& variant);
    void CreateClip(YParameterOwner& owner, const YSaturatorVariant& variant);
    void CreateHarmonics(YParameterOwner& owner, const YSaturatorVariant& variant);
    void CreateCompander(YParameterOwner& owner);

    YDecibelParameter ceiling;
    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YPercentParameter dryWet;
    YSquaredGainParameter threshold;
    YPercentParameter evenHarmonics;
    YChoiceParameter mode;
    YBoolParameter clip;
    YBoolParameter clipAtEnd;
    YBoolParameter antialiasing;
    YSectionParameter harmonics;
    YDecibelParameter harmonicsGain;
    YPercentParameter second;
    YPercentParameter third;
    YPercentParameter fourth;
    YPercentParameter fifth;
    YSectionParameter compander;
    YPercentParameter companderDryWet;
    YDecibelParameter companderOutput;
    YSquaredGainParameter companderThreshold;
    YRatioParameter companderRatio;
    YTimeParameter companderAttack;
    YTimeParameter companderRelease;
};
