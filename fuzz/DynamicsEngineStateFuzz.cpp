// Loads hostile bytes as the state chunk of the dynamics engine started on
// the test host and runs one block. The first byte picks a variant (the
// defaults, or every follower, saturator and harmonics panel on and the
// followers' transformation curves listed as parameters, so that loaded
// values reach all of the processing and of the parameters), the rest is
// the chunk.
// Whatever it holds: loading never throws past the host interface, every
// parameter stays within its range, a refused chunk leaves every parameter
// as it was, and the block's output is finite.
//
// With DYNAMICS_ENGINE_STATE_SEEDS set to a folder, the program first writes
// the seeds there: each variant's own state as text and as YBX.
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
#include "modules/dynamics/YZestraComp.h"
#include "testing/YTestHostAdapter.h"

namespace DynamicsEngineStateFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

// Panels that a state without their key leaves on.
void SwitchAllOn(YZestraComp& engine) {
    for (FollowerParameters& f : engine.Parameters().followerParameters) f.section.SetDefault(true);
    for (SaturatorParameters& s : engine.Parameters().saturatorParameters) {
        s.section.SetDefault(true);
        s.harmonicsSection.SetDefault(true);
        s.clip.SetDefault(true);
    }
}

// Every parameter's normalised value.
std::vector<double> Values(YZestraComp& engine) {
    std::vector<double> values;
    for (YAutomatable* p : engine.GetOwnParameters()) values.push_back(p->GetValueNormalized());
    return values;
}

// The engine with one modulator (of eight), one multiparameter (of eight)
// and two MIDI controllers (of 32): each host row costs every load its share
// of the table rebuild, and the rows left out repeat the loads of these. The
// points of the followers' transformation curves (1,024 rows; the product
// lists them only when its description asks) are parameters in one variant.
struct SmallEngine : YZestraComp {
    explicit SmallEngine(bool transformationRows) {
        Context().transformationCurveTargets = transformationRows;
        Context().dynamicsModulatorCount = 1;
        options.multiParameterCount = 1;
        options.midiControllerCount = 2;
    }
};

// One engine per variant, made once and reused: making and destroying one
// costs far more than a load. Each input starts from the state a new engine
// has; an accepted chunk is followed by a load of that state, which must
// succeed.
struct Instance {
    explicit Instance(bool allOn) {
        engine = new SmallEngine(allOn);
        Check(host.Start(engine, 48000, 2, 2, kBlock));
        if (allOn) SwitchAllOn(*engine);
        Check(host.SaveChunk(fresh));
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                host.Input(c)[size_t(i)] = float(0.9 * std::sin(0.1 * i + c));
    }
    void Restore() { Check(host.LoadSettingsChunk(fresh.data(), int64_t(fresh.size()))); }

    YTestHostAdapter host;
    YZestraComp* engine = nullptr;
    std::vector<uint8_t> fresh;
};

Instance& Engine(bool allOn) {
    // Never destroyed: the process ends with them.
    static Instance* instances[2] = {new Instance(false), new Instance(true)};
    return *instances[allOn ? 1 : 0];
}

void WriteSeed(const std::string& path, uint8_t variant, const std::vector<uint8_t>& chunk, bool text) {
    YXMLItem tree;
    ReadChunkTree(chunk, tree);
    const bool before = GetDisableYBX();
    SetDisableYBX(text);
    YMemoryStream stream;
    YXMLDocument::Save(tree, stream, false);
    SetDisableYBX(before);
    std::ofstream file(path, std::ios::binary);
    file.put(char(variant));
    file.write(reinterpret_cast<const char*>(stream.GetData()), std::streamsize(stream.GetSize()));
    Check(bool(file));
}

void WriteSeeds(const std::string& folder) {
    for (uint8_t variant : {0, 1}) {
        const std::vector<uint8_t>& chunk = Engine(variant != 0).fresh;
        const std::string name = folder + (variant ? "/all-on-" : "/defaults-");
        WriteSeed(name + "text", variant, chunk, true);
        WriteSeed(name + "ybx", variant, chunk, false);
    }
}

} // namespace DynamicsEngineStateFuzzDetail

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("DYNAMICS_ENGINE_STATE_SEEDS"))
        DynamicsEngineStateFuzzDetail::WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DynamicsEngineStateFuzzDetail;
    if (size == 0) return 0;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    Instance& instance = Engine((data[0] & 1) != 0);
    YTestHostAdapter& host = instance.host;
    YZestraComp* engine = instance.engine;
    const std::vector<double> before = Values(*engine);
    bool loaded = false;
    try {
        YXMLLoadLimitsScope limits({4096, 16384});
        loaded = host.LoadSettingsChunk(data + 1, int64_t(size - 1));
    } catch (...) {
        std::abort();
    }
    if (!loaded) Check(Values(*engine) == before);
    for (YAutomatable* p : engine->GetOwnParameters()) {
        const double x = p->GetValueNormalized();
        Check(std::isfinite(x) && x >= 0 && x <= 1);
    }
    // Storage a loaded value asks for gets its room on the UI thread first.
    engine->ProcessUpdate();
    host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : host.Output(c)) Check(std::isfinite(sample));
    if (loaded) instance.Restore();
    return 0;
}
