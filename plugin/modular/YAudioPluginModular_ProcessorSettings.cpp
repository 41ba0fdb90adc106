#include <algorithm>
#include <cmath>
#include <limits>

#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/modular/YAudioPluginModular.h"

namespace YAudioPluginModularSettingsDetail {

const char* const kVelocityByWords[] = {"Note-on velocity", "Constant", "Length"};
YKeywordTable<3> velocityByWords(kVelocityByWords);

// A real differs from its default by this much or more.
constexpr double kRealTolerance = 1e-10;

// Writes or reads plain keys of one element: a key is written only when
// its value differs from the read default; a missing key reads the default.
class KeyStore {
public:
    explicit KeyStore(YXMLStore& store) : item(*store.item), writing(store.IsWriting()) {}

    bool IsWriting() const noexcept { return writing; }
    YXMLItem& Item() noexcept { return item; }

    void Bool(const YHashedString& key, bool& value, bool defaultValue) {
        if (writing) {
            if (value == defaultValue) return;
            YVariant v;
            v.SetInt8(value ? 1 : 0);
            item.SetAttribute(key, v);
            return;
        }
        const YXMLAttribute* a = item.FindAttribute(key);
        value = a ? a->GetValue().GetBool() : defaultValue;
    }
    void Int(const YHashedString& key, int32_t& value, int32_t defaultValue) {
        if (writing) {
            if (value == defaultValue) return;
            YVariant v;
            v.SetInt(value);
            item.SetAttribute(key, v);
            return;
        }
        const YXMLAttribute* a = item.FindAttribute(key);
        value = a ? a->GetValue().GetInt() : defaultValue;
    }
    void Mask(const YHashedString& key, uint64_t& value, uint64_t defaultValue) {
        if (writing) {
            if (value == defaultValue) return;
            YVariant v;
            v.SetInt64(int64_t(value));
            item.SetAttribute(key, v);
            return;
        }
        const YXMLAttribute* a = item.FindAttribute(key);
        value = a ? uint64_t(a->GetValue().GetInt64()) : defaultValue;
    }
    // A value read that is not finite takes the default.
    void Real(const YHashedString& key, double& value, double defaultValue) {
        if (writing) {
            if (std::fabs(value - defaultValue) < kRealTolerance) return;
            YVariant v;
            v.SetDouble(value);
            item.SetAttribute(key, v);
            return;
        }
        const YXMLAttribute* a = item.FindAttribute(key);
        value = a ? a->GetValue().GetDouble() : defaultValue;
        if (!std::isfinite(value)) value = defaultValue;
    }
    // keep: a missing key leaves the value as it is, and it is always written.
    void Text(const YHashedString& key, YString& value, bool keep) {
        if (writing) {
            if (!keep && value.IsEmpty()) return;
            YVariant v;
            v.SetText(value);
            item.SetAttribute(key, v);
            return;
        }
        const YXMLAttribute* a = item.FindAttribute(key);
        if (a)
            value = a->GetValue().GetString();
        else if (!keep)
            value = YString();
    }

private:
    YXMLItem& item;
    bool writing;
};

YHashedString NumberedKey(const char* base, int32_t index) {
    YString text = YString::ConstructAnsi(base);
    text.Append(YString::FromInteger(index));
    return YHashedString().Assign(text);
}

// A bus index read at or above the bus count means none.
int32_t HoldBusIndex(int32_t index, int32_t busCount) noexcept {
    return index >= busCount ? -1 : index;
}

} // namespace YAudioPluginModularSettingsDetail

void YAudioPluginModular::Processor::Store(YXMLStore& store) {
    StoreSettings(store);
    // The FX entry's own key and the module's state.
    FX::Store(store);
    if (store.IsWriting()) return;
    // Older states keep the module's bypass here; it wins over the module's own.
    static const YHashedString bypassKey("Bypass");
    if (const YXMLAttribute* legacy = store.item->FindAttribute(bypassKey); legacy && plugin) {
        plugin->GetBuiltIns().bypass.SetOn(legacy->GetValue().GetBool());
    }
}

