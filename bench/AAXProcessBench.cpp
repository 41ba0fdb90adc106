// The cost of the AAX layer per host block: a plug-in that does nothing with
// its audio, driven through the AAX process callback (parameter values set
// through the data model before the block, MIDI through the input node),
// against the same plug-in driven through YAudioPluginInterface::ProcessAudio
// directly with the same values and messages, 64-sample stereo blocks. The
// ratio of the two with the same arguments is the adapter's overhead.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "testing/YTestHostAdapter.h"

namespace AAXProcessBenchDetail {

constexpr int32_t kBlock = 64;
constexpr int32_t kChannels = 2;
// This is also the ceiling for the "changes" argument: both benchmarks use the loop index as the
// parameter index, and ThroughAAX looks it up in a list of this many ids.
constexpr int32_t kParameters = 16;

// Sixteen host parameters, MIDI in, and no work on the audio.
class IdlePlugin : public YAudioPlugin {
public:
    IdlePlugin() {
        options.defaultChannelCount = kChannels;
        options.kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
        for (int32_t i = 0; i < kParameters; ++i) {
            // The vector holds pointers, so the address handed to SetupReal stays valid when a
            // later push_back moves the vector's storage.
            parameters.push_back(std::make_unique<YRangedParameter>(YValueCell<double>(1.0), 0.0, 2.0));
            const YString name = YString::ConstructAnsi(("Value " + std::to_string(i)).c_str());
            YParameter::SetupReal(*parameters.back(), this, name, name, YString());
        }
    }
    // The bodies are empty so that what gets timed is the cost of reaching the plug-in, not work
    // done inside it.
    void ProcessBasicPlugin(float* const*, float* const*, int32_t) override {}
    void ProcessMIDIEvent(int32_t, const uint8_t*) override {}

