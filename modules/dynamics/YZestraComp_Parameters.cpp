/*
 * Sets up the plugin's parameters and the starting state of its follower slots. The base class
 * goes first, then the general parameters, each follower with its slot, the processors, the
 * equalizer and the saturators. Slots and follower parameters are paired by index, and that
 * pairing carries through to audio processing and storage.
 */
#include <algorithm>

#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "modules/dynamics/YZestraComp.h"

void YZestraComp::CreateParameters() {
    YModulatorPlugin::CreateParameters();
    // The set-up of the channels, next, makes them.
    options.modulatorCount = std::max(0, Context().dynamicsModulatorCount);
    options.modulatorCurvePoints = Context().dynamicsModulatorCurvePoints;
    gainFollower.Initialize(this);
    for (FollowerSlot& slot : slots) slot.preprocessor.Initialize(this);

    parameters.SetupGeneral(*this, kLongestLookAhead);

    for (int32_t k = 0; k < kFollowerCount; ++k) {
        FollowerSlot& slot = slots[size_t(k)];
        // Only the first slot starts active; UpdateFollowerSlot later overwrites this from the
        // section's switch.
        slot.active = k == 0;
        FollowerParameters& group = parameters.followerParameters[size_t(k)];
        // Numbers start at 1 here, as in Store: slot 0 belongs to "Follower1".
        group.Setup(*this, k + 1);
        slot.transformOut.SetLine(0, 1);
        slot.transformIn.SetLine(0, 1);
        // Stands after group.Setup because it reads the name of the section set up there.
        curveTargets.Bind(*this, k, group.section.GetName(), slot.preprocessor.Eq().BandParameters(),
                          Context().sideChainCurveTargets, slot.transformOut, slot.transformIn,
                          Context().transformationCurveTargets);
    }
    for (int32_t k = 0; k < kProcessorCount; ++k)
        parameters.processorParameters[size_t(k)].Setup(*this, k + 1);
    CreateEqualizerParameters();
    // The Saturators tab and its two panels come last.
    for (int32_t i = 0; i < 2; ++i) parameters.saturatorParameters[size_t(i)].Setup(this, i);
}

void YZestraComp::CreateEqualizerParameters() {
    using namespace YDynamicsParameterSetup;
    parameters.eqTab.SetNames(
        this, Text("Equalizer"), Text("~"),
        Text("<name>Equalizer tab</name> contains the integrated dynamic equalizer you can use to "
             "pre-process the input or post-process the output."));
    parameters.eqTab.SetOption(YParameterFlags::kUnlisted, true);
    // The empty id takes the display name: the switch is stored as "Eq".
    YParameter::SetupSwitchedSection(
        parameters.eqSection, this, Text("Eq"), YString(),
        Text("<name>Equalizer panel</name> contains the integrated dynamic equalizer you can use to "
             "pre-process the input or post-process the output."),
        0, false);
    // Has an effect only while eqSection is on, since ProcessChunk tests both switches.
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
    // This call and the next are handed idSuffix, so it must be assigned before them.
    equalizer.SetupHighPass(*this, equalizer.idSuffix);
    equalizer.SetupLowPass(*this, equalizer.idSuffix);
}
