/*
 * Builds the parameter set of the dynamics engine, sets up the General panel, and lets the engine
 * find out whether the values behind its processing update have changed. CollectUpdateValues
 * flattens those values into one array of doubles and remembers the cells of the ranged ones;
 * HasUpdateValues later compares such an array with the live values. Both rely on the same order,
 * VisitRangedValues first and VisitOtherValues after it, so the visitors define the array's
 * layout. A comparison can succeed only after a collection.
 */
#include "modules/dynamics/DynamicsEngineParameters.h"

#include <atomic>
#include <initializer_list>

#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "plugin/core/YAudioPlugin.h"

namespace DynamicsEngineParametersDetail {

const char* const kShapeModeItems[] = {"Linear", "Squared", "Logarithmic"};
// The choice parameter takes the address of a pointer to the items, so the pointer needs a named
// variable that lives as long as the program; the address of the array itself would have another
// type.
const char* const* const kShapeModeList = kShapeModeItems;

using namespace YDynamicsParameterSetup;

// The version of the state format that brought the gains after the saturators.
constexpr int32_t kPostSaturatorGainsVersion = 110000;

// The range is symmetric around the default of 0: 40 gives -40 to 40, in place of the -24 to 24
// from the constructor. When smooth is false, kFineStep is left as it was rather than switched
// off.
void SetupGain(YDecibelParameter& gain, YAudioPlugin& owner, const char* name, const char* id,
               const YString& help, double range, bool smooth) {
    SetupRanged(gain, &owner, Text(name), Text(id), help, -range, range, 0);
    if (smooth) gain.SetOption(YParameterFlags::kFineStep, true);
}

} // namespace DynamicsEngineParametersDetail

// The count 3 given to shapeMode must match the entries of kShapeModeItems. Its starting index 1
// selects "Squared", the same default that SetupGeneral passes.
DynamicsEngineParameters::DynamicsEngineParameters()
    : gainIn(YValueCell<double>(0.0), -24.0, 24.0), drive(YValueCell<double>(0.0), -24.0, 24.0),
      postGain(YValueCell<double>(0.0), -24.0, 24.0), tempGain(YValueCell<double>(0.0), -24.0, 24.0),
      outputGain(YValueCell<double>(0.0), -24.0, 24.0), outputGain2(YValueCell<double>(0.0), -24.0, 24.0),
      postSatGain(YValueCell<double>(0.0), -24.0, 24.0), finalGain(YValueCell<double>(0.0), -24.0, 24.0),
      dryWet(YValueCell<double>(1.0), 0.0, 1.0), lookAhead(YValueCell<double>(0.0), 0.0, 1.0),
      shapeMode(YValueCell<int32_t>(1), &DynamicsEngineParametersDetail::kShapeModeList, 3),
      maximize(YValueCell<double>(0.0), 0.0, 1.0), grOffset(YValueCell<double>(0.0), -24.0, 24.0) {}

// Visits 8 + 4 * 7 + 4 * 4 = 52 parameters. gainIn, postSatGain, finalGain and grOffset are not
// among them, so a change in one of these alone does not make HasUpdateValues return false. A
// parameter added here must also be counted in kUpdateValueCount, or CollectUpdateValues writes
// past the end of its array.
template <typename Visit> void DynamicsEngineParameters::VisitRangedValues(Visit visit) const {
    for (const YRangedParameter* p : std::initializer_list<const YRangedParameter*>{
             &drive, &postGain, &tempGain, &outputGain, &outputGain2, &dryWet,
             static_cast<const YRangedParameter*>(&lookAhead), &maximize})
        visit(*p);
    // The followers take indices 8 to 35, seven each: the attack of follower 2 is at 8 + 2 * 7 =
    // 22.
    for (const FollowerParameters& f : followerParameters)
        for (const YRangedParameter* p : std::initializer_list<const YRangedParameter*>{
                 static_cast<const YRangedParameter*>(&f.attack), &f.releaseMin, &f.release, &f.autoSpeed,
                 &f.peakHold, &f.rmsLength, &f.delay})
            visit(*p);
    // The processors take indices 36 to 51, four each: the ratio of processor 2 is at 36 + 2 * 4 +
    // 1 = 45.
    for (const ProcessorParameters& p : processorParameters)
        for (const YRangedParameter* r : std::initializer_list<const YRangedParameter*>{
                 static_cast<const YRangedParameter*>(&p.threshold), &p.ratio, &p.knee, &p.range})
            visit(*r);
}

