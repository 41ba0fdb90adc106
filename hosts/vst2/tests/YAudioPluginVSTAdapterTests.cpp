// The VST2 adapter driven through its effect record by a small host of our
// own: the record, opcodes, can-do, texts, parameters, chunks, pins,
// speaker arrangements, blocks, time information and MIDI both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst2/tests/YVST2TestHost.h"
#include "product/YProductIdentity.h"
#include "testing/YTestHostAdapter.h"

using namespace YVST2TestHost;

namespace {

// A gain plug-in whose parameter has a long name and a long value text, to
// show how much of a text reaches a host's buffer.
class YLongTextsPlugin : public YTestGainPlugin {
public:
    // The text is the same whatever the value, so a test can predict exactly which characters
    // survive the cut.
    class LongText : public YRangedParameter {
    public:
        using YRangedParameter::YRangedParameter;
        YString GetText() const override {
            return YString::ConstructAnsi("a value text far longer than any host buffer holds, with more");
        }
    };
    // The base class sets up its gain first, which makes this parameter index 1 in the host's
    // table.
    YLongTextsPlugin() : longText(YValueCell<double>(0.5), 0.0, 1.0) {
        // The full name has 37 characters, beyond the 24 a parameter text may have, and the short
        // name is there as an alternative that fits.
        YParameter::SetupReal(longText, this, YString::ConstructAnsi("Release time of the envelope follower"),
                              YString::ConstructAnsi("Rel"), YString());
    }
    LongText longText;
};

// Reads through the function pointer in the effect record, the way a host does, and not from the
// plug-in's own parameter.
float ParameterValue(Host& host, int32_t index) {
    return host.effect->getParameter(host.effect, index);
}

} // namespace

TEST(YAudioPluginVSTAdapterTests, EffectRecordDescribesTheStereoPlugin) {
    Host host;
    const vst2::AEffect& e = *host.Create(new YTestGainPlugin, 0x4F737443);
    EXPECT_EQ(e.magic, vst2::FourCharacters('V', 's', 't', 'P'));
    EXPECT_EQ(e.numPrograms, 1);
    // Compared with the plug-in's table rather than a number, so the test holds when the base
    // plug-in gains parameters.
    EXPECT_EQ(e.numParams, host.Adapter().GetPlugin()->GetHostTable().GetHostParameterCount());
    EXPECT_GE(e.numParams, 1);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    // The flags are compared as a whole, so an extra flag fails the test just as a missing one
    // does.
    EXPECT_EQ(e.flags, vst2::kFlagCanReplacing | vst2::kFlagProgramChunks) << "no editor, no doubles";
    EXPECT_EQ(e.uniqueID, 0x4F737443);
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_EQ(e.processDoubleReplacing, nullptr);
    EXPECT_GE(host.ioChanged, 1) << "the latency was reported";
    EXPECT_EQ(host.Adapter().HostProductName(), "Test Host");
}

// With no input bus, a 2400 host sees 0 inputs while a host answering 99 still sees 2. With one
// bus the answer is 2 for both 2400 and 2299.
TEST(YAudioPluginVSTAdapterTests, OldHostsGetTwoInputsAndTwoChannels) {
    struct Case {
        int32_t version;
        int32_t inputBuses;
        int32_t numInputs;
    };
    for (const Case& c : {Case{2400, 1, 2}, Case{2299, 1, 2}, Case{2400, 0, 0}, Case{99, 0, 2}}) {
        Host host;
        // The version has to be in place before Create, because the adapter asks the host for it
        // while the effect is being made.
        host.version = c.version;
        // The plug-in is built with 8, yet the channel maximum checked below comes out as 2.
        auto* plugin = new YTestGainPlugin(8);
        plugin->GetConfiguration().inputBusCount = c.inputBuses;
        const vst2::AEffect& e = *host.Create(plugin);
        EXPECT_EQ(e.numInputs, c.numInputs) << c.version << " " << c.inputBuses;
        EXPECT_EQ(host.Adapter().Channels().MaximumChannels(), 2) << "no surround: stereo at most";
    }
}

