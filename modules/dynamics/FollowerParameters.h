#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"

class YAudioPlugin;

// The parameters of one of the dynamics engine's four follower slots: its
// panel switch, times, release mode, channel link and how its output joins
// the envelope. Built with placeholder ranges; YZestraComp::CreateParameters
// gives them names, ranges and defaults.
// Threads: built, set up and edited on the UI thread; the audio thread reads values.
class FollowerParameters {
public:
    // How a slot's output joins the envelope of the slots before it ("Operation").
    enum Operation : int32_t {
        kRatio = 0,
        kAdd = 1,
        kAddLog = 2,
        kSubtract = 3,
        kSubtractLog = 4,
        kMaximize = 5,
        kMinimize = 6,
    };
    static constexpr int32_t kOperationCount = 7;

    FollowerParameters();
    FollowerParameters(const FollowerParameters&) = delete;
    FollowerParameters& operator=(const FollowerParameters&) = delete;

    // Names, ranges and defaults of slot number (1 to 4) and its panel with
    // its presets, registered with the owner; slot 1 also registers the tab.
    void Setup(YAudioPlugin& owner, int32_t number);

    // The "Followers" tab; only slot 1 uses it.
    YTabParameter tab;
    // The panel header; its switch turns the slot on.
    YSectionParameter section;
    YTimeParameter attack;
    YTimeParameter releaseMin;
    YTimeParameter release;
    YChoiceParameter releaseMode;
    YTimeParameter autoSpeed;
    YTimeParameter peakHold;
    // "Peak" at its minimum.
    YTimeOffParameter rmsLength;
    YTimeParameter delay;
    YPercentParameter linkChannels;
    YChoiceParameter operation;
    YPercentParameter depth;
    YBoolParameter sideChain;
    YBoolParameter invert;
};
