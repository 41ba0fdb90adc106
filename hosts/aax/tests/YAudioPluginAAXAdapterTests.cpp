// The AAX adapter through a fake AAX host: creation, EffectInit, parameters
// and the master bypass, chunks, notifications, the process callback,
// transport and MIDI.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"
#include "plugin/core/YAudioPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace {

using namespace YAAXTestHost;

// The choice parameter takes its count of 6 separately from this list, so a name added or removed
// here needs that number in SteppedPlugin changed too.
const char* const kModeNames[] = {"Soft", "Medium", "Hard", "Brick", "Vintage", "Modern"};
// The parameter is given the address of this pointer, not of the array, so the pointer has to be
// an object of its own. At namespace scope it outlives the plug-ins the tests build.
const char* const* kModeList = kModeNames;

// The gain plug-in with a stepped second parameter.
class SteppedPlugin : public YTestGainPlugin {
public:
    // Adds one stepped parameter beside the continuous gain, so that a test walking the host table
    // meets both kinds of row. Tests find its row through the address of mode and assume no fixed
    // index.
    SteppedPlugin() : mode(YValueCell<int32_t>(1), &kModeList, 6) {
        YParameter::SetupChoice(mode, this, YString::ConstructAnsi("Knee Mode"),
                                YString::ConstructAnsi("Mode"), YString(), 1);
    }
    YChoiceParameter mode;
};

// An adapter initialised by the fake host: stereo in and out at 48 kHz.
struct Fixture {
    // Only builds the adapter and leaves initialisation to Init(), so a test can still change the
    // plug-in, the controller or the transport first. The raw plugin pointer is kept for
    // inspection; the fixture itself never deletes it.
    explicit Fixture(YTestGainPlugin* newPlugin = new YTestGainPlugin) : plugin(newPlugin) {
        adapter = std::make_unique<YAudioPluginAAXAdapter>(plugin);
        controller.effect = adapter.get();
    }
    // Hands the adapter plain pointers to controller and transport. A test may call it twice, as
    // the EffectInit test does.
    aax::Result Init() { return adapter->Initialize(&controller, &transport); }
    // Starts from -1, which lies outside the normalized range, so a getter that reports success
    // without writing a value shows up in the comparison that follows.
    double Value(const char* id) {
        double v = -1;
        EXPECT_EQ(adapter->GetParameterNormalizedValue(id, &v), aax::AAX_SUCCESS);
        return v;
    }
    // The length is the number of characters the host has room for; the name that comes back may
    // be a shorter form and not simply a cut one.
    std::string Name(const char* id, int32_t length) {
        aax::TextObject text;
        EXPECT_EQ(adapter->GetParameterNameOfLength(id, &text, length), aax::AAX_SUCCESS);
        return text.Get();
    }
    // Formats a value passed in by the caller, so it neither needs nor changes the parameter's
    // current value.
    std::string Text(const char* id, double value, int32_t length) {
        aax::TextObject text;
        EXPECT_EQ(adapter->GetParameterStringFromValue(id, value, &text, length), aax::AAX_SUCCESS);
        return text.Get();
    }
    // The state chunk as a host fetches it.
    std::vector<uint8_t> SaveState() {
        // The size has to be asked first: it sizes the record, and GetChunk refuses a state record
        // whose size was not asked for, as the chunk test shows.
        uint32_t size = 0;
        EXPECT_EQ(adapter->GetChunkSize(YAudioPluginAAXAdapter::kStateChunk, &size), aax::AAX_SUCCESS);
        ChunkRecord record(size);
        EXPECT_EQ(adapter->GetChunk(YAudioPluginAAXAdapter::kStateChunk, record.Get()), aax::AAX_SUCCESS);
        // GetChunk has to fill exactly the size announced before. The returned bytes are cut to
        // the size field of the record, so a wrong field would also damage what LoadState gets.
        EXPECT_EQ(record.Get()->size, int32_t(size));
        return std::vector<uint8_t>(record.Get()->Data(), record.Get()->Data() + record.Get()->size);
    }
    // Returns the adapter's result instead of expecting success, because the damaged chunks go
    // through here as well.
    aax::Result LoadState(const std::vector<uint8_t>& bytes) {
        ChunkRecord record(uint32_t(bytes.size()));
        // The size field is set by hand, as a host would set it from its session. A cut state
        // therefore arrives with a size that matches its bytes, and the refusal must come from its
        // content.
        record.Get()->size = int32_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), record.Get()->Data());
        return adapter->SetChunk(YAudioPluginAAXAdapter::kStateChunk, record.Get());
    }

    YTestGainPlugin* plugin;
    Controller controller;
    Transport transport;
    // Declared last so that it is destroyed first: the adapter was given pointers to controller
    // and transport, and both still exist while it shuts down.
    std::unique_ptr<YAudioPluginAAXAdapter> adapter;
};

} // namespace

