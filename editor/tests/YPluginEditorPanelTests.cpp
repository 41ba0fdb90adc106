/*
 * Covers the plug-in editor from an XML description to the parameter behind a control. Test
 * sources supply the description, the parameters and the remembered size; a panel loads the
 * background by its registered name, builds the controls in the order of the elements, and scales
 * them with its width. User actions then travel from a control to its parameter or, for command
 * buttons, back to the source. Faulty descriptions must end the load with an exact message. An X
 * server has to be running, since each test creates a host window before it starts the GUI.
 */
#include "editor/YPluginEditorPanel.h"
#include "editor/presets/YPresetNameControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/YEditorCommands.h"
#include "editor/YMultiParameterControlSet.h"
#include "editor/YPluginEditorWindow.h"
#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YOrderControl.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinImage.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinLabel.h"
#include "gui/skin/YSkinSetValue.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/YSkinSwitch.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YParameterKinds.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YMultiParameterBanks.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace {

class Source : public YPluginEditorSource {
public:
    // Counts the calls, so a test can tell that a second attempt to open prepares the images
    // again.
    void PrepareEditorImages() override { ++prepared; }
    YPoint GetRememberedEditorSize() const override { return remembered; }
    void SetRememberedEditorSize(YPoint size) override { remembered = size; }

    // 0,0 stands for no size stored; the window then opens at a size taken from the image.
    YPoint remembered{0, 0};
    int32_t prepared = 0;
};

// A background of two colours, the left half and the right half, registered
// under name; the bytes live as long as the test process.
void RegisterBackground(const char* name, int32_t width, int32_t height) {
    static std::vector<std::unique_ptr<YMemoryStream>> kept;
    YBitmap bitmap(width, height);
    // The two colours let one pixel tell which half of the image is shown: for a width of 1200 the
    // columns 0 to 599 take the first colour.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.At(x, y) = x < width / 2 ? 0xFF8FA877u : 0xFF1C2118u;
    kept.push_back(std::make_unique<YMemoryStream>());
    WriteYIMGImage(bitmap, *kept.back());
    RegisterImageResource(GetGlobalImageRegistry(), YString::FromUtf8(name), kept.back()->GetData(),
                          int32_t(kept.back()->GetSize()));
}

// Scaled pictures may differ from their source by a few steps per channel.
bool Near(uint32_t a, uint32_t b) {
    // Each of the four bytes, alpha included, may differ by 3: 0x8F against 0x8C passes, 0x8F
    // against 0x8B does not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 3) return false;
    return true;
}

struct Gui {
    Gui() {
        // The setting is global, so it is saved here and put back by the destructor. It is set to
        // 0 before InitializeGUI runs, so the GUI starts with it; the module itself has been
        // constructed by then.
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
        module.InitializeGUI();
    }
    ~Gui() { YWindows::GetGlobalSettings().enable = savedEnable; }
    YWindowsModule module;
    int32_t savedEnable;
};

} // namespace

TEST(YPluginEditorPanelTests, SizesKeepTheImagesAspectAndControlsScaleWithTheWidth) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("landscape", 1200, 600);
    RegisterBackground("portrait", 600, 1200);
    Source source;
    struct Case {
        const char* image;
        YPoint requested, fitted;
    };
    // The result fits inside the request and keeps the ratio: at 2:1 the width of 1000 allows a
    // height of 500, and at 1:2 the height of 900 allows a width of 450.
    for (const Case& c :
         {Case{"landscape", {1000, 900}, {1000, 500}}, Case{"portrait", {1000, 900}, {450, 900}}}) {
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadBackground(YString::FromUtf8(c.image));
        const YPoint fitted = panel.FitSizeToAspect(c.requested);
        EXPECT_EQ(fitted.x, c.fitted.x) << c.image;
        EXPECT_EQ(fitted.y, c.fitted.y) << c.image;
    }
    {
        // No image, no aspect: the request stands rather than a division by zero.
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        EXPECT_EQ(panel.FitSizeToAspect({321, 123}).x, 321);
        EXPECT_EQ(panel.FitSizeToAspect({321, 123}).y, 123);
        ExpectThrows([&] { panel.LoadBackground(YString::Static("missing")); },
                     "Main image is not available.", 0);
    }

    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadBackground(YString::Static("landscape"));
    auto* knob = new YControl(&panel, YString::Static("knob"));
    double zoom[2] = {0, 0};
    // The rectangle names its last pixel, so 100 to 199 is 100 wide and 40 to 79 is 40 high in
    // image pixels. The panel is half as wide as the image, which gives 50 by 20 at 50,20. The two
    // scale factors end up in zoom.
    panel.AddControlRecord(knob, zoom, {100, 40, 199, 79});
    panel.SetFixedSize(600, 300);
    panel.Arrange();
    EXPECT_EQ(knob->position.x, 50);
    EXPECT_EQ(knob->position.y, 20);
    EXPECT_EQ(knob->size.x, 50);
    EXPECT_EQ(knob->size.y, 20);
    EXPECT_EQ(zoom[0], 0.5);
    EXPECT_EQ(zoom[1], 0.5);
    // The arrangement remembers the size for the next opening.
    EXPECT_EQ(source.remembered.x, 600);
    EXPECT_EQ(source.remembered.y, 300);
}

// Below an image that does not reach the bottom, a transparent bottom
// colour paints nothing (it painted black); an opaque one fills the rest.
TEST(YPluginEditorPanelTests, ATransparentBottomColourLeavesTheRestBelowTheImage) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("landscape", 1200, 600);
    Source source;
    for (const uint32_t colour : {0x00000000u, 0xFF2040A0u}) {
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadBackground(YString::Static("landscape"));
        panel.bottomColor = colour;
        panel.SetFixedSize(600, 400);
        panel.Arrange();
        YBitmap bitmap(600, 400);
        const uint32_t before = 0xFF123456u;
        // The bitmap starts in a colour that neither the image nor the bottom uses, so that an
        // unpainted pixel can be told from a painted one.
        bitmap.Fill(&before);
        YDrawerToYBitmap drawer(&bitmap);
        panel.Paint(drawer);
        // The image takes 300 of the 400 rows.
        EXPECT_EQ(bitmap.At(100, 390), (colour >> 24) ? colour : before) << std::hex << colour;
    }
}

