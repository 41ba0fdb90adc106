/*
 * Keeps a processor's bus lists and its 64-bit masks in step. For inputs either side can lead: a
 * negative catalogue count makes Update build the lists from the masks, another count makes it
 * build the masks from the lists, while outputs are laid out anew from the column. Store passes
 * the same fields through a key store in both directions. SizeLists has to run first, because
 * Update and Store index the lists unchecked.
 */
#include "plugin/modular/YModularRouting.h"

#include <algorithm>

#include "core/YHashedString.h"
#include "plugin/modular/YModularKeyStore.h"

namespace YModularRoutingDetail {

// The index wraps at 64, which keeps the shift defined: bus 3 gives 8, and bus 64 would share bit
// 0 with bus 0.
uint64_t Bit(int32_t bus) noexcept {
    return uint64_t(1) << (uint32_t(bus) & 63u);
}

// A bus index read at or above the bus count means none.
int32_t HoldBusIndex(int32_t index, int32_t busCount) noexcept {
    return index >= busCount ? -1 : index;
}

} // namespace YModularRoutingDetail

void YModularRouting::SizeLists(int32_t busCount) {
    const size_t buses = size_t(busCount);
    inputIndex.resize(buses, -1);
    inputSteal.resize(buses, 0);
    outputIndex.resize(buses, -1);
}

int32_t YModularRouting::InputsInUse(int32_t busCount) const noexcept {
    return std::min(inputCount, busCount);
}

int32_t YModularRouting::OutputsInUse(int32_t busCount) const noexcept {
    return std::min(outputCount, busCount);
}

void YModularRouting::Update(int32_t column, int32_t busCount) {
    using YModularRoutingDetail::Bit;
    maskOut = 0;
    if (catalogueInputCount < 0) {
        // The masks decide: one input per bus read, in bus order.
        inputCount = 0;
        // Mask 0b1010 over four buses gives inputs on buses 1 and 3 and a count of 2. Entries past
        // the new count keep their old values.
        for (int32_t b = 0; b < busCount; ++b) {
            if (!(maskIn & Bit(b))) continue;
            inputIndex[size_t(inputCount)] = b;
            inputSteal[size_t(inputCount)] = (maskInSteal & Bit(b)) ? 1 : 0;
            ++inputCount;
        }
    } else {
        maskIn = 0;
        maskInSteal = 0;
        const int32_t inputs = InputsInUse(busCount);
        int32_t firstBus = column;
        for (int32_t i = 0; i < inputs; ++i) {
            const int32_t entry = inputIndex[size_t(i)];
            // An entry of -1 falls back to the column but stays -1 in the list, so the input moves
            // along when the column changes. With column 2 and entries 0 and -1, a two-input
            // module reads bus 0 twice and maskIn is 1.
            int32_t b = entry >= 0 ? entry : column;
            // Of a two-input module, -1 on the second input follows the first.
            if (i == 1 && catalogueInputCount == 2 && entry == -1) b = firstBus;
            if (i == 0) firstBus = b;
            maskIn |= Bit(b);
            if (inputSteal[size_t(i)]) maskInSteal |= Bit(b);
        }
    }

    int32_t b = column;
    const int32_t outputs = OutputsInUse(busCount);
    // Column 3 of four buses with two outputs gives buses 3 and 0, so maskOut is 9.
    for (int32_t i = 0; i < outputs; ++i) {
        outputIndex[size_t(i)] = b;
        maskOut |= Bit(b);
        b = b + 1 < busCount ? b + 1 : 0;
    }
}

void YModularRouting::Store(YModularKeyStore& keys, int32_t busCount) {
    using YModularRoutingDetail::HoldBusIndex;
    const bool reading = keys.IsReading();
    if (catalogueInputCount < 0) {
        keys.Int(YHashedString("InputCount"), inputCount, 2);
        // Held to the buses at once, because the loop over the input lists below depends on this
        // count.
        if (reading) inputCount = std::clamp(inputCount, int32_t(0), busCount);
    }
    keys.Mask(YHashedString("MaskIn"), maskIn, 1);
    keys.Mask(YHashedString("MaskInSteal"), maskInSteal, 0);
    for (int32_t i = 0; i < InputsInUse(busCount); ++i) {
        keys.Int(YModularKeyStore::Numbered("InputIndex", i), inputIndex[size_t(i)], -1);
        if (reading) inputIndex[size_t(i)] = HoldBusIndex(inputIndex[size_t(i)], busCount);
        bool steal = inputSteal[size_t(i)] != 0;
        keys.Bool(YModularKeyStore::Numbered("InputSteal", i), steal, false);
        inputSteal[size_t(i)] = steal ? 1 : 0;
    }
    if (catalogueOutputCount < 0) {
        keys.Int(YHashedString("OutputCount"), outputCount, 2);
        if (reading) outputCount = std::clamp(outputCount, int32_t(0), busCount);
    }
    // Update recomputes this mask and the indices of the outputs in use, so what is read here
    // lasts only until then.
    keys.Mask(YHashedString("MaskOut"), maskOut, 1);
    for (int32_t i = 0; i < OutputsInUse(busCount); ++i) {
        keys.Int(YModularKeyStore::Numbered("OutputIndex", i), outputIndex[size_t(i)], 0);
        if (reading) outputIndex[size_t(i)] = HoldBusIndex(outputIndex[size_t(i)], busCount);
    }
}
