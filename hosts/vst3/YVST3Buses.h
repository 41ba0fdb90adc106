#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hosts/vst3/YVST3Interfaces.h"

// A bus of the component as hosts see it through getBusInfo: name, type,
// flags and, for audio, its speaker arrangement; for events, its channels.
// Threads: the host's UI thread (set-up calls).
class YVST3Bus {
public:
    YVST3Bus(std::u16string name, vst3::BusType type, uint32_t flags);
    virtual ~YVST3Bus() = default;
    YVST3Bus(const YVST3Bus&) = delete;
    YVST3Bus& operator=(const YVST3Bus&) = delete;

    // Fills name, channel count, bus type and flags; the caller fills the
    // media type and direction.
    virtual void GetInfo(vst3::BusInfo& info) const;
    virtual bool IsAudio() const noexcept { return false; }

    const std::u16string& GetName() const noexcept { return name; }
    vst3::BusType GetType() const noexcept { return type; }
    uint32_t GetFlags() const noexcept { return flags; }
    bool IsActive() const noexcept { return active; }
    void SetActive(bool state) noexcept { active = state; }

private:
    std::u16string name;
    vst3::BusType type;
    uint32_t flags;
    bool active = false;
};

// An audio bus: its channel count is the number of speakers of its arrangement.
class YVST3AudioBus : public YVST3Bus {
public:
    YVST3AudioBus(std::u16string name, vst3::BusType type, uint32_t flags,
                  vst3::SpeakerArrangement arrangement);
    void GetInfo(vst3::BusInfo& info) const override;
    bool IsAudio() const noexcept override { return true; }
    vst3::SpeakerArrangement GetArrangement() const noexcept { return arrangement; }
    void SetArrangement(vst3::SpeakerArrangement value) noexcept { arrangement = value; }

private:
    vst3::SpeakerArrangement arrangement;
};

// An event (MIDI) bus with a fixed number of channels.
class YVST3EventBus : public YVST3Bus {
public:
    YVST3EventBus(std::u16string name, vst3::BusType type, uint32_t flags, int32_t channelCount);
    void GetInfo(vst3::BusInfo& info) const override;
    int32_t GetChannelCount() const noexcept { return channelCount; }

private:
    int32_t channelCount;
};

// The number of speakers (set bits) of an arrangement.
int32_t CountSpeakers(vst3::SpeakerArrangement arrangement) noexcept;

// The buses of one media type and direction, in the order hosts index them.
// Threads: the host's UI thread.
class YVST3BusList {
public:
    YVST3BusList(vst3::MediaType type, vst3::BusDirection direction) : type(type), direction(direction) {}

    vst3::MediaType GetMediaType() const noexcept { return type; }
    vst3::BusDirection GetDirection() const noexcept { return direction; }
    int32_t Count() const noexcept { return int32_t(buses.size()); }
    // The bus at index, or null outside the list.
    YVST3Bus* At(int32_t index) const noexcept;
    // Appends a bus; the list owns it.
    YVST3Bus& Add(std::unique_ptr<YVST3Bus> bus);
    void Clear() noexcept { buses.clear(); }
    // Fills info for the bus at index: kResultFalse outside the list.
    vst3::tresult GetInfo(int32_t index, vst3::BusInfo& info) const;

private:
    vst3::MediaType type;
    vst3::BusDirection direction;
    std::vector<std::unique_ptr<YVST3Bus>> buses;
};