TEST(YPluginEditorPanelTests, ClosingDestroysTheWindowAndKeepsTheContentsAndTheirSize) {
    YX11TestHost host(1300, 700);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    Source source;
    // The source gives no description of its own, and the window then looks for the background
    // named plugin. That name must still be unknown here, and registrations last for the whole
    // process, so an earlier test must not register it.
    YPluginEditorWindow window(&gui.module, &source);
    // Without its background the editor does not open, and a later request tries again.
    EXPECT_FALSE(window.Create());
    EXPECT_FALSE(window.Exists());
    RegisterBackground("plugin", 1200, 600);
    ASSERT_TRUE(window.Create());
    // Once for the attempt that failed and once for the one that succeeded.
    EXPECT_EQ(source.prepared, 2);
    // No stored size: the image at the zoom, half the scale; at least half that.
    EXPECT_EQ(window.GetPanel()->GetZoom(), 0.5);
    EXPECT_EQ(window.GetHostSize().x, 600);
    EXPECT_EQ(window.GetHostSize().y, 300);
    EXPECT_EQ(window.GetMinimalSize().x, 300);
    EXPECT_EQ(window.GetMinimalSize().y, 150);

    ASSERT_TRUE(window.Attach(host.Window()));
    // The height of 999 is not kept: at 2:1 a width of 1000 gives 500.
    window.SetSize(1000, 999);
    EXPECT_EQ(window.GetHostSize().x, 1000);
    EXPECT_EQ(window.GetHostSize().y, 500);
    // Waits until the pixel near the far corner has the right-hand colour, which means that the
    // window has grown and been painted. RunGUI is called on each pass so that the editor can do
    // its work while the host is pumped.
    host.Pump(2000, [&] {
        YPluginEditorWindow::RunGUI();
        return Near(host.Capture().At(990, 490), 0xFF1C2118u);
    });
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "PluginEditorPanel");
    EXPECT_TRUE(Near(shot.At(10, 10), 0xFF8FA877u));
    EXPECT_TRUE(Near(shot.At(990, 490), 0xFF1C2118u));
    // A point in the host window but outside the 1000 by 500 editor, so the background must not
    // reach it.
    EXPECT_FALSE(Near(shot.At(1100, 600), 0xFF1C2118u));
    EXPECT_EQ(source.remembered.x, 1000);
    EXPECT_EQ(source.remembered.y, 500);

    // The pointer is kept to show that detaching takes just the native window: the same contents
    // come back with the next Attach, at the size they had.
    YControl* contents = window.GetRoot();
    window.Detach();
    EXPECT_FALSE(window.HasNativeWindow());
    EXPECT_TRUE(window.Exists());
    ASSERT_TRUE(window.Attach(host.Window()));
    EXPECT_TRUE(window.HasNativeWindow());
    EXPECT_EQ(window.GetRoot(), contents);
    EXPECT_EQ(window.GetHostSize().x, 1000);
    EXPECT_EQ(window.GetHostSize().y, 500);
    window.Detach();

    // A second editor of the plug-in opens at the remembered size.
    YPluginEditorWindow second(&gui.module, &source);
    // The first window still exists here and both share the source, whose remembered size takes
    // the place of the half zoom.
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(second.GetHostSize().x, 1000);
    EXPECT_EQ(second.GetHostSize().y, 500);
}

namespace {

// A plug-in that notes when it hears that its editor closes, and whether
// the editor's window was still there then.
struct ClosingPlugin : YTestGainPlugin {
    void BeforeEditorClose() override {
        ++closings;
        // A null window counts as no window. The test sets the pointer once the editor window has
        // been constructed.
        hadWindow.push_back(window && window->HasNativeWindow());
    }
    int32_t closings = 0;
    std::vector<bool> hadWindow;
    const YPluginEditorWindow* window = nullptr;
};

class PluginSource : public Source {
public:
    explicit PluginSource(YAudioPlugin& plugin) : plugin(plugin) {}
    // Giving the source a plug-in is what lets the window tell it about closing.
    YAudioPlugin* GetEditorPlugin() override { return &plugin; }
    YAudioPlugin& plugin;
};

} // namespace

// Closing the editor tells the plug-in while the window is still there and
// lets the contents write the window state they keep; the plug-in hears
// once more before the contents go. A close without a window tells nobody.
TEST(YPluginEditorPanelTests, ClosingTellsThePluginAndTheContentsBeforeTheWindowGoes) {
    YX11TestHost host(700, 400);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    // The window state is written to the user's folders, so these are moved into a temporary
    // folder before anything can write there.
    YScopedUserFolders user{folder};
    Gui gui;
    RegisterBackground("plugin", 1200, 600);
    YTestHostAdapter adapter;
    // Handed to the adapter by Start and not deleted here.
    auto* plugin = new ClosingPlugin;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256));
    PluginSource source(*plugin);
    {
        YPluginEditorWindow window(&gui.module, &source);
        plugin->window = &window;
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(window.Attach(host.Window()));
        // Contents that keep their window state write it as the window goes.
        window.GetRoot()->Set(YControlFlag::AutoSaveState);
        // The path is read while the contents exist, and the file must be missing at first; its
        // presence after Detach then proves that Detach wrote it.
        const std::string state = window.GetRoot()->GetWindowStatePath().ToUtf8();
        ASSERT_FALSE(std::filesystem::exists(state));
        window.Detach();
        EXPECT_EQ(plugin->closings, 1);
        EXPECT_TRUE(std::filesystem::exists(state)) << "the contents were not told the window goes";
        // The flag is cleared so that the later closes write no state.
        window.GetRoot()->Clear(YControlFlag::AutoSaveState);
        window.Detach();
        EXPECT_EQ(plugin->closings, 1) << "a close without a window";
        // Attached again so that the end of the scope closes an editor that still has its window.
        ASSERT_TRUE(window.Attach(host.Window()));
    }
    // In order: the first Detach, the window's destruction while it is still attached, and the
    // last call before the contents go, when the native window is already gone. The Detach without
    // a window adds no entry.
    EXPECT_EQ(plugin->hadWindow, (std::vector<bool>{true, true, false}));
}

