// Loads hostile bytes as a host's state chunk into a started test plug-in.
// A refused chunk must leave the plug-in's state exactly as it was; an
// accepted one must leave every parameter within its range, process a block
// to finite output, and save a state that another instance loads back to the
// same tree. Nothing may throw past the chunk functions.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzAllocationStacks.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "testing/YTestHostAdapter.h"

namespace PluginChunkFuzzDetail {

// Keeps inflated output small, so that a hostile zlib stream cannot slow the run down.
constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

// The gain plug-in with a second parameter and every stored switch in use.
class ChunkPlugin : public YTestGainPlugin {
public:
    ChunkPlugin() : mix(YValueCell<double>(0.5), 0.0, 1.0) {
        options.optionFlagsA |= YPluginOptions::A::kStoreMPE;
        options.optionFlagsC |= YPluginOptions::C::kStoreParallelization;
        options.optionFlagsG |= YPluginOptions::G::kSynchronizePhase | YPluginOptions::G::kStoreSinc;
        YParameter::SetupReal(mix, this, YString("Mix"), YString("Mix"), YString());
    }
    YRangedParameter mix;
};

// Made once and reused: making and destroying a plug-in costs more than a
// load. Each input finds the instance in the state it saved when it was new
// (the first with its gain at 0.3); an accepted chunk is followed by a load of
// that state, which must succeed.
struct Instance {
    explicit Instance(double gain) {
        plugin = new ChunkPlugin;
        Check(host.Start(plugin, 48000, 2, 2, kBlock));
        plugin->gain.SetNormalizedChecked(gain);
        fresh = Save();
    }
    std::vector<uint8_t> Save() {
        std::vector<uint8_t> chunk;
        Check(host.SaveChunk(chunk));
        return chunk;
    }
    void Restore() { Check(host.LoadSettingsChunk(fresh.data(), int64_t(fresh.size()))); }

    YTestHostAdapter host;
    ChunkPlugin* plugin = nullptr;
    std::vector<uint8_t> fresh;
};

struct Instances {
    Instance first{0.3}, second{0.5};
};

Instances& Shared() {
    // Never destroyed: the process ends with them.
    static Instances* instances = new Instances;
    return *instances;
}

// Saves are deterministic, so equal bytes are the common case.
bool SameState(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a == b || SameChunkTree(a, b);
}

void CheckInRange(const YRangedParameter& parameter) {
    const YValue& member = parameter.Member();
    Check(parameter.GetValue() >= member.GetMin() && parameter.GetValue() <= member.GetMax());
}

} // namespace PluginChunkFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PluginChunkFuzzDetail;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    Instance& first = Shared().first;
    const std::vector<uint8_t>& before = first.fresh;
    bool loaded = false;
    try {
        // Small enough that 64 KB of input can reach the tree budget.
        YXMLLoadLimitsScope limits({4096, 16384});
        loaded = first.host.LoadSettingsChunk(data, int64_t(size));
    } catch (...) {
        std::abort();
    }
    const std::vector<uint8_t> after = first.Save();
    Check(first.plugin->GetAutomation().EchoCounter().load() == 0);
    if (!loaded) {
        Check(SameState(before, after));
        return 0;
    }

    CheckInRange(first.plugin->gain);
    CheckInRange(first.plugin->mix);
    first.host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : first.host.Output(c)) Check(std::isfinite(sample));

    Instance& second = Shared().second;
    Check(second.host.LoadSettingsChunk(after.data(), int64_t(after.size())));
    Check(SameState(after, second.Save()));
    first.Restore();
    second.Restore();
    return 0;
}
