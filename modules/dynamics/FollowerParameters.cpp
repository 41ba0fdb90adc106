/*
 * Defines the parameters of one level follower in two stages. The constructor gives them
 * provisional values and their choice lists, and Setup then supplies the owner, names,
 * identifiers, help, real ranges and defaults. The follower's number goes into the identifiers, so
 * that several followers can share one owner, and it also decides the tab, the section's switch
 * argument and the collapsed state.
 */
#include "modules/dynamics/FollowerParameters.h"

#include <memory>

#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "modules/dynamics/YGroupPresets.h"
#include "plugin/core/YAudioPlugin.h"

namespace FollowerParametersDetail {

// The position in this list is the parameter's value, and the constructor passes the length as a
// literal 6, so a new entry has to change both. Setup picks index 0, "Manual".
const char* const kReleaseModeItems[] = {"Manual",   "Automatic", "Automatic fast",
                                         "Linear 1", "Linear 2",  "Opto"};
// The choice parameters take the address of a pointer to the list, so this pointer needs static
// lifetime as well.
const char* const* const kReleaseModeList = kReleaseModeItems;
// The order matters here too: Setup selects its default by position, and the length has to agree
// with kOperationCount.
const char* const kOperationItems[] = {"Ratio",          "Add",      "Add (log)", "Subtract",
                                       "Subtract (log)", "Maximize", "Minimize"};
const char* const* const kOperationList = kOperationItems;

constexpr char kPanelHelp[] =
    "<name>Follower panel</name> contains the parameters defining how the plugin determines the level of "
    "the source signal. Each follower measures either the input or the side-chain signal. Followers 2 and "
    "higher can combine their output with the level of the previous followers, see "
    "<reference>Operation</reference> and <reference>Depth</reference>.";
constexpr char kDelayHelp[] =
    "<name>Delay</name> defines how much the follower output should be delayed. It can keep the attacks "
    "intact, or combine several followers into more complex responses.";
constexpr char kDepthHelp[] =
    "<name>Depth</name> defines how much this follower affects the resulting follower output. Its meaning "
    "depends on the <reference>Operation</reference>; 0% leaves the resulting level unchanged.";

} // namespace FollowerParametersDetail

// The 0 to 1 ranges and zero values only hold until Setup runs, which replaces them, for example
// with 0 to 10 for the times. The choice lists and their lengths are given here and not again in
// Setup.
FollowerParameters::FollowerParameters()
    : attack(YValueCell<double>(0.0), 0.0, 1.0), releaseMin(YValueCell<double>(0.0), 0.0, 1.0),
      release(YValueCell<double>(0.0), 0.0, 1.0),
      releaseMode(YValueCell<int32_t>(0), &FollowerParametersDetail::kReleaseModeList, 6),
      autoSpeed(YValueCell<double>(0.0), 0.0, 1.0), peakHold(YValueCell<double>(0.0), 0.0, 1.0),
      rmsLength(YValueCell<double>(0.0), 0.0, 1.0), delay(YValueCell<double>(0.0), 0.0, 1.0),
      linkChannels(YValueCell<double>(0.0), 0.0, 1.0),
      operation(YValueCell<int32_t>(0), &FollowerParametersDetail::kOperationList, kOperationCount),
      depth(YValueCell<double>(0.0), 0.0, 1.0) {
    rmsLength.Member().SetOffText(YString("Peak"));
}

