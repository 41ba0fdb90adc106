/*
 * Moves a plug-in's settings between its live variables and the attributes of the state's root
 * element. One function serves both directions: each helper asks the store whether it is writing,
 * so a key, its default and its bounds stand in one place and cannot drift apart between saving
 * and loading. The two entry points at the end choose the settings that apply from the option
 * flags and pass them to the helpers. Order matters on a read: the channel mode comes before the
 * surround settings that depend on it, and the oversampling choices come before the callback that
 * follows them.
 */
#include "plugin/core/YGlobalSettings.h"

#include <algorithm>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/core/YSurroundSettings.h"

namespace YGlobalSettingsDetail {

// Choices 0 to 7 hold the factors 1 to 8, choices 8 to 14 the powers of two from 16 to 1024.
// OversamplingChoiceOfFactor computes the reverse without reading this table, so a change here
// needs a matching one there.
constexpr int32_t kOversamplingFactors[kOversamplingChoiceCount] = {1,  2,  3,  4,   5,   6,   7,   8,
                                                                    16, 32, 64, 128, 256, 512, 1024};

constexpr int32_t kDefaultMaxLFOBlockSize = 256;
constexpr int32_t kDefaultMaxLFOBlockSizeOffline = 2048;

YHashedString Key(const char* name) {
    YHashedString key;
    key.Assign(YString::Static(name));
    return key;
}

YHashedString NumberedKey(const char* prefix, int number) {
    YString text = YString::Static(prefix);
    text.Append(YString::FromInteger(number));
    YHashedString key;
    key.Assign(text);
    return key;
}

YVariant BoolValue(bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    return value;
}

YVariant IntValue(int32_t number) {
    YVariant value;
    value.SetInt(number);
    return value;
}

// The attribute's value when the item has it, else null.
const YVariant* Find(const YXMLStore& store, const YHashedString& key) {
    // The returned pointer leads into the item's own attribute, so use it before the item changes.
    const YXMLAttribute* attribute = store.item->FindAttribute(key);
    return attribute ? &attribute->GetValue() : nullptr;
}

// A switch written when it differs from its default and read as the key's
// value or the default.
void StoreSwitch(YXMLStore& store, const YHashedString& key, const YSwitchRef& target, bool defaultOn) {
    // A switch that defaults to on leaves no attribute while it is on and writes 0 when off. Since
    // a missing key stands for the default, changing a default also changes what existing states
    // read as.
    if (store.IsWriting()) {
        if (target.Get() != defaultOn) store.item->SetAttribute(key, BoolValue(target.Get()));
        return;
    }
    const YVariant* value = Find(store, key);
    target.Set(value ? value->GetBool() : defaultOn);
}

void StoreSwitch(YXMLStore& store, const char* key, const YSwitchRef& target, bool defaultOn) {
    StoreSwitch(store, Key(key), target, defaultOn);
}

// A switch parameter's value, written and read directly: a read marks the
// value set and notifies nobody.
void StoreParameterSwitch(YXMLStore& store, const char* key, YBoolParameter& parameter, bool defaultOn) {
    // The reference wraps this local, which a write leaves unchanged; on a read it receives the
    // result, and the parameter is set from it afterwards.
    bool on = parameter.IsOn();
    StoreSwitch(store, key, YSwitchRef(on), defaultOn);
    if (!store.IsWriting()) parameter.SetOn(on);
}

// A count written when it differs from its default and read as the key's
// value, or the default, held to low..high.
void StoreCount(YXMLStore& store, const char* key, int32_t& target, int32_t defaultValue, int32_t low,
                int32_t high) {
    const YHashedString hashed = Key(key);
    if (store.IsWriting()) {
        // The value is written as it stands; the bounds apply on reading. With bounds 1 to 65536,
        // a stored 0 reads as 1 and a stored 100000 as 65536.
        if (target != defaultValue) store.item->SetAttribute(hashed, IntValue(target));
        return;
    }
    const YVariant* value = Find(store, hashed);
    target = std::clamp(value ? value->GetInt() : defaultValue, low, high);
}

// An oversampling choice as its factor: written when not the first choice,
// read as a factor and turned into the choice, which the value member clamps
// to its items.
void StoreOversampling(YXMLStore& store, const char* key, YChoiceParameter& choice) {
    const YHashedString hashed = Key(key);
    YChoiceValue& value = choice.Member();
    if (store.IsWriting()) {
        // The factor is stored instead of the index, so choice 9 is written as 32 and 32 reads
        // back as choice 9. Choice 0 is factor 1, which is also what a missing key reads as.
        if (value.GetIndex() != 0)
            store.item->SetAttribute(hashed, IntValue(OversamplingFactorOfChoice(value.GetIndex())));
        return;
    }
    const YVariant* stored = Find(store, hashed);
    value.SelectStep(OversamplingChoiceOfFactor(stored ? stored->GetInt() : 1));
}

void StoreChannelMode(YXMLStore& store, YGlobalSettingsAccess& access) {
    const bool child = access.isChild;
    const int32_t defaultMode = child ? YChannelModes::kSurround : YChannelModes::kLeftRight;
    const YHashedString key = Key("ChannelMode");
    if (store.IsWriting()) {
        if (access.channelMode != defaultMode) {
            YVariant name;
            name.SetText(YChannelModes::GetName(access.channelMode));
            store.item->SetAttribute(key, name);
        }
    } else {
        const YVariant* value = Find(store, key);
        // The lower limit of 0 turns a negative result of the name search into mode 0, so the mode
        // never becomes a negative index here.
        access.channelMode = value ? std::max(YChannelModes::Find(value->GetString()), 0) : defaultMode;
    }
    // On a read this tests the mode just taken from the store, so the surround settings are
    // touched only when that mode is multichannel.
    if (YChannelModes::IsMultichannel(access.channelMode) && access.surroundSettings)
        access.surroundSettings->Store(store);
    if (!store.IsWriting()) {
        // When the older key is present it overrides the mode read above, for a child too. The
        // stereo check below comes after it and so also covers a mode set here.
        if (const YVariant* older = Find(store, Key("EnableSurroundProcessing")))
            access.channelMode = older->GetInt() != 0 ? YChannelModes::kSurround : YChannelModes::kLeftRight;
    }
    // A top-level plug-in prepared for stereo cannot run the multichannel modes.
    if (!child && YChannelModes::IsMultichannel(access.channelMode) && access.defaultChannelCount < 3)
        access.channelMode = YChannelModes::kLeftRight;
}

} // namespace YGlobalSettingsDetail

