/*
 * Decides which set of saturator parameters an instance offers and registers that set with its
 * owner. YSaturatorVariant::Of derives the variant flags from the instance's place and names. The
 * constructor gives every parameter a starting value and range, and Create then fits the gain
 * ranges and sets up the groups that the flags select. Identifiers, defaults and version tags
 * depend partly on the variant, so a change to one flag can reach several groups.
 */
#include "modules/companions/YSaturatorParameters.h"

#include <memory>

#include "io/module/YGlobalRegistry.h"
#include "parameters/YParameter.h"
#include "plugin/core/YAudioPlugin.h"

namespace YSaturatorParametersDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A help text kept in the global text registry under name.
YString Named(const char* name) {
    // The name is a lookup key such as "D_Ratio"; the text shown to the user is what the registry
    // returns for it.
    return YGlobalRegistry::Get().GetExpandedText(Text(name));
}

// The lengths are compared first because the comparison covers just a.Length() characters. Lengths
// of 10 and 12 keep "YSaturator" from matching "YSaturatorMB".
bool SameName(const YString& a, const char* b) {
    const YString other = Text(b);
    return a.Length() == other.Length() && a.CompareIgnoreAccents(0, other, 0, a.Length()) == 0;
}

// The order matters: a choice is stored as an index into this list, and "Disabled" has to stay
// last so that a count one shorter drops it and nothing else.
const char* const kModeItems[] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",   "Clip 1",
                                  "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"};
// The mode parameter receives the address of this pointer, so it has to be an object with static
// lifetime, not a temporary.
const char* const* const kModeList = kModeItems;
constexpr int32_t kModeCount = 10;
// Inserting a mode without adjusting both constants stops the build here: with ten items, the
// disabled mode must be index 9.
static_assert(YSaturatorParameters::kDisabledMode == kModeCount - 1);

constexpr uint32_t kCompanderColour = 0xff7f5d00;
constexpr int32_t kClipTagBand = 712;
constexpr int32_t kClipTagStandalone = 110000;
constexpr int32_t kClipAtEndTag = 140400;
constexpr int32_t kInputGainTagBand = 90000;
constexpr int32_t kHarmonicsTag = 6;
constexpr int32_t kCompanderTag = 140500;

// A real parameter starting at its default.
void Real(YParameterOwner& owner, YRangedParameter& p, double def, const char* name, const char* id,
          const YString& help) {
    // Default and current value are set together, replacing what the constructor put in the cell.
    // Dry/wet, for example, is constructed at 1.0 but starts at 0.2 in a ceiling variant.
    p.Member().SetDefault(def);
    p.Member().SetValue(def);
    YParameter::SetupReal(p, &owner, Text(name), Text(id), help);
}

void Section(YParameterOwner& owner, YSectionParameter& s, const char* name, const char* id,
             const char* help) {
    YParameter::SetupSwitchedSection(s, &owner, Text(name), Text(id), Text(help), 0, false);
}

} // namespace YSaturatorParametersDetail

// The ratio gets a value type of its own, created here and handed to the base by unique_ptr, in
// place of the plain value cells that the other real parameters are constructed from.
YRatioParameter::YRatioParameter(double initial, double min, double max)
    : YRangedParameterOf(std::make_unique<YRatioValue>(YValueCell<double>(initial), min, max)) {}

