// The cost of the VST3 layer per host block: the product plug-in driven
// through the component's process call, as a VST3 host drives it (empty
// parameter changes and event lists, a playing transport), against the same
// plug-in driven through YAudioPluginInterface::ProcessAudio directly, at
// 48 kHz stereo for several block sizes. The ratio of the two at one block
// size is the adapter's overhead. In the same run: the product at 2x and 4x
// oversampling, a plug-in that does nothing behind the same adapter (the
// floor), and the product with only one module of its chain switched on
// (which module costs what). Items are stereo frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "io/module/YModule.h"
#include "testing/YTestHostAdapter.h"

namespace VST3ProcessBenchDetail {

using namespace vst3;

constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;

// A bursty signal for one block, so that the dynamics module has work and
// the plug-in never sleeps on silence.
float InputSample(int32_t i) {
    return (i % 96 < 48 ? 0.5f : -0.25f) * ((i / 512) % 2 ? 1.0f : 0.2f);
}

// The host's objects of a block; never freed through their counts.
template <typename Interface> class HostObject : public Interface {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        *obj = SameUid(iid, FUnknown::iid) || SameUid(iid, Interface::iid) ? this : nullptr;
        return *obj ? kResultOk : kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class NoChanges : public HostObject<IParameterChanges> {
public:
    int32_t getParameterCount() override { return 0; }
    IParamValueQueue* getParameterData(int32_t) override { return nullptr; }
    IParamValueQueue* addParameterData(const ParamID&, int32_t& index) override {
        index = -1;
        return nullptr;
    }
};

class NoEvents : public HostObject<IEventList> {
public:
    int32_t getEventCount() override { return 0; }
    tresult getEvent(int32_t, Event&) override { return kInvalidArgument; }
    tresult addEvent(Event&) override { return kResultOk; }
};

YAudioPlugin* MakeProduct() {
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi(YProductIdentity::kProductName);
    info.category = YString::ConstructAnsi(YProductIdentity::kCategory);
    info.module = YModuleRegistry::GetOrCreateModule(info.productName);
    return CreateCustomPlugin(info);
}

void Direct(benchmark::State& state) {
    const int32_t block = int32_t(state.range(0));
    YTestHostAdapter adapter;
    if (!adapter.Start(MakeProduct(), kRate, kChannels, kChannels, block)) {
        state.SkipWithError("the product plug-in could not be attached");
        return;
    }
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t i = 0; i < block; ++i) adapter.Input(c)[size_t(i)] = InputSample(i);
    for (auto _ : state) {
        adapter.Process(block);
        benchmark::DoNotOptimize(adapter.Output(0).data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// Drives plugin through the VST3 adapter's process call for block samples
// per call; the adapter owns the plug-in. prepare runs once the adapter has
// initialised the plug-in, before processing is set up.
template <typename Prepare>
void RunThroughAdapter(benchmark::State& state, YAudioPlugin* plugin, int32_t block, Prepare prepare) {
    auto* adapter = new YAudioPluginVST3Adapter(plugin);
    adapter->initialize(nullptr);
    prepare();
    ProcessSetup setup{kRealtime, kSample32, block, kRate};
    adapter->setupProcessing(setup);
    adapter->setActive(true);
    adapter->setProcessing(true);

    std::vector<std::vector<float>> in(kChannels, std::vector<float>(size_t(block)));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(size_t(block)));
    float* inPointers[kChannels];
    float* outPointers[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
        for (int32_t i = 0; i < block; ++i) in[size_t(c)][size_t(i)] = InputSample(i);
        inPointers[c] = in[size_t(c)].data();
        outPointers[c] = out[size_t(c)].data();
    }
    AudioBusBuffers inputs{};
    inputs.numChannels = kChannels;
    inputs.channelBuffers32 = inPointers;
    AudioBusBuffers outputs{};
    outputs.numChannels = kChannels;
    outputs.channelBuffers32 = outPointers;
    NoChanges changes, echo;
    NoEvents eventsIn, eventsOut;
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = kRate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = block;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &echo;
    data.inputEvents = &eventsIn;
    data.outputEvents = &eventsOut;
    data.processContext = &context;

    for (auto _ : state) {
        adapter->process(data);
        context.projectTimeSamples += block;
        benchmark::DoNotOptimize(outPointers[0]);
    }
    state.SetItemsProcessed(state.iterations() * block);

    adapter->setProcessing(false);
    adapter->setActive(false);
    adapter->terminate();
    adapter->release();
}

constexpr const char* kModuleNames[] = {"Utility 2", "ZestraComp 1", "Ratio 1", "SaturatorMB 1", "Utility 1"};

// The product at 1x.
void ThroughVST3(benchmark::State& state) {
    RunThroughAdapter(state, MakeProduct(), int32_t(state.range(0)), [] {});
}

// The product at oversampling choice range(1) (1: 2x, 2: 4x).
void OversampledThroughVST3(benchmark::State& state) {
    auto* product = static_cast<CustomPlugin*>(MakeProduct());
    const int32_t choice = int32_t(state.range(1));
    RunThroughAdapter(state, product, int32_t(state.range(0)), [product, choice] {
        product->GetDescription().oversamplingChoice.SetValue(choice);
        product->ApplyOversamplingChoice();
    });
}

// The product at 1x with its modulator switched off: what the modulator costs.
void ModulatorOffThroughVST3(benchmark::State& state) {
    auto* product = static_cast<CustomPlugin*>(MakeProduct());
    RunThroughAdapter(state, product, int32_t(state.range(0)), [product] {
        for (int32_t i = 0; i < product->GetModulatorCount(); ++i)
            product->GetModulator(i)->GetSettings().enabledParameter.SetOn(false);
    });
}

// A plug-in that passes its input through: the floor of the adapter and core.
void NothingThroughVST3(benchmark::State& state) {
    RunThroughAdapter(state, new YTestGainPlugin(kChannels), int32_t(state.range(0)), [] {});
}

// The product switched off by its own bypass, as a host's bypass switch
// does: the cost of the bypass path.
void BypassedThroughVST3(benchmark::State& state) {
    auto* product = static_cast<CustomPlugin*>(MakeProduct());
    RunThroughAdapter(state, product, int32_t(state.range(0)), [product] { product->SetBypass(true); });
}

// The product with every module but the one at chain position range(1)
// bypassed (-1: all, the cost of the chain's frame). A bypassed module passes
// its input on, so the module measured sees the signal it sees in the chain.
void OneModuleThroughVST3(benchmark::State& state) {
    auto* product = static_cast<CustomPlugin*>(MakeProduct());
    const int32_t keep = int32_t(state.range(1));
    RunThroughAdapter(state, product, int32_t(state.range(0)), [product, keep] {
        for (int32_t i = 0; i < product->GetEntryCount(); ++i)
            product->GetEntry(i).plugin->SetBypass(i != keep);
    });
    state.SetLabel(keep < 0 ? "no module" : kModuleNames[keep]);
}

} // namespace VST3ProcessBenchDetail

BENCHMARK(VST3ProcessBenchDetail::Direct)->Arg(32)->Arg(64)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(VST3ProcessBenchDetail::ThroughVST3)->Arg(32)->Arg(64)->Arg(256)->Arg(512)->Arg(1024);
BENCHMARK(VST3ProcessBenchDetail::OversampledThroughVST3)->Args({64, 1})->Args({64, 2});
BENCHMARK(VST3ProcessBenchDetail::ModulatorOffThroughVST3)->Arg(64);
BENCHMARK(VST3ProcessBenchDetail::NothingThroughVST3)->Arg(64);
BENCHMARK(VST3ProcessBenchDetail::BypassedThroughVST3)->Arg(64);
BENCHMARK(VST3ProcessBenchDetail::OneModuleThroughVST3)
    ->Args({64, -1})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({64, 2})
    ->Args({64, 3})
    ->Args({64, 4});

// The adapter's own cost, without a plug-in's work: a plug-in that does
// nothing with its audio or MIDI, 64-sample stereo blocks, with 0 or 16
// parameter points and 0 or 64 MIDI events per block. The direct rows hand
// the same points and events to the plug-in core themselves
// (SetParameterFromHost, ScheduleMIDIEvent) before ProcessAudio.
namespace VST3ProcessBenchIdle {

using namespace vst3;
using VST3ProcessBenchDetail::HostObject;

constexpr int32_t kBlock = 64;
constexpr int32_t kChannels = 2;

class IdlePlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const*, float* const*, int32_t) override {}
    void ProcessMIDIEvent(int32_t, const uint8_t*) override {}
};

class Points : public HostObject<IParamValueQueue> {
public:
    ParamID id = 0;
    int32_t count = 0;
    ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return count; }
    tresult getPoint(int32_t index, int32_t& offset, ParamValue& value) override {
        offset = index * (kBlock / 16);
        value = PointValue(index);
        return kResultOk;
    }
    tresult addPoint(int32_t, ParamValue, int32_t&) override { return kResultFalse; }
    static double PointValue(int32_t index) { return index % 2 ? 0.25 : 0.75; }
};

