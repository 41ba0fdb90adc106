#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YTestHostAdapter.h"

// The module kinds and the modular plug-in that the modular tests drive:
// kinds with two fixed inputs, a variable input count, no input and one
// input, all made as the catalogue's stand-in modules, and a modular
// plug-in that reports a number of multiparameters and records which of
// them a bank recall applies again; and a module with a MIDI part.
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

// A module with a MIDI part of its own (kind "MIDIModule", MIDI input on by
// default): one stereo bus in and out, passed through.
class MIDIModule : public YMultiParameterPlugin {
public:
    explicit MIDIModule(const YModuleDescription* description) : YMultiParameterPlugin(description) {
        configuration.inputBusCount = 1;
        configuration.reservedCount = 1;
        configuration.outputBusCount = 1;
        options.multiParameterCount = 0;
        options.kindFlags1 |= YPluginOptions::Kind1::kModule;
    }
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        for (int32_t c = 0; c < 2; ++c)
            if (outputs[c] && inputs && inputs[c]) std::copy(inputs[c], inputs[c] + n, outputs[c]);
    }
    // Instances of key sounding on channel (0-based).
    int32_t Sounding(int32_t channel, int32_t key) { return GetMIDI().NoteState().ActiveCount(channel, key); }
};

inline YAudioPlugin* MakeMIDIModule(const YModuleDescription* description) {
    return new MIDIModule(description);
}

inline const YModuleFactoryRecord& MIDIKind() {
    static const YModuleFactoryRecord kind = MakeRecord("MIDIModule", &MakeMIDIModule, 1, 1, true);
    return kind;
}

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
