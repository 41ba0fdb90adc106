/*
 * Tests the preset window and the preset name control against a host that keeps presets as files
 * in a temporary folder. The window is opened through the host and loads, saves and deletes
 * presets there, so the tests compare its rows with the host's current folder and name and with
 * the files on disk. Questions and name dialogs come up while OnNew or OnDelete is still running,
 * so the drivers that answer them are created before the call. A last test sets up the built-in
 * style itself and takes a picture of the window.
 */
#include "editor/presets/YPluginPresetWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/YArray.h"
#include "core/YException.h"
#include "editor/presets/YPluginPresetHost.h"
#include "editor/presets/YPresetNameControl.h"
#include "graphics/YFont.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YListControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "presets/YPresetNames.h"
#include "runtime/YFile.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YControlsTestSupport.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

using namespace YControlsTest;
using namespace YDialogTest;

namespace YPluginPresetWindowTestsDetail {

// Preset files in a temporary folder, as the product keeps them: one
// folder per ID, a file per preset holding its value.
class FolderHost : public YPluginPresetHost {
public:
    explicit FolderHost(const std::string& root) : root(root) {}

    // An empty ID gives the root folder itself, while "side" gives root/@side. The folder is
    // created on every call, so callers may list it or write to it at once. The flag is ignored.
    YString GetPresetFolder(const YString& id, bool) override {
        std::string folder = root;
        if (!id.IsEmpty()) folder += "/@" + id.ToUtf8();
        YFile::CreatePath(YString::FromUtf8(folder));
        return YString::FromUtf8(folder);
    }
    // Both checks come before a path is put together, so a refused folder or name reaches no file.
    // Folder "Drums" and name "Kick" with an empty ID give root/Drums/Kick.preset.
    YString GetPresetFilePath(const YString& subfolder, const YString& name, const YString& id) override {
        CheckRelativeFolder(subfolder);
        CheckFileName(name);
        YString file = name;
        file.Append(YString(".preset"));
        return YFile::CombinePath(YFile::CombinePath(GetPresetFolder(id, false), subfolder), file);
    }
    // Returns a reference into the map, through which callers also assign. An ID asked for the
    // first time gets an empty entry, and std::map keeps earlier references valid when more IDs
    // are added.
    YString& GetCurrentPresetName(const YString& id) override { return names[id.ToUtf8()]; }
    YString& GetCurrentPresetFolder(const YString& id) override { return folders[id.ToUtf8()]; }
    // Takes no name: the current folder and name must be set first, as they select the file. Only
    // the first line is kept in loaded; an unreadable file throws and leaves loaded as it was.
    void LoadCurrentPreset(const YString& id) override {
        std::ifstream file(
            GetPresetFilePath(GetCurrentPresetFolder(id), GetCurrentPresetName(id), id).ToUtf8());
        if (!file) ThrowYException(YString("The preset file cannot be read."), YException::kData);
        std::getline(file, loaded);
    }
    // The preset becomes current only after the path has been accepted and the write attempted, so
    // an exception from the path checks leaves the earlier folder and name in place. A missing
    // subfolder is created.
    void SavePresetFile(const YString& subfolder, const YString& name, const YString& id) override {
        const YString path = GetPresetFilePath(subfolder, name, id);
        YFile::CreatePath(YFile::GetDirectory(path));
        std::ofstream(path.ToUtf8()) << value;
        GetCurrentPresetFolder(id) = subfolder;
        GetCurrentPresetName(id) = name;
    }
    // Records the request in place of changing anything: "side" for a plain call, "side small"
    // with small steps.
    void RandomizePresetID(const YString& id, bool smallSteps) override {
        randomized.push_back(id.ToUtf8() + (smallSteps ? " small" : ""));
    }
    bool GetPresetFolders() const override { return withFolders; }
    bool GetPresetFoldersShow() const override { return showFolder; }

    // Takes a path relative to the root and skips the name checks, so that tests can also place
    // "@side" folders and files that are no presets.
    void Write(const std::string& relative, const std::string& content) {
        const std::string path = root + "/" + relative;
        YFile::CreatePath(YFile::GetDirectory(YString::FromUtf8(path)));
        std::ofstream(path) << content;
    }
    bool Has(const std::string& relative) const {
        return YFile::Exists(YString::FromUtf8(root + "/" + relative));
    }

