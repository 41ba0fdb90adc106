// Loads hostile bytes as a host's state chunk into a started modular plug-in
// of the catalogue's stand-in modules, then processes a block. Every
// processor must sit in a cell of the grid, the block must give finite
// output, and an accepted state must save a tree that another instance loads
// back to the same tree, and a refused one must leave the grid as it was.
// Nothing may throw past the chunk functions.
//
// With MODULAR_STATE_SEEDS set to a folder, the program first writes the seed
// chunks there: a three-processor grid in each chunk form.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzAllocationStacks.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleStandIn.h"
#include "testing/YTestHostAdapter.h"

namespace ModularStateFuzzDetail {

// Keeps inflated output small, so that a hostile zlib stream cannot slow the run down.
constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

class Modular : public YAudioPluginModular {
public:
    Modular() { options.defaultChannelCount = 2; }
};

struct Instance {
    Instance() {
        plugin = new Modular;
        Check(host.Start(plugin, 48000, 2, 2, kBlock));
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(std::sin(0.1 * i + c));
    }
    std::vector<uint8_t> Save() {
        std::vector<uint8_t> chunk;
        Check(host.SaveChunk(chunk));
        return chunk;
    }
    YAudioPluginModular::Processor& Place(int32_t bus, int32_t level, const char* kind) {
        const YModuleFactoryRecord* record =
            plugin->GetCatalogue().FindFactoryRecord(YString::ConstructAnsi(kind));
        Check(record != nullptr);
        return plugin->CreateProcessor(bus, level, *record, true);
    }

    YTestHostAdapter host;
    Modular* plugin = nullptr;
};

// Two instances made once and reused: making and destroying a modular
// plug-in costs far more than a load. Each input finds them in the state
// they saved when new; an accepted chunk is followed by a load of that
// state, which must succeed.
struct Shared {
    Shared() : fresh(first.Save()) {}
    void Restore(Instance& instance) {
        Check(instance.host.LoadSettingsChunk(fresh.data(), int64_t(fresh.size())));
    }
    Instance first, second;
    std::vector<uint8_t> fresh;
};

Shared& Instances() {
    // Never destroyed: the process ends with it.
    static Shared* shared = new Shared;
    return *shared;
}

// Saves are deterministic, so equal bytes are the common case.
bool SameState(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a == b || SameChunkTree(a, b);
}

// Every processor of the member list sits in exactly one cell.
void CheckGrid(YAudioPluginModular& modular) {
    int32_t cells = 0;
    for (int32_t bus = 0; bus < modular.GetBusCount(); ++bus)
        for (int32_t level = 0; level < modular.GetLevelCount(); ++level)
            if (modular.GetCell(bus, level)) ++cells;
    Check(cells == modular.GetEntryCount());
    Check(modular.GetProcessorCount() <= cells);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Check(bool(file));
}

std::vector<uint8_t> Encode(const YXMLItem& tree, bool compress, bool text) {
    const bool before = GetDisableYBX();
    SetDisableYBX(text);
    YMemoryStream stream;
    YXMLDocument::Save(tree, stream, compress);
    SetDisableYBX(before);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

void WriteSeeds(const std::string& folder) {
    Instance source;
    YAudioPluginModular::Processor& comp = source.Place(0, 0, "ZestraComp");
    comp.Banks().SetCount(2);
    comp.Banks().Sync(true);
    comp.SetFeedbackChannel(2);
    YAudioPluginModular::Processor& saturator = source.Place(1, 1, "Saturator");
    static_cast<YModuleStandIn&>(*saturator.plugin).gain.SetNormalizedChecked(0.3);
    saturator.SetMuted(true);
    source.Place(2, 2, "Utility");
    source.plugin->Outputs().SetOutputBus(3, false);
    YXMLItem tree;
    ReadChunkTree(source.Save(), tree);
    WriteFile(folder + "/ybx", Encode(tree, false, false));
    WriteFile(folder + "/ybx-compressed", Encode(tree, true, false));
    WriteFile(folder + "/xml-text", Encode(tree, false, true));
    WriteFile(folder + "/xml-text-compressed", Encode(tree, true, true));
}

} // namespace ModularStateFuzzDetail

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("MODULAR_STATE_SEEDS")) ModularStateFuzzDetail::WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ModularStateFuzzDetail;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    Shared& shared = Instances();
    Instance& first = shared.first;
    bool loaded = false;
    try {
        // Small enough that 64 KB of input can reach the tree budget.
        YXMLLoadLimitsScope limits({4096, 16384});
        loaded = first.host.LoadSettingsChunk(data, int64_t(size));
    } catch (...) {
        std::abort();
    }
    Check(first.plugin->GetAutomation().EchoCounter().load() == 0);
    CheckGrid(*first.plugin);
    // A refused chunk leaves the empty grid the instance had.
    if (!loaded) Check(first.plugin->GetEntryCount() == 0);
    first.host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : first.host.Output(c)) Check(std::isfinite(sample));
    if (!loaded) return 0;

    const std::vector<uint8_t> after = first.Save();
    Instance& second = shared.second;
    Check(second.host.LoadSettingsChunk(after.data(), int64_t(after.size())));
    Check(SameState(after, second.Save()));
    shared.Restore(first);
    shared.Restore(second);
    return 0;
}
