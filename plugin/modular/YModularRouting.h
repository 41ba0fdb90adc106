#pragma once
#include <cstdint>
#include <vector>

class YModularKeyStore;

// A processor's connections to the owner's buses: its input and output
// counts, the bus that feeds each input (and whether the input takes the
// signal off it), the bus each output writes, and the masks of the buses
// read, taken and written. The lists hold one entry per bus of the owner.
// Threads: the UI thread; Update inside the plan rebuild, under its locks.
struct YModularRouting {
    // Sizes the lists to busCount entries; new ones select none.
    void SizeLists(int32_t busCount);
    // Derives the masks from the bus lists or, for a variable input count,
    // the input lists from the masks; outputs take consecutive buses from
    // column on, wrapping. The lists must hold busCount entries.
    void Update(int32_t column, int32_t busCount);
    // The keys "InputCount" (variable count only), "MaskIn", "MaskInSteal",
    // the input lists, "OutputCount" (variable count only), "MaskOut" and
    // the output list, in that order. Values read are held to the buses.
    void Store(YModularKeyStore& keys, int32_t busCount);
    // The inputs and outputs the module has, at most one per bus.
    int32_t InputsInUse(int32_t busCount) const noexcept;
    int32_t OutputsInUse(int32_t busCount) const noexcept;

    // "InputCount" and the catalogue's count (negative: the masks decide).
    int32_t inputCount = 0;
    int32_t catalogueInputCount = 0;
    std::vector<int32_t> inputIndex;
    std::vector<uint8_t> inputSteal;
    uint64_t maskIn = 0;
    uint64_t maskInSteal = 0;
    uint64_t maskOut = 0;
    int32_t outputCount = 0;
    int32_t catalogueOutputCount = 0;
    std::vector<int32_t> outputIndex;
};
