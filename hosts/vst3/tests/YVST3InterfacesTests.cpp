#include <gtest/gtest.h>

#include "hosts/vst3/YVST3Interfaces.h"

// Hosts compare ids byte by byte: each word must be stored most significant
// byte first, or no host finds any interface.
TEST(YVST3InterfacesTests, IdsStoreEachWordMostSignificantByteFirst) {
    const vst3::Uid unknown = vst3::FUnknown::iid;
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(unknown.data(), expected, 16), 0);
    const vst3::Uid processor = vst3::IAudioProcessor::iid;
    EXPECT_EQ(uint8_t(processor[0]), 0x42);
    EXPECT_EQ(uint8_t(processor[3]), 0x99);
    EXPECT_EQ(uint8_t(processor[15]), 0x3D);
}

TEST(YVST3InterfacesTests, SameUidRejectsNullAndOtherIds) {
    EXPECT_TRUE(vst3::SameUid(vst3::IComponent::iid.data(), vst3::IComponent::iid));
    EXPECT_FALSE(vst3::SameUid(vst3::IComponent::iid.data(), vst3::IAudioProcessor::iid));
    EXPECT_FALSE(vst3::SameUid(nullptr, vst3::IComponent::iid));
}