namespace {

// A source with a GUI description and two parameters.
class DescribedSource : public Source {
public:
    explicit DescribedSource(const char* xml) {
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
    }
    YXMLItem* GetGUIDescription() override { return &description; }
    int32_t GetEditorParameterCount() const override { return 2; }
    // Numbers count from 1 as in the target attribute; 0 and numbers past 2 give null, which lets
    // a test provoke the error for a missing target.
    YAutomatable* GetEditorParameter(int32_t number) override {
        return number == 1 ? &first : number == 2 ? &second : nullptr;
    }
    YXMLItem description{YString::Static("plugin")};
    YRangedParameter first, second;
};

} // namespace

TEST(YPluginEditorPanelTests, TheDescriptionPlacesAndBindsItsControlsAndReportsABadOne) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("described", 400, 200);
    RegisterBackground("strip", 20, 100);
    // A count of 0 is taken as one variant; "pos" with a semicolon.
    DescribedSource variants(R"(<plugin GUICount="0"><GUI0 Background="described">
        <control target="1" pos="10;20" image="strip"/>
        <control type="switch" target="2" pos="50,60" image="strip" count="5"/>
        <control target="undo" pos="5,5" image="strip"/></GUI0></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), variants);
    panel.LoadGUIDescription();
    EXPECT_EQ(panel.GetImageSize().x, 400);
    // The knob, the switch and the undo button.
    ASSERT_EQ(panel.GetControlRecordCount(), 3);
    // An element without a type becomes a knob.
    auto* knob = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(0));
    ASSERT_NE(knob, nullptr);
    // Binding means sharing the parameter's own value member, not copying its value.
    EXPECT_EQ(knob->GetValue(), variants.first.GetValueMember());
    EXPECT_NE(dynamic_cast<YSkinSwitch*>(panel.GetRecordedControl(1)), nullptr);
    // Half the image's width: position 10,20 becomes 5,10 and the 20-pixel strip becomes 10 wide.
    panel.SetFixedSize(200, 100);
    panel.Arrange();
    EXPECT_EQ(knob->position.x, 5);
    EXPECT_EQ(knob->position.y, 10);
    EXPECT_EQ(knob->GetEffectiveSize().x, 10);

    struct Case {
        const char* xml;
        const char* message;
        // Number of records that stay after the throw. Elements load one by one, so in the first
        // case the good knob before the faulty switch is still recorded.
        int32_t kept;
    };
    // The messages give the target as written and the multiparameter counted from 0, so target 3
    // is reported as multiparameter 2 with a count of 2. Target and type are left blank when the
    // element does not state them.
    for (const Case& c : {
             Case{R"(<plugin Background="described"><control target="1" pos="0,0" image="strip"/>
                     <control type="switch" pos="12,34" image="strip"/></plugin>)",
                  "Error loading control  of type switch.\n\nError: Control at position 12,34 has no target.",
                  1},
             Case{R"(<plugin Background="described"><control target="3" image="strip"/></plugin>)",
                  "Error loading control 3 of type .\n\nError: Control attached to multiparameter 2 by "
                  "specifying "
                  "'3' (mp count is 2).",
                  0},
             Case{R"(<plugin Background="nothing"/>)", "Main image is not available.", 0},
         }) {
        DescribedSource bad(c.xml);
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); }, c.message);
        EXPECT_EQ(failing.GetControlRecordCount(), c.kept) << c.message;
    }
}

namespace {

// A described source that records the commands its buttons run.
class CommandSource : public DescribedSource {
public:
    using DescribedSource::DescribedSource;
    // Accepts no ID and "fx"; for others it throws, and the panel turns that into a load error.
    void CheckEditorPresetID(const YString& id) override {
        if (id.ToUtf8() != "" && id.ToUtf8() != "fx")
            ThrowYException(YString::Static("Unknown preset ID."), 0);
    }
    void RunEditorCommand(const YString& name, uint8_t modifiers, const YString& presetID) override {
        // Name, modifiers and preset ID are joined with slashes, so a click with no modifier and
        // the ID fx reads "presetnext/0/fx".
        commands.push_back(name.ToUtf8() + "/" + std::to_string(modifiers) + "/" + presetID.ToUtf8());
    }
    std::vector<std::string> commands;
};

// Looks at direct children and returns null if none has the ID. A command button carries its
// target's name as its ID, which is how the tests find it.
YControl* FindChild(YControl& panel, const char* id) {
    for (int32_t i = 0; i < panel.GetChildCount(); ++i)
        if (panel.GetChild(i)->GetId().ToUtf8() == id) return panel.GetChild(i);
    return nullptr;
}

} // namespace

