#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/YDelayLine.h"
#include "plugin/modular/YModularPlanBlock.h"

// The bus buffers and alignment lines that a modular plug-in's voice states
// take for their life, so that no voice's signal reaches another voice or
// the blocks. A further voice runs on the plan's buffers, undelayed. The
// buffers are zero pages reserved at set-up and made resident only where
// voices may run, so that an instance that plays none keeps none of them.
// Threads: Claim and the release of a table on any voice thread; sized with
// the plug-in's locks held (buses at set-up, lines by the plan rebuild).
class YModularVoiceTables {
public:
    // Voice states that may hold buffers and lines of their own at once.
    static constexpr int32_t kCount = 4;

    struct Table {
        Table() = default;
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        ~Table();

        std::atomic<bool> claimed{false};
        std::vector<YModularBusChannel> buses;
        std::vector<YDelayLine> lines;
        // The buses' samples: a virtual-memory block of storageSize floats.
        float* storage = nullptr;
        size_t storageSize = 0;
    };

    // A free table with its lines emptied, or null.
    Table* Claim() noexcept;
    // Gives a claimed table back.
    static void Release(Table& table) noexcept { table.claimed.store(false, std::memory_order_release); }
    // Every table's buses as YModularBusBuffers::SizeBusChannels sizes them;
    // resident: their pages are made resident now, so that a voice's first
    // block takes no page fault.
    void SizeBuses(size_t busCount, size_t stride, size_t channels, size_t samples, bool resident);

    Table* begin() noexcept { return tables; }
    Table* end() noexcept { return tables + kCount; }

private:
    Table tables[kCount];
};
