#include "product/YXXXPlugin.h"

YXXXPlugin::YXXXPlugin(const YPluginCreationInfo&, int32_t slots)
    : YAudioPluginModular(nullptr), sideChainName(YString::ConstructAnsi("Sidechain")),
      processorSlots(slots) {
    SetNames(YString::ConstructAnsi("YXXX"), YString());
    options.multiParameterCount = 32;
    options.modulatorCount = 4;
    // Stereo: the product takes one or two channels per bus.
    options.defaultChannelCount = 2;
}
