/*
 * Checks how the pitch detection settings are written to and read from XML attributes. A single
 * Store method does both, with the direction set by the flag in YXMLStore. Write covers the one
 * way and ReadSettings the other, starting from a record with changed values so that a missing
 * attribute must actively restore them. The tests cover which keys are written, what absent keys
 * mean, how mode keywords match, and how bad numbers are brought into range.
 */
#include "dsp/YPitchDetectionSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YPitchDetectionSettingsTestsDetail {

// Returns the names in stored order, so the comparisons below fix the order of writing as well as
// the set of keys.
std::vector<std::string> Keys(const YXMLItem& item) {
    std::vector<std::string> keys;
    for (const YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next)
        keys.push_back(a->GetName().Text().ToUtf8());
    return keys;
}

void Write(YPitchDetectionSettings& settings, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    settings.Store(store);
}

// Reads into a record whose fields all differ from what the item gives.
struct ReadSettings {
    explicit ReadSettings(YXMLItem& item) {
        // Both values differ from what an empty item must give, so a Store that merely skipped
        // absent attributes would fail.
        settings.HighAccuracy = true;
        settings.PitchDetectionMode = 1;
        // Without the kWriting flag the store reads from the item into the settings.
        YXMLStore store{0, &item};
        settings.Store(store);
    }
    // Gives read-only access to the record, so a temporary ReadSettings can be queried in one
    // expression.
    const YPitchDetectionSettings* operator->() const { return &settings; }
    YPitchDetectionSettings settings;
};

} // namespace YPitchDetectionSettingsTestsDetail

using namespace YPitchDetectionSettingsTestsDetail;

// Values at their defaults are left out, apart from the accuracy and the mode. This keeps the item
// short, but the reader must then supply the same defaults.
TEST(YPitchDetectionSettingsTests, NewRecordWritesOnlyAccuracyAndMode) {
    YPitchDetectionSettings settings;
    YXMLItem item(YString("TunerSettings"));
    Write(settings, item);
    EXPECT_EQ(Keys(item), (std::vector<std::string>{"HighAccuracy", "PitchDetectionMode"}));
    EXPECT_EQ(YAttributeStore::Find(item, "PitchDetectionMode")->GetString().ToUtf8(), "Robust");

    settings.Note[7] = 69;
    settings.TunerEnabled = false;
    settings.HighAccuracy = false;
    YXMLItem changed(YString("TunerSettings"));
    Write(settings, changed);
    // HighAccuracy disappears once it is false, while the mode is written although it was not
    // changed. Note7 carries its array index in the key.
    EXPECT_EQ(Keys(changed), (std::vector<std::string>{"PitchDetectionMode", "Note7", "TunerEnabled"}));
    const ReadSettings back(changed);
    EXPECT_EQ(back->Note[7], 69);
    EXPECT_FALSE(back->TunerEnabled);
    // The key is absent from the item, so this false comes from how a missing HighAccuracy is
    // read.
    EXPECT_FALSE(back->HighAccuracy);
}

TEST(YPitchDetectionSettingsTests, EmptyItemReadsDefaultsWithAccuracyOff) {
    YXMLItem item(YString("TunerSettings"));
    const ReadSettings read(item);
    const YPitchDetectionSettings fresh;
    // Absence means false here, although a new record writes the key. A default-constructed record
    // and one read from an empty item therefore differ in this field.
    EXPECT_FALSE(read->HighAccuracy);
    EXPECT_TRUE(read->TunerEnabled);
    EXPECT_TRUE(read->PolyTunerEnabled);
    EXPECT_EQ(read->PitchDetectionMode, 0);
    EXPECT_EQ(read->BaseFrequency, 440.0);
    EXPECT_EQ(read->HarmonicCount, 4);
    for (int32_t i = 0; i < 8; i++) EXPECT_EQ(read->Note[i], fresh.Note[i]);
}