    std::vector<std::unique_ptr<YRangedParameter>> parameters;
};

// A host stub that accepts every request and drops it. The rate it reports is the 48000 that
// Direct passes to Start, so both sides run under the same conditions.
class Controller final : public aax::IController {
public:
    aax::Result GetSampleRate(double* rate) const override {
        *rate = 48000.0;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetInputStemFormat(aax::StemFormat* format) const override {
        *format = 0x00010002;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetOutputStemFormat(aax::StemFormat* format) const override {
        *format = 0x00010002;
        return aax::AAX_SUCCESS;
    }
    aax::Result SetSignalLatency(int32_t) override { return aax::AAX_SUCCESS; }
    aax::Result TouchParameter(aax::ParamID) override { return aax::AAX_SUCCESS; }
    aax::Result ReleaseParameter(aax::ParamID) override { return aax::AAX_SUCCESS; }
    aax::Result PostSetValueRequest(aax::ParamID, double) override { return aax::AAX_SUCCESS; }
    aax::Result PostPacket(aax::FieldIndex, const void*, uint32_t) override { return aax::AAX_SUCCESS; }
};

// A frozen transport: playing, at position zero, 120 BPM in 4/4, with no loop. Direct writes the
// same tempo, position and playing state by hand, so a value changed here has to change there too.
class Transport final : public aax::ITransport {
public:
    aax::Result GetCurrentNativeSampleLocation(int64_t* v) const override {
        *v = 0;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentTempo(double* v) const override {
        *v = 120.0;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentTickPosition(int64_t* v) const override {
        *v = 0;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentMeter(int32_t* n, int32_t* d) const override {
        *n = 4;
        *d = 4;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentLoopPosition(bool* on, int64_t* s, int64_t* e) const override {
        *on = false;
        *s = *e = 0;
        return aax::AAX_SUCCESS;
    }
    aax::Result IsTransportPlaying(bool* on) const override {
        *on = true;
        return aax::AAX_SUCCESS;
    }
};

class Node final : public aax::IMIDINode {
public:
    // Hands out the address of the member, so the node must outlive the callbacks that read it.
    // ThroughAAX fills the input node once and every block then sees the same messages.
    const aax::MIDIStream* GetNodeBuffer() const override { return &stream; }
    aax::Result PostMIDIPacket(const aax::MIDIPacket*) override { return aax::AAX_SUCCESS; }
    aax::MIDIStream stream;
};

// Builds the message list both benchmarks share. A count of 0 gives an empty list, which is the
// case without MIDI.
std::vector<aax::MIDIPacket> Messages(int32_t count) {
    std::vector<aax::MIDIPacket> packets{size_t(count)};
    for (int32_t i = 0; i < count; ++i) {
        // The remainder keeps each offset inside the block. With 64 messages every sample position
        // gets exactly one, in rising order.
        packets[size_t(i)].timestamp = uint32_t(i % kBlock);
        packets[size_t(i)].length = 3;
        // Even entries are note-ons and odd ones note-offs, with the note cycling through 60 to
        // 71. Entry 13, for example, is a note-off for note 61 at sample 13.
        packets[size_t(i)].data[0] = uint8_t(i % 2 ? 0x80 : 0x90);
        packets[size_t(i)].data[1] = uint8_t(60 + i % 12);
        packets[size_t(i)].data[2] = 90;
    }
    return packets;
}

// A square wave of 16 samples, eight at 0.5 and eight at -0.25, so a block holds four whole
// periods.
float InputSample(int32_t i) {
    return i % 16 < 8 ? 0.5f : -0.25f;
}

// The baseline: the same values, messages and input as ThroughAAX, with the transport set by hand
// instead of being reported by a host.
void Direct(benchmark::State& state) {
    const int32_t changes = int32_t(state.range(0));
    const std::vector<aax::MIDIPacket> messages = Messages(int32_t(state.range(1)));
    YTestHostAdapter adapter;
    auto* plugin = new IdlePlugin;
    if (!adapter.Start(plugin, 48000.0, kChannels, kChannels, kBlock)) {
        state.SkipWithError("the plug-in could not be attached");
        return;
    }
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t i = 0; i < kBlock; ++i) adapter.Input(c)[size_t(i)] = InputSample(i);
    int64_t round = 0;
    for (auto _ : state) {
        // The first round uses 0.75, the second 0.25 and so on, so every block brings a value
        // different from the one before.
        const double value = (round++ % 2) ? 0.25 : 0.75;
        for (int32_t p = 0; p < changes; ++p) plugin->SetParameterFromHost(0x7FFFFFFF, p, value);
        for (const aax::MIDIPacket& m : messages) plugin->ScheduleMIDIEvent(int32_t(m.timestamp), m.data);
        // The transport the fake AAX host reports, as the adapter fills it.
        YTransportInfo& t = adapter.Transport();
        t.tempo = 120.0;
        t.position = t.barStart = 0.0;
        t.samplePosition = 0;
        // The flag is added with OR, which leaves the other transport flags as they are.
        t.flags |= YTransportInfo::kPlaying;
        adapter.Process(kBlock);
        benchmark::DoNotOptimize(adapter.Output(0).data());
    }
    // Counts frames, not samples: a stereo block adds 64 items, the same as in ThroughAAX.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void ThroughAAX(benchmark::State& state) {
    const int32_t changes = int32_t(state.range(0));
    const std::vector<aax::MIDIPacket> messages = Messages(int32_t(state.range(1)));
    YAudioPluginAAXAdapter adapter(new IdlePlugin);
    Controller controller;
    Transport transport;
    adapter.Initialize(&controller, &transport);
    // The second vector copies the first while that is still all zeros, so the output starts
    // silent with the same shape.
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kBlock)), out = in;
    float* inPointers[kChannels];
    float* outPointers[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
        for (int32_t i = 0; i < kBlock; ++i) in[size_t(c)][size_t(i)] = InputSample(i);
        // These raw pointers stay valid because neither vector is resized after this point.
        inPointers[c] = in[size_t(c)].data();
        outPointers[c] = out[size_t(c)].data();
    }
    Node midiIn, midiOut;
    midiIn.stream.buffer = messages.data();
    midiIn.stream.bufferSize = uint32_t(messages.size());
    YAudioPluginAAXAdapter* privateData[1] = {};
    // The adapter fills the one-pointer private data block here. The callback receives nothing but
    // contexts, so this field must be set before the first call.
    adapter.ResetFieldData(YAAXField::kPrivateData, privateData, sizeof privateData);
    const int32_t length = kBlock, bypass = 0;
    // The fields are filled by position and most are addresses of locals, so those locals have to
    // live as long as the timed loop.
    YAAXContext context{inPointers, nullptr, outPointers, &length, &bypass, &midiIn, &midiOut, privateData};
    void* contexts[1] = {&context};
    std::vector<std::string> ids;
    // The ids "0" to "15" are formatted ahead of the loop so that building strings is not counted
    // as adapter cost.
    for (int32_t p = 0; p < kParameters; ++p) ids.push_back(std::to_string(p));
    int64_t round = 0;
    for (auto _ : state) {
        const double value = (round++ % 2) ? 0.25 : 0.75;
        for (int32_t p = 0; p < changes; ++p)
            adapter.SetParameterNormalizedValue(ids[size_t(p)].c_str(), value);
        // The contexts are passed as a begin and end pair, here a range of one.
        YAAXProcessCallback(contexts, contexts + 1);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Registers the four pairs 0/0, 0/64, 16/0 and 16/64. The order matters: range(0) is read as the
// changes and range(1) as the message count.
void Arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"changes", "midi"});
    for (int64_t changes : {0, 16})
        for (int64_t midi : {0, 64}) b->Args({changes, midi});
}

} // namespace AAXProcessBenchDetail

BENCHMARK(AAXProcessBenchDetail::Direct)->Apply(AAXProcessBenchDetail::Arguments);
BENCHMARK(AAXProcessBenchDetail::ThroughAAX)->Apply(AAXProcessBenchDetail::Arguments);
