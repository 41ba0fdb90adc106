/*
 * Stands in for a host around an audio component and lets a test feed it and look at the outcome
 * through public fields. A test fills a block's input samples, events and parameter queues, calls
 * Run, which hands the processor one prepared ProcessData, and then reads the output samples and
 * events. The block owns its buffers and event lists, while parameter queues are only pointed to.
 * The stream is separate from this path and serves state loading and saving, including short and
 * failing reads.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"

// The host side of the VST3 calls for the adapter's tests: a memory stream,
// parameter changes, event lists and one block's buffers, as a host hands
// them to a component. Every object lives in the test's scope, so reference
// counting does nothing. The lists are sized when they are made and never
// grow, so that a block run through them allocates nothing.
// Threads: each object belongs to the thread that uses it.
namespace YVST3TestHost {

// One set of base methods for the four interfaces implemented below. The constant count means a
// release never destroys anything, so a component must not use an object after the test's scope
// has ended.
template <typename Interface> class Unowned : public Interface {
public:
    vst3::tresult queryInterface(const vst3::TUID, void** object) override {
        if (object) *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

// A host's state stream over memory. A read hands out at most readLimit
// bytes; with failAt set, a read at or past that position fails after
// delivering what lies before it; endless streams deliver bytes forever.
class MemoryStream : public Unowned<vst3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    // With 20 bytes, readLimit 4 and failAt 10, three reads of 8 deliver 4, 4 and 2 bytes; the
    // third brings position to 10 and returns kResultFalse along with its 2 bytes. Without failAt,
    // the end of the content gives 0 bytes and still kResultOk, so a reader has to look at the
    // count.
    vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        ++reads;
        int64_t available = endless ? numBytes : int64_t(bytes.size()) - position;
        if (failAt >= 0) available = std::min(available, failAt - position);
        const int32_t n = int32_t(std::clamp<int64_t>(std::min<int64_t>(numBytes, readLimit), 0, available));
        if (!endless && n > 0) std::memcpy(buffer, bytes.data() + position, size_t(n));
        // Endless content is made up here and bytes is not consulted, so only the request,
        // readLimit and failAt bound a read.
        if (endless) std::memset(buffer, 'x', size_t(n));
        position += n;
        if (numBytesRead) *numBytesRead = n;
        return failAt >= 0 && position >= failAt ? vst3::kResultFalse : vst3::kResultOk;
    }
    // Appends at the end wherever position stands and leaves position alone, so a fresh stream
    // that was written to can be read from its start without a seek.
    vst3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override {
        if (numBytes < 0) return vst3::kInvalidArgument;
        const uint8_t* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + numBytes);
        if (numBytesWritten) *numBytesWritten = numBytes;
        return vst3::kResultOk;
    }
    // A target outside the content is clamped rather than refused: with 10 bytes, seeking to 25
    // lands on 10 and to -3 on 0. Any mode other than set and current counts from the end.
    vst3::tresult seek(int64_t pos, int32_t mode, int64_t* result) override {
        const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : int64_t(bytes.size());
        position = std::clamp<int64_t>(base + pos, 0, int64_t(bytes.size()));
        if (result) *result = position;
        return vst3::kResultOk;
    }
    vst3::tresult tell(int64_t* pos) override {
        if (pos) *pos = position;
        return vst3::kResultOk;
    }

    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int32_t readLimit = 1 << 30;
    int64_t failAt = -1;
    bool endless = false;
    // Counts calls, not bytes, so a test can tell how often a reader came back.
    int64_t reads = 0;
};

class ValueQueue : public Unowned<vst3::IParamValueQueue> {
public:
    struct Point {
        int32_t offset;
        double value;
    };
    ValueQueue(vst3::ParamID parameter, int32_t capacity) : id(parameter) {
        points.reserve(size_t(capacity));
    }
    vst3::ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return int32_t(points.size()); }
    vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override {
        ++pointsRead;
        if (index < 0 || index >= int32_t(points.size())) return vst3::kResultFalse;
        sampleOffset = points[size_t(index)].offset;
        value = points[size_t(index)].value;
        return vst3::kResultOk;
    }
    // Points keep the order they are added in; nothing sorts them by offset. A full queue refuses
    // the point, since growing would allocate in the middle of a block.
    vst3::tresult addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override {
        if (points.size() == points.capacity()) return vst3::kResultFalse;
        index = int32_t(points.size());
        points.push_back({sampleOffset, value});
        return vst3::kResultOk;
    }

    vst3::ParamID id;
    std::vector<Point> points;
    // Counts refused indices too.
    int64_t pointsRead = 0;
};

class ParameterChanges : public Unowned<vst3::IParameterChanges> {
public:
    int32_t getParameterCount() override { return int32_t(queues.size()); }
    vst3::IParamValueQueue* getParameterData(int32_t index) override {
        return index >= 0 && index < int32_t(queues.size()) ? queues[size_t(index)] : nullptr;
    }
    // The component can't add queues here: it gets null and index -1. The test puts its own into
    // queues.
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID&, int32_t& index) override {
        index = -1;
        return nullptr;
    }
    // Not owned; each queue must outlive the blocks that are run with it.
    std::vector<ValueQueue*> queues;
};

class EventList : public Unowned<vst3::IEventList> {
public:
    explicit EventList(int32_t capacity = 4096) { events.reserve(size_t(capacity)); }
    int32_t getEventCount() override { return int32_t(events.size()); }
    vst3::tresult getEvent(int32_t index, vst3::Event& e) override {
        if (index < 0 || index >= int32_t(events.size())) return vst3::kResultFalse;
        e = events[size_t(index)];
        return vst3::kResultOk;
    }
    // Stores a copy, and refuses once the reserved space is used up.
    vst3::tresult addEvent(vst3::Event& e) override {
        if (events.size() == events.capacity()) return vst3::kResultFalse;
        events.push_back(e);
        return vst3::kResultOk;
    }
    std::vector<vst3::Event> events;
};

inline vst3::Event NoteOn(int32_t offset, int16_t channel, int16_t pitch, float velocity) {
    // Value initialisation zeroes the fields not set below.
    vst3::Event e{};
    e.sampleOffset = offset;
    e.type = vst3::Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // In VST3, -1 means that the note carries no id.
    e.noteOn.noteId = -1;
    return e;
}

// One host block: buses of channels x maxBlock samples each, the pointer
// tables and the ProcessData that refers to them.
class Block {
public:
    // The pointer tables take their sizes from the sample vectors, and members are initialised in
    // declaration order, so the samples must stay declared before the pointers.
    Block(int32_t inputBuses, int32_t outputBuses, int32_t channels, int32_t maxBlock)
        : inputSamples(size_t(inputBuses * channels), std::vector<float>(size_t(maxBlock))),
          outputSamples(size_t(outputBuses * channels), std::vector<float>(size_t(maxBlock))),
          inputPointers(inputSamples.size()), outputPointers(outputSamples.size()),
          inputs(size_t(inputBuses)), outputs(size_t(outputBuses)) {
        for (size_t c = 0; c < inputSamples.size(); ++c) inputPointers[c] = inputSamples[c].data();
        for (size_t c = 0; c < outputSamples.size(); ++c) outputPointers[c] = outputSamples[c].data();
        // Buses take consecutive runs of one flat table: with 2 channels, bus 1 starts at entry 2.
        // The 0 is the silence flags, so no channel is announced as silent.
        for (int32_t b = 0; b < inputBuses; ++b)
            inputs[size_t(b)] = {channels, 0, {inputPointers.data() + b * channels}};
        for (int32_t b = 0; b < outputBuses; ++b)
            outputs[size_t(b)] = {channels, 0, {outputPointers.data() + b * channels}};
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = vst3::kSample32;
        data.numInputs = inputBuses;
        data.numOutputs = outputBuses;
        // From here on data points into this very object. A copied Block would still refer to the
        // original's buses, lists and context, so pass it by reference.
        data.inputs = inputs.data();
        data.outputs = outputs.data();
        data.inputParameterChanges = &changes;
        data.inputEvents = &inputEvents;
        data.outputEvents = &outputEvents;
        context.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid;
        context.tempo = 120;
        context.sampleRate = 48000;
        data.processContext = &context;
    }

    // Runs one block of n samples and moves the transport on.
    vst3::tresult Run(vst3::IAudioProcessor& processor, int32_t n) {
        data.numSamples = n;
        const vst3::tresult result = processor.process(data);
        context.projectTimeSamples += n;
        return result;
    }
    // The index runs over all buses: with 2 channels per bus, In(3) is the second channel of bus
    // 1.
    std::vector<float>& In(int32_t channel) { return inputSamples[size_t(channel)]; }
    std::vector<float>& Out(int32_t channel) { return outputSamples[size_t(channel)]; }

    std::vector<std::vector<float>> inputSamples;
    std::vector<std::vector<float>> outputSamples;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<vst3::AudioBusBuffers> inputs;
    std::vector<vst3::AudioBusBuffers> outputs;
    ParameterChanges changes;
    EventList inputEvents;
    EventList outputEvents;
    vst3::ProcessContext context{};
    vst3::ProcessData data{};
};

} // namespace YVST3TestHost
