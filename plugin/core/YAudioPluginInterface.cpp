#include "plugin/core/YAudioPluginInterface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/module/YProcessSettings.h"
#include "io/module/YWarningBox.h"
#include "platform/Ipp.h"
#include "plugin/core/YAudioPlugin.h"
#include "runtime/YEvent.h"

namespace YAudioPluginInterfaceDetail {

// Raises a plug-in's echo counter for a scope; the counter never stays negative.
class EchoHold {
public:
    explicit EchoHold(YAudioPluginBase& plugin) : counter(plugin.GetAutomation().EchoCounter()) {
        counter.fetch_add(1);
    }
    EchoHold(const EchoHold&) = delete;
    EchoHold& operator=(const EchoHold&) = delete;
    ~EchoHold() {
        if (counter.fetch_sub(1) - 1 < 0) counter.exchange(0);
    }

private:
    std::atomic<int32_t>& counter;
};

} // namespace YAudioPluginInterfaceDetail

using namespace YAudioPluginInterfaceDetail;

YAudioPluginInterface::YAudioPluginInterface() = default;

YAudioPluginInterface::~YAudioPluginInterface() {
    constexpr const char* kContext = "YAudioPluginInterface::~YAudioPluginInterface";
    // What the plug-in posts on its way out goes with the queue.
    YPendingEventScope instance(&pendingEvents);
    GuardBorder(kContext, [&] {
        if (plugin) plugin->Shutdown();
    });
    GuardBorder(kContext, [&] {
        std::unique_ptr<YAudioPlugin> owned = std::move(plugin);
        owned.reset();
    });
    // After the whole plug-in: the last reference deletes the module, and
    // with it the GUI, its GL contexts and the X connection, here on the
    // host's thread rather than in the library's static destructors.
    YModuleDecRef(std::exchange(module, nullptr));
}

// --- Gestures ---

void YAudioPluginInterface::TouchAutomation(int32_t index, int32_t kind) {
    if (kind == YTouchList::kBegin)
        BeginTouch(index);
    else if (kind == YTouchList::kEnd)
        EndTouch(index);
}

// --- Automation ---

void YAudioPluginInterface::SendAutomation(int32_t index, double value) {
    if (!plugin || index >= plugin->GetHostTable().GetHostParameterCount()) return;
    EchoHold echo(*plugin);
    GuardBorder("YAudioPluginInterface::SendAutomation", [&] {
        BeginTouch(index);
        SetParameterAutomated(index, value);
    });
}

void YAudioPluginInterface::SendAllAutomation(YAudioPluginBase& target) {
    EchoHold echo(target);
    GuardBorder("YAudioPluginInterface::SendAllAutomation", [&] {
        const int32_t count = target.GetHostTable().GetHostParameterCount();
        if (YPluginHost* host = target.GetHostInterface()) {
            host->SendAllValues(target);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            YHostParameterTable::Parameter* entry = target.GetHostTable().GetEntry(i);
            if (!entry) break;
            entry->parameter->MarkUndoPoint();
        }
    });
}

void YAudioPluginInterface::SendAllValues(YAudioPluginBase& target) {
    const int32_t count = target.GetHostTable().GetHostParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        YHostParameterTable::Parameter* entry = target.GetHostTable().GetEntry(i);
        if (!entry) break;
        if (!entry->parameter->HasOption(YParameterFlags::kInAutomationSnapshot)) continue;
        const double value = entry->parameter->GetValueNormalized();
        if (std::fabs(value - entry->lastValue.load()) < 1e-8) continue;
        SetParameterAutomatedIndirect(i, value);
        entry->lastValue.store(value);
    }
    touches.EndAll(*this);
}

// --- Set-up (UI thread) ---

