#pragma once
#include <cstdint>
#include <vector>

#include "plugin/modular/YModuleCatalogue.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YModuleTestHost.h"

// A module made by a catalogue factory on the module test host, as a
// processor of the modular engine drives its module.
namespace YModuleStandInHost {

class ModuleHost : public YModuleTestHost<YModuleStandIn> {
public:
    explicit ModuleHost(YModuleFactory factory, int32_t maxBlock = 512, double rate = 48000.0)
        : YModuleTestHost<YModuleStandIn>([factory] { return factory(nullptr); }, maxBlock, rate) {}

    const std::vector<float>& Main() { return In(0); }
    // Channel 0 of output bus 0.
    const std::vector<float>& Output() { return Out(0); }
    YModuleStandIn& Module() { return M(); }
};

} // namespace YModuleStandInHost
