/*
 * Saves a plug-in's state as a chunk, loads it into other instances and checks what arrives, what
 * the host hears and what is put back when a load fails. Host starts a StatePlugin in a test
 * adapter and catches the warning boxes; its Save and Load carry the chunk, while ReadChunkTree
 * and Encode turn it into a tree and back, so that a test can alter it on the way. The plug-in
 * classes override the store hooks to fail, to call back or to change their parameters in the
 * middle of a load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YChannelModes.h"
#include "testing/YTestHostAdapter.h"

namespace YPluginStateTestsDetail {

YHashedString Key(const char* name) {
    YHashedString key;
    key.Assign(YString::FromUtf8(name));
    return key;
}

// The test gain plug-in with a second parameter, a name with spaces, a
// counted set-up and hooks into its store.
class StatePlugin : public YTestGainPlugin {
public:
    // The spaces in the display name matter: the root element is named without them, as
    // MyComp2settings, while the warning texts carry the full name.
    StatePlugin() : mix(YValueCell<double>(0.5), 0.0, 1.0) {
        names.displayName = YString("My Comp 2");
        options.defaultChannelCount = 2;
        YParameter::SetupReal(mix, this, YString("Mix"), YString("Mix"), YString());
    }

    // The base class goes first, so both failures strike late: a load is refused, or a save fails,
    // after YTestGainPlugin::Store has done its part. duringLoad runs at that same point, while
    // the load is still under way.
    void Store(YXMLStore& store) override {
        YTestGainPlugin::Store(store);
        if (store.IsWriting()) {
            if (failSave) ThrowYException(YString("The disk is full."));
            return;
        }
        if (duringLoad) duringLoad();
        // A state that the plug-in refuses after it read part of it.
        if (store.item->FindAttribute(Key("Refuse"))) ThrowYException(YString("Damaged state."));
    }
    void Setup() override {
        ++setups;
        YTestGainPlugin::Setup();
    }
    int32_t GetChannelModeForTest() const { return configuration.channelMode; }
    void SetChannelModeForTest(int32_t mode) { configuration.channelMode = mode; }

    YRangedParameter mix;
    std::function<void()> duringLoad;
    bool failSave = false;
    int32_t setups = 0;
};

// Stand-ins for the modulators: four, each with one setting that marks it
// as changed from a new one and one value; and two multiparameters that
// never differ from new ones.
class ModulatorPlugin : public StatePlugin {
public:
    // Zero is written as a missing attribute, and a missing attribute is read back as zero, so a
    // tree without the key resets the value. LayoutPlugin uses this too: its extra row defaults to
    // 1, and a saved 0 still arrives as 0.
    static void StoreCount(YXMLStore& store, const char* key, int32_t& value) {
        if (store.IsWriting()) {
            YVariant number;
            number.SetInt(value);
            if (value != 0) store.item->SetAttribute(Key(key), number);
            return;
        }
        const YXMLAttribute* attribute = store.item->FindAttribute(Key(key));
        value = attribute ? attribute->GetValue().GetInt() : 0;
    }
    int32_t GetModulatorObjectCount() const override { return 4; }
    // The rate alone decides whether a modulator is worth saving; a depth next to a rate of 0 is
    // lost.
    bool ModulatorHasSettings(int32_t i) override { return rates[i] != 0; }
    void StoreModulatorSettings(int32_t i, YXMLStore& store) override { StoreCount(store, "Rate", rates[i]); }
    void StoreModulatorValues(int32_t i, YXMLStore& store) override { StoreCount(store, "Depth", depths[i]); }
    void ResetModulator(int32_t i) override { rates[i] = depths[i] = 0; }
    int32_t GetMultiParameterObjectCount() const override { return 2; }

    int32_t rates[4] = {};
    int32_t depths[4] = {};
};

// A started host with a state plug-in, and the warning boxes it shows.
struct Host {
    // The hook is set before the start, so that a warning from the start itself is caught. The
    // list is shared by the hosts, and creating another Host empties it.
    explicit Host(StatePlugin* started = new StatePlugin) : previousHook(SetWarningBoxHook(&Capture)) {
        Warnings().clear();
        plugin = started;
        EXPECT_TRUE(adapter.Start(plugin, 48000, 2, 2, 256));
    }
    // Puts back the hook found at construction, so hosts that overlap must end in reverse order.
    ~Host() { SetWarningBoxHook(previousHook); }

    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }
    static void Capture(const YString& text) { Warnings().push_back(text.ToUtf8()); }

    std::vector<uint8_t> Save() {
        std::vector<uint8_t> chunk;
        EXPECT_TRUE(adapter.SaveChunk(chunk));
        return chunk;
    }
    bool Load(const std::vector<uint8_t>& chunk) {
        return adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()));
    }
    bool Load(const std::string& chunk) {
        return adapter.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()));
    }

    YTestHostAdapter adapter;
    StatePlugin* plugin = nullptr;
    YWarningBoxHook previousHook;
};

// A plug-in moved away from every default that the state keeps.
void ChangeEverything(StatePlugin& p) {
    p.gain.SetNormalizedChecked(0.2);
    p.mix.SetNormalizedChecked(0.9);
    p.SetChannelModeForTest(3);
    p.GetBuiltIns().switches.limiter.store(1);
    p.GetBuiltIns().switches.sleepOnSilence.store(0);
    p.GetBuiltIns().oversamplingNormal.Member().SelectStep(3);
    p.GetBuiltIns().hqOversampling.SetOn(false);
    p.GetStateStore().GetMIDIControlSources().controllers[0] = 7;
    p.Context().maxLFOBlockSize = 512;
    p.GetConfiguration().sampleAccurateEvents.store(false);
}

std::vector<uint8_t> Bytes(const YString& text) {
    const std::string utf8 = text.ToUtf8();
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

// The YBX switch is global, so it is changed for this one save and then put back. Passing text as
// true disables YBX and leaves XML text.
std::vector<uint8_t> Encode(const YXMLItem& tree, bool compress, bool text) {
    const bool before = GetDisableYBX();
    SetDisableYBX(text);
    YMemoryStream stream;
    YXMLDocument::Save(tree, stream, compress);
    SetDisableYBX(before);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

} // namespace YPluginStateTestsDetail

using namespace YPluginStateTestsDetail;

// Letters count in ASCII terms: the two bytes of the accented letter vanish along with spaces,
// tabs and punctuation. The suffix is added to whatever is left of the name.
TEST(YPluginStateTests, RootNameKeepsOnlyLettersAndDigits) {
    struct Case {
        const char* name;
        const char* root;
    };
    for (const Case& c :
         {Case{"My Comp 2", "MyComp2settings"}, Case{"", "settings"}, Case{"\tA-b_c\x7f.9", "Abc9settings"},
          Case{"Ostrel\xc3\xa9 Comp", "OstrelCompsettings"}})
        EXPECT_EQ(YPluginStateStore::GetStateRootName(YString::FromUtf8(c.name)).ToUtf8(), c.root) << c.name;
}

// One saved state is loaded in five forms and checked against the values of ChangeEverything, then
// saved again and compared as a tree. The renamed form shows that a load does not insist on the
// root name.
TEST(YPluginStateTests, ChunkLoadsIntoAnotherInstanceInEveryForm) {
    Host source;
    ChangeEverything(*source.plugin);
    const std::vector<uint8_t> chunk = source.Save();
    YXMLItem tree;
    ReadChunkTree(chunk, tree);
    EXPECT_EQ(tree.GetName().ToUtf8(), "MyComp2settings");

    YXMLItem renamed;
    renamed.Assign(tree);
    renamed.SetName(YString("SomethingElse"));
    struct Form {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Form forms[] = {{"compressed YBX", chunk},
                          {"plain YBX", Encode(tree, false, false)},
                          {"XML text", Encode(tree, false, true)},
                          {"dollar line", Bytes(YXMLDocument::SaveToBase64Text(tree))},
                          {"other root name", Encode(renamed, true, false)}};
    for (const Form& form : forms) {
        // A new host per form starts from the defaults, so no value can be left over from the form
        // before. It also empties the warning list that is checked at the end.
        Host target;
        ASSERT_TRUE(target.Load(form.bytes)) << form.name;
        StatePlugin& p = *target.plugin;
        EXPECT_DOUBLE_EQ(p.gain.GetValueNormalized(), source.plugin->gain.GetValueNormalized()) << form.name;
        EXPECT_DOUBLE_EQ(p.mix.GetValueNormalized(), 0.9) << form.name;
        EXPECT_EQ(p.GetChannelModeForTest(), 3) << form.name;
        EXPECT_EQ(p.GetBuiltIns().switches.limiter.load(), 1) << form.name;
        EXPECT_EQ(p.GetBuiltIns().oversamplingNormal.Member().GetIndex(), 3) << form.name;
        EXPECT_EQ(p.GetStateStore().GetMIDIControlSources().controllers[0], 7) << form.name;
        EXPECT_EQ(p.Context().maxLFOBlockSize, 512) << form.name;
        EXPECT_FALSE(p.GetConfiguration().sampleAccurateEvents.load()) << form.name;
        EXPECT_EQ(p.Context().version, YPluginStateStore::kStateVersion) << form.name;
        // Saved again, the state is the same tree.
        EXPECT_TRUE(SameChunkTree(target.Save(), chunk)) << form.name;
        EXPECT_TRUE(Host::Warnings().empty()) << form.name;
    }
}

// At 0.25 the gain factor is 0.5, so the input of 0.5 leaves as 0.25, clearly apart from the dry
// 0.5. The saved 0.75 means a factor of 1.5 and an output of 0.75 at the end. mix is at its
// default on both sides, so no message for it may follow.
TEST(YPluginStateTests, LoadPassesBlocksDryAndEchoesNothingThenSendsChangesOnce) {
    Host source;
    source.plugin->gain.SetNormalizedChecked(0.75);
    const std::vector<uint8_t> chunk = source.Save();

    Host target;
    StatePlugin& p = *target.plugin;
    YTestHostAdapter& host = target.adapter;
    p.gain.SetNormalizedChecked(0.25);
    p.gain.SyncCurrentValue();
    std::fill(host.Input(0).begin(), host.Input(0).end(), 0.5f);
    std::fill(host.Input(1).begin(), host.Input(1).end(), 0.5f);
    host.Process(64);
    const float processed = host.Output(0)[10];
    EXPECT_FLOAT_EQ(processed, 0.5f * float(p.gain.GetCurrentValue()));
    ASSERT_NE(processed, 0.5f);

    host.automation.Clear();
    float duringLoad = 0;
    // Starts at -1, so the check for 0 also fails when the callback has not run.
    int32_t echoed = -1;
    p.duringLoad = [&] {
        // The host's audio thread meets the load's locks.
        std::thread audio([&] { host.Process(64); });
        // The join makes the results of the audio thread ready to read here, while the load is
        // still held up in the callback.
        audio.join();
        // The block glides from where the processed signal ended into the dry one.
        duringLoad = host.Output(0)[63];
        EXPECT_GT(host.Output(0)[10], processed);
        EXPECT_LT(host.Output(0)[10], 0.5f);
        echoed = host.automation.Count();
    };
    ASSERT_TRUE(target.Load(chunk));
    // The callback captures local variables by reference and would run in a later load too, so it
    // is taken out as soon as it has served.
    p.duringLoad = nullptr;
    EXPECT_FLOAT_EQ(duringLoad, 0.5f);
    EXPECT_EQ(echoed, 0);

    const int32_t gainIndex = p.GetHostTable().GetParameterIndex(&p.gain);
    const int32_t mixIndex = p.GetHostTable().GetParameterIndex(&p.mix);
    int32_t gainValues = 0, mixValues = 0;
    // Messages of other kinds are skipped. What counts is that gain is sent once, with its final
    // value, and not also with values from the middle of the load.
    for (int32_t i = 0; i < host.automation.Count(); ++i) {
        const YTestHostAdapter::Automation& a = host.automation[i];
        if (a.kind != YTestHostAdapter::Automation::kValue) continue;
        if (a.index == gainIndex) {
            ++gainValues;
            EXPECT_DOUBLE_EQ(a.value, p.gain.GetValueNormalized());
        }
        if (a.index == mixIndex) ++mixValues;
    }
    EXPECT_EQ(gainValues, 1);
    EXPECT_EQ(mixValues, 0);
    EXPECT_EQ(p.GetAutomation().EchoCounter().load(), 0);

    // Processing follows the loaded value once the load is over.
    host.Process(64);
    host.Process(64);
    EXPECT_FLOAT_EQ(host.Output(0)[63], 0.5f * float(p.gain.GetCurrentValue()));
}

// Loads fail here for three reasons: bytes that cannot be decoded, a store that throws half-way
// and a tree that is too large. In each case the load returns false, shows one warning and puts
// back values, version and flags; saving again and comparing the trees covers the rest of the
// state.
TEST(YPluginStateTests, RefusedChunkLeavesTheStateExactly) {
    Host source;
    ChangeEverything(*source.plugin);
    const std::vector<uint8_t> good = source.Save();
    YXMLItem tree;
    ReadChunkTree(good, tree);
    YXMLItem refused;
    refused.Assign(tree);
    // The value does not matter, since StatePlugin::Store looks only for the presence of the
    // attribute.
    refused.SetAttribute(Key("Refuse"), YVariant());
    const std::vector<uint8_t> text = Encode(tree, false, true);
    // Over the tree budget set below, which stands for the real one.
    YXMLItem bomb;
    bomb.Assign(tree);
    for (int32_t i = 0; i < 300; ++i) bomb.AddSubItem(YString("Spare"));
    // Holds a load to 256 elements while this object lives. The 300 spare elements exceed that,
    // but the ordinary state has to stay below it, or the half-way case would be refused for its
    // size instead.
    YXMLLoadLimitsScope limits({256, int64_t(1) << 20});

    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
    };
    const Case cases[] = {
        {"empty", {}},
        {"noise", {0x13, 0x37, 0x00, 0xff, 0x42, 0x42, 0x42}},
        {"truncated compressed YBX",
         std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"truncated XML text", std::vector<uint8_t>(text.begin(), text.end() - 8)},
        {"store refuses it half-way", Encode(refused, true, false)},
        {"more elements than a load may hold", Encode(bomb, true, false)},
    };
    for (const Case& c : cases) {
        Host target;
        StatePlugin& p = *target.plugin;
        p.gain.SetNormalizedChecked(0.7);
        p.GetBuiltIns().switches.agc.store(1);
        p.GetBuiltIns().oversamplingOffline.Member().SelectStep(2);
        const std::vector<uint8_t> before = target.Save();
        const double gainBefore = p.gain.GetValueNormalized();
        const int32_t versionBefore = p.Context().version;
        Host::Warnings().clear();

        EXPECT_FALSE(target.Load(c.chunk)) << c.name;
        ASSERT_EQ(Host::Warnings().size(), 1u) << c.name;
        EXPECT_EQ(Host::Warnings()[0].rfind("Error loading plugin settings for My Comp 2.\n\n", 0), 0u)
            << Host::Warnings()[0];
        EXPECT_DOUBLE_EQ(p.gain.GetValueNormalized(), gainBefore) << c.name;
        EXPECT_EQ(p.GetChannelModeForTest(), 0) << c.name;
        EXPECT_EQ(p.Context().version, versionBefore) << c.name;
        EXPECT_TRUE(SameChunkTree(target.Save(), before)) << c.name;
        // Nothing of the load stays behind.
        EXPECT_EQ(p.GetAutomation().EchoCounter().load(), 0) << c.name;
        EXPECT_EQ(p.GetOptions().kindFlags2 & YPluginOptions::Kind2::kStoreRunning, 0) << c.name;
        EXPECT_EQ(p.GetHostTable().GetFlags() & YAudioPluginBase::TableFlags::kRebuildSuppressed, 0)
            << c.name;
    }
    Host::Warnings().clear();
}

// The marks are cleared and the set-up count is noted first, so that a mark found afterwards comes
// from Save.
TEST(YPluginStateTests, SaveChangesNothingInThePlugin) {
    Host host;
    StatePlugin& p = *host.plugin;
    host.adapter.Process(64);
    p.TakeModifiedFlags(YParameterOwner::ModifiedFlags::kSettingsChanged);
    p.GetHostTable().SetFlags(
        uint8_t(p.GetHostTable().GetFlags() & ~YAudioPluginBase::TableFlags::kRampFlushPending));
    const int32_t setups = p.setups;
    host.Save();
    EXPECT_EQ(p.setups, setups);
    EXPECT_EQ(p.GetModifiedFlags() & YParameterOwner::ModifiedFlags::kSettingsChanged, 0);
    EXPECT_EQ(p.GetHostTable().GetFlags() & YAudioPluginBase::TableFlags::kRampFlushPending, 0);
    EXPECT_EQ(p.GetOptions().kindFlags2 & YPluginOptions::Kind2::kStoreRunning, 0);

    // A load does all three.
    const std::vector<uint8_t> chunk = host.Save();
    ASSERT_TRUE(host.Load(chunk));
    EXPECT_GT(p.setups, setups);
}

// The exception comes after part of the tree has been filled, yet no byte may reach the stream, or
// the host could keep half a state. The warning joins the plug-in name and the text of the
// exception.
TEST(YPluginStateTests, FailingSaveShowsTheWarningAndWritesNothing) {
    Host host;
    host.plugin->failSave = true;
    YMemoryStream stream;
    EXPECT_FALSE(host.adapter.SaveSettingsChunk(stream));
    EXPECT_EQ(stream.GetSize(), 0);
    ASSERT_EQ(Host::Warnings().size(), 1u);
    EXPECT_EQ(Host::Warnings()[0], "Error saving plugin settings for My Comp 2.\n\nThe disk is full.");
    Host::Warnings().clear();
}

// Out-of-range numbers are not treated alike. Block sizes are held to the nearer end: -5 gives the
// minimum and 2000000000 the maximum. Controllers and oversampling steps fall back instead: 9999
// means no source, and step 1000000 becomes 0, not the highest step. An unknown mode name gives
// mode 0, gain 17 is held to 2.0, and the missing version reads as 0.
TEST(YPluginStateTests, DamagedCountsInAChunkAreHeldToTheirRanges) {
    Host host;
    StatePlugin& p = *host.plugin;
    const std::string chunk =
        "<Xsettings #=\"1\" MaxLFOBlockSize=\"-5\" MaxLFOBlockSizeOffline=\"2000000000\" MC1=\"-3\" "
        "MC2=\"9999\" Upsampling=\"-2\" UpsamplingOffline=\"1000000\" ChannelMode=\"Bogus\" "
        "#Gain=\"17\"/>";
    ASSERT_TRUE(host.Load(chunk));
    EXPECT_EQ(p.Context().maxLFOBlockSize, kMinLFOBlockSize);
    EXPECT_EQ(p.Context().maxLFOBlockSizeOffline, kMaxLFOBlockSize);
    EXPECT_EQ(p.GetStateStore().GetMIDIControlSources().controllers[0], YMIDIControlSources::kNoSource);
    EXPECT_EQ(p.GetStateStore().GetMIDIControlSources().controllers[1], YMIDIControlSources::kNoSource);
    EXPECT_EQ(p.GetBuiltIns().oversamplingNormal.Member().GetIndex(), 0);
    EXPECT_EQ(p.GetBuiltIns().oversamplingOffline.Member().GetIndex(), 0);
    EXPECT_EQ(p.GetChannelModeForTest(), 0);
    EXPECT_DOUBLE_EQ(p.gain.GetValue(), 2.0);
    EXPECT_EQ(p.Context().version, 0);
}

// Gain is locked at 0.8 and mix is not, so the same load leaves the one and sets the other to 0.1.
// The lock list is itself part of the state: it protects gain during the load and then goes off,
// because the source never switched it on.
TEST(YPluginStateTests, LockedParametersKeepTheirValuesThroughALoad) {
    Host source;
    source.plugin->gain.SetNormalizedChecked(0.1);
    source.plugin->mix.SetNormalizedChecked(0.1);
    const std::vector<uint8_t> chunk = source.Save();

    Host target;
    StatePlugin& p = *target.plugin;
    p.gain.SetNormalizedChecked(0.8);
    YParamLock& locks = p.GetHostTable().GetParamLock();
    locks.SetEnabled(true);
    YParamLock::Target target0;
    target0.hostIndex = p.GetHostTable().GetParameterIndex(&p.gain);
    locks.AddTarget(target0);
    // The list's switch travels with the state.
    YXMLItem tree;
    ReadChunkTree(target.Save(), tree);
    const YXMLItem* element = tree.FindSubItem(YString("ParamLock"));
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->FindAttribute(Key("Enabled")));

    ASSERT_TRUE(target.Load(chunk));
    EXPECT_NEAR(p.gain.GetValueNormalized(), 0.8, 1e-12);
    EXPECT_NEAR(p.mix.GetValueNormalized(), 0.1, 1e-12);
    EXPECT_EQ(locks.GetLoadNesting(), 0);
    // A state without the switch turns the list off.
    EXPECT_FALSE(locks.IsEnabled());
}

// Reports are joined by an empty line, and the title of the first one stays. A load empties the
// report and drops the undo steps, which belong to the state before it.
TEST(YPluginStateTests, LoadClearsUndoHistoryAndStartsANewErrorReport) {
    Host host;
    StatePlugin& p = *host.plugin;
    p.GetStateStore().AppendErrorReport(YString("First."), YString("Loading"));
    p.GetStateStore().AppendErrorReport(YString("Second."), YString("Ignored"));
    EXPECT_EQ(p.GetStateStore().GetErrorReport().ToUtf8(), "First.\n\nSecond.");
    EXPECT_EQ(p.GetStateStore().GetErrorReportTitle().ToUtf8(), "Loading");

    // Two stored steps with a change between them make a history that is not empty; without it,
    // the zero after the load would prove nothing.
    p.GetAutomation().GetUndo().UndoStoreSettings(true);
    p.gain.SetNormalizedChecked(0.3);
    p.GetAutomation().GetUndo().UndoStoreSettings(true);
    EXPECT_GT(p.GetAutomation().GetUndo().GetHistory().GetCount(), 0);
    ASSERT_TRUE(host.Load(host.Save()));
    EXPECT_EQ(p.GetAutomation().GetUndo().GetHistory().GetCount(), 0);
    EXPECT_TRUE(p.GetStateStore().GetErrorReport().IsEmpty());
}

// The root flag marks the tree as a preset. On writing it keeps channel mode, limiter,
// oversampling and controllers out; on reading, a ChannelMode put in by hand is passed over. The
// block size of 512 from p must not reach q, which stays at 32.
TEST(YPluginStateTests, PresetsLeaveGlobalSettingsAlone) {
    Host host;
    StatePlugin& p = *host.plugin;
    ChangeEverything(p);
    YXMLItem preset(YString("Preset"));
    preset.SetFlags(kStoreRootPreset);
    YXMLStore write{YXMLStore::kWriting, &preset};
    ASSERT_TRUE(p.GetStateStore().StoreLock(write));
    for (const char* key : {"ChannelMode", "Limiter", "Upsampling", "MC1", "Version"})
        EXPECT_EQ(preset.FindAttribute(Key(key)) != nullptr, std::string(key) == "Version") << key;
    // Processing options travel in presets; "MaxLFOBlockSize" is not read from one.
    EXPECT_NE(preset.FindAttribute(Key("MaxLFOBlockSize")), nullptr);

    Host other;
    StatePlugin& q = *other.plugin;
    YVariant mode;
    mode.SetText(YString("Mono"));
    preset.SetAttribute(Key("ChannelMode"), mode);
    YXMLStore read{0, &preset};
    ASSERT_TRUE(q.GetStateStore().StoreLock(read));
    EXPECT_EQ(q.GetChannelModeForTest(), 0);
    EXPECT_EQ(q.Context().maxLFOBlockSize, 32);
    EXPECT_DOUBLE_EQ(q.gain.GetValueNormalized(), p.gain.GetValueNormalized());
}

// With the compact option the state has an MP element, and the version and the gain attribute are
// left out. Reading goes by the tree and not by the option, so a full state from another host
// still loads.
TEST(YPluginStateTests, CompactStateHoldsTheMultiParameterValues) {
    Host host;
    StatePlugin& p = *host.plugin;
    p.GetOptions().multiParameterOptions |= YPluginOptions::MultiParameters::kCompactState;
    p.gain.SetNormalizedChecked(0.3);
    YXMLItem tree;
    ReadChunkTree(host.Save(), tree);
    EXPECT_NE(tree.FindSubItem(YString("MP")), nullptr);
    EXPECT_EQ(tree.FindAttribute(Key("Version")), nullptr);
    EXPECT_EQ(tree.FindAttribute(Key("#Gain")), nullptr);

    // A tree without "MP" is read as a full state.
    Host source;
    source.plugin->gain.SetNormalizedChecked(0.6);
    ASSERT_TRUE(host.Load(source.Save()));
    EXPECT_DOUBLE_EQ(p.gain.GetValueNormalized(), source.plugin->gain.GetValueNormalized());
}

// The element lies under a root marked as a preset, which would otherwise keep the channel mode
// out. StoreChildState writes it nevertheless, and the mark has to be in place afterwards for
// whatever is stored next.
TEST(YPluginStateTests, ChildInsidePresetIsStoredCompletely) {
    StatePlugin parent;
    StatePlugin child;
    child.GetChildren().SetParent(&parent);
    child.SetChannelModeForTest(4);
    YXMLItem root(YString("Preset"));
    root.SetFlags(kStoreRootPreset);
    YXMLItem& element = root.AddSubItem(YString("Child"));
    YXMLStore store{YXMLStore::kWriting, &element};
    ASSERT_TRUE(child.GetStateStore().StoreChildState(store));
    EXPECT_EQ(root.GetFlags() & kStoreRootPreset, kStoreRootPreset);
    EXPECT_EQ(element.GetAttributeText(Key("ChannelMode"), YString()).ToUtf8(), "Stereo");
}

// Modulators with a rate get an element, here 1 and 3, and the element names carry the index. On
// loading, a missing element means a reset, not an unchanged modulator: the target's rates all
// start at 1 and end as 0, 5, 0, 0.
TEST(YPluginStateTests, ModulatorsWithSettingsAreStoredAndMissingOnesReset) {
    auto* saved = new ModulatorPlugin;
    Host source(saved);
    saved->rates[1] = 5;
    saved->depths[1] = 2;
    saved->rates[3] = 7;
    saved->depths[3] = 3;
    saved->GetStateStore().SetModulatorsEnabled(false);
    YXMLItem tree;
    ReadChunkTree(source.Save(), tree);
    // Multiparameters without settings of their own leave no element.
    EXPECT_EQ(tree.FindSubItem(YString("MultiParameters")), nullptr);
    YXMLItem* list = tree.FindSubItem(YString("LFOs"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAttributeText(Key("Enabled"), YString()).ToUtf8(), "0");
    for (const char* name : {"LFO0", "LFO1", "LFO2", "LFO3"})
        EXPECT_EQ(list->FindSubItem(YString::FromUtf8(name)) != nullptr, name[3] == '1' || name[3] == '3')
            << name;
    EXPECT_EQ(list->FindSubItem(YString("LFO1"))->GetAttributeText(Key("Depth"), YString()).ToUtf8(), "2");

    // Without LFO3 and "Enabled": modulator 3 is reset and modulators are on.
    list->FindSubItem(YString("LFO3"))->Delete();
    list->RemoveAttribute(Key("Enabled"));
    auto* loaded = new ModulatorPlugin;
    Host target(loaded);
    for (int32_t& rate : loaded->rates) rate = 1;
    ASSERT_TRUE(target.Load(Encode(tree, true, false)));
    EXPECT_EQ(std::vector<int32_t>(loaded->rates, loaded->rates + 4), (std::vector<int32_t>{0, 5, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(loaded->depths, loaded->depths + 4), (std::vector<int32_t>{0, 2, 0, 0}));
    EXPECT_TRUE(loaded->GetStateStore().GetModulatorsEnabled());

    // Nothing to say: no "LFOs" at all.
    for (int32_t& rate : loaded->rates) rate = 0;
    // depths[1] is still 2 here, but without a rate it does not bring the list back; the enabled
    // switch is on and needs no element either.
    YXMLItem empty;
    ReadChunkTree(target.Save(), empty);
    EXPECT_EQ(empty.FindSubItem(YString("LFOs")), nullptr);
}

// A module writes its own parameters and channel mode, but leaves out the version and the lock
// list.
TEST(YPluginStateTests, ModuleWritesNoVersionAndNoModulatorState) {
    StatePlugin module;
    module.GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    module.SetChannelModeForTest(1);
    module.gain.SetNormalizedChecked(0.1);
    YXMLItem item(YString("Module"));
    YXMLStore store{YXMLStore::kWriting, &item};
    ASSERT_TRUE(module.GetStateStore().StoreLock(store));
    for (const char* key : {"#", "#Gain", "ChannelMode"})
        EXPECT_NE(item.FindAttribute(Key(key)), nullptr) << key;
    EXPECT_EQ(item.FindAttribute(Key("Version")), nullptr);
    EXPECT_EQ(item.FindSubItem(YString("ParamLock")), nullptr);
}

// The channel count is raised before Host starts the plug-in, because the start sets the plug-in
// up with it. The order index is checked apart from the mode, as the mode alone would not bring it
// back.
TEST(YPluginStateTests, SurroundLayoutTravelsWithTheChunk) {
    const auto makeSurround = [] {
        auto* plugin = new StatePlugin;
        plugin->GetOptions().defaultChannelCount = 8;
        return plugin;
    };
    Host source(makeSurround());
    source.plugin->SetChannelModeForTest(YChannelModes::kAmbisonics);
    source.plugin->GetBlockRoad().channelModes.GetSurroundSettings().SetAmbisonicsOrderIndex(2);
    Host target(makeSurround());
    ASSERT_TRUE(target.Load(source.Save()));
    EXPECT_EQ(target.plugin->GetChannelModeForTest(), YChannelModes::kAmbisonics);
    EXPECT_EQ(target.plugin->GetBlockRoad().channelModes.GetSurroundSettings().GetAmbisonicsOrderIndex(), 2);
}

namespace YPluginStateTestsDetail {

// A panel with presets of its own whose group load can refuse a preset
// after it read part of it.
class PanelPlugin : public YTestGainPlugin {
public:
    PanelPlugin() : amount(YValueCell<double>(0.25), 0.0, 1.0) {
        YParameter::SetupSwitchedSection(panel, this, YString("Panel"), YString("Panel"), YString(), 0,
                                         false);
        YParameter::SetupReal(amount, this, YString("Amount"), YString("Amount"), YString());
    }
    // Lets the base class read the group first, so that values have already changed when the
    // exception comes.
    bool StoreGroup(YSectionParameter& section, YXMLStore& store) override {
        const bool result = YAudioPlugin::StoreGroup(section, store);
        if (!store.IsWriting() && refuse) ThrowYException(YString("Damaged preset."));
        return result;
    }

    YSectionParameter panel;
    YRangedParameter amount;
    bool refuse = false;
};

// The preset holds 0.75 and on; the panel then moves to 0.5 and off. The refused load has already
// read the preset, yet it must end at 0.5 and off and hand over the text of the exception. The
// same preset then loads once nothing refuses it, so the failure left both it and the panel
// usable.
TEST(YPluginStateTests, RefusedPanelPresetLeavesThePanelAsItWas) {
    PanelPlugin plugin;
    auto storeGroup = [&](YXMLItem& preset, bool writing, YString* error = nullptr) {
        YXMLStore store{uint8_t(writing ? YXMLStore::kWriting : 0), &preset};
        return plugin.GetStateStore().StoreGroupLock(plugin.panel, store, error);
    };
    plugin.amount.SetNormalizedChecked(0.75);
    plugin.panel.SetNormalizedChecked(1);
    YXMLItem preset(YString("Preset"));
    ASSERT_TRUE(storeGroup(preset, true));
    EXPECT_TRUE(preset.GetFlags() & kStoreRootPreset);

    plugin.amount.SetNormalizedChecked(0.5);
    plugin.panel.SetNormalizedChecked(0);
    plugin.refuse = true;
    YString error;
    EXPECT_FALSE(storeGroup(preset, false, &error));
    EXPECT_EQ(error, YString("Damaged preset."));
    EXPECT_EQ(plugin.amount.GetValue(), 0.5);
    EXPECT_FALSE(plugin.panel.IsOn());

    plugin.refuse = false;
    EXPECT_TRUE(storeGroup(preset, false));
    EXPECT_EQ(plugin.amount.GetValue(), 0.75);
    EXPECT_TRUE(plugin.panel.IsOn());
}

} // namespace YPluginStateTestsDetail

namespace YPluginStateTestsDetail {

// The parts of the state that decide the host rows, as links, modulators and
// multiparameters decide theirs: an optional row, its group name, a row the
// host stops seeing, and a generation that makes that row's parameter anew.
struct Layout {
    // The order of the fields matters, as the test cases fill them by position: Layout{1, 1, 0, 1,
    // 1} means generation 1 with announced 1.
    int32_t extra = 1;
    int32_t group = 1;
    int32_t hidden = 0;
    int32_t generation = 0;
    // The new parameter is announced by the reinitialised event alone, as a
    // child plug-in's reaches its parent.
    int32_t announced = 0;
    // The reinitialisation reports a change without making or dropping a
    // parameter, as a modulator that keeps its waveform block does.
    int32_t reported = 0;
};

// Turns a Layout into real rows. Store reads the numbers, ReinitializeParameters makes extra anew
// when the generation has moved, RefreshNames adds its row and SelectAutomatableParameters decides
// whether the host sees it. extra is set up without an owner, so its row depends on RefreshNames.
class LayoutPlugin : public StatePlugin {
public:
    LayoutPlugin() {
        // No built-in rows: hiding the last row then changes nothing but its flag.
        options.optionFlagsE &= uint8_t(~YPluginOptions::E::kBypass);
        options.optionFlagsG &= uint8_t(~YPluginOptions::G::kOversamplingVisible);
        MakeExtra();
    }

    // The layout goes before the base class, whose Store can throw on Refuse. A refused load has
    // thus already changed the layout, and putting the state back has to undo that too.
    void Store(YXMLStore& store) override {
        ModulatorPlugin::StoreCount(store, "Extra", layout.extra);
        ModulatorPlugin::StoreCount(store, "Group", layout.group);
        ModulatorPlugin::StoreCount(store, "Hidden", layout.hidden);
        ModulatorPlugin::StoreCount(store, "Generation", layout.generation);
        ModulatorPlugin::StoreCount(store, "Announced", layout.announced);
        ModulatorPlugin::StoreCount(store, "Reported", layout.reported);
        StatePlugin::Store(store);
    }
    void RefreshNames() override {
        StatePlugin::RefreshNames();
        YString group("Group ");
        group.Append(YString::FromInteger(layout.group));
        if (layout.extra) GetHostTable().AddParameter(extra.get(), group);
    }
    void SelectAutomatableParameters() override {
        StatePlugin::SelectAutomatableParameters();
        extra->SetOption(YParameterFlags::kAutomatable, layout.hidden == 0);
    }
    // The result tells the caller whether something was made anew. With announced set, the event
    // is raised here and the base result is returned instead of true, so that the change is told
    // once and not twice.
    bool ReinitializeParameters() override {
        const bool cleared = StatePlugin::ReinitializeParameters();
        if (madeGeneration == layout.generation) return cleared || layout.reported != 0;
        MakeExtra();
        if (!layout.announced) return true;
        YPluginEventRecord record;
        record.plugin = this;
        Events().reinitialised.ExecuteImmediately(record);
        return cleared;
    }
    // A reused address is the hard case for the host table: if rows were kept by comparing
    // addresses alone, a new parameter could pass for the old one.
    void MakeExtra() {
        // The old one goes first, so that the new one may take its address.
        extra.reset();
        extra = std::make_unique<YRangedParameter>(YValueCell<double>(0.5), 0.0, 1.0);
        YParameter::SetupReal(*extra, nullptr, YString("Extra"), YString("Extra"), YString());
        // Marks the generation as done; otherwise the next ReinitializeParameters would make the
        // parameter once more.
        madeGeneration = layout.generation;
    }

    Layout layout;
    std::unique_ptr<YRangedParameter> extra;
    int32_t madeGeneration = 0;
};

struct EventCounter : YEventReceiver {
    void On(YPluginEventRecord*) { ++count; }
    int32_t count = 0;
};

struct LayoutHost : Host {
    // Connects after the base class has started the plug-in, so the events of starting are not
    // counted.
    explicit LayoutHost(const Layout& layout) : Host(MakePlugin(layout)) {
        plugin->Events().parametersChanged.ConnectMethod(&changed, &EventCounter::On);
        plugin->Events().reinitialised.ConnectMethod(&reinitialised, &EventCounter::On);
    }
    // The constructor has made extra for the default layout. Making it again after the assignment
    // brings madeGeneration in line with the layout, so the start does not take it for a new
    // generation.
    static LayoutPlugin* MakePlugin(const Layout& layout) {
        auto* made = new LayoutPlugin;
        made->layout = layout;
        made->MakeExtra();
        return made;
    }
    LayoutPlugin& Plugin() { return static_cast<LayoutPlugin&>(*plugin); }

    // The addresses serve for comparison only: after a load that builds new rows they may belong
    // to rows that are gone, and must not be followed.
    std::vector<const void*> Rows() const {
        std::vector<const void*> rows;
        for (const auto& entry : plugin->GetHostTable().GetEntries()) rows.push_back(entry.get());
        return rows;
    }
    // The host mark goes to rows whose index lies below the host's parameter count; a row hidden
    // from the host keeps its name without the mark.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const auto& entry : plugin->GetHostTable().GetEntries())
            names.push_back(entry->idName.ToUtf8() +
                            (entry->index < plugin->GetHostTable().GetHostParameterCount() ? " (host)" : ""));
        return names;
    }
    // The host's value messages for a parameter's row since the last clear.
    std::vector<double> ValuesSent(const YAutomatable& parameter) {
        std::vector<double> values;
        const int32_t row = plugin->GetHostTable().GetParameterIndex(&parameter);
        for (int32_t i = 0; i < adapter.automation.Count(); ++i)
            if (adapter.automation[i].kind == YTestHostAdapter::Automation::kValue &&
                adapter.automation[i].index == row)
                values.push_back(adapter.automation[i].value);
        return values;
    }
    // An edit of the parameter reaches the host through its row.
    bool EditReachesTheHost(YRangedParameter& parameter, double value) {
        adapter.automation.Clear();
        parameter.SetNormalizedChecked(value);
        parameter.Automate();
        // Compares the whole list, so a missing message fails and so does a second one.
        return ValuesSent(parameter) == std::vector<double>{parameter.GetValueNormalized()};
    }

    EventCounter changed;
    EventCounter reinitialised;
};

// The source host ends here and puts back the hook it found, so a target created earlier goes on
// catching warnings. Its construction has emptied the shared warning list, though.
std::vector<uint8_t> SaveWith(const Layout& layout, double gain) {
    LayoutHost source(layout);
    source.plugin->gain.SetNormalizedChecked(gain);
    return source.Save();
}

} // namespace YPluginStateTestsDetail

// The gain starts at 0.5 of its range, and 0.75 and 0.2 differ from that and from one another, so
// both loads have one value to send. The second run shows that a load onto already loaded rows
// behaves like the first.
TEST(YPluginStateTests, LoadOfTheSameParameterSetKeepsTheRowsAndSendsWhatChanged) {
    const Layout layout;
    LayoutHost target(layout);
    LayoutPlugin& p = target.Plugin();
    const std::vector<const void*> rows = target.Rows();
    const std::vector<std::string> names = target.RowNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Gain (host)", "Mix (host)", "Group 1 - Extra (host)"}));

    for (const double gain : {0.75, 0.2}) {
        target.adapter.automation.Clear();
        target.changed.count = 0;
        ASSERT_TRUE(target.Load(SaveWith(layout, gain))) << gain;
        EXPECT_EQ(target.Rows(), rows) << gain;
        EXPECT_EQ(target.RowNames(), names) << gain;
        EXPECT_EQ(target.ValuesSent(p.gain), std::vector<double>{p.gain.GetValueNormalized()}) << gain;
        EXPECT_TRUE(target.ValuesSent(p.mix).empty()) << gain;
        EXPECT_EQ(target.changed.count, 1) << gain;
        EXPECT_EQ(target.reinitialised.count, 0) << gain;
    }
    // The kept rows still listen to their parameters.
    EXPECT_TRUE(target.EditReachesTheHost(p.mix, 0.9));
    EXPECT_TRUE(target.EditReachesTheHost(*p.extra, 0.1));
}

// The report of a change brings the event but must not cost the rows: extra is still the same
// object, so the old rows remain right.
TEST(YPluginStateTests, LoadWhoseReinitialisationMakesNoParameterKeepsTheRows) {
    Layout layout;
    layout.reported = 1;
    LayoutHost target(layout);
    LayoutPlugin& p = target.Plugin();
    const std::vector<const void*> rows = target.Rows();
    const std::vector<std::string> names = target.RowNames();
    for (const double gain : {0.75, 0.2}) {
        target.adapter.automation.Clear();
        target.changed.count = target.reinitialised.count = 0;
        ASSERT_TRUE(target.Load(SaveWith(layout, gain))) << gain;
        // The change is still told, but every row names the object it named.
        EXPECT_EQ(target.reinitialised.count, 1) << gain;
        EXPECT_EQ(target.Rows(), rows) << gain;
        EXPECT_EQ(target.RowNames(), names) << gain;
        EXPECT_EQ(target.ValuesSent(p.gain), std::vector<double>{p.gain.GetValueNormalized()}) << gain;
        EXPECT_TRUE(target.ValuesSent(p.mix).empty()) << gain;
        EXPECT_EQ(target.changed.count, 1) << gain;
    }
    EXPECT_TRUE(target.EditReachesTheHost(p.mix, 0.9));
    EXPECT_TRUE(target.EditReachesTheHost(*p.extra, 0.1));
    // A parameter made anew while the change is reported still gets a new row.
    Layout remade = layout;
    // The new generation makes extra anew, and the whole table is rebuilt, not just its row: no
    // old row address may turn up again.
    remade.generation = 1;
    ASSERT_TRUE(target.Load(SaveWith(remade, 0.5)));
    for (const void* row : target.Rows()) EXPECT_EQ(std::find(rows.begin(), rows.end(), row), rows.end());
    EXPECT_TRUE(target.EditReachesTheHost(*p.extra, 0.3));
}

// Each case loads its layout first with a refusal and then without. The first load must leave
// names, gain and the host's messages untouched; the second must give new rows, one value for
// gain, none for mix and one change event.
TEST(YPluginStateTests, LoadThatChangesTheParameterSetBuildsNewRows) {
    struct Case {
        const char* what;
        Layout loaded;
        std::vector<std::string> names;
        int32_t reinitialised;
    };
    const Layout before;
    const Case cases[] = {
        {"a row removed", Layout{0, 1, 0, 0}, {"Gain (host)", "Mix (host)"}, 0},
        {"a row renamed", Layout{1, 2, 0, 0}, {"Gain (host)", "Mix (host)", "Group 2 - Extra (host)"}, 0},
        {"a row hidden from the host",
         Layout{1, 1, 1, 0},
         {"Gain (host)", "Mix (host)", "Group 1 - Extra"},
         0},
        {"parameters made anew",
         Layout{1, 1, 0, 1},
         {"Gain (host)", "Mix (host)", "Group 1 - Extra (host)"},
         1},
        {"parameters made anew, told by the event",
         Layout{1, 1, 0, 1, 1},
         {"Gain (host)", "Mix (host)", "Group 1 - Extra (host)"},
         1},
    };
    for (const Case& c : cases) {
        LayoutHost target(before);
        LayoutPlugin& p = target.Plugin();
        const std::vector<const void*> rows = target.Rows();
        const std::vector<std::string> names = target.RowNames();
        const double gainBefore = p.gain.GetValueNormalized();

        // Refused half-way, the load puts back the rows as they were, and the
        // host hears of nothing.
        YXMLItem tree;
        ReadChunkTree(SaveWith(c.loaded, 0.75), tree);
        tree.SetAttribute(Key("Refuse"), YVariant());
        target.adapter.automation.Clear();
        Host::Warnings().clear();
        EXPECT_FALSE(target.Load(Encode(tree, true, false))) << c.what;
        EXPECT_EQ(target.RowNames(), names) << c.what;
        EXPECT_DOUBLE_EQ(p.gain.GetValueNormalized(), gainBefore) << c.what;
        EXPECT_EQ(target.adapter.automation.Count(), 0) << c.what;

        target.adapter.automation.Clear();
        target.changed.count = target.reinitialised.count = 0;
        ASSERT_TRUE(target.Load(SaveWith(c.loaded, 0.75))) << c.what;
        EXPECT_EQ(target.RowNames(), c.names) << c.what;
        // New rows (the old ones live until the new ones are made).
        for (const void* row : target.Rows())
            EXPECT_EQ(std::find(rows.begin(), rows.end(), row), rows.end()) << c.what;
        EXPECT_EQ(target.ValuesSent(p.gain), std::vector<double>{p.gain.GetValueNormalized()}) << c.what;
        EXPECT_TRUE(target.ValuesSent(p.mix).empty()) << c.what;
        EXPECT_EQ(target.changed.count, 1) << c.what;
        EXPECT_EQ(target.reinitialised.count, c.reinitialised) << c.what;
        EXPECT_TRUE(target.EditReachesTheHost(p.mix, 0.9)) << c.what;
        // A removed or hidden row gives the host nothing to hear, so the edit is tried only where
        // the host has a row.
        if (c.loaded.extra && !c.loaded.hidden) {
            EXPECT_TRUE(target.EditReachesTheHost(*p.extra, 0.1)) << c.what;
        }
    }
    Host::Warnings().clear();
}
