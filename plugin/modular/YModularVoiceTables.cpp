#include "plugin/modular/YModularVoiceTables.h"

#include "plugin/modular/YModularBusBuffers.h"

YModularVoiceTables::Table* YModularVoiceTables::Claim() noexcept {
    for (Table& table : tables) {
        bool free = false;
        if (!table.claimed.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
        // A new voice starts without the last one's delayed signal.
        for (YDelayLine& line : table.lines) line.Clear();
        return &table;
    }
    return nullptr;
}

void YModularVoiceTables::SizeBuses(size_t busCount, size_t stride, size_t channels, size_t samples) {
    for (Table& table : tables)
        YModularBusBuffers::SizeBusChannels(table.buses, busCount, stride, channels, samples);
}
