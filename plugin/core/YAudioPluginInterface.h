#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YLibraryGlobal.h"
#include "core/YString.h"
#include "io/xml/YXMLLoadBudget.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YHostChannels.h"
#include "plugin/core/YTouchList.h"
#include "plugin/core/YTransportInfo.h"
#include "runtime/YEvent.h"

class YAudioPlugin;
class YModule;
class YStream;

// The framework half of every host adapter. The adapter derives from its
// host SDK's class and from this one: it attaches the plug-in it created,
// forwards the host's set-up and process calls, and implements the virtual
// operations through which the plug-in talks back to the host (gestures,
// automated values, outgoing MIDI, latency, names, presets, editor size).
// This half owns the plug-in, keeps the host's channel counts and transport,
// prepares every block (denormal control, channel mapping, input guard,
// latency-compensated transport), ends gestures that the host never closed
// and reports latency changes from its 100 ms timer.
// Threads: ProcessAudio on the host's audio thread; OnTimer (every 100 ms),
// Attach, the setters and ApplyChannelCounts on the host's UI or set-up
// thread; SendAutomation, BeginTouch and EndTouch on whichever thread sends
// automation (on the audio thread BeginTouch never waits: see there).
class YAudioPluginInterface : private YLibraryUser, public YEventReceiver, public YPluginHost {
public:
    // The interval at which the adapter's UI timer calls OnTimer.
    static constexpr int32_t kTimerInterval = 100;
    // What the timer does with the latency: nothing, compare and report a
    // change, report unconditionally.
    static constexpr uint8_t kLatencyNothing = 0;
    static constexpr uint8_t kLatencyCompare = 1;
    static constexpr uint8_t kLatencyForce = 2;

    YAudioPluginInterface();
    YAudioPluginInterface(const YAudioPluginInterface&) = delete;
    YAudioPluginInterface& operator=(const YAudioPluginInterface&) = delete;
    // Shuts the plug-in down and deletes it.
    ~YAudioPluginInterface() override;

    // --- What the adapter overrides ---
    // kind 0 begins a gesture, kind 3 ends it; other kinds are ignored.
    void TouchAutomation(int32_t index, int32_t kind) override;
    virtual void BeginParameterEdit(int32_t index) = 0;
    virtual void SetParameterAutomated(int32_t index, double value) = 0;
    virtual void SetParameterAutomatedIndirect(int32_t index, double value) {
        SetParameterAutomated(index, value);
    }
    virtual void EndParameterEdit(int32_t index) = 0;
    virtual void SendBypassAutomation() {}
    // Audio thread: queues outgoing MIDI for the host.
    void GenerateMIDIEvent(int32_t offset, const uint8_t* event) override = 0;
    // Stores the latency that ProcessAudio compensates the transport for;
    // overrides call this first and then tell the host.
    void ReportLatency(int32_t samples) override {
        reportedLatency.store(samples, std::memory_order_relaxed);
    }
    void UpdateParameterNames() override {}
    virtual void NotifyPresetChanged() {}
    virtual bool ChangeEditorSize(int32_t, int32_t) { return false; }

