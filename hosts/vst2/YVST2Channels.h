#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/YString.h"
#include "hosts/vst2/YVST2Interfaces.h"

class YAudioPlugin;

// The channels an effect shows a host: every bus of the plug-in offered with
// the same number of channels (C), a name per channel for the pin
// properties, and the input and output counts the host arranged within
// that offer.
// Threads: Offer and Arrange on the host's UI thread; the counts are also
// read on the audio thread, between set-up calls.
class YVST2Channels {
public:
    // The plug-in's channels per bus arranged by inputs and outputs.
    struct PerBus {
        int32_t inputs;
        int32_t outputs;
    };

    // Offers every bus of plugin with maximum channels (at least 1) and
    // names each channel; the host then has all of them.
    void Offer(YAudioPlugin& plugin, int32_t maximum);
    // Takes a host arrangement of inputs and outputs channels within the
    // offer of inputBuses and outputBuses; nullopt, nothing changed, for one
    // beyond it.
    std::optional<PerBus> Arrange(int32_t inputs, int32_t outputs, int32_t inputBuses,
                                  int32_t outputBuses) noexcept;
    // The host's pin properties of channel index; false outside the channels.
    bool PinProperties(int32_t index, bool input, vst2::VstPinProperties* properties) const;

    int32_t HostInputCount() const noexcept { return hostInputs; }
    int32_t HostOutputCount() const noexcept { return hostOutputs; }
    // Whether the host has every channel offered.
    bool IsFullConfiguration() const noexcept { return fullConfiguration; }
    // The channels per bus offered (C).
    int32_t MaximumChannels() const noexcept { return maximumChannels; }

private:
    int32_t hostInputs = 0;
    int32_t hostOutputs = 0;
    int32_t maximumChannels = 2;
    bool fullConfiguration = true;
    std::vector<YString> inputNames;
    std::vector<YString> outputNames;
};