TEST(YAudioPluginVSTAdapterTests, OpcodesWithoutAnOperationOfTheirOwn) {
    Host host;
    host.Create(new YTestGainPlugin);
    vst2::VstSpeakerArrangement arrangement{};
    // Both pointers start at a real arrangement, so finding them null afterwards proves that the
    // call wrote them.
    vst2::VstSpeakerArrangement* in = &arrangement;
    vst2::VstSpeakerArrangement* out = &arrangement;
    struct Case {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        intptr_t answer;
    };
    // The last rows use numbers without a named operation, including negative ones and INT32_MIN.
    // They must fall through to 0, and must not be used as an index into anything.
    // effSetTotalSampleToProcess hands its value back, 333 for 333.
    for (const Case& c :
         {Case{vst2::effIdentify, 0, 0, vst2::FourCharacters('N', 'v', 'E', 'f')},
          Case{vst2::effGetVstVersion, 0, 0, 2400}, Case{vst2::effGetVendorVersion, 0, 0, 0x20800},
          Case{vst2::effGetCurrentMidiProgram, 0, 0, -1}, Case{vst2::effCanBeAutomated, 7, 0, 1},
          Case{vst2::effGetPlugCategory, 0, 0, 0}, Case{vst2::effSetTotalSampleToProcess, 0, 333, 333},
          Case{vst2::effGetProgram, 0, 0, 0}, Case{vst2::effEditGetRect, 0, 0, 0},
          Case{vst2::effEditOpen, 0, 0, 0}, Case{vst2::effEditKeyDown, 0, 0, 0},
          Case{vst2::effSetBypass, 0, 1, 0}, Case{vst2::effStopProcess, 0, 0, 0}, Case{9, 0, 0, 0},
          Case{vst2::effSetTotalSampleToProcess + 1, 0, 0, 0}, Case{200, 0, 0, 0}, Case{-1, 0, 0, 0},
          Case{INT32_MIN, 0, 0, 0}})
        EXPECT_EQ(host.Dispatch(c.opcode, c.index, c.value), c.answer) << c.opcode;
    // There is a single program, so selecting number 5 must be ignored rather than stored and
    // answered later.
    host.Dispatch(vst2::effSetProgram, 0, 5);
    EXPECT_EQ(host.Dispatch(vst2::effGetProgram), 0) << "the program stays 0";
    // The value argument carries the address of the input pointer and the last argument the
    // address of the output pointer. The effect answers 0 and sets both to null.
    EXPECT_EQ(host.Dispatch(vst2::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 0);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
}

// A can-do answer of 1 means yes, -1 means no and 0 means that the effect does not know the text.
// The four event texts change from -1 to 1 when the plug-in handles MIDI, while the others stay
// the same.
TEST(YAudioPluginVSTAdapterTests, CanDoAnswersByWhatThePluginDoesWithMIDI) {
    struct Case {
        const char* text;
        intptr_t plain, withMIDI;
    };
    // receiveVstEventsX must answer 0 in both runs: a known text followed by another character is
    // not a match, so a comparison by prefix would fail here.
    const Case cases[] = {{"receiveVstEvents", -1, 1},
                          {"receiveVstMidiEvent", -1, 1},
                          {"sendVstMidiEvents", -1, 1},
                          {"sendVstEvent", -1, 1},
                          {"receiveVstTimeInfo", 1, 1},
                          {"canMono", 1, 1},
                          {"plugAsSend", 1, 1},
                          {"midiProgramNames", 1, 1},
                          {"plugAsChannelInsert", 1, 1},
                          {"bypass", -1, -1},
                          {"offline", 0, 0},
                          {"receiveVstEventsX", 0, 0},
                          {"", 0, 0}};
    for (bool midi : {false, true}) {
        Host host;
        auto* plugin = new YTestGainPlugin;
        if (midi) {
            // The option is set before Create, so that the adapter finds a MIDI plug-in from the
            // start.
            plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
            plugin->GetConfiguration().midiThru = true;
        }
        host.Create(plugin);
        for (const Case& c : cases) {
            // The dispatcher takes a writable pointer, so the literal is copied into an array
            // first.
            char text[64];
            std::strcpy(text, c.text);
            EXPECT_EQ(host.Dispatch(vst2::effCanDo, 0, 0, text), midi ? c.withMIDI : c.plain)
                << c.text << midi;
        }
        // Starting the effect is what makes it ask for MIDI, so the request is checked only after
        // this call. A plug-in without MIDI must not ask at all.
        host.Start();
        EXPECT_EQ(host.wantMidi, midi ? 1 : 0) << "resume asks for MIDI";
    }
}

TEST(YAudioPluginVSTAdapterTests, NamesAndTextsAreCappedForHostBuffers) {
    Host host;
    host.Create(new YLongTextsPlugin);
    EXPECT_EQ(host.Text(vst2::effGetEffectName), "");
    EXPECT_EQ(host.Text(vst2::effGetVendorString), "QuorvaneDigital");
    EXPECT_EQ(host.Text(vst2::effGetProductString), host.Text(vst2::effGetEffectName));
    EXPECT_EQ(host.Text(vst2::effGetProgramName), "");
    EXPECT_EQ(host.Text(vst2::effGetParamName, 0), "Gain");
    EXPECT_EQ(host.Text(vst2::effGetParamLabel, 0), "");
    // The checks accept either the short name or the long one cut at 24 characters, as both begin
    // with Rel.
    const std::string name = host.Text(vst2::effGetParamName, 1);
    EXPECT_LE(name.size(), 24u);
    EXPECT_EQ(name.substr(0, 3), "Rel") << name;
    const std::string display = host.Text(vst2::effGetParamDisplay, 1);
    // The 24 characters kept are "a value text far longer " with the space at the end, so the cut
    // falls at a fixed count and not at a word.
    EXPECT_EQ(display, std::string("a value text far longer than any host buffer holds").substr(0, 24));
    for (int32_t opcode : {vst2::effGetParamName, vst2::effGetParamDisplay, vst2::effGetParamLabel})
        for (int32_t index : {-1, host.effect->numParams, 1 << 20})
            EXPECT_EQ(host.Text(opcode, index), "") << opcode << " " << index;
}

// The cases run in order on one parameter, so an ignored value shows as the result of the case
// before it. NaN and both infinities leave 0.75 standing, while finite values outside the range
// are clamped: 1.5 becomes 1 and -0.5 becomes 0.
TEST(YAudioPluginVSTAdapterTests, SetParameterTakesOnlyFiniteValuesWithinRange) {
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    struct Case {
        float value;
        float expected;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // A start value that differs from the first case makes sure that 0.75 is seen to arrive.
    host.effect->setParameter(host.effect, 0, 0.25f);
    for (const Case& c : {Case{0.75f, 0.75f}, Case{kNaN, 0.75f}, Case{kInfinity, 0.75f},
                          Case{-kInfinity, 0.75f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.5f, 0.5f}}) {
        host.effect->setParameter(host.effect, 0, c.value);
        EXPECT_FLOAT_EQ(ParameterValue(host, 0), c.expected) << c.value;
    }
    EXPECT_EQ(ParameterValue(host, -1), 0.0f);
    EXPECT_EQ(ParameterValue(host, host.effect->numParams), 0.0f);
    // Nothing can be read back for an index past the table, so this call only has to return
    // without touching memory outside it.
    host.effect->setParameter(host.effect, host.effect->numParams + 3, 0.5f);
}

// While blocks run a host value becomes a ramp point: getParameter answers
// the value the host set at once, and processing reaches it with the next block.
TEST(YAudioPluginVSTAdapterTests, GetParameterAnswersTheValueSetWhileProcessingRampsTowardsIt) {
    Host host;
    auto* plugin = new YTestGainPlugin;
    host.Create(plugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.25f);
    // Sound, so that the block is processed rather than slept through.
    host.SizeBuffers(2, 2);
    for (int32_t c = 0; c < 2; ++c) std::fill(host.In(c).begin(), host.In(c).end(), 0.5f);
    // This block brings the plug-in's own value to 0.25, the starting point of the ramp checked
    // below.
    host.Process(256);
    host.effect->setParameter(host.effect, 0, 0.75f);
    EXPECT_FLOAT_EQ(ParameterValue(host, 0), 0.75f);
    // Reads the parameter itself, past the adapter, because getParameter already answers 0.75. The
    // two differ until a block has run.
    EXPECT_FLOAT_EQ(float(plugin->gain.GetNormalized()), 0.25f) << "no block has ramped yet";
    // One block is enough to finish the ramp, after which the host's view and the plug-in's value
    // agree again.
    host.Process(256);
    EXPECT_FLOAT_EQ(ParameterValue(host, 0), 0.75f);
    EXPECT_FLOAT_EQ(float(plugin->gain.GetNormalized()), 0.75f);
}

// As a host with its engine idle drives the effect: values set, read back at
// once and saved, no block between; before any block, after blocks and
// after the host deactivated the effect.
TEST(YAudioPluginVSTAdapterTests, ValuesSetWithNoBlockSinceReadBackAndStayInTheChunk) {
    // The three states differ in who holds a new value: no block has run yet, blocks have run and
    // a ramp is waiting, or the effect has been switched off after blocks.
    enum class Before { kNothing, kBlocks, kBlocksAndDeactivation };
    for (const Before before : {Before::kNothing, Before::kBlocks, Before::kBlocksAndDeactivation}) {
        const int what = int(before);
        Host source;
        // The real product is made here instead of the test gain, so its own parameters and its
        // own chunk format go through the round trip. release() gives up the pointer, as Create
        // takes a raw one.
        source.Create(
            CreateProductPlugin(YProductIdentity::kProductName, YProductIdentity::kCategory).release());
        source.Start();
        if (before != Before::kNothing) {
            source.SizeBuffers(source.effect->numInputs, source.effect->numOutputs);
            // A quiet sine goes into each input so that the twenty blocks are really processed.
            for (int32_t c = 0; c < source.effect->numInputs; ++c)
                for (size_t i = 0; i < source.In(c).size(); ++i)
                    source.In(c)[i] = 0.3f * std::sin(0.05f * float(i));
            for (int32_t b = 0; b < 20; ++b) source.Process(256);
        }
        // effMainsChanged with value 0 suspends the effect, and with value 1 it resumes it.
        if (before == Before::kBlocksAndDeactivation) source.Dispatch(vst2::effMainsChanged, 0, 0);
        // Three parameters away from their values, on a step of the stepped ones.
        const YHostParameterTable& table = source.Adapter().GetPlugin()->GetHostTable();
        std::vector<std::pair<int32_t, float>> set;
        for (int32_t index = 0; index < source.effect->numParams && set.size() < 3; ++index) {
            // The count is that of the positions a parameter can take, so neighbouring positions
            // are 1 / (steps - 1) apart.
            const int32_t steps = table.GetParameter(index)->GetStepCount();
            const float old = ParameterValue(source, index);
            // The target lies more than 0.2 from the old value before it is rounded to a step. An
            // old value of 1.0 gives 0.62, and 0.5, which is only 0.12 away from 0.62, gives 0.21.
            float value = std::fabs(old - 0.62f) > 0.2f ? 0.62f : 0.21f;
            // Rounds to a position the parameter can hold, or reading back would give another
            // number. With 4 positions 0.62 * 3 = 1.86 rounds to 2 and gives 2/3. The test for 2
            // or more also keeps the divisor from being 0.
            if (steps >= 2) value = std::round(value * float(steps - 1)) / float(steps - 1);
            source.effect->setParameter(source.effect, index, value);
            // Read back at once with no block in between, which is the first half of what this
            // test is about.
            EXPECT_FLOAT_EQ(ParameterValue(source, index), value) << index << " before " << what;
            set.emplace_back(index, value);
        }
        void* data = nullptr;
        // The size is the return value and the address comes back through data. The chunk is taken
        // before any further block, so it must already contain values that processing has not
        // reached.
        const intptr_t size = source.Dispatch(vst2::effGetChunk, 0, 0, &data);
        // Stops the test here on failure, since the next line would otherwise read through a null
        // pointer.
        ASSERT_GT(size, 0);
        // The memory behind the pointer belongs to the effect, so the bytes are copied before
        // anything else is asked of it.
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

        // The blocks that follow (after the host resumed the effect) reach them.
        if (before == Before::kBlocksAndDeactivation) source.Dispatch(vst2::effMainsChanged, 0, 1);
        // Without earlier blocks the buffers were never sized, so this part applies to the other
        // two states only.
        if (before != Before::kNothing) {
            for (int32_t b = 0; b < 2; ++b) source.Process(256);
            for (const auto& [index, value] : set)
                EXPECT_NEAR(table.GetParameter(index)->GetNormalized(), value, 1e-6)
                    << index << " before " << what;
        }

        // A second instance starts from its own defaults, so the values found in it can only have
        // come from the chunk.
        Host loaded;
        loaded.Create(
            CreateProductPlugin(YProductIdentity::kProductName, YProductIdentity::kCategory).release());
        loaded.Start();
        ASSERT_EQ(loaded.Dispatch(vst2::effSetChunk, 0, intptr_t(bytes.size()), bytes.data()), 1);
        for (const auto& [index, value] : set)
            EXPECT_NEAR(ParameterValue(loaded, index), value, 1e-6) << index << " before " << what;
    }
}

// The text shown at 0.3 is kept, the parameter is moved to 0.9, and the text alone has to bring it
// back. Comparing the texts proves the way there and back, and the comparison of normalized values
// further down proves the precision.
TEST(YAudioPluginVSTAdapterTests, ValueTextsSetParametersThroughThePluginsOwnConversion) {
    Host host;
    auto* plugin = new YTestGainPlugin;
    host.Create(plugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.3f);
    std::string shown = host.Text(vst2::effGetParamDisplay, 0);
    host.effect->setParameter(host.effect, 0, 0.9f);
    // Taking the text by value gives each call its own writable copy, whose data() ends in a zero.
    const auto setFromText = [&](int32_t index, std::string text) {
        return host.effect->dispatcher(host.effect, vst2::effString2Parameter, index, 0, text.data(), 0.0f);
    };
    ASSERT_EQ(setFromText(0, shown), 1) << shown;
    EXPECT_EQ(host.Text(vst2::effGetParamDisplay, 0), shown);
    // Full precision: what the plug-in reads from the text, not a float of it.
    const YAutomatable* gain = plugin->GetHostTable().GetParameter(0);
    // An exact comparison of the full values: passing through the float of setParameter on the way
    // would lose digits and fail here.
    EXPECT_EQ(gain->GetValueNormalized(), gain->TextToNormalized(YString::ConstructAnsi(shown.c_str())));
    // An index outside the table and a null text are both refused with 0.
    for (int32_t index : {-1, host.effect->numParams}) EXPECT_EQ(setFromText(index, shown), 0) << index;
    EXPECT_EQ(host.effect->dispatcher(host.effect, vst2::effString2Parameter, 0, 0, nullptr, 0.0f), 0);
}

// A value the plug-in sends may come straight back from the host through setParameter. The
// parameter is left at 0.25 first, so an echo of 0.8 or 0.9 that was applied would be seen.
TEST(YAudioPluginVSTAdapterTests, AutomationFromThePluginReachesTheHostWithoutAnEcho) {
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.25f);
    YAudioPluginVSTAdapter& adapter = host.Adapter();
    adapter.BeginParameterEdit(0);
    adapter.SetParameterAutomated(0, 0.8);
    // The indirect call has to reach the host just like the direct one, so two values are expected
    // in the order sent.
    adapter.SetParameterAutomatedIndirect(0, 0.9);
    adapter.EndParameterEdit(0);
    ASSERT_EQ(host.automated.size(), 2u);
    EXPECT_EQ(host.automated[0].index, 0);
    EXPECT_FLOAT_EQ(host.automated[0].value, 0.8f);
    EXPECT_FLOAT_EQ(host.automated[1].value, 0.9f);
    // The begin leaves {0, 0} and the end {0, 3}. The two values in between must not open a
    // gesture of their own.
    EXPECT_EQ(host.edits, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 3}}));
    EXPECT_FLOAT_EQ(ParameterValue(host, 0), 0.25f) << "the echo was not applied";
    // Each send has to bring the counter back to where it was, so it must be 0 once both are over.
    EXPECT_EQ(adapter.GetPlugin()->GetAutomation().EchoCounter().load(), 0);
    adapter.UpdateParameterNames();
    adapter.NotifyPresetChanged();
    // Renamed parameters and a changed preset each ask the host for one display update, which
    // makes two.
    EXPECT_EQ(host.updateDisplay, 2);
}

