/*
 * Sets up the multiband variant of the ratio module: two input buses and one output bus, then the
 * bands, which the template base creates from the same module description.
 */
#include "modules/companions/YRatioMB.h"

#include "modules/companions/YRatio.h"

YRatioMB::YRatioMB(const YModuleDescription* description) : YCompanionMB(description) {
    SetNames(YString::ConstructAnsi("YRatioMB"), YString::ConstructAnsi("Tools"));
    options.multiParameterCount = 0;
    configuration.inputBusCount = 2;
    configuration.reservedCount = 2;
    configuration.outputBusCount = 1;
    CreateCompanionBands(description);
}

YAudioPlugin* YRatioMB::Create(const YModuleDescription* description) {
    // Not marked as a module, as the multiband saturator.
    return new YRatioMB(description);
}