TEST(YAudioPluginAAXAdapterTests, CreationBuildsTheProductForProTools) {
    // The dispatch function returns a raw pointer that the caller owns, hence the unique_ptr
    // around it.
    std::unique_ptr<aax::EffectParameters> effect(YAAXDispatchCreateInstance("OstrelCompressor", "Dynamics"));
    ASSERT_NE(effect, nullptr);
    auto& adapter = static_cast<YAudioPluginAAXAdapter&>(*effect);
    EXPECT_TRUE(adapter.Constructed());
    EXPECT_TRUE(adapter.HostProductName() == "ProTools");
    EXPECT_TRUE(adapter.GetAPIName() == "AAX");
    // No host has initialised this instance, so the configuration still holds the rate from
    // construction. The next test shows Initialize replacing it with the controller's rate.
    EXPECT_EQ(adapter.GetPlugin()->GetConfiguration().sampleRate, 44100.0);
    EXPECT_EQ(YAAXDispatchCreateInstance(nullptr, "Dynamics"), nullptr);
}

// Compares the AAX parameter list with the plug-in's host table row by row, after setting up a
// host and a plug-in whose values differ from the usual ones.
TEST(YAudioPluginAAXAdapterTests, EffectInitListsTheBypassAndEveryHostRow) {
    Fixture f(new SteppedPlugin);
    auto& stepped = static_cast<SteppedPlugin&>(*f.plugin);
    // Moved from their defaults before the host asks: the AAX default is the
    // parameter's default, the value its current value.
    f.plugin->gain.SetNormalizedChecked(0.8);
    // Brings the current value in line with the 0.8 just set, so that default and current value
    // differ and a mix-up of the two in the loop below would fail.
    f.plugin->gain.SyncCurrentValue();
    f.controller.rate = 96000.0;
    // With this input stem the adapter must report one input channel, while the untouched output
    // stem still gives two.
    f.controller.inputStem = 0x00000001;
    f.plugin->processingLatency = 17;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);

    EXPECT_EQ(f.plugin->GetConfiguration().sampleRate, 96000.0);
    EXPECT_EQ(f.adapter->InputChannels(), 1);
    EXPECT_EQ(f.adapter->OutputChannels(), 2);
    ASSERT_FALSE(f.controller.latencies.empty());
    // Only the last report counts, since the adapter may tell the host a latency more than once
    // during initialisation.
    EXPECT_EQ(f.controller.latencies.back(), f.plugin->GetReportedLatency());

    const YHostParameterTable& table = f.plugin->GetHostTable();
    const int32_t rows = table.GetHostParameterCount();
    ASSERT_GE(rows, 2);
    aax::ParameterManager& manager = f.adapter->Parameters();
    // The bypass takes index 0 of the manager, so table row r sits at index r + 1 while its id
    // stays the text of r. Row 0, for example, is At(1) with the id "0".
    ASSERT_EQ(manager.Count(), rows + 1);
    const aax::Parameter& bypass = *manager.At(0);
    EXPECT_EQ(bypass.Id(), "MasterBypassID");
    EXPECT_EQ(bypass.Name(), "Master Bypass");
    EXPECT_TRUE(bypass.TwoState());
    EXPECT_EQ(bypass.GetNumberOfSteps(), 2);
    EXPECT_EQ(bypass.ValueString(0.0), "bypass");
    EXPECT_EQ(bypass.ValueString(1.0), "on");
    for (int32_t row = 0; row < rows; ++row) {
        const aax::Parameter& p = *manager.At(row + 1);
        YAutomatable& a = *table.GetParameter(row);
        SCOPED_TRACE(p.Name());
        EXPECT_EQ(p.Id(), std::to_string(row));
        EXPECT_TRUE(p.Automatable());
        EXPECT_EQ(p.GetDefaultNormalizedValue(), a.GetDefaultNormalized());
        EXPECT_EQ(p.GetNormalizedValue(), a.GetValueNormalized());
        EXPECT_EQ(p.GetNumberOfSteps(), a.GetStepCount());
        // A step count of 0 marks a continuous parameter; anything above it makes the AAX
        // parameter discrete.
        EXPECT_EQ(p.Discrete(), a.GetStepCount() > 0);
        double reported = -1;
        // The default is read a second time through the adapter's own getter, which has to agree
        // with the value stored in the AAX parameter.
        EXPECT_EQ(f.adapter->GetParameterDefaultNormalizedValue(p.Id().c_str(), &reported), aax::AAX_SUCCESS);
        EXPECT_EQ(reported, a.GetDefaultNormalized());
    }
    // Looked up by address, so the test holds wherever the plug-in places the mode parameter in
    // its table.
    const int32_t modeRow = table.GetParameterIndex(&stepped.mode);
    ASSERT_GE(modeRow, 0);
    EXPECT_TRUE(manager.At(modeRow + 1)->Discrete());
    EXPECT_GT(manager.At(modeRow + 1)->GetNumberOfSteps(), 0);
    EXPECT_NE(f.adapter->Parameters().Find("0")->GetDefaultNormalizedValue(), 0.8) << "not the current value";

    // Initialised again, the host's parameter list stays as it was.
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    // Ids must stay unique: a second Initialize that appended its rows again would double the list
    // and leave Find with two candidates.
    EXPECT_EQ(manager.Count(), rows + 1);

    // The bypass packet reaches context field 4.
    f.adapter->DispatchPackets();
    // Exactly one packet is expected, although Initialize has run twice by now.
    ASSERT_EQ(f.controller.packets.size(), 1u);
    EXPECT_EQ(f.controller.packets[0].first, YAAXField::kMasterBypass);
    EXPECT_EQ(f.controller.packets[0].second, 0);
}