bool YAudioPluginInterface::Attach(YAudioPlugin* newPlugin, const YString& name) {
    std::unique_ptr<YAudioPlugin> owned(newPlugin);
    if (!owned) return false;
    if (YModule* held = owned->TakeModule()) YModuleDecRef(std::exchange(module, held));
    apiName = name;
    owned->SetHostInterface(this);
    YPendingEventScope instance(&pendingEvents);
    bool initialized = false;
    try {
        owned->Initialize();
        initialized = true;
    } catch (const YException& error) {
        ShowWarningBox(error.GetMessage());
    } catch (...) {
        ReportSystemException("YAudioPluginInterface::Attach");
    }
    if (!initialized) {
        // A half-built plug-in is never handed to the host.
        GuardBorder("YAudioPluginInterface::Attach", [&] { owned->Shutdown(); });
        owned->SetHostInterface(nullptr);
        return false;
    }
    plugin = std::move(owned);
    const int32_t channels = plugin->GetOptions().defaultChannelCount;
    hostChannels.Set(channels, channels);
    plugin->GetConfiguration().channelCount = channels;
    return true;
}

void YAudioPluginInterface::CheckHostQuirks() {
    static const YString bitwig = YString::ConstructAnsi("Bitwig");
    // Names shorter than the word cannot be Bitwig, even when they are a
    // prefix of it.
    if (hostProductName.Length() >= bitwig.Length() &&
        hostProductName.CompareNoCase(0, bitwig, 0, bitwig.Length()) == 0)
        YProcessSettings::Get().hostIsBitwig.store(true);
}

bool YAudioPluginInterface::SetSampleRate(double rate) {
    if (!plugin || !YProcessingConfiguration::IsAcceptedSampleRate(rate) ||
        std::fabs(rate - plugin->GetConfiguration().sampleRate) < 1e-10)
        return false;
    plugin->GetConfiguration().sampleRate = rate;
    return true;
}

bool YAudioPluginInterface::SetChannelCounts(int32_t inputs, int32_t outputs) {
    return hostChannels.Set(inputs, outputs);
}

bool YAudioPluginInterface::SetOffline(bool offline) {
    if (!plugin || plugin->GetConfiguration().IsRenderingOffline() == offline) return false;
    plugin->GetConfiguration().SetRenderingOffline(offline);
    return true;
}

void YAudioPluginInterface::SetOfflineAndApply(bool offline) {
    if (SetOffline(offline)) ApplyChannelCounts(false);
}

void YAudioPluginInterface::ApplyChannelCounts(bool onlyIfChanged) {
    if (!plugin) return;
    YPendingEventScope instance(&pendingEvents);
    // The clamp stores the count in the plug-in, so the comparison needs the
    // count from before it.
    YProcessingConfiguration& configuration = plugin->GetConfiguration();
    const int32_t previous = configuration.channelCount;
    int32_t count = std::max(hostChannels.GetInputs(), hostChannels.GetOutputs());
    plugin->ClampChannelCount(count);
    if (onlyIfChanged && count == previous) return;
    if (configuration.channelCount != count) configuration.channelCount = count;
    // The audio thread maps missing channels to these; size them now.
    hostChannels.Reserve(std::max(configuration.hostMaxBlockSize, int32_t(1)),
                         std::max(configuration.inputBusCount, int32_t(0)) * hostChannels.GetInputs());
    plugin->Setup();
    const int32_t latency = plugin->GetLatency();
    plugin->GetBlockRoad().latencyTracker.SetValue(latency);
    ReportLatency(plugin->GetBuiltIns().switches.latencyReporting.load() ? latency : 0);
    plugin->StopLatencyCountdown();
    RequestLatencyCheck(kLatencyCompare);
}

void YAudioPluginInterface::RequestLatencyCheck(uint8_t request) noexcept {
    uint8_t current = latencyCheckRequest.load();
    while (current < request && !latencyCheckRequest.compare_exchange_weak(current, request)) {
    }
}

// --- The 100 ms timer (UI thread) ---

