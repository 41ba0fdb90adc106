#include "editor/generator/YGeneratorAdvancedPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/YColor.h"
#include "editor/generator/YSignalGeneratorEditor.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YSwitchItem.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/style/YTexturedStyle.h"
#include "io/streams/YFileStream.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YRecordingWindowSystem.h"

namespace YGeneratorAdvancedPanelTestsDetail {

struct Counter : YEventReceiver {
    void OnChange(YControlRecord*) { ++changes; }
    void OnSetting(YGeneratorSettingRecord* record) { indices.push_back(record->index); }
    int32_t changes = 0;
    std::vector<int32_t> indices;
};

YControl* FindById(YControl& control, const char* id) {
    if (control.GetId() == YString::FromUtf8(id)) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

class YGeneratorAdvancedPanelTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&editorEvents, &Counter::OnChange);
    }
    void TearDown() override { delete window; }
    YGeneratorAdvancedPanel& Open() {
        editor->OnAdvanced();
        EXPECT_NE(editor->AdvancedWindow, nullptr);
        editor->AdvancedWindow->controlEvents[YControl::kChangeEvent].ConnectMethod(&panelEvents,
                                                                                    &Counter::OnChange);
        return *editor->AdvancedWindow;
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    Counter editorEvents, panelEvents;
};

} // namespace YGeneratorAdvancedPanelTestsDetail

using namespace YGeneratorAdvancedPanelTestsDetail;

// The Advanced button builds the window once and then toggles the same one.
TEST_F(YGeneratorAdvancedPanelTests, TheAdvancedButtonTogglesOneWindow) {
    ASSERT_NE(editor->AdvancedButton, nullptr);
    YGeneratorAdvancedPanel& panel = Open();
    EXPECT_TRUE(panel.IsVisibleInTree());
    editor->OnAdvanced();
    ASSERT_EQ(editor->AdvancedWindow.get(), &panel);
    EXPECT_FALSE(panel.IsVisibleInTree());
    editor->OnAdvanced();
    ASSERT_EQ(editor->AdvancedWindow.get(), &panel);
    EXPECT_TRUE(panel.IsVisibleInTree());
}

// Values outside their ranges are clamped and written back; the fundamental
// starts at 100 %, Scale above 10 comes back to 10, a harmonic above 1 to 1.
TEST_F(YGeneratorAdvancedPanelTests, OutOfRangeValuesAreClampedIntoTheGenerator) {
    YSignalGenerator& g = editor->GetGenerator();
    g.edited.postScale = 12;
    g.edited.harmonics[0] = 1.5;
    g.edited.harmonicPhases[6] = -0.25;
    Open();
    EXPECT_EQ(g.fundamental, 1);
    EXPECT_EQ(g.edited.postScale, 10);
    EXPECT_EQ(g.edited.harmonics[0], 1);
    EXPECT_EQ(g.edited.harmonicPhases[6], 0);
}

// Depth and Clear sample follow the sample-loaded flag; Clear takes the
// sample out and tells the editor once.
TEST_F(YGeneratorAdvancedPanelTests, TheSampleControlsFollowTheLoadedSample) {
    YSignalGenerator& g = editor->GetGenerator();
    {
        YGeneratorAdvancedPanel& panel = Open();
        for (YControl* control : panel.SampleControls) EXPECT_FALSE(control->IsEffectivelyEnabled());
    }
    editor->AdvancedWindow.reset();
    std::vector<float> ramp(YSignalGenerator::kTableSize);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    g.SetCustomSample(ramp.data());
    ASSERT_TRUE(g.customSamplePresent);
    YGeneratorAdvancedPanel& panel = Open();
    for (YControl* control : panel.SampleControls) EXPECT_TRUE(control->IsEffectivelyEnabled());
    panel.OnClearSample();
    EXPECT_FALSE(g.customSamplePresent);
    for (YControl* control : panel.SampleControls) EXPECT_FALSE(control->IsEffectivelyEnabled());
    EXPECT_EQ(panelEvents.changes, 1);
    EXPECT_EQ(editorEvents.changes, 1);
}

