#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"

class YAudioPlugin;
class YModularKeyStore;
class YXMLItem;

// A processor's banks of stored module states: the bank count, the bank
// whose state the module holds, the automatable bank selector "Bank", one
// settings tree per bank, and the multiparameters a recall applies again
// ("BankUpdateMP", taken "BankUpdateLevel" plug-in levels above the owner).
// Threads: the UI thread (a host's automation of the selector arrives as a
// posted change on the UI tick).
class YModuleBanks {
public:
    static constexpr int32_t kMaximumBankCount = 64;

    YModuleBanks();
    ~YModuleBanks();

    int32_t GetCount() const noexcept { return count; }
    void SetCount(int32_t banks) noexcept;
    int32_t GetCurrent() const noexcept { return current; }
    // Held to the bank count by the next synchronisation.
    void SetCurrent(int32_t index) noexcept { current = index; }
    // Bank index (0 .. list size - 1); the tree the module state is kept in.
    YXMLItem& Get(int32_t index) const noexcept { return *trees[size_t(index)]; }
    int32_t GetListSize() const noexcept { return int32_t(trees.size()); }
    YIntValueParameter& Selector() noexcept { return selector; }
    const YIntValueParameter& Selector() const noexcept { return selector; }
    // The comma-separated 1-based multiparameter numbers a recall applies
    // again, and how many levels above the owner they are taken from.
    const YString& GetUpdateMP() const noexcept { return updateMP; }
    void SetUpdateMP(const YString& numbers) { updateMP = numbers; }
    int32_t GetUpdateLevel() const noexcept { return updateLevel; }
    void SetUpdateLevel(int32_t levels) noexcept { updateLevel = levels; }

    // The selector's range, the current bank and the list agree with the
    // bank count; with trim the list is cut to exactly that many trees.
    void Sync(bool trim);
    // After the selector moved: true when it now names another bank than
    // the current one, which it becomes (a recall is due).
    bool TakeSelection();
    // Loads the current bank's tree into module, then applies the
    // multiparameters that "BankUpdateMP" names again, on owner or the
    // plug-in "BankUpdateLevel" levels above it.
    void Recall(YAudioPlugin& module, YAudioPlugin& owner);
    // "BankCount", "CurrentBank", "BankUpdateMP", "BankUpdateLevel" (read:
    // "BankUpdateRoot" overrides it), "Bank", then one sub-item "Bank"
    // followed by the index per bank. Values read are held to their ranges.
    void Store(YModularKeyStore& keys);

private:
    void StoreTrees(YModularKeyStore& keys);

    int32_t count = 1;
    int32_t current = 0;
    YIntValueParameter selector;
    std::vector<std::unique_ptr<YXMLItem>> trees;
    YString updateMP;
    int32_t updateLevel = 0;
};
