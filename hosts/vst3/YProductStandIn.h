#pragma once
#include "hosts/vst3/YProductDefinition.h"
#include "plugin/modular/YAudioPluginModular.h"

// Stand-in for the product class CustomPlugin until it and its embedded
// descriptions exist: the modular plug-in named "OstrelCompressor" holding one
// dynamics module ("ZestraComp") with its defaults at the first cell. The
// product replaces it; identity, ids and bundle stay.
// Threads: built, initialised and destroyed on the host's UI thread.
class YProductStandIn : public YAudioPluginModular {
public:
    // moduleKind: the catalogue kind to place (the dynamics module).
    explicit YProductStandIn(const YPluginCreationInfo& info,
                             const char* moduleKind = YProductIdentity::kDynamicsModule);

    // Places the dynamics module after the core's initialisation. A module
    // that cannot be made is reported (non-blocking warning) and leaves the
    // grid empty, so the instance passes its audio through.
    void Initialize() override;

private:
    const char* moduleKind;
};
