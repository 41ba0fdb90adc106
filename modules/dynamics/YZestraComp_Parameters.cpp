#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "modules/dynamics/YZestraComp.h"

namespace YZestraCompParametersDetail {

using namespace YDynamicsParameterSetup;

// The version of the state format that brought the gains after the saturators.
constexpr int32_t kPostSaturatorGainsVersion = 110000;

void SetupGain(YDecibelParameter& gain, YZestraComp& owner, const char* name, const char* id,
               const YString& help, double range, bool smooth) {
    SetupRanged(gain, &owner, Text(name), Text(id), help, -range, range, 0);
    if (smooth) gain.SetOption(YAutomatable::kFineStep, true);
}

} // namespace YZestraCompParametersDetail

void YZestraComp::CreateParameters() {
    using namespace YZestraCompParametersDetail;
    YAudioPlugin::CreateParameters();
    gainFollower.Initialize(this);
    // The engine's analyzer listens to the input and to the side-chain.
    analyzer.flags.fetch_or(YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource);
    for (FollowerSlot& slot : slots) slot.preprocessor.Initialize(this);

    YParameter::SetupSection(
        parameters.general, this, Text("General parameters"), Text("General"),
        Text("<name>General parameters panel</name> contains the main parameters, such as "
             "input/output gain."),
        0);
    SetupGain(
        parameters.gainIn, *this, "Input gain", "GainIn",
        Text("<name>Input gain</name> defines gain applied to the incoming signal. It is the first stage "
             "of the processing and it is also applied to a side-chain signal used for detection. "
             "<reference>Dry/Wet</reference> takes its dry source after this gain."),
        40, true);
    SetupGain(
        parameters.drive, *this, "Drive", "",
        Text("<name>Drive</name> defines gain applied to the incoming signal before the follower section. "
             "Unlike <reference>Input gain</reference> this one gets negated by "
             "<reference>Dry/Wet</reference>."),
        40, true);
    SetupGain(
        parameters.postGain, *this, "Post gain", "Gain",
        Text("<name>Post gain</name> defines gain applied to the incoming signal, but it does NOT affect "
             "the follower section. It processes the follower's output, so it differs from "
             "<reference>Input gain</reference> when automatic modes or complex follower settings are "
             "used."),
        40, true);
    SetupGain(parameters.tempGain, *this, "Temp gain", "SubGain", Help("D_TempGain"), 40, true);
    SetupGain(parameters.outputGain, *this, "Output gain", "OutputGain",
              Text("<name>Output gain</name> defines the gain applied to the output signal."), 40, true);
    SetupGain(
        parameters.outputGain2, *this, "Output gain 2", "OutputGain2",
        Text("<name>Output gain 2</name> has the same effect as <reference>Output gain</reference> and is "
             "available simply for convenience when designing devices."),
        40, true);
    SetupGain(parameters.postSatGain, *this, "Post-sat gain", "PostSatGain",
              Text("<name>Post-sat gain</name> is a gain applied after the saturators, before the dry/wet "
                   "processing. It's provided for convenience."),
              40, false);
    parameters.postSatGain.SetVersion(kPostSaturatorGainsVersion);
    SetupGain(parameters.finalGain, *this, "Final gain", "FinalGain",
              Text("<name>Final gain</name> is a the final stage of the plugin, applied after the dry/wet."),
              40, false);
    parameters.finalGain.SetVersion(kPostSaturatorGainsVersion);
    SetupRanged(parameters.dryWet, this, Text("Dry/Wet"), Text("Depth"), Help("D_DryWet"), 0, 1, 1);
    parameters.dryWet.SetOption(YAutomatable::kFineStep, true);
    parameters.lookAhead.Member().SetOffText(Text("Off"));
    SetupRanged(parameters.lookAhead, this, Text("Look-ahead"), Text("LookAhead"), Help("D_LookAhead"), 0,
                kLongestLookAhead, 0);
    parameters.lookAhead.SetOption(YAutomatable::kImmediate, true);
    YParameter::SetupChoice(parameters.shapeMode, this, Text("Mode"), Text("ShapeMode"), Help("D_ShapeMode"),
                            1);
    // Maximize keeps the range it was built with.
    const double maximizeMin = parameters.maximize.Member().GetMin(),
                 maximizeMax = parameters.maximize.Member().GetMax();
    SetupRanged(
        parameters.maximize, this, Text("Maximize"), Text("Maximize"),
        Text("<name>Maximize</name> controls the automatic output gain according to current processing "
             "shape. The AGC feature is usually the better choice to keep the output level."),
        maximizeMin, maximizeMax, 0);
    SetupGain(
        parameters.grOffset, *this, "GR offset", "GROffset",
        Text("<name>GR offset</name> is added to the gain reduction meter and serves as a compensation if "
             "the GR meter produces nonzero value for silence for example."),
        20, false);
    parameters.grOffset.SetOption(YAutomatable::kAutomatable, false);
    YParameter::SetupSwitch(parameters.superFastAttack, this, Text("Super-fast attack"),
                            Text("SuperFastAttack"), Help("D_SuperFastAttack"), false, 0, 0);
    YParameter::SetupSwitch(
        parameters.sideChainCompensation, this, Text("Side-chain compensation"),
        Text("SideChainCompensation"),
        Text("<name>Side-chain compensation</name> disables <reference>Maximize</reference> and "
             "<reference>Output gain 2</reference> features. Use it when the detection listens to a "
             "side-chain: "
             "the output compensation follows the input level, which would give huge output levels when the "
             "side-chain is much louder than the input."),
        false, 0, 0);
    // A new look-ahead is a new latency: the host hears of it a quarter of a second later.
    parameters.lookAhead.changed.ConnectHandler(static_cast<YParameterOwner*>(this),
                                                &YParameterOwner::FireLatencyChanged);

    for (int32_t k = 0; k < kFollowerCount; ++k) {
        FollowerSlot& slot = slots[size_t(k)];
        slot.active = k == 0;
        parameters.followerParameters[size_t(k)].Setup(*this, k + 1);
        slot.transformOut.SetLine(0, 1);
        slot.transformIn.SetLine(0, 1);
    }
    for (int32_t k = 0; k < kProcessorCount; ++k)
        parameters.processorParameters[size_t(k)].Setup(*this, k + 1);
    CreateEqualizerParameters();
    // The Saturators tab and its two panels come last.
    for (int32_t i = 0; i < 2; ++i) parameters.saturatorParameters[size_t(i)].Setup(this, i);
}