TEST(YPluginEditorPanelTests, EachKindBuildsItsControlAndTheTextKindNeedsNoParameter) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("kinds", 400, 200);
    RegisterBackground("strip", 20, 100);
    // The unknown type stands last, so leaving it out does not shift the record numbers that the
    // table below relies on.
    CommandSource source(R"(<plugin Background="kinds">
        <control target="1" pos="0,0" image="strip"/>
        <control type="switch" target="2" pos="0,0" image="strip"/>
        <control type="slider" target="1" pos="0,0" size="10,80"/>
        <control type="units" target="2" pos="0,0" image="strip"/>
        <control type="image" target="1" pos="0,0" image="strip"/>
        <control type="set" target="1" pos="0,0" value="0.25" ratio="0.25" size="10,10"/>
        <control type="text" target="0" pos="0,0" size="40,10" text="Gain"/>
        <control type="text" pos="0,0" size="40,10" text="Out"/>
        <control type="slider" target="nothing" pos="0,0" image="strip"/>
        <control target="presets" pos="0,0" size="100,20"/>
        <control type="frobnicate" target="1" pos="0,0"/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    // The unknown type makes no control and no record.
    ASSERT_EQ(panel.GetControlRecordCount(), 10);
    struct Case {
        int32_t record;
        bool built;
        const char* what;
    };
    const auto at = [&](int32_t i) { return panel.GetRecordedControl(i); };
    // The casts run when the table is built, after the load. The knob is also checked not to be a
    // switch, since a dynamic_cast to YSkinKnob accepts derived classes as well.
    for (const Case& c : {
             Case{0, dynamic_cast<YSkinKnob*>(at(0)) && !dynamic_cast<YSkinSwitch*>(at(0)), "knob"},
             Case{1, dynamic_cast<YSkinSwitch*>(at(1)) != nullptr, "switch"},
             Case{2, dynamic_cast<YSkinSlider*>(at(2)) != nullptr, "slider"},
             Case{3, dynamic_cast<YSkinImageButton*>(at(3)) != nullptr, "units"},
             Case{4, dynamic_cast<YSkinImage*>(at(4)) != nullptr, "image"},
             Case{5, dynamic_cast<YSkinSetValue*>(at(5)) != nullptr, "set"},
             Case{6, dynamic_cast<YSkinLabel*>(at(6)) != nullptr, "text without a parameter"},
             Case{7, dynamic_cast<YSkinLabel*>(at(7)) != nullptr, "text without a target"},
             // A lettered target is a named action whatever the type: a
             // button that does nothing for a name the editor lacks.
             Case{8, dynamic_cast<YSkinKnobButton*>(at(8)) != nullptr, "unlisted action"},
             Case{9, dynamic_cast<YPresetNameControl*>(at(9)) != nullptr, "preset name"},
         })
        EXPECT_TRUE(c.built) << c.what;
    // Same member, same parameter: targets 1 and 2 reach first and second.
    EXPECT_EQ(dynamic_cast<YSkinSlider*>(at(2))->GetValue(), source.first.GetValueMember());
    EXPECT_EQ(dynamic_cast<YSkinImageButton*>(at(3))->parameter, &source.second);

    // A click on the "set" area puts its value on the parameter.
    YInputEvent press;
    // The event goes straight to the control, without a window or a position.
    press.Type = kLeftDown;
    at(5)->OnEvent(press);
    EXPECT_NEAR(source.first.GetValueNormalized(), 0.25, 1e-9);
}

TEST(YPluginEditorPanelTests, AnEditOfAKnobIsTheParametersEditAndAHostChangeRepaintsIt) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("edits", 400, 200);
    RegisterBackground("strip", 20, 100);
    DescribedSource source(
        R"(<plugin Background="edits"><control target="1" pos="0,0" image="strip"/></plugin>)");
    // Counts just the records of the automate kind; other kinds pass unnoticed.
    struct Recorder : YEventReceiver {
        void OnHost(YParameterHostRecord* record) {
            if (record->kind == YParameterHostRecord::kAutomate) ++automated;
        }
        int32_t automated = 0;
    } recorder;
    // Connected before the load, so an automation sent while the panel binds the knob would be
    // counted too and spoil the 1 expected at the end.
    source.first.host.ConnectHandler(&recorder, &Recorder::OnHost);
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    auto* knob = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(0));
    ASSERT_NE(knob, nullptr);
    // Takes the path of a user's edit: from the control through the shared value to the parameter,
    // whose host gets one automate record.
    knob->SetNormalized(0.75);
    // The processing side (the current value) follows, and the host hears it.
    EXPECT_NEAR(source.first.GetNormalized(), 0.75, 1e-9);
    EXPECT_EQ(recorder.automated, 1);
}

TEST(YPluginEditorPanelTests, FollowingLinksOnlyToAKnobAndSortIndexPutsControlsLast) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("follow", 400, 200);
    RegisterBackground("strip", 20, 100);
    DescribedSource source(R"(<plugin Background="follow">
        <control target="1" pos="0,0" image="strip" followprevctrl="1"/>
        <control target="2" pos="0,0" image="strip" followprevctrl="1" sortindex="1"/>
        <control type="text" pos="0,0" size="40,10" text="x"/>
        <control target="1" pos="0,0" image="strip" followprevctrl="1"/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    ASSERT_EQ(panel.GetControlRecordCount(), 4);
    // Records keep the order of the elements even when sortindex moves a control among the
    // children, so the sorted knob is still record 1.
    auto* first = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(0));
    auto* second = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(1));
    auto* last = dynamic_cast<YSkinKnob*>(panel.GetRecordedControl(3));
    ASSERT_TRUE(first && second && last);
    // The first has nothing before it; the last follows a label: both alone.
    EXPECT_EQ(first->leader, nullptr);
    EXPECT_EQ(last->leader, nullptr);
    // The link is kept on both sides, so the two pointers must agree.
    EXPECT_EQ(second->leader, first);
    EXPECT_EQ(first->follower, second);
    // The sorted control goes after the others, which keep their order.
    ASSERT_EQ(panel.GetChildCount(), 4);
    // Order of the children: first knob, label, last knob, then the knob with sortindex.
    EXPECT_EQ(panel.GetChild(0), first);
    EXPECT_EQ(panel.GetChild(2), last);
    EXPECT_EQ(panel.GetChild(3), second);
}

