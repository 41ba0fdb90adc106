#include "modules/companions/YSaturatorMB.h"

#include "modules/companions/YSaturator.h"

YSaturatorMB::YSaturatorMB(const YModuleDescription* description) : YAudioPluginMB(description) {
    SetNames(YString::ConstructAnsi("YSaturatorMB"), YString::ConstructAnsi("Distortion"));
    options.multiParameterCount = 0;
    // Each band is created under the owner's creation record.
    CreateBands(kBands, [&] { return std::make_unique<YSaturator>(description); });
}

YAudioPlugin* YSaturatorMB::Create(const YModuleDescription* description) {
    auto* module = new YSaturatorMB(description);
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}
