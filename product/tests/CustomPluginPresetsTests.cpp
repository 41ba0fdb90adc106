/*
 * Drives a started product through its preset files, preset IDs, A/B slots, saved states and undo,
 * and checks what is left after loads that succeed and loads that are refused. Home points the
 * documents folder and the machine preset root into a temporary folder, so a test that uses it
 * declares it before its PresetProduct. Files are either saved by the product or written by hand;
 * Values() taken before and after a load shows whether anything changed. Refusals show up as a
 * YException or as text given to the warning hook, which a test that records it puts back at its
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "editor/YSettingsFiles.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YStore.h"
#include "plugin/core/YUndoHistory.h"
#include "plugin/midi/YMultiParameter.h"
#include "presets/YPresetManagerPluginGroupBase.h"
#include "product/CustomPlugin.h"
#include "runtime/YFile.h"
#include "testing/YCallDeadline.h"
#include "testing/YExpectThrows.h"
#include "testing/YHostileFiles.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"

namespace CustomPluginPresetsTestsDetail {

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

void DropWarning(const YString&) {}

// Outlives the single test, because RecordWarning is passed as a plain function and has no test
// object to write to. Tests clear it right before the call whose warnings they count.
std::vector<std::string> warnings;
void RecordWarning(const YString& text) {
    warnings.push_back(text.ToUtf8());
}

// A started product with its documents folder in a temporary home.
struct PresetProduct {
    // The warning hook is swapped just for the creation and the start, then the previous one
    // returns. A test that records warnings therefore sees none from the start. A failed start is
    // kept in started and not reported here; tests that depend on it assert it themselves.
    PresetProduct() {
        const YWarningBoxHook previous = SetWarningBoxHook(&DropWarning);
        YPluginCreationInfo info;
        info.productName = T("OstrelCompressor");
        info.category = T("Dynamics");
        plugin = CreateCustomPlugin(info);
        // Render fills two channels of 512 samples and processes blocks of 512, so its loops have
        // to change together with these arguments.
        started = host.Start(plugin, 48000, 2, 2, 512);
        SetWarningBoxHook(previous);
    }
    // Numbers count from 1, as the keys in a preset file do, while Get counts from 0: Multi(1) is
    // Get(0). The number has to exist, as the result is dereferenced unchecked.
    YMultiParameter& Multi(int32_t number) { return *plugin->GetMultiParameters().Get(number - 1); }
    // Writes both the member and the current value before Refresh and ApplyToLinks, so that the
    // links are applied with the new value. It leaves no undo step behind, which the undo test
    // relies on when it calls this between a drag and a paste.
    void Set(int32_t number, double v) {
        YMultiParameter& multi = Multi(number);
        multi.GetValueParameter().Member().SetValue(v);
        multi.GetValueParameter().SetCurrentValue(v);
        multi.Refresh();
        multi.ApplyToLinks(false, true);
    }
    // Covers the public multiparameters, normalized. Index 0 holds multiparameter 1, so Set(1, v)
    // is read back from Values()[0].
    std::vector<double> Values() {
        std::vector<double> values;
        for (int32_t i = 1; i <= plugin->GetPublicMulti(); i++)
            values.push_back(Multi(i).GetValueParameter().GetNormalized());
        return values;
    }
    // 40 blocks of a loud tone; the output samples.
    std::vector<float> Render() {
        // The sine's argument runs on from block to block (block 1 starts at sample 512), so the
        // tone has no jump at block edges. The result is output channel 0 alone, 40 x 512 = 20480
        // samples. Two renders can be compared sample by sample when both products have processed
        // the same amount before.
        std::vector<float> output;
        for (int block = 0; block < 40; ++block) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < 512; ++i)
                    host.Input(c)[size_t(i)] = 0.8f * std::sin(0.05f * float(block * 512 + i));
            host.Process(512);
            for (int32_t i = 0; i < 512; ++i) output.push_back(host.Output(0)[size_t(i)]);
        }
        return output;
    }

    YTestHostAdapter host;
    CustomPlugin* plugin = nullptr;
    bool started = false;
};

// Declare it ahead of the PresetProduct: the product then starts with the folders already
// redirected and is destroyed while they still are. Inside, folder has to come before user, which
// is built from it and destroyed before it.
struct Home {
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    Home() {
        user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("docs"));
        CustomPlugin::SetMachinePresetRoot(folder.TextOf("share"));
    }
    // The root is set through a static function and so outlasts this object; left alone, it would
    // still point into this Home's folder when the next test runs.
    ~Home() { CustomPlugin::SetMachinePresetRoot(T("/usr/local/share")); }
    YString PresetFolder() const { return folder.TextOf("docs/QuorvaneDigital/OstrelCompressor"); }
};

} // namespace CustomPluginPresetsTestsDetail

using CustomPluginPresetsTestsDetail::Home;
using CustomPluginPresetsTestsDetail::PresetProduct;
using CustomPluginPresetsTestsDetail::T;

// The first instance saves, the second loads, and the two are compared by value, by sound and by
// the file that the second writes back.
TEST(CustomPluginPresetsTests, APresetSavedByOneInstanceLoadsAndRendersIdenticallyInAnother) {
    Home home;
    PresetProduct first, second;
    ASSERT_TRUE(first.started && second.started);
    first.Set(1, 0.8);
    first.Set(2, 0.3);
    first.plugin->SavePresetFile(T("Drums"), T("Punch"), YString());
    EXPECT_EQ(first.plugin->GetCurrentPresetName(YString()), "Punch");
    EXPECT_EQ(first.plugin->GetCurrentPresetFolder(YString()), "Drums");
    const std::string path = home.folder.PathOf("docs/QuorvaneDigital/OstrelCompressor/Drums/Punch.preset");
    const std::string text = home.folder.ReadFile("docs/QuorvaneDigital/OstrelCompressor/Drums/Punch.preset");
    // The search minds case, so the root "<preset" cannot be taken for the "<Presets" item that
    // the next check wants.
    EXPECT_NE(text.find("<preset"), std::string::npos) << text;
    EXPECT_NE(text.find("<Presets"), std::string::npos) << text;

    second.plugin->LoadPreset(T("Drums"), T("Punch"), YString());
    // A load applies every stored value in order, as a state load does: the
    // saving instance, loaded the same way, sounds the same.
    first.plugin->LoadPreset(T("Drums"), T("Punch"), YString());
    // Stepped multiparameters are stored on their step grid; the others exactly.
    EXPECT_EQ(second.Values()[0], 0.8);
    // An exact comparison of doubles: the text in the file has to read back as the very number
    // that was stored.
    EXPECT_EQ(second.Values()[1], 0.3);
    // Neither instance has rendered before this, so whatever the processing remembers from earlier
    // blocks starts out alike on both sides.
    EXPECT_EQ(second.Render(), first.Render());
    // Saving what was loaded gives the same file.
    second.plugin->SavePresetFile(T("Drums"), T("Punch"), YString());
    // The second instance has written over the same path, which is why the first one's text was
    // read before the load.
    EXPECT_EQ(home.folder.ReadFile("docs/QuorvaneDigital/OstrelCompressor/Drums/Punch.preset"), text);
}

// Each pair is tried on saving and on loading, since both build a path from the folder and the
// name.
TEST(CustomPluginPresetsTests, UnsafeNamesAndFoldersAreRefused) {
    Home home;
    PresetProduct p;
    struct Case {
        const char* folder;
        const char* name;
    };
    // "a/../.." begins like an ordinary folder but goes one level down and two up, ending above
    // the preset folder. "a\\b" holds one backslash and "tab\there" a tab character followed by
    // "here".
    for (const Case& c : {Case{"", "../escape"}, Case{"..", "x"}, Case{"a/../..", "x"}, Case{"/etc", "x"},
                          Case{"", "a\\b"}, Case{"", "."}, Case{"", ""}, Case{"sub", "tab\there"}}) {
        EXPECT_THROW(p.plugin->SavePresetFile(T(c.folder), T(c.name), YString()), YException)
            << c.folder << c.name;
        EXPECT_THROW(p.plugin->LoadPreset(T(c.folder), T(c.name), YString()), YException)
            << c.folder << c.name;
    }
    // After eight refused saves and eight refused loads the name is still the one a new scope
    // gets. An unknown preset ID throws, whereas the empty ID is scope 0, the whole product.
    EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), "INIT");
    ExpectThrows([&] { p.plugin->FindPresetID(T("nothing")); }, "Unknown preset ID.");
    EXPECT_EQ(p.plugin->FindPresetID(YString()), 0u);
}

TEST(CustomPluginPresetsTests, AFailedLoadKeepsValuesAndTheCurrentPreset) {
    Home home;
    PresetProduct p;
    p.Set(1, 0.7);
    p.plugin->SavePresetFile(YString(), T("Good"), YString());
    // The tag is never closed, so the markup ends too early, yet a readable value comes first. Its
    // 0.1 differs from the 0.7 saved as "Good" and from the 0.2 set next, so a load that applied
    // part of the file would show in Values().
    home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/Bad.preset", "<preset 1=\"0.1\"");
    p.Set(1, 0.2);
    const std::vector<double> before = p.Values();
    EXPECT_THROW(p.plugin->LoadPreset(YString(), T("Bad"), YString()), YException);
    EXPECT_THROW(p.plugin->LoadPreset(YString(), T("Missing"), YString()), YException);
    EXPECT_EQ(p.Values(), before);
    // The edit to 0.2 after the save did not change the name either: it stays with the preset last
    // saved or loaded.
    EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), "Good");
}

TEST(CustomPluginPresetsTests, StepsGoThroughFilesInNaturalOrderAndWrap) {
    Home home;
    PresetProduct p;
    const std::string base = "docs/QuorvaneDigital/OstrelCompressor/";
    // Natural order puts 9 before 10, where plain text order would put "10" first, and the
    // folder's own files come before those in "sub". "@Other" is the folder of another preset ID,
    // so stepping with the empty ID has to pass it over.
    for (const char* name : {"10", "9", "sub/1", "@Other/x"})
        home.folder.WriteFile(base + name + ".preset", "<preset 1=\"0.5\"/>");
    std::vector<std::string> seen;
    // Three presets and four steps: the first step starts from "INIT", which is not in the list,
    // and lands on the first entry; the fourth wraps back to it. One step back from there reaches
    // the last entry, in "sub".
    for (int i = 0; i < 4; i++) {
        p.plugin->StepPreset(1, YString());
        YString id = p.plugin->GetCurrentPresetFolder(YString());
        id.Append(u'|');
        id.Append(p.plugin->GetCurrentPresetName(YString()));
        seen.push_back(id.ToUtf8());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|9", "|10", "sub|1", "|9"}));
    p.plugin->StepPreset(-1, YString());
    EXPECT_EQ(p.plugin->GetCurrentPresetFolder(YString()), "sub");
}

// Whatever a file is that cannot be loaded, either arrow goes past it to the
// next preset that loads, wrapping as ever, and one line names it.
TEST(CustomPluginPresetsTests, TheArrowsSkipAFileThatCannotBeLoadedAndSaySo) {
    using CustomPluginPresetsTestsDetail::warnings;
    Home home;
    PresetProduct p;
    const std::string base = home.folder.PathOf("docs/QuorvaneDigital/OstrelCompressor/");
    // Installed after the product is built, as the PresetProduct constructor puts its own hook in
    // place for a while.
    const YWarningBoxHook previous = SetWarningBoxHook(&CustomPluginPresetsTestsDetail::RecordWarning);
    for (const YHostileFiles::Sample& bad : YHostileFiles::All()) {
        // A folder is no preset file: the list of presets leaves it out.
        if (bad.kind == YHostileFiles::Kind::Folder) continue;
        SCOPED_TRACE(bad.name);
        // Every kind of bad file gets a fresh folder, so the list is exactly "1 Bad", "2 Mid" and
        // "3 Last", and a warning can come from that one bad file alone.
        std::filesystem::remove_all(base);
        home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/2 Mid.preset", "<preset 1=\"0.25\"/>");
        home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/3 Last.preset", "<preset 1=\"0.75\"/>");
        // First in the list, where it blocked both arrows from the start.
        if (!YHostileFiles::Make(bad.kind, base + "1 Bad.preset", "<preset 1=\"0.5\"/>")) continue;
        struct Step {
            const char* from;
            int32_t step;
            const char* to;
            double value;
        };
        // Every one of these steps runs into "1 Bad". From "INIT", which is not listed, either
        // arrow starts at the first entry: +1 goes on to "2 Mid" and -1 wraps to "3 Last". From "2
        // Mid", -1 meets the bad file and wraps to "3 Last"; from "3 Last", +1 wraps onto it and
        // goes on to "2 Mid". Hence exactly one warning is expected in all four.
        for (const Step& s : {Step{"INIT", 1, "2 Mid", 0.25}, Step{"INIT", -1, "3 Last", 0.75},
                              Step{"2 Mid", -1, "3 Last", 0.75}, Step{"3 Last", 1, "2 Mid", 0.25}}) {
            // The name is written through the returned reference, which moves the starting point
            // in the list without loading that preset.
            p.plugin->GetCurrentPresetName(YString()) = T(s.from);
            warnings.clear();
            {
                // The inner block ends the deadline together with the step, so the checks after it
                // do not count. It is there for a step that hangs on a file or keeps circling
                // round the list.
                const YCallDeadline deadline(10, "a preset step past a file that cannot be loaded");
                p.plugin->StepPreset(s.step, YString());
            }
            EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), s.to) << s.from << " " << s.step;
            EXPECT_EQ(p.Values()[0], s.value) << s.from << " " << s.step;
            // An ASSERT, as the checks after it index warnings[0].
            ASSERT_EQ(warnings.size(), 1u) << s.from << " " << s.step;
            EXPECT_NE(warnings[0].find("\"1 Bad.preset\""), std::string::npos) << warnings[0];
            EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];
        }
    }
    SetWarningBoxHook(previous);
}

// Where nothing loads, a step ends after one round of the folder with the
// current preset and its values as they were, and says so in one line.
TEST(CustomPluginPresetsTests, AStepThroughAFolderOfNothingLoadableLeavesTheCurrentPreset) {
    using CustomPluginPresetsTestsDetail::warnings;
    Home home;
    PresetProduct p;
    const std::string base = home.folder.PathOf("docs/QuorvaneDigital/OstrelCompressor/");
    // The result is not used: the call is made for the folder itself, so that it is set up before
    // the bad files are put into it.
    p.plugin->GetPresetFolder(YString(), false);
    // Counts the files really made, as Make returns false for a kind it could not create, and the
    // expected message contains the number. If six are made, one of them the folder, the message
    // has to say "None of the 5 presets".
    int32_t made = 0;
    for (const YHostileFiles::Sample& bad : YHostileFiles::All())
        made += YHostileFiles::Make(bad.kind, base + bad.name + ".preset", "<preset 1=\"0.5\"/>") ? 1 : 0;
    // Every file but the folder, which is no preset file.
    const int32_t refusable = made - 1;
    const YWarningBoxHook previous = SetWarningBoxHook(&CustomPluginPresetsTestsDetail::RecordWarning);
    // From the initial state, outside the list, and from a listed preset
    // with unsaved edits, which a step must not reload.
    for (const bool listed : {false, true}) {
        if (listed) {
            home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/Mine.preset", "<preset 1=\"0.2\"/>");
            p.plugin->LoadPreset(YString(), YString("Mine"), YString());
        }
        // In the second round "Mine" was loaded with 0.2, so 0.4 is an unsaved edit. A step that
        // went all the way round and loaded "Mine" again would bring back 0.2 and fail the
        // comparison with before.
        p.Set(1, 0.4);
        const std::vector<double> before = p.Values();
        for (const int32_t step : {1, -1}) {
            warnings.clear();
            {
                const YCallDeadline deadline(10, "a preset step through files that cannot be loaded");
                p.plugin->StepPreset(step, YString());
            }
            EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), listed ? "Mine" : "INIT") << step;
            EXPECT_EQ(p.Values(), before) << listed << " " << step;
            ASSERT_EQ(warnings.size(), 1u) << step;
            // The number is the same in both rounds, although "Mine.preset" is in the folder in
            // the second: the current preset is not counted among those that failed.
            EXPECT_NE(warnings[0].find("None of the " + std::to_string(refusable) + " presets"),
                      std::string::npos)
                << warnings[0];
        }
    }
    SetWarningBoxHook(previous);
}

TEST(CustomPluginPresetsTests, TheUserFolderIsSeededOnceFromTheMachineFolder) {
    Home home;
    // Home has pointed the machine preset root at "share", so this file stands for a preset
    // installed for all users of the machine.
    home.folder.WriteFile("share/QuorvaneDigital/OstrelCompressor/Factory.preset", "<preset 1=\"0.5\"/>");
    PresetProduct p;
    const YString folder = p.plugin->GetPresetFolder(YString(), false);
    EXPECT_EQ(folder, home.PresetFolder());
    EXPECT_TRUE(YFile::IsFile(YFile::CombinePath(folder, T("Factory.preset"))));
    // Added once the user's folder has been seeded. The second GetPresetFolder must not fetch it:
    // seeding happens once and does not keep the two folders in step.
    home.folder.WriteFile("share/QuorvaneDigital/OstrelCompressor/Later.preset", "<preset/>");
    p.plugin->GetPresetFolder(YString(), false);
    EXPECT_FALSE(YFile::IsFile(YFile::CombinePath(folder, T("Later.preset"))));
}

TEST(CustomPluginPresetsTests, ToggleAndCopyMoveBetweenTheSlots) {
    Home home;
    PresetProduct p;
    const std::vector<double> start = p.Values();
    // Two toggles lead to the other slot and back, so the values have to be those of the start.
    p.plugin->ToggleCompareSlot();
    p.plugin->ToggleCompareSlot();
    EXPECT_EQ(p.Values(), start);
    p.Set(1, 0.9);
    p.plugin->GetCurrentPresetName(YString()) = T("Mine");
    // The copy fills the other slot with the values and the preset name but does not switch to it:
    // activeSnapshot stays 0. Only the toggle after it makes slot 1 active, and the 0.9 and "Mine"
    // read there can have come from nowhere but the copy.
    p.plugin->CopyCompareSlot();
    EXPECT_EQ(p.plugin->GetDescription().activeSnapshot, 0);
    p.plugin->ToggleCompareSlot();
    EXPECT_EQ(p.plugin->GetDescription().activeSnapshot, 1);
    EXPECT_DOUBLE_EQ(p.Multi(1).GetValueParameter().GetNormalized(), 0.9);
    EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), "Mine");
}

// The dynamics module's followers keep group presets of their own type: a
// preset saved from one follower loads into another, whose host hears it.
TEST(CustomPluginPresetsTests, FollowerGroupPresetsMoveBetweenFollowers) {
    Home home;
    PresetProduct p;
    // Relies on the chain from the product's description having the dynamics module as processor
    // 1. With another module there the cast gives null and the test stops at the assertion.
    auto* module = dynamic_cast<YZestraComp*>(p.plugin->GetProcessor(1)->plugin.get());
    ASSERT_NE(module, nullptr);
    auto* from = dynamic_cast<YPresetManagerPluginGroupBase*>(
        module->Parameters().followerParameters[0].section.GetPresetManager());
    auto* to = dynamic_cast<YPresetManagerPluginGroupBase*>(
        module->Parameters().followerParameters[2].section.GetPresetManager());
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Presets are shared by type: the type names the index file, so what one follower adds is what
    // another follower of that type finds.
    EXPECT_EQ(from->GetPresetType(), "YFluxmorphFollower");
    EXPECT_EQ(YFile::GetFileName(from->GetIndexFilePath(false)), "YFluxmorphFollower.presets");
    module->Parameters().followerParameters[0].attack.SetNormalizedChecked(0.3);
    ASSERT_TRUE(from->AddPreset(T("Slow attack")));
    // The second manager has no current preset yet, so one step forward reaches the preset that
    // the first has just added.
    ASSERT_TRUE(to->LoadRelativePreset(1));
    EXPECT_EQ(module->Parameters().followerParameters[2].attack.GetValue(),
              module->Parameters().followerParameters[0].attack.GetValue());
    EXPECT_EQ(to->GetCurrentPreset().presetID, "Slow attack");
    // The identity goes with the section's settings.
    YXMLItem state(T("State"));
    // A store in writing mode puts its values into the item it is given, so the preset's identity
    // can be read back as a plain attribute.
    YXMLStore store{YXMLStore::kWriting, &state};
    to->StoreCurrentPreset(store);
    EXPECT_EQ(state.GetAttributeText(YHashedString::Copied("CurrentPresetID"), YString()), "Slow attack");
    YXMLItem empty(T("preset"));
    EXPECT_EQ(to->LoadPreset(empty), 1);
}

// A preset ID whose list names multiparameters that do not exist (0 in the
// description becomes -1, and numbers past the count) leaves them out.
TEST(CustomPluginPresetsTests, PresetIDsSkipMultiparametersThatDoNotExist) {
    Home home;
    PresetProduct p;
    // The reference points into the description's vector of scopes; adding another scope while it
    // is in use could leave it dangling.
    YPresetScope& scope = p.plugin->GetDescription().AddPresetScope(T("Comp 1"));
    // These indices count from 0, so the 1 is multiparameter 2. It is the one entry of the three
    // that exists, and the file is expected to hold the key 2 alone.
    scope.multiParameters = {-1, 1000, 1};
    // IDs are found without regard to case. The result is the scope's index: 1, right after the
    // whole product's scope 0.
    EXPECT_EQ(p.plugin->FindPresetID(T("comp 1")), 1u);
    EXPECT_EQ(p.plugin->GetCurrentPresetName(T("Comp 1")), "INIT");
    p.Set(2, 0.25);
    p.plugin->SavePresetFile(T("sub"), T("Second only"), T("Comp 1"));
    // Presets of a named ID live in a folder of their own, "@" and the ID, and the preset's folder
    // "sub" comes below that.
    const std::string text =
        home.folder.ReadFile("docs/QuorvaneDigital/OstrelCompressor/@Comp 1/sub/Second only.preset");
    EXPECT_NE(text.find("2=\"0.25\""), std::string::npos) << text;
    // Broader than it looks: the text 1=" would also turn up inside 11=" or 21=", so no key ending
    // in 1 may be in the file.
    EXPECT_EQ(text.find("1=\""), std::string::npos) << text;
    p.Set(2, 0.75);
    p.plugin->LoadPreset(T("sub"), T("Second only"), T("Comp 1"));
    EXPECT_DOUBLE_EQ(p.Multi(2).GetValueParameter().GetNormalized(), 0.25);
    // No value is checked afterwards; the call has to get through a list with two numbers that do
    // not exist. It also has to leave the ID's preset name alone, as the main preset saved next is
    // expected to contain "Second only".
    p.plugin->RandomizePresetID(T("Comp 1"), true);
    // The main preset names the other ID's current preset under "Presets".
    p.plugin->SavePresetFile(YString(), T("Main"), YString());
    const std::string main = home.folder.ReadFile("docs/QuorvaneDigital/OstrelCompressor/Main.preset");
    // The ID "Comp 1" becomes the element "Comp1", since an XML name cannot contain a space.
    EXPECT_NE(main.find("<Comp1 name=\"Second only\">"), std::string::npos) << main;
    // Renamed so that the load has something to undo: "Second only" can come back only from what
    // the main preset recorded.
    p.plugin->GetCurrentPresetName(T("Comp 1")) = T("Other");
    p.plugin->LoadPreset(YString(), T("Main"), YString());
    EXPECT_EQ(p.plugin->GetCurrentPresetName(T("Comp 1")), "Second only");
    EXPECT_EQ(p.plugin->GetCurrentPresetFolder(T("Comp 1")), "sub");
}

// A state, another product's preset or a value that is not a number would
// load as the defaults: each is refused before anything changes.
TEST(CustomPluginPresetsTests, TreesOfAnotherKindOrProductAndValuesThatAreNoNumbersAreRefused) {
    Home home;
    PresetProduct p;
    ASSERT_TRUE(p.started);
    p.Set(1, 0.7);
    p.plugin->SavePresetFile(YString(), T("Good"), YString());
    std::vector<uint8_t> state;
    ASSERT_TRUE(p.host.SaveChunk(state));
    // Moved away from the 0.7 in the state and different from every value for multiparameter 1 in
    // the cases, so that anything taken over from a refused file would show.
    p.Set(1, 0.2);
    const std::vector<double> before = p.Values();
    struct Case {
        const char* what;
        std::string content;
        const char* message;
    };
    // Each message names the first thing that does not belong, so a case fails if it is refused
    // for another reason. In the "abc" case a good value for 2 comes before the bad one for 1: all
    // values have to be checked before the first is applied, or 2 would already have changed.
    const Case cases[] = {
        {"the product's state", std::string(state.begin(), state.end()),
         "This is not a preset of OstrelCompressor: it holds \"EditorSize2\", which its presets never do."},
        {"another product's module", "<preset 1=\"0.5\"><Equaliser/><Presets/></preset>",
         "This is not a preset of OstrelCompressor: it holds \"Equaliser\", which its presets never do."},
        {"a value beyond the multiparameters", "<preset 1=\"0.5\" 40=\"0.1\"/>",
         "This is not a preset of OstrelCompressor: it holds \"40\", which its presets never do."},
        {"a key that is no number", "<preset 1=\"0.5\" Gain=\"0.1\"/>",
         "This is not a preset of OstrelCompressor: it holds \"Gain\", which its presets never do."},
        {"a value that does not parse", "<preset 2=\"0.5\" 1=\"abc\"/>",
         "The preset value 1=\"abc\" is not a number."},
        {"a value that is not finite", "<preset 1=\"nan\"/>", "The preset value 1=\"nan\" is not a number."},
        {"half a number", "<preset 1=\"0.5x\"/>", "The preset value 1=\"0.5x\" is not a number."},
    };
    for (const Case& c : cases) {
        home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/Foreign.preset", c.content);
        ExpectThrows([&] { p.plugin->LoadPreset(YString(), T("Foreign"), YString()); }, c.message,
                     YException::kData);
        EXPECT_EQ(p.Values(), before) << c.what;
        EXPECT_EQ(p.plugin->GetCurrentPresetName(YString()), "Good") << c.what;
    }
    // A value with blanks around it, in any case of root, is the product's.
    home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/Spaced.preset",
                          "<settings 1=\" 0.25 \"><presets/></settings>");
    p.plugin->LoadPreset(YString(), T("Spaced"), YString());
    EXPECT_EQ(p.Values()[0], 0.25);
}

// One byte of every value inside a stored number (a flipped bit, a byte of
// another encoding) that leaves no number is refused: none is dropped so
// that the rest reads as another number.
TEST(CustomPluginPresetsTests, AByteInsideANumberThatLeavesNoNumberIsRefused) {
    Home home;
    PresetProduct p;
    ASSERT_TRUE(p.started);
    p.plugin->SavePresetFile(YString(), T("Good"), YString());
    const std::vector<double> before = p.Values();
    // Collects the bytes that slipped through instead of stopping at the first, so that one run
    // reports them all.
    std::string loaded;
    // Starts at 1 because strchr also finds the terminating zero of its string, so a byte of 0
    // would count as one of the skipped ones.
    for (int32_t byte = 1; byte < 256; ++byte) {
        // Digits and an exponent's "e" keep a number; '"', '&' and '<' end
        // or break the markup, which the reader refuses on its own; a line
        // end inside a quoted value joins its lines, as the text form does.
        if (std::strchr("0123456789eE\"&<\n\r", byte)) continue;
        // The byte lands between "0." and "95". With 'x' the value is "0.x95", which is refused; a
        // reader that dropped the 'x' would see 0.95 and load it. From 128 up the lone byte is not
        // valid UTF-8 either.
        std::string content = "<preset 2=\"0.";
        content += char(byte);
        content += "95\"/>";
        home.folder.WriteFile("docs/QuorvaneDigital/OstrelCompressor/Flipped.preset", content);
        try {
            p.plugin->LoadPreset(YString(), T("Flipped"), YString());
            loaded += std::to_string(byte) + " ";
            // Reached only when the load before it went through. It brings the starting values
            // back, so that one accepted byte does not spoil the comparison for those after it.
            p.plugin->LoadPreset(YString(), T("Good"), YString());
        } catch (const YException& error) {
            EXPECT_NE(error.GetMessage().ToUtf8().find("is not a number"), std::string::npos)
                << byte << ": " << error.GetMessage().ToUtf8();
        }
        for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(p.Values()[i], before[i], 1e-9) << byte;
    }
    EXPECT_EQ(loaded, "") << "bytes whose preset loaded";
}

TEST(CustomPluginPresetsTests, AStateLoadRefusesAPresetAndAnotherProductsState) {
    Home home;
    PresetProduct p;
    ASSERT_TRUE(p.started);
    p.Set(1, 0.7);
    p.plugin->SavePresetFile(YString(), T("Good"), YString());
    const std::string preset = home.folder.ReadFile("docs/QuorvaneDigital/OstrelCompressor/Good.preset");
    std::vector<uint8_t> state;
    ASSERT_TRUE(p.host.SaveChunk(state));
    p.Set(1, 0.2);
    const std::vector<double> before = p.Values();
    std::vector<std::string> warnings;
    // The hook is a lambda without captures, so it cannot reach the local vector; a static pointer
    // can be used in it without being captured.
    static std::vector<std::string>* shown;
    shown = &warnings;
    const YWarningBoxHook previous =
        SetWarningBoxHook([](const YString& text) { shown->push_back(text.ToUtf8()); });
    // The second chunk resembles a state, with a preset name and both slots "a" and "b", and is
    // given away only by "Equaliser". A refused state does not throw: the load returns false and
    // the reason goes to the warning box.
    for (const std::string& chunk :
         {preset,
          std::string(
              "<OtherProductsettings PresetNameA=\"INIT\"><Equaliser/><a/><b/></OtherProductsettings>")})
        EXPECT_FALSE(p.host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size()))) << chunk;
    SetWarningBoxHook(previous);
    ASSERT_EQ(warnings.size(), 2u);
    // A preset keeps its values as numbered attributes of the root, which a state does not have,
    // so "1" is the item complained of.
    EXPECT_NE(warnings[0].find("This is not a state of OstrelCompressor: it holds \"1\""), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("it holds \"Equaliser\""), std::string::npos) << warnings[1];
    EXPECT_EQ(p.Values(), before);
    // The product's own state still loads.
    EXPECT_TRUE(p.host.LoadSettingsChunk(state.data(), int64_t(state.size())));
    // The state was taken at 0.7 and the value has been 0.2 since, so this shows that the load
    // took effect.
    EXPECT_EQ(p.Values()[0], 0.7);
}

// "Paste settings" in the product: a drag on Gain in, then settings with
// other values pasted; Undo brings back the values from before the paste,
// and a second Undo the drag's start.
TEST(CustomPluginPresetsTests, PastedSettingsAreOneUndoStepAfterTheDrags) {
    PresetProduct p;
    ASSERT_TRUE(p.started);
    YPluginUndo& undo = p.plugin->GetAutomation().GetUndo();
    const double start = p.Multi(1).GetValueParameter().GetNormalized();
    // A drag: the knob writes the value and the binding applies it as an edit.
    YMultiValueParameter& gainIn = p.Multi(1).GetValueParameter();
    gainIn.Member().SetValue(0.7);
    // Reports the change as a user's edit, and the release after it closes the drag as one undo
    // step. Set alone would leave nothing to undo.
    gainIn.SetState(true, false, true);
    undo.OnParameterReleased();
    ASSERT_NEAR(gainIn.GetValueNormalized(), 0.7, 1e-9);

    // These two values exist just to fill the pasted settings. Both are then set to something
    // else, so the paste changes two multiparameters and a single Undo has to bring back both.
    p.Set(1, 0.2);
    p.Set(7, 0.5);
    YXMLItem pasted;
    YSettingsFiles::StoreSettings(*p.plugin, pasted);
    p.Set(1, 0.7);
    p.Set(7, 1.0);
    const std::vector<double> before = p.Values();

    YSettingsFiles::ApplySettings(*p.plugin, pasted);
    EXPECT_NEAR(gainIn.GetNormalized(), 0.2, 1e-9);
    undo.Undo();
    const std::vector<double> undone = p.Values();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(undone[i], before[i], 1e-9) << "multiparameter " << i + 1;
    // Fails if the paste emptied the history, or if it took more than one step, as this Undo would
    // then still be inside the paste.
    undo.Undo();
    EXPECT_NEAR(gainIn.GetNormalized(), start, 1e-9) << "the drag before the paste can no longer be undone";
}

// Trees that hold nothing of the product would load as its defaults: each is
// refused, as a state, a settings file or a preset, and changes nothing.
// One that holds some of its items still loads.
TEST(CustomPluginPresetsTests, LookAlikeTreesAreRefusedAsStatesSettingsFilesAndPresets) {
    Home home;
    PresetProduct p;
    ASSERT_TRUE(p.started);
    p.Set(1, 0.7);
    std::vector<uint8_t> state;
    ASSERT_TRUE(p.host.SaveChunk(state));
    p.Set(1, 0.2);
    const std::vector<double> before = p.Values();
    // The root's name is not judged, so the outermost "a" is the root, the second passes for a
    // slot, and the third sits inside that slot where no "a" belongs. That is why this tree gets
    // another message than "<a><a/></a>", which ends at an empty slot.
    std::string deep;
    for (int32_t i = 0; i < 200; ++i) deep += "<a>";
    for (int32_t i = 0; i < 200; ++i) deep += "</a>";
    enum Kind { kState, kSettings, kPreset };
    struct Case {
        Kind kind;
        std::string content;
        const char* message;
    };
    const char* noState =
        "This is not a state of OstrelCompressor: it holds none of the items its states hold.";
    const char* noPreset =
        "This is not a preset of OstrelCompressor: it holds none of the values its presets hold.";
    // The right root name is not enough, and neither are empty slots or an empty "Presets" item:
    // such a tree holds nothing that could be loaded.
    const Case cases[] = {
        {kState, "<foo/>", noState},
        {kState, "<OstrelCompressor/>", noState},
        {kState, "<OstrelCompressorsettings><a/><b/></OstrelCompressorsettings>", noState},
        {kState, "<OstrelCompressorsettings Name=\"x\"><a></a></OstrelCompressorsettings>", noState},
        {kState, "<a><a/></a>", noState},
        {kState, deep, "This is not a state of OstrelCompressor: it holds \"a\", which its states never do."},
        {kSettings, "<settings/>", noState},
        {kPreset, "<preset/>", noPreset},
        {kPreset, "<preset><Presets/></preset>", noPreset},
    };
    std::vector<std::string> warnings;
    static std::vector<std::string>* shown;
    shown = &warnings;
    const YWarningBoxHook previous =
        SetWarningBoxHook([](const YString& text) { shown->push_back(text.ToUtf8()); });
    for (const Case& c : cases) {
        // Takes the reason from wherever it appears: the warning box for a state, the exception
        // for a settings file or a preset. If nothing is refused it stays empty and the search for
        // the expected text fails.
        std::string message;
        if (c.kind == kState) {
            warnings.clear();
            EXPECT_FALSE(p.host.LoadSettingsChunk(c.content.data(), int64_t(c.content.size()))) << c.content;
            message = warnings.empty() ? "" : warnings.back();
        } else {
            const char* file =
                c.kind == kSettings ? "Look.settings" : "docs/QuorvaneDigital/OstrelCompressor/Look.preset";
            home.folder.WriteFile(file, c.content);
            try {
                if (c.kind == kSettings)
                    YSettingsFiles::LoadSettingsFile(*p.plugin, home.folder.TextOf(file));
                else
                    p.plugin->LoadPreset(YString(), T("Look"), YString());
            } catch (const YException& error) {
                message = error.GetMessage().ToUtf8();
            }
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.content.substr(0, 60) << ": " << message;
        EXPECT_EQ(p.Values(), before) << c.content.substr(0, 60);
    }
    // The product's keys without the A/B slots are its state: the values
    // take their defaults.
    YXMLItem keysOnly;
    // Starts from a real state and removes both slots, so that what remains is certain to be the
    // product's own keys. The tree is then written as XML text to be loaded.
    ReadChunkTree(state, keysOnly);
    keysOnly.RemoveSubItems(T("a"));
    keysOnly.RemoveSubItems(T("b"));
    YMemoryStream text;
    YXMLDocument::WriteXMLText(keysOnly, text, false, false);
    EXPECT_TRUE(p.host.LoadSettingsChunk(text.GetData(), text.GetSize()))
        << (warnings.empty() ? "" : warnings.back());
    SetWarningBoxHook(previous);
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_DOUBLE_EQ(p.Values()[size_t(n - 1)], p.Multi(n).GetValueParameter().GetDefaultNormalized())
            << n;
    // The same state with its slots gives 0.7 again, so the values come from the slots and not
    // from the other keys.
    EXPECT_TRUE(p.host.LoadSettingsChunk(state.data(), int64_t(state.size())));
    EXPECT_EQ(p.Values()[0], 0.7);
}