TEST(YPluginEditorPanelTests, CommandButtonsRunTheirCommandsAndAnUnknownPresetIDFails) {
    YX11TestHost host(400, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("commands", 400, 200);
    RegisterBackground("button", 40, 80);
    CommandSource source(R"(<plugin Background="commands">
        <control target="copyab" pos="0,0" image="button"/>
        <control target="presetnext" presetid="fx" pos="100,0" image="button"/>
        <control target="undo" pos="200,0" image="button"/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    ASSERT_EQ(panel.GetControlRecordCount(), 3);
    // A release one pixel inside the button is enough to run its command. The ASSERT in here
    // returns from the lambda, not from the test.
    const auto click = [&](const char* id, uint8_t modifiers) {
        auto* button = dynamic_cast<YSkinKnobButton*>(FindChild(panel, id));
        ASSERT_NE(button, nullptr) << id;
        YInputEvent up;
        up.Type = kLeftUp;
        up.Modifiers = modifiers;
        up.X = button->totalPosition.x + 1;
        up.Y = button->totalPosition.y + 1;
        button->OnEvent(up);
    };
    click("copyab", kModifierCtrl);
    click("presetnext", 0);
    // Undo belongs to the plug-in core, which this source has not.
    click("undo", 0);
    // Commands are not expected to have run when OnEvent returns: the loop runs the GUI until both
    // have arrived or five seconds are over, which keeps a lost command from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.commands.size() < 2 && std::chrono::steady_clock::now() < deadline)
        YPluginEditorWindow::RunGUI();
    // Undo must add nothing, so exactly two entries are right, in the order of the clicks.
    ASSERT_EQ(source.commands.size(), 2u);
    EXPECT_EQ(source.commands[0], "copyab/" + std::to_string(kModifierCtrl) + "/");
    EXPECT_EQ(source.commands[1], "presetnext/0/fx");

    // The ID is checked during the load, so the button is refused before anyone can press it.
    CommandSource unknown(R"(<plugin Background="commands">
        <control target="presetprev" presetid="drums" pos="0,0" image="button"/></plugin>)");
    YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), unknown);
    ExpectThrows([&] { failing.LoadGUIDescription(); },
                 "Error loading control presetprev of type .\n\nError: Unknown preset ID.");
}

namespace {

// Opens its description's help page, as the product's "help" does.
class HelpSource : public DescribedSource {
public:
    using DescribedSource::DescribedSource;
    void RunEditorCommand(const YString& name, uint8_t, const YString&) override {
        // Other command names are ignored. The page's address comes from the wwwhelp attribute of
        // the description.
        if (name.ToUtf8() == "help") YEditorCommands::OpenHelpPage(GetGUIDescription());
    }
};

class RecordingErrors : public YDialogServices {
public:
    // Installs itself on construction and puts the former services back on destruction, so its
    // lifetime is the time in which error boxes are recorded.
    RecordingErrors() : previous(Install(this)) {}
    ~RecordingErrors() override { Install(previous); }
    // Records the text where a box would otherwise open and wait for a user.
    void ShowErrorBox(YControl&, const YString& message) override { messages.push_back(message.ToUtf8()); }
    std::vector<std::string> messages;
    YDialogServices* previous;
};

} // namespace

