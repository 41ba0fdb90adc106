/*
 * Keeps an enable byte and a volume per channel beside an ambisonics order choice, and moves them
 * to and from XML attributes. Resize alone sizes both arrays, so they hold the same number of
 * channels, and the per-channel accessors check their index against it. Store runs in both
 * directions and leaves defaults out when writing, so reading must turn an absent attribute back
 * into the same default. Volumes go through GetVolume and SetVolume even inside Store, because the
 * audio thread may read them meanwhile.
 */
#include "plugin/core/YSurroundSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "parameters/YValue.h"

namespace YSurroundSettingsDetail {

void WriteInt(YXMLItem& item, const YHashedString& key, int32_t number) {
    YVariant value;
    value.SetInt(number);
    item.SetAttribute(key, value);
}

int32_t ReadInt(YXMLItem& item, const YHashedString& key, int32_t missing) {
    // GetAttribute takes no key: it yields the attribute that HasAttribute has just found, so the
    // two calls must stay together in this order.
    return item.HasAttribute(key) ? item.GetAttribute().GetInt() : missing;
}

} // namespace YSurroundSettingsDetail

void YSurroundSettings::Resize(int32_t channelCount) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    const size_t count = size_t(std::max(channelCount, int32_t(0)));
    enabled.resize(count, 1);
    volumes.resize(count, 1.0);
}

bool YSurroundSettings::IsChannelEnabled(int32_t channel) const noexcept {
    return channel >= 0 && channel < GetChannelCount() && enabled[size_t(channel)] != 0;
}

void YSurroundSettings::SetChannelEnabled(int32_t channel, bool on) noexcept {
    if (channel >= 0 && channel < GetChannelCount()) enabled[size_t(channel)] = on ? 1 : 0;
}

void YSurroundSettings::SetAmbisonicsOrderIndex(int32_t index) noexcept {
    orderIndex = std::clamp(index, int32_t(0), kCustomOrderIndex);
}

void YSurroundSettings::SetCustomChannelCount(int32_t count) noexcept {
    customChannels = std::clamp(count, int32_t(1), kMaxAmbisonicsChannels);
}

int32_t YSurroundSettings::GetAmbisonicsChannelCount() const noexcept {
    if (orderIndex >= kCustomOrderIndex) return customChannels;
    // Index 2 means order 3 and gives 16 channels; index 6 means order 7 and gives 64.
    const int32_t order = orderIndex + 1;
    return (order + 1) * (order + 1);
}

double YSurroundSettings::GetVolume(int32_t channel) const noexcept {
    if (channel < 0 || size_t(channel) >= volumes.size()) return 1.0;
    // atomic_ref needs a non-const object here, hence the cast; the value is only loaded.
    double& volume = const_cast<double&>(volumes[size_t(channel)]);
    return std::atomic_ref<double>(volume).load(std::memory_order_relaxed);
}

void YSurroundSettings::SetVolume(int32_t channel, double volume) noexcept {
    if (channel < 0 || size_t(channel) >= volumes.size()) return;
    std::atomic_ref<double>(volumes[size_t(channel)]).store(volume, std::memory_order_relaxed);
}

void YSurroundSettings::Store(YXMLStore& store) {
    static const YHashedString kEnableKey("SurroundChannelsEnable");
    static const YHashedString kOrderKey("AmbisonicsOrder");
    static const YHashedString kCustomKey("AmbisonicsCustomChannels");
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();

    if (writing) {
        // A mask with every channel on is left out. With four channels and the third off, the text
        // is 1101.
        if (std::find(enabled.begin(), enabled.end(), uint8_t(0)) != enabled.end()) {
            YString text;
            for (uint8_t on : enabled) text.Append(on ? u'1' : u'0');
            YVariant value;
            value.SetText(text);
            item.SetAttribute(kEnableKey, value);
        }
        if (orderIndex != 0) YSurroundSettingsDetail::WriteInt(item, kOrderKey, orderIndex);
        if (customChannels != kDefaultCustomChannels)
            YSurroundSettingsDetail::WriteInt(item, kCustomKey, customChannels);
    } else {
        if (item.HasAttribute(kEnableKey)) {
            const YString text = item.GetAttribute().GetString();
            // The shorter length bounds the loop, so a longer text cannot write past the mask.
            const int32_t count = std::min(GetChannelCount(), text.Length());
            for (int32_t i = 0; i < count; i++) enabled[size_t(i)] = text[i] == u'0' ? 0 : 1;
        } else {
            std::fill(enabled.begin(), enabled.end(), uint8_t(1));
        }
        // The setters clamp what was stored: an order index of 12 becomes 7, the custom choice.
        SetAmbisonicsOrderIndex(YSurroundSettingsDetail::ReadInt(item, kOrderKey, 0));
        SetCustomChannelCount(YSurroundSettingsDetail::ReadInt(item, kCustomKey, kDefaultCustomChannels));
    }

    YXMLItem& volumeItem = item.GetOrAddSubItem(YString("SurroundVolume"));
    YXMLStore volumeStore = MakeSubStore(store, volumeItem);
    // The audio thread reads the volumes: work on a copy and publish each.
    std::vector<double> values(volumes.size());
    for (size_t c = 0; c < values.size(); c++) values[c] = GetVolume(int32_t(c));
    StoreRealArray(volumeStore, values.data(), int32_t(values.size()), YString("Channel"), 0, 1.0);
    if (!writing)
        for (size_t c = 0; c < values.size(); c++) SetVolume(int32_t(c), values[c]);
    // GetOrAddSubItem may have added the item even on reading, and volumes all at 1 write nothing,
    // so an empty item is removed again.
    if (volumeItem.GetAttributeCount() == 0 && volumeItem.GetSubItemCount() == 0) volumeItem.Delete();
}

void StoreRealArray(YXMLStore& store, double* values, int32_t count, const YString& prefix, int32_t first,
                    double defaultValue) {
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < count; i++) {
        YString name = prefix;
        // Widened to 64 bits so that first + i cannot overflow.
        name.Append(YString::FromInteger(int64_t(first) + i));
        const YHashedString key = YHashedString::Of(name);
        if (store.IsWriting()) {
            if (std::fabs(values[i] - defaultValue) < 1e-10) continue;
            YVariant value;
            value.SetDouble(values[i]);
            item.SetAttribute(key, value);
        } else {
            values[i] = item.HasAttribute(key) ? item.GetAttribute().GetDouble() : defaultValue;
        }
    }
}
