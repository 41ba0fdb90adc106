/*
 * Checks how a bus list describes its buses to a host: media type and direction come from the
 * list, while name, type, channel count and initial activity come from the bus at the given index.
 */
#include <gtest/gtest.h>

#include <memory>

#include "hosts/vst3/YVST3Buses.h"

TEST(YVST3BusesTests, InfoCarriesListAndBusFieldsAndMissingBusesAreRefused) {
    YVST3BusList inputs(vst3::kAudio, vst3::kInput);
    inputs.Add(std::make_unique<YVST3AudioBus>(u"Input", vst3::kMain, vst3::BusInfo::kDefaultActive,
                                               vst3::kSpeakerArrStereo));
    inputs.Add(std::make_unique<YVST3AudioBus>(u"Sidechain", vst3::kAux, 0, vst3::kSpeakerArrMono));
    vst3::BusInfo info{};
    ASSERT_EQ(inputs.GetInfo(1, info), vst3::kResultOk);
    EXPECT_EQ(info.mediaType, vst3::kAudio);
    EXPECT_EQ(info.direction, vst3::kInput);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, vst3::kAux);
    EXPECT_EQ(std::u16string(info.name), u"Sidechain");
    EXPECT_TRUE(inputs.At(0)->IsActive());
    EXPECT_FALSE(inputs.At(1)->IsActive());
    // With two buses the valid indices are 0 and 1, so these are the nearest ones outside on
    // either side.
    for (int32_t index : {-1, 2}) EXPECT_EQ(inputs.GetInfo(index, info), vst3::kResultFalse) << index;

    YVST3BusList events(vst3::kEvent, vst3::kOutput);
    events.Add(std::make_unique<YVST3EventBus>(u"Midi Out", vst3::kMain, vst3::BusInfo::kDefaultActive, 16));
    ASSERT_EQ(events.GetInfo(0, info), vst3::kResultOk);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_FALSE(events.At(0)->IsAudio());
}

TEST(YVST3BusesTests, LongNamesAreCutAndTerminated) {
    YVST3BusList outputs(vst3::kAudio, vst3::kOutput);
    outputs.Add(
        std::make_unique<YVST3AudioBus>(std::u16string(300, u'x'), vst3::kMain, 0, vst3::kSpeakerArrStereo));
    vst3::BusInfo info{};
    ASSERT_EQ(outputs.GetInfo(0, info), vst3::kResultOk);
    // The name field holds 128 UTF-16 units: 300 are cut to 127 plus the terminator. Building the
    // string reads up to that terminator, so the size also shows that it is there.
    EXPECT_EQ(std::u16string(info.name).size(), 127u);
}
