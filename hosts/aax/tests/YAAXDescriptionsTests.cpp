// The effect descriptions an AAX host reads at its scan: which channel
// configurations become components, their stems, ids and properties, their
// context fields, and the product's effect.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/aax/YAAXDescriptions.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"

namespace {

using namespace YAAXTestHost;

// One component as the tables list it: its two stem formats and how far its native id lies above
// the manufacturer code.
struct Row {
    uint32_t input, output, offset;
};

// Lists the components in the order they were added, which the tables rely on. Subtracting the
// manufacturer code leaves small offsets, so an id of kManufacturer + 2 reads as 2.
std::vector<Row> Rows(const Effect& effect) {
    std::vector<Row> rows;
    for (const Component* c : effect.components)
        rows.push_back({c->Property(YAAXProperty::kInputStemFormat),
                        c->Property(YAAXProperty::kOutputStemFormat),
                        c->Property(YAAXProperty::kNativeId) - YAAXProductCodes::kManufacturer});
    return rows;
}

// In the stem formats of these tests the low 16 bits hold the channel count: 0x00010002 has two
// channels, 0x000B0007 seven and 0x00130010 sixteen.
constexpr uint32_t kMono = 0x00000001, kStereo = 0x00010002;

} // namespace

// Mono to stereo needs only its output within the range, so 2..2 still lists it while 1..1 does
// not. The ambisonic formats come as a group: 9..16 lists the four-channel 0x000E0004 as well,
// though its count is below the minimum, while 3..4 lists only the plain four-channel format. All
// three ambisonic rows expect the same offset, 36.
TEST(YAAXDescriptionsTests, ChannelRangeChoosesTheComponents) {
    const struct {
        int32_t minimum, maximum;
        std::vector<Row> rows;
    } cases[] = {
        {1, 2, {{kMono, kMono, 0}, {kMono, kStereo, 1}, {kStereo, kStereo, 2}}},
        {2, 2, {{kMono, kStereo, 1}, {kStereo, kStereo, 2}}},
        {1, 1, {{kMono, kMono, 0}}},
        {3, 4, {{0x00020003, 0x00020003, 5}, {0x00040004, 0x00040004, 9}}},
        {6,
         64,
         {{0x00060006, 0x00060006, 20},
          {0x000B0007, 0x000B0007, 27},
          {0x000C0008, 0x000C0008, 35},
          {0x000E0004, 0x000E0004, 36},
          {0x00120009, 0x00120009, 36},
          {0x00130010, 0x00130010, 36}}},
        {9, 16, {{0x000E0004, 0x000E0004, 36}, {0x00120009, 0x00120009, 36}, {0x00130010, 0x00130010, 36}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        Effect effect;
        YAAXPluginInformation info;
        info.minimumChannels = c.minimum;
        info.maximumChannels = c.maximum;
        YAAXDescribeComponents(effect, info);
        const std::vector<Row> rows = Rows(effect);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].input, c.rows[i].input) << i;
            EXPECT_EQ(rows[i].output, c.rows[i].output) << i;
            EXPECT_EQ(rows[i].offset, c.rows[i].offset) << i;
        }
    }
}

TEST(YAAXDescriptionsTests, ComponentPropertiesAndFieldsInOrder) {
    Effect effect;
    YAAXPluginInformation info;
    info.minimumChannels = 2;
    info.maximumChannels = 2;
    YAAXDescribeComponents(effect, info);
    ASSERT_EQ(effect.components.size(), 2u);
    // The range 2..2 gives mono to stereo first and stereo to stereo second, so index 1 is the row
    // with offset 2, which the two ids below end in.
    const Component& stereo = *effect.components[1];
    const uint32_t vendor = aax::FourCC("QuDi");
    // The first character lands in the highest byte: Q is 0x51, u 0x75, D 0x44 and i 0x69.
    EXPECT_EQ(vendor, 0x51754469u);
    // The second id flips bits of the vendor code before the offset is added: 0x51754469 ^
    // 0x78787878 is 0x290D3C11, plus 2 gives 0x290D3C13, while the first id is 0x5175446B.
    const std::vector<std::pair<uint32_t, uint32_t>> properties = {
        {11, vendor},     {12, aax::FourCC("OstC")},        {60, 1},  {51, kStereo}, {52, kStereo},
        {13, vendor + 2}, {14, (vendor ^ 0x78787878u) + 2}, {304, 1}, {308, 1}};
    // Comparing whole vectors checks the order too, and fails on an extra or repeated property.
    EXPECT_EQ(stereo.properties->properties, properties);
    EXPECT_EQ(stereo.process, &YAAXProcessCallback);
    const std::vector<std::string> fields = {"audio in @0", "audio out @2", "buffer length @3",
                                             "data port 4 1 @4", "private 8 0 @7"};
    EXPECT_EQ(stereo.fields, fields);

    // A side chain, a second output bus and MIDI both ways.
    Effect full;
    // The info still holds the 2..2 range from above, so components[0] of the full effect is mono
    // to stereo, and the auxiliary output is stereo as well.
    info.inputBuses = 2;
    info.outputBuses = 2;
    info.receivesMIDI = true;
    info.sendsMIDI = true;
    YAAXDescribeComponents(full, info);
    ASSERT_FALSE(full.components.empty());
    // The order is that of the calls, not of the field indices: the private data at 7 is described
    // before the MIDI nodes at 5 and 6. The auxiliary stem shows its format instead of an index
    // because the fake host does not record one for it.
    const std::vector<std::string> allFields = {"audio in @0",
                                                "side-chain in @1",
                                                "audio out @2",
                                                "aux Output 2 " + std::to_string(kStereo),
                                                "buffer length @3",
                                                "data port 4 1 @4",
                                                "private 8 0 @7",
                                                "midi 1 OstrelCompressor 65535 @5",
                                                "midi 2 OstrelCompressor Out 65535 @6"};
    EXPECT_EQ(full.components[0]->fields, allFields);

    // A component the host cannot make is skipped.
    Effect refusing;
    // The same info produced components just before, so an empty list here comes from the refusal
    // alone.
    refusing.refuseComponents = true;
    YAAXDescribeComponents(refusing, info);
    EXPECT_TRUE(refusing.components.empty());
}

