// Feeds hostile bytes as a host's state stream to setState of the product's
// VST3 component. A refused stream must answer kInternalError and leave the
// state exactly as it was; an accepted one must process a block to finite
// output and save a state that a second component loads back to the same
// tree. Nothing may escape the component.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzAllocationStacks.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YVST3TestHost.h"

namespace VST3SetStateFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;
constexpr int32_t kBlock = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const YString&) {}

// The product's component, set up as a host does after loading it.
struct Component {
    Component() {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        Check(made != nullptr);
        processor = static_cast<vst3::IAudioProcessor*>(made);
        void* found = nullptr;
        Check(made->queryInterface(vst3::IComponent::iid.data(), &found) == vst3::kResultOk);
        component = static_cast<vst3::IComponent*>(found);
        component->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(1);
        processor->setProcessing(1);
    }
    ~Component() {
        processor->setProcessing(0);
        component->setActive(0);
        component->terminate();
        component->release();
        processor->release();
    }
    std::vector<uint8_t> Save() {
        YVST3TestHost::MemoryStream stream;
        Check(component->getState(&stream) == vst3::kResultOk);
        return stream.bytes;
    }

    vst3::IAudioProcessor* processor = nullptr;
    vst3::IComponent* component = nullptr;
};

} // namespace VST3SetStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VST3SetStateFuzzDetail;
    SetWarningBoxHook(&Quiet);
    // Made once: building the product for every input would leave little
    // time for the inputs. A refused input changes nothing, so the first
    // component only ever holds states that loaded.
    // Released at exit: the description trees they hold live in the XML node
    // pool, which the leak checker does not scan.
    // Made before the small limits below: the product's own embedded
    // documents are larger than any input of this target.
    static Component first;
    static Component second;
    SetInflateLimit(kInflateLimit);
    YXMLLoadLimitsScope limits({4096, 16384});
    const std::vector<uint8_t> before = first.Save();
    YVST3TestHost::MemoryStream stream(std::vector<uint8_t>(data, data + size));
    // Hosts hand the bytes out in reads of any length.
    stream.readLimit = int32_t(size % 4096) + 1;
    const vst3::tresult result = first.component->setState(&stream);
    const std::vector<uint8_t> after = first.Save();
    if (result != vst3::kResultOk) {
        Check(result == vst3::kInternalError);
        Check(SameChunkTree(before, after));
        return 0;
    }

    YVST3TestHost::Block block(1, 1, 2, kBlock);
    for (int32_t i = 0; i < kBlock; ++i) block.In(0)[size_t(i)] = block.In(1)[size_t(i)] = 0.5f;
    block.Run(*first.processor, kBlock);
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : block.Out(c)) Check(std::isfinite(sample));

    YVST3TestHost::MemoryStream saved(after);
    Check(second.component->setState(&saved) == vst3::kResultOk);
    Check(SameChunkTree(after, second.Save()));
    return 0;
}