// Covers the bypass by itself, because it has its own id, its own texts and a two-state value, and
// does not come from a row of the host table.
TEST(YAudioPluginAAXAdapterTests, MasterBypassNamesTextsAndValues) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    const char* id = YAudioPluginAAXAdapter::kMasterBypassId;
    const struct {
        int32_t length;
        const char* name;
    } names[] = {{13, "Master Bypass"}, {12, "Mast Byp"}, {8, "Mast Byp"}, {7, "MstByp"},
                 {6, "MstByp"},         {5, "MByp"},      {4, "MByp"}};
    // The longest prepared name that fits is chosen, and nothing is cut. "Master Bypass" has 13
    // characters and needs all 13; at 12 the 8 characters of "Mast Byp" are used, at 7 "MstByp",
    // at 5 "MByp".
    for (const auto& c : names) EXPECT_EQ(f.Name(id, c.length), c.name) << c.length;
    const struct {
        double value;
        int32_t length;
        const char* text;
    } texts[] = {{0.0, 8, "Off"}, {0.5, 8, "Bypassed"}, {0.5, 7, "Byp"}, {1.0, 20, "Bypassed"}};
    // The text follows the same threshold as the value, so 0.5 already reads as bypassed.
    // "Bypassed" needs 8 characters; with room for 7 the short form "Byp" is given.
    for (const auto& c : texts)
        EXPECT_EQ(f.Text(id, c.value, c.length), c.text) << c.value << " " << c.length;
    double value = -1;
    EXPECT_EQ(f.adapter->GetParameterDefaultNormalizedValue(id, &value), aax::AAX_SUCCESS);
    EXPECT_EQ(value, 0.0);

    const struct {
        double value;
        bool bypassed;
    } sets[] = {{0.5, true}, {0.4999, false}, {1.0, true}, {0.0, false}};
    // Values from 0.5 up switch the bypass on, and reading back gives only 0 or 1: 0.4999 comes
    // back as 0.0. No block runs here, so the switch has to take effect at once, unlike the gain
    // in the next test.
    for (const auto& c : sets) {
        EXPECT_EQ(f.adapter->SetParameterNormalizedValue(id, c.value), aax::AAX_SUCCESS);
        EXPECT_EQ(f.plugin->GetBuiltIns().bypass.IsOn(), c.bypassed) << c.value;
        EXPECT_EQ(f.Value(id), c.bypassed ? 1.0 : 0.0);
    }
    // The host's own automation of the bypass.
    f.adapter->UpdateParameterNormalizedValue(id, 1.0, aax::UpdateSource::kHost);
    EXPECT_TRUE(f.plugin->GetBuiltIns().bypass.IsOn());

    // The plug-in's bypass sent as automation: the host records it, and its
    // echo does not come back into the plug-in.
    f.controller.echoUpdates = true;
    // The bypass is on from the host update above, so this is a real change. SetBypass changes the
    // plug-in and SendBypassAutomation then carries the new state to the host.
    f.plugin->SetBypass(false);
    f.adapter->SendBypassAutomation();
    ASSERT_FALSE(f.controller.requests.empty());
    EXPECT_EQ(f.controller.requests.back().id, id);
    EXPECT_EQ(f.controller.requests.back().value, 0.0);
    EXPECT_EQ(f.Value(id), 0.0);
    // The count has to return to 0 after the send. A count left over would make later host updates
    // look like echoes and keep them from the plug-in.
    EXPECT_EQ(f.plugin->GetAutomation().EchoCounter().load(), 0);
}

