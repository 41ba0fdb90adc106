/*
 * Checks that a generator's custom sample is stored in XML as a FLAC stream and read back, and
 * what happens when that stream has the wrong length or is damaged. The CustomSample fixture
 * installs the FLAC codec, fills a generator and restores the former codec at the end. Store both
 * writes and reads, depending on the flags of the YXMLStore; the tests save an item, change its
 * "CustomSample" child where needed, and load it into a second generator. A wrong length gives
 * silence, while undecodable data throws and leaves the generator as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YCustomSampleFLAC.h"
#include "media/YFLACStream.h"
#include "parameters/YValue.h"
#include "plugin/generator/YCustomSampleCodec.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YExpectThrows.h"

namespace YCustomSampleFLACTestsDetail {

constexpr int32_t N = YSignalGenerator::kTableSize;

struct CustomSample : ::testing::Test {
    // The codec is a setting of the whole program. The present one is remembered in the
    // initializer list, before the body replaces it, so the destructor can put it back for the
    // tests that follow.
    CustomSample() : installed(GetCustomSampleCodec()) {
        InstallCustomSampleFLAC();
        generator.customSamplePresent = true;
        for (int32_t i = 0; i < N; ++i) generator.EditCustomSample()[i] = float(std::sin(0.003 * i) * 0.8);
        // Values are set in the edited state; CommitPending follows so that the sample and its
        // depth are in force before a test saves them.
        generator.edited.sampleDepth = 0.75;
        generator.CommitPending();
    }
    ~CustomSample() override { SetCustomSampleCodec(installed); }
    static void Save(YSignalGenerator& g, YXMLItem& item) {
        YXMLStore store{YXMLStore::kWriting, &item};
        g.Store(store);
    }
    // Flags of 0 make the same Store call read from the item instead of writing to it.
    static void Load(YSignalGenerator& g, YXMLItem& item) {
        YXMLStore store{0, &item};
        g.Store(store);
    }
    // A "CustomSample" item whose value is a FLAC stream of frames samples.
    static void SetFLAC(YXMLItem& sample, int32_t frames) {
        std::vector<float> values(size_t(frames), 0.25f);
        float* channel = values.data();
        YAudioSampleBuffer buffer;
        // The buffer only points into the vector, which must live until the stream is written.
        buffer.AttachExternal(&channel, 1, frames, 0);
        YMemoryStream stream;
        WriteFLACStream(buffer, stream);
        YXMLBinaryValue::Set(sample, stream.GetData(), stream.GetSize(), false);
    }
    const YCustomSampleCodec* installed;
    YSignalGenerator generator;
};

} // namespace YCustomSampleFLACTestsDetail

using YCustomSampleFLACTestsDetail::CustomSample;
using YCustomSampleFLACTestsDetail::N;

// Nothing installs it here: linking the media library does.
TEST(CustomSampleCodec, EveryProgramWithTheMediaLibraryWritesCustomSamplesAsFLAC) {
    ASSERT_NE(GetCustomSampleCodec(), nullptr);
    YSignalGenerator generator;
    generator.customSamplePresent = true;
    // The values are multiples of 1/8 from 0 to 0.75.
    for (int32_t i = 0; i < N; ++i) generator.EditCustomSample()[i] = float(i % 7) / 8;
    generator.CommitPending();
    YXMLItem item("Generator");
    YXMLStore store{YXMLStore::kWriting, &item};
    generator.Store(store);
    YXMLItem* sample = item.FindSubItem(YString::Static("CustomSample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->HasAttribute(YHashedString("flac")));
}

TEST_F(CustomSample, RoundTripsAsA24BitFLACStream) {
    YXMLItem item("Generator");
    Save(generator, item);
    YXMLItem* sample = item.FindSubItem(YString::Static("CustomSample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->HasAttribute(YHashedString("flac")));
    YMemoryStream bytes;
    YXMLBinaryValue::ReadToStream(*sample, bytes, false);
    // Guarantees that the comparison below has four bytes to read.
    ASSERT_GT(bytes.GetSize(), 4);
    EXPECT_EQ(std::memcmp(bytes.GetData(), "fLaC", 4), 0);

    YSignalGenerator loaded;
    Load(loaded, item);
    EXPECT_TRUE(loaded.customSamplePresent);
    // The depth was saved as 0.75 and has to reach the active state, not just the edited one.
    EXPECT_EQ(loaded.active.sampleDepth, 0.75);
    // The tolerance is a hair more than one 24-bit step, 1 / 8388608, so a 16-bit stream would not
    // pass.
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(loaded.GetCustomSample()[i], generator.GetCustomSample()[i], 1 / 8388605.0) << i;
}

TEST_F(CustomSample, AStreamOfAnotherLengthGivesSilence) {
    // One sample too few or too many counts as wrong, and so does a whole multiple of the table
    // size: nothing is cut, padded or resampled to fit.
    for (int32_t frames : {100, N - 1, N + 1, 3 * N}) {
        YXMLItem item("Generator");
        Save(generator, item);
        SetFLAC(*item.FindSubItem(YString::Static("CustomSample")), frames);
        YSignalGenerator loaded;
        // A value is placed in the target first, so the silence below must have been written by
        // the load.
        loaded.EditCustomSample()[5] = 0.5f;
        Load(loaded, item);
        EXPECT_TRUE(loaded.customSamplePresent) << frames;
        for (int32_t i = 0; i < N; ++i) ASSERT_EQ(loaded.GetCustomSample()[i], 0) << frames << " at " << i;
    }
    // The counterpart: a stream made the same way with exactly N samples loads, so the silence
    // above came from the length and not from how the stream was built.
    YXMLItem item("Generator");
    Save(generator, item);
    SetFLAC(*item.FindSubItem(YString::Static("CustomSample")), N);
    YSignalGenerator loaded;
    Load(loaded, item);
    EXPECT_NEAR(loaded.GetCustomSample()[N - 1], 0.25f, 1e-6);
}

TEST_F(CustomSample, DamagedDataThrowsAndKeepsThePreviousSample) {
    YXMLItem item("Generator");
    Save(generator, item);
    YXMLItem* sample = item.FindSubItem(YString::Static("CustomSample"));
    // Begins with the right FLAC marker, so a look at the first four bytes would accept it and the
    // failure comes from decoding.
    const char junk[] = "fLaC but nothing a decoder can use";
    YXMLBinaryValue::Set(*sample, junk, sizeof junk, false);
    // The target gets values of its own, among them a depth of 0.25 against the 0.75 in the item,
    // so that anything taken over from the item before the throw can be seen.
    YSignalGenerator other;
    other.customSamplePresent = true;
    other.EditCustomSample()[7] = 0.5f;
    other.edited.sampleDepth = 0.25;
    other.edited.skew = 0.5;
    other.normalize = false;
    ExpectThrows([&] { Load(other, item); }, "Could not load FLAC file.");
    EXPECT_TRUE(other.customSamplePresent);
    EXPECT_EQ(other.GetCustomSample()[7], 0.5f);
    // The sample must be decoded before the fields of the item are applied, or a failure would
    // leave a mix of old and new settings.
    EXPECT_EQ(other.edited.sampleDepth, 0.25);
    // Nothing else of the damaged item stays either.
    EXPECT_EQ(other.edited.skew, 0.5);
    EXPECT_FALSE(other.normalize);
    // The operations alone, as a panel preset loads them, too.
    YXMLStore operations{0, &item};
    // This entry point can be called without Store, so it has to keep the old state on failure by
    // itself.
    ExpectThrows([&] { other.StoreOperations(operations); }, "Could not load FLAC file.");
    EXPECT_EQ(other.GetCustomSample()[7], 0.5f);
    EXPECT_EQ(other.edited.skew, 0.5);
}
