// Loads hostile bytes as the state chunk of a multiband module started on the
// test host, runs blocks before and after the UI tick that builds its
// crossover, and the path of a channel the channel mode leaves alone. The
// first byte picks the module (the multiband saturator or the multiband
// ratio module), the rest is the chunk. Whatever it holds: loading never
// throws past the host interface, the band count stays within the band
// plug-ins, every parameter stays within its range, and the output is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

} // namespace MultibandStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace MultibandStateFuzzDetail;
    if (size == 0) return 0;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);

    YTestHostAdapter host;
    YAudioPluginMB* module = data[0] % 2 == 0 ? static_cast<YAudioPluginMB*>(new YSaturatorMB())
                                              : static_cast<YAudioPluginMB*>(new YRatioMB());
    Check(host.Start(module, 48000, 2, 2, kBlock));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(std::sin(0.1 * i + c));
    try {
        YXMLLoadLimitsScope limits({4096, 16384});
        host.LoadSettingsChunk(data + 1, int64_t(size - 1));
    } catch (...) {
        std::abort();
    }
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
    return 0;
}