TEST(YAudioPluginVSTAdapterTests, ChunksRestoreTheStateAndRefusedOnesKeepIt) {
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.3f);
    void* data = nullptr;
    const intptr_t size = host.Dispatch(vst2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // Kept unchanged to the end, because the last check compares a later chunk with it.
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    host.effect->setParameter(host.effect, 0, 0.9f);
    std::vector<uint8_t> bytes = saved;
    // The chunk was fetched with index 0, a bank, and is loaded with index 1, a program. With a
    // single program both are accepted alike.
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 1, intptr_t(bytes.size()), bytes.data()), 1);
    EXPECT_NEAR(ParameterValue(host, 0), 0.3f, 1e-6);

    // A value found neither in the saved chunk nor set just before, so a partly applied chunk
    // would be noticed.
    host.effect->setParameter(host.effect, 0, 0.6f);
    // The first half of a good chunk has a valid beginning, so it has to be refused for its
    // missing end, whereas the 100 equal bytes are wrong from the first.
    std::vector<uint8_t> broken(saved.begin(), saved.begin() + saved.size() / 2);
    std::vector<uint8_t> garbage(100, 0x5A);
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 0, intptr_t(broken.size()), broken.data()), 0);
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 0, intptr_t(garbage.size()), garbage.data()), 0);
    // A size of 0 or below is refused even though the pointer is good.
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 0, 0, garbage.data()), 0);
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 0, -5, garbage.data()), 0);
    EXPECT_FLOAT_EQ(ParameterValue(host, 0), 0.6f) << "a refused chunk keeps the state";

    void* again = nullptr;
    const intptr_t second = host.Dispatch(vst2::effGetChunk, 0, 0, &again);
    ASSERT_GT(second, 0);
    std::vector<uint8_t> latest(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + second);
    // The first chunk was taken at 0.3 and this one at 0.6, so equal trees would mean that an old
    // chunk had been handed out again.
    EXPECT_FALSE(SameChunkTree(saved, latest));
}

