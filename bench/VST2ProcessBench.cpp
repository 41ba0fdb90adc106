// The cost of the VST2 layer per host block: a plug-in that does nothing with
// its audio, driven through the effect's processReplacing (with setParameter
// values and a processEvents block before it, and time information from the
// host), against the same plug-in driven through
// YAudioPluginInterface::ProcessAudio directly with the same values and MIDI,
// at 48 kHz stereo in blocks of 64 samples. Arguments: host values and MIDI
// events per block. The ratio of the two at one argument pair is the
// adapter's overhead.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "testing/YTestHostAdapter.h"

namespace VST2ProcessBenchDetail {

constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;
constexpr int32_t kBlock = 64;

// Leaves its outputs as they are: only the framework's block road runs.
class DoNothingPlugin : public YTestGainPlugin {
public:
    DoNothingPlugin() { options.kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI; }
    void ProcessBasicPlugin(float* const*, float* const*, int32_t) override {}
    void ProcessMIDIEvent(int32_t, const uint8_t*) override {}
};

float Value(int32_t i) {
    return float(i % 16) / 16.0f;
}

void Direct(benchmark::State& state) {
    const int32_t values = int32_t(state.range(0));
    const int32_t events = int32_t(state.range(1));
    YTestHostAdapter adapter;
    auto* plugin = new DoNothingPlugin;
    // The adapter prepares the plug-in for blocks of up to its scratch size.
    if (!adapter.Start(plugin, kRate, kChannels, kChannels, YAudioPluginVSTAdapter::kScratchBlock)) {
        state.SkipWithError("the plug-in could not be attached");
        return;
    }
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t i = 0; i < kBlock; ++i) adapter.Input(c)[size_t(i)] = 0.25f;
    const uint8_t note[4] = {0x90, 60, 100, 0};
    for (auto _ : state) {
        // The transport the host's time information gives the adapter.
        YTransportInfo& transport = adapter.Transport();
        transport.tempo = 120.0;
        transport.samplePosition = 0;
        transport.numerator = 4;
        transport.denominator = 4;
        transport.flags |= YTransportInfo::kPlaying;
        for (int32_t i = 0; i < values; ++i) plugin->SetParameterFromHost(0x7FFFFFFF, 0, Value(i));
        for (int32_t i = 0; i < events; ++i) plugin->ScheduleMIDIEvent(i, note);
        adapter.Process(kBlock);
        benchmark::DoNotOptimize(adapter.Output(0).data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

intptr_t Host(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    static vst2::VstTimeInfo time = [] {
        vst2::VstTimeInfo made{};
        made.sampleRate = kRate;
        made.tempo = 120.0;
        made.timeSigNumerator = 4;
        made.timeSigDenominator = 4;
        made.flags = vst2::kTransportPlaying | vst2::kTempoValid | vst2::kTimeSigValid;
        return made;
    }();
    switch (opcode) {
    case vst2::audioMasterVersion:
        return 2400;
    case vst2::audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&time);
    case vst2::audioMasterGetCurrentProcessLevel:
        return 2;
    default:
        return 0;
    }
}

void ThroughVST2(benchmark::State& state) {
    const int32_t values = int32_t(state.range(0));
    const int32_t events = int32_t(state.range(1));
    auto* adapter = new YAudioPluginVSTAdapter(&Host, new DoNothingPlugin, 1);
    vst2::AEffect* effect = adapter->GetEffect();
    effect->dispatcher(effect, vst2::effSetSampleRate, 0, 0, nullptr, float(kRate));
    effect->dispatcher(effect, vst2::effSetBlockSize, 0, kBlock, nullptr, 0);
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 1, nullptr, 0);

    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kBlock, 0.25f));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(kBlock));
    float* inPointers[kChannels];
    float* outPointers[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
        inPointers[c] = in[size_t(c)].data();
        outPointers[c] = out[size_t(c)].data();
    }
    std::vector<vst2::VstMidiEvent> notes(size_t(events > 0 ? events : 1));
    std::vector<uint8_t> block(offsetof(vst2::VstEvents, events) + sizeof(void*) * notes.size());
    auto* list = reinterpret_cast<vst2::VstEvent**>(block.data() + offsetof(vst2::VstEvents, events));
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i].type = vst2::kMidiType;
        notes[i].byteSize = int32_t(sizeof(vst2::VstMidiEvent));
        notes[i].deltaFrames = int32_t(i);
        notes[i].midiData[0] = char(0x90);
        notes[i].midiData[1] = 60;
        notes[i].midiData[2] = 100;
        list[i] = reinterpret_cast<vst2::VstEvent*>(&notes[i]);
    }
    auto* eventBlock = reinterpret_cast<vst2::VstEvents*>(block.data());
    eventBlock->numEvents = events;

    for (auto _ : state) {
        for (int32_t i = 0; i < values; ++i) effect->setParameter(effect, 0, Value(i));
        if (events > 0) effect->dispatcher(effect, vst2::effProcessEvents, 0, 0, eventBlock, 0);
        effect->processReplacing(effect, inPointers, outPointers, kBlock);
        benchmark::DoNotOptimize(outPointers[0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0);
}

} // namespace VST2ProcessBenchDetail

BENCHMARK(VST2ProcessBenchDetail::Direct)->Args({0, 0})->Args({16, 0})->Args({0, 64})->Args({16, 64});
BENCHMARK(VST2ProcessBenchDetail::ThroughVST2)->Args({0, 0})->Args({16, 0})->Args({0, 64})->Args({16, 64});
