#include "product/YXXX1Plugin.h"

YXXX1Plugin::YXXX1Plugin(const YPluginCreationInfo& info) : YXXXPlugin(info, 6) {
    SetNames(YString::ConstructAnsi("YXXX"), YString());
    names.descriptionName = YString::ConstructAnsi("YXXX1");
    options.multiParameterCount = 100;
    options.midiControllerCount = 128;
    options.modulatorCount = 16;
    // The stored switches of the product line: "AuditionDifference" with the
    // global settings, "Sinc" (and not "SynchronizePhase") with the processing ones.
    options.optionFlagsE |= YPluginOptions::E::kStoreAuditionDifference;
    options.optionFlagsG = uint8_t((options.optionFlagsG | YPluginOptions::G::kStoreSinc) &
                                   ~YPluginOptions::G::kSynchronizePhase);
}