// Follows the gain through three entry points: the absolute set, the relative set and the host's
// update. Each one has to change both the AAX parameter and the plug-in, or neither when the value
// is not finite.
TEST(YAudioPluginAAXAdapterTests, HostValuesReachTheParameterAndBadOnesNever) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    Block block(2, 2, 64);
    block.Attach(*f.adapter);
    // A host value reaches the gain through a ramp that only moves while audio is processed. One
    // block of 64 samples is enough to finish it, so the checks come after a block.
    const auto settle = [&] { block.Run(64); };

    EXPECT_EQ(f.adapter->SetParameterNormalizedValue("0", 0.25), aax::AAX_SUCCESS);
    settle();
    EXPECT_NEAR(f.plugin->gain.GetNormalized(), 0.25, 1e-9);
    EXPECT_NEAR(f.Value("0"), 0.25, 1e-9);
    EXPECT_NEAR(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 0.25, 1e-7);

    // Relative changes clamp at the ends.
    f.adapter->SetParameterNormalizedRelative("0", 0.5);
    settle();
    // 0.25 + 0.5 gives 0.75. The same step again would give 1.25 and has to stop at 1.0, in the
    // plug-in as well as in the AAX parameter.
    EXPECT_NEAR(f.plugin->gain.GetNormalized(), 0.75, 1e-9);
    f.adapter->SetParameterNormalizedRelative("0", 0.5);
    settle();
    EXPECT_NEAR(f.plugin->gain.GetNormalized(), 1.0, 1e-9);
    EXPECT_NEAR(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 1.0, 1e-9);

    // The host's update goes through the ramps too.
    f.adapter->UpdateParameterNormalizedValue("0", 0.5, aax::UpdateSource::kHost);
    settle();
    EXPECT_NEAR(f.plugin->gain.GetNormalized(), 0.5, 1e-9);

    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    // Each bad value goes through every entry point before the check. Positive infinity matters
    // most for the bypass, since a bare comparison with 0.5 would switch it on.
    for (double v : bad) {
        f.adapter->SetParameterNormalizedValue("0", v);
        f.adapter->SetParameterNormalizedRelative("0", v);
        f.adapter->UpdateParameterNormalizedValue("0", v, aax::UpdateSource::kHost);
        f.adapter->SetParameterNormalizedValue(YAudioPluginAAXAdapter::kMasterBypassId, v);
        settle();
        EXPECT_NEAR(f.plugin->gain.GetNormalized(), 0.5, 1e-9) << v;
        EXPECT_NEAR(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 0.5, 1e-9) << v;
        EXPECT_FALSE(f.plugin->GetBuiltIns().bypass.IsOn()) << v;
    }

    // An update that echoes the plug-in's own automation changes only the
    // AAX parameter.
    f.plugin->GetAutomation().EchoCounter().fetch_add(1);
    f.adapter->UpdateParameterNormalizedValue("0", 0.9, aax::UpdateSource::kClient);
    // Taken back before the block runs, so the gain staying at 0.5 shows that the update was
    // dropped on arrival and not merely delayed.
    f.plugin->GetAutomation().EchoCounter().fetch_sub(1);
    settle();
    EXPECT_NEAR(f.plugin->gain.GetNormalized(), 0.5, 1e-9);
    // The two sides differ on purpose here: the AAX parameter holds the echoed 0.9 while the
    // plug-in keeps 0.5.
    EXPECT_NEAR(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 0.9, 1e-7);

    // Ids that name no row.
    for (const char* id : {"", "x", "99999", "-1", "1a"}) {
        // Unknown ids are answered with success, the value 0.0 and an empty name, not with an
        // error. "1a" has to be rejected as a whole; reading only its leading digit would change
        // row 1.
        EXPECT_EQ(f.adapter->SetParameterNormalizedValue(id, 0.1), aax::AAX_SUCCESS) << id;
        EXPECT_EQ(f.Value(id), 0.0) << id;
        EXPECT_EQ(f.Name(id, 32), "") << id;
    }
}

