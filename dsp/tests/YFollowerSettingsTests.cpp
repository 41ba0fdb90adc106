/*
 * Checks how envelope-follower settings are stored as attributes of an XML item and read back. One
 * Store method serves both directions, chosen by the flag in the store object, and the helpers
 * wrap each direction. The tests cover omitted defaults, exact round trips, mode names and the
 * limits put on stored times. SampleRate is not part of the stored data.
 */
#include "dsp/YFollowerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YFollowerSettingsTestsDetail {

void Write(YFollowerSettings& s, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    s.Store(store);
}

// Several fields are preset before reading, so a field that Store skipped would keep its preset
// and fail the comparison. SampleRate is preset for the opposite reason: it has to survive the
// read.
YFollowerSettings Read(YXMLItem& item) {
    YFollowerSettings s;
    s.SampleRate = 48000;
    s.Attack = 12345; // every field must be read, none left over
    s.TrueRMS = false;
    s.ReleaseMode = 0;
    YXMLStore store{0, &item};
    s.Store(store);
    return s;
}

// Doubles are compared exactly, since storing must not lose a digit. SampleRate is left out
// because it isn't stored.
void ExpectSame(const YFollowerSettings& a, const YFollowerSettings& b) {
    EXPECT_EQ(a.Attack, b.Attack);
    EXPECT_EQ(a.Release, b.Release);
    EXPECT_EQ(a.ReleaseMin, b.ReleaseMin);
    EXPECT_EQ(a.AutoReleaseSpeed, b.AutoReleaseSpeed);
    EXPECT_EQ(a.Threshold, b.Threshold);
    EXPECT_EQ(a.RMSLength, b.RMSLength);
    EXPECT_EQ(a.PeakHold, b.PeakHold);
    EXPECT_EQ(a.TrueRMS, b.TrueRMS);
    EXPECT_EQ(a.TrueHold, b.TrueHold);
    EXPECT_EQ(a.LimitLevel, b.LimitLevel);
    EXPECT_EQ(a.ReleaseTimeMode, b.ReleaseTimeMode);
    EXPECT_EQ(a.AttackMode, b.AttackMode);
    EXPECT_EQ(a.ReleaseMode, b.ReleaseMode);
}

// Puts a mode name into the item as text, which lets a test use spellings that Write wouldn't
// produce.
void SetModeText(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(YString::ConstructAnsi(text));
    item.SetAttribute(YHashedString(key), value);
}

} // namespace YFollowerSettingsTestsDetail

TEST(YFollowerSettingsTests, DefaultsWriteOnlyTrueHoldAndAnEmptyItemReadsTheDefaults) {
    using namespace YFollowerSettingsTestsDetail;
    YFollowerSettings defaults;
    defaults.SetDefaults();
    YXMLItem item(YString("Follower"));
    Write(defaults, item);
    // Fields at their default are left out. TrueHold is the exception: a missing key reads as
    // false, so its true has to be written or it would be lost.
    EXPECT_EQ(item.GetAttributeCount(), 1);
    EXPECT_TRUE(item.HasAttribute(YHashedString("TrueHold")));

    YXMLItem empty(YString("Follower"));
    YFollowerSettings read = Read(empty);
    EXPECT_EQ(read.SampleRate, 48000); // not stored, untouched
    defaults.TrueHold = false;         // a missing key reads false
    ExpectSame(read, defaults);
}