// The wording depends on the number of input buses. One bus gives plain channel numbers, the
// second of two is called Sidechain, and with three each label names bus and channel, so the
// fourth pin of three buses is "In 2 ch 2".
TEST(YAudioPluginVSTAdapterTests, PinsNameEveryChannelOfEveryBus) {
    struct Case {
        int32_t inputBuses;
        std::vector<std::string> inputs;
    };
    for (const Case& c :
         {Case{1, {"In 1", "In 2"}}, Case{2, {"In 1", "In 2", "Sidechain 1", "Sidechain 2"}},
          Case{3, {"In 1 ch 1", "In 1 ch 2", "In 2 ch 1", "In 2 ch 2", "In 3 ch 1", "In 3 ch 2"}}}) {
        Host host;
        auto* plugin = new YTestGainPlugin;
        plugin->GetConfiguration().inputBusCount = c.inputBuses;
        host.Create(plugin);
        // Each bus is stereo, so three buses make six inputs.
        EXPECT_EQ(host.effect->numInputs, int32_t(c.inputs.size()));
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            vst2::VstPinProperties pin{};
            ASSERT_EQ(host.Dispatch(vst2::effGetInputProperties, int32_t(i), 0, &pin), 1);
            EXPECT_STREQ(pin.label, c.inputs[i].c_str());
            EXPECT_EQ(pin.flags, vst2::kPinIsActive | vst2::kPinIsStereo);
            EXPECT_EQ(pin.arrangementType, vst2::kSpeakerArrStereo);
        }
        vst2::VstPinProperties untouched;
        // A pattern no answer would produce, so the comparison below shows whether a refused index
        // wrote even one byte.
        std::memset(&untouched, 0x33, sizeof untouched);
        // The index before the first pin and the one right after the last.
        for (int32_t index : {-1, int32_t(c.inputs.size())}) {
            vst2::VstPinProperties pin = untouched;
            EXPECT_EQ(host.Dispatch(vst2::effGetInputProperties, index, 0, &pin), 0);
            EXPECT_EQ(std::memcmp(&pin, &untouched, sizeof pin), 0);
        }
        vst2::VstPinProperties out{};
        ASSERT_EQ(host.Dispatch(vst2::effGetOutputProperties, 1, 0, &out), 1);
        // Pins are counted from 0 and labels from 1, so output pin 1 reads "Out 2", and index 2
        // already lies outside the stereo output.
        EXPECT_STREQ(out.label, "Out 2");
        EXPECT_EQ(host.Dispatch(vst2::effGetOutputProperties, 2, 0, &out), 0);
    }
}

