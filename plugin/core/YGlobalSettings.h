#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/YString.h"
#include "parameters/YValue.h"
#include "plugin/core/YPluginOptions.h"

class YBoolParameter;
class YChoiceParameter;
class YSurroundSettings;

// The settings of a plug-in besides its parameters that the user changes
// through the editor's settings menu and that travel with its state: the
// channel mode, the bypass behaviour, the global switches, the oversampling
// factors, the MIDI control sources (all stored by StoreGlobal) and the
// processing options (stored by StoreProcessingOptions at the end of every
// Store). Every key is an attribute of the state's root element; a value
// equal to its default is not written and a missing key reads as its default.
// Threads: all of it runs on the UI thread; when reading, inside the state
// store's lock, which holds the plug-in's processing and ramp locks.

// --- Oversampling factors ---
// The factors of the choices "1x" to "1024x".
constexpr int32_t kOversamplingChoiceCount = 15;
// The factor of a choice index; 1 outside the table.
int32_t OversamplingFactorOfChoice(int32_t choice) noexcept;
// The choice of a stored factor: 1 or less gives 0, 2 to 8 give 1 to 7,
// each next power of two up to 1024 gives the choice of that power, larger
// and negative factors give 0.
int32_t OversamplingChoiceOfFactor(int32_t factor) noexcept;

// --- Bounds of stored counts ---
// The modulator update block sizes ("MaxLFOBlockSize",
// "MaxLFOBlockSizeOffline"): while modulation moves the sub-block driver cuts
// blocks into sub-blocks of this many samples, so 0 or a negative size would
// never end a block; larger than any host block is useless.
constexpr int32_t kMinLFOBlockSize = 1;
constexpr int32_t kMaxLFOBlockSize = 65536;

// The plug-in's ten global switch bytes (YBuiltInParameters::switches), in this
// order. Atomic, because the audio thread reads them while the settings menu
// may switch them.
struct YGlobalSwitches {
    std::atomic<uint8_t> agc{0};                    // "AGC"
    std::atomic<uint8_t> limiter{0};                // "Limiter"
    std::atomic<uint8_t> auditionDifference{0};     // "AuditionDifference"
    std::atomic<uint8_t> smartBypass{1};            // "SmartBypass"
    std::atomic<uint8_t> randomizerCompensation{1}; // "RandomizerCompensation"
    std::atomic<uint8_t> reserved[2] = {0, 0};
    std::atomic<uint8_t> latencyReporting{1}; // "EnableLatencyReporting"
    // "Parallelization": on in a new plug-in, off when a stored state lacks it.
    std::atomic<uint8_t> parallelization{1};
    std::atomic<uint8_t> sleepOnSilence{1}; // "SleepOnSilence"
};
static_assert(sizeof(YGlobalSwitches) == 10);

// The 16 MIDI control sources ("Main 1" to "Main 16"): the controller number
// that each stands for and its MPE flag.
struct YMIDIControlSources {
    static constexpr int kCount = 16;
    // Numbers 0 to 134 are sources; 135 and above match no event.
    static constexpr int32_t kNoSource = 135;

    int32_t controllers[kCount] = {1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135};
    uint8_t mpe[kCount] = {};

    static int32_t DefaultController(int index) noexcept;
    // "MC1" to "MC16" (each written when it differs from its default; a
    // stored number outside 0 to 135 reads as 135, no source), then with
    // storeMPE "MCmpe1" to "MCmpe16" (each written when on).
    void Store(YXMLStore& store, bool storeMPE);
};

// A switch of the plug-in that this unit reads and writes without knowing
// how the plug-in declares it: a bool or a byte, plain or atomic.
class YSwitchRef {
public:
    YSwitchRef(bool& target) noexcept : target(&target), kind(kBool) {}
    YSwitchRef(uint8_t& target) noexcept : target(&target), kind(kByte) {}
    YSwitchRef(std::atomic<bool>& target) noexcept : target(&target), kind(kAtomicBool) {}
    YSwitchRef(std::atomic<uint8_t>& target) noexcept : target(&target), kind(kAtomicByte) {}

    bool Get() const noexcept;
    void Set(bool on) const noexcept;

private:
    enum Kind : uint8_t { kBool, kByte, kAtomicBool, kAtomicByte };
    void* target;
    Kind kind;
};

// What StoreGlobal reads and writes of a plug-in; the plug-in fills one at
// the call from its members and its context.
struct YGlobalSettingsAccess {
    int32_t& channelMode;
    // The global switches.
    YSwitchRef smartBypass;
    YSwitchRef randomizerCompensation;
    YSwitchRef agc;
    YSwitchRef limiter;
    YSwitchRef auditionDifference;
    YSwitchRef latencyReporting;
    YSwitchRef sleepOnSilence;
    YMIDIControlSources& midiSources;
    // The context's largest modulator block when rendering offline.
    int32_t& maxLFOBlockSizeOffline;
    // The built-in parameters; their values are written and read directly,
    // without notifying anybody.
    YBoolParameter& bypass;
    YChoiceParameter& oversampling;
    YChoiceParameter& oversamplingOffline;
    YBoolParameter& hqOversampling;
    // Attached to a parent.
    bool isChild = false;
    // Option bytes of the options record (YPluginOptions::A and E).
    uint8_t optionFlagsA = 0;
    uint8_t optionFlagsE = 0;
    // The options record's default channel count.
    int32_t defaultChannelCount = 2;
    // Stored while the mode is "Surround" or "Ambisonics"; may be null.
    YSurroundSettings* surroundSettings = nullptr;
    // UpdateOversamplingFactor, run at the end of a read; may be empty.
    std::function<void()> updateOversamplingFactor;
};

// StoreGlobal: the channel mode ("ChannelMode", defaulting to "Surround" for
// a child and to "Left + Right" otherwise; an unknown name reads as "Left +
// Right"; the older "EnableSurroundProcessing" is read too), the surround
// settings, "Bypass", "SmartBypass", "MaxLFOBlockSizeOffline",
// "RandomizerCompensation", "AGC", "Limiter", "AuditionDifference",
// "EnableLatencyReporting", "SleepOnSilence", "Upsampling",
// "UpsamplingOffline", "HQUpsampling", then the MIDI control sources. A
// failure passes to the caller.
void StoreGlobalSettings(YXMLStore& store, YGlobalSettingsAccess& access);

// What StoreProcessingOptions reads and writes of a plug-in.
struct YProcessingOptionsAccess {
    // The context's largest modulator block in real time.
    int32_t& maxLFOBlockSize;
    // The global switch byte.
    YSwitchRef parallelization;
    YSwitchRef sampleAccurateEvents;
    YSwitchRef midiThru;
    // The context's switches.
    YSwitchRef sinc;
    YSwitchRef synchronizePhase;
    bool isChild = false;
    int32_t inputBusCount = 1;
    uint8_t kindFlags1 = 0;
    uint8_t optionFlagsA = 0;
    uint8_t optionFlagsC = 0;
    uint8_t optionFlagsG = 0;
};

// StoreProcessingOptions: "MaxLFOBlockSize" and "Parallelization" (both left
// alone when a preset is read), "SampleAccurateEvents", "MIDIThru", "Sinc" and
// "SynchronizePhase" (always written when stored; a missing key keeps the
// current value).
void StoreProcessingOptions(YXMLStore& store, YProcessingOptionsAccess& access);
