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
    explicit YProductStandIn(const YPluginCreationInfo& info);

    // Places the dynamics module after the core's initialisation. A module
    // that cannot be made is reported (non-blocking warning) and leaves the
    // grid empty, so the instance passes its audio through.
    void Initialize() override;
};
