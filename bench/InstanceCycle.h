#pragma once
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "hosts/vst3/YVST3Interfaces.h"
#include "testing/YVST3TestHost.h"

// What a host does with one instance of a VST3 effect when a session opens:
// create it through the factory, initialise it, arrange stereo buses, set up
// processing (48 kHz, 512-sample blocks), activate it and process one block;
// Release undoes it all. Shared by the instance benchmark and the
// first-instance probe, so that both measure the same steps.
// Threads: one instance belongs to the thread that made it.
namespace InstanceCycle {

constexpr int32_t kBlock = 512;
constexpr double kRate = 48000;

// The host's side of a block, shared by every instance a caller makes, so
// that what an instance costs is the plug-in's alone: stereo buses, up to
// four of each direction.
class HostBlock : public YVST3TestHost::Block {
public:
    static constexpr int32_t kMaxBuses = 4;
    HostBlock() : Block(kMaxBuses, kMaxBuses, 2, kBlock) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i) In(c)[size_t(i)] = (i % 96 < 48 ? 0.5f : -0.25f);
    }
};

class Instance {
public:
    Instance(vst3::IPluginFactory& factory, const vst3::TUID classId, HostBlock& block) {
        using namespace vst3;
        void* made = nullptr;
        if (factory.createInstance(classId, IComponent::iid.data(), &made) != kResultOk || !made) return;
        component = static_cast<IComponent*>(made);
        void* found = nullptr;
        component->initialize(nullptr);
        if (component->queryInterface(IAudioProcessor::iid.data(), &found) != kResultOk) return;
        processor = static_cast<IAudioProcessor*>(found);
        const int32_t inputs = component->getBusCount(kAudio, kInput);
        const int32_t outputs = component->getBusCount(kAudio, kOutput);
        if (inputs > HostBlock::kMaxBuses || outputs > HostBlock::kMaxBuses) return;
        SpeakerArrangement stereo[HostBlock::kMaxBuses] = {kSpeakerArrStereo, kSpeakerArrStereo,
                                                           kSpeakerArrStereo, kSpeakerArrStereo};
        processor->setBusArrangements(stereo, inputs, stereo, outputs);
        ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
        if (processor->setupProcessing(setup) != kResultOk) return;
        component->setActive(true);
        processor->setProcessing(true);
        block.data.numInputs = inputs;
        block.data.numOutputs = outputs;
        processed = block.Run(*processor, kBlock) == kResultOk;
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() { Release(); }

    // Whether every step up to the processed block succeeded.
    bool Ok() const { return processed; }

    void Release() {
        if (processor) {
            processor->setProcessing(false);
            processor->release();
            processor = nullptr;
        }
        if (component) {
            component->setActive(false);
            component->terminate();
            component->release();
            component = nullptr;
        }
    }

private:
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    bool processed = false;
};

// CPU seconds this process has used, every thread counted.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Resident bytes of this process, after the allocator has handed back what it can.
inline int64_t ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

} // namespace InstanceCycle
