/*
 * Describes the controls of one saturator and registers them with an owner, for the input or the
 * output side. The constructor makes the values with placeholder ranges and binds the mode list;
 * Setup then adds the panel, its presets, the main controls and last the nested harmonics panel
 * with its four levels. The real parameters go through the helper Real, which adds a control
 * origin to the shared ranged set-up. The index ends each id, so the two saturators can live under
 * one owner without their ids meeting.
 */
#include "modules/dynamics/SaturatorParameters.h"

#include <memory>

#include "modules/dynamics/YDynamicsParameterSetup.h"
#include "modules/dynamics/YGroupPresets.h"

namespace SaturatorParametersDetail {

// An item's position is the value of the mode parameter: 0 is "Soft 1", 4 is "Clip 1" and 8 is
// "Folder 2". Moving an item therefore changes what an existing value selects, and adding one also
// means raising the count of 9 in the constructor.
const char* const kModeItems[] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",  "Clip 1",
                                  "Clip 2", "Clip 3", "Folder 1", "Folder 2"};
// The choice parameter takes the address of a pointer to the list, so this pointer needs an object
// of its own that outlives the parameters; a namespace constant gives it one.
const char* const* const kModeList = kModeItems;

using namespace YDynamicsParameterSetup;

// A real parameter's range and default, then its set-up, which starts its
// value, current value and previous-block value at the default; origin is
// where a control's bar starts.
void Real(YRangedParameter& p, YParameterOwner* owner, double min, double max, double defaultValue,
          double origin, const char* name, const YString& id, const char* help) {
    SetupRanged(p, owner, Text(name), id, Text(help), min, max, defaultValue);
    p.Member().SetOrigin(origin);
}

} // namespace SaturatorParametersDetail

// The ranges here are replaced in Setup, but the mode's list and count are given here alone:
// SetupChoice later passes just names and a default.
SaturatorParameters::SaturatorParameters()
    : dryWet(YValueCell<double>(0.0), 0.0, 1.0), gainIn(YValueCell<double>(0.0), 0.0, 1.0),
      gainOut(YValueCell<double>(0.0), 0.0, 1.0), threshold(YValueCell<double>(0.0), 0.0, 1.0),
      evenHarmonics(YValueCell<double>(0.0), 0.0, 1.0),
      mode(YValueCell<int32_t>(0), &SaturatorParametersDetail::kModeList, 9),
      harmonic2(YValueCell<double>(0.0), 0.0, 1.0), harmonic3(YValueCell<double>(0.0), 0.0, 1.0),
      harmonic4(YValueCell<double>(0.0), 0.0, 1.0), harmonic5(YValueCell<double>(0.0), 0.0, 1.0) {}