TEST(YPluginEditorPanelTests, AHelpButtonWithoutADesktopOpenerSaysSoNamingThePage) {
    YX11TestHost host(400, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("help", 400, 200);
    RegisterBackground("button", 40, 80);
    HelpSource source(R"(<plugin Background="help" wwwhelp="https://ostrel.example/manual">
        <control target="help" pos="0,0" image="button"/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    auto* button = dynamic_cast<YSkinKnobButton*>(FindChild(panel, "help"));
    ASSERT_NE(button, nullptr);
    // PATH points to an empty folder, so no opener is found even on a machine that has one, and no
    // browser starts during the test.
    YTemporaryFolder emptyBin;
    YScopedEnvironment environment("PATH", emptyBin.Path());
    RecordingErrors errors;
    YInputEvent up;
    up.Type = kLeftUp;
    up.X = button->totalPosition.x + 1;
    up.Y = button->totalPosition.y + 1;
    button->OnEvent(up);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The error may come from a later GUI pass than the click, so the loop waits for it, for five
    // seconds at most.
    while (errors.messages.empty() && std::chrono::steady_clock::now() < deadline)
        YPluginEditorWindow::RunGUI();
    EXPECT_EQ(errors.messages, (std::vector<std::string>{
                                   "Nothing can open \"https://ostrel.example/manual\" here: the desktop's "
                                   "opener, xdg-open, is not installed."}));
}

namespace {

// A described source over six real multiparameters (no plug-in behind them).
class MultiSource : public Source {
public:
    explicit MultiSource(const char* xml) {
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
        // The indices 0 to 5 belong to the element targets 1 to 6.
        for (int32_t i = 0; i < 6; ++i)
            multis.push_back(std::make_unique<YMultiParameter>(nullptr, nullptr, i));
    }
    YXMLItem* GetGUIDescription() override { return &description; }
    int32_t GetEditorParameterCount() const override { return int32_t(multis.size()); }
    YAutomatable* GetEditorParameter(int32_t number) override {
        // Goes through GetEditorMultiParameter, so both lookups share one range check.
        YMultiParameter* multi = GetEditorMultiParameter(number);
        return multi ? &multi->GetValueParameter() : nullptr;
    }
    YMultiParameter* GetEditorMultiParameter(int32_t number) override {
        // Targets count from 1: 6 gives multis[5], while 0 and 7 give null.
        return number >= 1 && number <= int32_t(multis.size()) ? multis[size_t(number - 1)].get() : nullptr;
    }
    YXMLItem description{YString::Static("plugin")};
    std::vector<std::unique_ptr<YMultiParameter>> multis;
};

} // namespace

// "enableparams" gives an order control's stages their switches: a stage
// whose switch is off shows dimmed, a double-click (XTest) switches it, and
// the controls that depend on the switch follow at once.
TEST(YPluginEditorPanelTests, AnOrdersEnableParamsSwitchItsStagesAndTheirDependents) {
    YX11TestHost host(400, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("orders", 400, 200);
    RegisterBackground("strip", 20, 100);
    // enableparams takes commas and semicolons alike; "2,3;4,5" is four numbers and gives stages A
    // to D the multiparameters 2 to 5, at indices 1 to 4.
    MultiSource source(R"(<plugin Background="orders">
        <control type="order" target="1" pos="0,0" size="200,40" items="A;B;C;D" enableparams="2,3;4,5"/>
        <control target="6" pos="300,0" image="strip"/></plugin>)");
    for (int32_t i = 1; i <= 4; ++i) {
        YParameter& stage = source.multis[size_t(i)]->GetValueParameter();
        // Stage A starts off and the other three on.
        stage.SetNormalizedChecked(i == 1 ? 0.0 : 1.0);
        stage.SetState(false, true, false);
    }
    // The knob of multiparameter 6 is enabled by the first stage's switch.
    source.multis[5]->EditorControls().enabling = source.multis[1].get();
    // A real window is built because the double-click comes from the X server and not from a call.
    auto* window = new YControl(gui.module.GetContextControl(), YString::Static("window"));
    window->size = {400, 200};
    // The window keeps no state in the user's folder.
    window->Clear(YControlFlag::AutoSaveState);
    auto* panel = new YPluginEditorPanel(window, YString::Static("Editor"), source);
    panel->LoadGUIDescription();
    // The panel has the image's size, so positions in the description are pixels in the window.
    panel->SetFixedSize(400, 200);
    auto* order = dynamic_cast<YOrderControl*>(panel->GetRecordedControl(0));
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->switches.size(), 4u);
    EXPECT_EQ(order->switches[3], &source.multis[4]->GetValueParameter());
    EXPECT_FALSE(order->IsItemOn(0));
    EXPECT_TRUE(order->IsItemOn(1));
    YControl* knob = panel->GetRecordedControl(1);
    // The enabling link was set by hand, so the knob learns of it through this call. Its switch
    // stands at 0, which disables it.
    source.multis[5]->UpdateControls();
    EXPECT_FALSE(knob->IsEffectivelyEnabled());

    window->CreateNativeWindow(YString::Static("orders"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(500);
    const YRect first = order->GetItemRect(0);
    // GetItemRect is relative to the control, so the control's position in the window is added to
    // the middle of the item.
    const YPoint at{order->totalPosition.x + (first.x1 + first.x2) / 2,
                    order->totalPosition.y + (first.y1 + first.y2) / 2};
    // Two clicks with nothing between them, as they must fall within the time of a double-click.
    host.Click(at.x, at.y);
    host.Click(at.x, at.y);
    // Ends as soon as the stage is on; 2000 is just the limit.
    host.Pump(2000, [&] { return order->IsItemOn(0); });
    EXPECT_TRUE(order->IsItemOn(0));
    EXPECT_EQ(source.multis[1]->GetValueParameter().GetNormalized(), 1.0);
    // UpdateControls is not called again: the switch itself has to pass the change on.
    EXPECT_TRUE(knob->IsEffectivelyEnabled()) << "the switch's dependents follow the order's double-click";
    delete window;

    struct Case {
        const char* list;
        const char* message;
    };
    // Three numbers do not fit four items. A number is reported counted from 0, so 7 becomes 6,
    // and the empty entry in "2;3;;4" counts as number 0 and becomes -1.
    for (const Case& c : {Case{"2,3,4", "Order has incorrect number of enableparams."},
                          Case{"2;3;4;7", "Control attached to multiparameter 6 (mp count is 6)."},
                          Case{"2;3;;4", "Control attached to multiparameter -1 (mp count is 6)."}}) {
        const std::string xml =
            std::string(R"(<plugin Background="orders"><control type="order" target="1" pos="0,0" )") +
            R"(size="200,40" items="A;B;C;D" enableparams=")" + c.list + R"("/></plugin>)";
        MultiSource bad(xml.c_str());
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); },
                     std::string("Error loading control 1 of type order.\n\nError: ") + c.message);
    }
}

// An XY pad links its two multiparameters as partners; a description that
// shows them otherwise, and the editor's end, leave no link behind.
TEST(YPluginEditorPanelTests, AnXYPadsMultiParametersArePartnersWhileThePadIsShown) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("pads", 400, 200);
    RegisterBackground("strip", 20, 100);
    MultiSource source(R"(<plugin Background="pads">
        <control type="xypad" target="2" target2="4" pos="0,0" size="100,100" image="strip"/></plugin>)");
    // The references belong to the multiparameters, not to the panel, so they can be read after
    // the panel is gone.
    YMultiParameterEditorControls& x = source.multis[1]->EditorControls();
    YMultiParameterEditorControls& y = source.multis[3]->EditorControls();
    {
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        ASSERT_EQ(panel.GetControlRecordCount(), 1);
        // Each side points to the other's value parameter: target 2 is multis[1] and target2 4 is
        // multis[3].
        EXPECT_EQ(x.xyPartner, &source.multis[3]->GetValueParameter());
        EXPECT_EQ(y.xyPartner, &source.multis[1]->GetValueParameter());
    }
    // The panel's destruction has to clear both sides.
    EXPECT_EQ(x.xyPartner, nullptr);
    EXPECT_EQ(y.xyPartner, nullptr);
    // A stale link (an editor of another description) goes with the knob
    // that shows the multiparameter now.
    x.xyPartner = &source.multis[5]->GetValueParameter();
    MultiSource knobs(R"(<plugin Background="pads"><control target="2" pos="0,0" image="strip"/></plugin>)");
    knobs.multis[1]->EditorControls().xyPartner = &knobs.multis[5]->GetValueParameter();
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), knobs);
    panel.LoadGUIDescription();
    EXPECT_EQ(knobs.multis[1]->EditorControls().xyPartner, nullptr);
}

