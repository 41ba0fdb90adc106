/*
 * Saves and loads a harmonics band through an XML item and checks what is written, what is
 * restored and how bad values are held to range. Write and Read wrap the same Store method with
 * opposite flags, and the other helpers plant attributes as text or as numbers. Values equal to
 * the defaults are left out of the item, so loading has to supply defaults for absent attributes.
 * The harmonic switches differ: without their sub-item they keep their current state.
 */
#include "dsp/YHarmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YExpectThrows.h"

namespace YHarmonicsTestsDetail {

YHashedString Key(const char* name) {
    YHashedString key;
    key.Assign(YString::Static(name));
    return key;
}

void Write(YHarmonics& band, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    band.Store(store);
}

void Read(YHarmonics& band, YXMLItem& item) {
    YXMLStore store{0, &item};
    band.Store(store);
}

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::Static(text));
    item.SetAttribute(Key(key), v);
}

// Stores the number itself, so a NaN reaches the loader as a real NaN and not as text to parse.
void SetReal(YXMLItem& item, const char* key, double number) {
    YVariant v;
    v.SetDouble(number);
    item.SetAttribute(Key(key), v);
}

} // namespace YHarmonicsTestsDetail

TEST(YHarmonicsTests, DefaultBandWritesNothing) {
    using namespace YHarmonicsTestsDetail;
    YHarmonics band;
    YXMLItem item(YString("point"));
    Write(band, item);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetSubItemCount(), 0);
    // Within 1e-5 of 1/sqrt(2) the Q is not written; just beyond it is.
    band.width = EqQToWidth(0.70711);
    Write(band, item);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    // 1/sqrt(2) is about 0.7071068. The value above is about 3e-6 away from it, this one about
    // 9e-5.
    band.width = EqQToWidth(0.7072);
    Write(band, item);
    EXPECT_TRUE(item.HasAttribute(Key("q")));
}

TEST(YHarmonicsTests, EveryFieldRoundTrips) {
    using namespace YHarmonicsTestsDetail;
    YHarmonics band;
    band.x = 3.1;
    band.y = -7.25;
    band.enabled = false;
    band.width = 0.3;
    // Type, order, depth, count and semitones differ from the load defaults 0, 0, 0, 16 and 12, so
    // a field lost on the way would show.
    band.type = 9;
    band.order = 4;
    band.harmonicsDepth = -0.5;
    band.harmonicsMaxCount = 3;
    band.harmonicsSemitones = 7.5;
    band.harmonicsLinear = true;
    band.left = false;
    band.right = false;
    band.mute = true;
    band.harmonicEnabled[3] = false;
    band.harmonicEnabled[15] = false;
    YXMLItem item(YString("point"));
    Write(band, item);
    YHarmonics back;
    Read(back, item);
    EXPECT_EQ(back.x, band.x);
    EXPECT_EQ(back.y, band.y);
    EXPECT_FALSE(back.enabled);
    // The item holds a Q and not the width, so the value goes through two conversions and may
    // differ by rounding.
    EXPECT_NEAR(back.width, band.width, 1e-12);
    EXPECT_EQ(back.type, 9);
    EXPECT_EQ(back.order, 4);
    EXPECT_EQ(back.harmonicsDepth, -0.5);
    EXPECT_EQ(back.harmonicsMaxCount, 3);
    EXPECT_EQ(back.harmonicsSemitones, 7.5);
    EXPECT_TRUE(back.harmonicsLinear);
    EXPECT_FALSE(back.left);
    EXPECT_FALSE(back.right);
    EXPECT_TRUE(back.mute);
    EXPECT_EQ(back.harmonicEnabled, band.harmonicEnabled);
    // The filters read the loaded values at once.
    EXPECT_EQ(back.appliedX, 3.1);
    EXPECT_EQ(back.appliedY, -7.25);
    EXPECT_NEAR(back.appliedWidth, band.width, 1e-12);
}

