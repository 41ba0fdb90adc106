#pragma once
#include <cstdint>

#include "hosts/vst3/YVST3Buses.h"
#include "hosts/vst3/YVST3Interfaces.h"

class YAudioPlugin;

// The component's buses as a host sees them: the audio inputs and outputs
// built from the plug-in's buses with the arrangements the host set (one
// stereo bus each way without a plug-in), and the MIDI event buses.
// Threads: the host's UI thread (set-up calls).
class YVST3ComponentBuses {
public:
    // Stereo main arrangements, both audio lists built again, and the event
    // buses: MIDI in for a plug-in that handles MIDI, MIDI out for one with
    // MIDI thru (initialize).
    void Build(YAudioPlugin* plugin);
    // The list of a media type and direction; null for any other.
    YVST3BusList* Find(vst3::MediaType type, vst3::BusDirection dir) noexcept;
    // A host's arrangements (setBusArrangements): refused (false, nothing
    // changes) when a bus has more speakers than the plug-in takes, an input
    // bus has none while the plug-in has inputs, or an output bus has none.
    // Else the first input and output arrangements become the main ones, the
    // audio lists are built again, each bus takes its arrangement, and
    // mostIn and mostOut are the largest speaker counts.
    bool Arrange(YAudioPlugin* plugin, const vst3::SpeakerArrangement* inputs, int32_t numIns,
                 const vst3::SpeakerArrangement* outputs, int32_t numOuts, int32_t& mostIn, int32_t& mostOut);

private:
    // Both audio lists from the plug-in's buses and the main arrangements.
    void BuildAudio(YAudioPlugin* plugin);

    vst3::SpeakerArrangement inputArrangement = vst3::kSpeakerArrStereo;
    vst3::SpeakerArrangement outputArrangement = vst3::kSpeakerArrStereo;
    YVST3BusList audioInputs{vst3::kAudio, vst3::kInput};
    YVST3BusList audioOutputs{vst3::kAudio, vst3::kOutput};
    YVST3BusList eventInputs{vst3::kEvent, vst3::kInput};
    YVST3BusList eventOutputs{vst3::kEvent, vst3::kOutput};
};
