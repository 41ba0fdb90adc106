/*
 * Builds the controls of one transfer-curve processor in two stages. The constructor gives the
 * four real parameters a value of 0.0 and a placeholder range of 0 to 1. Setup then puts in the
 * working ranges and defaults through SetupRanged and registers the controls under ids that end in
 * the processor number. Processors of the same owner need different numbers, because the number is
 * all that keeps their ids apart.
 */
#include "modules/dynamics/ProcessorParameters.h"

#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "plugin/core/YAudioPlugin.h"

ProcessorParameters::ProcessorParameters()
    : threshold(YValueCell<double>(0.0), 0.0, 1.0), ratio(YValueCell<double>(0.0), 0.0, 1.0),
      knee(YValueCell<double>(0.0), 0.0, 1.0), range(YValueCell<double>(0.0), 0.0, 1.0) {
    range.Member().SetOffText(YString("Off"));
}

void ProcessorParameters::Setup(YAudioPlugin& owner, int32_t number) {
    using namespace YDynamicsParameterSetup;
    // One tab serves all the processors, so numbers other than 1 leave their own tab member
    // without names or an owner.
    if (number == 1) {
        tab.SetNames(&owner, Text("Processors"), Text("~"),
                     Text("<name>Processors tab</name> contains all of the processors, which are combined to "
                          "produce the plugin's transfer curve."));
        tab.SetOption(YParameterFlags::kUnlisted, true);
    }
    // The shown name has a space before the number and the id has none: number 2 gives "Processor
    // 2" and "Processor2".
    YString sectionName = Text("Processor ");
    sectionName.Append(YString::FromInteger(number));
    // The last argument is true for processor 1 and false for the others, so the panels do not all
    // start alike.
    YParameter::SetupSwitchedSection(section, &owner, sectionName, Numbered("Processor", number),
                                     Text("<name>Processor panel</name> contains parameters of the "
                                          "processor, which defines one segment in the "
                                          "transfer curve. It can behave like a compressor or expander."),
                                     0, number == 1);

    SetupRanged(threshold, &owner, Text("Threshold"), Numbered("Threshold", number),
                Text("<name>Threshold</name> determines the minimum signal level above which the compression "
                     "effect starts to apply."),
                0.01, 1, 0.5);
    threshold.SetOption(YParameterFlags::kFineStep, true);
    ratio.Member().SetOrigin(0);
    SetupRanged(
        ratio, &owner, Text("Ratio"), Numbered("Ratio", number),
        Text("<name>Ratio</name> defines the compression or expansion ratio of the input signal above "
             "the threshold."),
        1, 100, 4);
    ratio.SetOption(YParameterFlags::kFineStep, true);
    SetupRanged(knee, &owner, Text("Knee size"), Numbered("Knee", number),
                Text("<name>Knee size</name> defines size of the knee smoothening the transfer curve."), 0, 1,
                0);
    knee.SetOption(YParameterFlags::kFineStep, true);
    // The default equals the maximum, 96, so a new processor starts with the widest interval above
    // its threshold.
    SetupRanged(range, &owner, Text("Range"), Numbered("Range", number),
                Text("<name>Range</name> defines size of the interval above the threshold after which the "
                     "original signal ratio is restored."),
                1, 96, 96);
    range.Member().SetOrigin(0);
    range.SetOption(YParameterFlags::kFineStep, true);
    YParameter::SetupSwitch(
        expander, &owner, Text("Expander"), Numbered("Expander", number),
        Text("<name>Expander</name> switch changes the processor from compressor to expander."), false, 0, 0);
    YParameter::SetupSwitch(inverse, &owner, Text("Inverse"), Numbered("Inverse", number),
                            Text("<name>Inverse</name> switch inverts the ratio creating a downwards curve. "
                                 "Note- that the ratio values then have a different meaning."),
                            false, 0, 0);
}