void YZestraComp::CreateEqualizerParameters() {
    using namespace YZestraCompParametersDetail;
    parameters.eqTab.SetNames(
        this, Text("Equalizer"), Text("~"),
        Text("<name>Equalizer tab</name> contains the integrated dynamic equalizer you can use to "
             "pre-process the input or post-process the output."));
    parameters.eqTab.SetOption(YAutomatable::kUnlisted, true);
    // The empty id takes the display name: the switch is stored as "Eq".
    YParameter::SetupSwitchedSection(
        parameters.eqSection, this, Text("Eq"), YString(),
        Text("<name>Equalizer panel</name> contains the integrated dynamic equalizer you can use to "
             "pre-process the input or post-process the output."),
        0, false);
    YParameter::SetupSwitch(
        parameters.eqPre, this, Text("Pre"), Text("EqPre"),
        Text("<name>Pre</name> switch makes the equalizer process the input signal before the input "
             "saturator. If this is switched off, it processes the output signal after the dynamics "
             "processing and before the output saturator."),
        false, 0, 0);
    // The band parameters' host names and the ids of the equaliser's own
    // parameters are built from these two texts.
    equalizer.bandParameters.name = Text("Eq");
    equalizer.idSuffix = Text("Eq");
    equalizer.SetupBands(*this, EqualizerProcessor::kEngineBandCount);
    equalizer.SetupDryWet();
    equalizer.SetupShift();
    equalizer.SetupHighPass(*this, equalizer.idSuffix);
    equalizer.SetupLowPass(*this, equalizer.idSuffix);
}