// All cases run on one host, so a refused arrangement shows the counts of the last one taken: 3/2
// and 2/3 leave 1/1, and -1/2 leaves 2/0. Fewer channels than the buses have are taken, even no
// outputs, but only 2/2 counts as full.
TEST(YAudioPluginVSTAdapterTests, SpeakerArrangementsWithinTheBusesAreTaken) {
    Host host;
    host.Create(new YTestGainPlugin);
    struct Case {
        int32_t inputs, outputs;
        bool taken;
        int32_t hostInputs, hostOutputs;
        bool full;
    };
    for (const Case& c :
         {Case{1, 1, true, 1, 1, false}, Case{3, 2, false, 1, 1, false}, Case{2, 3, false, 1, 1, false},
          Case{2, 2, true, 2, 2, true}, Case{2, 0, true, 2, 0, false}, Case{-1, 2, false, 2, 0, false}}) {
        vst2::VstSpeakerArrangement in{}, out{};
        in.numChannels = c.inputs;
        out.numChannels = c.outputs;
        EXPECT_EQ(host.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out),
                  c.taken ? 1 : 0)
            << c.inputs << "/" << c.outputs;
        EXPECT_EQ(host.Adapter().Channels().HostInputCount(), c.hostInputs) << c.inputs << "/" << c.outputs;
        EXPECT_EQ(host.Adapter().Channels().HostOutputCount(), c.hostOutputs) << c.inputs << "/" << c.outputs;
        EXPECT_EQ(host.Adapter().Channels().IsFullConfiguration(), c.full) << c.inputs << "/" << c.outputs;
    }
    vst2::VstSpeakerArrangement any{};
    // Either arrangement may be missing, and both calls have to be refused without reading through
    // the null pointer.
    EXPECT_EQ(host.Dispatch(vst2::effSetSpeakerArrangement, 0, 0, &any), 0);
    EXPECT_EQ(host.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&any), nullptr), 0);
}

