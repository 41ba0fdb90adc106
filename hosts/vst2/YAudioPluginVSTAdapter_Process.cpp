// The host's block on the audio thread: transport, incoming MIDI, the
// channel mapping onto the plug-in's buses (YVST2ChannelMap) and the
// outgoing MIDI (YVST2MIDIEvents).
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "plugin/core/YAudioPlugin.h"

void YAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    GuardBorder("YAudioPluginVSTAdapter::processReplacing", [&] {
        if (!outputs || sampleFrames <= 0) return;
        midiEvents.MarkAudioThread();
        if (!GetPlugin())
            return YVST2ChannelMap::PassThrough(inputs, effect.numInputs, outputs, effect.numOutputs,
                                                sampleFrames);
        // Only a change of the host's process level sets the plug-in up again here.
        SetOfflineAndApply(HostIsOffline());
        ReadTransport();
        midiEvents.Deliver(*GetPlugin(), sampleFrames);
        ProcessChannels(inputs, outputs, sampleFrames);
        midiEvents.Send(*this);
    });
}

void YAudioPluginVSTAdapter::ReadTransport() noexcept {
    YTransportInfo& t = transport;
    t.ForgetHostFigures();
    const vst2::VstTimeInfo* info = GetTimeInfo(kTimeRequest);
    if (!info) return;
    const bool offline = GetPlugin()->GetConfiguration().IsRenderingOffline();
    const int32_t flags = info->flags;
    // Host values beyond these are no positions.
    constexpr double kLargest = 1e15;
    if (!(offline && info->samplePos <= 1e-10) && std::fabs(info->samplePos) < kLargest)
        t.samplePosition = std::llround(info->samplePos);
    if ((flags & vst2::kTempoValid) && info->tempo > 1.0 && info->tempo < kLargest) t.tempo = info->tempo;
    if ((flags & vst2::kPpqPosValid) && !(offline && info->ppqPos <= 1e-10) &&
        std::fabs(info->ppqPos) < kLargest)
        t.SetHostPosition(info->ppqPos);
    if ((flags & vst2::kTimeSigValid) && info->timeSigNumerator != 0) {
        t.numerator = info->timeSigNumerator;
        t.denominator = info->timeSigDenominator;
    }
    if ((flags & vst2::kBarsValid) && std::fabs(info->barStartPos) < kLargest) {
        // The bar start on the grid of the time signature's beat.
        const int32_t grid = std::max(t.denominator / 4, int32_t(1));
        t.barStart = std::nearbyint(info->barStartPos * grid) / grid;
    }
    if (info->cycleEndPos - 1e-10 > info->cycleStartPos && std::fabs(info->cycleStartPos) < kLargest &&
        std::fabs(info->cycleEndPos) < kLargest) {
        t.cycleStart = info->cycleStartPos;
        t.cycleEnd = info->cycleEndPos;
    }
    if (offline || (flags & vst2::kTransportPlaying)) t.flags |= YTransportInfo::kPlaying;
}

void YAudioPluginVSTAdapter::ProcessChannels(float** inputs, float** outputs, int32_t n) noexcept {
    YAudioPlugin& p = *GetPlugin();
    const YProcessingConfiguration& c = p.GetConfiguration();
    YVST2ChannelMap::Layout layout{};
    layout.stride = std::max(c.ReadBlockLayout().stride, int32_t(1));
    // The host channels per bus, never more than the plug-in's bus holds.
    layout.perBus = std::clamp(c.channelCount, int32_t(1), layout.stride);
    layout.inputBuses = inputs ? std::max(c.inputBusCount, int32_t(0)) : 0;
    layout.outputBuses = std::max(p.GetOutputBusCount(), int32_t(1));
    layout.hostInputs = channels.HostInputCount();
    layout.hostOutputs = channels.HostOutputCount();
    float* in[YVST2ChannelMap::kMaximumChannelSlots];
    float* out[YVST2ChannelMap::kMaximumChannelSlots];
    if (!channelMap.Map(inputs, outputs, n, layout, in, out))
        return YVST2ChannelMap::PassThrough(inputs, effect.numInputs, outputs, effect.numOutputs, n);
    ProcessAudio(layout.inputBuses > 0 ? in : nullptr, out, n);
}

// --- MIDI ---

int32_t YAudioPluginVSTAdapter::processEvents(vst2::VstEvents* events) {
    // Hosts call this on the audio thread: the queue never waits.
    GuardBorder("YAudioPluginVSTAdapter::processEvents", [&] {
        if (events) midiEvents.Receive(*events);
    });
    return 1;
}

void YAudioPluginVSTAdapter::GenerateMIDIEvent(int32_t offset, const uint8_t* event) {
    midiEvents.Add(offset, event);
}
