#include "plugin/core/YAutomationGroupOptions.h"

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace {

void Read(const YXMLItem& item, const char* name, int32_t& value, int32_t fallback) {
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString().Assign(YString::ConstructAnsi(name)));
    value = attribute ? attribute->GetValue().GetInt() : fallback;
}

void Read(const YXMLItem& item, const char* name, uint8_t& flag) {
    int32_t value = 0;
    Read(item, name, value, 0);
    flag = uint8_t(value & 0xFF);
}

} // namespace

void ReadAutomationGroupOptions(YAutomationGroupOptions& o, const YXMLItem& item) {
    Read(item, "OscAutomateStepSequencer", o.oscAutomateStepSequencer);
    Read(item, "OscAutomateCustomShape", o.oscAutomateCustomShape);
    Read(item, "OscAutomateTransform", o.oscAutomateTransform);
    Read(item, "OscAutomateShapeHarmonics", o.oscAutomateShapeHarmonics);
    Read(item, "OscAutomateHarmonics", o.oscAutomateHarmonics);
    Read(item, "ModulatorAutomateShape", o.modulatorAutomateShape);
    Read(item, "ModularExMods", o.modularExMods, 1);
    Read(item, "ModularExMPs", o.modularExMPs, 0);
    Read(item, "CurveglowEqAutomateShape", o.curveglowEqAutomateShape);
    Read(item, "DynamicsAutomateCustomShape", o.dynamicsAutomateCustomShape);
    Read(item, "DynamicsAutomateEq", o.dynamicsAutomateEq);
    Read(item, "ZestraReverbAutomateTaps", o.zestraReverbAutomateTaps);
    Read(item, "ZestraReverbAutomateMPRanges", o.zestraReverbAutomateMPRanges);
    Read(item, "ZestraCompAutomateMPRanges", o.zestraCompAutomateMPRanges);
    Read(item, "ZestraCompAutomateFollowerEq", o.zestraCompAutomateFollowerEq);
    Read(item, "ZestraCompAutomateFollowerTransform", o.zestraCompAutomateFollowerTransform);
    Read(item, "ZestraCompModulators", o.zestraCompModulators, 0);
    Read(item, "ZestraReverbModulators", o.zestraReverbModulators, 0);
    Read(item, "BandweaveAutomateShapes", o.bandweaveAutomateShapes);
    Read(item, "TransientAutomateShapes", o.transientAutomateShapes);
    Read(item, "TransformerAutomateShapes", o.transformerAutomateShapes);
}
