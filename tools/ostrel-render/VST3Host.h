#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AudioFile.h"
#include "hosts/vst3/YVST3Interfaces.h"

// A VST3 module loaded as a host loads it: the shared library of a bundle
// opened with dlopen, ModuleEntry called, the factory taken; on destruction
// the factory is released and ModuleExit called (the library stays loaded).
// Throws RenderError when the bundle cannot be loaded or has no effect class.
class VST3Module {
public:
    // path: a .vst3 bundle folder, or the shared library itself.
    explicit VST3Module(const std::string& path);
    ~VST3Module();
    VST3Module(const VST3Module&) = delete;
    VST3Module& operator=(const VST3Module&) = delete;

    // The shared library inside a bundle folder (Contents/x86_64-linux/NAME.so);
    // any other path as it is.
    static std::string LibraryPath(const std::string& path);

    vst3::IPluginFactory* Factory() const { return factory; }
    // The id of the first class of the audio effect category.
    const vst3::Uid& EffectClass() const { return effectClass; }

private:
    void Close();

    void* library = nullptr;
    bool (*moduleExit)() = nullptr;
    vst3::IPluginFactory* factory = nullptr;
    vst3::Uid effectClass{};
};

// One instance of the module's effect, driven as a host drives it: created
// and initialised with a host context, its buses arranged for the channel
// count, processing set up (32-bit, offline) for a rate and a largest block.
// Render activates it, runs process block by block with an advancing
// transport and deactivates it again. Throws RenderError when the component
// refuses a step a host cannot do without.
class VST3Effect {
public:
    VST3Effect(const VST3Module& module, int sampleRate, int blockSize, int channels);
    ~VST3Effect();
    VST3Effect(const VST3Effect&) = delete;
    VST3Effect& operator=(const VST3Effect&) = delete;

    // setState with the chunk's bytes; throws RenderError when refused.
    void LoadState(const std::vector<uint8_t>& chunk);
    // getState's bytes; throws RenderError when it fails.
    std::vector<uint8_t> SaveState();
    // Sets the parameter whose host title is name (ASCII case ignored) to the
    // value the plug-in reads from text, as a host does: setParamNormalized,
    // then, once Render has activated the component, a point in a block of no
    // samples and a load of the state that holds it (as a preset is applied).
    // A parameter with steps (a switch or choice) takes only one of its value
    // texts. Throws RenderError naming the known titles for an unknown name,
    // and for a text the plug-in refuses or that is none of the choices.
    // Returns the plug-in's own text of the value it set.
    std::string SetParameter(const std::string& name, const std::string& text);
    // One line per parameter (the MIDI controllers left out): title, the
    // texts of its lowest and highest value, its default, its current value
    // and, for one with steps, every value text.
    std::string ListParameters();

    // The output for input (which has the effect's rate and channel count),
    // the same length and aligned by the latency the component reports once
    // active and set: the input is followed by that many silent samples, and as many
    // output samples are dropped from the start. progress is told the share
    // done after each block.
    AudioBuffer Render(const AudioBuffer& input, const std::function<void(double)>& progress);

    uint32_t LatencySamples() const { return latency; }
    // The plug-in's own text of the deepest reading of its gain-reduction
    // meter during the last Render ("-7.12 dB"); empty when it has none.
    const std::string& GainReductionText() const { return gainReductionText; }

private:
    void Close();

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    // The values SetParameter chose, applied before the first block.
    std::vector<std::pair<vst3::ParamID, double>> settings;
    int sampleRate;
    int blockSize;
    int channels;
    uint32_t latency = 0;
    std::string gainReductionText;
    int32_t inputBuses = 0;
    int32_t outputBuses = 0;
    int32_t eventInputs = 0;
    int32_t eventOutputs = 0;
};