// Numbers start at 1. Each follower of one owner needs its own number, or their identifiers would
// collide.
void FollowerParameters::Setup(YAudioPlugin& owner, int32_t number) {
    using namespace YDynamicsParameterSetup;
    using namespace FollowerParametersDetail;
    // The tab is common to all followers, so only the first one names it.
    if (number == 1) {
        tab.SetNames(
            &owner, Text("Followers"), Text("FollowerTab"),
            Text("<name>Followers tab</name> contains all of the level followers the plugin provides "
                 "with all their parameters and the way they are combined."));
        tab.SetOption(YParameterFlags::kUnlisted, true);
    }
    YString sectionName = Text("Follower ");
    sectionName.Append(YString::FromInteger(number));
    // The last argument is true for follower 1 alone, which sets its section apart from those of
    // the higher followers.
    YParameter::SetupSwitchedSection(section, &owner, sectionName, Numbered("Follower", number),
                                     Text(kPanelHelp), 0, number == 1);
    // Followers 1 and 2 start open, and those from 3 on start collapsed.
    const bool collapsed = number >= 3;
    // The new bits are added to the flags already present, so whatever the section set-up put
    // there survives; this has to come after that set-up. The sum is an int, hence the cast back.
    section.SetFlags1(uint8_t(section.GetFlags1() | YSectionParameter::kCollapsible |
                              (collapsed ? YSectionParameter::kCollapsedByDefault : 0)));
    // The present state is set from the same value as the default flag, so the two agree at the
    // start.
    section.SetCollapsed(collapsed);
    // The key carries no number, so all followers attach to their presets under the same one.
    AttachGroupPresets(section, Text("YFluxmorphFollower"));

    SetupRanged(attack, &owner, Text("Attack"), Numbered("Attack", number), Help("D_Attack"), 0, 10, 0.01);
    SetupRanged(releaseMin, &owner, Text("Release min"), Numbered("ReleaseMin", number), Help("D_ReleaseMin"),
                0, 10, 0);
    SetupRanged(release, &owner, Text("Release"), Numbered("Release", number), Help("D_Release"), 0, 10, 0.1);
    YParameter::SetupChoice(releaseMode, &owner, Text("Release mode"), Numbered("ReleaseMode", number),
                            Help("D_ReleaseMode"), 0);
    // Unlike the other ranges here, this one starts above zero, so the speed can't be set to 0.
    SetupRanged(autoSpeed, &owner, Text("Auto speed"), Numbered("Speed", number), Help("D_AutoReleaseSpeed"),
                0.001, 10, 1);
    SetupRanged(peakHold, &owner, Text("Peak hold"), Numbered("PeakHold", number), Help("D_PeakHold"), 0, 10,
                0);
    SetupRanged(rmsLength, &owner, Text("RMS length"), Numbered("RMSLength", number), Help("D_RMSLength"), 0,
                10, 0);
    SetupRanged(delay, &owner, Text("Delay"), Numbered("Delay", number), Text(kDelayHelp), 0, 10, 0);
    SetupRanged(linkChannels, &owner, Text("Link channels"), Numbered("LinkChannels", number),
                Help("D_LinkChannels"), 0, 1, 1);
    // Default 1 is "Add" in kOperationItems, not the "Ratio" at index 0 that the constructor
    // started with.
    YParameter::SetupChoice(operation, &owner, Text("Operation"), Numbered("Operation", number),
                            Help("D_Operation"), 1);
    operation.SetOption(YParameterFlags::kFineStep, true);
    // Starts at full depth, so a follower takes full part in the combination until its depth is
    // lowered.
    SetupRanged(depth, &owner, Text("Depth"), Numbered("Depth", number), Text(kDepthHelp), 0, 1, 1);
    depth.SetOption(YParameterFlags::kFineStep, true);
    YParameter::SetupSwitch(
        sideChain, &owner, Text("Side-chain"), Numbered("SideChain", number),
        Text("<name>Side-chain</name> button activates the side-chain input as the source for "
             "level measurement."),
        false, 0, 0);
    // Off by default. As the help text puts it, an envelope value of 0.25 becomes 0.75 when this
    // is on.
    YParameter::SetupSwitch(
        invert, &owner, Text("Invert"), Numbered("Invert", number),
        Text("<name>Invert</name> switch inverts the envelope value from 'x' to '1-x', it may "
             "be useful creatively."),
        false, 0, 0);
}
