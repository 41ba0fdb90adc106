#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AudioFile.h"
#include "hosts/vst2/YVST2Interfaces.h"

// One instance of the product's effect through the VST2 entry of its shared
// library, driven as a VST2 host drives it: the library opened with dlopen
// (a .vst3 bundle folder names the library inside it), the effect made
// through VSTPluginMain, given its rate, block size and speaker arrangement
// for the channel count, and resumed; the host renders offline. The library
// stays loaded. Throws RenderError when a step a host cannot do without fails.
class VST2Effect {
public:
    VST2Effect(const std::string& path, int sampleRate, int blockSize, int channels);
    ~VST2Effect();
    VST2Effect(const VST2Effect&) = delete;
    VST2Effect& operator=(const VST2Effect&) = delete;

    // The set-chunk opcode with the chunk's bytes; throws RenderError when refused.
    void LoadState(const std::vector<uint8_t>& chunk);
    // Sets the parameter with the VST2 name (case ignored) from a value text
    // through the effect's string-to-parameter opcode when Render starts,
    // before the effect is resumed, then loads the chunk that holds the
    // values (as a preset is applied); throws RenderError for an unknown name
    // or a text the effect does not take.
    void SetParameter(const std::string& name, const std::string& text);
    // The get-chunk opcode's bytes; throws RenderError when it gives none.
    std::vector<uint8_t> SaveState();

    // As VST3Effect::Render: the output for input, aligned by the effect's
    // initial delay, rendered block by block with a transport at 120 beats
    // per minute in 4/4.
    AudioBuffer Render(const AudioBuffer& input, const std::function<void(double)>& progress);

    uint32_t LatencySamples() const { return latency; }
    // After Render: each --set as "NAME" and the effect's own text of what it set.
    std::vector<std::pair<std::string, std::string>> AppliedSettings() const;

private:
    static intptr_t HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float opt);
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);

    struct Setting {
        int32_t index;
        std::string name;
        std::string text;
        // The effect's display of the value it set, once Render applied it.
        std::string shown;
    };

    vst2::AEffect* effect = nullptr;
    std::vector<Setting> settings;
    vst2::VstTimeInfo time{};
    int sampleRate;
    int blockSize;
    int channels;
    uint32_t latency = 0;
};
