// The MIDI input of YAudioPluginBase: events that the adapters and engines
// schedule for the next block, passed on to the host first when MIDI thru is
// on. Audio thread; never allocates.

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPluginBase.h"

void YAudioPluginBase::ScheduleMIDIEvent(int32_t offset, const uint8_t* event) {
    GuardBorder("ScheduleMIDIEvent", [&] {
        const YProcessingConfiguration& c = configuration;
        // Internal messages carry sources above 127 in a data byte; they
        // are not MIDI and stay inside the plug-in.
        if (c.midiThru && hostInterface && event[1] <= 127 && event[2] <= 127)
            hostInterface->GenerateMIDIEvent(offset + transport.GetSubBlockOffset(), event);
        const int64_t position = int64_t(offset) * c.positionMultiplier + c.positionOffset;
        midiQueue.Add(int32_t(std::clamp<int64_t>(position, -2147483647, 2147483647)), event);
    });
}
