/*
 * Checks what the product publishes about itself and that it runs. The identity constants are
 * compared byte by byte, the factory is followed through its reference count from first call to
 * last release, and a plug-in from CreateCustomPlugin processes a sine in a test host. Callers
 * share one live factory, so a test must give back every reference it takes, or the counts
 * expected here no longer hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosts/vst3/YProductDefinition.h"
#include "io/module/YWarningBox.h"
#include "modules/dynamics/YZestraComp.h"
#include "testing/YTestHostAdapter.h"

TEST(YProductDefinitionTests, IdentityCodesReadAsTheirLetters) {
    const int32_t id = YProductIdentity::kUniqueId;
    // Shifting puts the top byte first whatever the machine's byte order: 0x4F737443 gives 0x4F,
    // 0x73, 0x74, 0x43, which are O, s, t, C. The array has no terminator, hence memcmp over four
    // bytes.
    const char bigEndian[4] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    EXPECT_EQ(std::memcmp(bigEndian, "OstC", 4), 0);
    EXPECT_EQ(std::strlen(YProductIdentity::kClassId), 16u);
}

TEST(YProductDefinitionTests, ASecondCallSharesTheFactoryAndRegistersOnce) {
    vst3::IPluginFactory* first = GetProductFactory();
    ASSERT_NE(first, nullptr);
    vst3::IPluginFactory* second = GetProductFactory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->countClasses(), 1);
    // Two callers hold it: one release leaves one reference.
    EXPECT_EQ(second->release(), 1u);

    vst3::PFactoryInfo factoryInfo{};
    ASSERT_EQ(first->getFactoryInfo(&factoryInfo), vst3::kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "QuorvaneDigital");
    EXPECT_EQ(factoryInfo.flags, 16);

    void* obj = nullptr;
    ASSERT_EQ(first->queryInterface(vst3::IPluginFactory2::iid.data(), &obj), vst3::kResultOk);
    auto* factory2 = static_cast<vst3::IPluginFactory2*>(obj);
    vst3::PClassInfo2 info{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info), vst3::kResultOk);
    // The class id is sixteen raw bytes without a terminator, so a string comparison could read
    // past it.
    EXPECT_EQ(std::memcmp(info.cid, "iDuQpaorOstCOstC", 16), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "OstrelCompressor");
    EXPECT_STREQ(info.subCategories, "Fx|Dynamics");
    EXPECT_STREQ(info.vendor, "");
    EXPECT_STREQ(info.version, "2.8");
    EXPECT_STREQ(info.sdkVersion, "VST 3.6.5");
    EXPECT_EQ(info.classFlags, 0u);
    // The successful queryInterface raised the count from 1 to 2. This release brings it back to
    // 1, which makes the next one the last.
    factory2->release();
    EXPECT_EQ(first->release(), 0u);

    // Once every reference is gone the next call makes and registers a new factory.
    vst3::IPluginFactory* again = GetProductFactory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countClasses(), 1);
    EXPECT_EQ(again->release(), 0u);
}

TEST(YProductDefinitionTests, TheProductRunsItsDynamicsModule) {
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi(YProductIdentity::kProductName);
    info.category = YString::ConstructAnsi(YProductIdentity::kCategory);
    YAudioPlugin* plugin = CreateCustomPlugin(info);
    ASSERT_NE(plugin, nullptr);
    YTestHostAdapter host;
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 256));
    auto& product = static_cast<CustomPlugin&>(*plugin);
    EXPECT_EQ(product.GetNames().displayName.ToUtf8(), "OstrelCompressor");
    ASSERT_EQ(product.GetProcessorCount(), 5);
    // The catalogue's row makes the real engine, not a stand-in.
    EXPECT_NE(
        dynamic_cast<YZestraComp*>(product.FindModule(YString::ConstructAnsi("ZestraComp 1")).plugin.get()),
        nullptr);
    // Building the product is not a user's step: nothing to undo.
    EXPECT_FALSE(product.GetAutomation().GetUndo().GetHistory().CanUndo());
    // The sample index runs on from block to block (block 1 starts at 256), so the sine has no
    // jump at a block's edge. The 20 blocks are 5120 samples, about 107 ms at 48 kHz.
    for (int block = 0; block < 20; ++block) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i)
                host.Input(c)[size_t(i)] = 0.5f * std::sin(0.05f * float(block * 256 + i));
        host.Process(256);
    }
    double energy = 0;
    for (int32_t c = 0; c < 2; ++c)
        for (float sample : host.Output(c)) {
            ASSERT_TRUE(std::isfinite(sample));
            // Squaring keeps the sine's positive and negative halves from cancelling out in the
            // sum.
            energy += double(sample) * sample;
        }
    EXPECT_GT(energy, 0.0);
}
