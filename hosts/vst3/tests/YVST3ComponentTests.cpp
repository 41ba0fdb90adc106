// The product's component as a host gets it from the framework's entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "io/module/YWarningBox.h"
#include "testing/YVST3TestHost.h"

namespace YVST3ComponentTestsDetail {

using namespace YVST3TestHost;

constexpr int32_t kBlock = 256;

void QuietWarnings(const YString&) {}

// The product's component, set up and processing as after a host's load.
struct Component {
    // Both pointers lead to the same object and each owns a reference: creation gave the first,
    // queryInterface added the second. The cast to IAudioProcessor relies on the entry returning
    // the FUnknown base of that very interface. Set-up comes before activation, and activation
    // before processing.
    Component() {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        EXPECT_NE(made, nullptr);
        processor = static_cast<vst3::IAudioProcessor*>(made);
        void* found = nullptr;
        EXPECT_EQ(made->queryInterface(vst3::IComponent::iid.data(), &found), vst3::kResultOk);
        component = static_cast<vst3::IComponent*>(found);
        component->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(1);
        processor->setProcessing(1);
    }
    // Undoes the constructor in reverse order. Both references go, and only after terminate, since
    // the calls before it still need the object.
    ~Component() {
        processor->setProcessing(0);
        component->setActive(0);
        component->terminate();
        component->release();
        processor->release();
    }
    std::vector<uint8_t> Save() {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), vst3::kResultOk);
        return stream.bytes;
    }

    vst3::IAudioProcessor* processor = nullptr;
    vst3::IComponent* component = nullptr;
};

// A sine burst on both channels of the main bus.
void FillSine(Block& block, int32_t start) {
    // Passing n * kBlock as start continues the wave over successive blocks. The right channel is
    // the left one inverted, so the two differ.
    for (int32_t i = 0; i < kBlock; ++i) {
        const float v = 0.8f * float(std::sin(0.05 * double(start + i)));
        block.In(0)[size_t(i)] = v;
        block.In(1)[size_t(i)] = -v;
    }
}

} // namespace YVST3ComponentTestsDetail

using namespace YVST3ComponentTestsDetail;

TEST(YVST3ComponentTests, BadInputGivesBoundedOutputAndTheNextBlocksAsAfterSilence) {
    // Besides NaN and the infinities there are finite extremes: 1e30 squared is beyond float's
    // range of about 3.4e38, and 1e-40 is subnormal, below the smallest normal float of about
    // 1.2e-38.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         1e30f,
                         -1e30f,
                         1e-40f};
    for (float value : bad) {
        // A new pair for each value, so nothing left by one bad input can reach the next case.
        Component tested, reference;
        Block a(1, 1, 2, kBlock), b(1, 1, 2, kBlock);
        for (int32_t c = 0; c < 2; ++c) std::fill(a.In(c).begin(), a.In(c).end(), value);
        a.Run(*tested.processor, kBlock);
        b.Run(*reference.processor, kBlock);
        for (int32_t c = 0; c < 2; ++c)
            for (float out : a.Out(c))
                ASSERT_TRUE(std::isfinite(out) && std::fabs(out) <= 100000.0f) << value;
        for (int32_t n = 0; n < 8; ++n) {
            FillSine(a, n * kBlock);
            FillSine(b, n * kBlock);
            a.Run(*tested.processor, kBlock);
            b.Run(*reference.processor, kBlock);
            // Exact equality without a tolerance: a trace of the bad block in any filter or
            // envelope state would show as a difference, and a NaN would fail too, as it never
            // equals itself.
            for (int32_t c = 0; c < 2; ++c) ASSERT_EQ(a.Out(c), b.Out(c)) << value << " block " << n;
        }
        // Two silent outputs would also be equal, so the last block must carry a signal.
        EXPECT_GT(*std::max_element(a.Out(0).begin(), a.Out(0).end()), 0.01f) << "processed, not muted";
    }
}

TEST(YVST3ComponentTests, StateRoundTripsExactlyAndADamagedChunkKeepsThePrevious) {
    YWarningBoxHook previous = SetWarningBoxHook(&QuietWarnings);
    Component first, second;
    const std::vector<uint8_t> saved = first.Save();
    ASSERT_FALSE(saved.empty());
    MemoryStream whole(saved);
    ASSERT_EQ(second.component->setState(&whole), vst3::kResultOk);
    EXPECT_EQ(second.Save(), saved);

    std::vector<uint8_t> flipped = saved;
    // XOR with a nonzero mask is certain to change the byte, and the chunk keeps its length, so
    // its size alone cannot give the damage away.
    flipped[flipped.size() / 2] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(saved.begin(), saved.begin() + ptrdiff_t(saved.size() / 3))},
        {"a byte changed", flipped},
        {"garbage", std::vector<uint8_t>(100, 0xEE)},
    };
    // The same instance takes every damaged chunk in turn, so each refusal must leave it fit for
    // the next case, with its saved bytes unchanged.
    for (const Case& c : cases) {
        MemoryStream damaged(c.bytes);
        EXPECT_EQ(second.component->setState(&damaged), vst3::kInternalError) << c.name;
        EXPECT_EQ(second.Save(), saved) << c.name;
    }
    SetWarningBoxHook(previous);
}