void SaturatorParameters::Setup(YParameterOwner* owner, int32_t index) {
    using namespace SaturatorParametersDetail;
    // Saturator 1 skips this block, so its tab member stays without names or an owner.
    if (index == 0) {
        tab.SetNames(owner, Text("Saturators"), Text("~"),
                     Text("<name>Saturator tab</name> contains the input or output saturators, which can add "
                          "additional character to the signal."));
        tab.SetOption(YParameterFlags::kUnlisted, true);
    }
    // Index 0 gives the input name and any other value the output name. The ids count from 0, so
    // they are "Saturator0" and "Saturator1", unlike the processors, which count from 1.
    YParameter::SetupSwitchedSection(
        section, owner, Text(index == 0 ? "Input saturator" : "Output saturator"),
        Numbered("Saturator", index),
        Text("<name>Saturator panel</name> contains parameters of the saturator."), 0, false);
    // Both saturators pass the same type name, so a preset saved from the input panel can also
    // serve the output panel.
    AttachGroupPresets(section, Text("YFluxmorphSaturator"));

    Real(dryWet, owner, 0.0, 1.0, 0.2, 0.0, "Dry/Wet", Numbered("SDryWet", index),
         "<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% "
         "means "
         "no processing at all.");
    // The origin is a fraction of the control, not a value in decibels: 0 lies halfway between -40
    // and 40, so 0.5 starts the bar at the default. The output gain follows the same pattern, and
    // a lopsided range would need another origin.
    Real(gainIn, owner, -40.0, 40.0, 0.0, 0.5, "Input gain", Numbered("SGainIn", index),
         "<name>Input</name> defines the input gain.");
    Real(
        gainOut, owner, -40.0, 40.0, 0.0, 0.5, "Output gain", Numbered("SGainOut", index),
        "<name>Output</name> defines the gain applied to the output. It is processed after the clipper, if "
        "enabled, hence the output saturator's output gain serves as ceiling if you are creating a limiter.");
    // The minimum is tiny but above zero, and it is also the default, so the threshold starts at
    // the bottom of its range. The cell holds a double; in a float, 1e-40 would be a subnormal
    // number.
    Real(threshold, owner, 1e-40, 1.0, 1e-40, 0.0, "Threshold", Numbered("SThreshold", index),
         "<name>Threshold</name> determines the minimal signal level above which the effect starts to apply. "
         "By lowering the threshold you increase loudness and also distortion being the effect of "
         "saturation.");
    threshold.SetOption(YParameterFlags::kFineStep, true);
    Real(evenHarmonics, owner, 0.0, 5.0, 0.1, 0.0, "Even harmonics", Numbered("SEvenHarmonics", index),
         "<name>Analog</name> determines the amount of even harmonics added to the signal in addition to the "
         "main saturation. Unlike the <reference>Harmonics panel</reference>, whose harmonics do not depend "
         "on the saturation, this amount follows the saturated signal.");
    YParameter::SetupChoice(mode, owner, Text("Mode"), Numbered("SMode", index),
                            Text("<name>Mode</name> defines saturation shape and its' character."), 0);
    // This switch passes true, where clipping and both section switches of the saturator pass
    // false.
    YParameter::SetupSwitch(
        dcBlocker, owner, Text("DC blocker"), Numbered("SDCBlocker", index),
        Text("<name>DC blocker</name> activates the integrated DC blocker that should remove "
             "any signal offset, which can especially be caused by the harmonic generators."),
        true, 0, 0);
    YParameter::SetupSwitch(clip, owner, Text("Clip"), Numbered("SClip", index),
                            Text("<name>Enable clipping</name> activates the clipper performed after the "
                                 "saturation and the harmonics generator."),
                            false, 0, 0);
    YParameter::SetupSwitchedSection(
        harmonicsSection, owner, Text("Harmonics"), Numbered("SHarmonics", index),
        Text("<name>Harmonics panel</name> provides a generator of additional harmonics. This processing is "
             "applied after the saturation. Transistors and digital shaping devices generate only odd "
             "harmonics (3rd, 5th), while tubes, tapes and other analog devices create even ones (2nd, 4th) "
             "as well."),
        0, false);
    // Nested in the saturator's panel: it keeps the panel's preset group
    // going and its parameters' host names carry the saturator's name.
    harmonicsSection.SetFlags2(uint8_t(harmonicsSection.GetFlags2() | YSectionParameter::kKeepsGroup));
    harmonicsSection.SetOption2(YParameter::kGroupStart, false);
    const char* const names[] = {"2nd", "3rd", "4th", "5th"};
    const char* const stems[] = {"SH2L", "SH3L", "SH4L", "SH5L"};
    const char* const helps[] = {
        "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.",
        "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.",
        "<name>4th</name> controls the amount of 4th harmonic typical for tubes.",
        "<name>5th</name> controls the amount of 5th harmonic typical for transistors."};
    // The names, id stems, help texts and levels are matched by position, so all four arrays must
    // keep the same order. With k = 1 and index 0, harmonic3 gets the name "3rd" and the id
    // "SH3L0".
    YPercentParameter* levels[] = {&harmonic2, &harmonic3, &harmonic4, &harmonic5};
    for (int32_t k = 0; k < 4; ++k) {
        // The range is signed with its default 0 in the middle, hence the origin 0.5.
        Real(*levels[k], owner, -1.0, 1.0, 0.0, 0.5, names[k], Numbered(stems[k], index), helps[k]);
        levels[k]->SetOption(YParameterFlags::kFineStep, true);
    }
}
