/*
 * Saves and loads the arpeggiator's settings and step grids with one routine for both directions.
 * The helpers copy the live value into a local, pass it on with its key and default, and put it
 * back only on a load. Bank 1 shares the arpeggiator's own item with the settings, while the later
 * banks have sub-items whose presence alone marks them as used.
 */
#include <algorithm>
#include <string>

#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/midi/YArp.h"
#include "plugin/midi/YValueStore.h"

namespace YArpStoreDetail {

YString ArpKey(const char* key) {
    return YString::ConstructAnsi(key);
}

// An integer parameter by its key; a loaded value is brought into the
// parameter's range, which the processing relies on.
void StoreInteger(YXMLStore& store, const char* key, YIntValueParameter& parameter, int32_t defaultValue) {
    int32_t value = parameter.GetValue();
    StoreIntValue(store, ArpKey(key), value, defaultValue);
    if (store.IsWriting()) return;
    parameter.Member().SetValue(std::clamp(value, parameter.Member().GetMin(), parameter.Member().GetMax()));
}

void StoreSwitch(YXMLStore& store, const char* key, YBoolParameter& parameter, bool defaultValue) {
    bool on = parameter.IsOn();
    StoreBoolValue(store, ArpKey(key), on, defaultValue);
    if (!store.IsWriting()) parameter.SetOn(on);
}

// Relaxed access keeps the single flag whole but orders nothing around it, so no other data may be
// published through it.
void StoreFlag(YXMLStore& store, const char* key, std::atomic<bool>& flag, bool defaultValue) {
    bool on = flag.load(std::memory_order_relaxed);
    StoreBoolValue(store, ArpKey(key), on, defaultValue);
    if (!store.IsWriting()) flag.store(on, std::memory_order_relaxed);
}

// bank counts from 1, one more than the index into grids: grids[1] goes under "Bank2".
YString BankKey(int32_t bank) {
    return YString::ConstructAnsi(("Bank" + std::to_string(bank)).c_str());
}

} // namespace YArpStoreDetail

void YArp::Store(YXMLStore& store) {
    if (!store.item) return;
    YArpStoreDetail::StoreSwitch(store, "Enabled", enabled, false);
    // lastEnabled follows the loaded switch, so a load leaves no difference between the two.
    if (!store.IsWriting()) lastEnabled = enabled.IsOn();
    YArpStoreDetail::StoreInteger(store, "Steps", steps, 8);
    // The stored default (4) is not the parameter's (2): a new arpeggiator writes 2.
    int32_t rateIndex = rate.GetIndex();
    StoreIntValue(store, YArpStoreDetail::ArpKey("Rate"), rateIndex, 4);
    // An index out of range is pulled to the nearer end before it selects a step: -3 becomes 0.
    if (!store.IsWriting()) rate.Member().SelectStep(std::clamp(rateIndex, 0, kRateCount - 1));
    YArpStoreDetail::StoreInteger(store, "Octaves", octaves, 1);
    StoreRealValue(store, YArpStoreDetail::ArpKey("NoteLength"), noteLength, 1.0);
    YArpStoreDetail::StoreFlag(store, "NoteLength8", noteLength8, false);
    StoreRealValue(store, YArpStoreDetail::ArpKey("Shuffle"), shuffle, 0.0);
    YArpStoreDetail::StoreInteger(store, "SequenceLength", sequenceLength, 32);
    YArpStoreDetail::StoreInteger(store, "Channel", channel, 0);
    YArpStoreDetail::StoreInteger(store, "Bank", bank, 1);
    StoreRealValue(store, YArpStoreDetail::ArpKey("Tempo"), tempo, 10);
    YArpStoreDetail::StoreSwitch(store, "Hold", hold, false);
    YArpStoreDetail::StoreFlag(store, "Monophonic", monophonic, false);
    YArpStoreDetail::StoreFlag(store, "IgnoreVelocity", ignoreVelocity, true);
    YArpStoreDetail::StoreFlag(store, "AutoReset", autoReset, true);

    // Bank 1 is stored whatever its bankUsed flag says.
    grids[0].Store(store);
    for (int32_t b = 2; b <= kBankCount; ++b) {
        const YString key = YArpStoreDetail::BankKey(b);
        if (store.IsWriting()) {
            if (!bankUsed[b - 1].load(std::memory_order_relaxed)) continue;
            // The sub-item is added even when all five grids are at their defaults and write
            // nothing; without it a used bank would come back as free.
            YXMLStore sub = MakeSubStore(store, store.item->GetOrAddSubItem(key));
            grids[b - 1].Store(sub);
            continue;
        }
        // A load frees every bank it does not hold.
        YXMLItem* item = store.item->FindSubItem(key);
        // Comes before the early exit below, so that a bank the item does not hold loses the cells
        // of the previous state.
        grids[b - 1].SetDefault();
        bankUsed[b - 1].store(item != nullptr, std::memory_order_relaxed);
        if (!item) continue;
        YXMLStore sub = MakeSubStore(store, *item);
        grids[b - 1].Store(sub);
    }
}
