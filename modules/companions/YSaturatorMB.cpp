#include "modules/companions/YSaturatorMB.h"

#include "modules/companions/YSaturator.h"

YSaturatorMB::YSaturatorMB(const YModuleDescription* description) : YCompanionMB(description) {
    SetNames(YString::ConstructAnsi("YSaturatorMB"), YString::ConstructAnsi("Distortion"));
    // Its own controls: the product's description drives the bands through
    // them and moves the four band mixes with the modulators.
    options.multiParameterCount = kMultiParameters;
    options.modulatorCount = kModulators;
    CreateCompanionBands(description);
}

YAudioPlugin* YSaturatorMB::Create(const YModuleDescription* description) {
    // Not marked as a module: it makes its multiparameters and modulators.
    return new YSaturatorMB(description);
}
