#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"

struct YXMLStore;

// The channel layout of the "Surround" and "Ambisonics" channel modes: which
// channels the plug-in processes, the ambisonics order, and a volume per
// output channel. One per plug-in, sized by its channel set-up; stored with
// the global settings while one of the two modes is chosen.
// Threads: sized, edited and stored on the UI thread (stores also on the
// host's thread that saves or loads a state); the channel volumes are read
// on the audio thread while the editor may change them, so they are read and
// written atomically. The enable mask reaches processing only through the
// copy that set-up takes.
class YSurroundSettings {
public:
    static constexpr int32_t kDefaultCustomChannels = 10;
    // Order indexes 0 .. 6 select orders 1 .. 7; this one the custom count.
    static constexpr int32_t kCustomOrderIndex = 7;
    // The largest ambisonics stream (order 7).
    static constexpr int32_t kMaxAmbisonicsChannels = 64;

    YSurroundSettings() = default;

    // New channels are enabled at volume 1; existing ones keep their settings.
    void Resize(int32_t channelCount);
    int32_t GetChannelCount() const noexcept { return int32_t(enabled.size()); }

    // One byte per channel, 1 = processed.
    const std::vector<uint8_t>& GetEnableMask() const noexcept { return enabled; }
    bool IsChannelEnabled(int32_t channel) const noexcept;
    void SetChannelEnabled(int32_t channel, bool on) noexcept;

    int32_t GetAmbisonicsOrderIndex() const noexcept { return orderIndex; }
    // Held to 0 .. kCustomOrderIndex.
    void SetAmbisonicsOrderIndex(int32_t index) noexcept;
    int32_t GetCustomChannelCount() const noexcept { return customChannels; }
    // Held to 1 .. kMaxAmbisonicsChannels.
    void SetCustomChannelCount(int32_t count) noexcept;
    // (order + 1)^2 for the chosen order, or the custom count.
    int32_t GetAmbisonicsChannelCount() const noexcept;

    // Linear factor; 1 for a channel beyond the settings. Any thread.
    double GetVolume(int32_t channel) const noexcept;
    void SetVolume(int32_t channel, double volume) noexcept;

    // Writes or reads "SurroundChannelsEnable", "AmbisonicsOrder",
    // "AmbisonicsCustomChannels" and the "SurroundVolume" item in the store's
    // item. A stored mask shorter than the channel count leaves the channels
    // after it as they were.
    void Store(YXMLStore& store);

private:
    std::vector<uint8_t> enabled;
    int32_t orderIndex = 0;
    int32_t customChannels = kDefaultCustomChannels;
    std::vector<double> volumes;
};

// Writes or reads count doubles as attributes of the store's item keyed
// prefix followed by the decimal number first + i; a value within 1e-10 of
// the default is not written, and an absent attribute reads as the default.
void StoreRealArray(YXMLStore& store, double* values, int32_t count, const YString& prefix, int32_t first,
                    double defaultValue);
