// Loads hostile bytes as the state chunk of the dynamics engine started on
// the test host and runs one block. The first byte picks a variant (the
// defaults, or every follower, saturator and harmonics panel on, so that
// loaded values reach all of the processing), the rest is the chunk.
// Whatever it holds: loading never throws past the host interface, every
// parameter stays within its range, and the block's output is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "io/module/YWarningBox.h"
#include "io/streams/YZlibStream.h"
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

} // namespace DynamicsEngineStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DynamicsEngineStateFuzzDetail;
    if (size == 0) return 0;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    YTestHostAdapter host;
    auto* engine = new YZestraComp();
    Check(host.Start(engine, 48000, 2, 2, kBlock));
    if (data[0] & 1) SwitchAllOn(*engine);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(0.9 * std::sin(0.1 * i + c));
    try {
        YXMLLoadLimitsScope limits({4096, 16384});
        host.LoadSettingsChunk(data + 1, int64_t(size - 1));
    } catch (...) {
        std::abort();
    }
    for (YAutomatable* p : engine->GetOwnParameters()) {
        const double x = p->GetValueNormalized();
        Check(std::isfinite(x) && x >= 0 && x <= 1);
    }
    // Storage a loaded value asks for gets its room on the UI thread first.
    engine->ProcessUpdate();
    host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : host.Output(c)) Check(std::isfinite(sample));
    return 0;
}