    // --- What the adapter calls ---
    // Takes ownership of the plug-in and initializes it. A plug-in whose
    // initialization fails is shown in a warning box, deleted and not
    // attached: the result is false and GetPlugin stays null.
    bool Attach(YAudioPlugin* plugin, const YString& apiName);
    // Host quirks by the host product name (Bitwig).
    void CheckHostQuirks();
    // True when the rate differs from the plug-in's by 1e-10 or more. A rate
    // outside YProcessingConfiguration's accepted range (1 Hz to 10 MHz) is
    // refused: false, and the plug-in keeps its rate.
    bool SetSampleRate(double rate);
    // True when either count changed.
    bool SetChannelCounts(int32_t inputs, int32_t outputs);
    // True when the plug-in's offline flag changed.
    bool SetOffline(bool offline);
    void SetOfflineAndApply(bool offline);
    // Set-up for the host's channel counts, then a latency report. With
    // onlyIfChanged nothing happens when the channel count stays.
    void ApplyChannelCounts(bool onlyIfChanged);
    // The host's block: inputs and outputs hold the plug-in's bus x stride
    // channel pointers (the mapping may rewrite them). Denormals are flushed
    // within the block; the calling thread's MXCSR is restored after it.
    // Audio thread; never allocates for blocks up to the plug-in's host
    // maximum block size, never waits, never throws.
    void ProcessAudio(float** inputs, float** outputs, int32_t sampleCount);
    // Opens a gesture for a parameter unless one is open; refreshes its time.
    // On the audio thread (a modulator or controller writing back) it only
    // tries the touch lock, and when the lock is busy or the list would have
    // to grow it hands the index to the next timer tick without allocating.
    void BeginTouch(int32_t index) { touches.Begin(index, *this); }
    void EndTouch(int32_t index) { touches.End(index, *this); }
    // Sends one value to the host inside a gesture, with the plug-in's echo
    // counter raised so that a host calling back at once is not echoed.
    void SendAutomation(int32_t index, double value) override;
    // Sends every host-visible value that changed since it was last sent and
    // ends every open gesture; a plug-in without a host interface fires each
    // entry's undoPoint event instead, for a parent's table to hear. UI thread.
    static void SendAllAutomation(YAudioPluginBase& plugin);
    void SendAllValues(YAudioPluginBase& plugin) override;
    void RequestLatencyReport() override { RequestLatencyCheck(kLatencyForce); }
    // The 100 ms tick on the UI thread: ends stale gestures, runs the
    // instance's posted events while no editor shows and carries out latency
    // requests and checks.
    void OnTimer();
    // The instance's own queue: the adapter names it (YPendingEventScope)
    // across each host call into the instance and each block, so that what
    // the instance posts runs on its own calls, under its own locks, never
    // on another instance's. Any thread.
    YPendingEventQueue* PendingEvents() noexcept override { return &pendingEvents; }
    // An open editor's tick: the plug-in's updates and the instance's posted
    // events, under the host-call lock when it is free (the GUI never waits
    // for a host's call; a busy one leaves them to the next tick). UI thread.
    void RunEditorUpdate(YAudioPluginBase& plugin) override;
    // The plug-in's state chunk that hosts keep in their projects
    // (YAudioPluginInterface_Chunk.cpp). A save writes compressed YBX (XML text while
    // "DisableYBX" is on); a load reads every form of a settings tree and
    // applies it only when the whole chunk parsed. A failure shows the
    // warning box and gives false; a failed load leaves the plug-in's state
    // as it was. UI thread.
    bool SaveSettingsChunk(YStream& stream);
    bool LoadSettingsChunk(const void* data, int64_t size);
    // What a state chunk may be: a plug-in's state is some hundred bytes to
    // some kilobytes and at most a few hundred elements and attributes (the
    // product's whole modular contents), so these refuse a hostile chunk (a
    // small one that inflates or multiplies without end, or a huge one)
    // within a fraction of a second and a few megabytes.
    static constexpr int64_t kMaximumChunkBytes = int64_t(4) << 20;
    static constexpr YXMLLoadLimits kChunkLoadLimits{
        .nodes = 20000, .text = int64_t(4) << 20, .inflated = int64_t(4) << 20};

    YAudioPlugin* GetPlugin() const noexcept { return plugin.get(); }
    YTransportInfo& Transport() noexcept { return transport; }
    const YString& GetAPIName() const noexcept { return apiName; }
    YString& HostProductName() noexcept { return hostProductName; }
    const YHostChannels& GetHostChannels() const noexcept { return hostChannels; }
    YTouchList& GetTouchList() noexcept { return touches; }
    int32_t GetReportedLatency() const noexcept { return reportedLatency.load(std::memory_order_relaxed); }
    int32_t GetLastTimerLatency() const noexcept { return lastTimerLatency; }
    uint8_t GetLatencyCheckRequest() const noexcept { return latencyCheckRequest.load(); }
    // The plug-in side asks the timer to compare (1) or to report (2).
    void RequestLatencyCheck(uint8_t request) noexcept;

    // The host's channel context: the channel (track) name, its colour and a
    // path the host names. Each setter keeps a changed value (a name or path
    // that differs only in case and accents is no change) and reports it;
    // the adapter then tells the plug-in once. UI thread.
    bool SetChannelName(const YString& name);
    bool SetChannelColour(uint32_t colour) noexcept;
    bool SetHostPath(const YString& path);
    void ChannelContextChanged();
    const YString& GetChannelName() const noexcept { return channelName; }
    uint32_t GetChannelColour() const noexcept { return channelColour; }
    const YString& GetHostPath() const noexcept { return hostPath; }

protected:
    void CompensateTransport();

    YTouchList touches;
    YHostChannels hostChannels;
    std::atomic<int32_t> reportedLatency{0};
    int32_t lastTimerLatency = 0;
    std::atomic<uint8_t> latencyCheckRequest{kLatencyNothing};
    YString apiName;
    YString hostProductName;
    YString channelName;
    uint32_t channelColour = 0;
    YString hostPath;
    // Reserved for the adapters.
    YString adapterText3;
    int32_t adapterValue = 0;
    // Outlives the plug-in, whose events leave it as they go.
    YPendingEventQueue pendingEvents;
    std::unique_ptr<YAudioPlugin> plugin;
    // The reference of the plug-in's module, taken over at Attach.
    YModule* module = nullptr;
    YTransportInfo transport;
    // Reserved for the adapters.
    std::atomic<int32_t> adapterCounter{0};
};