TEST(YPluginEditorPanelTests, ALockSwitchesTheFirstListedMultiParametersPresetLock) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("locks", 400, 200);
    RegisterBackground("strip", 20, 100);
    MultiSource source(R"(<plugin Background="locks">
        <control type="lock" target="3,5" pos="0,0" image="strip"/>
        <control target="2" pos="0,0" image="strip" hideonbypass="1"/></plugin>)");
    {
        // A lock byte out of the switch's range, as a damaged state may leave it.
        source.multis[2]->EditorControls().presetLock = 7;
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        ASSERT_EQ(panel.GetControlRecordCount(), 2);
        auto* lock = dynamic_cast<YSkinSwitch*>(panel.GetRecordedControl(0));
        ASSERT_NE(lock, nullptr);
        // A reference to the byte itself, so each change made through the switch can be read at
        // once and the test can write to the byte behind the switch's back.
        int8_t& flag = source.multis[2]->EditorControls().presetLock;
        // 7 is held to 1, the upper end of a switch that knows 0 and 1.
        EXPECT_EQ(flag, 1) << "the byte was clamped into the switch's range";
        lock->SetNormalized(0.0);
        EXPECT_EQ(flag, 0);
        lock->SetNormalized(1.0);
        EXPECT_EQ(flag, 1);
        // The switch edits the byte in place: a change of the lock shows
        // without waiting for a paint.
        flag = 0;
        EXPECT_EQ(lock->GetValue()->GetNormalized(), 0.0);
        EXPECT_EQ(lock->GetValue()->GetStepCount(), 2);
        // The knob joined its multiparameter's controls, marked to hide on bypass.
        const YMultiParameterEditorControls& knob = source.multis[1]->EditorControls();
        ASSERT_NE(knob.view, nullptr);
        // static_cast does not check the type, so this holds as long as the panel installs a
        // YMultiParameterControlSet as the view.
        const auto& set = static_cast<const YMultiParameterControlSet&>(*knob.view);
        // The lock is not counted here: it belongs to multiparameter 3, and this set to 2.
        ASSERT_EQ(set.attached.size(), 1u);
        EXPECT_EQ(set.attached[0], panel.GetRecordedControl(1));
        EXPECT_TRUE(knob.hideOnBypass);
        EXPECT_EQ(set.panel, &panel);
    }
    // The editor gone, the multiparameter holds no pointer to its controls.
    EXPECT_EQ(source.multis[1]->EditorControls().view, nullptr);

    struct Case {
        const char* target;
        const char* message;
    };
    // All listed numbers are checked, although the lock edits the first one alone: 7 fails even
    // though 3 and 5 are good. Empty entries are skipped, so "," leaves no target.
    for (const Case& c :
         {Case{"3,5,7", "Invalid lock multiparameter number 7."},
          Case{"0", "Invalid lock multiparameter number 0."}, Case{",", "Lock doesn't have any targets."}}) {
        const std::string xml = std::string(R"(<plugin Background="locks"><control type="lock" target=")") +
                                c.target + R"(" pos="0,0" image="strip"/></plugin>)";
        MultiSource bad(xml.c_str());
        YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), bad);
        ExpectThrows([&] { failing.LoadGUIDescription(); }, std::string("Error loading control ") + c.target +
                                                                " of type lock.\n\nError: " + c.message);
    }
}

namespace {

// Remembers the chosen variant as GlobalConfiguration.xml would.
class VariantSource : public DescribedSource {
public:
    using DescribedSource::DescribedSource;
    int32_t LoadEditorVariant() override { return stored; }
    void SaveEditorVariant(int32_t variant) override {
        stored = variant;
        ++saves;
    }
    int32_t stored = 0;
    // Counts stores, since an unchanged value alone would not show that nothing was written.
    int32_t saves = 0;
};

} // namespace

TEST(YPluginEditorPanelTests, SwitchingTheGUIKeepsAVariantThatFailsFromBeingStored) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("variants", 400, 200);
    RegisterBackground("strip", 20, 100);
    // GUI1 names a multiparameter the plug-in does not have.
    VariantSource source(R"(<plugin GUICount="3" Background="variants">
        <GUI0 Background="variants"><control target="1" pos="0,0" image="strip"/></GUI0>
        <GUI1 Background="variants"><control target="9" pos="0,0" image="strip"/></GUI1>
        <GUI2 Background="variants"><control target="1" pos="0,0" image="strip"/>
            <control target="2" pos="30,0" image="strip"/></GUI2></plugin>)");
    // The stored choice, taken modulo the count: 5 is GUI2.
    source.stored = 5;
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    EXPECT_EQ(panel.GetVariantIndex(), 2);
    EXPECT_EQ(panel.GetControlRecordCount(), 2);
    // GUI2 -> GUI0 loads and is stored.
    panel.ReloadGUI();
    // From 2 the next index is 3, which wraps to 0 with three variants.
    EXPECT_EQ(panel.GetVariantIndex(), 0);
    EXPECT_EQ(panel.GetControlRecordCount(), 1);
    // The two knobs of GUI2 have left the panel; without that the child count would be 3.
    EXPECT_EQ(panel.GetChildCount(), 1);
    EXPECT_EQ(source.stored, 0);
    // GUI0 -> GUI1 fails: GUI0 comes back and stays the stored choice.
    ExpectThrows(
        [&] { panel.ReloadGUI(); },
        "Error loading control 9 of type .\n\nError: Control attached to multiparameter 8 by specifying "
        "'9' (mp count is 2).");
    // Index, record and child are those of GUI0 again, with nothing of GUI1 left beside them.
    EXPECT_EQ(panel.GetVariantIndex(), 0);
    EXPECT_EQ(panel.GetControlRecordCount(), 1);
    EXPECT_EQ(panel.GetChildCount(), 1);
    EXPECT_EQ(source.stored, 0);
    // One store for the switch to GUI0; neither the first load nor the failed switch writes.
    EXPECT_EQ(source.saves, 1);
}

TEST(YPluginEditorPanelTests, AMenuListsTheBanksAndAChoiceSetsItsShareOfTheRange) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("menus", 400, 200);
    MultiSource source(R"(<plugin Background="menus">
        <control type="menu" target="1" pos="0,0" size="80,20"/></plugin>)");
    YMultiParameter& type = *source.multis[0];
    // Mode, count and names are set before the load, so the menu finds its three items when it is
    // built.
    type.SetMode(YMultiParameter::kBanks);
    type.Banks().SetCount(3);
    type.Banks().GetNames() = {YString::Static("Model A"), YString::Static("Model B"),
                               YString::Static("Model C")};
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    ASSERT_EQ(panel.GetControlRecordCount(), 1);
    auto* menu = dynamic_cast<YValueControl*>(panel.GetRecordedControl(0));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(type.EditorControls().selector, nullptr);
    EXPECT_EQ(type.EditorControls().selectorItemCount, 3);
    // A new multiparameter stands at 0.5: the middle bank.
    EXPECT_EQ(menu->GetValue()->GetDisplayText().ToUtf8(), "Model B");
    // Choosing the last item moves the value to the end of its range.
    menu->SetNormalized(1.0);
    EXPECT_EQ(menu->GetValue()->GetDisplayText().ToUtf8(), "Model C");
    // Control, selector and parameter have to agree: 1.0 is the end of the range and belongs to
    // the last of the items 0 to 2.
    EXPECT_EQ(type.EditorControls().selector->GetSelectedIndex(), 2);
    EXPECT_NEAR(type.GetValueParameter().Member().GetValue(), 1.0, 1e-9);
}