    std::string root;
    std::map<std::string, YString> names, folders;
    std::string value = "saved", loaded;
    std::vector<std::string> randomized;
    // withFolders decides whether a newly opened window has a folder list; showFolder lets the
    // name control put the folder before the name.
    bool withFolders = true, showFolder = false;
};

std::string MessageOf(YMessageWindow& box) {
    return box.GetMessageControl()->GetLabelRef()->GetText().ToUtf8();
}

std::vector<std::string> Rows(YListControl& list) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.Count(); ++i) {
        YString text;
        list.GetRow(i)->GetIdText(text);
        rows.push_back(text.ToUtf8());
    }
    return rows;
}

class YPluginPresetWindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        window = std::make_unique<YEmbeddedWindow>(host, YPoint{300, 200});
        ASSERT_TRUE(window->Show());
        // The tests select by index and rely on this set: the folder rows are Root, Bass, Drums
        // and the presets of Drums are Kick, Snare. Adding a folder or a preset here can shift
        // those indexes.
        presets.Write("Root one.preset", "r1");
        presets.Write("Drums/Kick.preset", "kick");
        presets.Write("Drums/Snare.preset", "snare");
        presets.Write("Drums/notes.txt", "not a preset");
        presets.Write("Bass/Sub.preset", "sub");
        presets.Write("@side/Other.preset", "side");
    }
    YControl& Parent() { return *window->root; }
    // Showing works as a toggle: if a window is already open, for whatever ID, it is closed and
    // the result is null. Call again to open the wanted one.
    YPluginPresetWindow* Open(const char* id = "") {
        presets.ShowPresetWindow(Parent(), YString::FromUtf8(id));
        host.Pump(100);
        return presets.GetPresetWindow();
    }
    // Yes is the questions' default button; closing the box says No.
    void Answer(YMessageWindow& box, bool yes) {
        if (yes)
            host.Key(kReturn);
        else
            X11TestInput::RequestClose(host.Display(), YGUIBasics::InstalledWindowSystem()->GetHandle(box));
    }
    // Types a name into the next edit dialog and accepts it.
    static DialogDriver<YEditorDialog>::Step Type(YX11TestHost& host, const char* text) {
        // The step runs later, once the dialog is up. The text is captured as a bare pointer and
        // must live until then, as string literals do.
        return [&host, text](YEditorDialog&) {
            for (const char* c = text; *c; ++c)
                host.Key(*c == '/' ? 0x2f : *c == '.' ? 0x2e : (unsigned long)*c);
            host.Key(kReturn);
        };
    }

    YX11TestHost host{300, 200};
    std::unique_ptr<YEmbeddedWindow> window;
    YTemporaryFolder files;
    // Its folder lies inside files, which therefore has to be declared first and is destroyed
    // later.
    FolderHost presets{files.PathOf("presets")};
};

} // namespace YPluginPresetWindowTestsDetail

using namespace YPluginPresetWindowTestsDetail;

TEST_F(YPluginPresetWindowTests, ListsFoldersAfterRootAndThePresetsOfTheSelectedOne) {
    presets.folders[""] = YString("drums");
    presets.names[""] = YString("Snare");
    YPluginPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption, "Presets");
    // '@' folders hold the other IDs' presets; other files are no presets.
    EXPECT_EQ(Rows(*w->GetFolderList()), (std::vector<std::string>{"Root", "Bass", "Drums"}));
    EXPECT_EQ(w->GetFolderList()->GetCurrentIndex(), 2) << "the current folder, case ignored";
    EXPECT_EQ(Rows(*w->GetPresetList()), (std::vector<std::string>{"Kick", "Snare"}));
    EXPECT_EQ(w->GetSelectedPreset(), "Snare");
    host.Pump(300);
    host.SaveScreenshot(CaptureWindow(host, *w), "PluginPresetWindow");
    w->GetFolderList()->SelectIndex(0, false);
    // SelectIndex is not relied on to refill the preset list; this call reads the folder that is
    // now selected.
    w->FillPresets();
    EXPECT_EQ(Rows(*w->GetPresetList()), (std::vector<std::string>{"Root one"}));

    // Another ID's window: its caption names it, and without folders the
    // list is all there is.
    presets.withFolders = false;
    w = Open("side");
    ASSERT_EQ(w, nullptr) << "a second click closes the shown window";
    w = Open("side");
    ASSERT_NE(w, nullptr);
    // The ID "side" is shown in upper case.
    EXPECT_EQ(w->caption, "Presets for SIDE");
    EXPECT_EQ(w->GetFolderList(), nullptr);
    EXPECT_EQ(Rows(*w->GetPresetList()), (std::vector<std::string>{"Other"}));
    // Closed by hand, so that no preset window is left open when the fixture takes down the window
    // it belongs to.
    presets.ClosePresetWindow();
}

