// Loads hostile bytes as the state chunk of a multiband module started on the
// test host, runs blocks before and after the UI tick that builds its
// crossover, and the path of a channel the channel mode leaves alone. The
// first byte picks the module (the multiband saturator or the multiband
// ratio module), the rest is the chunk. Whatever it holds: loading never
// throws past the host interface, the band count stays within the band
// plug-ins, every parameter stays within its range (and as it was after a
// refused chunk), and the output is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzAllocationStacks.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "modules/companions/YRatioMB.h"
#include "modules/companions/YSaturatorMB.h"
#include "runtime/YEvent.h"
#include "testing/YTestHostAdapter.h"

namespace MultibandStateFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

// Every parameter's normalised value.
std::vector<double> Values(YAudioPluginMB& module) {
    std::vector<double> values;
    for (YAutomatable* p : module.GetOwnParameters()) values.push_back(p->GetValueNormalized());
    return values;
}

// One module of each kind, made once and reused: making and destroying one
// costs far more than a load. An accepted chunk is followed by a load of the
// state the module saved when new, which must succeed. That state does not
// hold the bands beyond its band count, so their settings keep what an
// earlier input gave them.
struct Instance {
    explicit Instance(YAudioPluginMB* newModule) : module(newModule) {
        Check(host.Start(module, 48000, 2, 2, kBlock));
        Check(host.SaveChunk(fresh));
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(std::sin(0.1 * i + c));
    }
    // The events the load posted run before the input ends, so that no
    // input leaves memory behind for the next to free.
    void Restore() {
        Check(host.LoadSettingsChunk(fresh.data(), int64_t(fresh.size())));
        YPendingEventQueue::Global().ExecuteAll();
    }

    YTestHostAdapter host;
    YAudioPluginMB* module = nullptr;
    std::vector<uint8_t> fresh;
};

// The multiband saturator with one multiparameter (of 32), one modulator
// (of four) and two MIDI controllers (of 32): each host row costs every load
// its share of the table rebuild, and the rows left out repeat the loads of
// these. Without a product description nothing binds the rest to the bands.
struct SmallSaturatorMB : YSaturatorMB {
    SmallSaturatorMB() {
        options.multiParameterCount = 1;
        options.modulatorCount = 1;
        options.midiControllerCount = 2;
    }
};

Instance& Module(bool ratio) {
    // Never destroyed: the process ends with them.
    static Instance* instances[2] = {new Instance(new SmallSaturatorMB()), new Instance(new YRatioMB())};
    return *instances[ratio ? 1 : 0];
}

} // namespace MultibandStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace MultibandStateFuzzDetail;
    if (size == 0) return 0;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    Instance& instance = Module(data[0] % 2 != 0);
    YTestHostAdapter& host = instance.host;
    YAudioPluginMB* module = instance.module;
    const std::vector<double> before = Values(*module);
    bool loaded = false;
    try {
        YXMLLoadLimitsScope limits({4096, 16384});
        loaded = host.LoadSettingsChunk(data + 1, int64_t(size - 1));
    } catch (...) {
        std::abort();
    }
    if (!loaded) Check(Values(*module) == before);
    Check(module->GetBandCount() >= 1 && module->GetBandCount() <= module->GetBandPluginCount());
    for (YAutomatable* p : module->GetOwnParameters()) {
        const double x = p->GetValueNormalized();
        Check(std::isfinite(x) && x >= 0 && x <= 1);
    }
    module->ProcessUpdate();
    // The first block asks for the loaded crossover's design, the UI tick
    // builds it and the second block takes it over.
    for (int32_t pass = 0; pass < 2; ++pass) {
        host.Process(kBlock);
        for (int32_t c = 0; c < 2; ++c)
            for (float sample : host.Output(c)) Check(std::isfinite(sample));
        YPendingEventQueue::Global().ExecuteAll();
    }
    // The channel the channel mode leaves alone passes the all-pass path.
    float channel[kBlock];
    for (int32_t i = 0; i < kBlock; ++i) channel[i] = float(std::cos(0.2 * i));
    module->ProcessBypassed(channel, kBlock, 1);
    for (float sample : channel) Check(std::isfinite(sample));
    if (loaded) instance.Restore();
    return 0;
}