TEST(YPitchDetectionSettingsTests, ModeKeywordsAnyCase) {
    // Only the whole keyword matches, in any case. The prefix "Loudest", the empty text and the
    // digit "2" all fall back to mode 0.
    for (const auto& [text, mode] : std::vector<std::pair<const char*, int32_t>>{
             {"LOUDEST FREQUENCY", 2}, {"spectrum", 1}, {"Robust", 0}, {"Loudest", 0}, {"", 0}, {"2", 0}}) {
        YXMLItem item(YString("TunerSettings"));
        YAttributeStore::Set(item, "PitchDetectionMode", YAttributeStore::TextValue(YString::Static(text)));
        EXPECT_EQ(ReadSettings(item)->PitchDetectionMode, mode) << text;
    }
}

// Hostile presets: values the analysis cannot work with are clamped or take
// their defaults (an eight-slot harmonic table, the log of f / 0).
TEST(YPitchDetectionSettingsTests, ReadingClampsIntoTheWorkingRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        YVariant value;
        double expected;
        // A plain function pointer picks the field to compare. The lambdas below convert to it
        // because they capture nothing.
        double (*field)(const YPitchDetectionSettings&);
    };
    auto base = [](const YPitchDetectionSettings& s) { return s.BaseFrequency; };
    auto harmonics = [](const YPitchDetectionSettings& s) { return double(s.HarmonicCount); };
    auto note = [](const YPitchDetectionSettings& s) { return double(s.Note[3]); };
    auto stabilization = [](const YPitchDetectionSettings& s) { return s.Stabilization; };
    auto threshold = [](const YPitchDetectionSettings& s) { return s.LevelThreshold; };
    using YAttributeStore::IntValue;
    using YAttributeStore::RealValue;
    // Finite values outside the range go to the nearest limit, but NaN and infinity take the
    // default. BaseFrequency 1e9 reads as 480 and NaN as 440, and an infinite Stabilization
    // becomes 0.1, not an upper limit.
    for (const Case& test :
         std::vector<Case>{{"BaseFrequency", RealValue(0.0), 400.0, base},
                           {"BaseFrequency", RealValue(1e9), 480.0, base},
                           {"BaseFrequency", RealValue(nan), 440.0, base},
                           {"BaseFrequency", RealValue(432.0), 432.0, base},
                           {"HarmonicCount", IntValue(0), 2.0, harmonics},
                           {"HarmonicCount", IntValue(100), 8.0, harmonics},
                           {"HarmonicCount", IntValue(6), 6.0, harmonics},
                           {"Note3", IntValue(-50), -1.0, note},
                           {"Note3", IntValue(300), 127.0, note},
                           {"Stabilization", RealValue(-1.0), 0.0, stabilization},
                           {"Stabilization", RealValue(inf), 0.1, stabilization},
                           {"LevelThreshold", RealValue(nan), 0.0316227766016838, threshold}}) {
        YXMLItem item(YString("TunerSettings"));
        YAttributeStore::Set(item, test.key, test.value);
        EXPECT_EQ(test.field(ReadSettings(item).settings), test.expected) << test.key;
    }
    // 1 Hz <= MinFrequency < MaxFrequency, else both take their defaults.
    for (const auto& [low, high, readLow, readHigh] :
         std::vector<std::tuple<double, double, double, double>>{{50.0, 500.0, 50.0, 500.0},
                                                                 {0.0, 500.0, 20.0, 1000.0},
                                                                 {600.0, 500.0, 20.0, 1000.0},
                                                                 {nan, 500.0, 20.0, 500.0},
                                                                 {30.0, 30.0, 20.0, 1000.0}}) {
        // The two limits are checked as a pair, after a NaN has been replaced by its own default.
        // NaN with 500 becomes 20 with 500, which is valid, so the 500 survives. 30 with 30 fails
        // the strict comparison and both are replaced.
        YXMLItem item(YString("TunerSettings"));
        YAttributeStore::Set(item, "MinFrequency", RealValue(low));
        YAttributeStore::Set(item, "MaxFrequency", RealValue(high));
        const ReadSettings read(item);
        EXPECT_EQ(read->MinFrequency, readLow) << low << " " << high;
        EXPECT_EQ(read->MaxFrequency, readHigh) << low << " " << high;
    }
}
