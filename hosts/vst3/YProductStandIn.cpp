#include "hosts/vst3/YProductStandIn.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/module/YWarningBox.h"
#include "plugin/modular/YModuleCatalogue.h"

YProductStandIn::YProductStandIn(const YPluginCreationInfo& info) : YAudioPluginModular(nullptr) {
    options.defaultChannelCount = 2;
    SetNames(info.productName, YString());
}

void YProductStandIn::Initialize() {
    YAudioPluginModular::Initialize();
    try {
        const YModuleFactoryRecord* dynamics =
            GetCatalogue().FindFactoryRecord(YString::ConstructAnsi(YProductIdentity::kDynamicsModule));
        if (!dynamics)
            ThrowYException(YString::ConstructAnsi("The dynamics module is missing from the catalogue."));
        CreateProcessor(0, 0, *dynamics, true);
    } catch (const YException& e) {
        ShowWarningBoxRef(
            YFormatter(YString::ConstructAnsi("Could not create the module of {0}.\n\nError: {1}"))
                .AddText(GetNames().displayName)
                .AddText(e.GetMessage())
                .GetResult());
    }
}