// The normalized value 0.25 stands for a factor of 0.5: an input of 0.5 comes out as 0.25 and one
// of -0.25 as -0.125.
TEST(YAudioPluginVSTAdapterTests, StereoBlocksApplyTheGainAndLeaveTheInputs) {
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    host.effect->setParameter(host.effect, 0, 0.25f);
    host.SizeBuffers(2, 2);
    // From a single sample to a long block: the last sample is the one checked, and it must carry
    // the full gain even when it is also the first.
    for (int32_t n : {1, 64, 4096}) {
        for (int32_t i = 0; i < n; ++i) {
            host.In(0)[size_t(i)] = 0.5f;
            host.In(1)[size_t(i)] = -0.25f;
        }
        host.Process(n);
        EXPECT_FLOAT_EQ(host.Out(0)[size_t(n - 1)], 0.25f) << n;
        EXPECT_FLOAT_EQ(host.Out(1)[size_t(n - 1)], -0.125f) << n;
        // Outputs are separate buffers here, so the input must still hold what the host wrote.
        EXPECT_EQ(host.In(0)[size_t(n - 1)], 0.5f) << n;
    }
}

TEST(YAudioPluginVSTAdapterTests, MonoHostsGetTheirChannelOnceAndKeepTheirInputs) {
    // In place (the output is the input's buffer) and apart; a sample out of
    // range in the input is silenced for the plug-in, not in the host's buffer.
    for (bool inPlace : {false, true}) {
        Host host;
        host.Create(new YTestGainPlugin);
        vst2::VstSpeakerArrangement mono{};
        mono.numChannels = 1;
        // One record serves as input and output arrangement, giving one channel each way.
        ASSERT_EQ(host.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &mono),
                  1);
        host.Start();
        host.effect->setParameter(host.effect, 0, 0.25f);
        host.SizeBuffers(1, 1);
        // A reference, so in place the checks below look at the very buffer that was the input.
        std::vector<float>& output = inPlace ? host.In(0) : host.Out(0);
        float* in[1] = {host.In(0).data()};
        float* out[1] = {output.data()};
        for (int32_t n : {64, 7}) {
            // Refilled for each length, because in place the previous block has left its output
            // here.
            for (int32_t i = 0; i < n; ++i) host.In(0)[size_t(i)] = 0.5f;
            // Called directly with these pointer arrays, since the in-place run needs the same
            // address on both sides.
            host.effect->processReplacing(host.effect, in, out, n);
            // 0.5 times the factor 0.5 gives 0.25. If the plug-in's two channels were added up for
            // the one host channel, 0.5 would be found.
            for (int32_t i = 0; i < n; ++i) ASSERT_FLOAT_EQ(output[size_t(i)], 0.25f) << inPlace << " " << n;
            if (!inPlace) {
                EXPECT_EQ(host.In(0)[size_t(n - 1)], 0.5f);
            }
        }
        // In place the output replaces the input, so whether the input was left alone can be
        // checked only with separate buffers.
        if (inPlace) continue;
        host.In(0)[3] = std::numeric_limits<float>::quiet_NaN();
        host.effect->processReplacing(host.effect, in, out, 8);
        EXPECT_TRUE(std::isnan(host.In(0)[3])) << "the host's input is not written";
        // The NaN reaches the plug-in as 0, so the output at the same position is 0 as well.
        EXPECT_EQ(host.Out(0)[3], 0.0f);
    }
}

