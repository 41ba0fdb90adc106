#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/modular/YModularPlanBlock.h"

// What reaches a modular plug-in's outputs: the output-bus flags and the
// pass-through option a user sets, and what the plan rebuild derives from
// them: per host output whether a producer writes it directly, the bus
// buffers added into outputs after all processors, and the buses whose
// input passes.
// Threads: the settings on the UI thread; the plan part rebuilt under the
// plug-in's processing and ramp locks; Begin and Finish on the audio thread
// (they never allocate).
class YModularOutputs {
public:
    // A bus buffer added into a plug-in output after all processors.
    struct Copy {
        int32_t sourceBus = 0;
        int32_t busPhase = 0;
        int32_t outputIndex = 0;
    };

    // --- Settings ---
    // The buses that lead to the plug-in's outputs (all on by default).
    bool IsOutputBus(int32_t bus) const noexcept {
        return bus >= 0 && size_t(bus) < outputBuses.size() && outputBuses[size_t(bus)] != 0;
    }
    void SetOutputBus(int32_t bus, bool on);
    // One flag per bus; new ones are on.
    void SizeOutputBuses(int32_t busCount);
    // Unprocessed input reaches the outputs too.
    bool IsPassThrough() const noexcept { return passThrough; }
    void SetPassThrough(bool on) noexcept { passThrough = on; }

    // --- The plan's part (rebuild) ---
    // Nothing routed: busCount pass-through flags off, outputCount outputs
    // not written directly, no copies.
    void Clear(int32_t busCount, int32_t outputCount);
    // Everything released (the plan goes).
    void Release() noexcept;
    void PassBus(int32_t bus) noexcept { passThroughFlags[size_t(bus)] = 1; }
    void PassAllBuses() noexcept;
    void WriteDirectly(int32_t output) noexcept { outputDirect[size_t(output)] = 1; }
    void AddCopy(const Copy& copy) { copies.push_back(copy); }

    // --- Blocks ---
    // Output bus 0 starts as input bus 0 when the plan passes it (a voice
    // takes it whatever the pass-through option, which mixes the input into
    // blocks only); true when it did.
    bool Begin(const YModularPlanBlock& block, int32_t outputCount) const noexcept;
    // After the processors: the outputs nothing wrote start silent (with
    // latencyPresent an input copied undelayed does not count), then the
    // copies from buses and, for a block, the pass-through add.
    void Finish(const YModularPlanBlock& block, int32_t outputCount,
                const std::vector<YModularBusChannel>& buses, bool inputCopied,
                bool latencyPresent) const noexcept;

private:
    std::vector<uint8_t> outputBuses;
    bool passThrough = false;
    // Per bus: its input passes (bus 0's flag also starts output 0 as input 0).
    std::vector<uint8_t> passThroughFlags;
    // Per host output bus: a producer writes it directly or the input is
    // copied into it before the processors; every other output is cleared
    // before the copies add into it.
    std::vector<uint8_t> outputDirect;
    std::vector<Copy> copies;
};