// Walks the whole table, so the gain and the stepped parameter are both checked against the text
// the plug-in itself produces.
TEST(YAudioPluginAAXAdapterTests, ParameterTextsComeFromThePlugin) {
    Fixture f(new SteppedPlugin);
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    const YHostParameterTable& table = f.plugin->GetHostTable();
    for (int32_t row = 0; row < table.GetHostParameterCount(); ++row) {
        const std::string id = std::to_string(row);
        YAutomatable& a = *table.GetParameter(row);
        // The expected name goes through the same steps as the adapter's: the table's name,
        // capitalised within 32 characters, as UTF-8.
        const std::string full = table.GetParameterName(row, false).CapitalizeWords(32).ToUtf8();
        EXPECT_EQ(f.Name(id.c_str(), 32), full);
        aax::TextObject name;
        f.adapter->GetParameterName(id.c_str(), &name);
        EXPECT_EQ(name.Get(), full);
        // Only the length is checked at 4, because how the plug-in shortens a name is its own
        // affair.
        EXPECT_LE(f.Name(id.c_str(), 4).size(), 4u);
        for (double v : {0.0, 0.3, 1.0}) {
            const std::string text = a.NormalizedToText(v).ToUtf8();
            EXPECT_EQ(f.Text(id.c_str(), v, 64), text);
            // Value texts are simply cut to the length, unlike the bypass texts, which have a
            // prepared short form.
            EXPECT_EQ(f.Text(id.c_str(), v, 2), text.substr(0, 2));
        }
    }
}

TEST(YAudioPluginAAXAdapterTests, ChunksRoundTripAndARefusedOneKeepsTheState) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    int32_t count = 0;
    ASSERT_EQ(f.adapter->GetNumberOfChunks(&count), aax::AAX_SUCCESS);
    EXPECT_EQ(count, 2);
    const struct {
        int32_t index;
        aax::CTypeID id;
        aax::Result result;
    } ids[] = {{0, aax::FourCC("elck"), aax::AAX_SUCCESS},
               {1, aax::FourCC("Vand"), aax::AAX_SUCCESS},
               {2, 0, aax::AAX_ERROR_INVALID_CHUNK_INDEX},
               {-1, 0, aax::AAX_ERROR_INVALID_CHUNK_INDEX}};
    for (const auto& c : ids) {
        // Filled with a value that no case expects, so the last two rows also prove that a refused
        // index overwrites the id with 0.
        aax::CTypeID id = 12345;
        EXPECT_EQ(f.adapter->GetChunkIDFromIndex(c.index, &id), c.result) << c.index;
        EXPECT_EQ(id, c.id) << c.index;
    }

    f.plugin->gain.SetNormalizedChecked(0.3);
    const std::vector<uint8_t> saved = f.SaveState();
    ASSERT_FALSE(saved.empty());
    // Moved away from the saved 0.3, so the load has to bring the value back and cannot pass by
    // leaving it alone.
    f.plugin->gain.SetNormalizedChecked(0.9);
    EXPECT_EQ(f.LoadState(saved), aax::AAX_SUCCESS);
    EXPECT_NEAR(f.plugin->gain.GetValueNormalized(), 0.3, 1e-9);

    // Damaged chunks are refused whole.
    std::vector<uint8_t> cut(saved.begin(), saved.begin() + saved.size() / 2);
    std::vector<uint8_t> garbage(64, 0xA5);
    // 0.6 is neither the saved 0.3 nor the 0.9 set later, so even a partly applied state would be
    // noticed after the refusal.
    f.plugin->gain.SetNormalizedChecked(0.6);
    for (const auto* bad : {&cut, &garbage}) {
        // The same error code stands for every refused state, also for the garbage, whose size
        // field agrees with its 64 bytes.
        EXPECT_EQ(f.LoadState(*bad), aax::AAX_ERROR_INCORRECT_CHUNK_SIZE);
        EXPECT_NEAR(f.plugin->gain.GetValueNormalized(), 0.6, 1e-9);
    }

    // A chunk whose size the host never asked is not written into its record.
    ChunkRecord small(4);
    small.Get()->size = 4;
    EXPECT_EQ(f.adapter->GetChunk(YAudioPluginAAXAdapter::kStateChunk, small.Get()),
              aax::AAX_ERROR_INCORRECT_CHUNK_SIZE);
    // The size field is set to 0, so a host that ignores the error still finds no bytes to store.
    EXPECT_EQ(small.Get()->size, 0);

    // The parameter chunk of the base restores the host values.
    uint32_t size = 0;
    ASSERT_EQ(f.adapter->GetChunkSize(aax::FourCC("elck"), &size), aax::AAX_SUCCESS);
    ChunkRecord parameters(size);
    ASSERT_EQ(f.adapter->GetChunk(aax::FourCC("elck"), parameters.Get()), aax::AAX_SUCCESS);
    // Changes the value between fetching the chunk and restoring it, so that SetChunk has
    // something to undo.
    f.adapter->SetParameterNormalizedValue("0", 0.1);
    ASSERT_EQ(f.adapter->SetChunk(aax::FourCC("elck"), parameters.Get()), aax::AAX_SUCCESS);
    // After the restore the adapter's value and the AAX parameter have to agree, although no block
    // has run since.
    EXPECT_NEAR(f.Value("0"), f.adapter->Parameters().Find("0")->GetNormalizedValue(), 1e-7);
    EXPECT_NE(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 0.1f);
}

