#include "modules/companions/YRatioMB.h"

#include "modules/companions/YRatio.h"

YRatioMB::YRatioMB(const YModuleDescription* description) : YAudioPluginMB(description) {
    SetNames(YString::ConstructAnsi("YRatioMB"), YString::ConstructAnsi("Tools"));
    options.multiParameterCount = 0;
    configuration.inputBusCount = 2;
    configuration.reservedCount = 2;
    configuration.outputBusCount = 1;
    CreateBands(kBands, [&] { return std::make_unique<YRatio>(description); });
}

YAudioPlugin* YRatioMB::Create(const YModuleDescription* description) {
    // Not marked as a module, as the multiband saturator.
    return new YRatioMB(description);
}
