#include "plugin/midi/YPluginMIDI.h"

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"

YPluginMIDI::YPluginMIDI(YAudioPluginBase& owner) : plugin(owner) {
    SetOutput(this);
}

void YPluginMIDI::SyncTransport(const YTransportInfo& info, double processingRate) noexcept {
    tempo = info.tempo > 0 ? info.tempo : 120.0;
    blockBeatPosition = info.position >= 0 ? info.position : 0.0;
    barBeatPosition = info.barStart >= 0 ? info.barStart : 0.0;
    samplePosition = info.samplePosition;
    numerator = info.numerator;
    denominator = info.denominator;
    cycleStart = info.cycleStart;
    cycleEnd = info.cycleEnd;
    transportFlags = info.flags & (kPlaying | kJumped | kStateChanged);
    if (processingRate > 0) sampleRate = processingRate;
}

void YPluginMIDI::ResetForSetup() {
    lastNoteChannel = -1;
    heldNoteCount = 0;
    ResetAll();
}

bool YPluginMIDI::ChannelListens(int32_t channelSetting, uint8_t channel, int32_t source) const noexcept {
    if (channelSetting != 0) return channelSetting == channel + 1;
    if (source >= kFirstNoteSource && source <= kLastNoteSource) return true;
    return !singleChannel || lastNoteChannel < 0 || channel == lastNoteChannel;
}

int32_t YPluginMIDI::EffectiveSource(int32_t source) const noexcept {
    if (source >= kFirstMainSource) {
        const int32_t k = source - kFirstMainSource;
        source = k < kMainControllerCount ? mainControllers[k] : -1;
    }
    return source >= 0 && source < kFirstMainSource ? source : -1;
}

void YPluginMIDI::ProcessNote(const YMIDINoteEvent& event) {
    GuardBorder("YAudioPlugin::ProcessNote", [&] {
        {
            LockScope scope(*this);
            if (!scope) return;
        }
        const bool on = event.kind == YMIDINoteEvent::kNoteOn;
        if (on) lastNoteChannel = event.channel;
        if (noteControllersEnabled) heldNoteCount += on ? 1 : -1;
    });
}

bool YPluginMIDI::ProcessMIDIController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                                        double value) {
    GuardBorder("YAudioPlugin::ProcessMIDIController",
                [&] { YMIDIProcessor::ProcessMIDIController(offset, beat, channel, controller, value); });
    return true;
}

void YPluginMIDI::SendMIDI(int32_t offset, const uint8_t* message) {
    // Internal messages (sources above 127 in a data byte) are not MIDI.
    if (message[1] > 127 || message[2] > 127) return;
    if (YPluginHost* host = plugin.GetHostInterface())
        host->GenerateMIDIEvent(offset + plugin.GetTransport().GetSubBlockOffset(), message);
}
