#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/YString.h"
#include "hosts/vst3/YOutgoingMIDIQueue.h"
#include "hosts/vst3/YVST3Buses.h"
#include "hosts/vst3/YVST3EditController.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "plugin/core/YAudioPluginInterface.h"

class YAudioPlugin;

// Makes one plug-in object available to a VST3 host. The adapter is at once
// the host's component (audio processor) and its edit controller, so a host
// sees one object that answers every interface itself: no separate
// controller class and no connection between the two. The edit-controller
// half (reference counting, handler, parameter list) is YVST3EditController's.
// It owns the plug-in
// through YAudioPluginInterface; an adapter whose plug-in could not be
// attached passes its main input through to its main output.
// Threads: process on the host's audio thread; everything else on the host's
// UI thread. setActive, setProcessing and ReportLatency guard each other
// with a busy flag that is never waited on; the outgoing MIDI has its own
// lock, which the audio thread only tries.
class YAudioPluginVST3Adapter final : public YVST3EditController,
                                      public vst3::IComponent,
                                      public vst3::IAudioProcessor,
                                      public YAudioPluginInterface {
public:
    // The largest state chunk setState reads; a longer stream is refused
    // rather than read into memory without end.
    static constexpr int64_t kMaximumStateSize = int64_t(64) << 20;
    // The largest block a set-up may promise: a larger promise is clamped
    // (the plug-in sizes its scratch memory by it).
    static constexpr int32_t kMaximumBlockSize = 65536;
    // Channel slots (buses x channels per bus) that process can hand on.
    static constexpr int32_t kMaximumChannelSlots = 256;

    // Takes ownership of plugin and attaches it with the host name "VST3".
    explicit YAudioPluginVST3Adapter(YAudioPlugin* plugin);

    // --- FUnknown ---
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // --- IPluginBase (of both the component and the controller) ---
    // The base's initialisation first; an adapter initialised again answers
    // kResultOk and builds its buses again.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // --- IComponent ---
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(vst3::IoMode mode) override;
    int32_t getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
    vst3::tresult getBusInfo(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                             vst3::BusInfo& bus) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
    vst3::tresult activateBus(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                              vst3::TBool state) override;
    vst3::tresult setActive(vst3::TBool state) override;
    // The component's and the controller's state are the same chunk: the
    // plug-in's whole settings (YAudioPluginVST3Adapter_State.cpp).
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::tresult getState(vst3::IBStream* state) override;

    // --- IAudioProcessor ---
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                     vst3::SpeakerArrangement* outputs, int32_t numOuts) override;
    vst3::tresult getBusArrangement(vst3::BusDirection dir, int32_t index,
                                    vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    // Audio thread (YAudioPluginVST3Adapter_Process.cpp): never allocates,
    // never waits, never throws.
    vst3::tresult process(vst3::ProcessData& data) override;
    uint32_t getTailSamples() override;

    // --- YAudioPluginInterface ---
    void BeginParameterEdit(int32_t index) override;
    void SetParameterAutomated(int32_t index, double value) override;
    void EndParameterEdit(int32_t index) override;
    // Queues a four-byte message for the output event list of the next block
    // that has one. Any thread; on the audio thread it never waits.
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override;
    void ReportLatency(int32_t samples) override;

    // Messages the outgoing queue dropped because it was full.
    int64_t DroppedMIDIEvents() const noexcept { return outgoingMIDI.Dropped(); }
    // The host's 32-bit event for a four-byte message (dataBytes holds the
    // bytes of a data event and must live as long as the event is read).
    static vst3::Event MakeOutputEvent(const YMIDIEvent& message, uint8_t* dataBytes) noexcept;
    // The message a host event becomes; false for types the plug-in does not take.
    static bool ConvertInputEvent(const vst3::Event& event, uint8_t* bytes) noexcept;

private:
    // Both audio bus lists from the plug-in's buses and the stored arrangements.
    void BuildAudioBuses();
    YVST3BusList* FindBuses(vst3::MediaType type, vst3::BusDirection dir) noexcept;
    // The most channels a bus of the plug-in takes.
    int32_t MaximumChannelCount() const;
    bool TakeBusy() noexcept;
    // The interface's 100 ms work (gestures, latency reports): there is no
    // host run loop without a view, so the host's UI-thread calls run it
    // when it is due.
    void RunTimerIfDue() noexcept;
    // The parts of process, on the audio thread.
    void ReadParameterChanges(vst3::IParameterChanges* changes, int32_t sampleCount) noexcept;
    void ReadTransport(const vst3::ProcessContext* context) noexcept;
    void ReadEvents(vst3::IEventList* events, int32_t sampleCount) noexcept;
    void ProcessBuses(vst3::ProcessData& data) noexcept;
    void PassThrough(vst3::ProcessData& data) noexcept;
    void FlushMIDI(vst3::IEventList* events) noexcept;

    vst3::SpeakerArrangement inputArrangement = vst3::kSpeakerArrStereo;
    vst3::SpeakerArrangement outputArrangement = vst3::kSpeakerArrStereo;
    bool active = false;
    bool processing = false;
    std::atomic<int32_t> busy{0};
    uint32_t lastTimerTick = 0;
    YVST3BusList audioInputs{vst3::kAudio, vst3::kInput};
    YVST3BusList audioOutputs{vst3::kAudio, vst3::kOutput};
    YVST3BusList eventInputs{vst3::kEvent, vst3::kInput};
    YVST3BusList eventOutputs{vst3::kEvent, vst3::kOutput};
    // The thread of the host's blocks, so that GenerateMIDIEvent knows when
    // it must not wait.
    std::atomic<std::thread::id> audioThread{};
    YOutgoingMIDIQueue outgoingMIDI;
    // The bytes of the data events handed to the host in the last block: the
    // host reads them after process returns, so they stay until the next.
    uint8_t sentData[YOutgoingMIDIQueue::kCapacity][4] = {};
};
