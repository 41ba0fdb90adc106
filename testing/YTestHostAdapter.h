#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"

// The host side of YAudioPluginInterface for tests, standing in for the
// VST3, VST2 and AAX adapters: it attaches and sets up a plug-in as a host
// would, owns the host's channel buffers, and records what the plug-in sends
// to the host (gestures, automated values, outgoing MIDI, latency reports).
// Time is a manual millisecond clock installed as the plug-in core's clock;
// the 100 ms UI timer runs only when a test ticks it.
// Threads: the audio-thread records (MIDI, and automation that a block may
// send) go into logs of fixed capacity without allocating or locking;
// everything else belongs to the test's main thread.
class YTestHostAdapter : public YAudioPluginInterface {
public:
    struct Automation {
        enum Kind : int32_t { kBegin, kValue, kEnd };
        Kind kind = kBegin;
        int32_t index = -1;
        double value = 0;
    };
    struct MIDIOut {
        int32_t offset = 0;
        uint8_t bytes[4] = {};
    };

    // An append-only log that the audio thread can write: a slot is claimed
    // atomically; entries beyond the capacity are counted but not kept.
    template <typename T> class Log {
    public:
        explicit Log(int32_t capacity) : entries(new T[size_t(capacity)]), capacity(capacity) {}
        void Add(const T& entry) noexcept {
            const int32_t slot = count.fetch_add(1);
            if (slot < capacity) entries[slot] = entry;
        }
        int32_t Count() const noexcept { return std::min(count.load(), capacity); }
        const T& operator[](int32_t index) const noexcept { return entries[index]; }
        void Clear() noexcept { count.store(0); }

    private:
        std::unique_ptr<T[]> entries;
        int32_t capacity;
        std::atomic<int32_t> count{0};
    };

    YTestHostAdapter() { YAudioPluginBase::SetClock(&Clock); }
    ~YTestHostAdapter() override = default;

    // The plug-in's state chunk as a host keeps it; false when the save fails.
    bool SaveChunk(std::vector<uint8_t>& chunk) {
        YMemoryStream stream;
        if (!SaveSettingsChunk(stream)) return false;
        chunk.assign(stream.GetData(), stream.GetData() + stream.GetSize());
        return true;
    }

    // The manual clock of every adapter in the process.
    static std::atomic<uint32_t>& Time() {
        static std::atomic<uint32_t> now{100000};
        return now;
    }
    static uint32_t Clock() { return Time().load(); }

    // Attaches and sets up the plug-in as a host does at load: rate, channel
    // counts, maximum block size, then the channel set-up. False when the
    // plug-in could not be attached.
    bool Start(YAudioPlugin* newPlugin, double rate, int32_t inputs, int32_t outputs, int32_t maxBlock) {
        if (!Attach(newPlugin, YString::ConstructAnsi("VST3"))) return false;
        CheckHostQuirks();
        GetPlugin()->GetConfiguration().hostMaxBlockSize = maxBlock;
        SetSampleRate(rate);
        SetChannelCounts(inputs, outputs);
        ApplyChannelCounts(false);
        SizeBuffers(inputs, outputs, maxBlock);
        return true;
    }

    // The host's channel buffers: inputs and outputs of maxBlock samples.
    void SizeBuffers(int32_t inputs, int32_t outputs, int32_t maxBlock) {
        inputBuffers.assign(size_t(inputs), std::vector<float>(size_t(maxBlock), 0.0f));
        outputBuffers.assign(size_t(outputs), std::vector<float>(size_t(maxBlock), 0.0f));
        const YAudioPlugin& p = *GetPlugin();
        inputPointers.assign(size_t(p.GetConfiguration().channelStride) *
                                 size_t(std::max(p.GetConfiguration().inputBusCount, int32_t(1))),
                             nullptr);
        outputPointers.assign(size_t(p.GetConfiguration().channelStride) *
                                  size_t(std::max(p.GetOutputBusCount(), int32_t(1))),
                              nullptr);
    }
    std::vector<float>& Input(int32_t channel) { return inputBuffers[size_t(channel)]; }
    std::vector<float>& Output(int32_t channel) { return outputBuffers[size_t(channel)]; }

    // One host block over the adapter's buffers (first bus only, as hosts
    // without side chains call): the pointer arrays are rebuilt for every
    // block because the mapping rewrites them. Never allocates.
    void Process(int32_t sampleCount) {
        std::fill(inputPointers.begin(), inputPointers.end(), nullptr);
        std::fill(outputPointers.begin(), outputPointers.end(), nullptr);
        for (size_t c = 0; c < inputBuffers.size() && c < inputPointers.size(); ++c)
            inputPointers[c] = inputBuffers[c].data();
        for (size_t c = 0; c < outputBuffers.size() && c < outputPointers.size(); ++c)
            outputPointers[c] = outputBuffers[c].data();
        ProcessAudio(inputPointers.data(), outputPointers.data(), sampleCount);
    }