TEST(YFollowerSettingsTests, EveryFieldRoundTripsExactly) {
    using namespace YFollowerSettingsTestsDetail;
    YFollowerSettings changed;
    changed.Attack = 0.0123456789;
    // One third has no finite decimal or binary form, so it only survives if every stored digit
    // counts.
    changed.Release = 1.0 / 3;
    changed.ReleaseMin = 0.002;
    changed.AutoReleaseSpeed = 0.75;
    changed.Threshold = 0.05;
    changed.RMSLength = 0.01;
    changed.PeakHold = 0.004;
    changed.TrueRMS = false;
    changed.TrueHold = false;
    changed.LimitLevel = true;
    changed.ReleaseTimeMode = YFollowerSettings::kOpto;
    changed.AttackMode = YFollowerSettings::kCustomLogarithmic;
    changed.ReleaseMode = YFollowerSettings::kSlowest;
    // The second set covers TrueHold as true and another release mode; its remaining fields keep
    // the values of a new object.
    YFollowerSettings withHold;
    withHold.TrueHold = true;
    withHold.ReleaseTimeMode = YFollowerSettings::kAutomaticFast;
    for (YFollowerSettings* s : {&changed, &withHold}) {
        YXMLItem item(YString("Follower"));
        Write(*s, item);
        ExpectSame(Read(item), *s);
    }
    // Within 1e-10 of the default is the default: not written, read back exactly.
    YFollowerSettings nearly;
    // The offset of 5e-11 lies inside the 1e-10 tolerance, so the attribute is omitted and the
    // read gives 0.001 without the offset.
    nearly.Attack = 0.001 + 5e-11;
    YXMLItem item(YString("Follower"));
    Write(nearly, item);
    EXPECT_FALSE(item.HasAttribute(YHashedString("Attack")));
    EXPECT_EQ(Read(item).Attack, 0.001);
}

TEST(YFollowerSettingsTests, ModeTextsReadWithoutRegardToCase) {
    using namespace YFollowerSettingsTestsDetail;
    struct Case {
        const char* key;
        const char* text;
        int32_t expected;
    };
    // A name that matches no mode doesn't fail the read: "nonsense" gives attack mode 3.
    for (const Case& c : {Case{"ReleaseTimeMode", "AUTOMATIC FAST", 2}, Case{"ReleaseTimeMode", "Fastest", 0},
                          Case{"ReleaseTimeMode", "manual", 0}, Case{"ReleaseTimeMode", "opto", 5},
                          Case{"AttackMode", "nonsense", 3}, Case{"AttackMode", "custom (LOGARITHMIC)", 7},
                          Case{"AttackMode", "", 3}, Case{"ReleaseMode", "slowest", 0}}) {
        YXMLItem item(YString("Follower"));
        SetModeText(item, c.key, c.text);
        const YFollowerSettings read = Read(item);
        // The key under test decides which field to look at; the other modes are not checked.
        const int32_t value = std::string(c.key) == "ReleaseTimeMode" ? read.ReleaseTimeMode
                              : std::string(c.key) == "AttackMode"    ? read.AttackMode
                                                                      : read.ReleaseMode;
        EXPECT_EQ(value, c.expected) << c.key << " " << c.text;
    }
}

// Times read from a file are held to a finite range: no negative times and
// no window that would take gigabytes.
TEST(YFollowerSettingsTests, ReadTimesAreHeldToTheirRanges) {
    using namespace YFollowerSettingsTestsDetail;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        double stored;
        double expected;
    };
    // Finite values are clamped to the nearest limit: a PeakHold of 3600 becomes 1 and -3 becomes
    // 0. NaN and positive infinity are replaced rather than clamped, so an infinite Release reads
    // as 0.01 and not as kLongestTime, and a NaN Attack reads as 0.001.
    for (const Case& c :
         {Case{"RMSLength", 1e9, YFollowerSettings::kLongestWindow}, Case{"PeakHold", 3600, 1},
          Case{"PeakHold", -3, 0}, Case{"Attack", std::nan(""), 0.001}, Case{"Release", inf, 0.01},
          Case{"Release", 1e6, YFollowerSettings::kLongestTime}, Case{"ReleaseMin", -inf, 0},
          Case{"Threshold", std::nan(""), 0.3}}) {
        YXMLItem item(YString("Follower"));
        YVariant value;
        value.SetDouble(c.stored);
        item.SetAttribute(YHashedString(c.key), value);
        const YFollowerSettings read = Read(item);
        // Threshold is the fallthrough, so a case with a new key needs its own branch here.
        const double got = std::string(c.key) == "RMSLength"    ? read.RMSLength
                           : std::string(c.key) == "PeakHold"   ? read.PeakHold
                           : std::string(c.key) == "Attack"     ? read.Attack
                           : std::string(c.key) == "Release"    ? read.Release
                           : std::string(c.key) == "ReleaseMin" ? read.ReleaseMin
                                                                : read.Threshold;
        // Exact comparison works because each expected value is a limit or a replacement, not a
        // computed result.
        EXPECT_EQ(got, c.expected) << c.key << " " << c.stored;
    }
}