TEST(YAudioPluginAAXAdapterTests, NotificationsSwitchOfflineAndKeepNames) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    // These two notifications carry no data; the id alone switches offline rendering on and, with
    // the next one, off again.
    f.adapter->NotificationReceived(aax::FourCC("AXof"), nullptr, 0);
    EXPECT_TRUE(f.plugin->GetConfiguration().IsRenderingOffline());
    f.adapter->NotificationReceived(aax::FourCC("AXox"), nullptr, 0);
    EXPECT_FALSE(f.plugin->GetConfiguration().IsRenderingOffline());

    // Each changed name reaches the plug-in; the same name in another case
    // is no change.
    const auto changes = [&] { return f.plugin->channelContextChanges.load(); };
    aax::TextObject name;
    name.Set("Lead Vocal");
    f.adapter->NotificationReceived(aax::FourCC("AXtn"), &name, sizeof name);
    EXPECT_TRUE(f.adapter->GetChannelName() == "Lead Vocal");
    EXPECT_EQ(changes(), 1);
    name.Set("LEAD VOCAL");
    f.adapter->NotificationReceived(aax::FourCC("AXtn"), &name, sizeof name);
    // The first spelling stays, because a name that differs only in case is not stored either.
    EXPECT_TRUE(f.adapter->GetChannelName() == "Lead Vocal");
    EXPECT_EQ(changes(), 1);
    name.Set("/sessions/take 2");
    f.adapter->NotificationReceived(aax::FourCC("AXsp"), &name, sizeof name);
    EXPECT_TRUE(f.adapter->GetHostPath() == "/sessions/take 2");
    // Channel name and path are kept apart: a new path counts as a change but leaves the name from
    // before.
    EXPECT_TRUE(f.adapter->GetChannelName() == "Lead Vocal");
    EXPECT_EQ(changes(), 2);
    // A name notification without data is accepted and ignored, so the stored name and the count
    // stay as they were.
    EXPECT_EQ(f.adapter->NotificationReceived(aax::FourCC("AXtn"), nullptr, 0), aax::AAX_SUCCESS);
    EXPECT_EQ(changes(), 2);
}

// Runs two adapters with different input counts through one callback, so state shared between them
// by mistake would show in the output or in the sample counts.
TEST(YAudioPluginAAXAdapterTests, ProcessCallbackRunsEachContextsAdapter) {
    Fixture a, b;
    b.controller.inputStem = 0x00000001;
    ASSERT_EQ(a.Init(), aax::AAX_SUCCESS);
    ASSERT_EQ(b.Init(), aax::AAX_SUCCESS);
    a.adapter->SetParameterNormalizedValue("0", 0.25); // gain 0.5
    Block first(2, 2, 64), second(1, 2, 64);
    first.Attach(*a.adapter);
    second.Attach(*b.adapter);
    // Attach lets the adapter write its own address into the private data field. The callback has
    // nothing else to find the adapter by.
    EXPECT_EQ(first.privateData[0], a.adapter.get());
    for (auto* block : {&first, &second}) {
        block->length = 64;
        for (auto& channel : block->in) std::fill(channel.begin(), channel.end(), 0.5f);
    }
    void* contexts[2] = {&first.context, &second.context};
    // The callback takes a half-open range of context pointers, so the second argument points one
    // past the last. Three rounds leave time for the gain ramp to end before sample 63 is read.
    for (int i = 0; i < 3; ++i) YAAXProcessCallback(contexts, contexts + 2);
    // The first adapter halves its input, 0.5 * 0.5 = 0.25, while the second keeps its default
    // gain and passes 0.5 through.
    EXPECT_NEAR(first.Out(0)[63], 0.25f, 1e-6);
    EXPECT_NEAR(first.Out(1)[63], 0.25f, 1e-6);
    EXPECT_NEAR(second.Out(0)[63], 0.5f, 1e-6);
    EXPECT_EQ(a.plugin->processedSamples.load(), 3 * 64);
    EXPECT_EQ(b.plugin->processedSamples.load(), 3 * 64);

    // A private data block too small for the pointer is left alone, and a
    // context without an adapter is skipped.
    uint8_t tiny[4] = {1, 2, 3, 4};
    // Four bytes cannot hold a pointer on a 64-bit platform, so writing one would run past the
    // array.
    a.adapter->ResetFieldData(YAAXField::kPrivateData, tiny, sizeof tiny);
    EXPECT_EQ(tiny[0], 1);
    first.privateData[0] = nullptr;
    YAAXProcessCallback(contexts, contexts + 2);
    EXPECT_EQ(a.plugin->processedSamples.load(), 3 * 64);
    // Only the second count moves, from 192 to 256 samples: skipping the first context must not
    // end the loop over the others.
    EXPECT_EQ(b.plugin->processedSamples.load(), 4 * 64);
}

