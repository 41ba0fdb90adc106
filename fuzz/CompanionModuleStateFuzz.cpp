// Loads hostile bytes as the state chunk of a companion module started on
// the test host and runs one block. The first byte picks the module and its
// variant, the rest is the chunk. Whatever it holds: loading never throws
// past the host interface, every parameter stays within its range, and the
// block's output is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "fuzz/FuzzAllocationStacks.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "modules/companions/YRatio.h"
#include "modules/companions/YSaturator.h"
#include "modules/companions/YUtility.h"
#include "testing/YTestHostAdapter.h"

namespace CompanionModuleStateFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

// One module kind and variant: how to make it and what to set before the
// state loads. New modules join the table.
struct Variant {
    YAudioPlugin* (*make)();
    // Runs after the state loaded (null: nothing), to force stages on.
    void (*afterLoad)(YAudioPlugin*) = nullptr;
};

const YModuleDescription kDrum{YString::Static("YDrummer"), YString::Static("Saturator")};

const Variant kVariants[] = {
    {[]() -> YAudioPlugin* { return new YUtility(); }},
    {[]() -> YAudioPlugin* {
        // Every stage on, so that any loaded value reaches the processing.
        auto* u = new YUtility();
        for (YSectionParameter* s :
             {&u->Filters().DCBlocker(), &u->Delay().Enabled(), &u->Filters().RMSEnabled(),
              &u->Filters().EnvelopeEnabled(), &u->Math().Enabled(), &u->Expression().Enabled(),
              &u->Channels().Coder()})
            s->SetDefault(true);
        return u;
    }},
    {[]() -> YAudioPlugin* { return new YRatio(); }},
    {[]() -> YAudioPlugin* { return new YSaturator(); }},
    {[]() -> YAudioPlugin* { return new YSaturator(); },
     [](YAudioPlugin* module) {
         // Compander, harmonics and the end clipper on, whatever the state said.
         auto* s = static_cast<YSaturator*>(module);
         s->Parameters().Compander().SetOn(true);
         s->Parameters().Harmonics().SetOn(true);
         s->Parameters().ClipAtEnd().SetOn(true);
         s->PrepareProcessing();
     }},
    {[]() -> YAudioPlugin* { return YSaturator::Create(&kDrum); }},
};

} // namespace CompanionModuleStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace CompanionModuleStateFuzzDetail;
    if (size == 0) return 0;
    SetInflateLimit(kInflateLimit);
    SetWarningBoxHook(&Quiet);
    const Variant& variant = kVariants[data[0] % std::size(kVariants)];

    YTestHostAdapter host;
    YAudioPlugin* module = variant.make();
    Check(host.Start(module, 48000, 2, 2, kBlock));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i) host.Input(c)[size_t(i)] = float(std::sin(0.1 * i + c));
    try {
        YXMLLoadLimitsScope limits({4096, 16384});
        host.LoadSettingsChunk(data + 1, int64_t(size - 1));
    } catch (...) {
        std::abort();
    }
    for (YAutomatable* p : module->GetOwnParameters()) {
        const double x = p->GetValueNormalized();
        Check(std::isfinite(x) && x >= 0 && x <= 1);
    }
    // Any delay the state asks for gets its room on the UI thread first.
    module->ProcessUpdate();
    if (variant.afterLoad) variant.afterLoad(module);
    host.Process(kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : host.Output(c)) Check(std::isfinite(sample));
    return 0;
}