// Works out the flags by comparing names, so renaming one of the modules named here changes which
// parameters its saturators get. A saturator under a parent displayed as "YSaturatorMB" comes out
// as a normal band with clipping and a compander, while one under "YLimiterMB" gets a ceiling, no
// harmonics and no compander.
YSaturatorVariant YSaturatorVariant::Of(bool modulation, const YAudioPlugin* parent,
                                        const YString& displayName, const YString& creationName,
                                        bool shortIdOption, bool drummer) {
    using namespace YSaturatorParametersDetail;
    YSaturatorVariant v;
    v.drummer = drummer;
    bool limMB = false, ceilingVariant = false;
    // For a modulation instance neither the parent nor the names are looked at: it is normal, has
    // no compander, and gets the clip switches and short identifiers only through shortIdOption.
    if (modulation) {
        v.ownDisplay = true;
    } else {
        // A missing parent matches no name, so a saturator without one can still be standalone.
        auto parentIs = [parent](const char* name) {
            return parent && SameName(parent->GetNames().displayName, name);
        };
        v.band = parentIs("YSaturatorMB");
        limMB = parentIs("YLimiterMB");
        ceilingVariant = limMB || parentIs("YPeakforge");
        // The display name alone is not enough: a band or ceiling instance called "YSaturator" is
        // not standalone, and its parent decides.
        v.standalone = !(v.band || ceilingVariant) && SameName(displayName, "YSaturator");
        v.ownDisplay = v.standalone || SameName(creationName, "YSaturatorMB");
    }
    v.normal = !ceilingVariant;
    v.clipParameters = v.band || v.standalone || shortIdOption;
    v.hasCompander = (v.band || v.standalone) && !limMB;
    v.shortIds = v.standalone || shortIdOption;
    return v;
}

// These are starting points for all variants. The wide gain ranges are replaced in Create, and the
// parameters that a variant leaves out keep the values given here.
YSaturatorParameters::YSaturatorParameters()
    : ceiling(YValueCell<double>(0.0), -kWideGainRange, 0.0),
      inputGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      outputGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      dryWet(YValueCell<double>(1.0), 0.0, 1.0), threshold(YValueCell<double>(1e-40), 1e-40, 1.0),
      evenHarmonics(YValueCell<double>(0.5), 0.0, 5.0),
      mode(YValueCell<int32_t>(0), &YSaturatorParametersDetail::kModeList,
           YSaturatorParametersDetail::kModeCount),
      harmonicsGain(YValueCell<double>(0.0), -kWideGainRange, kWideGainRange),
      second(YValueCell<double>(0.0), -1.0, 1.0), third(YValueCell<double>(0.0), -1.0, 1.0),
      fourth(YValueCell<double>(0.0), -1.0, 1.0), fifth(YValueCell<double>(0.0), -1.0, 1.0),
      companderDryWet(YValueCell<double>(1.0), 0.0, 1.0),
      companderOutput(YValueCell<double>(0.0), -20.0, 20.0),
      companderThreshold(YValueCell<double>(0.1), double(0.01f), 1.0), companderRatio(20.0, 1.0, 20.0),
      companderAttack(YValueCell<double>(0.01), 0.0, 1.0),
      companderRelease(YValueCell<double>(0.1), 0.001, 10.0) {}

// The ranges are set before the groups are created, since each group assigns its defaults into
// them. Groups that are skipped are not registered with the owner, although their members still
// exist; CurrentKey in the compander therefore takes a separate flag for whether the section is
// present.
void YSaturatorParameters::Create(YParameterOwner& owner, const YSaturatorVariant& variant,
                                  double gainRange) {
    // The ceiling can lower the output but not raise it: a gainRange of 24 gives -24 to 0 here and
    // -24 to 24 for the other gains.
    ceiling.Member().SetRange(-gainRange, 0.0);
    for (YRangedParameter* gain : {&inputGain, &outputGain, &harmonicsGain})
        gain->Member().SetRange(-gainRange, gainRange);
    CreateGains(owner, variant);
    CreateShape(owner, variant);
    if (variant.clipParameters) CreateClip(owner, variant);
    if (variant.normal) CreateHarmonics(owner, variant);
    if (variant.hasCompander) CreateCompander(owner);
}

void YSaturatorParameters::CreateGains(YParameterOwner& owner, const YSaturatorVariant& variant) {
    using namespace YSaturatorParametersDetail;
    // The ceiling uses the identifier "OutputGain", which the normal output gain below also uses.
    // Returning here keeps the two from being registered together.
    if (!variant.normal) {
        Real(
            owner, ceiling, 0.0, "Ceiling", "OutputGain",
            "<name>Ceiling</name> defines the gain applied to the output after the saturation, hence this is "
            "the maximal level that the output can reach.");
        return;
    }
    // The identifier is tied to that of the harmonics gain. With short identifiers the pair is
    // "Gain" and "HGain", otherwise "GainIn" and "Gain"; changing one side alone can give two
    // parameters the same key.
    Real(owner, inputGain, 0.0, "Gain", variant.shortIds ? "Gain" : "GainIn",
         "<name>Input gain</name> defines the input gain.");
    if (variant.band) inputGain.SetVersion(kInputGainTagBand);
    Real(owner, outputGain, 0.0, "Output gain", "OutputGain",
         "<name>Output gain</name> defines the gain applied to the output.");
}

