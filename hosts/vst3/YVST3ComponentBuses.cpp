/*
 * Keeps the component's audio and event bus lists in step with the plug-in's configuration and the
 * arrangements the host asks for. Build starts afresh with stereo, Arrange checks a request and
 * rebuilds the audio buses to match, and Find picks the list for a media type and direction. Both
 * building paths go through BuildAudio, which reads the stored input and output arrangements.
 */
#include "hosts/vst3/YVST3ComponentBuses.h"

#include <algorithm>
#include <memory>
#include <string>

#include "plugin/core/YAudioPlugin.h"

namespace YVST3ComponentBusesDetail {

// A plug-in's bus name as a VST3 bus name.
std::u16string BusName(const YString& name) {
    return std::u16string(name.Units(), size_t(name.Length()));
}

// The most channels a bus of the plug-in takes.
int32_t MaximumChannelCount(YAudioPlugin* plugin) {
    return plugin ? std::max(plugin->GetOptions().defaultChannelCount, int32_t(1)) : 2;
}

} // namespace YVST3ComponentBusesDetail

using namespace YVST3ComponentBusesDetail;

void YVST3ComponentBuses::Build(YAudioPlugin* p) {
    // Set before BuildAudio, which gives these to every bus it makes; an earlier Arrange is
    // thereby forgotten.
    inputArrangement = vst3::kSpeakerArrStereo;
    outputArrangement = vst3::kSpeakerArrStereo;
    BuildAudio(p);
    eventInputs.Clear();
    eventOutputs.Clear();
    if (!p) return;
    if (p->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI)
        eventInputs.Add(
            std::make_unique<YVST3EventBus>(u"Midi In", vst3::kMain, vst3::BusInfo::kDefaultActive, 16));
    if (p->GetConfiguration().midiThru)
        eventOutputs.Add(
            std::make_unique<YVST3EventBus>(u"Midi Out", vst3::kMain, vst3::BusInfo::kDefaultActive, 16));
}

// Destroys the old buses, so pointers obtained through Find and At become invalid, and the new
// ones start active whatever SetActive had chosen before.
void YVST3ComponentBuses::BuildAudio(YAudioPlugin* p) {
    audioInputs.Clear();
    audioOutputs.Clear();
    // Without a plug-in the instance passes one stereo bus through.
    const int32_t inputs = p ? p->GetConfiguration().inputBusCount : 1;
    const int32_t outputs = p ? p->GetOutputBusCount() : 1;
    const uint32_t active = vst3::BusInfo::kDefaultActive;
    for (int32_t i = 0; i < inputs; ++i)
        audioInputs.Add(std::make_unique<YVST3AudioBus>(p ? BusName(p->GetInputName(i)) : u"In",
                                                        i == 1 ? vst3::kAux : vst3::kMain, active,
                                                        inputArrangement));
    for (int32_t i = 0; i < outputs; ++i)
        audioOutputs.Add(std::make_unique<YVST3AudioBus>(p ? BusName(p->GetOutputName(i)) : u"Out",
                                                         vst3::kMain, active, outputArrangement));
}

YVST3BusList* YVST3ComponentBuses::Find(vst3::MediaType type, vst3::BusDirection dir) noexcept {
    if (dir != vst3::kInput && dir != vst3::kOutput) return nullptr;
    if (type == vst3::kAudio) return dir == vst3::kInput ? &audioInputs : &audioOutputs;
    if (type == vst3::kEvent) return dir == vst3::kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

// Sets mostIn and mostOut even when it refuses. Every check comes before the first change, so a
// refusal leaves buses and arrangements as they were.
bool YVST3ComponentBuses::Arrange(YAudioPlugin* p, const vst3::SpeakerArrangement* inputs, int32_t numIns,
                                  const vst3::SpeakerArrangement* outputs, int32_t numOuts, int32_t& mostIn,
                                  int32_t& mostOut) {
    const auto range = [](const vst3::SpeakerArrangement* list, int32_t count, int32_t& most,
                          int32_t& least) {
        most = 0;
        // Starts above any possible speaker count so that the first entry replaces it. Counts of 2
        // and 1 give most 2 and least 1; an empty list gives 0 for both.
        least = count > 0 ? 1 << 30 : 0;
        for (int32_t i = 0; i < count; ++i) {
            most = std::max(most, CountSpeakers(list[i]));
            least = std::min(least, CountSpeakers(list[i]));
        }
    };
    int32_t leastIn = 0, leastOut = 0;
    range(inputs, numIns, mostIn, leastIn);
    range(outputs, numOuts, mostOut, leastOut);
    const int32_t maximum = MaximumChannelCount(p);
    const bool hasInputs = p ? p->GetConfiguration().inputBusCount > 0 : true;
    // With a maximum of 2, input counts of 2 and 0 are refused for the empty bus, if the plug-in
    // has inputs at all. An empty list passes.
    if (mostIn > maximum || (hasInputs && numIns > 0 && leastIn == 0) || mostOut > maximum ||
        (numOuts >= 1 && leastOut == 0))
        return false;
    // The first entry becomes the default for buses the host's list does not reach. With three
    // input buses and a list of stereo and mono, all are built as stereo, then the second turns
    // mono and the third stays stereo.
    if (numIns > 0) inputArrangement = inputs[0];
    if (numOuts > 0) outputArrangement = outputs[0];
    BuildAudio(p);
    const auto arrange = [](YVST3BusList& buses, const vst3::SpeakerArrangement* list, int32_t count) {
        // Entries beyond the last bus are ignored here, although they counted in the checks above.
        for (int32_t i = 0; i < buses.Count() && i < count; ++i)
            if (YVST3Bus* bus = buses.At(i); bus && bus->IsAudio())
                static_cast<YVST3AudioBus*>(bus)->SetArrangement(list[i]);
    };
    arrange(audioInputs, inputs, numIns);
    arrange(audioOutputs, outputs, numOuts);
    return true;
}
