/*
 * Checks the plug-in base and its transport without a host adapter around them. A minimal concrete
 * plug-in fills in the required overrides and counts rebuilds, and small real parameters are set
 * up with it as their owner, so storing and reading back can be followed through the attribute
 * names in an XML item. The transport tests drive a transport of their own in a fixed order:
 * restart at a rate, give the last block's length, update once per block, then read the info.
 * Expected bar starts are worked out separately with fmod, not taken from the transport.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YPluginTransport.h"

namespace YAudioPluginBaseTestsDetail {

// The rebuild override only counts its calls, so a test can tell whether an event handler got as
// far as rebuilding.
struct Plugin : YAudioPluginBase {
    void SendAllAutomationToHost() override {}
    void ApplyPendingEditorSize() override {}
    // Writes the rate straight into the configuration, past any range check, so that a set-up at
    // rate 0 can be tested too.
    void SetProcessingRate(double rate) { configuration.processingSampleRate = rate; }
    void RebuildParameters() override { ++rebuilds; }
    int rebuilds = 0;
};

// A parameter whose range is 0 to 1, so its plain and its normalized value are the same number.
// The tests declare it after its plug-in, so it is destroyed before the owner it points to.
struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name, double value)
        : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetNormalizedChecked(value);
    }
};

// Stored parameters carry a '#' before their name: "Level" is looked up as "#Level", while a bare
// "#" is the marker.
YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::ConstructAnsi(name));
}

TEST(YAudioPluginBaseTests, BusNamesFollowTheBusCounts) {
    struct Case {
        int32_t inputs, outputs, index;
        const char* input;
        const char* output;
    };
    // A single bus has no number, two outputs are "Out 1" and "Out 2", and the second of exactly
    // two inputs is the side chain. An index past the count falls back to the plain name: input 2
    // of two gives "In", output 2 of none gives "Out".
    for (const Case& c :
         {Case{2, 1, 0, "In", "Out"}, Case{2, 1, 1, "Sidechain", "Out"}, Case{2, 1, 2, "In", "Out"},
          Case{1, 2, 0, "In", "Out 1"}, Case{1, 2, 1, "In", "Out 2"}, Case{3, 0, 2, "In 3", "Out"}}) {
        Plugin plugin;
        plugin.GetConfiguration().inputBusCount = c.inputs;
        plugin.GetConfiguration().outputBusCount = c.outputs;
        EXPECT_EQ(plugin.GetInputName(c.index).ToUtf8(), c.input) << c.inputs << " " << c.index;
        EXPECT_EQ(plugin.GetOutputName(c.index).ToUtf8(), c.output) << c.outputs << " " << c.index;
    }
}

TEST(YAudioPluginBaseTests, SetupResetsTheTransportAndTheMeterFall) {
    // Rate 0 stands for a plug-in set up before it has a rate. The meter fall must then be 0; at
    // 48000 it is exp(-1/48000), about 0.999979 per sample.
    for (double rate : {0.0, 48000.0}) {
        Plugin plugin;
        plugin.SetProcessingRate(rate);
        plugin.Setup_Locked();
        // A tempo or position of -1 means not known, so a restarted transport claims neither,
        // while the numerator still gets a usable 4.
        EXPECT_EQ(plugin.GetTransport().GetInfo().tempo, -1);
        EXPECT_EQ(plugin.GetTransport().GetInfo().samplePosition, -1);
        EXPECT_EQ(plugin.GetTransport().GetInfo().numerator, 4);
        EXPECT_EQ(plugin.GetBlockGain().GetMeterFallExponential(), rate > 0 ? std::exp(-1.0 / rate) : 0.0)
            << rate;
        // The flags are a bit mask; only this bit is tested, as the set-up may raise others.
        EXPECT_TRUE(plugin.GetModifiedFlags() & YParameterOwner::ModifiedFlags::kSettingsChanged);
    }
}

TEST(YAudioPluginBaseTests, AHostileHostTransportLeavesTheOwnTransportFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double tempo, position;
    };
    // Besides infinity and NaN there are finite values that overflow on the way: 1e308 times a
    // block of 512 is beyond a double, and 9.3e18 lies just above 2^63, about 9.22e18, so it does
    // not fit a 64-bit integer.
    for (const Case& c : {Case{inf, -1}, Case{nan, -1}, Case{1e308, -1}, Case{120, inf}, Case{120, nan},
                          Case{120, 1e300}, Case{120, 9.3e18}}) {
        YPluginTransport transport(0);
        transport.Restart(48000);
        transport.SetLastBlockLength(512);
        YTransportInfo host;
        host.tempo = c.tempo;
        host.position = c.position;
        // The second block starts from what the first one left, so a non-finite value kept inside
        // the transport would show up here.
        for (int block = 0; block < 2; ++block) transport.Update(host, 48000);
        const YTransportInfo& own = transport.GetInfo();
        EXPECT_TRUE(std::isfinite(own.tempo)) << c.tempo << " " << c.position;
        EXPECT_TRUE(std::isfinite(own.position)) << c.tempo << " " << c.position;
        EXPECT_TRUE(std::isfinite(own.barStart)) << c.tempo << " " << c.position;
        EXPECT_LE(own.barStart, own.position) << c.tempo << " " << c.position;
    }
}

// A position the host gave before the song's start (a latency pre-roll) is
// the position, however many blocks ran before it, stopped ones too; one not
// given still free-runs from the last block.
TEST(YAudioPluginBaseTests, AGivenPositionBeforeTheSongsStartStandsAsGiven) {
    for (const int32_t stoppedBlocks : {0, 1, 37}) {
        YPluginTransport transport(0);
        transport.Restart(48000);
        transport.SetLastBlockLength(512);
        YTransportInfo stopped;
        stopped.tempo = 120;
        stopped.SetHostPosition(-0.128);
        for (int32_t b = 0; b < stoppedBlocks; ++b) transport.Update(stopped, 48000);
        YTransportInfo playing = stopped;
        // Further back than the stopped position, so neither a position kept from the earlier
        // blocks nor one advanced from it can pass for the given one.
        playing.SetHostPosition(-0.256);
        playing.flags |= YTransportInfo::kPlaying;
        transport.Update(playing, 48000);
        EXPECT_EQ(transport.GetInfo().position, -0.256) << stoppedBlocks;
        EXPECT_TRUE(transport.GetInfo().HasPosition()) << stoppedBlocks;
    }
    YPluginTransport transport(0);
    transport.Restart(48000);
    // Half a second at 48000, which is one beat at 120 BPM: 24000 * 120 / (48000 * 60) = 1. Two
    // updates without a host position therefore reach 2.0, counted from 0.
    transport.SetLastBlockLength(24000);
    YTransportInfo none;
    none.tempo = 120;
    for (int32_t b = 0; b < 2; ++b) transport.Update(none, 48000);
    EXPECT_EQ(transport.GetInfo().position, 2.0);
}

// The bar start in integers is the one fmod gives, bit for bit, up to the
// largest positions and for the negative ones a latency compensation makes.
TEST(YAudioPluginBaseTests, BarStartMatchesTheRemainderBitForBit) {
    // Above 2^53 doubles no longer hold every integer, and from 2^63 on they do not fit int64_t,
    // so the values sit on both sides of these limits. A negative one keeps the sign of fmod: -5
    // in bars of 4 gives -5 - (-1) = -4.
    const double wholes[] = {0.0,         -0.0,       1.0,           7.0,    8.0,    -1.0,    -5.0,
                             123456789.0, 0x1p53 + 2, 0x1p62 - 1024, 0x1p62, 0x1p63, -0x1p62, 1e300};
    for (const double whole : wholes)
        for (const int32_t numerator : {1, 3, 4, 7, 16, 1000}) {
            const double expected = whole - std::fmod(whole, double(numerator));
            const double bar = YPluginTransport::BarStart(whole, numerator);
            // Compared as bits because 0.0 == -0.0 as doubles. For -0.0 the expected result is
            // -0.0 - (-0.0), which is +0.0.
            EXPECT_EQ(std::bit_cast<uint64_t>(bar), std::bit_cast<uint64_t>(expected))
                << whole << " " << numerator << ": " << bar << " against " << expected;
        }
}

// The update keeps the bar it found while the position stays in it, and
// finds the new one when the position leaves it either way, jumps far, or
// the numerator changes.
TEST(YAudioPluginBaseTests, TheTransportFollowsTheBarsOfAnyPosition) {
    struct Step {
        double position;
        int32_t numerator;
    };
    // The order matters, since a step starts with the bar found by the one before. From 7.5 (bar
    // 4) the position goes back to 2.0 (bar 0); at 6.0 only the numerator changes, from 3 to 7,
    // and the bar start moves from 6 to 0.
    const Step steps[] = {{0.0, 4},    {3.9, 4},        {4.0, 4},        {7.5, 4},   {2.0, 4},
                          {2.0, 3},    {5.99, 3},       {6.0, 3},        {6.0, 7},   {0x1p53 - 1, 4},
                          {0x1p53, 4}, {0x1p53 + 2, 4}, {0x1p53 + 6, 4}, {1e300, 4}, {9.0, 4},
                          {-0.0, 4},   {12.25, 16}};
    YPluginTransport transport(0);
    transport.Restart(48000);
    transport.SetLastBlockLength(64);
    for (const Step& step : steps) {
        YTransportInfo host;
        host.tempo = 120;
        host.position = step.position;
        host.numerator = step.numerator;
        transport.Update(host, 48000);
        // The bar is found from the whole beats: 5.99 in bars of 3 becomes 5, less the remainder
        // 2, so 3.
        const double whole = std::trunc(step.position);
        const double expected = whole - std::fmod(whole, double(step.numerator));
        EXPECT_EQ(std::bit_cast<uint64_t>(transport.GetInfo().barStart), std::bit_cast<uint64_t>(expected))
            << step.position << " " << step.numerator << ": " << transport.GetInfo().barStart;
    }
}

TEST(YAudioPluginBaseTests, StoreWritesTheMarkerAndReadsItIntoTheStore) {
    Plugin plugin;
    Real level(&plugin, "Level", 0.25);
    YXMLItem item;
    YXMLStore writing{YXMLStore::kWriting, &item};
    plugin.Store(writing);
    ASSERT_TRUE(item.HasAttribute(Key("#")));
    EXPECT_EQ(item.GetAttribute().GetInt(), 1);
    EXPECT_TRUE(item.HasAttribute(Key("#Level")));

    // Moves the value away from the stored one, so the 0.25 found below can only have come from
    // the item.
    level.SetNormalizedChecked(0.75);
    // Starts without the short-key flag; that it is set afterwards shows that the marker in the
    // item was read.
    YXMLStore reading{0, &item};
    plugin.Store(reading);
    EXPECT_TRUE(reading.HasShortKeys());
    EXPECT_DOUBLE_EQ(level.GetValueNormalized(), 0.25);

    // The opposite case: the flag is set beforehand and the item has no marker, so reading has to
    // clear it.
    YXMLItem unmarked;
    YXMLStore old{YXMLStore::kShortKeys, &unmarked};
    plugin.Store(old);
    EXPECT_FALSE(old.HasShortKeys());
}

TEST(YAudioPluginBaseTests, StoreParameterValuesStoresAGroupOfOwnParametersOnly) {
    Plugin plugin, other;
    Real first(&plugin, "First", 0.5), second(&plugin, "Second", 0.5);
    YSectionParameter next;
    YParameter::SetupSection(next, &plugin, "Next", "Next", "", 0);
    // A group start ends the group before it, so First and Second belong together and Third falls
    // into the next group.
    next.SetOption2(YParameter::kGroupStart, true);
    Real third(&plugin, "Third", 0.5);
    Real foreign(&other, "Foreign", 0.5);

    YXMLItem item;
    YXMLStore writing{YXMLStore::kWriting, &item};
    // A parameter of another owner is refused with false and leaves nothing in the item.
    EXPECT_FALSE(plugin.StoreParameterValues(&foreign, writing));
    EXPECT_FALSE(item.HasAttribute(Key("#Foreign")));
    // Any member stands for its group: only First is passed, yet Second is written as well.
    EXPECT_TRUE(plugin.StoreParameterValues(&first, writing));
    EXPECT_TRUE(item.HasAttribute(Key("#First")));
    EXPECT_TRUE(item.HasAttribute(Key("#Second")));
    EXPECT_FALSE(item.HasAttribute(Key("#Third")));
}

TEST(YAudioPluginBaseTests, TheParametersChangedHandlerWaitsWhileRebuildsAreSuppressed) {
    Plugin plugin;
    YAudioPluginBase::EventRecord record;
    // The flag is added to those already set, since the handler may depend on them; the cast is
    // needed because | yields an int.
    plugin.GetHostTable().SetFlags(
        uint8_t(plugin.GetHostTable().GetFlags() | YAudioPluginBase::TableFlags::kRebuildSuppressed));
    plugin.Events().parametersChanged.ExecuteImmediately(record);
    EXPECT_EQ(plugin.rebuilds, 0);
    plugin.GetHostTable().SetFlags(
        uint8_t(plugin.GetHostTable().GetFlags() & ~YAudioPluginBase::TableFlags::kRebuildSuppressed));
    // The count becomes 1, not 2, as the run under suppression rebuilt nothing.
    plugin.Events().parametersChanged.ExecuteImmediately(record);
    EXPECT_EQ(plugin.rebuilds, 1);
}

TEST(YAudioPluginBaseTests, ConstructionSetsTheDocumentedState) {
    YModuleDescription description{YString::ConstructAnsi("Compressor"), YString::ConstructAnsi("YCMP")};
    Plugin plugin;
    // Compared for equality, so any further flag set by construction fails too.
    EXPECT_EQ(plugin.GetHostTable().GetFlags(),
              YAudioPluginBase::TableFlags::kMayBuild | YAudioPluginBase::TableFlags::kOtherDefaults);
    EXPECT_TRUE(plugin.GetConfiguration().sampleAccurateEvents.load());
    EXPECT_FALSE(plugin.GetSleepTracker().IsAsleep());
    EXPECT_EQ(plugin.GetOutputBusCount(), 1);
    EXPECT_EQ(plugin.GetConfiguration().positionMultiplier, 1);
    // Inherits the base's constructors to be able to pass a description. Its first text becomes
    // both the display name and the host table's module path, its second the module id.
    struct Named : YAudioPluginBase {
        using YAudioPluginBase::YAudioPluginBase;
        void SendAllAutomationToHost() override {}
        void ApplyPendingEditorSize() override {}
    } named(&description);
    EXPECT_EQ(named.GetDisplayName().ToUtf8(), "Compressor");
    EXPECT_EQ(named.GetNames().moduleId.ToUtf8(), "YCMP");
    EXPECT_EQ(named.GetHostTable().GetModulePath().ToUtf8(), "Compressor");
}

} // namespace YAudioPluginBaseTestsDetail
