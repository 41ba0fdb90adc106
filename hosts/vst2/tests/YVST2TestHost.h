#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst2/YVST2Interfaces.h"
#include "plugin/core/YAudioPlugin.h"

// A small VST2 host for the adapter tests: it answers the host callback
// (version, product string, process level, time information) and records
// what the effect sends (automation, gestures, MIDI, I/O and display
// changes), and owns channel buffers for blocks. The records that a block
// writes are reserved up front, so a block never allocates on the host's
// side. Threads: the block calls on the test's audio thread, the rest on the
// thread that made the host.
namespace YVST2TestHost {

struct Automated {
    int32_t index;
    float value;
};

class Host {
public:
    explicit Host(int32_t maxBlock = 4096) : maxBlock(maxBlock) {
        received.reserve(16384);
        automated.reserve(1024);
        edits.reserve(1024);
    }
    ~Host() { Close(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Makes the adapter around plugin as the dispatcher does; the adapter
    // owns the plug-in.
    vst2::AEffect* Create(YAudioPlugin* plugin, int32_t uniqueId = 0x54657374) {
        Constructing() = this;
        auto* adapter = new YAudioPluginVSTAdapter(&Callback, plugin, uniqueId);
        Constructing() = nullptr;
        Take(adapter->GetEffect());
        return effect;
    }
    // Makes the effect through a library's entry point; null when it made none.
    using Entry = vst2::AEffect* (*)(vst2::HostCallback);
    vst2::AEffect* CreateThrough(Entry entry) {
        Constructing() = this;
        vst2::AEffect* made = entry(&Callback);
        Constructing() = nullptr;
        Take(made);
        return effect;
    }
    // Takes an effect made elsewhere.
    void Take(vst2::AEffect* made) {
        effect = made;
        if (effect) effect->user = this;
    }
    // The adapter behind an effect made in this process (not through a library).
    YAudioPluginVSTAdapter& Adapter() const {
        return *static_cast<YAudioPluginVSTAdapter*>(YVST2Effect::FromEffect(effect));
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void Close() {
        if (effect) Dispatch(vst2::effClose);
        effect = nullptr;
    }
    // Rate, block size and resume, as hosts start an effect.
    void Start(float rate = 48000.0f) {
        Dispatch(vst2::effOpen);
        Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        Dispatch(vst2::effSetBlockSize, 0, maxBlock);
        Dispatch(vst2::effMainsChanged, 0, 1);
    }
    std::string Text(int32_t opcode, int32_t index = 0) {
        char text[256];
        std::memset(text, '#', sizeof text);
        Dispatch(opcode, index, 0, text);
        text[255] = 0;
        return text;
    }

    // Channel buffers of maxBlock samples; the effect's counts unless given.
    void SizeBuffers(int32_t inputs, int32_t outputs) {
        inputBuffers.assign(size_t(inputs), std::vector<float>(size_t(maxBlock), 0.0f));
        outputBuffers.assign(size_t(outputs), std::vector<float>(size_t(maxBlock), 0.0f));
        inputPointers.assign(size_t(inputs), nullptr);
        outputPointers.assign(size_t(outputs), nullptr);
        for (size_t c = 0; c < inputBuffers.size(); ++c) inputPointers[c] = inputBuffers[c].data();
        for (size_t c = 0; c < outputBuffers.size(); ++c) outputPointers[c] = outputBuffers[c].data();
    }
    std::vector<float>& In(int32_t channel) { return inputBuffers[size_t(channel)]; }
    std::vector<float>& Out(int32_t channel) { return outputBuffers[size_t(channel)]; }
    // One block over the buffers (outputPointers may be aimed elsewhere first).
    void Process(int32_t samples) {
        effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), samples);
    }
    // Sends MIDI events (status, data 1, data 2 at an offset) for the next block.
    void SendMIDI(const std::vector<std::vector<int32_t>>& messages) {
        outgoing.assign(messages.size(), vst2::VstMidiEvent{});
        std::vector<uint8_t> block(offsetof(vst2::VstEvents, events) + sizeof(void*) * (messages.size() + 1));
        auto* events = reinterpret_cast<vst2::VstEvents*>(block.data());
        auto** list = reinterpret_cast<vst2::VstEvent**>(block.data() + offsetof(vst2::VstEvents, events));
        for (size_t i = 0; i < messages.size(); ++i) {
            vst2::VstMidiEvent& e = outgoing[i];
            e.type = messages[i][0] < 0 ? vst2::kSysExType : vst2::kMidiType;
            e.byteSize = int32_t(sizeof e);
            e.deltaFrames = messages[i][3];
            for (int k = 0; k < 3; ++k) e.midiData[k] = char(messages[i][size_t(k)]);
            list[i] = reinterpret_cast<vst2::VstEvent*>(&e);
        }
        events->numEvents = int32_t(messages.size());
        lastEventsAnswer = Dispatch(vst2::effProcessEvents, 0, 0, events);
    }

    // --- What the host answers ---
    int32_t version = 2400;
    std::string product = "Test Host";
    intptr_t processLevel = 2;
    bool giveTime = true;
    vst2::VstTimeInfo time{};
    bool agreeToResize = false;

    // --- What the host saw ---
    std::vector<Automated> automated;
    std::vector<std::pair<int32_t, int32_t>> edits;
    std::vector<vst2::VstMidiEvent> received;
    int32_t wantMidi = 0;
    int32_t ioChanged = 0;
    int32_t updateDisplay = 0;
    int32_t timeRequests = 0;
    int32_t lastTimeMask = 0;
    intptr_t lastEventsAnswer = 0;

    vst2::AEffect* effect = nullptr;

private:
    static Host*& Constructing() {
        static thread_local Host* host = nullptr;
        return host;
    }
    static intptr_t Callback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt) {
        Host* host = effect && effect->user ? static_cast<Host*>(effect->user) : Constructing();
        if (!host) return opcode == vst2::audioMasterVersion ? 2400 : 0;
        return host->Answer(opcode, index, value, ptr, opt);
    }
    intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
        switch (opcode) {
        case vst2::audioMasterAutomate:
            automated.push_back({index, opt});
            return 0;
        case vst2::audioMasterVersion:
            return version;
        case vst2::audioMasterWantMidi:
            wantMidi += value == 1;
            return 1;
        case vst2::audioMasterGetTime:
            ++timeRequests;
            lastTimeMask = int32_t(value);
            return giveTime ? reinterpret_cast<intptr_t>(&time) : 0;
        case vst2::audioMasterProcessEvents: {
            const auto* events = static_cast<const vst2::VstEvents*>(ptr);
            vst2::VstEvent* const* list = &events->events[0];
            for (int32_t i = 0; i < events->numEvents; ++i)
                if (received.size() < received.capacity())
                    received.push_back(*reinterpret_cast<const vst2::VstMidiEvent*>(list[i]));
            return 1;
        }
        case vst2::audioMasterIOChanged:
            ++ioChanged;
            return 1;
        case vst2::audioMasterSizeWindow:
            return agreeToResize ? 1 : 0;
        case vst2::audioMasterGetCurrentProcessLevel:
            return processLevel;
        case vst2::audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), product.c_str(), 255);
            return 1;
        case vst2::audioMasterUpdateDisplay:
            ++updateDisplay;
            return 1;
        case vst2::audioMasterBeginEdit:
            edits.push_back({index, 0});
            return 1;
        case vst2::audioMasterEndEdit:
            edits.push_back({index, 3});
            return 1;
        default:
            return 0;
        }
    }

    int32_t maxBlock;
    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<vst2::VstMidiEvent> outgoing;
};

} // namespace YVST2TestHost