class Changes : public HostObject<IParameterChanges> {
public:
    Points points;
    int32_t getParameterCount() override { return points.count ? 1 : 0; }
    IParamValueQueue* getParameterData(int32_t index) override { return index == 0 ? &points : nullptr; }
    IParamValueQueue* addParameterData(const ParamID&, int32_t& index) override {
        index = -1;
        return nullptr;
    }
};

class Events : public HostObject<IEventList> {
public:
    int32_t count = 0;
    int32_t getEventCount() override { return count; }
    tresult getEvent(int32_t index, Event& e) override {
        e = Event{};
        e.sampleOffset = index;
        e.type = Event::kNoteOnEvent;
        e.noteOn.pitch = int16_t(60 + index % 12);
        e.noteOn.velocity = index % 2 ? 0.0f : 0.8f;
        return kResultOk;
    }
    tresult addEvent(Event&) override { return kResultOk; }
};

void Direct(benchmark::State& state) {
    const int32_t pointCount = int32_t(state.range(0));
    const int32_t eventCount = int32_t(state.range(1));
    YTestHostAdapter adapter;
    auto* plugin = new IdlePlugin;
    if (!adapter.Start(plugin, 48000.0, kChannels, kChannels, kBlock)) {
        state.SkipWithError("the plug-in could not be attached");
        return;
    }
    // The same input as the VST3 rows: a silent plug-in would sleep and skip its ramps.
    for (int32_t c = 0; c < kChannels; ++c)
        std::fill(adapter.Input(c).begin(), adapter.Input(c).end(), 0.25f);
    const int32_t row = plugin->GetHostTable().GetParameterIndex(&plugin->gain);
    for (auto _ : state) {
        for (int32_t i = 0; i < pointCount; ++i)
            plugin->SetParameterFromHost(i * (kBlock / 16), row, Points::PointValue(i));
        for (int32_t i = 0; i < eventCount; ++i) {
            const uint8_t message[4] = {uint8_t(i % 2 ? 0x80 : 0x90), uint8_t(60 + i % 12), 100, 1};
            plugin->ScheduleMIDIEvent(i, message);
        }
        adapter.Process(kBlock);
        benchmark::DoNotOptimize(adapter.Output(0).data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void ThroughVST3(benchmark::State& state) {
    auto* plugin = new IdlePlugin;
    auto* adapter = new YAudioPluginVST3Adapter(plugin);
    adapter->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(true);
    adapter->setProcessing(true);

    std::vector<std::vector<float>> in(kChannels, std::vector<float>(size_t(kBlock), 0.25f));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(size_t(kBlock)));
    float* inPointers[kChannels];
    float* outPointers[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
        inPointers[c] = in[size_t(c)].data();
        outPointers[c] = out[size_t(c)].data();
    }
    AudioBusBuffers inputs{};
    inputs.numChannels = kChannels;
    inputs.channelBuffers32 = inPointers;
    AudioBusBuffers outputs{};
    outputs.numChannels = kChannels;
    outputs.channelBuffers32 = outPointers;
    Changes changes, echo;
    changes.points.id = ParamID(plugin->GetHostTable().GetParameterIndex(&plugin->gain));
    changes.points.count = int32_t(state.range(0));
    Events eventsIn, eventsOut;
    eventsIn.count = int32_t(state.range(1));
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &echo;
    data.inputEvents = &eventsIn;
    data.outputEvents = &eventsOut;
    data.processContext = &context;

    for (auto _ : state) {
        adapter->process(data);
        context.projectTimeSamples += kBlock;
        benchmark::DoNotOptimize(outPointers[0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    adapter->release();
}

} // namespace VST3ProcessBenchIdle

BENCHMARK(VST3ProcessBenchIdle::Direct)->ArgNames({"points", "events"})->ArgsProduct({{0, 16}, {0, 64}});
BENCHMARK(VST3ProcessBenchIdle::ThroughVST3)->ArgNames({"points", "events"})->ArgsProduct({{0, 16}, {0, 64}});