TEST(YAudioPluginVSTAdapterTests, SideChainBusWithoutHostChannelsGetsNone) {
    Host host;
    auto* plugin = new YTestGainPlugin;
    // Two input buses would need four host channels, but the arrangement below gives only two, so
    // the main bus is filled and the side chain is left without.
    plugin->GetConfiguration().inputBusCount = 2;
    host.Create(plugin);
    vst2::VstSpeakerArrangement in{}, out{};
    in.numChannels = 2;
    out.numChannels = 2;
    ASSERT_EQ(host.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    EXPECT_FALSE(host.Adapter().Channels().IsFullConfiguration());
    host.Start();
    // The normalized value 0.5 stands for a factor of 1, so the main input has to come out
    // unchanged.
    host.effect->setParameter(host.effect, 0, 0.5f);
    host.SizeBuffers(2, 2);
    for (int32_t i = 0; i < 32; ++i) host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.5f;
    host.Process(32);
    EXPECT_FLOAT_EQ(host.Out(0)[31], 0.5f);
    EXPECT_FLOAT_EQ(host.Out(1)[31], 0.5f);
}

// A value of -1 stands for unknown. One host runs through all cases, so anything left over from
// the case before, such as a tempo of 90, would be noticed.
TEST(YAudioPluginVSTAdapterTests, TimeInformationBecomesTheTransport) {
    struct Case {
        const char* what;
        vst2::VstTimeInfo time;
        double tempo, position, barStart, cycleStart, cycleEnd;
        int64_t samplePosition;
        int32_t numerator, denominator;
        bool playing;
    };
    constexpr int32_t kAll = vst2::kTempoValid | vst2::kPpqPosValid | vst2::kBarsValid | vst2::kTimeSigValid |
                             vst2::kCyclePosValid | vst2::kTransportPlaying;
    // The bar start is rounded to the nearest beat unit, counted in quarters: in 6/8 the unit is
    // 0.5 and 7.3 becomes 7.5, in 7/16 it is 0.25 and 7.3 becomes 7.25. A tempo of 1 and a cycle
    // without length count as unknown. Without any flag the sample position and the cycle are
    // still taken, but the signature falls back to 4/4, as it does for a numerator of 0.
    const Case cases[] = {
        {"all valid",
         {4410.4, 44100, 0, 9.5, 120, 8, 4, 12, 0, 0, 0, 0, 0, kAll},
         120,
         9.5,
         8,
         4,
         12,
         4410,
         4,
         4,
         true},
        {"bar of 6/8",
         {0, 44100, 0, 7.6, 90, 7.3, 0, 0, 6, 8, 0, 0, 0, kAll},
         90,
         7.6,
         7.5,
         -1,
         -1,
         0,
         6,
         8,
         true},
        {"bar of 7/16",
         {0, 44100, 0, 7.6, 90, 7.3, 0, 0, 7, 16, 0, 0, 0, kAll},
         90,
         7.6,
         7.25,
         -1,
         -1,
         0,
         7,
         16,
         true},
        {"slow tempo, empty cycle",
         {0, 44100, 0, 1, 1.0, 0, 4, 4 + 1e-11, 3, 4, 0, 0, 0, kAll},
         -1,
         1,
         0,
         -1,
         -1,
         0,
         3,
         4,
         true},
        {"nothing valid",
         {100, 44100, 0, 3, 120, 2, 1, 2, 5, 4, 0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         100,
         4,
         4,
         false},
        {"numerator 0",
         {0, 44100, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, vst2::kTimeSigValid},
         -1,
         -1,
         -1,
         -1,
         -1,
         0,
         4,
         4,
         false},
    };
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    host.SizeBuffers(2, 2);
    for (const Case& c : cases) {
        host.time = c.time;
        host.Process(16);
        const YTransportInfo& t = host.Adapter().Transport();
        // The adapter has to ask for the same set of fields in each block, whatever the host
        // answered before.
        EXPECT_EQ(host.lastTimeMask, 0x3EC7) << c.what;
        EXPECT_EQ(t.tempo, c.tempo) << c.what;
        EXPECT_EQ(t.position, c.position) << c.what;
        EXPECT_EQ(t.barStart, c.barStart) << c.what;
        EXPECT_EQ(t.cycleStart, c.cycleStart) << c.what;
        EXPECT_EQ(t.cycleEnd, c.cycleEnd) << c.what;
        EXPECT_EQ(t.samplePosition, c.samplePosition) << c.what;
        EXPECT_EQ(t.numerator, c.numerator) << c.what;
        EXPECT_EQ(t.denominator, c.denominator) << c.what;
        EXPECT_EQ((t.flags & YTransportInfo::kPlaying) != 0, c.playing) << c.what;
    }
    // With no time record at all, the transport must go back to unknown and 4/4. The last case
    // left a sample position of 0, so the -1 below proves the reset.
    host.giveTime = false;
    host.Process(16);
    const YTransportInfo& t = host.Adapter().Transport();
    EXPECT_EQ(t.tempo, -1);
    EXPECT_EQ(t.samplePosition, -1);
    EXPECT_EQ(t.numerator, 4);
}

// Process level 4 is the host's offline level and 2 its realtime one. The exception compares the
// whole product name without regard to case: DREAM ii is caught, while Dream III is not.
TEST(YAudioPluginVSTAdapterTests, OfflineRenderingExceptInDreamII) {
    struct Case {
        const char* product;
        intptr_t level;
        bool offline;
    };
    for (const Case& c : {Case{"Test Host", 4, true}, Case{"Test Host", 2, false}, Case{"Dream II", 4, false},
                          Case{"DREAM ii", 4, false}, Case{"Dream III", 4, true}}) {
        Host host;
        host.product = c.product;
        host.processLevel = c.level;
        host.Create(new YTestGainPlugin);
        host.Start();
        host.SizeBuffers(2, 2);
        host.time = vst2::VstTimeInfo{};
        // The host claims a valid position but no running transport. An offline block nevertheless
        // counts as playing and its position is unknown (-1), while the others take over position
        // 0 and stand still.
        host.time.flags = vst2::kPpqPosValid;
        host.Process(8);
        EXPECT_EQ(host.Adapter().GetPlugin()->GetConfiguration().IsRenderingOffline(), c.offline)
            << c.product;
        EXPECT_EQ((host.Adapter().Transport().flags & YTransportInfo::kPlaying) != 0, c.offline) << c.product;
        EXPECT_EQ(host.Adapter().Transport().position, c.offline ? -1.0 : 0.0) << c.product;
    }
}

TEST(YAudioPluginVSTAdapterTests, MIDIGoesInAndComesBackOut) {
    Host host;
    auto* plugin = new YTestGainPlugin;
    plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
    host.Create(plugin);
    host.Start();
    plugin->GetConfiguration().midiThru = true;
    host.SizeBuffers(2, 2);

    // Each entry is status, two data bytes and offset. A status of -1 makes the test host send an
    // event that is not MIDI.
    host.SendMIDI({{-1, 0, 0, 0}});
    EXPECT_EQ(host.lastEventsAnswer, 1);
    host.Process(32);
    EXPECT_EQ(plugin->midiEvents.load(), 0) << "SysEx is dropped";

    // An offset beyond the block is its last sample.
    host.SendMIDI({{0x90, 60, 100, 5}, {-1, 1, 2, 0}, {0x80, 60, 0, 20}, {0x90, 62, 1, 500}});
    EXPECT_EQ(host.lastEventsAnswer, 1);
    host.Process(32);
    // The counter runs over the whole test, and the block before added nothing to it.
    EXPECT_EQ(plugin->midiEvents.load(), 3);
    ASSERT_EQ(host.received.size(), 3u);
    const vst2::VstMidiEvent& on = host.received[0];
    EXPECT_EQ(on.type, vst2::kMidiType);
    EXPECT_EQ(on.byteSize, 32);
    EXPECT_EQ(on.deltaFrames, 5);
    EXPECT_EQ(uint8_t(on.midiData[0]), 0x90);
    EXPECT_EQ(on.midiData[1], 60);
    EXPECT_EQ(on.midiData[2], 100);
    // Joined by OR, so one comparison finds any field that is not zero. They are zero because each
    // record is cleared before it is filled.
    EXPECT_EQ(on.flags | on.noteLength | on.noteOffset | on.detune | on.noteOffVelocity, 0);
    EXPECT_EQ(host.received[1].deltaFrames, 20);
    EXPECT_EQ(host.received[2].midiData[1], 62);
    EXPECT_EQ(host.received[2].deltaFrames, 31);

    // More than the queue holds in one block: the surplus is dropped, not grown.
    std::vector<std::vector<int32_t>> flood(YOutgoingMIDIQueue::kCapacity + 10, {0x90, 61, 1, 0});
    host.SendMIDI(flood);
    // The host collects across blocks, so the three events from above have to go before counting.
    host.received.clear();
    host.Process(32);
    EXPECT_EQ(int32_t(host.received.size()), YOutgoingMIDIQueue::kCapacity);
    // The count adds up the losses of the incoming and the outgoing queue, so it does not matter
    // which of them turned the surplus away.
    EXPECT_GE(host.Adapter().DroppedMIDIEvents(), 10);
}

TEST(YAudioPluginVSTAdapterTests, LatencyIsTheInitialDelay) {
    Host host;
    host.Create(new YTestGainPlugin);
    // Creating the effect already reported a latency, so only the difference from here on is
    // compared.
    const int32_t before = host.ioChanged;
    host.Adapter().ReportLatency(64);
    EXPECT_EQ(host.effect->initialDelay, 64);
    EXPECT_EQ(host.ioChanged, before + 1);
    EXPECT_EQ(host.Adapter().GetReportedLatency(), 64);
}

TEST(YAudioPluginVSTAdapterTests, GesturesTheHostNeverSawEndedEndFromItsUICalls) {
    // Time now moves only when the test advances it, and the clock has to be replaced before the
    // adapter is made and used.
    YAudioPluginBase::SetClock(&YTestHostAdapter::Clock);
    Host host;
    host.Create(new YTestGainPlugin);
    host.Start();
    // A value sent with no edit begun by the plug-in: the adapter opens the gesture itself, and no
    // call from the plug-in closes it.
    host.Adapter().SendAutomation(0, 0.4);
    ASSERT_EQ(host.edits, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_FLOAT_EQ(host.automated[0].value, 0.4f);
    // A host showing its generic parameter view asks for texts now and then.
    for (int32_t step = 0; step < 15; ++step) {
        YTestHostAdapter::Time().fetch_add(100);
        host.Text(vst2::effGetParamDisplay, 0);
    }
    // Exactly one end is expected, although more requests may follow after the gesture has been
    // closed.
    EXPECT_EQ(host.edits, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 3}}));
}