void YAudioPluginInterface::OnTimer() {
    YPendingEventScope instance(&pendingEvents);
    GuardBorder("YAudioPluginInterface::OnTimer", [&] {
        touches.BeginHanded(*this);
        touches.EndStale(*this);
        if (!plugin) return;
        // Parameter changes that the audio thread queued join the undo history.
        plugin->GetAutomation().GetUndo().ProcessPendingChanges();
        // An open editor runs the plug-in's updates and the instance's posted
        // events from its own tick; without one this is the only idle a host
        // gives, and host edits that need a rebuild off the audio thread, or
        // the crossover designs a host value asked for there, would never
        // take effect.
        if (!plugin->FirstContext().editorShown.load()) {
            plugin->ProcessUpdate();
            pendingEvents.ExecuteAll();
        }
        // The block entry only raises a request; the recompute, the rebuild
        // of the compensation under both locks and the report happen here.
        if (plugin->GetBlockRoad().ServiceLatencyRequest()) RequestLatencyCheck(kLatencyCompare);
        const uint8_t request = latencyCheckRequest.load();
        if (request == kLatencyNothing) return;
        const bool reporting = plugin->GetBuiltIns().switches.latencyReporting.load();
        const int32_t latency = reporting ? plugin->GetLatency() : 0;
        if (request == kLatencyCompare && latency == lastTimerLatency) {
            latencyCheckRequest.store(kLatencyNothing);
            return;
        }
        lastTimerLatency = latency;
        const int32_t total = plugin->GetLatency();
        plugin->GetBlockRoad().latencyTracker.SetValue(total);
        ReportLatency(reporting ? total : 0);
        plugin->StopLatencyCountdown();
        latencyCheckRequest.store(kLatencyNothing);
    });
}

void YAudioPluginInterface::RunEditorUpdate(YAudioPluginBase& target) {
    if (!plugin) return;
    YTriedLock call(plugin->Locks().GetHostCallLock(), 1);
    if (!call.Holds()) return;
    YPendingEventScope instance(&pendingEvents);
    target.ProcessUpdate();
    pendingEvents.ExecuteAll();
}

// --- The block (audio thread) ---

void YAudioPluginInterface::CompensateTransport() {
    const int32_t latency = reportedLatency.load(std::memory_order_relaxed);
    const double rate = plugin->GetConfiguration().sampleRate;
    // Without a tempo the latency has no length in quarter notes. A position
    // before the song's start moves too, or the positions would step back
    // by the latency where the host's cross 0.
    if (latency <= 0 || !transport.HasPosition() || !(transport.tempo > 0) || !(rate > 0)) return;
    transport.position += double(latency) * transport.tempo / (rate * -60.0);
    if (transport.numerator < 1) transport.numerator = 4;
    transport.barStart = YPluginTransport::BarStart(std::trunc(transport.position), transport.numerator);
}

void YAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t sampleCount) {
    // Denormals are flushed inside the block only; the host's thread gets its
    // own modes back on every way out.
    FlushDenormalsScope denormals;
    GuardBorder("YAudioPluginInterface::ProcessAudio", [&] {
        touches.MarkAudioThread();
        if (!plugin || !outputs || !outputs[0] || sampleCount <= 0) return;
        const YProcessingConfiguration& configuration = plugin->GetConfiguration();
        const bool hasInputs = configuration.inputBusCount > 0 && inputs;
        if (hasInputs)
            hostChannels.MapChannels(configuration, inputs, configuration.inputBusCount, true, sampleCount);
        hostChannels.MapChannels(configuration, outputs, plugin->GetOutputBusCount(), false, sampleCount);
        if (hasInputs) hostChannels.GuardInputs(configuration, inputs, sampleCount);
        CompensateTransport();
        YAudioPlugin::ProcessBlock(plugin.get(), hasInputs ? inputs : nullptr, outputs, sampleCount,
                                   transport);
    });
}

// --- The host's channel context ---

namespace YAudioPluginInterfaceDetail {

// A text as the channel context compares it: without case and accents.
YString FoldedText(YString text) {
    text.FoldAccents();
    text.MakeLower();
    return text;
}

bool StoreChangedText(YString& stored, const YString& text) {
    if (FoldedText(text) == FoldedText(stored)) return false;
    stored = text;
    return true;
}

} // namespace YAudioPluginInterfaceDetail

bool YAudioPluginInterface::SetChannelName(const YString& name) {
    return YAudioPluginInterfaceDetail::StoreChangedText(channelName, name);
}

bool YAudioPluginInterface::SetChannelColour(uint32_t colour) noexcept {
    if (colour == channelColour) return false;
    channelColour = colour;
    return true;
}

bool YAudioPluginInterface::SetHostPath(const YString& path) {
    return YAudioPluginInterfaceDetail::StoreChangedText(hostPath, path);
}

void YAudioPluginInterface::ChannelContextChanged() {
    GuardBorder("YAudioPluginInterface::ChannelContextChanged", [&] {
        if (plugin) plugin->OnChannelContextChanged();
    });
}
