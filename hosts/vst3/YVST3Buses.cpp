/*
 * Describes the component's buses to the host. YVST3BusList owns the buses and fills in media type
 * and direction, then the bus's virtual GetInfo adds the rest, with the channel count coming from
 * the derived class.
 */
#include "hosts/vst3/YVST3Buses.h"

#include <bit>
#include <cstring>

#include "hosts/vst3/YVST3Strings.h"

// The flag only sets the starting state: SetActive changes active later, while GetInfo goes on
// reporting the original flags.
YVST3Bus::YVST3Bus(std::u16string name, vst3::BusType type, uint32_t flags)
    : name(std::move(name)), type(type), flags(flags), active((flags & vst3::BusInfo::kDefaultActive) != 0) {}

void YVST3Bus::GetInfo(vst3::BusInfo& info) const {
    CopyVST3Text(info.name, std::size(info.name), name);
    info.busType = type;
    info.flags = flags;
    info.channelCount = 0;
}

YVST3AudioBus::YVST3AudioBus(std::u16string name, vst3::BusType type, uint32_t flags,
                             vst3::SpeakerArrangement arrangement)
    : YVST3Bus(std::move(name), type, flags), arrangement(arrangement) {}

void YVST3AudioBus::GetInfo(vst3::BusInfo& info) const {
    // Must come first, as the base sets channelCount to 0.
    YVST3Bus::GetInfo(info);
    info.channelCount = CountSpeakers(arrangement);
}

YVST3EventBus::YVST3EventBus(std::u16string name, vst3::BusType type, uint32_t flags, int32_t channelCount)
    : YVST3Bus(std::move(name), type, flags), channelCount(channelCount) {}

void YVST3EventBus::GetInfo(vst3::BusInfo& info) const {
    YVST3Bus::GetInfo(info);
    info.channelCount = channelCount;
}

int32_t CountSpeakers(vst3::SpeakerArrangement arrangement) noexcept {
    // One set bit is one speaker: the value 3 has two bits set and gives 2, and 0 gives 0.
    return int32_t(std::popcount(arrangement));
}

YVST3Bus* YVST3BusList::At(int32_t index) const noexcept {
    if (index < 0 || index >= Count()) return nullptr;
    return buses[size_t(index)].get();
}

// The bus must not be null. The returned reference survives later additions, because the vector
// moves only the pointers, but not Clear.
YVST3Bus& YVST3BusList::Add(std::unique_ptr<YVST3Bus> bus) {
    buses.push_back(std::move(bus));
    return *buses.back();
}

vst3::tresult YVST3BusList::GetInfo(int32_t index, vst3::BusInfo& info) const {
    const YVST3Bus* bus = At(index);
    if (!bus) return vst3::kResultFalse;
    info.mediaType = type;
    info.direction = direction;
    bus->GetInfo(info);
    return vst3::kResultOk;
}
