#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "hosts/vst3/YVST3ComponentBuses.h"
#include "hosts/vst3/YVST3EditController.h"
#include "hosts/vst3/YVST3Editor.h"
#include "hosts/vst3/YVST3HostValues.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "hosts/vst3/YVST3MIDIEvents.h"
#include "hosts/vst3/YVST3RunLoopTimer.h"
#include "hosts/vst3/YVST3UnitInfo.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "runtime/YLock.h"

class YAudioPlugin;

// Makes one plug-in object available to a VST3 host. The adapter is at once
// the host's component (audio processor) and its edit controller, so a host
// sees one object that answers every interface itself: no separate
// controller class and no connection between the two. It owns the plug-in
// through YAudioPluginInterface; an adapter whose plug-in could not be
// attached passes its main input through to its main output. Its halves and
// parts: the edit controller (reference counting, handler, parameter list)
// is YVST3EditController, the units and program list YVST3UnitInfo, the
// buses YVST3ComponentBuses, the values and points the host sets
// YVST3HostValues, the MIDI events both ways YVST3MIDIEvents and the editor
// views YVST3Editor; the adapter answers the host's calls through them.
// Threads: process on the host's audio thread; everything else on the host's
// UI thread. setActive, setProcessing and ReportLatency guard each other
// with a busy flag that is never waited on; the outgoing MIDI and the
// pending host values have their own locks, which the audio thread only
// tries and which are never held together. The host's UI-thread calls hold
// the plug-in's host-call lock, which the plug-ins' worker only tries; for
// a host without a run loop the blocks tell it the latency the worker's
// set-ups found (ReportLatencyFromBlock).
class YAudioPluginVST3Adapter final : public YVST3EditController,
                                      public vst3::IComponent,
                                      public vst3::IAudioProcessor,
                                      public vst3::IMidiMapping,
                                      public YVST3UnitInfo,
                                      public vst3::IInfoListener,
                                      public YAudioPluginInterface {
public:
    // Parameter ids beside the plug-in's own (YVST3HostValues).
    static constexpr vst3::ParamID kFirstControllerId = YVST3HostValues::kFirstControllerId;
    static constexpr int32_t kControllersPerChannel = YVST3HostValues::kControllersPerChannel;
    static constexpr vst3::ParamID kProgramId = YVST3HostValues::kProgramId;
    static constexpr vst3::ParamID kBypassId = YVST3HostValues::kBypassId;

    // The largest state chunk setState reads; a longer stream is refused
    // rather than read into memory without end, one that says it is longer
    // before a byte of it is read.
    static constexpr int64_t kMaximumStateSize = kMaximumChunkBytes;
    // The largest block a set-up may promise: a larger promise is clamped
    // (the plug-in sizes its scratch memory by it).
    static constexpr int32_t kMaximumBlockSize = 65536;
    // Channel slots (buses x channels per bus) that process can hand on.
    static constexpr int32_t kMaximumChannelSlots = 256;

    // Takes ownership of plugin and attaches it with the host name "VST3".
    explicit YAudioPluginVST3Adapter(YAudioPlugin* plugin);
    // Turns the plug-ins' worker off for this instance first.
    ~YAudioPluginVST3Adapter() override;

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

    // --- IEditController: values and texts (YAudioPluginVST3Adapter_Parameters.cpp) ---
    // A value the host set reads back until the next block delivered it;
    // bypass follows the plug-in's switch; controller and program ids read 0.
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    // The parameter's own texts; a busy plug-in gives an empty text, and
    // getParamValueByString answers kResultFalse while the plug-in is busy.
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                        vst3::String128 string) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                        vst3::ParamValue& valueNormalized) override;
    // The SDK's, and the 100 ms work moves to the run loop the handler offers.
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;

    // --- The editor (YVST3Editor) ---
    // A view for "editor" while the GUI can start, else null.
    vst3::IPlugView* createView(vst3::FIDString name) override;
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    // --- IMidiMapping ---
    // Controllers 0-129 on channels 0-15; anything else has no parameter.
    vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                              vst3::CtrlNumber midiControllerNumber,
                                              vst3::ParamID& id) override;

    // --- IInfoListener: the track's name and colour ---
    vst3::tresult setChannelContextInfos(vst3::IAttributeList* list) override;

    // --- YAudioPluginInterface ---
    // Tells the host the plug-in's bypass switch, outside any gesture.
    void SendBypassAutomation() override;
    // New titles and step counts of the plug-in's parameters. UI thread.
    void UpdateParameterNames() override;
    void BeginParameterEdit(int32_t index) override;
    void SetParameterAutomated(int32_t index, double value) override;
    // The values a load (a state, a preset, an undo step) changed are no
    // user's edits: the host hears none of them as performEdit, and reads
    // them again at one kParamValuesChanged after the load. UI thread.
    void SetParameterAutomatedIndirect(int32_t index, double value) override;
    void SendAllValues(YAudioPluginBase& plugin) override;
    void EndParameterEdit(int32_t index) override;
    // A menu request on a parameter's control: the host's context menu with
    // the plug-in's items (YVST3ContextMenu.cpp). UI thread.
    bool OpenHostParameterMenu(int32_t index, const YTouchGesture& gesture) override;
    // Queues a four-byte message for the output event list of the next block
    // that has one. Any thread; on the audio thread it never waits.
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override;
    // A latency found on the plug-ins' worker reaches the host from the next
    // block (ReportLatencyFromBlock).
    void ReportLatency(int32_t samples) override;

    // The 100 ms work on the host's run loop: the one the component
    // handler offers, else the host context's, else a view's plug frame
    // (null while no view is attached), else the factory context's.
    // Without any, the host's UI-thread calls run it when it is due.
    void StartTimer(vst3::FUnknown* frame = nullptr);

    // Messages the outgoing queue dropped because it was full.
    int64_t DroppedMIDIEvents() const noexcept { return midiEvents.Dropped(); }