TEST(YAudioPluginAAXAdapterTests, SideChainIndexOutsideTheInputsIsIgnored) {
    Fixture f;
    // The second input bus is set before Init, since the adapter sets up its channels from the
    // configuration there.
    f.plugin->GetConfiguration().inputBusCount = 2;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    Block block(2, 2, 64, true);
    block.Attach(*f.adapter);
    for (auto& channel : block.in) std::fill(channel.begin(), channel.end(), 0.5f);
    // Tries a negative index, index 0 and indices from the two main inputs upwards, with the field
    // changed between blocks and without attaching again.
    for (int32_t index : {-5, 0, 2, 3, 1000}) {
        block.sideIndex = index;
        block.Run(64);
    }
    // Every index has to give a full block, 5 * 64 = 320 samples; one that is ignored costs the
    // side chain and not the block.
    EXPECT_EQ(f.plugin->processedSamples.load(), 5 * 64);
}

TEST(YAudioPluginAAXAdapterTests, TransportFollowsTheHost) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    // Host ticks per quarter note, as the expected position shows: 9 * q ticks are position 9.0.
    constexpr int64_t q = 960000;
    // A bar lasts numerator * 4 / denominator quarter notes, and barStart is the last multiple of
    // that at or before the position. In 7/8 a bar is 3.5, so position 8 lies in the bar from 7.0;
    // in 6/8 it is 3, so position 5 gives 3.0. If either number is 0, the whole signature becomes
    // 4/4, so 3/0 does not turn into 3/4.
    const struct {
        int32_t numerator, denominator;
        int64_t ticks;
        int32_t wantNumerator, wantDenominator;
        double barStart;
    } cases[] = {
        {4, 4, 9 * q, 4, 4, 8.0},     {3, 4, 7 * q, 3, 4, 6.0}, {6, 8, 7 * q, 6, 8, 6.0},
        {6, 8, 5 * q, 6, 8, 3.0},     {7, 8, 8 * q, 7, 8, 7.0}, {5, 8, 5 * q / 2, 5, 8, 2.5},
        {0, 4, 9 * q, 4, 4, 8.0},     {3, 0, 9 * q, 4, 4, 8.0}, {2, 2, 5 * q, 2, 2, 4.0},
        {4, 4, 3 * q / 2, 4, 4, 0.0},
    };
    for (const auto& c : cases) {
        f.transport.numerator = c.numerator;
        f.transport.denominator = c.denominator;
        f.transport.ticks = c.ticks;
        // The transport is read only when asked, so each case needs its own call before the result
        // is compared.
        f.adapter->GetPlaybackInfo();
        const YTransportInfo& t = f.adapter->Transport();
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        EXPECT_EQ(t.numerator, c.wantNumerator);
        EXPECT_EQ(t.denominator, c.wantDenominator);
        EXPECT_DOUBLE_EQ(t.position, double(c.ticks) / double(q));
        EXPECT_DOUBLE_EQ(t.barStart, c.barStart);
    }

    f.transport.samples = 123456;
    f.transport.tempo = 98.5;
    f.transport.looping = true;
    f.transport.loopStart = 4 * q;
    f.transport.loopEnd = 12 * q;
    f.transport.playing = true;
    f.adapter->GetPlaybackInfo();
    // The reference stays valid over the next GetPlaybackInfo, which fills the same object again;
    // the later checks rely on it.
    YTransportInfo& t = f.adapter->Transport();
    EXPECT_EQ(t.samplePosition, 123456);
    EXPECT_EQ(t.tempo, 98.5);
    // Loop points are converted like the position, from ticks to quarter notes: 4 * q becomes 4.0.
    EXPECT_EQ(t.cycleStart, 4.0);
    EXPECT_EQ(t.cycleEnd, 12.0);
    EXPECT_TRUE(t.flags & YTransportInfo::kPlaying);

    // The fake host still holds 123456 samples, so the -1 expected below comes from the changed
    // answer. An unanswered position must not keep the number from the previous call.
    f.transport.sampleAnswer = -1;
    f.transport.looping = false;
    f.transport.playing = false;
    f.adapter->GetPlaybackInfo();
    EXPECT_EQ(t.samplePosition, -1);
    // loopStart still holds 4 * q; -1 marks that there is no cycle, which 0 could not do because a
    // loop may begin there.
    EXPECT_EQ(t.cycleStart, -1.0);
    EXPECT_FALSE(t.flags & YTransportInfo::kPlaying);
}