// Adds 4 + 4 * 2 + 4 * 3 = 24 values, which with the 52 ranged ones fill the 76 of
// kUpdateValueCount. Switches and indices reach the visitors in this file as doubles, so a switch
// that is on compares as 1.0.
template <typename Visit> bool DynamicsEngineParameters::VisitOtherValues(double rate, Visit visit) const {
    // The rate is visited like a parameter, so a new processing rate alone counts as a change.
    if (!visit(shapeMode.GetIndex()) || !visit(superFastAttack.IsOn()) ||
        !visit(sideChainCompensation.IsOn()) || !visit(rate))
        return false;
    for (const FollowerParameters& f : followerParameters)
        if (!visit(f.section.IsOn()) || !visit(f.releaseMode.GetIndex())) return false;
    for (const ProcessorParameters& p : processorParameters)
        if (!visit(p.section.IsOn()) || !visit(p.expander.IsOn()) || !visit(p.inverse.IsOn())) return false;
    return true;
}

// Although const, this rewrites rangedSources and rangedCount, so it must not run at the same time
// as another collection or a comparison on the same object.
void DynamicsEngineParameters::CollectUpdateValues(std::array<double, kUpdateValueCount>& values,
                                                   double rate) const {
    // One index runs through both visits, which keeps each ranged value and its cell pointer at
    // the same position.
    size_t i = 0;
    VisitRangedValues([&](const YRangedParameter& p) {
        values[i] = p.GetCurrentValue();
        rangedSources[i++] = p.GetCurrentPointer();
    });
    // Marks where the other values begin, here 52; HasUpdateValues resumes its comparison from
    // this index.
    rangedCount = i;
    // Returning true each time keeps VisitOtherValues from stopping early, so the array is filled
    // to its end.
    VisitOtherValues(rate, [&](double v) {
        values[i++] = v;
        return true;
    });
}

// The comparison is exact, without a tolerance, and a NaN equals nothing, so a NaN value reads as
// a change on each call.
bool DynamicsEngineParameters::HasUpdateValues(const std::array<double, kUpdateValueCount>& values,
                                               double rate) const {
    // Without this check the ranged loop would be skipped and the other values compared from index
    // 0, against the wrong entries.
    if (rangedCount == 0) return false;
    // The ranged values straight from their cells, as GetCurrentValue reads them.
    for (size_t i = 0; i < rangedCount; ++i)
        if (std::atomic_ref<double>(*rangedSources[i]).load(std::memory_order_relaxed) != values[i])
            return false;
    // The post-increment in the visitor must advance once per visited value; the first mismatch
    // returns false and ends the visit.
    size_t i = rangedCount;
    return VisitOtherValues(rate, [&](double v) { return values[i++] == v; });
}

