/*
 * Answers the adapter's calls from plain public fields that a test sets, and logs what the adapter
 * sends for the test to compare. For audio, a Block points a YAAXContext at its own buffers and
 * MIDI nodes; the tests call Attach first, to hand the adapter the private data slot, and then Run
 * for each block. For descriptions, a Collection owns its Effect, which owns its Components, which
 * own their property maps, so the raw pointers handed out last only as long as those owners.
 * Nothing here takes a lock, so a test must not read a log while another thread may be writing it.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosts/aax/YAAXDescriptions.h"
#include "hosts/aax/YAAXInterfaces.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"

// A fake AAX host for the adapter's tests: the controller, transport and
// MIDI nodes an AAX host hands to a plug-in, an algorithm context over
// buffers of its own, a collection that records the descriptions, and the
// view container of an editor window.
// The audio-thread parts (transport, nodes, context) never allocate once made.
namespace YAAXTestHost {

// The logs are vectors that grow with each call, which is why this class is not among the parts
// that never allocate.
class Controller final : public aax::IController {
public:
    aax::Result GetSampleRate(double* value) const override {
        *value = rate;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetInputStemFormat(aax::StemFormat* format) const override {
        *format = inputStem;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetOutputStemFormat(aax::StemFormat* format) const override {
        *format = outputStem;
        return aax::AAX_SUCCESS;
    }
    aax::Result SetSignalLatency(int32_t samples) override {
        // Logged before the answer is given, so a latency that the host refuses through
        // latencyAnswer still shows up here.
        latencies.push_back(samples);
        return latencyAnswer;
    }
    aax::Result TouchParameter(aax::ParamID id) override {
        touches.push_back("touch " + std::string(id));
        return aax::AAX_SUCCESS;
    }
    aax::Result ReleaseParameter(aax::ParamID id) override {
        touches.push_back("release " + std::string(id));
        return aax::AAX_SUCCESS;
    }
    // A host records the value and hands it back as an update, as Pro Tools does.
    aax::Result PostSetValueRequest(aax::ParamID id, double value) override {
        requests.push_back({id, value});
        // The echo runs inside the request, so the effect is entered again before its own call
        // returns. It needs both the flag and an effect; otherwise the request is only logged.
        if (effect && echoUpdates)
            effect->UpdateParameterNormalizedValue(id, value, aax::UpdateSource::kClient);
        return aax::AAX_SUCCESS;
    }
    aax::Result PostPacket(aax::FieldIndex field, const void* data, uint32_t size) override {
        int32_t value = 0;
        // Only four-byte packets are decoded; one of another size is logged with the value 0, the
        // same as a real zero. Copying the bytes makes no demand on the alignment of data.
        if (size == 4) std::memcpy(&value, data, 4);
        packets.push_back({field, value});
        return aax::AAX_SUCCESS;
    }

    struct Request {
        std::string id;
        double value;
    };
    double rate = 48000.0;
    aax::StemFormat inputStem = 0x00010002;
    aax::StemFormat outputStem = 0x00010002;
    aax::Result latencyAnswer = aax::AAX_SUCCESS;
    std::vector<int32_t> latencies;
    std::vector<std::string> touches;
    std::vector<Request> requests;
    std::vector<std::pair<aax::FieldIndex, int32_t>> packets;
    // Not owned. A test that wants the echo sets it and must keep the effect alive while requests
    // can arrive.
    aax::EffectParameters* effect = nullptr;
    bool echoUpdates = false;
};

// The getters read plain fields, so a test should change them between blocks and not while another
// thread runs one. The defaults are a stopped transport at 120 beats per minute in 4/4 without a
// loop.
class Transport final : public aax::ITransport {
public:
    aax::Result GetCurrentNativeSampleLocation(int64_t* value) const override {
        *value = samples;
        // The position is written even when the answer is an error, so a caller that ignores the
        // result would still see samples.
        return sampleAnswer;
    }
    aax::Result GetCurrentTempo(double* value) const override {
        *value = tempo;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentTickPosition(int64_t* value) const override {
        *value = ticks;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentMeter(int32_t* n, int32_t* d) const override {
        *n = numerator;
        *d = denominator;
        return aax::AAX_SUCCESS;
    }
    aax::Result GetCurrentLoopPosition(bool* on, int64_t* start, int64_t* end) const override {
        *on = looping;
        *start = loopStart;
        *end = loopEnd;
        return aax::AAX_SUCCESS;
    }
    aax::Result IsTransportPlaying(bool* on) const override {
        *on = playing;
        return aax::AAX_SUCCESS;
    }

    int64_t samples = 0;
    aax::Result sampleAnswer = aax::AAX_SUCCESS;
    double tempo = 120.0;
    int64_t ticks = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool looping = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    bool playing = false;
};

// A MIDI node: the input packets of the block, and a fixed log of posted ones.
class MIDINode final : public aax::IMIDINode {
public:
    static constexpr int32_t kCapacity = 4096;
    // All the room is made here, so that posting from the audio thread never allocates.
    MIDINode() : posted(new aax::MIDIPacket[kCapacity]) {}
    const aax::MIDIStream* GetNodeBuffer() const override { return &stream; }
    aax::Result PostMIDIPacket(const aax::MIDIPacket* packet) override {
        // The count goes on past the capacity while the extra packets are dropped: after 5000
        // posts postedCount is 5000 and posted holds the first 4096. Bound an index into posted by
        // kCapacity as well as by the count.
        if (postedCount < kCapacity) posted[postedCount] = *packet;
        ++postedCount;
        return aax::AAX_SUCCESS;
    }
    // Keeps the pointer without copying, so the packets must outlive the blocks that read them.
    // They are offered again on every Run until the input is set anew; count is in packets, not
    // bytes.
    void SetInput(const aax::MIDIPacket* packets, uint32_t count) {
        stream.buffer = packets;
        stream.bufferSize = count;
    }

    aax::MIDIStream stream;
    std::unique_ptr<aax::MIDIPacket[]> posted;
    int32_t postedCount = 0;
};

// Builds a three-byte message: Packet(0, 0x90, 60, 90) is a note-on for key 60 with velocity 90 at
// time 0.
inline aax::MIDIPacket Packet(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    aax::MIDIPacket p;
    p.timestamp = time;
    p.length = 3;
    p.data[0] = status;
    p.data[1] = data1;
    p.data[2] = data2;
    return p;
}

// An algorithm context over the block's own buffers: inputs (main channels,
// then one side-chain channel) and outputs of maxBlock samples each.
class Block {
public:
    // With a side chain one more input follows the main ones: Block(2, 2, 64, true) has three
    // input channels and sideIndex 2. The context holds raw pointers into this object, so a Block
    // must stay where it was built and its channel vectors must not reallocate; filling one again
    // at its own size keeps its storage.
    Block(int32_t inputs, int32_t outputs, int32_t maxBlock, bool sideChain = false)
        : in(size_t(inputs + (sideChain ? 1 : 0)), std::vector<float>(size_t(maxBlock), 0.0f)),
          out(size_t(outputs), std::vector<float>(size_t(maxBlock), 0.0f)), sideIndex(inputs) {
        for (auto& c : in) inPointers.push_back(c.data());
        for (auto& c : out) outPointers.push_back(c.data());
        context.inputs = inPointers.data();
        // A null pointer is how the context says that there is no side chain; sideIndex itself is
        // set either way.
        context.sideChainIndex = sideChain ? &sideIndex : nullptr;
        context.outputs = outPointers.data();
        // Points at the members, so a new length or bypass value reaches the next block without
        // touching the context.
        context.bufferLength = &length;
        context.masterBypass = &bypass;
        context.midiInput = &midiIn;
        context.midiOutput = &midiOut;
        context.privateData = &privateData[0];
    }
    // The host's private data block for the adapter.
    void Attach(aax::EffectParameters& effect) {
        // The size is that of one adapter pointer, the slot that context.privateData refers to.
        effect.ResetFieldData(YAAXField::kPrivateData, privateData, sizeof privateData);
    }
    // The caller keeps samples within maxBlock, as nothing here checks it. The callback gets a
    // begin and an end pointer, and contexts + 1 makes that a range of one context.
    void Run(int32_t samples) {
        length = samples;
        void* contexts[1] = {&context};
        YAAXProcessCallback(contexts, contexts + 1);
    }
    std::vector<float>& In(int32_t c) { return in[size_t(c)]; }
    std::vector<float>& Out(int32_t c) { return out[size_t(c)]; }

    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    int32_t sideIndex;
    int32_t length = 0;
    int32_t bypass = 0;
    MIDINode midiIn, midiOut;
    YAudioPluginAAXAdapter* privateData[1] = {};
    YAAXContext context{};
};

// The descriptions as a host records them.
struct Component final : aax::IComponentDescriptor {
    struct Map final : aax::IPropertyMap {
        aax::Result AddProperty(uint32_t property, uint32_t value) override {
            properties.push_back({property, value});
            return aax::AAX_SUCCESS;
        }
        std::vector<std::pair<uint32_t, uint32_t>> properties;
    };
    aax::Result AddAudioIn(aax::FieldIndex f) override { return Field("audio in", f); }
    aax::Result AddSideChainIn(aax::FieldIndex f) override { return Field("side-chain in", f); }
    aax::Result AddAudioOut(aax::FieldIndex f) override { return Field("audio out", f); }
    // Leaves the field index out of the log, unlike the other fields, which end in an @ and their
    // index.
    aax::Result AddAuxOutputStem(aax::FieldIndex, aax::StemFormat format, const char* name) override {
        fields.push_back("aux " + std::string(name) + " " + std::to_string(format));
        return aax::AAX_SUCCESS;
    }
    aax::Result AddAudioBufferLength(aax::FieldIndex f) override { return Field("buffer length", f); }
    aax::Result AddDataInPort(aax::FieldIndex f, uint32_t size, int32_t type) override {
        return Field("data port " + std::to_string(size) + " " + std::to_string(type), f);
    }
    aax::Result AddPrivateData(aax::FieldIndex f, uint32_t size, uint32_t options) override {
        return Field("private " + std::to_string(size) + " " + std::to_string(options), f);
    }
    aax::Result AddMIDINode(aax::FieldIndex f, aax::MIDINodeType type, const char* name,
                            uint32_t mask) override {
        return Field("midi " + std::to_string(int32_t(type)) + " " + name + " " + std::to_string(mask), f);
    }
    aax::IPropertyMap* NewPropertyMap() override {
        // Each map has its own allocation, so pointers handed out earlier stay valid when the
        // vector grows.
        maps.push_back(std::make_unique<Map>());
        return maps.back().get();
    }
    aax::Result AddProcessProc_Native(aax::ProcessProc proc, aax::IPropertyMap* map) override {
        process = proc;
        // The cast holds because the maps a describer can pass come from NewPropertyMap above. A
        // second call would replace both the procedure and the map.
        properties = static_cast<Map*>(map);
        return aax::AAX_SUCCESS;
    }
    aax::Result Field(const std::string& what, aax::FieldIndex f) {
        fields.push_back(what + " @" + std::to_string(f));
        return aax::AAX_SUCCESS;
    }
    // Valid only after AddProcessProc_Native has supplied a map, since properties is null until
    // then. If a number was added twice, the first value is returned.
    uint32_t Property(uint32_t number) const {
        for (const auto& [p, v] : properties->properties)
            if (p == number) return v;
        // A recognisable value for a property that was never added, so a test's comparison fails
        // visibly.
        return 0xDEADBEEF;
    }

    std::vector<std::string> fields;
    std::vector<std::unique_ptr<Map>> maps;
    aax::ProcessProc process = nullptr;
    Map* properties = nullptr;
};

struct Effect final : aax::IEffectDescriptor {
    // Made components and added ones are kept apart: made owns each one, while components lists
    // only those passed to AddComponent, in that order.
    aax::IComponentDescriptor* NewComponentDescriptor() override {
        if (refuseComponents) return nullptr;
        made.push_back(std::make_unique<Component>());
        return made.back().get();
    }
    aax::Result AddComponent(aax::IComponentDescriptor* c) override {
        components.push_back(static_cast<Component*>(c));
        return aax::AAX_SUCCESS;
    }
    aax::Result AddName(const char* text) override {
        name = text;
        return aax::AAX_SUCCESS;
    }
    aax::Result AddCategory(uint32_t value) override {
        category = value;
        return aax::AAX_SUCCESS;
    }
    aax::Result AddProcPtr(void* proc, int32_t id) override {
        procs.push_back({id, proc});
        return aax::AAX_SUCCESS;
    }

    std::vector<std::unique_ptr<Component>> made;
    std::vector<Component*> components;
    std::string name;
    uint32_t category = 0;
    std::vector<std::pair<int32_t, void*>> procs;
    bool refuseComponents = false;
};

struct Collection final : aax::ICollection {
    // A second call destroys the effect made before it, along with every component pointer taken
    // from it.
    aax::IEffectDescriptor* NewDescriptor() override {
        if (refuse) return nullptr;
        made = std::make_unique<Effect>();
        return made.get();
    }
    // Only the id is recorded; tests reach the effect through made.
    aax::Result AddEffect(const char* id, aax::IEffectDescriptor*) override {
        effectId = id;
        return aax::AAX_SUCCESS;
    }
    aax::Result SetManufacturerName(const char* text) override {
        manufacturer = text;
        return aax::AAX_SUCCESS;
    }
    aax::Result AddPackageName(const char* text) override {
        package = text;
        return aax::AAX_SUCCESS;
    }
    aax::Result SetPackageVersion(uint32_t value) override {
        version = value;
        return aax::AAX_SUCCESS;
    }

    std::unique_ptr<Effect> made;
    std::string effectId, manufacturer, package;
    uint32_t version = 0;
    bool refuse = false;
};

// The view container of a host's editor window: an X window of the test's,
// the modifier keys the host reports, and a log of the parameter clicks and
// size requests it gets ("down 3 16", "up 3 0", "size 900x190").
class ViewContainer final : public aax::IViewContainer {
public:
    // The editor tests embed into the default type 3 and expect a container of type 2 to be left
    // alone.
    explicit ViewContainer(unsigned long x11Window, int32_t containerType = 3)
        : window(x11Window), type(containerType) {}
    int32_t GetType() override { return type; }
    // The window's number itself travels in the pointer value; it is not an address and must not
    // be dereferenced.
    void* GetPtr() override { return reinterpret_cast<void*>(uintptr_t(window)); }
    aax::Result GetModifiers(uint32_t* value) override {
        *value = modifiers;
        return aax::AAX_SUCCESS;
    }
    aax::Result SetViewSize(const aax::Point& size) override {
        // Fractions are cut off, so a size of 450.0 by 95.0 is logged as "size 450x95".
        log.push_back("size " + std::to_string(int32_t(size.horz)) + "x" +
                      std::to_string(int32_t(size.vert)));
        return answer;
    }
    aax::Result HandleParameterMouseDown(aax::ParamID id, uint32_t held) override {
        log.push_back("down " + std::string(id) + " " + std::to_string(held));
        return answer;
    }
    aax::Result HandleParameterMouseUp(aax::ParamID id, uint32_t held) override {
        log.push_back("up " + std::string(id) + " " + std::to_string(held));
        return answer;
    }

    unsigned long window;
    int32_t type;
    uint32_t modifiers = 0;
    // Shared by the size request and both mouse calls, which log first and then return it, so a
    // refused call still appears in the log.
    aax::Result answer = aax::AAX_SUCCESS;
    std::vector<std::string> log;
};

// A chunk record with room for size data bytes.
class ChunkRecord {
public:
    // The storage is made of 64-bit elements so that the chunk header at its start is aligned, and
    // it begins zeroed. The count is worked out in bytes but used for elements, which leaves more
    // room than size asks for.
    explicit ChunkRecord(uint32_t size) : storage(sizeof(aax::Chunk) + size + 16) {}
    // The pointer belongs to the record and is good only while the record lives.
    aax::Chunk* Get() { return reinterpret_cast<aax::Chunk*>(storage.data()); }

private:
    std::vector<uint64_t> storage;
};

} // namespace YAAXTestHost