TEST_F(YPluginPresetWindowTests, LoadMakesTheSelectionCurrentAndDeleteAsksFirst) {
    YPluginPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->GetFolderList()->SelectIndex(2, false);
    w->FillPresets();
    w->GetPresetList()->SelectIndex(1, false);
    // Copies the selected folder and name into the host and then has it load them. Folder row 2 is
    // Drums and preset row 1 is Snare, so the host reads "snare" from Drums/Snare.preset.
    w->OnLoad();
    EXPECT_EQ(presets.loaded, "snare");
    EXPECT_EQ(presets.folders[""], "Drums");
    EXPECT_EQ(presets.names[""], "Snare");

    // No keeps the file; Yes deletes it and leaves the current preset named.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Selected anew in each round, so that the question concerns Snare whatever the previous
        // OnDelete left selected.
        w->GetPresetList()->SelectIndex(1, false);
        DialogDriver<YMessageWindow> answer({[&](YMessageWindow& box) {
            EXPECT_EQ(box.GetButtonCount(), 2);
            EXPECT_NE(MessageOf(box).find("delete preset 'Snare'"), std::string::npos);
            Answer(box, yes);
        }});
        w->OnDelete();
        EXPECT_FALSE(answer.gaveUp);
        EXPECT_EQ(presets.Has("Drums/Snare.preset"), !yes);
    }
    // No FillPresets call precedes this, so OnDelete itself has to have refreshed the list.
    EXPECT_EQ(Rows(*w->GetPresetList()), (std::vector<std::string>{"Kick"}));
    EXPECT_EQ(presets.names[""], "Snare");
    presets.ClosePresetWindow();
}

TEST_F(YPluginPresetWindowTests, NewRefusesNamesThatAreNoFileNamesAndAsksBeforeReplacing) {
    // Typed without Shift: a lower-case name.
    presets.Write("Drums/hat.preset", "hat");
    YPluginPresetWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->GetFolderList()->SelectIndex(2, false);
    w->FillPresets();
    // "../x" is refused in the dialog with a message; the next name is
    // taken. "hat" exists: No goes back to the dialog, Yes replaces it.
    int32_t errors = 0;
    DialogDriver<YMessageWindow> boxes(
        {[&](YMessageWindow& box) {
             ++errors;
             EXPECT_NE(MessageOf(box).find("cannot be used"), std::string::npos);
             host.Key(kReturn);
         },
         [&](YMessageWindow& box) {
             EXPECT_NE(MessageOf(box).find("replace preset 'hat'"), std::string::npos);
             Answer(box, false);
         },
         [&](YMessageWindow& box) { Answer(box, true); }});
    // The two drivers take turns within the single OnNew call: "../x", the error box, "hat", the
    // question answered No, "hat" again, the question answered Yes.
    DialogDriver<YEditorDialog> names({Type(host, "../x"), Type(host, "hat"), Type(host, "hat")});
    // Differs from the "hat" written above, so the file's content shows whether it was really
    // replaced.
    presets.value = "replaced";
    w->OnNew();
    EXPECT_FALSE(names.gaveUp);
    EXPECT_FALSE(boxes.gaveUp);
    EXPECT_EQ(errors, 1);
    // Drums/../x.preset is x.preset in the root folder, where the refused name would have ended
    // up.
    EXPECT_FALSE(YFile::Exists(YString::FromUtf8(files.PathOf("presets/Drums/../x.preset"))));
    std::ifstream hat(files.PathOf("presets/Drums/hat.preset"));
    std::string content;
    std::getline(hat, content);
    EXPECT_EQ(content, "replaced");
    EXPECT_EQ(presets.names[""], "hat");
    presets.ClosePresetWindow();
}

