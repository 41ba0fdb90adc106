#include "product/YXXX1Plugin.h"

YXXX1Plugin::YXXX1Plugin(const YPluginCreationInfo& info) : YXXXPlugin(info, 6) {
    SetNames(YString::ConstructAnsi("YXXX"), YString());
    names.descriptionName = YString::ConstructAnsi("YXXX1");
    options.multiParameterCount = 100;
    options.midiControllerCount = 128;
    options.modulatorCount = 16;
}
