#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "plugin/modular/YModuleStandIn.h"
#include "plugin/modular/tests/YModularTestPlugins.h"

// A module that plays voices for the modular voice tests: it answers
// StartVoice as told, counts the voice events and block updates it gets,
// records the notes its owner's triggers perform, keeps a voice state of a
// chosen size and plays a voice as its input plus its voice level. It can use
// locks of its own so that a test can make one module busy.
namespace YModularVoiceModules {

class VoiceModule : public YModuleStandIn {
public:
    struct Performed {
        int32_t channel;
        int32_t note;
        double velocity;
        bool on;
    };

    explicit VoiceModule(const YModuleDescription* description)
        : YModuleStandIn(description, YString::ConstructAnsi("Voice"), YString::ConstructAnsi("Tests"), 1,
                         1) {}

    // Own locks instead of the owner's. UI thread, before voices run.
    void UseOwnLocks() { Locks().CreateLocks(); }

    size_t CreateVoiceState(void* buffer) noexcept override {
        if (stateSize >= sizeof(YVoiceState) && buffer) new (buffer) YVoiceState;
        return stateSize;
    }
    bool StartVoice(const YNoteEvent&, YVoiceState*) noexcept override {
        starts.fetch_add(1);
        return acceptVoice;
    }
    void VoiceEvent2(const YNoteEvent&, YVoiceState*) noexcept override { events.fetch_add(1); }
    int32_t UpdateBlockState(int32_t value) noexcept override {
        updates.fetch_add(1);
        return value + 1;
    }
    int32_t ProcessVoice(int32_t, YVoiceState*, float* const* inputs, float* const* outputs, int32_t n,
                         bool ownBuffers) noexcept override {
        tempo = GetTransport().GetInfo().tempo;
        ownBuffersSeen = ownBuffers;
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < n; ++i) outputs[ch][i] = (inputs ? inputs[ch][i] : 0.0f) + level;
        return 0;
    }
    void PerformNote(int32_t channel, int32_t note, double velocity, bool on) noexcept override {
        if (performed.size() < performed.capacity()) performed.push_back({channel, note, velocity, on});
    }

    size_t stateSize = 0;
    bool acceptVoice = true;
    float level = 1.0f;
    double tempo = 0;
    bool ownBuffersSeen = false;
    std::atomic<int32_t> starts{0};
    std::atomic<int32_t> events{0};
    std::atomic<int32_t> updates{0};
    // Reserved up front: the audio thread never grows it.
    std::vector<Performed> performed = [] {
        std::vector<Performed> v;
        v.reserve(64);
        return v;
    }();
};

inline YAudioPlugin* MakeVoiceModule(const YModuleDescription* description) {
    return new VoiceModule(description);
}

inline const YModuleFactoryRecord& VoiceKind() {
    static const YModuleFactoryRecord record =
        YModularTestPlugins::MakeRecord("Voice", &MakeVoiceModule, 1, 1, true);
    return record;
}

inline VoiceModule& ModuleOf(YAudioPluginModular::Processor& processor) {
    return static_cast<VoiceModule&>(*processor.plugin);
}

// An aligned buffer for a voice state of the size asked for.
struct VoiceBuffer {
    explicit VoiceBuffer(size_t size) : words((size + 7) / 8 + 1) {}
    void* Data() noexcept { return words.data(); }
    std::vector<uint64_t> words;
};

// The channel arrays a voice of plugin is played with: every bus slot of
// its layout, with buffers of length samples on bus 0's two channels
// (inputs filled with input) and null elsewhere.
struct VoiceIO {
    VoiceIO(const YAudioPlugin& plugin, int32_t length, float input) {
        const YProcessingConfiguration& c = plugin.GetConfiguration();
        for (auto& channel : in) channel.assign(size_t(length), input);
        for (auto& channel : out) channel.assign(size_t(length), 9.0f);
        inputs.assign(size_t(c.channelStride) * size_t(std::max(c.inputBusCount, int32_t(1))), nullptr);
        outputs.assign(size_t(c.channelStride) * size_t(std::max(c.outputBusCount, int32_t(1))), nullptr);
        for (size_t ch = 0; ch < 2 && ch < outputs.size(); ++ch) {
            inputs[ch] = in[ch].data();
            outputs[ch] = out[ch].data();
        }
    }
    std::vector<float> in[2];
    std::vector<float> out[2];
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

} // namespace YModularVoiceModules