void YSaturatorParameters::CreateShape(YParameterOwner& owner, const YSaturatorVariant& variant) {
    using namespace YSaturatorParametersDetail;
    const bool ceilingVariant = !variant.normal;
    Real(owner, dryWet, ceilingVariant ? 0.2 : 1.0, "Dry/Wet", "depth",
         "<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% "
         "means "
         "no processing at all.");
    Real(owner, threshold, 1e-40, "Threshold", "threshold",
         "<name>Threshold</name> determines the minimal signal level above which the effect starts to apply. "
         "By lowering the threshold you increase loudness and also distortion.");
    Real(
        owner, evenHarmonics, 0.5, "Even harmonics", "evenharmonics",
        "<name>Analog</name> determines the amount of even harmonics added to the signal in addition to the "
        "main saturation, which is typical for analogue saturation. The amount of the harmonics is dependent "
        "on the saturation signal, unlike the full harmonic control in the <reference>Harmonics</reference> "
        "panel, which is completely independent of the actual saturation processing.");
    // Ceiling variants offer nine modes, indices 0 to 8, so index 9, "Disabled", cannot be chosen.
    // They have no harmonics section that could go on working without the saturation.
    if (ceilingVariant) mode.Member().SetItems(&kModeList, kModeCount - 1);
    YParameter::SetupChoice(mode, &owner, Text("Mode"), Text("mode"),
                            Text(ceilingVariant
                                     ? "<name>Mode</name> defines the limiting shape."
                                     : "<name>Mode</name> defines the limiting shape. When disabled the "
                                       "whole saturation unit is disabled leaving only the harmonics "
                                       "processor."),
                            0);
}

void YSaturatorParameters::CreateClip(YParameterOwner& owner, const YSaturatorVariant& variant) {
    using namespace YSaturatorParametersDetail;
    // The order of the tests matters: drummer comes first, so a band with drummer set gets 0 and
    // not the band tag. An instance that has clipping merely through the short identifier option
    // also ends at 0.
    const int32_t clipTag = variant.drummer      ? 0
                            : variant.band       ? kClipTagBand
                            : variant.standalone ? kClipTagStandalone
                                                 : 0;
    YParameter::SetupSwitch(clip, &owner, Text("Enable clipping"), Text("Clip"),
                            Text("<name>Enable clipping</name> activates the clipper performed after the "
                                 "saturation and before the harmonics generator."),
                            true, clipTag, 0);
    clip.SetVersion(clipTag);
    // A key of its own: sharing "Clip" with the switch above made their stored values collide.
    YParameter::SetupSwitch(clipAtEnd, &owner, Text("Clipping at the end"), Text("ClipAtEnd"),
                            Text("<name>Clipping at the end</name> makes the optional clipping performed at "
                                 "the end of the signal chain as opposed to after saturation."),
                            false, kClipAtEndTag, 0);
    clipAtEnd.SetVersion(kClipAtEndTag);
}