// A "meter" shows its multiparameter's present value as a bar in the
// description's colours: rising for most modes, hanging for "Meter down";
// a change of the value repaints it. Without a size it is refused.
TEST(YPluginEditorPanelTests, AMeterDrawsItsMultiParametersValueAsABar) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("meters", 400, 200);
    MultiSource source(R"(<plugin Background="meters">
        <control type="meter" target="1" pos="0,0" size="20,100" color1="FF0000FF" color2="FF0000FF"/>
        <control type="meter" target="2" pos="100,0" size="20,100" color1="0000FFFF" color2="0000FFFF"
                 linesize="2"/></plugin>)");
    // Set before the load and on the second one alone; its bar is expected to hang while the first
    // one rises.
    source.multis[1]->GetPresentation().editorMode = 27;
    for (int32_t i : {0, 1}) {
        source.multis[size_t(i)]->SetMode(YMultiParameter::kMeter);
        source.multis[size_t(i)]->Controls().AssignValue(0.25);
    }
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
    panel.LoadGUIDescription();
    ASSERT_EQ(panel.GetControlRecordCount(), 2);
    // The image's own size, so the meters keep their 20 by 100 pixels.
    panel.SetSize(400, 200);
    panel.Arrange();
    EXPECT_EQ(panel.GetRecordedControl(1)->size, (YPoint{20, 100}));
    // Every call starts with a new bitmap, so an earlier bar cannot show through. Pixels that the
    // control leaves alone keep the start value, compared below as kUntouched.
    const auto paint = [&](int32_t record) {
        YBitmap bitmap(20, 100);
        YDrawerToYBitmap drawer(&bitmap);
        panel.GetRecordedControl(record)->Paint(drawer);
        return bitmap;
    };
    // 8/9 of the width, a quarter of the height from the bottom; the
    // hanging bar half the width from the top.
    constexpr uint32_t kUntouched = 0xFFFFFFFF;
    YBitmap rising = paint(0), hanging = paint(1);
    // At 0.25 the bar covers 25 of 100 rows, so row 90 lies in it and row 70 above it. The text
    // FF0000FF is red, green, blue, alpha, which the bitmap holds as 0xFFFF0000.
    EXPECT_TRUE(Near(rising.At(10, 90), 0xFFFF0000u));
    EXPECT_EQ(rising.At(10, 70), kUntouched);
    // 8/9 of 20 columns is about 17.8, which leaves roughly one free column on each side.
    EXPECT_EQ(rising.At(0, 90), kUntouched);
    EXPECT_TRUE(Near(hanging.At(10, 10), 0xFF0000FFu));
    EXPECT_EQ(hanging.At(10, 30), kUntouched);
    // Half the width is 10 columns, about 5 to 14, so column 3 stays free; row 30 above lies below
    // the 25 rows of the bar.
    EXPECT_EQ(hanging.At(3, 10), kUntouched);
    // The value as the Meter kind moves it on the audio thread.
    source.multis[0]->Controls().AssignValue(1.0);
    // At 1.0 the bar reaches the top, so row 5 is now covered.
    EXPECT_TRUE(Near(paint(0).At(10, 5), 0xFFFF0000u));

    MultiSource unsized(
        R"(<plugin Background="meters"><control type="meter" target="1" pos="0,0"/></plugin>)");
    YPluginEditorPanel failing(gui.module.GetContextControl(), YString::Static("Editor"), unsized);
    ExpectThrows(
        [&] { failing.LoadGUIDescription(); },
        "Error loading control 1 of type meter.\n\nError: Could not find required attribute (size).");
}

// A damaged description's positions and sizes are held to what an image can
// have: no negative size, no rectangle that wraps.
TEST(YPluginEditorPanelTests, PositionsAndSizesAreHeldToAnImagesRange) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Gui gui;
    RegisterBackground("held", 400, 200);
    RegisterBackground("strip", 20, 100);
    struct Case {
        const char* attributes;
        YPoint position, size;
    };
    // 1 << 20 is 1048576. A position and a size within it add up to about two million, far from
    // the end of the 32-bit range, while 2000000000 plus 2000000000 would overflow it.
    constexpr int32_t kMost = 1 << 20;
    // A negative position is kept down to the limit, while a negative size becomes 0.
    for (const Case& c :
         {Case{R"(pos="10,10" size="-50,-50")", {10, 10}, {0, 0}},
          Case{R"(pos="2000000000,2000000000" size="2000000000,2000000000")", {kMost, kMost}, {kMost, kMost}},
          Case{R"(pos="-2000000000,-2000000000" size="100,100")", {-kMost, -kMost}, {100, 100}}}) {
        const std::string xml =
            std::string(R"(<plugin Background="held"><control target="1" image="strip" )") + c.attributes +
            "/></plugin>";
        DescribedSource source(xml.c_str());
        YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), source);
        panel.LoadGUIDescription();
        ASSERT_EQ(panel.GetControlRecordCount(), 1) << c.attributes;
        // At the image's width controls take their image pixels.
        panel.SetFixedSize(400, 200);
        panel.Arrange();
        EXPECT_EQ(panel.GetRecordedControl(0)->position, c.position) << c.attributes;
        EXPECT_EQ(panel.GetRecordedControl(0)->GetEffectiveSize(), c.size) << c.attributes;
    }
}