// The look-ahead's latency handler is connected last, so changes made to its value during this
// set-up do not reach it.
void DynamicsEngineParameters::SetupGeneral(YAudioPlugin& owner, double longestLookAhead) {
    using namespace DynamicsEngineParametersDetail;
    YParameter::SetupSection(
        general, &owner, Text("General parameters"), Text("General"),
        Text("<name>General parameters panel</name> contains the main parameters, such as "
             "input/output gain."),
        0);
    SetupGain(
        gainIn, owner, "Input gain", "GainIn",
        Text("<name>Input gain</name> defines gain applied to the incoming signal. It is the first stage "
             "of the processing and it is also applied to a side-chain signal used for detection. "
             "<reference>Dry/Wet</reference> takes its dry source after &owner gain."),
        40, true);
    SetupGain(
        drive, owner, "Drive", "",
        Text("<name>Drive</name> defines gain applied to the incoming signal before the follower section. "
             "Unlike <reference>Input gain</reference> &owner one gets negated by "
             "<reference>Dry/Wet</reference>."),
        40, true);
    SetupGain(
        postGain, owner, "Post gain", "Gain",
        Text("<name>Post gain</name> defines gain applied to the incoming signal, but it does NOT affect "
             "the follower section. It processes the follower's output, so it differs from "
             "<reference>Input gain</reference> when automatic modes or complex follower settings are "
             "used."),
        40, true);
    SetupGain(tempGain, owner, "Temp gain", "SubGain", Help("D_TempGain"), 40, true);
    SetupGain(outputGain, owner, "Output gain", "OutputGain",
              Text("<name>Output gain</name> defines the gain applied to the output signal."), 40, true);
    SetupGain(
        outputGain2, owner, "Output gain 2", "OutputGain2",
        Text("<name>Output gain 2</name> has the same effect as <reference>Output gain</reference> and is "
             "available simply for convenience when designing devices."),
        40, true);
    SetupGain(postSatGain, owner, "Post-sat gain", "PostSatGain",
              Text("<name>Post-sat gain</name> is a gain applied after the saturators, before the dry/wet "
                   "processing. It's provided for convenience."),
              40, false);
    postSatGain.SetVersion(kPostSaturatorGainsVersion);
    SetupGain(finalGain, owner, "Final gain", "FinalGain",
              Text("<name>Final gain</name> is a the final stage of the plugin, applied after the dry/wet."),
              40, false);
    finalGain.SetVersion(kPostSaturatorGainsVersion);
    // The default is 1, the top of the range, which matches the constructor's starting value.
    SetupRanged(dryWet, &owner, Text("Dry/Wet"), Text("Depth"), Help("D_DryWet"), 0, 1, 1);
    dryWet.SetOption(YParameterFlags::kFineStep, true);
    lookAhead.Member().SetOffText(Text("Off"));
    SetupRanged(lookAhead, &owner, Text("Look-ahead"), Text("LookAhead"), Help("D_LookAhead"), 0,
                longestLookAhead, 0);
    lookAhead.SetOption(YParameterFlags::kImmediate, true);
    YParameter::SetupChoice(shapeMode, &owner, Text("Mode"), Text("ShapeMode"), Help("D_ShapeMode"), 1);
    // Maximize keeps the range it was built with.
    const double maximizeMin = maximize.Member().GetMin(), maximizeMax = maximize.Member().GetMax();
    SetupRanged(
        maximize, &owner, Text("Maximize"), Text("Maximize"),
        Text("<name>Maximize</name> controls the automatic output gain according to current processing "
             "shape. The AGC feature is usually the better choice to keep the output level."),
        maximizeMin, maximizeMax, 0);
    SetupGain(
        grOffset, owner, "GR offset", "GROffset",
        Text("<name>GR offset</name> is added to the gain reduction meter and serves as a compensation if "
             "the GR meter produces nonzero value for silence for example."),
        20, false);
    grOffset.SetOption(YParameterFlags::kAutomatable, false);
    YParameter::SetupSwitch(superFastAttack, &owner, Text("Super-fast attack"), Text("SuperFastAttack"),
                            Help("D_SuperFastAttack"), false, 0, 0);
    YParameter::SetupSwitch(
        sideChainCompensation, &owner, Text("Side-chain compensation"), Text("SideChainCompensation"),
        Text("<name>Side-chain compensation</name> disables <reference>Maximize</reference> and "
             "<reference>Output gain 2</reference> features. Use it when the detection listens to a "
             "side-chain: "
             "the output compensation follows the input level, which would give huge output levels when the "
             "side-chain is much louder than the input."),
        false, 0, 0);
    // A new look-ahead is a new latency: the host hears of it a quarter of a second later.
    lookAhead.changed.ConnectHandler(static_cast<YParameterOwner*>(&owner),
                                     &YParameterOwner::FireLatencyChanged);
}