void YSaturatorParameters::CreateHarmonics(YParameterOwner& owner, const YSaturatorVariant& variant) {
    using namespace YSaturatorParametersDetail;
    YParameter::SetupSwitch(
        antialiasing, &owner, Text("Antialiasing"), Text("Antialiasing"),
        Text("<name>Antialiasing</name> activates the integrated antialiasing system which "
             "lowers the level of aliasing without the need for oversampling."),
        true, 0, 0);
    // Clears the automation flag alone and leaves the other options as they were.
    antialiasing.SetOptions(antialiasing.GetOptions() & ~YParameterFlags::kAutomatable);
    Section(owner, harmonics, "Harmonics", "Harmonics",
            "<name>Harmonics panel</name> provides a generator of additional harmonics. This processing is "
            "applied after the saturation. It is well-known phenomenon, that transistors and digital shaping "
            "devices generate only odd harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog "
            "devices create even harmonics (2nd, 4th) too.");
    Real(owner, harmonicsGain, 0.0, "Gain", variant.shortIds ? "HGain" : "Gain",
         "<name>Gain</name> defines the input gain when the harmonics control is enabled. It may come in "
         "handy as the character of each harmonic depends on the input level and also the clipper being "
         "the "
         "last module in the plugin could cause hard digital distortion if overdriven by generated "
         "harmonics.");
    // The four harmonic amounts start at 0 in a range of -1 to 1, so negative amounts are allowed
    // as well.
    Real(owner, second, 0.0, "2nd", "H2",
         "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.");
    Real(owner, third, 0.0, "3rd", "H3",
         "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.");
    Real(owner, fourth, 0.0, "4th", "H4",
         "<name>4th</name> controls the amount of 4th harmonic typical for tubes.");
    Real(owner, fifth, 0.0, "5th", "H5",
         "<name>5th</name> controls the amount of 5th harmonic typical for transistors.");
    // The casts give the braced list a single element type; without them the section and the real
    // parameters would not deduce to one list. Antialiasing is left out and gets no harmonics
    // version.
    for (YParameter* p : {static_cast<YParameter*>(&harmonics), static_cast<YParameter*>(&harmonicsGain),
                          static_cast<YParameter*>(&second), static_cast<YParameter*>(&third),
                          static_cast<YParameter*>(&fourth), static_cast<YParameter*>(&fifth)})
        p->SetVersion(kHarmonicsTag);
}

// Called just for variants with a compander. The values set up here are the ones that
// YSaturatorCompander::CurrentKey reads, so a changed range or scale has to be followed there.
void YSaturatorParameters::CreateCompander(YParameterOwner& owner) {
    using namespace YSaturatorParametersDetail;
    Section(owner, compander, "Compander", "EnableCompander",
            "<name>Compander panel</name> controls the integrated compander dynamics section, which works "
            "like this: a compressor processes the input so that the levels are more stable for the "
            "saturation section and afterwards the compressor effect is undone. This feature greatly "
            "improves the saturation stability and produces sort of analogue behaviour, which is generally "
            "dynamic.");
    compander.Display().color = kCompanderColour;
    Real(owner, companderDryWet, 1.0, "Dry/Wet", "CompanderDryWet", Named("Comp_DryWet"));
    Real(owner, companderOutput, 0.0, "Output", "CompanderOutput",
         "<name>Output gain</name> defines the power modification applied to the output signal. The "
         "compressor generally lowers the level, it is reasonable to amplify the output, so that the "
         "saturator can produce the desired effect. Since the gain is undone by the compander output, it "
         "mostly controls the amount of saturation actually.");
    // This is a level before squaring: CurrentKey turns the default 0.1 into 0.01, and the range
    // 0.01 to 1 into 0.0001 to 1.
    Real(owner, companderThreshold, 0.1, "Threshold", "CompanderThreshold", Named("D_Threshold"));
    // The default is the end of the range, which the compander's Rebuild treats as an infinite
    // ratio. Moving that end means changing kInfinityRatio with it.
    Real(owner, companderRatio, 20.0, "Ratio", "CompanderRatio", Named("D_Ratio"));
    Real(owner, companderAttack, 0.01, "Attack", "CompanderAttack", Named("D_Attack"));
    Real(owner, companderRelease, 0.1, "Release", "CompanderRelease", Named("D_Release"));
    // Every parameter of this section carries the same version tag, so one added above belongs in
    // this list too.
    for (YParameter* p :
         {static_cast<YParameter*>(&compander), static_cast<YParameter*>(&companderDryWet),
          static_cast<YParameter*>(&companderOutput), static_cast<YParameter*>(&companderThreshold),
          static_cast<YParameter*>(&companderRatio), static_cast<YParameter*>(&companderAttack),
          static_cast<YParameter*>(&companderRelease)})
        p->SetVersion(kCompanderTag);
}
