/*
 * Drives a stereo utility module block by block through a test host and compares its output
 * samples, latency, tail length, parameter table, help texts and saved state with fixed
 * expectations. The audio tests share one path: set parameters on the hosted module, write the
 * host's input buffers, call Process, then read the output buffers. The module carries state from
 * block to block, so cases that must not influence each other build a fresh host inside the loop.
 * ProcessUpdate stands in for the UI thread's turn, and delay tests call it between blocks because
 * storage for a longer delay is reserved there. Two tests leave this path: one asks a bare module
 * for its displayed text, the other saves and loads through a plain host adapter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "io/module/YGlobalRegistry.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "modules/companions/YUtility.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "parameters/YStore.h"

namespace {

using YCompanionTestHost::Choose;
using YCompanionTestHost::Set;

using UtilityHost = YCompanionTestHost::Host<YUtility>;

// Writes constants to the first n samples of both inputs; anything after n keeps its earlier
// content, so n must not exceed the block size the host was built with. Tests that call Process
// repeatedly after one Fill feed the same samples again.
void Fill(UtilityHost& host, int32_t n, float left, float right) {
    std::fill_n(host.In(0).begin(), n, left);
    std::fill_n(host.In(1).begin(), n, right);
}

TEST(YUtilityTests, DefaultsPassStereoBitExactly) {
    UtilityHost host;
    for (int32_t i = 0; i < 512; ++i) {
        // Adding 1e-39 matters at i = 0, where the sine is 0 and the sample becomes a subnormal
        // float. Elsewhere the sum rounds it away. The exact comparison below would therefore
        // notice a path that flushes subnormals to zero as well as one that rescales samples.
        host.In(0)[size_t(i)] = std::sin(0.01f * float(i)) * 0.9f + 1e-39f;
        host.In(1)[size_t(i)] = std::cos(0.03f * float(i)) * -0.7f;
    }
    // Each size starts again at index 0 of the same input on the same host, so state left by a
    // shorter block must not colour the next one.
    for (int32_t n : {1, 64, 512}) {
        host.Process(n);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(host.Out(ch)[size_t(i)], host.In(ch)[size_t(i)]) << n << " " << ch << " " << i;
    }
    EXPECT_EQ(host.M().GetProcessingLatency(), 0);
    EXPECT_EQ(host.M().GetTailLength(), 0);
    EXPECT_EQ(host.M().Filters().RMSLength().GetValue(), 0.01);
    EXPECT_EQ(host.M().Filters().Release().GetValue(), 0.1);
}

// Pins the order, the store keys and the version tags together. Saved states find values by these
// keys, so renaming an id here means older entries no longer match.
TEST(YUtilityTests, ParametersJoinInTableOrderWithTheirIdsAndTags) {
    UtilityHost host;
    struct Row {
        const char* id;
        int32_t tag;
    };
    const Row rows[] = {
        {"Basic", 0},
        {"Volume", 0},
        {"Gain", 0},
        {"panorama", 0},
        {"panlaw2", 800},
        {"panoramaleft", 62},
        {"panoramaright", 62},
        {"VolumeLeft", 90700},
        {"VolumeRight", 90700},
        {"InvertLeft", 0},
        {"InvertRight", 0},
        {"SwapLeftRight", 0},
        {"SilencePlaybackOn", 81000},
        {"SilencePlaybackOff", 81000},
        {"SilenceOnline", 150000},
        {"SilenceOffline", 150000},
        {"DCBlocker", 0},
        {"DCBlockerQuality", 0},
        {"DCBlockerAttenuation", 0},
        {"DelayEnabled", 0},
        {"DelaySamples", 0},
        {"DelayMilliseconds", 0},
        {"DelayReportLatency", 110000},
        {"RMSEnabled", 0},
        {"RMSLength", 0},
        {"RMSHold", 0},
        {"EnvelopeEnabled", 0},
        {"Attack", 0},
        {"Release", 0},
        {"MathEnabled", 0},
        {"Add", 0},
        {"Exp", 0},
        {"Log", 0},
        {"Base", 0},
        {"ExpressionEnabled", 0},
        {"Expression", 0},
        {"Param1", 0},
        {"Param2", 0},
        {"Coder", 0},
        {"CoderMode", 0},
    };
    const auto& own = host.M().GetOwnParameters();
    // This has to abort the test rather than merely record a failure, since the unsigned
    // subtraction below would wrap around if there were fewer parameters than rows.
    ASSERT_GE(own.size(), std::size(rows));
    // The table describes the end of the list. Parameters that come before it are skipped, so
    // additions at the front don't disturb the test while additions at the end do.
    const size_t first = own.size() - std::size(rows);
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The cast is unchecked and relies on the listed entries being YParameter objects.
        const auto* p = static_cast<YParameter*>(own[first + i]);
        EXPECT_EQ(p->GetStoreKey(true, false),
                  YString::ConstructAnsi((std::string("#") + rows[i].id).c_str()))
            << i;
        EXPECT_EQ(p->GetVersion(), rows[i].tag) << rows[i].id;
    }
}

// Help texts are the whole texts; those kept in the global text registry
// are its texts (empty without one), never their names.
TEST(YUtilityTests, HelpTextsAreWholeAndNamedOnesComeFromTheRegistry) {
    UtilityHost host;
    YUtility& u = host.M();
    const YGlobalRegistry& registry = YGlobalRegistry::Get();
    auto named = [&](const char* name) { return registry.GetExpandedText(YString::ConstructAnsi(name)); };
    struct Case {
        const YAutomatable* parameter;
        YString help;
    };
    const Case cases[] = {
        {&u.Channels().PanLaw(), named("P_PanLaw")},
        {&u.Filters().RMSHold(), named("D_PeakHold")},
        {&u.Filters().Attack(), named("D_Attack")},
        {&u.Filters().Release(), named("D_Release")},
        {&u.Channels().SilenceOnline(),
         YString(
             "<name>Silence when REALTIME</name> makes the output of the plugin silent when the playback "
             "mode is 'realtime'. Professional hosts do NOT set this flag when rendering the final output "
             "in higher than realtime speed.")},
        {&u.Delay().ReportLatency(),
         YString(
             "<name>Report as latency</name> switches the delay into \"negative delay\", which means that "
             "the plugin will not actually perform any kind of delay processing, instead it will report the "
             "requested delay as latency assuming the host will compensate for it by delaying all other "
             "tracks, hence in a way shifting this track forward in time.")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.parameter->GetHelpText(), c.help) << c.help.ToUtf8();
    // The expression's help wraps the registry's text in its own two chunks.
    const std::string expression = u.Expression().Text().GetHelpText().ToUtf8();
    const std::string middle = named("F_Expressions").ToUtf8();
    const std::string head = "<p><value>n</value> equals the index of current sample starting from the "
                             "initialization.<p><p>";
    // Searching for the joined string proves that the first chunk, the registry's text and the
    // start of the second chunk follow one another with nothing between them.
    EXPECT_NE(expression.find(head + middle + "<p><p><example>Example 1:"), std::string::npos) << expression;
    // The last occurrence must begin exactly its own length before the end, which makes this an
    // "ends with" check.
    EXPECT_EQ(expression.rfind("<p>sin(1000 * 2 * pi * n / sr)</example>"),
              expression.size() - std::string("<p>sin(1000 * 2 * pi * n / sr)</example>").size());
}

TEST(YUtilityTests, PanoramaFollowsThePanLaw) {
    struct Case {
        double law, position;
        float left, right;
    };
    // L = 0.25, R = 0.5 in.
    const float k0 = float(std::pow(10.0, -6.0 / 20.0));
    // At either extreme both inputs are summed into one side: 0.25 + 0.5 = 0.75. A law of 6 leaves
    // that sum as it is, while a law of 0 lowers it by 6 dB, about 0.75 * 0.501 = 0.376. The
    // centre position returns the inputs unchanged.
    const Case cases[] = {
        {6, 1, 0.0f, 0.75f},
        {0, 1, 0.0f, 0.75f * k0},
        {6, -1, 0.75f, 0.0f},
        {6, 0, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        UtilityHost host;
        Set(host.M().Channels().PanLaw(), c.law);
        Set(host.M().Channels().Panorama(), c.position);
        Fill(host, 64, 0.25f, 0.5f);
        host.Process(64);
        EXPECT_NEAR(host.Out(0)[63], c.left, 1e-5) << c.law << " " << c.position;
        EXPECT_NEAR(host.Out(1)[63], c.right, 1e-5) << c.law << " " << c.position;
    }
}

TEST(YUtilityTests, DelayRunsOrIsReportedAsLatency) {
    for (bool report : {false, true}) {
        UtilityHost host;
        YUtility& u = host.M();
        u.Delay().Enabled().SetOn(true);
        // The time and sample settings add up: 0.001 s at 48000 Hz is 48 samples, and the 2 set
        // below make 50.
        Set(u.Delay().Time(), 0.001);
        u.Delay().Samples().Member().SetValue(2);
        u.Delay().ReportLatency().SetOn(report);
        u.ProcessUpdate();
        std::fill_n(host.In(0).begin(), 128, 0.0f);
        host.In(0)[0] = 1.0f;
        host.Process(128);
        // The first block may lack room; the UI thread then reserves it.
        u.ProcessUpdate();
        host.Process(128);
        // The block of 128 is longer than the delay of 50, so the impulse written at index 0 comes
        // out within the same block and its index can be read directly.
        host.In(0)[0] = 1.0f;
        host.Process(128);
        const auto peak =
            std::max_element(host.Out(0).begin(), host.Out(0).begin() + 128) - host.Out(0).begin();
        // The 50 samples appear in one place or the other. Either the impulse moves to index 50
        // and the latency stays 0, or the audio stays at index 0 and the latency carries the 50.
        EXPECT_EQ(peak, report ? 0 : 50);
        EXPECT_EQ(u.GetProcessingLatency(), report ? 50 : 0);
    }
}

TEST(YUtilityTests, DelayLengthensOnlyAfterTheUIThreadReserved) {
    UtilityHost host;
    YUtility& u = host.M();
    u.Delay().Enabled().SetOn(true);
    u.Delay().Samples().Member().SetValue(300);
    Fill(host, 64, 0.5f, 0.5f);
    // This block runs with the longer delay requested but before the update that reserves its
    // storage. The tail is checked after a second block has run with the room available.
    host.Process(64);
    u.ProcessUpdate();
    host.Process(64);
    EXPECT_EQ(u.GetTailLength(), 300);
}

TEST(YUtilityTests, DCBlockerRemovesAConstant) {
    for (int32_t item : {0, 5}) {
        UtilityHost host(4096);
        host.M().Filters().DCBlocker().SetOn(true);
        Choose(host.M().Filters().DCAttenuation(), item);
        Fill(host, 4096, 0.5f, -0.5f);
        // Twenty blocks are 81920 samples, which gives the filter time to settle; the check then
        // looks at the last sample, after the initial step has decayed.
        for (int i = 0; i < 20; ++i) host.Process(4096);
        EXPECT_LT(std::fabs(host.Out(0)[4095]), 1e-3) << item;
        EXPECT_EQ(host.M().GetTailLength(), 1024);
    }
}

TEST(YUtilityTests, ExpressionFiltersClipsAndGenerates) {
    struct Case {
        const char* text;
        float in;
        // Output at samples 0, 1 and 2.
        float out[3];
    };
    // The first row on a constant 1 gives 0.3, then 0.3 + 0.2 - 0.1 * 0.3 = 0.47, then 0.3 + 0.2 -
    // 0.3 - 0.1 * 0.47 + 0.4 * 0.3 = 0.273, so x1, x2, y1 and y2 start at zero. In the fourth row
    // 10^400 exceeds the range of a double, the difference has no finite value, and 1 is expected.
    // The last row does not parse, and the input passes through.
    const Case cases[] = {
        {"0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2", 1.0f, {0.3f, 0.47f, 0.273f}},
        // Clipped to 1 while y1 keeps 2: 2 - 1.5 = 0.5.
        {"2*x - 0.75*y1", 1.0f, {1.0f, 0.5f, 1.0f}},
        {"sin(1000 * 2 * pi * n / sr)",
         0.0f,
         {0.0f, float(std::sin(2 * M_PI / 48)), float(std::sin(4 * M_PI / 48))}},
        {"10^400 - 10^400", 0.2f, {1.0f, 1.0f, 1.0f}},
        {"x +", 0.2f, {0.2f, 0.2f, 0.2f}},
    };
    for (const Case& c : cases) {
        UtilityHost host;
        YUtility& u = host.M();
        u.Expression().Enabled().SetOn(true);
        u.Expression().Text().SetValueText(YString::ConstructAnsi(c.text));
        Fill(host, 3, c.in, c.in);
        host.Process(3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(host.Out(0)[size_t(i)], c.out[i], 1e-5) << c.text << " " << i;
        // A valid expression may generate sound without input, as the sine row does, so the tail
        // is reported as -1; an invalid one adds no tail.
        EXPECT_EQ(u.GetTailLength(), u.IsExpressionValid() ? -1 : 0) << c.text;
    }
}

TEST(YUtilityTests, CoderModes) {
    const float l = 0.5f, r = 0.25f;
    // With l = 0.5 and r = 0.25, mode 0 gives half the sum and half the difference, 0.375 and
    // 0.125, and mode 1 the same pair without halving, 0.75 and 0.25. Modes 2 and 3 put the half
    // sum or the half difference on both outputs; modes 4 and 5 do so with the left or the right
    // input.
    const float expected[6][2] = {{0.375f, 0.125f}, {0.75f, 0.25f}, {0.375f, 0.375f},
                                  {0.125f, 0.125f}, {0.5f, 0.5f},   {0.25f, 0.25f}};
    for (int32_t mode = 0; mode < 6; ++mode) {
        UtilityHost host;
        host.M().Channels().Coder().SetOn(true);
        Choose(host.M().Channels().CoderMode(), mode);
        Fill(host, 8, l, r);
        host.Process(8);
        EXPECT_FLOAT_EQ(host.Out(0)[7], expected[mode][0]) << mode;
        EXPECT_FLOAT_EQ(host.Out(1)[7], expected[mode][1]) << mode;
    }
}

TEST(YUtilityTests, SilenceSwitchesFollowTransportAndRendering) {
    struct Case {
        bool playing;
        int which;
        bool silent;
    };
    // The second column indexes the switches array below. The last row is silent although the
    // transport is stopped, because that switch follows the rendering mode, which the host leaves
    // at realtime here.
    const Case cases[] = {
        {true, 0, true}, {false, 0, false}, {false, 1, true}, {true, 1, false}, {false, 2, true}};
    for (const Case& c : cases) {
        UtilityHost host;
        YUtility& u = host.M();
        YBoolParameter* switches[] = {&u.Channels().SilencePlaybackOn(), &u.Channels().SilencePlaybackOff(),
                                      &u.Channels().SilenceOnline()};
        switches[c.which]->SetOn(true);
        host.transport.flags = c.playing ? YTransportInfo::kPlaying : 0;
        Fill(host, 16, 0.5f, 0.5f);
        host.Process(16);
        EXPECT_EQ(host.Out(0)[15], c.silent ? 0.0f : 0.5f) << c.which << " " << c.playing;
    }
}

TEST(YUtilityTests, HostileInputLeavesNoNonFiniteState) {
    // Besides the non-finite values, 1e30 is finite but its square overflows a float, and 1e-40 is
    // subnormal.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, 1e-40f};
    for (float bad : hostile) {
        UtilityHost host;
        YUtility& u = host.M();
        for (YSectionParameter* s :
             {&u.Filters().DCBlocker(), &u.Delay().Enabled(), &u.Filters().RMSEnabled(),
              &u.Filters().EnvelopeEnabled(), &u.Math().Enabled(), &u.Expression().Enabled()})
            s->SetOn(true);
        u.Delay().Samples().Member().SetValue(10);
        Set(u.Math().Exponent(), 0.5);
        Set(u.Math().Logarithm(), 0.5);
        // The feedback term makes this stage remember: an infinite or NaN y1 would feed into the
        // next output and remain there for good if it were stored.
        u.Expression().Text().SetValueText(YString("x + 0.5*y1"));
        u.ProcessUpdate();
        Fill(host, 64, bad, bad);
        host.Process(64);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(host.Out(0)[size_t(i)])) << bad << " " << i;
        // Ordinary input afterwards shows whether anything bad stayed in the delay, the followers
        // or the expression's history. The final check for a value above zero also rules out a
        // module that stays finite by falling silent.
        Fill(host, 64, 0.25f, 0.25f);
        for (int k = 0; k < 3; ++k) host.Process(64);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(host.Out(0)[size_t(i)])) << bad << " " << i;
        EXPECT_GT(host.Out(0)[63], 0.0f) << bad;
    }
}

TEST(YUtilityTests, ExpressionTextShowsItsFileNameForm) {
    // The displayed form drops everything up to the last slash or backslash, then the part from
    // the dot on. So "0.3*x" shows as "0", and in the fourth row the dot before the last backslash
    // has no effect.
    const std::pair<const char*, const char*> cases[] = {
        {"sin(x)", "sin(x)"}, {"0.3*x", "0"}, {"a/b/c.txt", "c"}, {"a\\b.c\\d", "d"}, {"", ""}};
    YUtility u;
    for (const auto& [text, shown] : cases) {
        u.Expression().Text().SetValueText(YString::ConstructAnsi(text));
        EXPECT_EQ(u.Expression().Text().GetText(), YString::ConstructAnsi(shown)) << text;
    }
}

TEST(YUtilityTests, StateRoundTripsAndLoadsClamped) {
    YTestHostAdapter first;
    auto* u = new YUtility();
    ASSERT_TRUE(first.Start(u, 48000, 2, 2, 256));
    u->Channels().Volume().SetNormalizedChecked(0.3);
    u->Channels().Gain().SetNormalizedChecked(0.9);
    u->Delay().Samples().SetNormalizedChecked(0.25);
    u->Channels().InvertLeft().SetNormalizedChecked(1);
    u->Filters().RMSEnabled().SetNormalizedChecked(1);
    Choose(u->Channels().CoderMode(), 4);
    u->Expression().Text().SetValueText(YString("sin(x) * p1"));
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(first.SaveChunk(chunk));

    YTestHostAdapter second;
    auto* v = new YUtility();
    ASSERT_TRUE(second.Start(v, 48000, 2, 2, 256));
    ASSERT_TRUE(second.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
    // Both modules are of the same class, so equal indices mean the same parameter, and the
    // normalized values must match exactly, not just closely.
    for (size_t i = 0; i < u->GetOwnParameters().size(); ++i)
        EXPECT_EQ(u->GetOwnParameters()[i]->GetValueNormalized(),
                  v->GetOwnParameters()[i]->GetValueNormalized())
            << i;
    EXPECT_EQ(v->Expression().Text().GetValueText(), YString("sin(x) * p1"));

    // Values beyond the ranges load clamped.
    YXMLItem tree(YString("State"));
    // Writing a complete state first gives the tree every entry in its normal form; the lambda
    // then overwrites a few with values out of range.
    YXMLStore write{YXMLStore::kWriting, &tree};
    ASSERT_TRUE(u->GetStateStore().StoreLock(write));
    auto put = [&](const char* key, double value) {
        YHashedString hashed;
        // The key needs the leading "#", the same form GetStoreKey returns in the table test, or
        // the load would not find the entry.
        hashed.Assign(YString::ConstructAnsi((std::string("#") + key).c_str()));
        YVariant number;
        number.SetDouble(value);
        tree.SetAttribute(hashed, number);
    };
    put("Gain", 1000);
    put("Volume", -5);
    put("RMSLength", 7);
    put("DelaySamples", 1e9);
    YXMLStore read{0, &tree};
    ASSERT_TRUE(v->GetStateStore().StoreLock(read));
    // Each value lands on the nearer end of its range: 1000 becomes 24, -5 becomes 0 and 7 becomes
    // 1. For the delay the check sets an upper bound of 10000.
    EXPECT_EQ(v->Channels().Gain().GetValue(), 24.0);
    EXPECT_EQ(v->Channels().Volume().GetValue(), 0.0);
    EXPECT_EQ(v->Filters().RMSLength().GetValue(), 1.0);
    EXPECT_LE(v->Delay().Samples().GetValue(), 10000);
}

} // namespace