// A harmonic's buttons fire the generator's harmonic events with the index
// of the harmonic counted from 2; Depth fires its own event and does not
// re-render; a switch writes the generator and re-renders.
TEST_F(YGeneratorAdvancedPanelTests, EditsReachTheGeneratorAndItsEvents) {
    YSignalGenerator& g = editor->GetGenerator();
    Counter generatorEvents;
    g.harmonicPhaseChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    g.magnitudeChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    g.customDepthChanged.ConnectMethod(&generatorEvents, &Counter::OnSetting);
    YGeneratorAdvancedPanel& panel = Open();

    YControl* phase8 = FindById(panel, "8phase");
    YControl* amplitude3 = FindById(panel, "3");
    ASSERT_NE(phase8, nullptr);
    ASSERT_NE(amplitude3, nullptr);
    ExecuteOnChange(*phase8);
    ExecuteOnChange(*amplitude3);
    ExecuteOnChange(*FindById(panel, "Depth"));
    EXPECT_EQ(generatorEvents.indices, (std::vector<int32_t>{6, 1, -1}));
    EXPECT_EQ(panelEvents.changes, 3);
    EXPECT_EQ(editorEvents.changes, 3);

    const float before = g.GetTable()[YSignalGenerator::kTableSize / 4];
    auto* invert = dynamic_cast<YCheckBox*>(FindById(panel, "Invert"));
    ASSERT_NE(invert, nullptr);
    invert->Toggle();
    EXPECT_TRUE(g.invert);
    EXPECT_NEAR(g.GetTable()[YSignalGenerator::kTableSize / 4], -before, 1e-5);
    EXPECT_NE(before, 0);
}

// The window as a user sees it beside an editor whose window has the
// product's built-in style of its own: the tool window takes its owner's
// style, so its background is the editor window's and its labels are in the
// style's text colour (screenshot GeneratorAdvancedPanel.png).
TEST(YGeneratorAdvancedPanelOnScreen, TheWindowShowsItsPanelsInItsEditorsStyle) {
    using namespace YDialogTest;
    YX11TestHost host{900, 600};
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YControlsTest::YStyledGUI gui;
    auto* neon = new YTexturedStyle;
    auto library = std::make_shared<YResourceLibrary>();
    YFileStream pack(YString::FromUtf8(YLIB_BUILT_IN_STYLE_PACK), YFileStream::kRead);
    library->Load(pack);
    neon->SetResources(std::move(library));
    neon->LoadSettings(YXMLItem());
    neon->LoadDefinition(&gui.module);
    std::unique_ptr<YStyleBase> owned(neon);

    auto* root = new YControl(gui.module.GetContextControl(), YString::Static("window"));
    root->OpenWindow(nullptr, YString::Static("editor"), false, {}, {640, 420}, true);
    root->SetStyle(neon);
    root->size = {640, 420};
    auto* editor = new YSignalGeneratorEditor(root, YString::Static("generator"));
    editor->size = {640, 420};
    editor->Clear(YControlFlag::GrowToMinimal);
    editor->GetGenerator().shapeTransformEnable = true;
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(300);
    editor->OnAdvanced();
    ASSERT_NE(editor->AdvancedWindow, nullptr);
    YGeneratorAdvancedPanel& panel = *editor->AdvancedWindow;
    panel.UpdateLayout();
    panel.InvalidateControl();
    host.Pump(300);
    EXPECT_EQ(panel.GetStyle(), neon) << "the owner's style, not the module's";
    EXPECT_GT(panel.size.x, 299);
    EXPECT_NE(FindById(panel, "PostProcessing"), nullptr);
    EXPECT_GT(panel.TransformGraph->size.y, 100) << "the open Transformations panel shows its graphs";
    const YBitmap editorPicture = CaptureWindow(host, *root);
    const YBitmap picture = CaptureWindow(host, panel);
    host.SaveScreenshot(editorPicture, "GeneratorAdvancedPanelOwner");
    host.SaveScreenshot(picture, "GeneratorAdvancedPanel");
    // Both windows wear the style's window frame, and the panels fill the
    // tool window with the style's dark background, not an unpainted white.
    EXPECT_EQ(picture.At(1, picture.GetHeight() - 2), editorPicture.At(1, editorPicture.GetHeight() - 2));
    std::map<uint32_t, int64_t> counts;
    for (int32_t y = 0; y < picture.GetHeight(); ++y)
        for (int32_t x = 0; x < picture.GetWidth(); ++x) ++counts[picture.At(x, y) | 0xFF000000u];
    const YColor background(std::max_element(counts.begin(), counts.end(), [](const auto& x, const auto& y) {
                                return x.second < y.second;
                            })->first);
    EXPECT_LT(std::max({background.GetRed(), background.GetGreen(), background.GetBlue()}), 0x60)
        << std::hex << background.GetValue();
    // A switch's label is drawn in the style's text colour (anti-aliased,
    // so its strokes come within a small distance of it).
    YControl* label = FindById(panel, "Normalize");
    ASSERT_NE(label, nullptr);
    YPoint at{};
    for (const YControl* c = label; c && c != &panel; c = c->GetParent())
        at = {at.x + c->position.x, at.y + c->position.y};
    const YColor text(panel.GetStyleInstance().GetColor(0, *label, 0));
    int32_t textPixels = 0;
    for (int32_t y = at.y; y < at.y + label->size.y; ++y)
        for (int32_t x = at.x; x < at.x + label->size.x; ++x) {
            const YColor p(picture.At(x, y));
            textPixels += std::abs(p.GetRed() - text.GetRed()) <= 0x20 &&
                          std::abs(p.GetGreen() - text.GetGreen()) <= 0x20 &&
                          std::abs(p.GetBlue() - text.GetBlue()) <= 0x20;
        }
    EXPECT_GT(textPixels, 20) << std::hex << text.GetValue();
    // The style's knob element paints each knob whole; the knob's own
    // drawing, meant for styles without one, adds nothing (it drew a second
    // knob beside the style's, over the caption).
    auto* phase = dynamic_cast<YKnob*>(FindById(panel, "Phase"));
    ASSERT_NE(phase, nullptr);
    YBitmap own(phase->size.x, phase->size.y);
    const uint32_t black = 0xFF000000u;
    own.Fill(&black);
    {
        YDrawerToYBitmap target(&own);
        PaintContextDrawer drawer(&target, phase, {}, phase->size.x, phase->size.y);
        phase->Paint(drawer);
    }
    EXPECT_FALSE(YControlsTest::Differs(own, {0, 0, own.GetWidth() - 1, own.GetHeight() - 1}, black));
    delete editor->AdvancedWindow.release();
    delete root;
}