TEST_F(YPluginPresetWindowTests, TheNameControlShowsTheCurrentPresetAndOpensOrRandomises) {
    auto* control = new YPresetNameControl(&Parent(), YString("presets"), &presets);
    control->size = {200, 30};
    presets.showFolder = true;
    presets.folders[""] = YString("Drums");
    presets.names[""] = YString("Kick");
    EXPECT_EQ(control->GetShownText(), "Drums / Kick");
    // An empty folder stands for the root: the name then appears alone, without a separator,
    // although showFolder is still on.
    presets.folders[""] = YString();
    EXPECT_EQ(control->GetShownText(), "Kick");
    YXMLItem skin(YString("control"));
    YVariant on, id, extent;
    on.SetText(YString("1"));
    extent.SetText(YString("200,30"));
    skin.SetAttribute(YHashedString("size"), extent);
    id.SetText(YString("side"));
    // From here on the control serves the ID "side" and shows names in upper case, so what is
    // stored under the empty ID no longer matters.
    skin.SetAttribute(YHashedString("uppercase"), on);
    skin.SetAttribute(YHashedString("presetid"), id);
    // Caught so that the test's failure carries the exception's own message.
    try {
        control->ReadSkin(skin, nullptr);
    } catch (const YException& e) {
        FAIL() << e.GetMessage().ToUtf8();
    }
    presets.folders["side"] = YString("Never shown");
    presets.names["side"] = YString("Other");
    EXPECT_EQ(control->GetShownText(), "OTHER") << "another ID never shows its folder";

    // The first click opens the window and the second closes it, the same toggle that Open meets.
    control->Click({5, 5});
    ASSERT_NE(presets.GetPresetWindow(), nullptr);
    control->Click({5, 5});
    EXPECT_EQ(presets.GetPresetWindow(), nullptr);
    // Alt randomises the ID instead (Ctrl too: small steps); no window.
    X11TestInput::Key(host.Display(), 0xffe9, true);
    // The key press reaches the control by way of the X server. Clicking before the modifier is
    // seen would open the window instead.
    host.Pump(50, [&] { return (control->GetModifierKeys() & kModifierAlt) != 0; });
    control->Click({5, 5});
    X11TestInput::Key(host.Display(), 0xffe9, false);
    host.Pump(50);
    // Exactly one entry, and without " small", as Ctrl was not held.
    EXPECT_EQ(presets.randomized, (std::vector<std::string>{"side"}));
    EXPECT_EQ(presets.GetPresetWindow(), nullptr);
}

// The window as a user sees it, in the built-in style.
TEST(YPluginPresetWindowScreenTests, TheWindowInTheBuiltInStyle) {
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder users, files;
    YScopedUserFolders scoped(users);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    auto library = LoadBuiltInStylePack();
    style->SetResources(std::move(library));
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    auto* root = new YBackdrop(module.GetContextControl(), {300, 200});
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(200);
    FolderHost presets{files.PathOf("presets")};
    // One preset lies in the root and the others in three folders, so both lists have something to
    // show.
    for (const char* file : {"Drums/Kick.preset", "Drums/Snare.preset", "Drums/Room kit.preset",
                             "Bass/Sub.preset", "Vocals/Lead.preset", "Gentle glue.preset"})
        presets.Write(file, "v");
    // Set before the window is opened, so that it comes up with Drums and Snare selected.
    presets.folders[""] = YString("Drums");
    presets.names[""] = YString("Snare");
    presets.ShowPresetWindow(*root, YString());
    YPluginPresetWindow* w = presets.GetPresetWindow();
    ASSERT_NE(w, nullptr);
    host.Pump(500);
    host.SaveScreenshot(CaptureWindow(host, *w), "PluginPresetWindowNeon");
    // The preset window goes before the root it was opened on, and the root before the module,
    // which is a local and lives until the end of the test.
    presets.ClosePresetWindow();
    delete root;
}