// Hand-edited or damaged values come back inside the ranges the filters
// can use.
TEST(YHarmonicsTests, ReadValuesAreHeldToTheirRanges) {
    using namespace YHarmonicsTestsDetail;
    struct Case {
        const char* key;
        const char* text;
        double width;
        int32_t type, order, maxCount;
        double depth, semitones, x;
    };
    const double w = kEqDefaultWidth;
    // Finite numbers stop at the nearest limit: order 99 becomes 15, a count of 40 becomes 16,
    // semitones of 0 become 1. Values that are not finite take the default instead, so a depth of
    // 1e30 gives 1 but "inf" gives 0. A high Q means a narrow band: 20 and above give width 0,
    // while 0.05 and below, zero and negatives included, give width 1. Type names that the loader
    // does not accept give type 0.
    for (const Case& c : {
             Case{"q", "20", 0, 0, 0, 16, 0, 12, 0},
             Case{"q", "40", 0, 0, 0, 16, 0, 12, 0},
             Case{"q", "0.05", 1, 0, 0, 16, 0, 12, 0},
             Case{"q", "0", 1, 0, 0, 16, 0, 12, 0},
             Case{"q", "-3", 1, 0, 0, 16, 0, 12, 0},
             Case{"q", nullptr, w, 0, 0, 16, 0, 12, 0},
             Case{"type", "notch", w, 9, 0, 16, 0, 12, 0},
             Case{"type", "AllPass", w, 0, 0, 16, 0, 12, 0},
             Case{"type", "", w, 0, 0, 16, 0, 12, 0},
             Case{"Order", "99", w, 0, 15, 16, 0, 12, 0},
             Case{"Order", "-4", w, 0, 0, 16, 0, 12, 0},
             Case{"Harmonics.MaxCount", "40", w, 0, 0, 16, 0, 12, 0},
             Case{"Harmonics.MaxCount", "-1", w, 0, 0, 0, 0, 12, 0},
             Case{"Harmonics.Depth", "1e30", w, 0, 0, 16, 1, 12, 0},
             Case{"Harmonics.Depth", "inf", w, 0, 0, 16, 0, 12, 0},
             Case{"Harmonics.Semitones", "0", w, 0, 0, 16, 0, 1, 0},
             Case{"Harmonics.Semitones", nullptr, w, 0, 0, 16, 0, 12, 0},
             Case{"X", nullptr, w, 0, 0, 16, 0, 12, 0},
         }) {
        // A null text stands for a stored NaN.
        YXMLItem item(YString("point"));
        if (c.text)
            SetText(item, c.key, c.text);
        else
            SetReal(item, c.key, std::numeric_limits<double>::quiet_NaN());
        YHarmonics band;
        // Loading must replace this 2 with 0, both for a NaN and in the cases that store no X at
        // all.
        band.x = 2;
        Read(band, item);
        // A null text cannot be made into a std::string, so it gets a label of its own.
        const std::string label = std::string(c.key) + "=" + (c.text ? c.text : "NaN");
        // The whole set of fields is compared in each case, so one bad attribute must not disturb
        // the others.
        EXPECT_NEAR(band.width, c.width, 1e-12) << label;
        EXPECT_EQ(band.type, c.type) << label;
        EXPECT_EQ(band.order, c.order) << label;
        EXPECT_EQ(band.harmonicsMaxCount, c.maxCount) << label;
        EXPECT_EQ(band.harmonicsDepth, c.depth) << label;
        EXPECT_EQ(band.harmonicsSemitones, c.semitones) << label;
        EXPECT_EQ(band.x, c.x) << label;
    }
}

TEST(YHarmonicsTests, HarmonicSwitchesReadFromAttributesOrSubItems) {
    using namespace YHarmonicsTestsDetail;
    YHarmonics band;
    band.harmonicEnabled[3] = false;
    YXMLItem item(YString("point"));
    Write(band, item);
    YXMLItem* harmonics = item.FindSubItem(YString("Harmonics"));
    // The pointer is used right below, so a null has to end the test here.
    ASSERT_NE(harmonics, nullptr);
    // Switches that are on are not written, which leaves one attribute, named after the index of
    // the harmonic.
    EXPECT_EQ(harmonics->GetAttributeCount(), 1);
    EXPECT_TRUE(harmonics->HasAttribute(Key("Item3")));

    struct Case {
        const char* text;
        bool on;
    };
    // An empty text or "0" means off, and other texts such as "yes" mean on, so the text need not
    // be a number.
    for (const Case& c : {Case{"0", false}, Case{"", false}, Case{"1", true}, Case{"yes", true}}) {
        YXMLItem point(YString("point"));
        SetText(point.GetOrAddSubItem(YString("Harmonics")), "Item3", c.text);
        YHarmonics read;
        Read(read, point);
        EXPECT_EQ(read.harmonicEnabled[3], c.on) << c.text;
        // Harmonic 2 has no entry in the item and stays on.
        EXPECT_TRUE(read.harmonicEnabled[2]);
    }
    YXMLItem point(YString("point"));
    // The second accepted form is a sub-item named after the harmonic, with the switch in its
    // "value" attribute.
    SetText(point.GetOrAddSubItem(YString("Harmonics")).AddSubItem(YString("Item3")), "value", "0");
    YHarmonics read;
    Read(read, point);
    EXPECT_FALSE(read.harmonicEnabled[3]);
    // A sub-item without its value is a damaged document.
    YXMLItem broken(YString("point"));
    broken.GetOrAddSubItem(YString("Harmonics")).AddSubItem(YString("Item1"));
    ExpectThrows([&] { Read(read, broken); }, "Could not find required attribute (value).");

    // Without a "Harmonics" item the switches keep what they were.
    YHarmonics kept;
    // Harmonics are on in a new band, so a switch set to off shows whether loading fell back to
    // the default.
    kept.harmonicEnabled[5] = false;
    YXMLItem empty(YString("point"));
    Read(kept, empty);
    EXPECT_FALSE(kept.harmonicEnabled[5]);
}