// With both transformations off the Transformations panel starts collapsed;
// switching one on enables it in the generator, tells the editor and leaves
// the panel collapsed. The Post-processing caption items write their flags.
TEST_F(YGeneratorAdvancedPanelTests, TheCaptionItemsSwitchTheGeneratorsFlags) {
    YSignalGenerator& g = editor->GetGenerator();
    YGeneratorAdvancedPanel& panel = Open();
    ASSERT_NE(panel.Transformations, nullptr);
    EXPECT_TRUE(panel.Transformations->IsCollapsed());
    ASSERT_EQ(panel.TransformGraph->GetItemCount(), 1);
    YSwitchItem* enable = panel.TransformGraph->GetItem(0);
    EXPECT_EQ(enable->id, YString::Static("Enable"));
    enable->SetState(true);
    EXPECT_TRUE(g.shapeTransformEnable);
    EXPECT_FALSE(g.amplitudeTransformEnable);
    EXPECT_TRUE(panel.Transformations->IsCollapsed());
    EXPECT_EQ(panelEvents.changes, 1);
    EXPECT_EQ(editorEvents.changes, 1);

    YControl* post = FindById(panel, "PostProcessing");
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->GetItemCount(), 2);
    EXPECT_EQ(post->GetItem(0)->id, YString::Static("Wrap"));
    post->GetItem(1)->SetState(true);
    EXPECT_TRUE(g.edited.postEnable);
    EXPECT_TRUE(g.active.postEnable) << "committed";
    EXPECT_EQ(panelEvents.changes, 2);
}

// Transformations on at build: the panel starts open.
TEST_F(YGeneratorAdvancedPanelTests, AnEnabledTransformationStartsOpen) {
    editor->GetGenerator().amplitudeTransformEnable = true;
    EXPECT_FALSE(Open().Transformations->IsCollapsed());
}