// 0xFF9C0000, with a channel count of zero, is the answer for counts that have no format,
// including 0 and -1. Four channels is the one count here with both a plain and an ambisonic
// format; 9 and 16 exist only as ambisonic.
TEST(YAAXDescriptionsTests, StemFormatsOfEveryChannelCount) {
    const struct {
        int32_t channels;
        uint32_t plain, ambisonic;
    } cases[] = {{0, 0xFF9C0000, 0xFF9C0000}, {1, 0x00000001, 0xFF9C0000},  {2, 0x00010002, 0xFF9C0000},
                 {3, 0x00020003, 0xFF9C0000}, {4, 0x00040004, 0x000E0004},  {5, 0x00050005, 0xFF9C0000},
                 {6, 0x00060006, 0xFF9C0000}, {7, 0x000B0007, 0xFF9C0000},  {8, 0x000C0008, 0xFF9C0000},
                 {9, 0xFF9C0000, 0x00120009}, {16, 0xFF9C0000, 0x00130010}, {10, 0xFF9C0000, 0xFF9C0000},
                 {-1, 0xFF9C0000, 0xFF9C0000}};
    for (const auto& c : cases) {
        EXPECT_EQ(YAAXStemFormat(c.channels, false), c.plain) << c.channels;
        EXPECT_EQ(YAAXStemFormat(c.channels, true), c.ambisonic) << c.channels;
    }
}

TEST(YAAXDescriptionsTests, TheProductsEffect) {
    YAAXPluginInformation info;
    // An impossible value, so the check for at least 1 below fails if the call leaves the field
    // alone.
    info.minimumChannels = -7;
    YAAXDispatchGetPluginInformation("OstrelCompressor", "Dynamics", &info);
    EXPECT_GE(info.minimumChannels, 1);
    EXPECT_GE(info.maximumChannels, info.minimumChannels);

    Collection collection;
    ASSERT_EQ(GetEffectDescriptions(&collection), aax::AAX_SUCCESS);
    // The collection keeps ownership of the effect, so the reference below is good only while
    // collection lives and makes no other descriptor.
    ASSERT_NE(collection.made, nullptr);
    const Effect& effect = *collection.made;
    EXPECT_EQ(collection.effectId, "OstrelCompressor");
    EXPECT_EQ(collection.manufacturer, "QuorvaneDigital");
    EXPECT_EQ(collection.package, "OstrelCompressor");
    EXPECT_EQ(collection.version, 0x20800u);
    EXPECT_EQ(effect.name, "OstrelCompressor");
    EXPECT_EQ(effect.category, 2u);
    // The first of each pair is the id the procedure was registered under: 0 for the data model, 1
    // for the GUI.
    ASSERT_EQ(effect.procs.size(), 2u);
    EXPECT_EQ(effect.procs[0].first, 0);
    EXPECT_EQ(effect.procs[1].first, 1);
    // Describes the product's own information a second time and compares only the number of
    // components; the tests above check their contents.
    Effect expected;
    YAAXDescribeComponents(expected, info);
    EXPECT_EQ(effect.components.size(), expected.components.size());
    EXPECT_FALSE(effect.components.empty());

    // The data-model callback makes a working adapter.
    auto create = reinterpret_cast<aax::CreateProc>(effect.procs[0].second);
    // The fake host stores procedures as untyped pointers, so the cast has to name the type that
    // belongs to id 0. The test owns the object that the call returns.
    std::unique_ptr<aax::EffectParameters> model(create());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(static_cast<YAudioPluginAAXAdapter&>(*model).Constructed());
    // The GUI callback makes a view that has no size before it has its effect.
    auto createGUI = reinterpret_cast<aax::CreateGUIProc>(effect.procs[1].second);
    std::unique_ptr<aax::EffectGUI> view(createGUI());
    ASSERT_NE(view, nullptr);
    // Starts at -1 so that the check below can tell that a failed call leaves the size unwritten.
    aax::Point size{-1, -1};
    EXPECT_EQ(view->GetViewSize(&size), aax::AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(size.horz, -1);

    // Two ways to have no descriptor to fill, a collection that returns null for one and no
    // collection at all, and both must give the same error.
    Collection refusing;
    refusing.refuse = true;
    EXPECT_EQ(GetEffectDescriptions(&refusing), aax::AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(GetEffectDescriptions(nullptr), aax::AAX_ERROR_NULL_OBJECT);
}