void YAudioPluginModular::Processor::StoreSettings(YXMLStore& store) {
    using namespace YAudioPluginModularSettingsDetail;
    KeyStore keys(store);
    const bool reading = !store.IsWriting();
    const int32_t buses = GetOwner().GetBusCount();
    SizeLists();

    keys.Text(YHashedString("Name"), kindName, true);
    kindId = kindName;
    keys.Text(YHashedString("FullName"), name, true);
    bool on = enabled.IsOn();
    keys.Bool(YHashedString("Enabled"), on, enabled.GetDefault());
    if (reading) enabled.SetOn(on);
    keys.Bool(YHashedString("Mute"), mute, false);
    keys.Bool(YHashedString("DWB"), dwb, false);
    keys.Int(YHashedString("BankCount"), bankCount, 1);
    keys.Int(YHashedString("CurrentBank"), currentBank, 0);
    keys.Text(YHashedString("BankUpdateMP"), bankUpdateMP, false);
    keys.Int(YHashedString("BankUpdateLevel"), bankUpdateLevel, 0);
    if (reading) {
        const YXMLAttribute* root = store.item->FindAttribute(YHashedString("BankUpdateRoot"));
        if (root) bankUpdateLevel = root->GetValue().GetBool() ? std::numeric_limits<int32_t>::max() : 0;
    }
    SyncBanks(true);
    int32_t selected = bank.GetValue();
    keys.Int(YHashedString("Bank"), selected, bank.Member().GetDefault());
    if (reading) bank.Member().SetValue(std::clamp(selected, bank.Member().GetMin(), bank.Member().GetMax()));
    StoreBanks(store);

    if (catalogueInputCount < 0) {
        keys.Int(YHashedString("InputCount"), inputCount, 2);
        if (reading) inputCount = std::clamp(inputCount, int32_t(0), buses);
    }
    keys.Mask(YHashedString("MaskIn"), maskIn, 1);
    keys.Mask(YHashedString("MaskInSteal"), maskInSteal, 0);
    for (int32_t i = 0; i < std::min(inputCount, buses); ++i) {
        keys.Int(NumberedKey("InputIndex", i), inputIndex[size_t(i)], -1);
        if (reading) inputIndex[size_t(i)] = HoldBusIndex(inputIndex[size_t(i)], buses);
        bool steal = inputSteal[size_t(i)] != 0;
        keys.Bool(NumberedKey("InputSteal", i), steal, false);
        inputSteal[size_t(i)] = steal ? 1 : 0;
    }
    if (catalogueOutputCount < 0) {
        keys.Int(YHashedString("OutputCount"), outputCount, 2);
        if (reading) outputCount = std::clamp(outputCount, int32_t(0), buses);
    }
    keys.Mask(YHashedString("MaskOut"), maskOut, 1);
    for (int32_t i = 0; i < std::min(outputCount, buses); ++i) {
        keys.Int(NumberedKey("OutputIndex", i), outputIndex[size_t(i)], 0);
        if (reading) outputIndex[size_t(i)] = HoldBusIndex(outputIndex[size_t(i)], buses);
    }

    keys.Int(YHashedString("FeedbackChannel"), feedbackChannel, -1);
    if (reading && (feedbackChannel < -1 || feedbackChannel >= kFeedbackChannelCount)) feedbackChannel = -1;
    keys.Real(YHashedString("FeedbackGain"), feedbackGain, 1.0);
    keys.Bool(YHashedString("EnableMIDIInput"), enableMIDIInput, false);
    keys.Int(YHashedString("MIDIChannel"), midiChannel, 0);
    keys.Int(YHashedString("NoteMin"), noteMin, 0);
    keys.Int(YHashedString("NoteMax"), noteMax, 127);
    if (plugin) keys.Int(YHashedString("SynchronizePhaseIndex"), synchronizePhaseIndex, -1);
    keys.Text(YHashedString("Notes"), notes, false);
    if (reading) {
        midiChannel = std::clamp(midiChannel, int32_t(0), int32_t(16));
        noteMin = std::clamp(noteMin, int32_t(0), int32_t(127));
        noteMax = std::clamp(noteMax, int32_t(0), int32_t(127));
    }

    if (GetOwner().GetMembership().IsEmbedded()) {
        keys.Int(YHashedString("TVelocityOn"), layerVelocityOn, 0);
        keys.Int(YHashedString("TVelocityMax"), layerVelocityMax, 127);
        keys.Bool(YHashedString("TSustainOn"), layerSustainOn, true);
        keys.Bool(YHashedString("TSustainOff"), layerSustainOff, true);
        if (reading) {
            layerVelocityOn = std::clamp(layerVelocityOn, int32_t(0), int32_t(127));
            layerVelocityMax = std::clamp(layerVelocityMax, int32_t(0), int32_t(127));
        }
        return;
    }
    keys.Bool(YHashedString("TNoteOn"), triggerNoteOn, true);
    keys.Bool(YHashedString("TNoteOff"), triggerNoteOff, false);
    keys.Bool(YHashedString("TSustainOn"), triggerSustainOn, false);
    keys.Bool(YHashedString("TSustainOff"), triggerSustainOff, false);
    keys.Bool(YHashedString("TCCOn"), triggerCCOn, false);
    keys.Bool(YHashedString("TCCOff"), triggerCCOff, false);
    keys.Int(YHashedString("TCC"), triggerCC, 66);
    keys.Real(YHashedString("TProbability"), triggerProbability, 1.0);
    keys.Real(YHashedString("TVOIncPerSec"), velocityIncPerSec, -0.1);
    keys.Bool(YHashedString("TVOOverride"), velocityOverride, false);
    if (reading) {
        triggerCC = std::clamp(triggerCC, int32_t(0), int32_t(127));
        triggerProbability = std::clamp(triggerProbability, 0.0, 1.0);
    }
    const YHashedString byKey("TVOBy");
    if (!reading) {
        if (velocityBy > kNoteOnVelocity && velocityBy <= kLengthVelocity) {
            YVariant word;
            word.SetText(YString::ConstructAnsi(velocityByWords.Keyword(velocityBy)));
            store.item->SetAttribute(byKey, word);
        }
        return;
    }
    const YXMLAttribute* by = store.item->FindAttribute(byKey);
    const YString word = by ? by->GetValue().GetString() : YString();
    velocityBy = word.IsEmpty() ? kNoteOnVelocity : std::max(velocityByWords.Find(word), 0);
}

