/*
 * Fills an options struct from the attributes of an XML item by walking two tables, each pairing
 * an attribute name with a pointer to the member it sets. Flags fall back to 0 and counts to the
 * value in their row. Every listed member is assigned on each call, so none of them keeps an
 * earlier value.
 */
#include "plugin/core/YAutomationGroupOptions.h"

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace {

using Options = YAutomationGroupOptions;

// The flags (the low byte of the attribute's number, 0 when absent) and the
// counts with their defaults, in the order the description lists them.
struct Flag {
    const char* name;
    // A pointer to member names the field without an object, so the constant tables serve
    // whichever options are passed in.
    uint8_t Options::*field;
};
struct Count {
    const char* name;
    int32_t Options::*field;
    // Used when the attribute is missing; keep it equal to the member's initialiser in the struct.
    int32_t fallback;
};

constexpr Flag kFlags[] = {
    {"OscAutomateStepSequencer", &Options::oscAutomateStepSequencer},
    {"OscAutomateCustomShape", &Options::oscAutomateCustomShape},
    {"OscAutomateTransform", &Options::oscAutomateTransform},
    {"OscAutomateShapeHarmonics", &Options::oscAutomateShapeHarmonics},
    {"OscAutomateHarmonics", &Options::oscAutomateHarmonics},
    {"ModulatorAutomateShape", &Options::modulatorAutomateShape},
    {"CurveglowEqAutomateShape", &Options::curveglowEqAutomateShape},
    {"DynamicsAutomateCustomShape", &Options::dynamicsAutomateCustomShape},
    {"DynamicsAutomateEq", &Options::dynamicsAutomateEq},
    {"ZestraReverbAutomateTaps", &Options::zestraReverbAutomateTaps},
    {"ZestraReverbAutomateMPRanges", &Options::zestraReverbAutomateMPRanges},
    {"ZestraCompAutomateMPRanges", &Options::zestraCompAutomateMPRanges},
    {"ZestraCompAutomateFollowerEq", &Options::zestraCompAutomateFollowerEq},
    {"ZestraCompAutomateFollowerTransform", &Options::zestraCompAutomateFollowerTransform},
    {"BandweaveAutomateShapes", &Options::bandweaveAutomateShapes},
    {"TransientAutomateShapes", &Options::transientAutomateShapes},
    {"TransformerAutomateShapes", &Options::transformerAutomateShapes},
};
constexpr Count kCounts[] = {
    {"ModularExMods", &Options::modularExMods, 1},
    {"ModularExMPs", &Options::modularExMPs, 0},
    {"ZestraCompModulators", &Options::zestraCompModulators, 0},
    {"ZestraReverbModulators", &Options::zestraReverbModulators, 0},
};

// An attribute that is present wins over the fallback, even when its value is 0.
int32_t Read(const YXMLItem& item, const char* name, int32_t fallback) {
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString().Assign(YString::ConstructAnsi(name)));
    return attribute ? attribute->GetValue().GetInt() : fallback;
}

} // namespace

void ReadAutomationGroupOptions(YAutomationGroupOptions& options, const YXMLItem& item) {
    // The mask keeps the low byte: 257 is stored as 1 and 256 as 0.
    for (const Flag& flag : kFlags) options.*flag.field = uint8_t(Read(item, flag.name, 0) & 0xFF);
    for (const Count& count : kCounts) options.*count.field = Read(item, count.name, count.fallback);
}
