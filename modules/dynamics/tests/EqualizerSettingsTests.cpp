/*
 * Checks how equaliser settings travel to and from XML, first for one band item and then for a
 * whole processor. Store and StoreSettings serve both directions, and the mode of the YXMLStore
 * passed in decides whether the element is filled or read. Most tests write an object or plant
 * attributes by hand, read them into another object and compare fields or whole trees. Between
 * them they fix which defaults are left out, what absent, unknown or non-finite values become, and
 * which ranges hold. The last test leaves XML aside and checks the order in which band parameters
 * are registered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "dsp/YAttributeStore.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"

namespace EqualizerSettingsTestsDetail {

using namespace YAttributeStore;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// Store has a single body for both directions, so a field added there is covered by this helper
// and by Read, which passes 0 instead of kWriting.
void Write(EqBandItem& item, YXMLItem& element) {
    YXMLStore store{YXMLStore::kWriting, &element};
    item.Store(store);
}

void Read(EqBandItem& item, YXMLItem& element) {
    YXMLStore store{0, &element};
    item.Store(store);
}

// The names come back in a sorted set, so comparisons don't depend on the order of writing.
// Sub-items are not entered; a test that needs theirs passes the sub-item itself.
std::set<std::string> AttributeNames(const YXMLItem& element) {
    std::set<std::string> names;
    for (YXMLAttribute* a = element.GetAttributes().GetFirst(); a; a = a->next)
        names.insert(YString(a->GetName().Text()).ToUtf8());
    return names;
}

// Sets the attribute without going through an item, so tests can plant NaN, infinities and
// out-of-range numbers for the reader to handle.
void PutReal(YXMLItem& element, const char* key, double value) {
    Set(element, key, RealValue(value));
}

void PutText(YXMLItem& element, const char* key, const char* text) {
    Set(element, key, TextValue(Text(text)));
}

// Every stored field of a band item off its default.
void MoveEverything(EqBandItem& item) {
    item.x = 3.25;
    item.y = -7.5;
    item.enabled = false;
    // This is the width on a 0 to 1 scale, not the filter Q that ends up in the file.
    item.q = 0.3;
    item.type = EqBandItem::kBandShelfOrderHO;
    item.Order = 7;
    item.harmonicsDepth = -0.4;
    item.harmonicsMaxCount = 9;
    item.harmonicsSemitones = 7.0;
    item.harmonicEnabled[4] = false;
    item.harmonicsLinear = true;
    item.L = false;
    item.R = false;
    item.Mute = true;
    EqBandDynamics& d = item.dynamics;
    d.Enabled = false;
    d.Depth = -12.0;
    d.Attack = 0.01;
    d.Release = 0.2;
    d.RMSLength = 0.05;
    d.PeakHold = 0.01;
    d.Threshold = 0.25;
    d.LevelGain = 6.0;
    d.LinkChannels = 0.5;
    d.DetectorDelay = 0.003;
    d.Transient = 0.7;
    d.Mode = EqBandDynamics::kEntireSpectrum;
    d.Shape = EqBandDynamics::kLogarithmic;
    d.InputMeasurement = true;
    d.SideChain = true;
    d.BandPassEnabled = true;
    // The side chain cut frequencies are log10 of Hz: 2.0 is 100 Hz and 3.5 is about 3162 Hz.
    d.HighPass = 2.0;
    d.HighPassQ = 0.5;
    d.LowPass = 3.5;
    d.LowPassQ = 0.6;
    d.GainShapeEnabled = true;
    d.GainShapeShift = 0.1;
    d.GainShapeScale = 2.0;
    d.GainShape.SetLine(0.2, 0.8);
    d.LinkGridEnabled = true;
    // The two mirrored cells get different values, so swapping row and column on the way through
    // the file would show.
    d.LinkGrid[0][1] = 0.25;
    d.LinkGrid[1][0] = 0.75;
    d.HarmonicsByFundamental = true;
}

TEST(EqBandItemTests, ANewItemWritesOnlyTheShape) {
    EqBandItem item;
    YXMLItem element(Text("point"));
    Write(item, element);
    // Fields at their default are left out, but the shape keyword is written even then.
    EXPECT_EQ(AttributeNames(element), std::set<std::string>{"Dynamics.Shape"});
    EXPECT_EQ(Find(element, "Dynamics.Shape")->GetString().ToUtf8(), "Squared");
    EXPECT_EQ(element.GetSubItemCount(), 0);
}

TEST(EqBandItemTests, QIsStoredAsTheFilterQ) {
    struct Case {
        double width;
        bool written;
        double q;
    };
    // The written Q is 20 - 19.95 * width^(1/4), so width 1 gives 0.05 and width 0 gives 20. The
    // default width writes nothing.
    for (const Case& c : {Case{kEqDefaultWidth, false, 0}, Case{1.0, true, 0.05}, Case{0.0, true, 20.0}}) {
        EqBandItem item;
        item.q = c.width;
        YXMLItem element(Text("point"));
        Write(item, element);
        const YVariant* q = Find(element, "q");
        ASSERT_EQ(q != nullptr, c.written) << c.width;
        if (q) {
            EXPECT_NEAR(q->GetDouble(), c.q, 1e-12) << c.width;
        }
    }
    // A Q of 20 + d reads like 20 - d; out of 0..1 holds to 1; NaN is the default.
    struct ReadCase {
        double q, width;
    };
    // Reading inverts this as ((20 - Q) / 19.95)^4. The even power drops the sign, so 25 gives the
    // width of 15, about 0.0039. For 0.01 the base is 19.99 / 19.95, just above 1, and the result
    // is held to 1.
    for (const ReadCase& c : {ReadCase{25.0, std::pow(5.0 / 19.95, 4)}, ReadCase{0.01, 1.0},
                              ReadCase{50.0, 1.0}, ReadCase{-kInf, 1.0}, ReadCase{kNaN, kEqDefaultWidth}}) {
        EqBandItem item;
        YXMLItem element(Text("point"));
        PutReal(element, "q", c.q);
        Read(item, element);
        EXPECT_NEAR(item.q, c.width, 1e-12) << c.q;
    }
}

TEST(EqBandItemTests, TypeKeywordsReadWithoutCase) {
    struct Case {
        const char* text;
        int32_t type;
    };
    for (const Case& c : {Case{"lowpass", EqBandItem::kLowPass}, Case{"AllPass", EqBandItem::kAllPass},
                          Case{"", EqBandItem::kPeak}, Case{"Bell", EqBandItem::kPeak}}) {
        EqBandItem item;
        // Starting from a notch shows that an empty or unknown keyword actively selects the peak
        // type, rather than leaving the old type in place.
        item.type = EqBandItem::kNotch;
        YXMLItem element(Text("point"));
        PutText(element, "type", c.text);
        Read(item, element);
        EXPECT_EQ(item.type, c.type) << c.text;
    }
}

TEST(EqBandItemTests, HarmonicSwitchesWriteOnlyWhatIsOffAndStayWithoutTheSubItem) {
    EqBandItem item;
    item.harmonicEnabled[3] = false;
    item.harmonicEnabled[7] = false;
    YXMLItem element(Text("point"));
    Write(item, element);
    YXMLItem* harmonics = element.FindSubItem(Text("Harmonics"));
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(AttributeNames(*harmonics), (std::set<std::string>{"Item3", "Item7"}));
    EXPECT_FALSE(Find(*harmonics, "Item3")->GetBool());

    // Without the sub-item the switches keep their values.
    EqBandItem other;
    other.harmonicEnabled[5] = false;
    YXMLItem bare(Text("point"));
    Read(other, bare);
    EXPECT_FALSE(other.harmonicEnabled[5]);
    Read(other, element);
    // Once the sub-item exists, a switch it doesn't list reads as on. Item5 is not in the element,
    // so the false set above is overwritten.
    EXPECT_TRUE(other.harmonicEnabled[5]);
    EXPECT_FALSE(other.harmonicEnabled[3]);
}

TEST(EqBandItemTests, EveryFieldRoundTripsExactly) {
    EqBandItem item;
    MoveEverything(item);
    YXMLItem written(Text("point"));
    Write(item, written);
    EqBandItem copy;
    Read(copy, written);
    YXMLItem rewritten(Text("point"));
    Write(copy, rewritten);
    // Comparing the two written trees covers each stored field at once. A field that Store skipped
    // in both directions would still pass, which is why some are also checked directly below.
    EXPECT_EQ(written.Compare(rewritten), 0);
    EXPECT_EQ(copy.x, 3.25);
    // Loading has to bring the copies of x and depth along with the fields themselves.
    EXPECT_EQ(copy.xCopy, 3.25);
    EXPECT_EQ(copy.depthCopy, -12.0);
    EXPECT_EQ(copy.Order, 7);
    EXPECT_EQ(copy.dynamics.Shape, EqBandDynamics::kLogarithmic);
    EXPECT_EQ(copy.dynamics.LinkGrid[1][0], 0.75f);
    EXPECT_EQ(copy.dynamics.GainShapeScale, 2.0);
    EXPECT_EQ(copy.dynamics.GainShape.GetPoint(0).y, 0.2);
}

TEST(EqBandItemTests, HostileValuesLoadInsideTheirRanges) {
    EqBandItem item;
    YXMLItem element(Text("point"));
    struct Case {
        const char* key;
        double value;
    };
    // Finite values beyond a range stop at its nearer end, while NaN falls back to a fixed value
    // for the field.
    for (const Case& c :
         {Case{"X", kNaN}, Case{"Y", kInf}, Case{"Order", 1e30}, Case{"Harmonics.Depth", kNaN},
          Case{"Harmonics.MaxCount", -1e12}, Case{"Harmonics.Semitones", 0.0}, Case{"Dynamics.Depth", 1e30},
          Case{"Dynamics.Attack", kNaN}, Case{"Dynamics.Release", 1e9}, Case{"Dynamics.RMSLength", -kInf},
          Case{"Dynamics.PeakHold", 1e30}, Case{"Dynamics.DetectorDelay", 1e30},
          Case{"Dynamics.LinkChannels", kNaN}, Case{"Dynamics.HighPass", 1e30},
          Case{"Dynamics.LowPassQ", kNaN}, Case{"Dynamics.GainShapeScale", kInf}})
        PutReal(element, c.key, c.value);
    Set(element, "Dynamics.GainShapeEnabled", BoolValue(true));
    Read(item, element);
    EXPECT_EQ(item.x, 0.0);
    // Infinity doesn't count as a very large number here: Y drops to 0, whereas the finite 1e30
    // given to Dynamics.Depth stops at 24.
    EXPECT_EQ(item.y, 0.0);
    // 1e30 doesn't fit an int32_t, and C++ leaves such a conversion undefined, so the limit has to
    // apply before the value becomes an integer.
    EXPECT_EQ(item.Order, EqBandItem::kMaxOrder);
    EXPECT_EQ(item.harmonicsDepth, 0.0);
    EXPECT_EQ(item.harmonicsMaxCount, 0);
    EXPECT_EQ(item.harmonicsSemitones, 1.0);
    const EqBandDynamics& d = item.dynamics;
    EXPECT_EQ(d.Depth, 24.0);
    EXPECT_EQ(d.Attack, 0.0);
    EXPECT_EQ(d.Release, 10.0);
    EXPECT_EQ(d.RMSLength, 0.002);
    EXPECT_EQ(d.PeakHold, 1.0);
    EXPECT_EQ(d.DetectorDelay, 1.0);
    EXPECT_EQ(d.LinkChannels, 1.0);
    // This is log10(20000), the 20 kHz upper end.
    EXPECT_EQ(d.HighPass, 4.301029995663981);
    EXPECT_EQ(d.LowPassQ, kEqDefaultWidth);
    EXPECT_EQ(d.GainShapeScale, 1.0);
}

TEST(EqBandDynamicsTests, ModeAndShapeTextsReadAsTheTablesSay) {
    struct Case {
        const char* key;
        const char* text;
        int32_t mode, shape;
    };
    // An absent shape and an unreadable one differ: the Mode rows carry no shape attribute and end
    // at 0, while an empty or unknown shape keyword ends at 1.
    for (const Case& c : {Case{"Dynamics.Shape", "logarithmic", 0, 2}, Case{"Dynamics.Shape", "", 0, 1},
                          Case{"Dynamics.Shape", "Cubic", 0, 1}, Case{"Dynamics.Mode", "", 0, 0},
                          Case{"Dynamics.Mode", "filtered", 1, 0}}) {
        EqBandItem item;
        YXMLItem element(Text("point"));
        PutText(element, c.key, c.text);
        Read(item, element);
        EXPECT_EQ(item.dynamics.Mode, c.mode) << c.key << " " << c.text;
        EXPECT_EQ(item.dynamics.Shape, c.shape) << c.key << " " << c.text;
    }
}

TEST(EqBandDynamicsTests, LinkGridWritesChangedCellsAndReadsAbsentOnesAsOne) {
    EqBandItem item;
    item.dynamics.LinkGridEnabled = true;
    item.dynamics.LinkGrid[1][0] = 0.5f;
    YXMLItem element(Text("point"));
    Write(item, element);
    // The cell name joins row and column, so [1][0] becomes LinkGrid10. Cells still at 1 are left
    // out.
    EXPECT_EQ(AttributeNames(element),
              (std::set<std::string>{"Dynamics.Shape", "Dynamics.LinkGridEnabled", "LinkGrid10"}));
    EXPECT_EQ(Find(element, "LinkGrid10")->GetDouble(), 0.5);

    EqBandItem other;
    // The cell starts away from 1 so that the load has to reset it; a reader that skipped absent
    // cells would leave 0.25 behind.
    other.dynamics.LinkGrid[0][1] = 0.25f;
    YXMLItem enabledOnly(Text("point"));
    Set(enabledOnly, "Dynamics.LinkGridEnabled", BoolValue(true));
    Read(other, enabledOnly);
    for (const std::vector<float>& row : other.dynamics.LinkGrid)
        for (float cell : row) EXPECT_EQ(cell, 1.0f);
}

TEST(EqBandDynamicsTests, SwitchedOffCurveAndGridSurviveASaveAndALoadResetsThem) {
    EqBandItem item;
    // Neither GainShapeEnabled nor LinkGridEnabled is switched on in this item, so the writer must
    // not make the curve or the grid depend on those flags.
    item.dynamics.GainShape.SetLine(0.3, 0.6);
    item.dynamics.GainShapeScale = 3.0;
    item.dynamics.LinkGrid[0][1] = 0.2f;
    YXMLItem element(Text("point"));
    Write(item, element);

    EqBandItem loaded;
    Read(loaded, element);
    EXPECT_FALSE(loaded.dynamics.GainShapeEnabled);
    EXPECT_EQ(loaded.dynamics.GainShapeScale, 3.0);
    EXPECT_EQ(loaded.dynamics.GainShape.GetPoint(1).y, 0.6);
    EXPECT_EQ(loaded.dynamics.LinkGrid[0][1], 0.2f);

    // A preset without them brings the defaults back instead of keeping the
    // previous preset's curve and grid.
    YXMLItem plain(Text("point"));
    // This reads into the item that already holds the first preset, because a fresh item would
    // show the defaults whether or not the load reset anything.
    Read(loaded, plain);
    EXPECT_EQ(loaded.dynamics.GainShapeScale, 1.0);
    EXPECT_EQ(loaded.dynamics.GainShape.GetPoint(1).y, 1.0);
    EXPECT_EQ(loaded.dynamics.LinkGrid[0][1], 1.0f);
}

TEST(EqBandDynamicsTests, GridsAboveTenChannelsKeepEveryCell) {
    EqBandItem item;
    item.dynamics.LinkGridEnabled = true;
    item.dynamics.ResizeLinkGrid(12);
    // Joined without a separator, [1][11] and [11][1] would both be named LinkGrid111 and one
    // would overwrite the other. The underscore keeps them apart.
    item.dynamics.LinkGrid[1][11] = 0.1f;
    item.dynamics.LinkGrid[11][1] = 0.9f;
    YXMLItem element(Text("point"));
    Write(item, element);
    EXPECT_NE(Find(element, "LinkGrid1_11"), nullptr);
    EXPECT_NE(Find(element, "LinkGrid11_1"), nullptr);

    EqBandItem loaded;
    // The grid is sized before reading so that row 11 and column 11 exist when the cells are
    // loaded and checked.
    loaded.dynamics.ResizeLinkGrid(12);
    Read(loaded, element);
    EXPECT_EQ(loaded.dynamics.LinkGrid[1][11], 0.1f);
    EXPECT_EQ(loaded.dynamics.LinkGrid[11][1], 0.9f);

    // A grid written joined by an older save still reads.
    YXMLItem joined(Text("point"));
    Set(joined, "Dynamics.LinkGridEnabled", BoolValue(true));
    PutReal(joined, "LinkGrid23", 0.4);
    Read(loaded, joined);
    EXPECT_EQ(loaded.dynamics.LinkGrid[2][3], 0.4f);
}

// An equaliser with the engine's five bands and its cut filter parameters.
class Equaliser {
public:
    // Unlike a processor about to run, this one gets no Prepare call: storing settings needs the
    // band list and the four parameter pointers, not channels or a sample rate.
    Equaliser() {
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        eq.highPassFrequency = &highPass;
        eq.highPassType = &highPassType;
        eq.lowPassFrequency = &lowPass;
        eq.lowPassType = &lowPassType;
        highPassType.Member().SetItems(&highNames, EqualizerProcessor::kSlopeCount);
        lowPassType.Member().SetItems(&lowNames, EqualizerProcessor::kSlopeCount);
    }

    void Save(YXMLItem& tree) {
        YXMLStore store{YXMLStore::kWriting, &tree};
        eq.StoreSettings(store);
    }
    void Load(YXMLItem& tree) {
        YXMLStore store{0, &tree};
        eq.StoreSettings(store);
    }

    EqualizerProcessor eq;
    YRangedParameter highPass{YValueCell<double>(kEqMinFrequencyLog), kEqMinFrequencyLog, kEqMaxFrequencyLog};
    YRangedParameter lowPass{YValueCell<double>(kEqMaxFrequencyLog), kEqMinFrequencyLog, kEqMaxFrequencyLog};
    YChoiceParameter highPassType{YValueCell<int32_t>(2)};
    YChoiceParameter lowPassType{YValueCell<int32_t>(2)};

private:
    // The lists are static, so the pointers outlive each fixture. Both are refilled with the same
    // names on every call, whichever one is returned.
    static const char* const* Names(bool high) {
        static const char* highList[EqualizerProcessor::kSlopeCount];
        static const char* lowList[EqualizerProcessor::kSlopeCount];
        for (int32_t i = 0; i < EqualizerProcessor::kSlopeCount; i++) {
            highList[i] = EqualizerProcessor::HighPassSlopeName(i);
            lowList[i] = EqualizerProcessor::LowPassSlopeName(i);
        }
        return high ? highList : lowList;
    }
    // Declared last but still ready in the constructor body, since member initialisers run before
    // it.
    const char* const* highNames = Names(true);
    const char* const* lowNames = Names(false);
};

TEST(EqualizerSettingsTests, TheDefaultLayoutSpreadsFiveBandsAndEnablesTheMiddleOne) {
    Equaliser e;
    ASSERT_EQ(e.eq.BandItemCount(), 5);
    for (int32_t k = 0; k < 5; k++) {
        // The bands sit at equal steps on a log scale, splitting 20 Hz to 20 kHz into six parts:
        // about 63, 200, 632, 2000 and 6325 Hz.
        EXPECT_NEAR(std::pow(10.0, e.eq.Band(k).x), 20.0 * std::pow(1000.0, (k + 1) / 6.0), 1e-9) << k;
        EXPECT_EQ(e.eq.Band(k).enabled, k == 2) << k;
        EXPECT_EQ(e.eq.Band(k).xCopy, e.eq.Band(k).x) << k;
    }
    EXPECT_EQ(e.eq.Band(0).type, EqBandItem::kLowShelfHO);
    EXPECT_EQ(e.eq.Band(4).type, EqBandItem::kHighShelfHO);

    // Without a "Graph" every band keeps its place, switched off.
    YXMLItem empty(Text("Eq"));
    e.Load(empty);
    for (int32_t k = 0; k < 5; k++) EXPECT_FALSE(e.eq.Band(k).enabled) << k;
    EXPECT_NEAR(e.eq.Band(3).x, std::log10(2000.0), 1e-12);
}

TEST(EqualizerSettingsTests, PointsRoundTripAndMissingOnesAreSwitchedOff) {
    Equaliser e;
    for (int32_t k = 0; k < 5; k++) MoveEverything(e.eq.Band(k));
    // MoveEverything leaves each band off and alike, so one enabled band shows that the flag
    // returns to the right place.
    e.eq.Band(1).enabled = true;
    e.eq.listenState.autoListen = true;
    e.highPass.Member().SetValue(2.0);
    e.highPassType.Member().SelectStep(0);
    YXMLItem written(Text("Eq"));
    e.Save(written);

    Equaliser loaded;
    loaded.Load(written);
    YXMLItem rewritten(Text("Eq"));
    loaded.Save(rewritten);
    EXPECT_EQ(written.Compare(rewritten), 0);
    EXPECT_TRUE(loaded.eq.Band(1).enabled);
    EXPECT_TRUE(loaded.eq.listenState.autoListen);
    EXPECT_EQ(loaded.highPass.GetValue(), 2.0);
    EXPECT_EQ(loaded.highPassType.GetIndex(), 0);

    // Three points fill bands 1 to 3; 4 and 5 stay at their default places, off.
    YXMLItem* graph = written.FindSubItem(Text("Graph"));
    ASSERT_NE(graph, nullptr);
    // Points are matched to bands by position, so they are removed from the tail. The list is
    // walked again each time because Delete takes away the item just found; five points become
    // three.
    while (graph->GetSubItemCount() > 3) {
        YXMLItem* last = graph->GetFirstSubItem();
        while (last->GetNext()) last = last->GetNext();
        last->Delete();
    }
    Equaliser partial;
    partial.Load(written);
    EXPECT_EQ(partial.eq.Band(2).x, 3.25);
    EXPECT_FALSE(partial.eq.Band(3).enabled);
    // The saved fifth band was at 3.25, so finding about 6325 Hz here shows that the place comes
    // from the default layout and not from the file.
    EXPECT_NEAR(partial.eq.Band(4).x, std::log10(20.0 * std::pow(1000.0, 5.0 / 6.0)), 1e-12);
}

TEST(EqualizerSettingsTests, WritingReplacesEverySubItemOfTheGraph) {
    Equaliser e;
    YXMLItem tree(Text("Eq"));
    // The reference is used again after Save, so saving has to empty and refill this same Graph
    // item instead of putting a new one in its place.
    YXMLItem& graph = tree.GetOrAddSubItem(Text("Graph"));
    graph.AddSubItem(Text("stranger"));
    e.Save(tree);
    EXPECT_EQ(graph.FindSubItem(Text("stranger")), nullptr);
    EXPECT_EQ(graph.GetSubItemCount(), 5);
}

TEST(EqualizerSettingsTests, LoadedPointsAndCutFiltersAreHeldToTheGraphRanges) {
    Equaliser e;
    YXMLItem tree(Text("Eq"));
    YXMLItem& graph = tree.GetOrAddSubItem(Text("Graph"));
    // An X of 5.0 means 100 kHz and has to come down to the top of the graph; a Y of -40 has to
    // stop at -24.
    const double values[][2] = {{5.0, -40.0}, {kNaN, kInf}, {-kInf, 1e30}};
    for (const auto& v : values) {
        YXMLItem& point = graph.AddSubItem(Text("point"));
        PutReal(point, "X", v[0]);
        PutReal(point, "Y", v[1]);
    }
    PutReal(tree, "HighPassF", 1e30);
    PutReal(tree, "LowPassF", kNaN);
    e.Load(tree);
    EXPECT_EQ(e.eq.Band(0).x, kEqMaxFrequencyLog);
    EXPECT_EQ(e.eq.Band(0).y, -24.0);
    EXPECT_EQ(e.eq.Band(0).xCopy, kEqMaxFrequencyLog);
    // Two steps meet here: a band item reads a NaN X as 0, which is 1 Hz on the log scale, and the
    // graph range then lifts it to the minimum.
    EXPECT_EQ(e.eq.Band(1).x, kEqMinFrequencyLog);
    EXPECT_EQ(e.eq.Band(1).y, 0.0);
    EXPECT_EQ(e.eq.Band(2).y, 24.0);
    EXPECT_EQ(e.highPass.GetValue(), kEqMaxFrequencyLog);
    // NaN gives the low-pass its default, which is also the top of the range, so the result
    // matches the clamped high-pass above for another reason.
    EXPECT_EQ(e.lowPass.GetValue(), kEqMaxFrequencyLog);
}

TEST(EqualizerSettingsTests, SlopeKeywordsAreAlwaysWrittenAndReadWithoutCase) {
    Equaliser e;
    YXMLItem tree(Text("Eq"));
    e.Save(tree);
    // 20 Hz and 20 kHz are the defaults: no frequency; the slopes always.
    EXPECT_EQ(Find(tree, "HighPassF"), nullptr);
    EXPECT_EQ(Find(tree, "LowPassF"), nullptr);
    EXPECT_EQ(Find(tree, "HighPassType")->GetString().ToUtf8(), "HP 12");
    EXPECT_EQ(Find(tree, "LowPassType")->GetString().ToUtf8(), "LP 12");
    struct Case {
        const char* text;
        int32_t index;
    };
    for (const Case& c : {Case{"hp 24", 3}, Case{"HP 7", 2}, Case{"", 2}, Case{"Off", 0}}) {
        // Index 9 is none of the expected results, so a load that left the slope alone would fail
        // in each case.
        e.highPassType.Member().SelectStep(9);
        PutText(tree, "HighPassType", c.text);
        e.Load(tree);
        EXPECT_EQ(e.highPassType.GetIndex(), c.index) << c.text;
    }
    tree.RemoveAttribute(Key("HighPassType"));
    e.highPassType.Member().SelectStep(5);
    e.Load(tree);
    // With no attribute at all the current slope stays, unlike an empty or unknown keyword, which
    // selects index 2.
    EXPECT_EQ(e.highPassType.GetIndex(), 5);
}

// Collects what a registration adds.
class Registry : public YParameterRegistry {
public:
    void AddParameter(YAutomatable& parameter, const YString& groupName) override {
        entries.push_back({&parameter, groupName.ToUtf8()});
    }
    // Entries stay in order of registration, which the test indexes into. The pointers are
    // borrowed from the band groups and must not outlive them.
    std::vector<std::pair<YAutomatable*, std::string>> entries;
};

TEST(EqualizerSettingsTests, RegistrationAddsEveryBandGroupInOrder) {
    Equaliser e;
    EqBandParameterSet& set = e.eq.bandParameters;
    set.name = Text("Eq");
    for (int32_t b = 0; b < 5; b++) set.groups.push_back(std::make_unique<EqBandParameters>());
    // The constructor built the band list before any group existed, so it has to run again to tie
    // each group to its band item.
    e.eq.UpdateBandList(false);
    for (int32_t b = 0; b < 5; b++) EXPECT_EQ(set.groups[size_t(b)]->item, &e.eq.Band(b)) << b;
    Registry registry;
    set.RegisterParameters(registry);
    // Five bands with 17 parameters each. Band b starts at 17 * b, so band 1 starts at 17 and the
    // last entry is 4 * 17 + 16 = 84.
    ASSERT_EQ(registry.entries.size(), 85u);
    EXPECT_EQ(registry.entries[0].first, set.groups[0]->enable.get());
    EXPECT_EQ(registry.entries[0].second, "Eq - EQ 1");
    EXPECT_EQ(registry.entries[16].first, set.groups[0]->transient.get());
    EXPECT_EQ(registry.entries[17].first, set.groups[1]->enable.get());
    EXPECT_EQ(registry.entries[84].first, set.groups[4]->transient.get());
    EXPECT_EQ(registry.entries[84].second, "Eq - EQ 5");
}

} // namespace EqualizerSettingsTestsDetail
