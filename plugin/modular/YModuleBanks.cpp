/*
 * Keeps a bank count, a current index, a selector parameter and a list of settings trees
 * consistent, and loads the current tree into a module. Sync restores the agreement, and the
 * selection, recall and store paths run it before they index a tree. When the selector moves,
 * TakeSelection makes the new bank current and its true result calls for Recall.
 */
#include "plugin/modular/YModuleBanks.h"

#include <algorithm>
#include <limits>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/modular/YModularKeyStore.h"

YModuleBanks::YModuleBanks() : selector(YValueCell<int32_t>(0), 0, 1) {}

YModuleBanks::~YModuleBanks() = default;

void YModuleBanks::SetCount(int32_t banks) noexcept {
    count = std::clamp(banks, int32_t(1), kMaximumBankCount);
}

void YModuleBanks::Sync(bool trim) {
    count = std::clamp(count, int32_t(1), kMaximumBankCount);
    // One bank still gets the range 0 to 1, the same as two banks; five banks get 0 to 4.
    // TakeSelection therefore ignores the selector while there are fewer than two banks.
    selector.Member().SetRange(0, count < 3 ? 1 : count - 1);
    selector.Member().Clamp();
    current = std::clamp(current, int32_t(0), count - 1);
    while (int32_t(trees.size()) < count)
        trees.push_back(std::make_unique<YXMLItem>(YString::ConstructAnsi("Bank")));
    // Without trim, surplus trees stay, so lowering the count and raising it again brings their
    // states back.
    if (!trim) return;
    trees.resize(size_t(count));
    trees.shrink_to_fit();
}

bool YModuleBanks::TakeSelection() {
    Sync(false);
    if (count < 2) return false;
    const int32_t selected = selector.GetValue();
    if (selected == current) return false;
    current = selected;
    return true;
}

void YModuleBanks::Recall(YAudioPlugin& module, YAudioPlugin& owner) {
    Sync(false);
    YXMLStore bankStore{0, trees[size_t(current)].get()};
    module.GetStateStore().StoreChildState(bankStore);
    if (updateMP.IsEmpty()) return;

    YAudioPlugin* target = &owner;
    // The climb stops at the topmost plug-in, so a level larger than the depth simply means the
    // root.
    for (int32_t step = 0; step < updateLevel && target->GetParent(); ++step) target = target->GetParent();
    const int32_t values = target->GetMultiParameterValueCount();
    int32_t start = 0;
    const int32_t length = updateMP.Length();
    // The end position is included so that the last number is handled: "2,5" yields 2, then 5, and
    // start becomes 4, past the length of 3.
    while (start <= length) {
        int32_t end = start;
        while (end < length && updateMP[end] != u',') ++end;
        const int32_t number = YIntValue::ReadDecimalPrefix(updateMP.Mid(start, end - start));
        // The list counts from 1 and the call from 0; numbers outside the target's values are
        // skipped.
        if (number >= 1 && number <= values) target->ReapplyMultiParameter(number - 1);
        start = end + 1;
    }
}

void YModuleBanks::Store(YModularKeyStore& keys) {
    const bool reading = keys.IsReading();
    keys.Int(YHashedString("BankCount"), count, 1);
    keys.Int(YHashedString("CurrentBank"), current, 0);
    keys.Text(YHashedString("BankUpdateMP"), updateMP, false);
    keys.Int(YHashedString("BankUpdateLevel"), updateLevel, 0);
    if (reading) {
        const YXMLAttribute* root = keys.Item().FindAttribute(YHashedString("BankUpdateRoot"));
        // True stores the largest level, which makes Recall climb to the root; false replaces the
        // level just read with 0.
        if (root) updateLevel = root->GetValue().GetBool() ? std::numeric_limits<int32_t>::max() : 0;
    }
    // Must follow the count and precede the selector, whose value is clamped to the new range.
    // Trimming also leaves exactly one tree per bank for StoreTrees.
    Sync(true);
    int32_t selected = selector.GetValue();
    keys.Int(YHashedString("Bank"), selected, selector.Member().GetDefault());
    if (reading)
        selector.Member().SetValue(
            std::clamp(selected, selector.Member().GetMin(), selector.Member().GetMax()));
    StoreTrees(keys);
}

void YModuleBanks::StoreTrees(YModularKeyStore& keys) {
    YXMLItem& element = keys.Item();
    for (int32_t i = 0; i < count; ++i) {
        YString key = YString::ConstructAnsi("Bank");
        key.Append(YString::FromInteger(i));
        if (keys.IsWriting()) {
            element.AddSubItem(key).CopyAttributesAndSubItems(*trees[size_t(i)]);
            continue;
        }
        YXMLItem* stored = element.FindSubItem(key);
        // A bank absent from the element gets an empty sub-item, so its tree is assigned from that
        // instead of keeping its earlier content. Reading can thus add to the element.
        if (!stored) stored = &element.AddSubItem(key);
        trees[size_t(i)]->Assign(*stored);
    }
}