    // Moves the clock on, ticking the UI timer every 100 ms on the way.
    void RunTimer(uint32_t milliseconds) {
        for (uint32_t passed = 0; passed < milliseconds; passed += kTimerInterval) {
            Time().fetch_add(kTimerInterval);
            OnTimer();
        }
    }

    // --- The host side ---
    void BeginParameterEdit(int32_t index) override { automation.Add({Automation::kBegin, index, 0}); }
    void SetParameterAutomated(int32_t index, double value) override {
        automation.Add({Automation::kValue, index, value});
    }
    void EndParameterEdit(int32_t index) override { automation.Add({Automation::kEnd, index, 0}); }
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override {
        MIDIOut out;
        out.offset = offset;
        for (int i = 0; i < 4; ++i) out.bytes[i] = event[i];
        midiOut.Add(out);
    }
    void ReportLatency(int32_t samples) override {
        YAudioPluginInterface::ReportLatency(samples);
        latencyReports.Add(samples);
    }

    Log<Automation> automation{4096};
    Log<MIDIOut> midiOut{4096};
    Log<int32_t> latencyReports{256};

private:
    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
};

// The plug-in that the adapter tests drive: a gain of 0 to 2 (default 1) on
// every processed channel, with a processing latency, tail and channel
// routing that tests set. It counts what reaches its own processing. While
// it passes a tap signal, the block entry hands its outputs on as that.
// Threads: the counters are written on the audio thread and read by tests
// after the blocks.
class YTestGainPlugin : public YAudioPlugin {
public:
    explicit YTestGainPlugin(int32_t channels = 2) : gain(YValueCell<double>(1.0), 0.0, 2.0) {
        options.defaultChannelCount = channels;
        YParameter::SetupReal(gain, this, YString::ConstructAnsi("Gain"), YString::ConstructAnsi("Gain"),
                              YString());
    }

    int32_t GetProcessingLatency() override { return processingLatency.load(); }
    int32_t GetTailLength() override { return tail; }
    void ApplyChannelMode() override {
        YAudioPlugin::ApplyChannelMode();
        if (routedLimit > 0) {
            configuration.routedChannelCount = std::min(configuration.routedChannelCount, routedLimit);
            configuration.processingChannelCount =
                std::min(configuration.processingChannelCount, routedLimit);
        }
    }
    // A one-part channel mode (one channel processed) as the channel modes report it.
    void GetChannelModeShape(int32_t& modeChannels, bool& multichannel, int32_t& enabled) const override {
        YAudioPlugin::GetChannelModeShape(modeChannels, multichannel, enabled);
        if (onePartMode) modeChannels = 1;
    }
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        const float g = applyGain ? float(gain.GetCurrentValue()) : 1.0f;
        for (int32_t c = 0; c < configuration.processingChannelCount; ++c) {
            float* out = outputs[c];
            if (!out) continue;
            const float* in = inputs ? inputs[c] : nullptr;
            for (int32_t i = 0; i < n; ++i) out[i] = in ? in[i] * g : 0.0f;
        }
        processedSamples.fetch_add(n, std::memory_order_relaxed);
        pieces.fetch_add(1, std::memory_order_relaxed);
    }
    void ProcessMIDIEvent(int32_t, const uint8_t*) override {
        if (midiEvents.fetch_add(1) == 0) firstMIDIAt.store(processedSamples.load());
    }
    void OnChannelContextChanged() override { channelContextChanges.fetch_add(1); }
    void SetClipLevel(double level) {
        road.outputStage.SetClipLevel(level);
        options.optionFlagsI |= YPluginOptions::I::kClipLevelValid;
    }

    YRangedParameter gain;
    std::atomic<int32_t> processingLatency{0};
    int32_t tail = -1;
    // Above 0: the routed and processing channels are limited to it, as a
    // channel mode would.
    int32_t routedLimit = 0;
    bool applyGain = true;
    bool onePartMode = false;
    std::atomic<int64_t> processedSamples{0};
    std::atomic<int32_t> pieces{0};
    std::atomic<int32_t> midiEvents{0};
    std::atomic<int32_t> channelContextChanges{0};
    std::atomic<int64_t> firstMIDIAt{-1};
};

// The tree a state chunk holds (in any of its forms); throws what the strict
// load throws.
inline void ReadChunkTree(const std::vector<uint8_t>& chunk, YXMLItem& tree) {
    YMemoryStream stream(const_cast<uint8_t*>(chunk.data()), int64_t(chunk.size()));
    YXMLDocument::LoadStrict(tree, stream);
}

// Whether two state chunks hold the same tree, whatever their forms.
inline bool SameChunkTree(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    YXMLItem first, second;
    ReadChunkTree(a, first);
    ReadChunkTree(b, second);
    return first.GetName() == second.GetName() && first.Compare(second) == 0;
}