bool YSwitchRef::Get() const noexcept {
    // The constructor that took the target fixed its kind, and each cast must name exactly that
    // type. A new kind needs a constructor and a case both here and in Set. Relaxed order is
    // enough for the flag's own value, but it orders no other data around it.
    switch (kind) {
    case kBool:
        return *static_cast<bool*>(target);
    case kByte:
        return *static_cast<uint8_t*>(target) != 0;
    case kAtomicBool:
        return static_cast<std::atomic<bool>*>(target)->load(std::memory_order_relaxed);
    case kAtomicByte:
        return static_cast<std::atomic<uint8_t>*>(target)->load(std::memory_order_relaxed) != 0;
    }
    return false;
}

// Const because it changes the target and not the reference. Byte targets are normalised to 0 or
// 1, while Get takes any nonzero byte as on.
void YSwitchRef::Set(bool on) const noexcept {
    switch (kind) {
    case kBool:
        *static_cast<bool*>(target) = on;
        break;
    case kByte:
        *static_cast<uint8_t*>(target) = on ? 1 : 0;
        break;
    case kAtomicBool:
        static_cast<std::atomic<bool>*>(target)->store(on, std::memory_order_relaxed);
        break;
    case kAtomicByte:
        static_cast<std::atomic<uint8_t>*>(target)->store(on ? 1 : 0, std::memory_order_relaxed);
        break;
    }
}

int32_t OversamplingFactorOfChoice(int32_t choice) noexcept {
    if (choice < 0 || choice >= kOversamplingChoiceCount) return 1;
    return YGlobalSettingsDetail::kOversamplingFactors[choice];
}

int32_t OversamplingChoiceOfFactor(int32_t factor) noexcept {
    // Compared unsigned, so that negative factors fall beyond the table.
    const uint32_t value = uint32_t(factor);
    // Factor 0 joins factor 1 here. A factor of -1 becomes 4294967295, passes both tests and the
    // loop, and ends at the final 0.
    if (value <= 1) return 0;
    if (value <= 8) return int32_t(value) - 1;
    int32_t choice = 8;
    // A factor between two powers rounds up: 20 fails against 16, then meets 32 with choice 9. A
    // factor of 1025 or more matches no limit.
    for (uint32_t limit = 16; limit <= 1024; limit *= 2, ++choice)
        if (value <= limit) return choice;
    return 0;
}

int32_t YMIDIControlSources::DefaultController(int index) noexcept {
    // These numbers match the initial values of the controllers array, so a source that nobody
    // changed is not written.
    switch (index) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 11;
    default:
        return kNoSource;
    }
}

