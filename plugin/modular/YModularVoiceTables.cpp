/*
 * Hands a fixed set of buffer tables to voices and sizes their storage. A voice wins a table by
 * flipping its claimed flag and hands it back through Release; with all of them taken, Claim
 * returns null. SizeBuses replaces the blocks and rebuilds the channel spans that point into them.
 */
#include "plugin/modular/YModularVoiceTables.h"

#include <algorithm>
#include <new>

#include "platform/Memory.h"
#include "plugin/modular/YModularBusBuffers.h"
#include "runtime/YVirtualMemory.h"

YModularVoiceTables::Table* YModularVoiceTables::Claim() noexcept {
    for (Table& table : tables) {
        bool free = false;
        // Acquire pairs with the release store in Release, so the last voice's writes to the lines
        // are visible before they are cleared.
        if (!table.claimed.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
        // A new voice starts without the last one's delayed signal.
        for (YDelayLine& line : table.lines) line.Clear();
        return &table;
    }
    return nullptr;
}

YModularVoiceTables::Table::~Table() {
    VirtualFreeBlock(storage);
}

void YModularVoiceTables::SizeBuses(size_t busCount, size_t stride, size_t channels, size_t samples,
                                    bool resident) {
    const size_t size = YModularBusBuffers::StorageSize(busCount, std::min(channels, stride), samples);
    for (Table& table : tables) {
        // Unchanged sizes keep the block and what the last voice left in it,
        // as the buses always did.
        if (table.storageSize != size) {
            // Pointer and size are reset before reserving, so a throw below leaves nothing to free
            // twice and the next call tries again.
            VirtualFreeBlock(table.storage);
            table.storage = nullptr;
            table.storageSize = 0;
            const int64_t bytes = int64_t(size * sizeof(float));
            if (void* block = VirtualReserveBlock(bytes)) {
                try {
                    VirtualResizeBlock(block, 0, bytes);
                } catch (...) {
                    VirtualFreeBlock(block);
                    throw;
                }
                table.storage = static_cast<float*>(block);
                table.storageSize = size;
            } else if (size > 0) {
                throw std::bad_alloc();
            }
        }
        if (resident && table.storage) PrefaultPages(table.storage, sizeof(float) * table.storageSize);
        // Runs for a kept block too, as other bus dimensions may need the same storage size.
        YModularBusBuffers::SizeBusChannels(table.buses, table.storage, busCount, stride, channels, samples);
    }
}
