/*
 * Builds the channel names and counts a VST2 host sees, then narrows the counts to what the host
 * arranges. Offer has to run first: it sets the channels per bus that Arrange checks against and
 * fills the name lists that PinProperties reads. Arrange changes the counts and the full flag but
 * not the names, so the pins still cover the whole offer after the host takes fewer channels.
 */
#include "hosts/vst2/YVST2Channels.h"

#include <algorithm>

#include "hosts/vst2/YVST2Texts.h"
#include "plugin/core/YAudioPlugin.h"

namespace YVST2ChannelsDetail {

// The name of every channel of a bus: the bus name, " ch " when it ends in a
// digit (else " "), and the channel number from 1.
void AddChannelNames(std::vector<YString>& names, const YString& bus, int32_t channels) {
    const char16_t last = bus.At(bus.Length() - 1);
    YString head(bus);
    // A bus "Out 1" gives "Out 1 ch 1", where a bare space would read "Out 1 1"; a bus "Main"
    // gives "Main 1".
    head.Append(YString::ConstructAnsi(last >= u'0' && last <= u'9' ? " ch " : " "));
    for (int32_t k = 1; k <= channels; ++k) {
        YString name(head);
        name.Append(YString::FromInteger(k));
        names.push_back(name);
    }
}

} // namespace YVST2ChannelsDetail

using namespace YVST2ChannelsDetail;

void YVST2Channels::Offer(YAudioPlugin& plugin, int32_t maximum) {
    maximumChannels = std::max(maximum, int32_t(1));
    const int32_t inputBuses = std::max(plugin.GetConfiguration().inputBusCount, int32_t(0));
    const int32_t outputBuses = std::max(plugin.GetOutputBusCount(), int32_t(0));
    // Without clearing, a second Offer would add its names after the old ones and shift every pin
    // index.
    inputNames.clear();
    outputNames.clear();
    // Names are stored bus after bus: with 2 channels per bus, pin index 3 is the second channel
    // of the second bus.
    for (int32_t b = 0; b < inputBuses; ++b)
        AddChannelNames(inputNames, plugin.GetInputName(b), maximumChannels);
    for (int32_t b = 0; b < outputBuses; ++b)
        AddChannelNames(outputNames, plugin.GetOutputName(b), maximumChannels);
    hostInputs = maximumChannels * inputBuses;
    hostOutputs = maximumChannels * outputBuses;
    fullConfiguration = true;
}

std::optional<YVST2Channels::PerBus>
YVST2Channels::Arrange(int32_t inputs, int32_t outputs, int32_t inputBuses, int32_t outputBuses) noexcept {
    const int32_t c = maximumChannels;
    // Tested before any member is written, so a refused arrangement leaves the earlier one in
    // force.
    if (inputs < 0 || outputs < 0 || inputs > inputBuses * c || outputs > outputBuses * c)
        return std::nullopt;
    hostInputs = inputBuses > 0 ? inputs : 0;
    hostOutputs = outputs;
    fullConfiguration = hostInputs == inputBuses * c && hostOutputs == outputBuses * c;
    const int32_t inputsPerBus = inputBuses > 0 ? std::min(hostInputs, c) : 0;
    // With C = 2 and two output buses, a host asking for 3 outputs gets 2 per bus and
    // fullConfiguration is false, as 3 is not 4. For 0 outputs the plug-in still runs 1 per bus,
    // while hostOutputs stays 0.
    const int32_t outputsPerBus = std::max(std::min(hostOutputs, c), int32_t(1));
    return PerBus{inputsPerBus, outputsPerBus};
}

bool YVST2Channels::PinProperties(int32_t index, bool input, vst2::VstPinProperties* properties) const {
    const std::vector<YString>& names = input ? inputNames : outputNames;
    if (!properties || index < 0 || size_t(index) >= names.size()) return false;
    YVST2Texts::CopyText(names[size_t(index)], properties->label, YVST2Texts::kPinLabelLength);
    // The flags follow the width offered, not the count the host arranged.
    switch (maximumChannels) {
    case 1:
        properties->flags = vst2::kPinIsActive;
        properties->arrangementType = vst2::kSpeakerArrMono;
        break;
    case 2:
        properties->flags = vst2::kPinIsActive | vst2::kPinIsStereo;
        properties->arrangementType = vst2::kSpeakerArrStereo;
        break;
    case 8:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kSpeakerArr80Music;
        break;
    default:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kSpeakerArrUserDefined;
        break;
    }
    return true;
}