private:
    bool TakeBusy() noexcept;
    // Whether the host runs blocks: active, and one came within the last
    // second. UI thread.
    bool BlocksRun() const noexcept;
    // Held across a host's UI-thread call into the plug-in: the host-call
    // lock, which the plug-ins' worker (it makes set-ups for a host without
    // a run loop) only tries, so that it never runs beside such a call; and
    // the instance's queue for what the call posts.
    struct HostCallScope {
        YScopedLock lock;
        YPendingEventScope events;
    };
    HostCallScope HostCall();
    // What the plug-ins' worker does for this instance (YPluginWorker's
    // kinds; kSetUps, and the latency reports of the blocks, when no run
    // loop took the timer); kUnused waits for its work running now.
    void SetWorkerUse(uint8_t use);
    // The interface's 100 ms work (gestures, latency reports, the updates
    // that host values ask for off the audio thread), from the run-loop
    // timer, and from the host's UI-thread calls when it is due (a host that
    // offers no run loop).
    void RunTimer() noexcept;
    void RunTimerIfDue() noexcept;
    // After a state load: reports a latency that differs from the one the
    // host was told, through restartComponent, at once.
    void ReportLoadedLatency() noexcept;
    // The host's parameter list from the plug-in's (initialize).
    void BuildParameterList();
    // The audio buses of a block to the plug-in. Audio thread.
    void ProcessBuses(vst3::ProcessData& data) noexcept;
    // Without a run loop: tells the host a latency it has not heard. Audio
    // thread (YAudioPluginVST3Adapter_Process.cpp).
    void ReportLatencyFromBlock() noexcept;

    bool active = false;
    bool processing = false;
    // Between initialize and terminate: the only time the timer may run.
    bool initialized = false;
    std::atomic<int32_t> busy{0};
    // Initialized and no run loop took the timer.
    std::atomic<bool> lacksTimer{false};
    // The latency the host last heard: from getLatencySamples or with a
    // latency restart.
    std::atomic<int32_t> hostLatency{0};
    uint32_t lastTimerTick = 0;
    // A load changed a value the host had (SendAllValues).
    bool loadedValuesChanged = false;
    YVST3ComponentBuses buses;
    YVST3HostValues hostValues{*this};
    YVST3MIDIEvents midiEvents;
    // The views and their editor windows; made on the first request.
    std::unique_ptr<YVST3Editor> editor;
    // Stops before the editor and the plug-in go.
    YVST3RunLoopTimer timer{[this] { RunTimer(); }};
};
