#pragma once
#include <cstdint>

class YXMLItem;

// Which of their curves and ranges modules and editors offer to hosts as
// automatable shapes, and the modulator and multiparameter counts of plug-ins
// that run as modules: options of a product's description, kept in the
// context the plug-in shares with its modules.
// Threads: read at the product's construction, on the UI thread.
struct YAutomationGroupOptions {
    uint8_t oscAutomateStepSequencer = 0;
    uint8_t oscAutomateCustomShape = 0;
    uint8_t oscAutomateTransform = 0;
    uint8_t oscAutomateShapeHarmonics = 0;
    uint8_t oscAutomateHarmonics = 0;
    uint8_t modulatorAutomateShape = 0;
    int32_t modularExMods = 1;
    int32_t modularExMPs = 0;
    uint8_t curveglowEqAutomateShape = 0;
    uint8_t dynamicsAutomateCustomShape = 0;
    uint8_t dynamicsAutomateEq = 0;
    uint8_t zestraReverbAutomateTaps = 0;
    uint8_t zestraReverbAutomateMPRanges = 0;
    uint8_t zestraCompAutomateMPRanges = 0;
    uint8_t zestraCompAutomateFollowerEq = 0;
    uint8_t zestraCompAutomateFollowerTransform = 0;
    int32_t zestraCompModulators = 0;
    int32_t zestraReverbModulators = 0;
    uint8_t bandweaveAutomateShapes = 0;
    uint8_t transientAutomateShapes = 0;
    uint8_t transformerAutomateShapes = 0;
};

// Every option the item has as an attribute of its name, read as an integer
// (a flag keeps the low byte); every other option takes its default.
void ReadAutomationGroupOptions(YAutomationGroupOptions& options, const YXMLItem& item);