void YMIDIControlSources::Store(YXMLStore& store, bool storeMPE) {
    using namespace YGlobalSettingsDetail;
    for (int i = 0; i < kCount; ++i) {
        // Keys count from 1 while the arrays count from 0: index 2 is "MC3", whose default is 11.
        const YHashedString key = NumberedKey("MC", i + 1);
        if (store.IsWriting()) {
            if (controllers[i] != DefaultController(i))
                store.item->SetAttribute(key, IntValue(controllers[i]));
            continue;
        }
        const YVariant* value = Find(store, key);
        const int32_t number = value ? value->GetInt() : DefaultController(i);
        // A number outside the sources and "no source" is damaged; it matches no event.
        controllers[i] = number >= 0 && number <= kNoSource ? number : kNoSource;
    }
    // Without storeMPE a read leaves the flags as they were; it does not reset them to off.
    if (!storeMPE) return;
    for (int i = 0; i < kCount; ++i)
        StoreSwitch(store, NumberedKey("MCmpe", i + 1), YSwitchRef(mpe[i]), false);
}

void StoreGlobalSettings(YXMLStore& store, YGlobalSettingsAccess& access) {
    using namespace YGlobalSettingsDetail;
    using namespace YPluginOptions;
    StoreChannelMode(store, access);
    // A setting whose option bit is clear is neither written nor read, so it keeps its current
    // value through a load instead of falling back to its default. The same holds for the other
    // flagged settings below.
    if (access.optionFlagsE & E::kBypass) {
        StoreParameterSwitch(store, "Bypass", access.bypass, false);
        StoreSwitch(store, "SmartBypass", access.smartBypass, true);
    }
    StoreCount(store, "MaxLFOBlockSizeOffline", access.maxLFOBlockSizeOffline, kDefaultMaxLFOBlockSizeOffline,
               kMinLFOBlockSize, kMaxLFOBlockSize);
    StoreSwitch(store, "RandomizerCompensation", access.randomizerCompensation, true);
    if (access.optionFlagsE & E::kStoreAGC) StoreSwitch(store, "AGC", access.agc, false);
    if (access.optionFlagsE & E::kStoreLimiter) StoreSwitch(store, "Limiter", access.limiter, false);
    if (access.optionFlagsE & E::kStoreAuditionDifference)
        StoreSwitch(store, "AuditionDifference", access.auditionDifference, false);
    StoreSwitch(store, "EnableLatencyReporting", access.latencyReporting, true);
    StoreSwitch(store, "SleepOnSilence", access.sleepOnSilence, true);
    StoreOversampling(store, "Upsampling", access.oversampling);
    StoreOversampling(store, "UpsamplingOffline", access.oversamplingOffline);
    StoreParameterSwitch(store, "HQUpsampling", access.hqOversampling, true);
    // Runs after all three oversampling settings have been read, so the callback sees the new
    // values together. The test is needed because calling an empty std::function throws.
    if (!store.IsWriting() && access.updateOversamplingFactor) access.updateOversamplingFactor();
    access.midiSources.Store(store, access.optionFlagsA & A::kStoreMPE);
}

void StoreProcessingOptions(YXMLStore& store, YProcessingOptionsAccess& access) {
    using namespace YGlobalSettingsDetail;
    using namespace YPluginOptions;
    // A preset leaves the plug-in's processing configuration alone.
    if (store.IsWriting() || !IsPresetStore(store)) {
        // The condition above is always true when writing, so these keys can also end up in a
        // preset; it is the read of a preset that passes over them.
        StoreCount(store, "MaxLFOBlockSize", access.maxLFOBlockSize, kDefaultMaxLFOBlockSize,
                   kMinLFOBlockSize, kMaxLFOBlockSize);
        // Written only when on; a state without it turns it off.
        if (access.optionFlagsC & C::kStoreParallelization)
            StoreSwitch(store, "Parallelization", access.parallelization, false);
    }
    StoreSwitch(store, "SampleAccurateEvents", access.sampleAccurateEvents, true);
    // Applies to a plug-in without a parent that either has no input bus or handles MIDI; for
    // others the key is ignored and the switch stays as it is.
    if ((access.inputBusCount == 0 || (access.kindFlags1 & Kind1::kHandlesMIDI)) && !access.isChild)
        StoreSwitch(store, "MIDIThru", access.midiThru, false);
    if (access.optionFlagsG & G::kStoreSinc) StoreSwitch(store, "Sinc", access.sinc, false);
    // The flag in optionFlagsA overrules the one in optionFlagsG. The value is written even when
    // off, because a missing key means "keep the current value" here, and an omitted off could not
    // switch the setting off on loading.
    if ((access.optionFlagsG & G::kSynchronizePhase) && !(access.optionFlagsA & A::kNoSynchronizePhase)) {
        const YHashedString key = Key("SynchronizePhase");
        if (store.IsWriting())
            store.item->SetAttribute(key, BoolValue(access.synchronizePhase.Get()));
        else if (const YVariant* value = Find(store, key))
            access.synchronizePhase.Set(value->GetBool());
    }
}