TEST(YAudioPluginAAXAdapterTests, MIDIComesInFromTheNodeAndGoesOutInOrder) {
    Fixture f;
    // Set before Init, so that the adapter already finds a plug-in that handles MIDI when it is
    // initialised.
    f.plugin->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kHandlesMIDI;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    f.plugin->GetConfiguration().midiThru = true;
    Block block(2, 2, 64);
    block.Attach(*f.adapter);
    // The third packet lies at 500, beyond the 64 samples of the block, so the adapter also has to
    // cope with a time outside the block.
    const aax::MIDIPacket in[] = {Packet(0, 0x90, 60, 100), Packet(10, 0x80, 60, 0), Packet(500, 0xB0, 7, 3)};
    block.midiIn.SetInput(in, 3);
    block.Run(64);
    // The input is emptied before the second block, otherwise the same packets would be delivered
    // again.
    block.midiIn.SetInput(nullptr, 0);
    block.Run(64);
    EXPECT_GE(f.plugin->midiEvents.load(), 1);

    const uint8_t sent[][4] = {{0xC0, 5, 0, 0}, {0x90, 64, 90, 0}, {0xE0, 0, 64, 0}};
    for (int32_t i = 0; i < 3; ++i) f.adapter->GenerateMIDIEvent(i * 7, sent[i]);
    // With MIDI thru on, the output node may already hold messages from the blocks above, so only
    // the difference from here counts.
    const int32_t before = block.midiOut.postedCount;
    block.Run(64);
    ASSERT_EQ(block.midiOut.postedCount - before, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const aax::MIDIPacket& p = block.midiOut.posted[before + i];
        EXPECT_EQ(p.timestamp, uint32_t(i * 7));
        // The packet length is 4 for each message, even for the program change, which has just one
        // data byte.
        EXPECT_EQ(p.length, 4u);
        EXPECT_EQ(0, std::memcmp(p.data, sent[i], 4));
        EXPECT_EQ(p.isImmediate, 0);
    }

    // The queue is bounded: what does not fit is dropped and counted.
    const uint8_t note[4] = {0x90, 60, 1, 0};
    // No block runs in this loop, so nothing drains the queue and it is overfilled by exactly 10.
    for (int32_t i = 0; i < YOutgoingMIDIQueue::kCapacity + 10; ++i) f.adapter->GenerateMIDIEvent(0, note);
    // The three messages sent earlier were drained by their block. Were they still queued, 13
    // would be dropped.
    EXPECT_EQ(f.adapter->DroppedMIDIEvents(), 10);
    const int32_t mark = block.midiOut.postedCount;
    // A single block empties the full queue, however short it is against the number of messages.
    block.Run(64);
    EXPECT_EQ(block.midiOut.postedCount - mark, YOutgoingMIDIQueue::kCapacity);
}

// Goes the opposite way to the host value test: the plug-in starts the edit, and the controller
// records what the host is told.
TEST(YAudioPluginAAXAdapterTests, PluginAutomationReachesTheHost) {
    Fixture f;
    ASSERT_EQ(f.Init(), aax::AAX_SUCCESS);
    f.adapter->BeginParameterEdit(0);
    f.adapter->SetParameterAutomated(0, 0.7);
    f.adapter->EndParameterEdit(0);
    // The touch has to come before the release, so that the host sees the value change inside one
    // gesture. The row number 0 becomes the id "0".
    ASSERT_EQ(f.controller.touches.size(), 2u);
    EXPECT_EQ(f.controller.touches[0], "touch 0");
    EXPECT_EQ(f.controller.touches[1], "release 0");
    ASSERT_EQ(f.controller.requests.size(), 1u);
    EXPECT_EQ(f.controller.requests[0].id, "0");
    EXPECT_NEAR(f.adapter->Parameters().Find("0")->GetNormalizedValue(), 0.7, 1e-9);

    // Initialize has already reported a latency, so the list is cleared to see only the new
    // report.
    f.controller.latencies.clear();
    f.adapter->ReportLatency(128);
    ASSERT_EQ(f.controller.latencies.size(), 1u);
    EXPECT_EQ(f.controller.latencies[0], 128);
    // The adapter also remembers the value it passed on, for later questions about it.
    EXPECT_EQ(f.adapter->GetReportedLatency(), 128);
}