void YAudioPluginModular::Processor::StoreBanks(YXMLStore& store) {
    for (int32_t i = 0; i < bankCount; ++i) {
        YString key = YString::ConstructAnsi("Bank");
        key.Append(YString::FromInteger(i));
        if (store.IsWriting()) {
            store.item->AddSubItem(key).CopyAttributesAndSubItems(*banks[size_t(i)]);
            continue;
        }
        YXMLItem* stored = store.item->FindSubItem(key);
        if (!stored) stored = &store.item->AddSubItem(key);
        banks[size_t(i)]->Assign(*stored);
    }
}

void YAudioPluginModular::Processor::RecallBank() {
    SyncBanks(false);
    YXMLStore bankStore{0, banks[size_t(currentBank)].get()};
    plugin->GetStateStore().StoreChildState(bankStore);
    if (bankUpdateMP.IsEmpty()) return;

    YAudioPlugin* target = &GetOwner();
    for (int32_t step = 0; step < bankUpdateLevel && target->GetParent(); ++step)
        target = target->GetParent();
    const int32_t count = target->GetMultiParameterValueCount();
    int32_t start = 0;
    const int32_t length = bankUpdateMP.Length();
    while (start <= length) {
        int32_t end = start;
        while (end < length && bankUpdateMP[end] != u',') ++end;
        const int32_t number = YIntValue::ReadDecimalPrefix(bankUpdateMP.Mid(start, end - start));
        if (number >= 1 && number <= count) target->ReapplyMultiParameter(number - 1);
        start = end + 1;
    }
}
