#pragma once
#include <cstdint>
#include <vector>

#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YTestHostAdapter.h"

// The module kinds and the modular plug-in that the modular tests drive:
// kinds with two fixed inputs, a variable input count, no input and one
// input, all made as the catalogue's stand-in modules, and a modular
// plug-in that reports a number of multiparameters and records which of
// them a bank recall applies again.
namespace YModularTestPlugins {

template <int32_t Inputs, int32_t Outputs> YAudioPlugin* MakeStandIn(const YModuleDescription* description) {
    return new YModuleStandIn(description, YString::ConstructAnsi("StandIn"), YString::ConstructAnsi("Tests"),
                              Inputs < 0 ? 2 : Inputs, Outputs < 0 ? -Outputs : Outputs);
}

inline YModuleFactoryRecord MakeRecord(const char* id, YModuleFactory factory, int32_t inputs,
                                       int32_t outputs, bool midi = false) {
    return YModuleFactoryRecord(YString::ConstructAnsi(id), YString(), YString(),
                                YString::ConstructAnsi("Tests"), factory, inputs, outputs, midi);
}

// Records outlive every plug-in of a test (processors keep pointers to them).
struct Kinds {
    YModuleFactoryRecord dual = MakeRecord("Dual", &MakeStandIn<2, 2>, 2, 2);
    YModuleFactoryRecord variable = MakeRecord("Variable", &MakeStandIn<-1, -2>, -1, -2);
    YModuleFactoryRecord generator = MakeRecord("Generator", &MakeStandIn<0, 1>, 0, 1, true);
    YModuleFactoryRecord single = MakeRecord("Single", &MakeStandIn<1, 1>, 1, 1);
};

inline Kinds& TestKinds() {
    static Kinds kinds;
    return kinds;
}

class Modular : public YAudioPluginModular {
public:
    Modular() { options.defaultChannelCount = 2; }

    int32_t GetMultiParameterValueCount() override { return multiParameterCount; }
    void ReapplyMultiParameter(int32_t index) override { reapplied.push_back(index); }
    void Embed() { membership.SetOption(YPluginMembership::Options::kEmbedded, true); }

    Processor& Place(int32_t bus, int32_t level, const YModuleFactoryRecord& kind, bool userAction = false) {
        return CreateProcessor(bus, level, kind, userAction);
    }
    YModuleStandIn& ModuleOf(Processor& processor) { return static_cast<YModuleStandIn&>(*processor.plugin); }

    int32_t multiParameterCount = 0;
    std::vector<int32_t> reapplied;
};

} // namespace YModularTestPlugins
